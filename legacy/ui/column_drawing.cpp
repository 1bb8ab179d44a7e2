// What block processing draws into the monitoring display: one column per channel and
// analysis step, the level meters, the moving position marker, the WAV input position and the
// frequency readouts. Everything is drawn from the values the road left; nothing here waits.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/engine/block_processing.h"
#include "legacy/engine/acoustic_monitor.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/display_layout.h"
#include "legacy/engine/log_texts.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/ui/monitor_display.h"

namespace {

constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF DARK_RED = RGB(192, 0, 0);
constexpr COLORREF HETERODYNE_GREEN = RGB(0, 128, 0);
constexpr COLORREF BAR_RED = RGB(255, 64, 0);
constexpr COLORREF YELLOW = RGB(255, 255, 0);
constexpr COLORREF ENTROPY_LIMIT_GREEN = RGB(0, 96, 0);
constexpr COLORREF ENTROPY_GREEN = RGB(0, 192, 0);
constexpr COLORREF UNLIT = RGB(192, 192, 192);
// The level meter starts this many pixels left of the strip's right edge. The frequency texts
// share the line above the strip and must end before it.
constexpr int METER_FROM_RIGHT = 100;
constexpr int METER_COLUMNS = 101;
constexpr int GRID_DOT_ROWS = 6;
constexpr int GRID_TICK_COLUMNS = 7;
constexpr int FREQUENCY_TEXT_X = 420;
// The frequency is written only if the meter starts to the right of this x; HETERODYNE_ROOM does
// the same for the other text.
constexpr int FREQUENCY_ROOM = 485;
constexpr int HETERODYNE_TEXT_X = 483;
constexpr int HETERODYNE_ROOM = 548;
constexpr int OSCILLATOR_TABLES_PER_SECOND = 100;

// Valid only from BeginBlockDrawing to EndBlockDrawing. Null means there is nothing to draw on,
// and the hooks test for it before they draw.
HDC gBlockContext;
HWND gBlockWindow;
std::vector<uint32_t> gColumnPixels;

bool InStrip(int32_t row) { return row >= 1 && row <= gStripHeight; }

// Rows count from 1 to gStripHeight. A row outside that range is dropped, so a limit beyond the
// visible range leaves no mark in a neighbouring strip.
void Pixel(int x, int stripTop, int32_t row, COLORREF colour) {
  if (InStrip(row)) SetPixelV(gBlockContext, x, GetStripRowY(stripTop, row), colour);
}

// LineTo leaves out its end point, so y2 is not painted; callers that want the last pixel pass one
// more. The old pen is selected back before the delete, as a pen still selected in a context must
// not be deleted.
void VerticalLine(int x, int y1, int y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 0, colour);
  HGDIOBJ old = SelectObject(gBlockContext, pen);
  MoveToEx(gBlockContext, x, y1, nullptr);
  LineTo(gBlockContext, x, y2);
  SelectObject(gBlockContext, old);
  DeleteObject(pen);
}

// A COLORREF holds red in its lowest byte, a 32-bit DIB pixel holds blue there. RED is 0x0000FF as
// a COLORREF and becomes 0xFF0000.
uint32_t DibColour(COLORREF colour) {
  return static_cast<uint32_t>(GetRValue(colour)) << 16 | static_cast<uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
}

