/*
 * Builds the picture of the main window: menu marks, an off-screen 32-bit bitmap with strip
 * frames, axes, labels and trigger marks, and the copy of it to the window. SetUpMonitorDisplay
 * drives the work and paints an idle window when monitoring is off. Otherwise LayOutRunningDisplay
 * replaces the surface, computes scales and layout, sets up the devices if asked, and then draws;
 * the order matters because each step reads globals left by earlier ones. A set-up that keeps the
 * devices also skips the palette and the analysis tables.
 */
#include "ui/monitor_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "settings/channel_list.h"
#include "common/edition_constants.h"
#include "common/file_dialogs.h"
#include "common/file_reading.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "ui/display_copy.h"
#include "engine/monitoring.h"
#include "engine/unattended_reports.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "engine/wav_reading.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/device_grouping.h"
#include "engine/display_layout.h"
#include "ui/display_drawing.h"
#include "ui/main_status_texts.h"
#include "ui/mark_positions.h"
#include "ui/shared_gdi.h"
#include "ui/startup.h"

HDC gDisplayDC;
HBITMAP gDisplayBitmap;
// The pen and font the DC had before ours. DeleteSurface selects them back, since a GDI object
// should not be deleted while it is selected into a DC.
HPEN gSavedDisplayPen;
HFONT gSavedDisplayFont;
HPEN gDisplayPens[DISPLAY_PEN_COUNT];

namespace {

constexpr UINT CHANNEL_BUTTON_FIRST_ID = 18;
constexpr UINT LAST_BUTTON_ID = 26;
constexpr COLORREF TEXT_BACKGROUND = RGB(192, 192, 192);
constexpr int MIN_AXIS_LABEL_HEIGHT = 8;
constexpr char SURFACE_FAILED_TEXT[] =
    "The display could not be created for this window size; monitoring and recording go on without it.";

struct PenStyle {
  int Style;
  COLORREF Colour;
};
// Row i becomes gDisplayPens[i], so a row inserted in the middle would change the pen behind each
// later index.
constexpr PenStyle DISPLAY_PEN_STYLES[DISPLAY_PEN_COUNT] = {
    {PS_DOT, RGB(255, 64, 0)},    {PS_SOLID, RGB(255, 64, 0)},  {PS_SOLID, RGB(128, 80, 0)},
    {PS_SOLID, RGB(255, 160, 0)}, {PS_SOLID, RGB(255, 192, 0)}, {PS_SOLID, RGB(192, 192, 192)},
    {PS_SOLID, RGB(0, 200, 0)},   {PS_SOLID, RGB(0, 128, 0)},   {PS_SOLID, RGB(255, 64, 0)},
    {PS_SOLID, RGB(255, 192, 0)},
};

// ---------------------------------------------------------------------------
// Menu marks

void CheckItem(HMENU menu, UINT id, int on) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}
void EnableItem(HMENU menu, UINT id, int on) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Clears the marks of the modes before setting one, so a mode without a case below leaves none
// checked. Button ids count from 1 and gMainButtons from 0, hence id - 1. Down is just stored
// here; SetUpMonitorDisplay redraws the buttons at its end.
void UpdateDisplayModeMarks(HMENU menu) {
  for (int id = 5; id <= 7; ++id) gMainButtons[id - 1].Down = 0;
  CheckItem(menu, 123, 0);
  CheckItem(menu, 125, 0);
  CheckItem(menu, 126, 0);
  EnableItem(menu, 240, 0);
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM:
      CheckItem(menu, 123, 1);
      gMainButtons[4].Down = 1;
      break;
    case DISPLAY_SPECTROGRAM:
      CheckItem(menu, 125, 1);
      gMainButtons[5].Down = 1;
      EnableItem(menu, 240, 1);
      break;
    case DISPLAY_ENERGY:
      CheckItem(menu, 126, 1);
      gMainButtons[6].Down = 1;
      break;
    default: break;
  }
  for (UINT id = 277; id <= 284; ++id) CheckItem(menu, id, 0);
  // Item ids 277 to 284 stand for 1 to 8 columns, so 3 columns check item 279.
  CheckItem(menu, 276 + gConfig.DisplayColumns, 1);
}

