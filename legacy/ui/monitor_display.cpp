/*
 * Paints the monitoring view from the configuration and the channel state. SetUpMonitorDisplay
 * drives it: the run's records are built first, then the strips or the idle window are painted,
 * and last the per-channel counters start afresh. The layout goes from the common strip geometry
 * to each channel's vertical position and then to frame, name, axis and marks. Each step reads
 * globals that the step before has set, such as gStripHeight and DisplayY, so the order cannot
 * change. Palette and contrast are loaded before any strip, because a spectrogram strip is filled
 * with the first palette colour.
 */
#include "legacy/ui/monitor_display.h"

#include <cstdio>
#include <cstring>

#include "legacy/common/folders.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/display_layout.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/display_marks.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/ui/idle_screen.h"
#include "legacy/ui/main_buttons.h"
#include "legacy/ui/menu_marks.h"
#include "legacy/ui/remaining_time.h"
#include "resources/ines/resource.h"

ChannelDisplay gChannelDisplays[CHANNEL_COUNT];
COLORREF gColourTable[PALETTE_COLOURS];
int64_t gGridIntervalFrames;

namespace {

constexpr int NO_DISPLAY_STRIP_HEIGHT = 4;
constexpr int NO_DISPLAY_LEFT = 10;
constexpr int STRIP_LEFT = 26;
constexpr int STRIP_RIGHT_MARGIN = 10;
constexpr int WIDTH_MARGIN = 12;
constexpr int NAME_ABOVE = 17;
constexpr int GRID_LABEL_FROM_RIGHT = 120;
constexpr int CHANNEL_BUTTON_FROM_RIGHT = 121;
constexpr RECT READOUT_FRAME = {457, 6, 567, 25};
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF GREY = RGB(128, 128, 128);

// Owned here: LoadPaletteFile replaces it and FreeDisplayMemory deletes it.
HPALETTE gPalette;
HFONT gAxisFont;

// Adds the backslash only when the folder does not end in one, as a drive root does.
void ProgramFile(char* path, size_t size, const char* name) {
  GetProgramFolder(path, size);
  const size_t length = std::strlen(path);
  if (length && path[length - 1] != '\\') AppendText(path, size, "\\");
  AppendText(path, size, name);
}

// Reads at most DISPLAY_FILE_BYTES of a file; the count read, -1 when it cannot be opened.
int ReadDisplayFile(const char* path, char* bytes) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  DWORD read = 0;
  // A failed read counts as an empty file, so the caller gets 0 and not -1, and the handle is
  // still closed below.
  if (!ReadFile(file, bytes, DISPLAY_FILE_BYTES, &read, nullptr)) read = 0;
  CloseHandle(file);
  return static_cast<int>(read);
}

// A frame one pixel outside the rectangle: grey upper and left edges, white lower and right.
void DrawSunkenFrame(HDC context, RECT r) {
  HPEN white = CreatePen(PS_SOLID, 0, WHITE);
  HPEN grey = CreatePen(PS_SOLID, 0, GREY);
  HGDIOBJ old = SelectObject(context, grey);
  MoveToEx(context, r.left - 1, r.bottom, nullptr);
  LineTo(context, r.left - 1, r.top - 1);
  LineTo(context, r.right, r.top - 1);
  SelectObject(context, white);
  LineTo(context, r.right, r.bottom);
  // LineTo leaves out its end point, so aiming at left - 2 makes the white edge cover the corner
  // pixel at left - 1.
  LineTo(context, r.left - 2, r.bottom);
  // The old pen goes back first, since a pen still selected into a context must not be deleted.
  SelectObject(context, old);
  DeleteObject(white);
  DeleteObject(grey);
}

void FillSolid(HDC context, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(context, &r, brush);
  DeleteObject(brush);
}

void PutText(HDC context, int x, int y, const char* text) {
  TextOutA(context, x, y, text, static_cast<int>(std::strlen(text)));
}

