/*
 * Draws a one-line text bar whose text is kept as the ordinary window text. SetStatusText sends
 * WM_SETTEXT, which marks the text area for repainting and lets the default procedure store the
 * string; painting then reads it back. gStatusFont and gTextArea are shared: placing the bar sets
 * the right edge of the area, painting sets its top and bottom.
 */
#include "legacy/ui/status_bar.h"

#include <cstdarg>

#include "legacy/common/program_windows.h"

namespace {

constexpr int TEXT_LEFT = 3;
constexpr int LEAST_TEXT_TOP = 2;
constexpr int MAX_TEXT = 128;
constexpr int STRING_SIZE = 129;

HFONT gStatusFont;
// Left and right are equal at first, so the text area is empty until PlaceStatusBar has given it a
// width.
RECT gTextArea = {TEXT_LEFT, LEAST_TEXT_TOP, 3, 14};

void SetTextAreaRight(HWND window, int width) {
  HDC context = GetDC(window);
  // The font used for painting is selected here too, since the margin depends on its average
  // character width.
  HGDIOBJ old = gStatusFont ? SelectObject(context, gStatusFont) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(context, &metrics);
  if (old) SelectObject(context, old);
  ReleaseDC(window, context);
  gTextArea.left = TEXT_LEFT;
  // Leaves one average character free at the right: a width of 350 and an average of 5 give 345. A
  // very narrow bar ends at TEXT_LEFT, an empty area rather than a reversed one.
  gTextArea.right = width - metrics.tmAveCharWidth;
  if (gTextArea.right < TEXT_LEFT) gTextArea.right = TEXT_LEFT;
}

void PaintStatusBar(HWND window) {
  PAINTSTRUCT paint;
  HDC context = BeginPaint(window, &paint);
  HGDIOBJ oldFont = gStatusFont ? SelectObject(context, gStatusFont) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(context, &metrics);
  // Centres the line but keeps it below the two border rows. A text height of 13 gives (16 - 13) /
  // 2 = 1, which is raised to 2, so the bottom is 15.
  gTextArea.top = (STATUS_BAR_HEIGHT - metrics.tmHeight) / 2;
  if (gTextArea.top < LEAST_TEXT_TOP) gTextArea.top = LEAST_TEXT_TOP;
  gTextArea.bottom = gTextArea.top + metrics.tmHeight;

  HPEN white = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
  HPEN frame = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ oldPen = SelectObject(context, white);
  if (paint.rcPaint.top <= 1) {
    MoveToEx(context, paint.rcPaint.left, 1, nullptr);
    LineTo(context, paint.rcPaint.right, 1);
  }
  SelectObject(context, frame);
  MoveToEx(context, paint.rcPaint.left, 0, nullptr);
  LineTo(context, paint.rcPaint.right, 0);
  // The old pen goes back first, because a pen still selected into a context must not be deleted.
  SelectObject(context, oldPen);
  DeleteObject(white);
  DeleteObject(frame);

  char text[MAX_TEXT + 1] = "";
  const int length = GetWindowTextA(window, text, sizeof text);
  SetTextColor(context, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(context, GetSysColor(COLOR_BTNFACE));
  // ETO_OPAQUE fills the whole text area, so a shorter text leaves nothing of a longer one behind.
  ExtTextOutA(context, gTextArea.left, gTextArea.top, ETO_CLIPPED | ETO_OPAQUE, &gTextArea, text, length, nullptr);
  if (oldFont) SelectObject(context, oldFont);
  EndPaint(window, &paint);
}

}  // namespace

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (!gStatusFont)
        gStatusFont = CreateFontA(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, "Helv");
      return 0;
    case WM_SETTEXT:
      // No erase is asked for, as painting fills this area itself. The break matters:
      // DefWindowProcA stores the new text.
      InvalidateRect(window, &gTextArea, FALSE);
      break;
    case WM_PAINT:
      PaintStatusBar(window);
      return 0;
    case WM_DESTROY:
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT PlaceStatusBar(HWND statusBar, WPARAM sizeType, LPARAM clientSize) {
  if (!statusBar) return 0;
  if (sizeType == SIZE_MINIMIZED) {
    ShowWindow(statusBar, SW_HIDE);
    return 0;
  }
  const int width = LOWORD(clientSize);
  // For a client area 200 high the bar starts at 200 - 16 = 184.
  const int y = HIWORD(clientSize) - STATUS_BAR_HEIGHT;
  SetWindowPos(statusBar, nullptr, 0, y, width, STATUS_BAR_HEIGHT, SWP_NOACTIVATE | SWP_NOZORDER);
  // Shows the bar again after a minimise hid it, without activating it.
  if (!IsWindowVisible(statusBar)) ShowWindow(statusBar, SW_SHOWNA);
  SetTextAreaRight(statusBar, width);
  InvalidateRect(statusBar, nullptr, TRUE);
  return y;
}

void SetStatusText(HWND statusBar, int stringId, ...) {
  if (!statusBar) return;
  char format[STRING_SIZE] = "";
  if (stringId) LoadStringA(gInstance, static_cast<UINT>(stringId), format, sizeof format);
  // wvsprintfA writes at most 1024 bytes, the size of this buffer.
  char text[1024];
  va_list arguments;
  va_start(arguments, stringId);
  wvsprintfA(text, format, arguments);
  va_end(arguments);
  SendMessageA(statusBar, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  // Paints now instead of waiting for the message loop, so the text appears even while the caller
  // stays busy.
  UpdateWindow(statusBar);
}