void UpdateOptionMarks(HMENU menu) {
  CheckItem(menu, 237, gSaveConfigOnStart);
  CheckItem(menu, 138, gGridEnabled);
  CheckItem(menu, 292, gRmsEnabled);
  CheckItem(menu, 225, gLargeButtons);
  CheckItem(menu, 130, gMultiChannelSoundcard);
  CheckItem(menu, 154, gNoWaveFormatExtensible);
  CheckItem(menu, 167, gEnableSoundcards);
  CheckItem(menu, 293, gNiDaqmxTriggerAlt);
  CheckItem(menu, 290, gEnableDecimation);
  CheckItem(menu, 291, gEnableFileSizeCh);
  // Once the item is gone, a repeated call fails without effect.
  DeleteMenu(menu, 295, MF_BYCOMMAND);
  EnableItem(menu, 291, 1);
  EnableItem(menu, 292, gConfig.Display == DISPLAY_WAVEFORM);
  EnableItem(menu, 164, gPlayModeSettings.CreateLogFile);
  CheckItem(menu, 147, gAutoTransferAllChannels);
  CheckItem(menu, 272, gWatchdogEnabled);
  CheckItem(menu, 162, gResetButtons);
  CheckItem(menu, 241, gStatusEnabled);
}

// A submenu has no command id of its own to search by, so it is found by its caption, from the
// last position to the first. If no caption matches, RebuildLogFileMenu returns without changing
// anything.
HMENU FindLogFileMenu(HMENU menu) {
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    char text[64];
    if (GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION) > 0 && strcmp(text, LOG_MENU_CAPTION) == 0)
      return GetSubMenu(menu, i);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Surface

void DeleteSurface() {
  // The old pen and font go back first, then the DC is deleted, and only then the bitmap and pens
  // that were selected into it. Clearing the globals makes a second call do nothing and keeps
  // gDisplayBits from pointing into a freed bitmap.
  if (gDisplayDC) {
    if (gSavedDisplayPen) SelectObject(gDisplayDC, gSavedDisplayPen);
    if (gSavedDisplayFont) SelectObject(gDisplayDC, gSavedDisplayFont);
    DeleteDC(gDisplayDC);
  }
  if (gDisplayBitmap) DeleteObject(gDisplayBitmap);
  for (HPEN& pen : gDisplayPens) {
    if (pen) DeleteObject(pen);
    pen = nullptr;
  }
  gDisplayDC = nullptr;
  gDisplayBitmap = nullptr;
  gDisplayBits = nullptr;
  gSavedDisplayPen = nullptr;
  gSavedDisplayFont = nullptr;
}

// Without a surface nothing is drawn while monitoring and recording go on. Said once (queued:
// the set-up may run where no box may be shown) until a surface is made again.
void ReportSurfaceFailure(bool failed) {
  static bool reported;
  if (!failed) {
    reported = false;
    return;
  }
  if (reported) return;
  reported = true;
  QueueMessageBox(SURFACE_FAILED_TEXT, MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
}

void CreateSurface(HWND window) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = gDisplayWidth;
  info.bmiHeader.biHeight = gDisplayHeight;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(window);
  void* pixels = nullptr;
  gDisplayBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  gDisplayDC = CreateCompatibleDC(screen);
  ReleaseDC(window, screen);
  // Points just past the last pixel byte. Rows are stored bottom-up, so the top row lies directly
  // before this address and row y from the top starts (y + 1) * width * 4 bytes before it. For 800
  // x 600 the pointer is 1,920,000 bytes after the first pixel. Rows of 32-bit pixels need no
  // padding, so the width alone gives the row length.
  gDisplayBits = pixels ? static_cast<uint8_t*>(pixels) + static_cast<size_t>(gDisplayWidth) * gDisplayHeight * 4
                        : nullptr;
  // A window without any area yields no bitmap either, but that is not a failure worth a message;
  // it counts as success and re-arms the report.
  ReportSurfaceFailure(gDisplayBits == nullptr && gDisplayWidth > 0 && gDisplayHeight > 0);
  SelectObject(gDisplayDC, gDisplayBitmap);
  gSavedDisplayFont = SelectMainFont(gDisplayDC);
  SetBkColor(gDisplayDC, RGB(255, 255, 255));
  SelectObject(gDisplayDC, GetStockObject(LTGRAY_BRUSH));
  gSavedDisplayPen = static_cast<HPEN>(SelectObject(gDisplayDC, GetStockObject(NULL_PEN)));
  // With a null pen, Rectangle fills one pixel less in width and height, so the added 1 is what
  // covers the last column and row.
  Rectangle(gDisplayDC, 0, 0, gDisplayWidth + 1, gDisplayHeight + 1);
  // Text is drawn with an opaque background by default; this grey equals the fill just painted, so
  // the labels show no box around them.
  SetBkColor(gDisplayDC, TEXT_BACKGROUND);
}