int CountShownChannels() {
  int shown = 0;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) shown += IsChannelShown(channel);
  return shown;
}

// Sets the height, left edge and width that all strips share, and puts every device's drawing
// column back to the left. Waveform and energy strips are sized from the window height and the
// number of shown channels; a spectrogram strip takes its height from the frequency range and the
// FFT, whatever the window height. A client area 800 wide gives a strip width of 800 - 26 - 12 =
// 762.
void SetStripGeometry(const RECT& client) {
  switch (gConfig.Display) {
    case DISPLAY_SPECTROGRAM:
      gStripHeight = SpectrogramRows(gConfig.DispRangeSpectrogram, GetDisplayRate(), gConfig.FftLength, gConfig.Enlarge);
      gStripLeft = STRIP_LEFT;
      break;
    case DISPLAY_WAVEFORM:
    case DISPLAY_ENERGY:
      gStripHeight = WaveStripHeight(client.bottom, CountShownChannels());
      gStripLeft = STRIP_LEFT;
      break;
    default:
      gStripHeight = NO_DISPLAY_STRIP_HEIGHT;
      gStripLeft = NO_DISPLAY_LEFT;
  }
  gStripWidth = client.right - gStripLeft - WIDTH_MARGIN;
  for (int device = 0; device < gDeviceCount; ++device) {
    gDevices[device].DisplayX = gStripLeft + 1;
    gDevices[device].LinkX = 0;
  }
}

// Draws ticks on both sides of the strip with labels on the left, and keeps the tick rows in the
// channel's ChannelDisplay. DisplayY and gStripHeight must be set already. The count is cleared
// before the mode is looked at, so a mode without an axis leaves no old rows behind.
void DrawAxis(HDC context, const RECT& client, int channel) {
  ChannelDisplay& display = gChannelDisplays[channel];
  display.TickCount = 0;
  const int32_t top = gChannels[channel].DisplayY;
  AxisKind kind;
  double perUnit;
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM:
      kind = AxisKind::WAVEFORM;
      perUnit = WaveformPixelsPerPercent(gStripHeight, WaveformScale(gConfig.DispRangeWaveform));
      break;
    case DISPLAY_SPECTROGRAM:
      kind = AxisKind::SPECTROGRAM;
      perUnit = SpectrogramPixelsPerHz(gConfig.FftLength, gConfig.Enlarge, GetDisplayRate());
      break;
    case DISPLAY_ENERGY:
      kind = AxisKind::ENERGY;
      perUnit = EnergyPixelsPerPercent(gStripHeight, CurrentEnergyScale());
      break;
    default:
      return;
  }
  HGDIOBJ oldFont = SelectObject(context, gAxisFont ? gAxisFont : gTextFont);
  // With right alignment the x given to PutText is where a label ends, so labels of any length
  // stop just before the tick.
  const UINT oldAlign = SetTextAlign(context, TA_RIGHT | TA_TOP);
  HGDIOBJ oldPen = SelectObject(context, GetStockObject(BLACK_PEN));
  for (const AxisTick& tick : BuildAxisTicks(kind, gStripHeight, perUnit)) {
    // Waveform ticks count from the middle of the strip: in a strip 100 high, tick row 20 becomes
    // row 70. The other axes use the tick row as it is.
    const int32_t row = kind == AxisKind::WAVEFORM ? gStripHeight / 2 + tick.Row : tick.Row;
    const int32_t y = GetStripRowY(top, row);
    MoveToEx(context, gStripLeft - 3, y, nullptr);
    LineTo(context, gStripLeft, y);
    MoveToEx(context, client.right - 11, y, nullptr);
    LineTo(context, client.right - 8, y);
    PutText(context, gStripLeft - 4, y - 7, tick.Label.c_str());
    // Ticks beyond MAX_AXIS_TICKS are still drawn but not remembered, which keeps the array within
    // bounds.
    if (display.TickCount < MAX_AXIS_TICKS) display.TickRows[display.TickCount++] = row;
  }
  SelectObject(context, oldPen);
  SetTextAlign(context, oldAlign);
  SelectObject(context, oldFont);
}

