/*
 * Paints the pointer readouts in the window header and inverts marker lines over the strips. The
 * box readouts turn the pointer position into text and hand it to one routine that repaints the
 * whole box; a non-zero gMeasureStartX brings in the distance from the press. Lines are drawn by
 * inversion, so drawing and removing are the same call and must come in pairs with unchanged
 * coordinates.
 */
#include "ui/display_drawing.h"

#include <cstdio>
#include <cstring>

#include "common/edition_constants.h"
#include "common/main_window_handle.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "settings/configuration.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "engine/display_layout.h"
#include "ui/main_window_handlers.h"
#include "ui/mark_positions.h"
#include "ui/monitor_display.h"
#include "ui/readout_text.h"
#include "ui/shared_gdi.h"

namespace {

constexpr COLORREF READOUT_BACKGROUND = RGB(192, 192, 192);
constexpr COLORREF RATIO_TEXT = RGB(0, 128, 0);
constexpr int READOUT_X_NORMAL = 524;
constexpr int READOUT_WIDTH = 111;
constexpr int TRACKED_TEXT_INSET = 214;

const MainButton& LastLaidOutButton() { return gMainButtons[LAID_OUT_BUTTON_COUNT - 1]; }

// A slot outside the rate table gives 0, which the formatters then receive as the rate, instead of
// a read past the end of SampleRate.
double SlotRate(int channel) {
  const uint8_t slot = gConfig.DeviceSlot[channel];
  return slot < SLOT_COUNT ? gConfig.SampleRate[slot] : 0.0;
}

// Pixels above the bottom of the channel's strip.
int PixelsAboveBottom(int channel, int y) { return GetStripBox(channel).Top + gChannelStripHeight - y; }

// ETO_OPAQUE fills the whole box even for an empty text, so a shorter readout leaves nothing of a
// longer one behind; ETO_CLIPPED keeps long text from running over the header beside it.
void DrawReadoutText(HWND window, const char* text, COLORREF colour) {
  HDC dc = GetDC(window);
  HFONT oldFont = SelectMainFont(dc);
  const RECT box = GetReadoutBox();
  const COLORREF oldBack = SetBkColor(dc, READOUT_BACKGROUND);
  const COLORREF oldText = SetTextColor(dc, colour);
  ExtTextOutA(dc, box.left, box.top, ETO_CLIPPED | ETO_OPAQUE, &box, text, static_cast<UINT>(strlen(text)), nullptr);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
}

void ClearReadout(HWND window) { DrawReadoutText(window, "", RGB(0, 0, 0)); }

// The time between the press and the pointer, both relative to the strip's left.
void FormatMeasuredSpan(char* text, size_t size, int channel, int x) {
  // With pointer 300, strip left 100 and press 50 the distance is 150 pixels; left of the press it
  // is negative.
  const int dx = x - GetStripBox(channel).Left - gMeasureStartX;
  const double rate = SlotRate(channel);
  FormatTimeSpan(text, size, GetTimeSpanSeconds(dx, rate, gConfig.FftLength, gConfig.Overlap), rate,
                 gConfig.FftLength, gConfig.Overlap);
}

// Client y grows downwards while the frequency is counted from the strip's bottom: with top 100,
// height 256 and y 300 the height passed on is 56 pixels.
void FormatFrequency(char* text, size_t size, int channel, int y) {
  FormatCursorFrequency(text, size, PixelsAboveBottom(channel, y), gConfig.Enlarge, gConfig.FftLength,
                        SlotRate(channel), GetDeviceFrequencyOffset(gConfig.DeviceSlot[channel]));
}

bool IsChannel(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

}  // namespace

void GetDisplayFilePath(const char* name, char* path, size_t size) {
  char folder[PATH_TEXT_SIZE];
  GetProgramFolder(folder, sizeof folder);
  // Folder and name are joined without a separator, so the folder has to end in one; snprintf cuts
  // a long result and still terminates it.
  snprintf(path, size, "%s%s", folder, name ? name : "");
}

int LoadContrastFile(const char* file) {
  char path[PATH_TEXT_SIZE + 40];
  GetDisplayFilePath(file, path, sizeof path);
  return ReadContrastFile(path, GetContrastFactor(gConfig.DispSpectrogramContrast));
}

HFONT SelectMainFont(HDC dc) { return gMainFont ? static_cast<HFONT>(SelectObject(dc, gMainFont)) : nullptr; }

void DrawXorLine(HWND window, int x1, int y1, int x2, int y2) {
  HDC dc = GetDC(window);
  // R2_NOT ignores the pen's colour and flips what is there, which lets a second pass restore the
  // pixels. LineTo leaves out the end point, so (x2, y2) itself is not inverted.
  const int oldMode = SetROP2(dc, R2_NOT);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, oldBrush);
  SetROP2(dc, oldMode);
  ReleaseDC(window, dc);
}

void DrawChannelMarkTicks(HWND window, int stripX, int y) {
  // With left at 100 and a gap of 20 the ticks cover x 96 to 99 and 122 to 130, since the end
  // points are left out.
  const int left = stripX + gStripLeft;
  DrawXorLine(window, left - 4, y, left, y);
  DrawXorLine(window, left + gStripGap + 2, y, left + gStripGap + 11, y);
}

