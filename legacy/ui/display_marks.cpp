/*
 * Draws straight onto the window, with a device context fetched and released in each call:
 * inverted mark lines beside the strips, and the text field for the cursor's frequency and time
 * span. Nothing records which marks are on the screen, so a caller that moves one must remember
 * its old height and draw there again first.
 */
#include "legacy/ui/display_marks.h"

#include <string>

#include "legacy/engine/channel_state.h"
#include "legacy/engine/display_layout.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/display_rules.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/ui/monitor_display.h"

int gTimeReferenceX;

namespace {
constexpr RECT READOUT_FIELD = {460, 8, 566, 22};
}

void DrawXorLine(HWND window, int x1, int y1, int x2, int y2) {
  HDC context = GetDC(window);
  // R2_NOT inverts what is on the screen whatever the pen's colour.
  const int oldMode = SetROP2(context, R2_NOT);
  HGDIOBJ oldBrush = SelectObject(context, GetStockObject(NULL_BRUSH));
  MoveToEx(context, x1, y1, nullptr);
  LineTo(context, x2, y2);
  SelectObject(context, oldBrush);
  SetROP2(context, oldMode);
  ReleaseDC(window, context);
}

void DrawChannelMarkTicks(HWND window, int y) {
  const int x0 = gStripLeft;
  const int w = gStripWidth;
  DrawXorLine(window, x0 - 4, y, x0, y);
  // LineTo leaves out its end point, so the right tick is 9 pixels long and the left one 4.
  DrawXorLine(window, x0 + w + 2, y, x0 + w + 11, y);
}

void DrawCursorReadout(HWND window, int channel, int x, int y, int show) {
  HDC context = GetDC(window);
  // Clearing comes before any use of channel, x and y, so callers may pass zeros for them.
  if (!show) {
    FillRect(context, &READOUT_FIELD, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    ReleaseDC(window, context);
    return;
  }
  // The row as the strips draw it (GetStripRowY), so that a drawn tone reads its own bin.
  const int32_t row = gChannels[channel].DisplayY + gStripHeight + 1 - y;
  const std::string text =
      CursorReadoutText(row, gConfig.Enlarge, gConfig.FftLength, GetChannelDisplayRate(channel), x, gTimeReferenceX);
  HGDIOBJ oldFont = SelectMainFont(context);
  SetBkColor(context, RGB(192, 192, 192));
  SetTextColor(context, RGB(0, 0, 0));
  // ETO_OPAQUE fills the whole field, so a shorter text leaves nothing of a longer one before it.
  ExtTextOutA(context, READOUT_FIELD.left, READOUT_FIELD.top, ETO_CLIPPED | ETO_OPAQUE, &READOUT_FIELD, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
  SelectObject(context, oldFont);
  ReleaseDC(window, context);
}