// Gives the channel's button its place above the right end of the strip. It must be called for
// hidden channels too: their button, like that of a channel with another trigger source, is moved
// far below the window, and otherwise the old rectangle would stay in force.
void PlaceChannelButton(const RECT& client, int channel, bool shown) {
  MainButton& button = gMainButtons[FIRST_CHANNEL_BUTTON - 1 + channel];
  if (!shown || gConfig.TriggerSource[channel] != TRIGGER_CHANNEL_BUTTON) {
    button.Left = 0;
    button.Top = 10000;
    button.Right = 0;
    button.Bottom = 10001;
    return;
  }
  BITMAP size{};
  // Without a bitmap the size stays 0 and the button shrinks to 4 by 4. With a bitmap 40 wide in a
  // client area of 800, Left is 800 - 40 - 121 = 639 and Right is 639 + 40 + 4 = 683.
  if (button.Bitmap) GetObjectA(button.Bitmap, sizeof size, &size);
  button.Left = client.right - size.bmWidth - CHANNEL_BUTTON_FROM_RIGHT;
  button.Right = button.Left + size.bmWidth + 4;
  button.Top = gChannels[channel].DisplayY - size.bmHeight - 6;
  button.Bottom = button.Top + size.bmHeight + 4;
}

// Needs DisplayY and the strip geometry. With no display chosen, the frame surrounds just the row
// with the channel name above DisplayY; otherwise the picture area lies below DisplayY and the
// name stays above it.
void DrawChannelStrip(HDC context, const RECT& client, int channel, const TimeGrid& grid) {
  const int32_t top = gChannels[channel].DisplayY;
  SetBkColor(context, RGB(192, 192, 192));
  HGDIOBJ oldFont = SelectObject(context, gTextFont);
  if (gConfig.Display == DISPLAY_NONE) {
    DrawSunkenFrame(context, RECT{gStripLeft, top - LABEL_HEIGHT - 3, client.right - STRIP_RIGHT_MARGIN, top});
  } else {
    const RECT strip = {gStripLeft, top + 1, client.right - STRIP_RIGHT_MARGIN, top + gStripHeight + 1};
    DrawSunkenFrame(context, strip);
    FillSolid(context, strip, gConfig.Display == DISPLAY_SPECTROGRAM ? gColourTable[0] : RGB(0, 0, 0));
  }
  PutText(context, gStripLeft + 3, top - NAME_ABOVE, gConfig.Name[channel]);
  if (gGridEnabled && gConfig.Display != DISPLAY_NONE && !grid.Label.empty())
    PutText(context, gStripLeft + gStripWidth - GRID_LABEL_FROM_RIGHT, top - NAME_ABOVE, grid.Label.c_str());
  SelectObject(context, oldFont);
  DrawAxis(context, client, channel);
}

// Marks the channel's limits on its strip. In the spectrogram a bin covers Enlarge rows, taken as
// at least 1, so bin 30 at Enlarge 2 lies at row 60. MonitorCenterRow is a row already and is not
// scaled.
void DrawStripMarks(HWND window, int channel) {
  const ChannelState& state = gChannels[channel];
  const int32_t e = gConfig.Enlarge < 1 ? 1 : gConfig.Enlarge;
  if (gConfig.Display == DISPLAY_SPECTROGRAM) {
    DrawChannelMarkTicks(window, GetStripRowY(state.DisplayY, state.LowerBin * e));
    DrawChannelMarkTicks(window, GetStripRowY(state.DisplayY, state.UpperBin * e));
    if (gMonitorSettings[channel].Mode == HETERODYNE_MONITOR)
      DrawChannelMarkTicks(window, GetStripRowY(state.DisplayY, state.MonitorCenterRow));
  } else if (gConfig.Display == DISPLAY_ENERGY) {
    // The threshold is a share of the strip height, stretched by the energy scale: 0.25 in a strip
    // 200 high at scale 1 gives row 50.
    DrawChannelMarkTicks(
        window, GetStripRowY(state.DisplayY, static_cast<int32_t>(state.LevelThreshold * gStripHeight * CurrentEnergyScale())));
  }
}