// A sunken frame: white along the bottom and the right, the grid pen along the top and left.
void DrawSunkenFrame(HDC dc, int left, int top, int right, int bottom) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  // LineTo leaves out its end pixel and the next line starts there. The bottom left and bottom
  // right corners therefore come out white, and the top right and top left in the grid pen's
  // colour.
  MoveToEx(dc, left, bottom, nullptr);
  LineTo(dc, right, bottom);
  LineTo(dc, right, top);
  SelectObject(dc, gGridPen);
  LineTo(dc, left, top);
  LineTo(dc, left, bottom);
  SelectObject(dc, old);
}

// The path of the missing file last reported (empty: none), so that a file that stays
// missing is reported once and not at every re-layout.
char gMissingPalettePath[PATH_TEXT_SIZE + 40];
// Both are as large as the path buffer in LoadDisplayTables, so a path is stored whole and the
// comparison with the next one holds.
char gMissingContrastPath[PATH_TEXT_SIZE + 40];

// The box is queued: a set-up may run inside block processing; it shows after the next block.
void NoteTableFileResult(bool found, const char* path, char* lastMissing, size_t size) {
  // Forgetting the path lets the same file be reported again if it goes missing later.
  if (found) {
    lastMissing[0] = 0;
    return;
  }
  if (strcmp(lastMissing, path) == 0) return;
  snprintf(lastMissing, size, "%s", path);
  char text[PATH_TEXT_SIZE + 64];
  snprintf(text, sizeof text, "%s not found!", path);
  if (!NoteInsideUnattendedStart(text)) QueueMessageBox(text, MESSAGE_CAPTION, MB_OK);
}

// The palette is read at a full set-up only, the contrast file at each layout.
void LoadDisplayTables(HWND window, bool fullSetUp) {
  char path[PATH_TEXT_SIZE + 40];
  if (fullSetUp) {
    GetDisplayFilePath(gConfig.PaletteFile, path, sizeof path);
    NoteTableFileResult(LoadPaletteFile(path) != 0, path, gMissingPalettePath, sizeof gMissingPalettePath);
  }
  GetDisplayFilePath(gConfig.ContrastFile, path, sizeof path);
  // The loader takes the configured name itself; path is built here to tell the user which file
  // was missing.
  NoteTableFileResult(LoadContrastFile(gConfig.ContrastFile) != 0, path, gMissingContrastPath,
                      sizeof gMissingContrastPath);
}

void ChooseDisplayCursor() {
  // Without a palette table the value is 0, which is below the limit, so the second cursor is
  // taken.
  uint32_t first = gPaletteTable ? gPaletteTable[0] : 0;
  uint32_t dark = (2u << 24) | (128u << 16) | (128u << 8) | 128u;
  gDisplayCursor = first < dark ? gProgramCursors[1] : gProgramCursors[0];
}

// ---------------------------------------------------------------------------
// Strips

void DrawLabel(HDC dc, int x, int y, const char* text, UINT align) {
  // The DC keeps the last alignment, and strip titles are left-aligned while axis labels are
  // right-aligned, so it is set for each text.
  SetTextAlign(dc, align);
  TextOutA(dc, x, y, text, static_cast<int>(strlen(text)));
}

// The pixel at x2 is not drawn. A tick from colX + gStripLeft - 3 to colX + gStripLeft thus covers
// three pixels and stops before the strip's first column.
void DrawTick(HDC dc, int x1, int x2, int y) {
  MoveToEx(dc, x1, y, nullptr);
  LineTo(dc, x2, y);
}

