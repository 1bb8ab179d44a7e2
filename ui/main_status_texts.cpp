/*
 * Draws two texts straight into the client area through a window DC, outside WM_PAINT.
 * PlanMainWindowStatusTexts decides from the client width, the loop button's right edge and the
 * measured label which texts fit and where; the drawing then follows that plan. The GDI objects
 * found in the DC are put back before it is released.
 */
#include "ui/main_status_texts.h"

#include "engine/recording_time_left.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "ui/button_layout.h"
#include "ui/buttons.h"
#include "ui/display_drawing.h"
#include "ui/shared_gdi.h"

namespace {

constexpr char TIME_LEFT_TAIL[] = " left  ";  // the blanks cover a longer text drawn before
constexpr char FILE_NUMBER_LABEL[] = "current file number:";

void TextAt(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, lstrlenA(text)); }

// The box around the time left: white along the bottom and right, grey along the top and left.
void DrawTimeLeftFrame(HDC dc, int right) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  // In a client area 800 wide the box spans x 686 to 790 and y 6 to 25.
  MoveToEx(dc, right - 114, 25, nullptr);
  LineTo(dc, right - 10, 25);
  LineTo(dc, right - 10, 6);
  SelectObject(dc, gGridPen);
  LineTo(dc, right - 114, 6);
  LineTo(dc, right - 114, 25);
  SelectObject(dc, old);
}

}  // namespace

void DrawMainWindowStatusTexts(HWND window) {
  if (!window || IsIconic(window)) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  HFONT oldFont = SelectMainFont(dc);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // TextOutA fills the background of its text with this colour, so a new text covers the old one
  // without a separate erase.
  const COLORREF oldBack = SetBkColor(dc, RGB(192, 192, 192));
  RECT client;
  GetClientRect(window, &client);
  SIZE label{};
  // Measured after SelectMainFont, because the width depends on the font selected in the DC.
  GetTextExtentPoint32A(dc, FILE_NUMBER_LABEL, lstrlenA(FILE_NUMBER_LABEL), &label);
  const StatusTextsPlan plan =
      PlanMainWindowStatusTexts(client.right, gMainButtons[LOOP_BUTTON_ID - 1].Right, gStatusEnabled,
                                gFileNameSettings.digits, label.cx);
  if (plan.TimeLeft) {
    char text[128];
    if (FormatRemainingRecordingTime(text, 1))
      lstrcatA(text, TIME_LEFT_TAIL);
    else
      lstrcpyA(text, "?");
    TextAt(dc, plan.TimeLeftX, plan.TimeLeftY, text);
    DrawTimeLeftFrame(dc, client.right);
  }
  if (plan.FileNumber) {
    TextAt(dc, plan.LabelX, plan.LabelY, FILE_NUMBER_LABEL);
    char number[32];
    FormatFileNumberText(number, sizeof number, gConfig.FileNumber[0], gFileNameSettings.digits);
    // Only the number uses the title font; bodyFont puts the main font back.
    HGDIOBJ bodyFont = SelectObject(dc, gTitleFont);
    TextAt(dc, plan.NumberX, plan.NumberY, number);
    SelectObject(dc, bodyFont);
  }
  SetBkColor(dc, oldBack);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
}
