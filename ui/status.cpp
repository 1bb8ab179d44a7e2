/*
 * Draws a one-line text bar, places it along the bottom of a client area and sets its text from
 * string resources. The text lives in the window itself: setting it goes through WM_SETTEXT, and
 * painting reads it back. The font and gStatusTextRect are shared by all windows of the class, so
 * the code suits one bar at a time. WM_CREATE makes the font before anything measures or paints.
 */
#include "ui/status.h"

#include <cstdarg>
#include <initializer_list>

#include "ui/startup.h"

namespace {

HFONT gStatusFont;  // made on the first WM_CREATE and kept
RECT gStatusTextRect;

void MeasureTextRect(HWND window, HDC dc) {
  TEXTMETRICA metrics{};
  HGDIOBJ old = SelectObject(dc, gStatusFont);
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  RECT client;
  GetClientRect(window, &client);
  gStatusTextRect.left = 3;
  gStatusTextRect.right = client.right - metrics.tmAveCharWidth;
  if (gStatusTextRect.right < 3) gStatusTextRect.right = 3;
  // With a 13-pixel font, (16 - 13) / 2 gives 1, which is raised to 2: the text then covers rows 2
  // to 14 and leaves rows 0 and 1 to the two lines OnStatusPaint draws.
  gStatusTextRect.top = (STATUS_BAR_HEIGHT - metrics.tmHeight) / 2;
  if (gStatusTextRect.top < 2) gStatusTextRect.top = 2;
  gStatusTextRect.bottom = gStatusTextRect.top + metrics.tmHeight;
}

void MeasureTextRect(HWND window) {
  HDC dc = GetDC(window);
  MeasureTextRect(window, dc);
  ReleaseDC(window, dc);
}

void OnStatusCreate() {
  if (gStatusFont) return;
  gStatusFont = CreateFontA(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            VARIABLE_PITCH | FF_SWISS, "Helv");
}

void DrawLine(HDC dc, HPEN pen, int left, int right, int y) {
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, left, y, nullptr);
  LineTo(dc, right, y);
  SelectObject(dc, old);
}

void OnStatusPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  HPEN framePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HPEN textPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HPEN shadowPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN whitePen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  MeasureTextRect(window, dc);
  HGDIOBJ oldFont = SelectObject(dc, gStatusFont);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  if (paint.rcPaint.top <= 1) DrawLine(dc, whitePen, paint.rcPaint.left, paint.rcPaint.right, 1);
  DrawLine(dc, framePen, paint.rcPaint.left, paint.rcPaint.right, 0);
  char text[STATUS_TEXT_SIZE];
  int length = GetWindowTextA(window, text, sizeof text);
  // ETO_OPAQUE fills the rectangle with the background colour and so wipes the previous text; that
  // is why text changes can invalidate without erasing.
  ExtTextOutA(dc, gStatusTextRect.left, gStatusTextRect.top, ETO_CLIPPED | ETO_OPAQUE,
              &gStatusTextRect, text, length, nullptr);
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
  // DrawLine puts the old pen back each time, so none of these is still selected and DeleteObject
  // can free them.
  for (HPEN pen : {framePen, textPen, shadowPen, whitePen}) DeleteObject(pen);
}

}  // namespace

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnStatusCreate();
      break;
    case WM_PAINT:
      OnStatusPaint(window);
      return 0;
    case WM_SETTEXT:
      // The message must still reach DefWindowProcA, which stores the text that OnStatusPaint
      // fetches later.
      InvalidateRect(window, &gStatusTextRect, FALSE);
      break;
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
  int width = LOWORD(clientSize);
  int y = HIWORD(clientSize) - STATUS_BAR_HEIGHT;
  SetWindowPos(statusBar, nullptr, 0, y, width, STATUS_BAR_HEIGHT,
               SWP_NOACTIVATE | SWP_NOZORDER);
  if (!IsWindowVisible(statusBar)) ShowWindow(statusBar, SW_SHOWNA);
  // The right edge follows the bar's width, so it is measured anew here; later text changes
  // invalidate just this rectangle.
  MeasureTextRect(statusBar);
  InvalidateRect(statusBar, nullptr, TRUE);
  return y;
}

namespace {

void ShowStatusText(HWND statusBar, const char* text) {
  SetWindowTextA(statusBar, text);
  InvalidateRect(statusBar, &gStatusTextRect, FALSE);
  // Paints before returning, so the text shows even while the caller keeps the message loop
  // waiting.
  UpdateWindow(statusBar);
}

}  // namespace

void SetStatusText(HWND statusBar, UINT id) {
  char text[STATUS_TEXT_SIZE] = "";
  if (LOWORD(id) != 0 && LoadStringA(gInstance, id, text, sizeof text) <= 0) text[0] = 0;
  ShowStatusText(statusBar, text);
}

void SetFormattedStatusText(HWND statusBar, UINT id, ...) {
  char text[STATUS_TEXT_SIZE] = "";
  if (LOWORD(id) != 0) {
    char format[STATUS_TEXT_SIZE];
    if (LoadStringA(gInstance, id, format, sizeof format) > 0) {
      // wvsprintf writes at most 1024 characters; the bar keeps 256 of them.
      char formatted[1025];
      va_list arguments;
      va_start(arguments, id);
      // The arguments must match the format's fields in number and type; wvsprintfA has no
      // floating-point fields.
      wvsprintfA(formatted, format, arguments);
      va_end(arguments);
      lstrcpynA(text, formatted, sizeof text);
    }
  }
  ShowStatusText(statusBar, text);
}