int WidestAxisLabel(HDC dc, const ValueAxis& axis) {
  int widest = 0;
  for (int i = 0; i < axis.Count; ++i) {
    for (const char* text : {axis.Ticks[i].Label, axis.Ticks[i].NegativeLabel}) {
      SIZE size{};
      if (text[0] && GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size))
        widest = std::max(widest, static_cast<int>(size.cx));
    }
  }
  return widest;
}

// A smaller font of the same family when the widest label is wider than the room left of the
// strip in the font selected; none when the labels fit as they are.
HFONT CreateFittingLabelFont(HDC dc, const ValueAxis& axis, int room) {
  // Tries cell heights downward from one below the current font, so a height of 16 tries 15, 14
  // and so on to 8. Each candidate is deselected after measuring so that the next pass can delete
  // it. If none fits, the smallest is returned; if a font cannot be created, null, and the labels
  // stay full size. The caller owns the font returned.
  if (WidestAxisLabel(dc, axis) <= room) return nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
  HFONT font = nullptr;
  for (int height = metrics.tmHeight - 1; height >= MIN_AXIS_LABEL_HEIGHT; --height) {
    if (font) DeleteObject(font);
    font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, nullptr);
    if (!font) break;
    SelectObject(dc, font);
    const bool fits = WidestAxisLabel(dc, axis) <= room;
    SelectObject(dc, selected);
    if (fits) break;
  }
  return font;
}

// Ticks at both strip edges (and at the spectrum panel) and the labels of one value axis. The
// labels are right-aligned 4 pixels left of the strip and stay inside its column.
void DrawValueAxis(HDC dc, int c, int colX, int colW, int y, int H, const ValueAxis& axis) {
  int labelX = colX + gStripLeft - 4;
  int leftFrom = colX + gStripLeft - 3;
  int right = colX + colW - gStripTextX - 10;
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The room comes to gStripLeft - 5 pixels: with a strip starting at 45, labels up to 40 wide
  // keep the full-size font.
  HFONT labelFont = CreateFittingLabelFont(dc, axis, labelX - colX - 1);
  HGDIOBJ oldFont = labelFont ? SelectObject(dc, labelFont) : nullptr;
  // A smaller font keeps its labels centred where the full-size ones stood.
  int shift = 0;
  if (labelFont) {
    TEXTMETRICA smaller{};
    GetTextMetricsA(dc, &smaller);
    // Half the height difference moves the text down: heights 16 and 10 give a shift of 3.
    shift = (metrics.tmHeight - smaller.tmHeight) / 2;
  }
  for (int i = 0; i < axis.Count; ++i) {
    const AxisTick& tick = axis.Ticks[i];
    int o = tick.Offset;
    switch (gConfig.Display) {
      case DISPLAY_WAVEFORM: {
        // Offsets count both ways from the centre line: with y 100, H 200 and an offset of 50 the
        // ticks lie at 150 and 250. The other modes count upward from the bottom edge, so 50 gives
        // 250 there.
        int mid = y + H / 2;
        for (int ty : {mid - o, mid + o}) {
          DrawTick(dc, leftFrom, colX + gStripLeft, ty);
          DrawTick(dc, colX + colW - 8, colX + colW - 11, ty);
        }
        DrawLabel(dc, labelX, mid - o - 7 + shift, tick.Label, TA_RIGHT | TA_TOP);
        if (tick.NegativeLabel[0])
          DrawLabel(dc, labelX, mid + o - 7 + shift, tick.NegativeLabel, TA_RIGHT | TA_TOP);
        break;
      }
      case DISPLAY_SPECTROGRAM: {
        int ty = y + H - o;
        DrawTick(dc, leftFrom, colX + gStripLeft, ty);
        DrawTick(dc, right + 2, right - 1, ty);
        // A nonzero gStripTextX means that the strip has a spectrum panel at its right, which gets
        // its own ticks.
        if (gStripTextX) {
          int panelLeft = colX + colW - gChannelStripWidth - 13;
          DrawTick(dc, panelLeft - 3, panelLeft, ty);
        }
        if (tick.Label[0]) DrawLabel(dc, labelX, y + H - o - 8 + shift, tick.Label, TA_RIGHT | TA_TOP);
        break;
      }
      default: {
        int ty = y + H - o;
        DrawTick(dc, leftFrom, colX + gStripLeft, ty);
        DrawTick(dc, colX + colW - 8, colX + colW - 11, ty);
        DrawLabel(dc, labelX, ty - 7 + shift, tick.Label, TA_RIGHT | TA_TOP);
        break;
      }
    }
  }
  if (labelFont) {
    // The label font must leave the DC before it can be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(labelFont);
  }
  SelectObject(dc, old);
  (void)c;
}