// Rows are bins times Enlarge, as the axis and the band lines count them.
void DrawSpectrogramColumn(const AnalysisColumn& column, int top) {
  const int32_t h = gStripHeight;
  if (h <= 0) return;
  const int e = gConfig.Enlarge < 1 ? 1 : gConfig.Enlarge;
  // The whole column starts in the background colour, so bins with colour 0 can be skipped, and a
  // column without magnitudes or map still clears the old picture.
  gColumnPixels.assign(static_cast<size_t>(h), DibColour(gColourTable[0]));
  const uint8_t* map = static_cast<const uint8_t*>(gColourMapBlock);
  const int bins = gConfig.FftLength / 2;
  // Bin b fills rows b * e to (b + 1) * e - 1, and a bin that does not fit completely is left out.
  // With e = 2 and h = 100, bin 49 ends at row 99 and is drawn; bin 50 would end at row 101 and
  // stops the loop.
  for (int b = 2; column.Magnitudes && map && b < bins && (b + 1) * e - 1 <= h; ++b) {
    int magnitude = column.Magnitudes[b];
    if (magnitude < 0) magnitude = 0;
    // The magnitude indexes the contrast map, so it is held within the map's entries at both ends.
    if (magnitude >= CONTRAST_MAP_ENTRIES) magnitude = CONTRAST_MAP_ENTRIES - 1;
    const uint8_t c = map[magnitude] % PALETTE_COLOURS;
    if (c == 0) continue;
    // Rows count upwards from the bottom while the pixels run from the top, hence h - r: row h is
    // the first pixel and row 1 the last.
    for (int r = b * e; r < (b + 1) * e; ++r) gColumnPixels[static_cast<size_t>(h - r)] = DibColour(gColourTable[c]);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = -h;  // top-down: the first value is the strip's top row
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(gBlockContext, column.X, top + 1, 1, h, 0, 0, 1, h, gColumnPixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);

  const int channel = column.Channel;
  const ChannelState& state = gChannels[channel];
  if (column.Overload)
    for (int dy = 1; dy <= 4; ++dy) SetPixelV(gBlockContext, column.X, top + dy, RED);
  SetPixelV(gBlockContext, column.X, top + h, RGB(0, 0, 0));
  if (gConfig.FreqRange[channel]) {
    // A lower bin of 0 would give row 0, which lies outside the strip, so the line is put on row
    // 1.
    Pixel(column.X, top, state.LowerBin ? state.LowerBin * e : 1, DARK_RED);
    Pixel(column.X, top, state.UpperBin * e, DARK_RED);
  }
  if (gMonitorSettings[channel].Mode == HETERODYNE_MONITOR) {
    // The centre is drawn on even columns only, which makes it dotted between the two solid band
    // edges.
    if (column.X % 2 == 0) Pixel(column.X, top, state.MonitorCenterRow, HETERODYNE_GREEN);
    Pixel(column.X, top, state.MonitorCenterRow - state.MonitorBandwidthRows, HETERODYNE_GREEN);
    Pixel(column.X, top, state.MonitorCenterRow + state.MonitorBandwidthRows, HETERODYNE_GREEN);
  }
}

void DrawEnergyColumn(const AnalysisColumn& column, int top) {
  const int32_t h = gStripHeight;
  const int channel = column.Channel;
  ChannelState& state = gChannels[channel];
  const double scale = CurrentEnergyScale();
  VerticalLine(column.X, top + 1, top + h + 1, RGB(0, 0, 0));
  int32_t bar = static_cast<int32_t>(column.Level * h * scale);
  if (bar > h) bar = h;
  // The bar grows upwards from the bottom row. With h = 100 and bar = 30 it covers top + 100 to
  // top + 71, since the line's end point is not painted.
  if (bar > 0) VerticalLine(column.X, top + h, top + h - bar, column.Level > state.LevelThreshold ? BAR_RED : YELLOW);
  // The threshold uses the same scale as the bar, so the bar passes the line when the level passes
  // the threshold. The row is also kept in the channel's state.
  state.EnergyRow = static_cast<int32_t>(state.LevelThreshold * h * scale);
  Pixel(column.X, top, state.EnergyRow, DARK_RED);
  if (gConfig.EntropyEnable[channel]) {
    Pixel(column.X, top, static_cast<int32_t>(h * gConfig.EntropyLimit[channel]), ENTROPY_LIMIT_GREEN);
    // The entropy ratio is marked only for columns above the level threshold; its limit is drawn
    // in each column.
    if (column.Level > state.LevelThreshold)
      Pixel(column.X, top, static_cast<int32_t>(h * column.EntropyRatio), ENTROPY_GREEN);
  }
}

void DrawWaveformColumn(const AnalysisColumn& column, int top) {
  const int32_t h = gStripHeight;
  VerticalLine(column.X, top + 1, top + h + 1, RGB(0, 0, 0));
  const double scale = WaveformScale(gConfig.DispRangeWaveform);
  const int32_t limit = h / 2 - 1;
  // Converts a sample to an offset from the middle of the strip, negated because y grows
  // downwards. With h = 100 and scale 1, a sample of 16384 gives -25. Larger scales can leave the
  // strip, so the result is held within h / 2 - 1 on both sides.
  auto place = [&](int32_t sample) {
    int32_t v = static_cast<int32_t>(-static_cast<double>(sample) * h / 65536.0 * scale);
    return v > limit ? limit : v < -limit ? -limit : v;
  };
  const int32_t upper = place(column.Max);
  const int32_t lower = place(column.Min);
  VerticalLine(column.X, top + h / 2 + upper + 1, top + h / 2 + lower + 1, column.Overload ? RED : YELLOW);
}

void DrawGrid(const AnalysisColumn& column, int top) {
  ChannelDisplay& display = gChannelDisplays[column.Channel];
  // Each column stands for FftLength frames. The interval is subtracted rather than the count
  // cleared, so the remainder carries over and the time lines do not drift. With 512 frames and an
  // interval of 48000, the 94th column reaches 48128, draws the line and leaves 128.
  display.GridFrames += gConfig.FftLength;
  if (gGridIntervalFrames > 0 && display.GridFrames > gGridIntervalFrames) {
    display.GridFrames -= gGridIntervalFrames;
    for (int dy = 1; dy <= gStripHeight; dy += GRID_DOT_ROWS) SetPixelV(gBlockContext, column.X, top + dy, DARK_RED);
  }
  // The frequency ticks appear in every seventh column, so over time they form dotted horizontal
  // lines.
  if (++display.GridColumn % GRID_TICK_COLUMNS == 0)
    for (int i = 0; i < display.TickCount; ++i) Pixel(column.X, top, display.TickRows[i], DARK_RED);
}

void BeginBlockDrawing(void* window, int device) {
  gBlockWindow = static_cast<HWND>(window);
  // A minimised window gets no context, which turns the other drawing hooks into no-ops for this
  // block.
  if (!gBlockWindow || IsIconic(gBlockWindow)) {
    gBlockContext = nullptr;
    return;
  }
  gBlockContext = GetDC(gBlockWindow);
  DeviceState& record = gDevices[device];
  // The marker of the last block goes before the new columns are drawn over it.
  if (record.LinkX && gConfig.Display != DISPLAY_NONE) {
    // R2_NOT inverts the pixels, so drawing the marker a second time at the same x restores what
    // was under it.
    const int oldMode = SetROP2(gBlockContext, R2_NOT);
    for (int i = 0; i < CountAssignedChannels(record); ++i) {
      const int top = gChannels[record.ChannelList[i]].DisplayY;
      MoveToEx(gBlockContext, record.LinkX, top + 1, nullptr);
      LineTo(gBlockContext, record.LinkX, top + gStripHeight + 1);
    }
    SetROP2(gBlockContext, oldMode);
    // 0 means no marker is on screen. Without the reset, a later inversion at this x would draw
    // the marker instead of removing it.
    record.LinkX = 0;
  }
}

void DrawAnalysisColumn(const AnalysisColumn& column) {
  if (!gBlockContext || !IsChannelShown(column.Channel)) return;
  const int top = gChannels[column.Channel].DisplayY;
  switch (gConfig.Display) {
    case DISPLAY_SPECTROGRAM:
      DrawSpectrogramColumn(column, top);
      break;
    case DISPLAY_ENERGY:
      DrawEnergyColumn(column, top);
      break;
    case DISPLAY_WAVEFORM:
      DrawWaveformColumn(column, top);
      break;
    default:
      return;
  }
  // The grid comes last because each display mode paints the full height of its column.
  if (gGridEnabled) DrawGrid(column, top);
}

void DrawMeter(int channel, double now) {
  const int x0 = gStripLeft + gStripWidth - METER_FROM_RIGHT;
  const int y = gChannels[channel].DisplayY;
  HPEN white = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
  // Grey on the left and top and white on the right and bottom make the frame look sunken.
  HGDIOBJ oldPen = SelectObject(gBlockContext, gGreyPen);
  MoveToEx(gBlockContext, x0 - 2, y - 1, nullptr);
  LineTo(gBlockContext, x0 - 2, y - 15);
  LineTo(gBlockContext, x0 + 102, y - 15);
  SelectObject(gBlockContext, white);
  LineTo(gBlockContext, x0 + 102, y - 1);
  LineTo(gBlockContext, x0 - 2, y - 1);
  SelectObject(gBlockContext, oldPen);
  DeleteObject(white);

  MeterHold& hold = gChannelDisplays[channel].Hold;
  // The hold must take in the new peak before hold.Peak is read below.
  UpdateMeterHold(&hold, gBlockPeaks[channel], now);
  // Peaks are scaled to percent of full scale, one meter column per percent: 16384 gives 50.
  const int level = static_cast<int>(gBlockPeaks[channel] / 32768.0 * 100);
  const int held = static_cast<int>(hold.Peak / 32768.0 * 100);
  for (int n = 0; n < METER_COLUMNS; ++n) {
    const bool lit = IsMeterColumnLit(n, level, held);
    const uint32_t c = MeterColumnColour(n);
    // Unlit columns are painted too, which wipes out the bar of a louder block before.
    VerticalLine(x0 + n, y - 13, y - 5, lit ? static_cast<COLORREF>(c) : UNLIT);
  }
}

void DrawLevelMeters(int device) {
  if (!gBlockContext || gConfig.Display == DISPLAY_NONE) return;
  const DeviceState& record = gDevices[device];
  const double now = GetTickCount64() / 1000.0;
  for (int i = 0; i < CountAssignedChannels(record); ++i)
    if (IsChannelShown(record.ChannelList[i])) DrawMeter(record.ChannelList[i], now);
}

// The opaque background overwrites the text drawn there before. A shorter text would leave old
// characters behind, which is why callers add trailing blanks.
void PutText(int x, int y, const std::string& text, COLORREF background) {
  SetBkColor(gBlockContext, background);
  SetBkMode(gBlockContext, OPAQUE);
  SetTextColor(gBlockContext, RGB(0, 0, 0));
  TextOutA(gBlockContext, x, y, text.c_str(), static_cast<int>(text.size()));
}

void DrawChannelTexts(int channel, int64_t now) {
  const int top = gChannels[channel].DisplayY;
  // The measured rate of the channel's slot is preferred; while it is not positive, the display
  // rate stands in.
  const int32_t rate = gConfig.ActualSampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT] > 0
                           ? gConfig.ActualSampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT]
                           : GetChannelDisplayRate(channel);
  const int n = gConfig.FftLength;
  if (gTrackFrequency && gStripLeft + gStripWidth - METER_FROM_RIGHT > FREQUENCY_ROOM && rate > 0 && n > 0) {
    const ChannelTracking& track = gTracking[channel];
    // A value of 1 shows the tracked peak, other nonzero values the largest bin.
    const int bin = gTrackFrequency == 1 ? track.PeakBin : track.LargestBin;
    std::string text;
    // After a second without a peak, blanks erase the old reading. A recent peak with bin 0 leaves
    // the text empty, so the reading on screen stays.
    if (now - track.LastPeakTime >= 1) {
      text = std::string(20, ' ');
    } else if (bin != 0) {
      char number[32];
      // Bin 100 of a 512-point FFT at 250000 Hz gives 100 / 512 * 250 = 48.828 kHz. The width of
      // one bin, here about 0.488 kHz, then decides how many decimals are kept.
      std::snprintf(number, sizeof number, "%.3f", static_cast<double>(bin) / n * rate / 1000.0);
      TruncateDecimals(number, GetLabelDecimals(rate / 1000.0 / n));
      text = std::string(number) + " kHz    ";
    }
    if (!text.empty()) PutText(FREQUENCY_TEXT_X, top - 17, text, RGB(192, 192, 192));
  }
  if (gMonitorSettings[channel].Mode == HETERODYNE_MONITOR &&
      gStripLeft + gStripWidth - METER_FROM_RIGHT > HETERODYNE_ROOM && rate > 0) {
    // Called without a table, only for the frequency it returns, so the text shows that value and
    // not the Centre setting. At 48000 Hz the length passed is 480 samples.
    const int32_t tuned = MakeSineTone(gMonitorSettings[channel].Centre, rate, nullptr, rate / OSCILLATOR_TABLES_PER_SECOND);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kHz   ", tuned / 1000.0);
    PutText(HETERODYNE_TEXT_X, top - 17, text, RGB(192, 192, 192));
  }
}

