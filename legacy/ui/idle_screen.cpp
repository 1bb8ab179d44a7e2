/*
 * Paints the whole client area in one pass: grey ground, buttons, a sunken frame, then address,
 * logo and title. The channel buttons are parked in the shared gMainButtons table before the
 * drawing loop, which skips parked ones. A missing logo or a small window just leaves parts out.
 */
#include "legacy/ui/idle_screen.h"

#include <cstring>

#include "legacy/common/program_windows.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/ui/main_buttons.h"

namespace {

constexpr char IDLE_TITLE[] = "Quorvel MultiChannel Triggering HardDisk Tolvane";
constexpr UINT IDS_MAKER_ADDRESS = 14;

// Leaves its pen selected and the current position at the end point, so a following LineTo goes on
// from there in the same colour.
void Line(HDC context, HPEN pen, int x1, int y1, int x2, int y2) {
  SelectObject(context, pen);
  MoveToEx(context, x1, y1, nullptr);
  LineTo(context, x2, y2);
}

}  // namespace

void PaintIdleMainWindow(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right;
  const int h = client.bottom;
  HDC context = GetDC(window);
  FillRect(context, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  for (int i = FIRST_CHANNEL_BUTTON - 1; i < MAIN_BUTTON_RECORDS; ++i) {
    MainButton& button = gMainButtons[i];
    button.Left = 0;
    button.Top = 10000;
    button.Right = 0;
    button.Bottom = 10001;
    button.Down = 0;
  }
  for (int id = 1; id <= MAIN_BUTTON_RECORDS; ++id) DrawMainButton(window, id);

  HPEN white = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(context, white);
  Line(context, white, 10, h - 26, w - 11, h - 26);
  LineTo(context, w - 11, 52);
  Line(context, gGreyPen, w - 11, 52, 10, 52);
  LineTo(context, 10, h - 26);
  // A pen should not be deleted while selected into a context, so the old one goes back first.
  SelectObject(context, oldPen);
  DeleteObject(white);

  SetBkColor(context, RGB(192, 192, 192));
  HGDIOBJ oldFont = SelectMainFont(context);
  SetTextAlign(context, TA_LEFT | TA_TOP);
  HBITMAP logo = LoadBitmapA(gInstance, "BMP_QUORVEL");
  BITMAP size{};
  if (logo) GetObjectA(logo, sizeof size, &size);
  // Without a logo the size stays zero and only the window's width counts.
  if (w - size.bmWidth > 130) {
    char address[128] = "";
    const int length = LoadStringA(gInstance, IDS_MAKER_ADDRESS, address, sizeof address);
    if (length > 0) TextOutA(context, 24, h - 52, address, length);
  }
  // A logo 60 pixels high is drawn only when h is above 119.
  if (logo && h - size.bmHeight - 29 > 30) {
    HDC memory = CreateCompatibleDC(context);
    HGDIOBJ oldBitmap = SelectObject(memory, logo);
    BitBlt(context, w - size.bmWidth - 15, h - size.bmHeight - 36, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
  }
  if (logo) DeleteObject(logo);
  TextOutA(context, 14, 34, IDLE_TITLE, static_cast<int>(std::strlen(IDLE_TITLE)));
  SelectObject(context, oldFont);
  ReleaseDC(window, context);
}