// Fills the strip's grid line table from the same axis that DrawValueAxis draws, so lines and
// ticks share their heights. The slot falls back to 0 when out of range, to keep the sample rate
// index valid.
void BuildChannelAxis(int c, int y, int H, ValueAxis* axis) {
  int slot = gConfig.DeviceSlot[c] < SLOT_COUNT ? gConfig.DeviceSlot[c] : 0;
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM: BuildWaveformAxis(H, gWaveformScale, axis); break;
    case DISPLAY_SPECTROGRAM:
      BuildSpectrogramAxis(H, gConfig.Enlarge, gConfig.FftLength, gConfig.SampleRate[slot],
                           GetDeviceFrequencyOffset(gChannelStates[c].DeviceIndex), axis);
      break;
    default:
      BuildEnergyAxis(H, gAmplitudeScale, gConfig.FreqRange[c] && gConfig.FloatFft, axis);
      break;
  }
  FillGridLineTable(gConfig.Display, *axis, y, H, gStripDisplayState[c].GridLines);
}

// Draws one frame per strip row, or a single one when gStripRows is 0, and stops at the first row
// that would reach the window bottom. Only the first row is shortened for the spectrum panel; the
// rows below take the full width.
void DrawStripFrames(HDC dc, HBRUSH brush, int colX, int colW, int y, int H, int bottom) {
  int rows = gStripRows > 1 ? gStripRows : 1;
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  for (int r = 0; r < rows; ++r) {
    if (STRIP_TITLE_HEIGHT + STRIP_SPACING + y + H >= bottom) break;
    int xoff = r == 0 ? gStripTextX : 0;
    int right = colX + colW - xoff - 10;
    DrawSunkenFrame(dc, colX + gStripLeft - 1, y - 1, right, y + H + 1);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, colX + gStripLeft, y, right, y + H + 1);
    if (xoff) {
      int panelLeft = colX + colW - gChannelStripWidth - 13;
      DrawSunkenFrame(dc, panelLeft - 1, y - 1, colX + colW - 10, y + H + 1);
      Rectangle(dc, panelLeft, y, colX + colW - 10, y + H + 1);
    }
    SelectObject(dc, oldPen);
    if (gStripRows > 0) y += H + STRIP_SPACING;
  }
  SelectObject(dc, oldBrush);
}