void EndBlockDrawing(int device, int) {
  if (!gBlockContext) return;
  DeviceState& record = gDevices[device];
  HGDIOBJ oldFont = SelectMainFont(gBlockContext);
  const int64_t now = gRoadHooks.NowSeconds();
  for (int i = 0; i < CountAssignedChannels(record); ++i) {
    const int channel = record.ChannelList[i];
    if (!IsChannelShown(channel)) continue;
    if (record.DeviceType == WAV_FILE) {
      const int32_t rate = gConfig.SampleRate[record.ConfigSlot % SLOT_COUNT];
      // The position is the number of source frames over the configured rate: 480000 frames at
      // 48000 Hz show 10 seconds. A rate of 0 shows 0 instead of dividing by it.
      PutText(gStripLeft + 5, gChannels[channel].DisplayY + 5,
              FormatDuration(rate > 0 ? static_cast<double>(record.SourceFrames) / rate : 0), RGB(255, 255, 255));
    }
    DrawChannelTexts(channel, now);
  }
  SelectObject(gBlockContext, oldFont);
  if (gConfig.Display != DISPLAY_NONE && !gDisplayFrozen) {
    // The position is stored so that the next BeginBlockDrawing can invert exactly this line
    // again. A frozen display gets no new marker.
    record.LinkX = record.DisplayX;
    const int oldMode = SetROP2(gBlockContext, R2_NOT);
    for (int i = 0; i < CountAssignedChannels(record); ++i) {
      const int top = gChannels[record.ChannelList[i]].DisplayY;
      MoveToEx(gBlockContext, record.LinkX, top + 1, nullptr);
      LineTo(gBlockContext, record.LinkX, top + gStripHeight + 1);
    }
    SetROP2(gBlockContext, oldMode);
  }
  // Gives back the context from GetDC. The null afterwards makes a drawing call outside a block do
  // nothing.
  ReleaseDC(gBlockWindow, gBlockContext);
  gBlockContext = nullptr;
}

}  // namespace

// Connects the engine to this drawing through gRoadHooks. For each block, BeginBlockDrawing has to
// come first and EndBlockDrawing last, as the context exists only between them.
void InstallDisplayDrawingHooks() {
  gRoadHooks.BeginBlockDrawing = BeginBlockDrawing;
  gRoadHooks.DrawAnalysisColumn = DrawAnalysisColumn;
  gRoadHooks.DrawLevelMeters = DrawLevelMeters;
  gRoadHooks.EndBlockDrawing = EndBlockDrawing;
}