void DrawDeviceChannelLinks(HDC dc, uint8_t device) {
  if (!dc || device >= DEVICE_STATE_COUNT) return;
  const DeviceState& d = gDeviceStates[device];
  if (d.PositionLineX == 0) return;
  RECT client{};
  if (gMainWindow) GetClientRect(gMainWindow, &client);
  const int H = gChannelStripHeight;
  // Drawing and erasing must see the same gLastDrawnStripRow and PositionLineX, or the second
  // inversion leaves the old line standing and adds a new one.
  const int rowOffset = gStripRows ? (H + STRIP_SPACING) * gLastDrawnStripRow : 0;
  const int oldMode = SetROP2(dc, R2_NOT);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (int k = 0; k < d.ChannelCount && k < CHANNEL_COUNT; ++k) {
    const uint8_t c = d.ChannelList[k];
    if (c >= CHANNEL_COUNT) continue;
    const ChannelState& cs = gChannelStates[c];
    // A strip reaching within 5 pixels of the client area's bottom is passed over as a whole.
    // Without a main window bottom stays 0, which passes over strips at non-negative positions.
    if (GetStripCaptionHeight() + cs.StripY + H + rowOffset + 5 >= client.bottom) continue;
    const int x = cs.StripX + d.PositionLineX;
    MoveToEx(dc, x, cs.StripY + rowOffset + 1, nullptr);
    LineTo(dc, x, cs.StripY + H + rowOffset + 1);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SetROP2(dc, oldMode);
}

void DrawDeviceChannelLinksOnDisplay(uint8_t device) { DrawDeviceChannelLinks(gDisplayDC, device); }

RECT GetReadoutBox() {
  const int x0 = gLargeButtons ? LastLaidOutButton().Right + 10 : READOUT_X_NORMAL;
  return RECT{x0, 8, x0 + READOUT_WIDTH, 22};
}

void DrawLevelReadout(HWND window, int channel, int x, int y, int show, int waveform) {
  if (!show || !IsChannel(channel)) return ClearReadout(window);
  LevelReadoutInput in{};
  in.StripHeight = gChannelStripHeight;
  in.PixelsAboveBottom = PixelsAboveBottom(channel, y);
  in.Waveform = waveform != 0;
  in.WaveformScale = gWaveformScale;
  in.AmplitudeScale = gAmplitudeScale;
  in.FloatFft = gConfig.FloatFft != 0;
  // The high bit of GetKeyState means that Ctrl is down; the ratio also needs a display other than
  // the waveform and RejectWind or EntropyEnable set for the channel.
  in.RatioShown = !waveform && (GetKeyState(VK_CONTROL) & 0x8000) &&
                  (gConfig.RejectWind[channel] || gConfig.EntropyEnable[channel]);
  in.FullScaleSpl = gConfig.FullScaleSpl[channel];
  char text[READOUT_TEXT_SIZE];
  FormatLevelReadout(text, sizeof text, in);
  // A running measurement overwrites the level text rather than extending it, except while a
  // channel mark is held.
  if (gMeasureStartX != 0 && !IsChannelMarkHeld()) FormatMeasuredSpan(text, sizeof text, channel, x);
  DrawReadoutText(window, text, in.RatioShown ? RATIO_TEXT : RGB(0, 0, 0));
}

void DrawCursorReadout(HWND window, int channel, int x, int y, int show) {
  if (!show || !IsChannel(channel)) return ClearReadout(window);
  char text[READOUT_TEXT_SIZE];
  FormatFrequency(text, sizeof text, channel, y);
  if (gMeasureStartX != 0) {
    char span[READOUT_TEXT_SIZE];
    FormatMeasuredSpan(span, sizeof span, channel, x);
    // strncat writes its terminator beyond the count, hence the 1 taken off the free space.
    strncat(text, ", ", sizeof text - strlen(text) - 1);
    strncat(text, span, sizeof text - strlen(text) - 1);
  }
  DrawReadoutText(window, text, RGB(0, 0, 0));
}

void DrawSpectrumReadout(HWND window, int channel, int x, int y, int show, int withFrequency) {
  if (!show || !IsChannel(channel)) return ClearReadout(window);
  char text[READOUT_TEXT_SIZE] = "";
  if (withFrequency) {
    FormatFrequency(text, sizeof text, channel, y);
    strncat(text, ", ", sizeof text - strlen(text) - 1);
  }
  const ChannelState& cs = gChannelStates[channel];
  SpectrumReadoutInput in{};
  // The panel's position counts from the strip's x; a level difference from the press,
  // which is kept relative to the strip's left.
  in.MeasureStartX = gMeasureStartX;
  in.X = gMeasureStartX != 0 ? x - GetStripBox(channel).Left : x - cs.StripX;
  in.StripWidth = gChannelStripWidth;
  in.ReadoutX = gStripLeft - gChannelStripWidth + gStripGap;
  in.FullScaleSpl = gConfig.FullScaleSpl[channel];
  in.WithFrequency = withFrequency != 0;
  AppendSpectrumLevel(text, sizeof text, in);
  DrawReadoutText(window, text, RGB(0, 0, 0));
}

void DrawTrackedFrequency(HWND window, const char* text) {
  if (!window || IsIconic(window)) return;
  RECT client{};
  GetClientRect(window, &client);
  const int x = client.right - TRACKED_TEXT_INSET;
  // The text is dropped when the space reckoned from the button edge and 11 pixels per file name
  // digit reaches x. At a client width of 1200, x is 986; a button edge at 600 and 4 digits need
  // 909, so it is drawn.
  if (LastLaidOutButton().Right + 11 * gFileNameSettings.digits + 265 >= x) return;
  HDC dc = GetDC(window);
  HFONT oldFont = SelectMainFont(dc);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const COLORREF oldBack = SetBkColor(dc, READOUT_BACKGROUND);
  SelectObject(dc, gTitleFont);
  TextOutA(dc, x, 4, text ? text : "", text ? static_cast<int>(strlen(text)) : 0);
  SetBkColor(dc, oldBack);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
}