void DrawStrips(HWND window, const RECT& client, HBRUSH brush, const StripLayout& layout) {
  HDC dc = gDisplayDC;
  int H = gChannelStripHeight;
  int colW = layout.ColumnWidth;
  TimeGrid grid{};
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // The button rectangles are stored for hidden channels too, so this stays ahead of the
    // IsChannelShown test.
    MainButton& button = gMainButtons[CHANNEL_BUTTON_FIRST_ID - 1 + c];
    const ButtonRectangle& rect = layout.TriggerButton[c];
    button.Left = rect.Left;
    button.Top = rect.Top;
    button.Right = rect.Right;
    button.Bottom = rect.Bottom;
    if (!IsChannelShown(c)) continue;
    int colX = layout.StripX[c];
    int y = layout.StripY[c];
    if (gConfig.Display == DISPLAY_LEVEL_BARS) {
      DrawSunkenFrame(dc, colX + gStripLeft - 1, y - 1, colX + colW - gChannelStripWidth - 30, y + H);
    } else {
      DrawStripFrames(dc, brush, colX, colW, y, H, client.bottom);
    }
    if (y + H + STRIP_TITLE_HEIGHT + STRIP_SPACING < client.bottom)
      DrawLabel(dc, colX + gStripLeft + 3, y - STRIP_TITLE_HEIGHT - 1, gConfig.Name[c], TA_LEFT | TA_TOP);
    // Level bars have no value axis and no time grid.
    if (gConfig.Display == DISPLAY_LEVEL_BARS) continue;
    ValueAxis axis;
    BuildChannelAxis(c, y, H, &axis);
    DrawValueAxis(dc, c, colX, colW, y, H, axis);
    if (gGridEnabled) {
      int slot = gConfig.DeviceSlot[c] < SLOT_COUNT ? gConfig.DeviceSlot[c] : 0;
      // Computed per channel because channels on different device slots can have different sample
      // rates.
      grid = ComputeTimeGrid(gConfig.SampleRate[slot], gConfig.Enlarge, gConfig.FftLength);
      gStripDisplayState[c].TimeGridSpacing = grid.SpacingSamples;
      int x = colX + colW - gChannelStripWidth - gStripLeft - 32;
      if (y + H < client.bottom && x > 350) DrawLabel(dc, x, y - STRIP_TITLE_HEIGHT - 1, grid.Label, TA_LEFT | TA_TOP);
    }
  }
  (void)window;
}

// The tick heights are set here from the run values, with the formula the drag uses.
void DrawTriggerMarks(HWND window) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!IsChannelShown(c)) continue;
    SetChannelMarkTicks(c);
    MarkKind kinds[3];
    int count = GetDrawnMarks(c, kinds);
    for (int i = 0; i < count; ++i) DrawChannelMarkTicks(window, gChannelStates[c].StripX, GetMarkY(c, kinds[i]));
  }
}

// ---------------------------------------------------------------------------
// Device services for the grouping

int ChooseWavFileForGrouping(void* context, char* path, int size) {
  // The context is the window that SetUpDevicesForRun puts into the services, used here as the
  // owner passed to the file dialog.
  return BrowseForOpenFile(static_cast<HWND>(context), path, OPEN_WAV_FILE, 0, size);
}

int ReadWavFormatForGrouping(void*, const char* path, int32_t* rate, int32_t* bytes, int32_t* channels) {
  return ReadWavFormatInfo(path, rate, bytes, channels, nullptr);
}

// Inside an unattended start the refusal is told in the status window and the LOG.
void ShowDisplayMessage(HWND window, const char* text) {
  if (!ReportInsideUnattendedStart(text)) MessageBoxA(window, text, MESSAGE_CAPTION, MB_ICONINFORMATION);
}

// Full set-up of the devices; 0 after a refusal (reported here).
int SetUpDevicesForRun(HWND window) {
  DeviceGroupingServices services{&ChooseWavFileForGrouping, &ReadWavFormatForGrouping, window};
  // A cancelled file choice goes through StopMonitoring without a message, while the other
  // refusals show a text and clear gMonitoring directly. The caller must stop the set-up on 0.
  switch (SetUpDevices(&services)) {
    case DEVICES_READY: return 1;
    case DEVICES_FILE_NOT_CHOSEN: StopMonitoring(window, 0); return 0;
    case DEVICES_DECIMATED_FIRST:
      ShowDisplayMessage(window, DECIMATED_FIRST_MESSAGE);
      gMonitoring = 0;
      return 0;
    default:
      ShowDisplayMessage(window, RING_TOO_LARGE_MESSAGE);
      gMonitoring = 0;
      return 0;
  }
}

// ---------------------------------------------------------------------------

