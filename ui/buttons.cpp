/*
 * Places and paints the buttons, and paints the whole client area for the idle state. Positions
 * come from the rules in ui/button_layout.h and are stored in the shared button array, which
 * drawing then reads. Layout therefore has to run before drawing whenever the button size changes.
 * Each painting function puts the device context's previous objects back before it gives the
 * context up.
 */
#include "ui/buttons.h"

#include "engine/monitoring_state.h"
#include "settings/settings_blocks.h"
#include "ui/button_layout.h"
#include "engine/display_layout.h"
#include "ui/display_drawing.h"
#include "ui/monitor_display.h"
#include "ui/shared_gdi.h"
#include "ui/startup.h"

namespace {

constexpr int WEB_ADDRESS_STRING = 14;
constexpr char LOGO_BITMAP[] = "BMP_QUORVEL";
constexpr char IDLE_TITLE[] = "Quorvel TOLVANE Multichannel Version";
constexpr int IDLE_TITLE_CHANNELS = 8;
constexpr COLORREF LIGHT_GREY = RGB(192, 192, 192);

SIZE GetBitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap) GetObjectA(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

void TextAt(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, lstrlenA(text)); }

// Pressed: a grey shadow band along the top and left, white edges at the right and bottom.
void DrawPressedFrame(HDC dc, const MainButton& b) {
  // The pens and brushes selected here and in DrawRaisedFrame stay selected on return;
  // DrawMainButton saves the old ones before the call and restores them after it.
  SelectObject(dc, gGridPen);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  Rectangle(dc, b.Left + 1, b.Top + 1, b.Right, b.Top + 4);
  Rectangle(dc, b.Left + 1, b.Top + 1, b.Left + 4, b.Bottom);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  Rectangle(dc, b.Right - 1, b.Top + 2, b.Right, b.Bottom);
  Rectangle(dc, b.Left + 2, b.Bottom - 1, b.Right, b.Bottom);
}

// Raised: white bands along the top and left, grey edges at the right and bottom.
void DrawRaisedFrame(HDC dc, const MainButton& b) {
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(WHITE_PEN));
  Rectangle(dc, b.Left + 1, b.Top + 1, b.Right - 1, b.Top + 3);
  Rectangle(dc, b.Left + 1, b.Top + 1, b.Left + 3, b.Bottom - 1);
  SelectObject(dc, gGridPen);
  Rectangle(dc, b.Right - 2, b.Top + 2, b.Right, b.Bottom);
  Rectangle(dc, b.Left + 2, b.Bottom - 2, b.Right, b.Bottom);
}

void DrawSunkenIdleFrame(HDC dc, int right, int frameBottom) {
  const int top = gDisplayTop + 22;
  // One closed path starting at the lower left corner: the bottom and right sides are white, the
  // top and left sides use the grid pen. Changing the pen keeps the current position, so the
  // second half goes on from the upper right corner.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, 9, frameBottom, nullptr);
  LineTo(dc, right - 10, frameBottom);
  LineTo(dc, right - 10, top);
  SelectObject(dc, gGridPen);
  LineTo(dc, 9, top);
  LineTo(dc, 9, frameBottom);
  SelectObject(dc, oldPen);
}

}  // namespace

void LayoutMainWindowButtons(HWND window) {
  const int large = gLargeButtons ? 1 : 0;
  for (int i = 0; i < LAID_OUT_BUTTON_COUNT; ++i) {
    MainButton& b = gMainButtons[i];
    const MainButtonLayout& layout = gMainButtonLayouts[i];
    const SIZE size = GetBitmapSize(b.Bitmap);
    const ButtonRect r = PlaceMainButton(i + 1, large ? layout.LargeLeft : layout.NormalLeft, size.cx,
                                         size.cy, large);
    b.Left = r.Left;
    b.Top = r.Top;
    b.Right = r.Right;
    b.Bottom = r.Bottom;
  }
  // The display top and the grab distance follow the same size setting as the rectangles, so they
  // change together. Drawing waits until all of them are set.
  gDisplayTop = DisplayTopFor(large);
  gGrabDistance = GrabDistanceFor(large);
  for (int id = 1; id <= LAID_OUT_BUTTON_COUNT; ++id) DrawMainButton(window, id);
}