// Clears the client area and builds the view from nothing. A nonzero keep spares only the palette;
// the contrast file is read every time, so a changed contrast setting takes effect.
void LayOutMonitorDisplay(HWND window, int keep) {
  HCURSOR oldCursor = SetCursor(gWaitCursor);
  RECT client;
  GetClientRect(window, &client);
  HDC context = GetDC(window);
  FillRect(context, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  if (gConfig.Display == DISPLAY_SPECTROGRAM) {
    // DrawSunkenFrame draws one pixel outside its rectangle, so the rectangle is shrunk by one to
    // put the lines on the edge of READOUT_FRAME.
    const RECT inside = {READOUT_FRAME.left + 1, READOUT_FRAME.top + 1, READOUT_FRAME.right - 1, READOUT_FRAME.bottom - 1};
    DrawSunkenFrame(context, inside);
  }
  if (!keep) {
    char path[PATH_SIZE];
    ProgramFile(path, sizeof path, "gray.pal");
    LoadPaletteFile(path);
  }
  LoadContrastFile();

  SetStripGeometry(client);
  const TimeGrid grid = ComputeTimeGrid(GetDisplayRate(), gConfig.FftLength, gConfig.Enlarge);
  gGridIntervalFrames = grid.IntervalFrames;
  int32_t top = gConfig.Display == DISPLAY_NONE ? FIRST_LABEL_TOP : FIRST_STRIP_TOP;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    const bool shown = IsChannelShown(channel);
    if (shown) {
      // Must be set before the strip is drawn, because name, frame and axis all read it. Only
      // shown channels move top on, so a hidden one leaves no gap.
      gChannels[channel].DisplayY = top;
      DrawChannelStrip(context, client, channel, grid);
      top += gStripHeight + STRIP_GAP;
    }
    PlaceChannelButton(client, channel, shown);
  }
  ReleaseDC(window, context);
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (IsChannelShown(channel)) DrawStripMarks(window, channel);
  // SetCursor returned null if there was no cursor before; the arrow then ends the wait cursor.
  SetCursor(oldCursor ? oldCursor : gArrowCursor);
}

}  // namespace

bool IsChannelShown(int channel) {
  return gConfig.Active[channel] || gChannels[channel].UsedAsTriggerSource;
}

// A DeviceRow at or past gDeviceCount has no device record to ask, so the configured rate of the
// channel's slot is used.
int32_t GetChannelDisplayRate(int channel) {
  const ChannelState& state = gChannels[channel];
  if (state.DeviceRow >= gDeviceCount) return gConfig.SampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT];
  return GetDeviceChannelRate(gDevices[state.DeviceRow]);
}

// With no channel shown, the rate of the first slot serves, so the layout still has a rate to work
// with.
int32_t GetDisplayRate() {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (IsChannelShown(channel)) return GetChannelDisplayRate(channel);
  return gConfig.SampleRate[0];
}

double CurrentEnergyScale() { return EnergyScale(gConfig.DispRangeAmplitude); }