StripLayoutInput MakeLayoutInput(const RECT& client) {
  // Reads gSpectrogramRows, so the rows must be computed before this is called. The structure
  // starts zeroed: without a button bitmap the button size stays 0.
  StripLayoutInput in{};
  in.ClientWidth = client.right;
  in.ClientBottom = client.bottom;
  in.DisplayTop = gDisplayTop;
  in.DisplayMode = gConfig.Display;
  in.DisplayColumns = gConfig.DisplayColumns;
  in.SpectrogramRows = gSpectrogramRows;
  in.SpectrumDisplay = gConfig.SpectrumDisplay;
  BITMAP bitmap{};
  HBITMAP channelButton = gMainButtons[CHANNEL_BUTTON_FIRST_ID - 1].Bitmap;
  if (channelButton && GetObjectA(channelButton, sizeof bitmap, &bitmap)) {
    in.ButtonWidth = bitmap.bmWidth;
    in.ButtonHeight = bitmap.bmHeight;
  }
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // Bit c stands for channel c, so channels 0 and 2 shown give a mask of 5.
    if (IsChannelShown(c)) in.ShownMask |= static_cast<uint8_t>(1u << c);
    if (gConfig.TriggerSource[c] == TRIGGER_CHANNEL_BUTTON) in.ChannelButtonMask |= static_cast<uint8_t>(1u << c);
  }
  return in;
}

void UpdatePlaybackTriggerUse() {
  gPlaybackTriggerUsed = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c] && gConfig.TriggerSource[c] == TRIGGER_WAV_PLAYBACK) gPlaybackTriggerUsed = 1;
  if (gPlaybackTriggerUsed) {
    // The newest log entry at this moment is taken as already played, so a file logged before the
    // set-up does not count as new. The name is emptied first in case there is no entry to read.
    gLastPlayedFile[0] = 0;
    GetLastPlaybackLogEntry(gLastPlayedFile, sizeof gLastPlayedFile);
  }
  // The playback comment too writes only files played after the set-up, also when it is
  // turned on later.
  gLastCommentedPlayback[0] = 0;
  GetLastPlaybackLogEntry(gLastCommentedPlayback, sizeof gLastCommentedPlayback);
}

// Steps 5 to 24 of a set-up while monitoring runs; 0 after a refusal.
int LayOutRunningDisplay(HWND window, bool fullSetUp) {
  HCURSOR previousCursor = SetCursor(gWaitCursor);
  RECT client;
  GetClientRect(window, &client);
  DeleteSurface();
  // DeleteSurface has just freed the previous pens, so creating them earlier would lose them.
  for (int i = 0; i < DISPLAY_PEN_COUNT; ++i)
    gDisplayPens[i] = CreatePen(DISPLAY_PEN_STYLES[i].Style, 1, DISPLAY_PEN_STYLES[i].Colour);

  gStripTitleHeight = STRIP_TITLE_HEIGHT;
  gDisplayRect = {client.left, client.top, client.right, client.bottom};
  // The bitmap takes its size from these results, so this must run before CreateSurface.
  ComputeDisplaySize(client.right, client.bottom, gDisplayTop, gConfig.Display, CountActiveChannels(), &gDisplayWidth,
                     &gDisplayHeight);
  gDisplayRect.Bottom = gDisplayHeight;
  if (gConfig.Display == DISPLAY_LEVEL_BARS) PaintIdleMainWindow(window, nullptr);
  CreateSurface(window);
  if (gConfig.Display == DISPLAY_SPECTROGRAM) DrawSunkenFrame(gDisplayDC, 521, 6, 636, 25);
  LoadDisplayTables(window, fullSetUp);

  // Palette entries are pixel values (first value in the blue byte); the brush paints the
  // same colour as the spectrogram's background pixels.
  uint32_t background = gPaletteTable ? gPaletteTable[0] : 0;
  // The entry holds red in bits 16 to 23, whereas RGB puts red in the low byte, so the bytes are
  // taken apart: 0x102030 becomes RGB(0x10, 0x20, 0x30).
  HBRUSH brush = CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
  ChooseDisplayCursor();
  MarkTriggerSourceChannels();
  UpdatePlaybackTriggerUse();

  int firstSlot = gConfig.DeviceSlot[0] < SLOT_COUNT ? gConfig.DeviceSlot[0] : 0;
  // The row count follows the sample rate of channel 0's slot and is shared by the strips. It and
  // the two scales are needed before the layout and the axes are built.
  gSpectrogramRows =
      ComputeSpectrogramRows(gConfig.SampleRate[firstSlot], gConfig.DispRangeSpectrogram, gConfig.FftLength, gConfig.Enlarge);
  gWaveformScale = ComputeWaveformScale(&gConfig.DispRangeWaveform);
  gAmplitudeScale = ComputeAmplitudeScale(gConfig.DispRangeAmplitude);

  StripLayout layout;
  ComputeStripLayout(MakeLayoutInput(client), &layout);
  ApplyStripLayout(layout);
  // Waveform and energy strips are filled black instead of with the palette's background. The
  // first brush is not selected into a DC yet, so it can be deleted here.
  if (gConfig.Display == DISPLAY_WAVEFORM || gConfig.Display == DISPLAY_ENERGY) {
    DeleteObject(brush);
    brush = CreateSolidBrush(RGB(0, 0, 0));
  }
  gCurrentStripRow = 0;
  // New drawing starts at the first column inside the strip; the loop ends before the playback
  // device's state and leaves that one alone.
  for (int d = 0; d < PLAYBACK_DEVICE_STATE; ++d) {
    gDeviceStates[d].DisplayX = gStripLeft + 1;
    gDeviceStates[d].PositionLineX = 0;
  }

  // This early exit has to delete the brush and bring back the cursor itself, because the lines
  // that normally do so are skipped.
  if (fullSetUp && !SetUpDevicesForRun(window)) {
    DeleteObject(brush);
    SetCursor(previousCursor);
    return 0;
  }

  DrawStrips(window, client, brush, layout);
  for (UINT id = CHANNEL_BUTTON_FIRST_ID; id <= LAST_BUTTON_ID; ++id) DrawMainButton(nullptr, id);
  DeleteObject(brush);

  // DrawTriggerMarks takes the tick heights from the run values, so they must be set before it is
  // called.
  SetChannelRunValues(fullSetUp);
  SetTimeProgramBits();
  if (fullSetUp) BuildAnalysisTables();

  if (gStatusBar) InvalidateRect(gStatusBar, nullptr, TRUE);
  DrawTriggerMarks(window);
  // Holds off other threads that take the lock while the surface is copied. A critical section may
  // be entered again by the thread that owns it, so a set-up running inside block processing does
  // not block itself here.
  EnterCriticalSection(&gProcessingLock);
  CopyDisplayToWindow(window, 0);
  LeaveCriticalSection(&gProcessingLock);
  SetCursor(previousCursor);
  return 1;
}

}  // namespace