void DrawMainButton(HWND window, int id) {
  if (id < 1 || id > MAIN_BUTTON_COUNT) return;
  const MainButton& b = gMainButtons[id - 1];
  if (!b.Bitmap) return;
  // A null window draws into the shared display context instead. That one is not obtained here, so
  // only a context from GetDC is released at the end.
  HDC dc = window ? GetDC(window) : gDisplayDC;
  if (!dc) return;
  const SIZE size = GetBitmapSize(b.Bitmap);
  HDC face = CreateCompatibleDC(dc);
  HGDIOBJ oldFace = SelectObject(face, b.Bitmap);
  // A pressed face moves one pixel right and down.
  const int offset = b.Down ? 3 : 2;
  if (IsMainButtonDoubled(id, gLargeButtons))
    StretchBlt(dc, b.Left + offset, b.Top + offset, 2 * size.cx, 2 * size.cy, face, 0, 0, size.cx,
               size.cy, SRCCOPY);
  else
    BitBlt(dc, b.Left + offset, b.Top + offset, size.cx, size.cy, face, 0, 0, SRCCOPY);
  HGDIOBJ oldPen = SelectObject(dc, gGridPen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  // The frame is drawn after the face because its top and left bands cover the face's first row
  // and column. For a raised button the bands reach Top + 2, which is where the face starts.
  if (b.Down)
    DrawPressedFrame(dc, b);
  else
    DrawRaisedFrame(dc, b);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  // A bitmap can be selected into only one device context at a time. The channel buttons share
  // one, so leaving it selected would make the next button's SelectObject fail.
  SelectObject(face, oldFace);
  DeleteDC(face);
  if (window) ReleaseDC(window, dc);
}

void PaintIdleMainWindow(HWND window, const char* text) {
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  RECT fill{-1, -1, client.right + 1, client.bottom + 1};
  FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));

  // Buttons from 18 on are moved away before the drawing loop, which would otherwise paint them at
  // their last place over the fresh background.
  for (int id = FIRST_CHANNEL_BUTTON_ID; id <= MAIN_BUTTON_COUNT; ++id) {
    MainButton& b = gMainButtons[id - 1];
    b.Left = 0;
    b.Top = HIDDEN_BUTTON_TOP;
    b.Right = 0;
    b.Bottom = HIDDEN_BUTTON_TOP + 1;
  }
  for (int id = 1; id <= MAIN_BUTTON_COUNT; ++id) DrawMainButton(window, id);

  HBITMAP logo = LoadBitmapA(gInstance, LOGO_BITMAP);
  const SIZE logoSize = GetBitmapSize(logo);
  // Without a logo its size is 0 x 0, so the plan may still report room for it; the handle is
  // tested as well before drawing.
  const IdlePicturePlan plan = PlanIdlePicture(client.right, client.bottom, logoSize.cx, logoSize.cy, gDisplayTop);
  if (!gMonitoring) DrawSunkenIdleFrame(dc, client.right, plan.FrameBottom);

  HFONT oldFont = SelectMainFont(dc);
  // Text is drawn with an opaque background by default, so this colour has to match the light grey
  // fill or each text would stand in a visible box.
  const COLORREF oldBack = SetBkColor(dc, LIGHT_GREY);
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
  if (plan.Address) {
    char address[256] = "";
    LoadStringA(gInstance, WEB_ADDRESS_STRING, address, sizeof address);
    TextAt(dc, plan.AddressX, plan.AddressY, address);
  }
  if (logo && plan.Logo) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, logo);
    BitBlt(dc, plan.LogoX, plan.LogoY, logoSize.cx, logoSize.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  char title[96];
  // wsprintfA takes no buffer size. The constants give 55 characters, so a much longer title would
  // need a larger array.
  wsprintfA(title, "%s (up to %d channels)", IDLE_TITLE, IDLE_TITLE_CHANNELS);
  TextAt(dc, plan.TitleX, plan.TitleY, title);
  if (text) TextAt(dc, plan.MessageX, plan.MessageY, text);

  SetTextAlign(dc, oldAlign);
  SetBkColor(dc, oldBack);
  // A null result from SelectMainFont means there is no earlier font to put back.
  if (oldFont) SelectObject(dc, oldFont);
  if (logo) DeleteObject(logo);
  ReleaseDC(window, dc);
}