// The file is parsed into a local array first, so a missing or malformed one leaves gColourTable
// and gPalette as they were.
int LoadPaletteFile(const char* path) {
  char bytes[DISPLAY_FILE_BYTES];
  const int read = ReadDisplayFile(path, bytes);
  PaletteColour colours[PALETTE_COLOURS];
  if (read < 0 || !ParsePaletteText(bytes, static_cast<size_t>(read), colours)) {
    PostRoadReport(REPORT_PALETTE_MISSING);
    return 0;
  }
  // A LOGPALETTE with room for all 16 entries behind its header.
  alignas(LOGPALETTE) unsigned char block[sizeof(LOGPALETTE) + (PALETTE_COLOURS - 1) * sizeof(PALETTEENTRY)] = {};
  auto* logical = reinterpret_cast<LOGPALETTE*>(block);
  logical->palVersion = 0x300;
  logical->palNumEntries = PALETTE_COLOURS;
  PALETTEENTRY* entries = logical->palPalEntry;
  for (int i = 0; i < PALETTE_COLOURS; ++i) {
    // Only the colour table gets bit 2 of red set, so red 0 becomes 4 there while the palette
    // entry keeps 0.
    const BYTE red = static_cast<BYTE>(colours[i].Red | 4);
    gColourTable[i] = PALETTERGB(red, colours[i].Green, colours[i].Blue);
    entries[i] = {colours[i].Red, colours[i].Green, colours[i].Blue, 0};
  }
  HPALETTE palette = CreatePalette(logical);
  if (!palette) return 0;
  // The old palette goes only once the new one exists, so a failed CreatePalette does not leave
  // the program without one.
  if (gPalette) DeleteObject(gPalette);
  gPalette = palette;
  return 1;
}

int ReadContrastFile(const char* path, double factor) {
  char bytes[DISPLAY_FILE_BYTES];
  const int read = ReadDisplayFile(path, bytes);
  if (read < 0) return 0;
  // The block is made at start-up; a window made without it gets it here.
  if (!gColourMapBlock) gColourMapBlock = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, COLOUR_MAP_BLOCK_BYTES);
  if (!gColourMapBlock) return 0;
  // GMEM_FIXED memory has its address as its handle, hence the cast without GlobalLock.
  return BuildContrastMap(bytes, static_cast<size_t>(read), factor, static_cast<uint8_t*>(gColourMapBlock),
                          COLOUR_MAP_BLOCK_BYTES)
             ? 1
             : 0;
}

int LoadContrastFile() {
  char path[PATH_SIZE];
  ProgramFile(path, sizeof path, "char1.grd");
  const int loaded = ReadContrastFile(path, ContrastFactor(gConfig.DispSpectrogramContrast));
  if (!loaded) PostRoadReport(REPORT_CONTRAST_MISSING);
  return loaded;
}

// The null values make a second call harmless, and let SetUpMonitorDisplay create the axis font
// again.
void FreeDisplayMemory() {
  if (gPalette) DeleteObject(gPalette);
  gPalette = nullptr;
  if (gAxisFont) DeleteObject(gAxisFont);
  gAxisFont = nullptr;
}

void SetUpMonitorDisplay(HWND window, int keep) {
  // The run's records whether the window shows or not: a start while minimised must record.
  if (gMonitoring) BuildMonitorRecords(keep);
  if (IsIconic(window)) return;
  // Runs before the buttons are drawn at the end, because it also sets the pressed state of the
  // display mode buttons.
  UpdateMainMenuChecks(window);
  // Created once and kept. If creation fails, DrawAxis falls back to gTextFont.
  if (!gAxisFont)
    gAxisFont = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, nullptr);
  if (gMonitoring)
    LayOutMonitorDisplay(window, keep);
  else
    PaintIdleMainWindow(window);
  DrawRemainingTime(window);
  RebuildLogFilesMenu(window);
  // Painting starts again at the left edge, so the grid counters and the held meter peaks start
  // again with it.
  for (ChannelDisplay& display : gChannelDisplays) {
    display.Hold = MeterHold{0, 0};
    display.GridFrames = 0;
    display.GridColumn = 0;
  }
  TriggerSourceEntry(TRIGGER_PERMANENT) = 1;
  // The buttons come last: the layout fills the whole client area and would wipe them out, and it
  // also sets the rectangles of the channel buttons.
  for (int id = 1; id <= MAIN_BUTTON_RECORDS; ++id) DrawMainButton(window, id);
}