void RebuildLogFileMenu(HWND window) {
  HMENU logMenu = FindLogFileMenu(GetMenu(window));
  if (!logMenu) return;
  // Removes the items of all channels, since the active set may have changed; deleting an id that
  // is absent just fails.
  for (UINT id = LOG_MENU_FIRST_ID; id < LOG_MENU_FIRST_ID + CHANNEL_COUNT; ++id) DeleteMenu(logMenu, id, MF_BYCOMMAND);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    char item[PATH_TEXT_SIZE + 8];
    snprintf(item, sizeof item, "%s.log", gConfig.Name[c]);
    // The id follows the channel number and not the position: with channels 0 and 3 active the ids
    // are LOG_MENU_FIRST_ID and LOG_MENU_FIRST_ID + 3.
    AppendMenuA(logMenu, MF_STRING, LOG_MENU_FIRST_ID + c, item);
  }
}

int SetUpMonitorDisplay(HWND window, int keepDevices) {
  bool fullSetUp = keepDevices == 0;
  // A minimised window has no usable client area, so marks, surface and device set-up are skipped,
  // but the texts, log menu and meters below are still refreshed and 1 is returned. A return of 0
  // comes only from a refused device set-up.
  if (!IsIconic(window)) {
    HMENU menu = GetMenu(window);
    UpdateDisplayModeMarks(menu);
    UpdateOptionMarks(menu);
    if (!gMonitoring) {
      PaintIdleMainWindow(window, nullptr);
    } else if (!LayOutRunningDisplay(window, fullSetUp)) {
      return 0;
    }
  }
  DrawMainWindowStatusTexts(window);
  RebuildLogFileMenu(window);
  ResetStripMeters(GetTickCount64());
  for (UINT id = 1; id <= LAST_BUTTON_ID; ++id) DrawMainButton(window, id);
  gCurrentStripRow = 0;
  gLastDrawnStripRow = 0;
  return 1;
}

void DeleteMonitorDisplay() { DeleteSurface(); }
