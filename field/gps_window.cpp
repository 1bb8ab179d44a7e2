// The GPS window (dialog 165): the current fix, its quality and the satellites in view, drawn
// from gGpsState on every housekeeping tick. Its place is kept in the configuration file.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/main_window_handle.h"
#include "common/window_placement.h"
#include "field/field_windows.h"
#include "field/gps_window_texts.h"
#include "settings/config_paths.h"
#include "settings/ini_file.h"

// The open GPS window, or null while there is none. The closing functions clear it, and WM_DESTROY
// clears it as well if it still names the window going away.
HWND gGpsWindow;

namespace {

// Width assumed when x is clamped for placing; the actual width comes from the dialog and is left
// alone by FitGpsWindow.
constexpr int PLACEMENT_WIDTH = 170;
constexpr char PLACE_SECTION[] = "Configuration";
constexpr COLORREF GRID_GREY = RGB(128, 128, 128);
constexpr COLORREF USED_GREY = RGB(64, 64, 64);
constexpr COLORREF UNUSED_GREY = RGB(128, 128, 128);
constexpr COLORREF CORNER_GREY = RGB(160, 160, 160);
// The same grey as the LTGRAY_BRUSH that fills the picture, so the opaque box behind the corner
// text blends in.
constexpr COLORREF FACE_GREY = RGB(192, 192, 192);

// The three fix pictures in the order of their controls and bitmaps.
struct FixPicture {
  int Control;
  int Bitmap;
};
constexpr FixPicture kFixPictures[3] = {{IDC_GPS_FIX_3D, 166}, {IDC_GPS_FIX_2D, 168}, {IDC_GPS_NO_FIX, 167}};

// Created on first use and shared by the sky plot and the bars. Callers select it but must not
// delete it, or the static handle would be stale on the next tick.
HPEN GridPen() {
  static HPEN pen = CreatePen(PS_SOLID, 1, GRID_GREY);
  return pen;
}

// The location helper overrides the user's choice: while LOCATION_HELPER is set, the satellite
// part stays folded away even with SATELLITE_DETAILS on.
bool ShowsSatellites(int show) {
  return show && !(gGpsSettings.SetupFlags & GpsSetupFlags::LOCATION_HELPER);
}

// Reading the text back first spares the control a repaint when nothing changed, which matters
// because updates come on every tick.
void SetTextIfChanged(HWND window, const char* text) {
  char shown[256] = "";
  GetWindowTextA(window, shown, sizeof shown);
  if (std::strcmp(shown, text) != 0) SetWindowTextA(window, text);
}

void SetItemTextIfChanged(HWND window, int control, const char* text) {
  if (HWND item = GetDlgItem(window, control)) SetTextIfChanged(item, text);
}

void LoadFixPictures(HWND window) {
  for (const FixPicture& picture : kFixPictures) {
    // Loaded without LR_SHARED, so the bitmaps belong to this window and FreeFixPictures has to
    // delete them.
    HANDLE bitmap = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(picture.Bitmap), IMAGE_BITMAP, 0, 0, 0);
    if (bitmap) SendDlgItemMessageA(window, picture.Control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  }
}

void FreeFixPictures(HWND window) {
  for (const FixPicture& picture : kFixPictures) {
    // Setting a null image detaches the bitmap and returns its handle, so it is no longer in use
    // by the control when it is deleted.
    const LRESULT old = SendDlgItemMessageA(window, picture.Control, STM_SETIMAGE, IMAGE_BITMAP, 0);
    if (old) DeleteObject(reinterpret_cast<HGDIOBJ>(old));
  }
}

// The saved place, clamped to the screen; at a first start right of the main window.
void PlaceGpsWindow(HWND window) {
  int x = 0, y = 0;
  char text[32] = "";
  // Only gpsypos decides whether a place was saved. Read as text with an empty default, a missing
  // key gives length 0, while an integer read could not tell it from a stored 0.
  if (gConfigPath[0] && GetPrivateProfileStringA(PLACE_SECTION, "gpsypos", "", text, sizeof text, gConfigPath) > 0) {
    x = static_cast<int>(GetPrivateProfileIntA(PLACE_SECTION, "gpsxpos", 0, gConfigPath));
    y = static_cast<int>(GetPrivateProfileIntA(PLACE_SECTION, "gpsypos", 0, gConfigPath));
    ClampWindowPosition(&x, &y);
    x = ClampWindowX(x, PLACEMENT_WIDTH);
  } else {
    HWND main = gMainWindow && IsWindow(gMainWindow) ? gMainWindow : GetWindow(window, GW_OWNER);
    RECT frame{};
    if (main) GetWindowRect(main, &frame);
    // A main window with right edge 800 and top 100 gives x 807 before clamping and y 108. With no
    // main window the frame stays zero, which gives 7 and 8.
    x = ClampWindowX(frame.right + 7, PLACEMENT_WIDTH);
    y = frame.top + 8;
  }
  SetWindowPos(window, HWND_BOTTOM, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void StoreGpsWindowPosition(HWND window) {
  // Moves made while InitGpsWindow places the still hidden window are not written back, and a
  // minimized window has no place worth restoring.
  if (!gConfigPath[0] || !IsWindowVisible(window) || IsIconic(window)) return;
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(frame.left));
  WriteIniFileValue(gConfigPath, PLACE_SECTION, "gpsxpos", text);
  std::snprintf(text, sizeof text, "%i", static_cast<int>(frame.top));
  WriteIniFileValue(gConfigPath, PLACE_SECTION, "gpsypos", text);
}

// The size is set before the place, and both before the window is shown, so it neither jumps on
// screen nor stores its own placement as a user's move.
BOOL InitGpsWindow(HWND window) {
  LoadFixPictures(window);
  FitGpsWindow(window, gGpsSettings.SetupFlags & GpsSetupFlags::SATELLITE_DETAILS);
  PlaceGpsWindow(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return FALSE;  // the main window keeps the focus
}

void ShowTexts(HWND window, const GpsState& g, bool service) {
  char text[GPS_WINDOW_TEXT_SIZE];
  FormatGpsStatusLine(g, service, text, sizeof text);
  SetItemTextIfChanged(window, IDC_GPS_STATUS, text);
  FormatGpsFixModeText(g.FixMode, text, sizeof text);
  SetItemTextIfChanged(window, IDC_GPS_FIX_MODE, text);
  const int shown = GpsFixPictureControl(g);
  for (const FixPicture& picture : kFixPictures) {
    HWND item = GetDlgItem(window, picture.Control);
    // The style bit tells the picture's own state; IsWindowVisible would also depend on the
    // parent. Comparing first avoids hiding and showing the same picture on every tick.
    const bool visible = (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible != (picture.Control == shown)) ShowWindow(item, picture.Control == shown ? SW_SHOWNA : SW_HIDE);
  }
  FormatGpsCoordinateText(g.Latitude, g, text, sizeof text);
  SetItemTextIfChanged(window, IDC_GPS_LATITUDE, text);
  FormatGpsCoordinateText(g.Longitude, g, text, sizeof text);
  SetItemTextIfChanged(window, IDC_GPS_LONGITUDE, text);
  FormatGpsPrecisionText(g.Precision, service, text, sizeof text);
  SetItemTextIfChanged(window, IDC_GPS_PRECISION, text);
  FormatGpsElevationText(g, text, sizeof text);
  SetItemTextIfChanged(window, IDC_GPS_ELEVATION, text);
}

// Limits the reported count to the slots of the Satellites array, so the loops below can index it
// with any k under the result.
int SatelliteCount(const GpsState& g) {
  if (g.SatelliteCount < 0) return 0;
  return g.SatelliteCount > GPS_SATELLITE_SLOTS ? GPS_SATELLITE_SLOTS : g.SatelliteCount;
}

// Label k belongs to slot k and so to bar k. With 8 satellites, labels 0 to 7 get a number or a
// dot and the rest are emptied, which removes numbers left from an earlier update.
void ShowSatelliteLabels(HWND window, const GpsState& g) {
  const int count = SatelliteCount(g);
  for (int k = 0; k < GPS_SATELLITE_LABELS; ++k) {
    char text[16] = "";
    if (k < count) FormatGpsSatelliteLabel(g.Satellites[k].Prn, text, sizeof text);
    SetItemTextIfChanged(window, IDC_GPS_FIRST_LABEL + k, text);
  }
}

void DrawSkyPlot(HDC dc, int w, const GpsState& g) {
  SelectObject(dc, GridPen());
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 10, 10, w - 10, w - 10);
  // The inner circle is the 45 degree line: GpsSkyPlotPosition puts elevation 45 at half the
  // radius. For w = 170 the radius is 75 and half is 37, around centre 85, where the dot marks the
  // zenith.
  const int c = w / 2, half = GpsSkyPlotRadius(w) / 2;
  Ellipse(dc, c - half, c - half, c + half, c + half);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  Ellipse(dc, c - 2, c - 2, c + 2, c + 2);

  const char* corner = GpsSatelliteTalkerText(g.SatelliteTalker);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, FACE_GREY);
  SetTextColor(dc, CORNER_GREY);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutA(dc, 2, 2, corner, static_cast<int>(std::strlen(corner)));

  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  const int count = SatelliteCount(g);
  for (int k = 0; k < count; ++k) {
    const GpsSatellite& s = g.Satellites[k];
    // An empty slot has no number to plot, though it keeps its place in the bar row, where its
    // label is a dot.
    if (s.Prn == 0) continue;
    int x = 0, y = 0;
    GpsSkyPlotPosition(w, s.Elevation, s.Azimuth, &x, &y);
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(s.Prn));
    SetTextColor(dc, s.Used ? USED_GREY : UNUSED_GREY);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
  }
}

// Grid lines come first so that the bars lie over them. Bars stand 2 pixels above the lower edge,
// the same base line from which GpsBarGridLine measures.
void DrawSignalBars(HDC dc, int w, int height, const GpsState& g) {
  const int strip = GpsBarStripHeight(w, height);
  SelectObject(dc, GridPen());
  int y = 0;
  for (int m = 1; GpsBarGridLine(height, strip, m, &y); ++m) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, w, y);
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const int count = SatelliteCount(g);
  for (int k = 0; k < count; ++k) {
    const GpsSatellite& s = g.Satellites[k];
    int left = 0, right = 0;
    GpsSignalBarSpan(w, k, &left, &right);
    const int bottom = height - 2;
    // Satellites used for the fix get a filled bar, the others only an outline through which the
    // grid stays visible.
    SelectObject(dc, GetStockObject(s.Used ? GRAY_BRUSH : NULL_BRUSH));
    Rectangle(dc, left, bottom - GpsSignalBarHeight(s.Snr, strip), right, bottom);
  }
}

// Drawn off-screen, then copied in one piece, so the picture never flickers.
void DrawSatellites(HWND window, const GpsState& g) {
  HWND area = GetDlgItem(window, IDC_GPS_SKY);
  RECT rect{};
  if (!area || !GetClientRect(area, &rect) || rect.right <= 0 || rect.bottom <= 0) return;
  const int w = rect.right, height = rect.bottom;
  HDC dc = GetDC(area);
  if (!dc) return;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, w, height);
  // Either creation can fail on its own; then nothing is drawn, and the clean-up below still
  // releases whichever one succeeded.
  if (memory && picture) {
    HGDIOBJ oldBitmap = SelectObject(memory, picture);
    HGDIOBJ oldPen = SelectObject(memory, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(LTGRAY_BRUSH));
    HGDIOBJ oldFont = SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
    // With NULL_PEN, Rectangle leaves out the last column and row, so one extra pixel each way is
    // needed to fill the whole bitmap.
    Rectangle(memory, 0, 0, w + 1, height + 1);
    DrawSkyPlot(memory, w, g);
    DrawSignalBars(memory, w, height, g);
    BitBlt(dc, 0, 0, w, height, memory, 0, 0, SRCCOPY);
    // The drawing functions leave their own pens and brushes selected. Putting the first objects
    // back frees the bitmap from the DC, without which DeleteObject would fail on it.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldPen);
    SelectObject(memory, oldBitmap);
  }
  if (picture) DeleteObject(picture);
  if (memory) DeleteDC(memory);
  ReleaseDC(area, dc);
}

// Closes the view only: the settings flags, the reader thread and the location helper are left as
// they are.
void CloseKeepingInput(HWND window) {
  DestroyWindow(window);
  gGpsWindow = nullptr;
}

// Ends the running input as well as the window, but leaves the ENABLED flag set, unlike
// CloseFromSystemMenu.
void CancelGpsWindow(HWND window) {
  StopLocationHelper();
  StopGpsReaderThread();
  DestroyWindow(window);
  gGpsWindow = nullptr;
}

// The close box: GPS input goes off (the reader leaves its loop by itself).
void CloseFromSystemMenu(HWND window) {
  gGpsSettings.SetupFlags &= ~GpsSetupFlags::ENABLED;
  DestroyWindow(window);
  gGpsWindow = nullptr;
  StopLocationHelper();
}

void ToggleSatellites(HWND window) {
  // The flag flips even while the location helper is in use; the height then stays the same,
  // because ShowsSatellites ignores it.
  gGpsSettings.SetupFlags ^= GpsSetupFlags::SATELLITE_DETAILS;
  FitGpsWindow(window, gGpsSettings.SetupFlags & GpsSetupFlags::SATELLITE_DETAILS);
}

// The settings close this window first: their dialog and the new window belong to its owner.
void OpenSettings(HWND window) {
  // The owner has to be read now, since the handle of this window is no longer valid once the
  // settings sequence has closed it.
  HWND owner = GetWindow(window, GW_OWNER);
  if (!owner) owner = gMainWindow;
  RunGpsSettingsSequence(owner, MB_ICONWARNING);
}

}  // namespace

void FitGpsWindow(HWND gpsWindow, int showSatellites) {
  RECT frame{}, status{}, label{};
  HWND statusLine = GetDlgItem(gpsWindow, IDC_GPS_STATUS), firstLabel = GetDlgItem(gpsWindow, IDC_GPS_FIRST_LABEL);
  if (!GetWindowRect(gpsWindow, &frame) || !statusLine || !firstLabel) return;
  GetWindowRect(statusLine, &status);
  GetWindowRect(firstLabel, &label);
  // All edges are screen coordinates, so their differences give a height wherever the window
  // stands. Controls below the new lower edge are cut off, not hidden.
  const int height = GpsWindowHeight(frame.top, status.bottom, label.bottom, ShowsSatellites(showSatellites));
  SetWindowPos(gpsWindow, nullptr, 0, 0, frame.right - frame.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reads the shared gGpsState afresh on each call. The satellite picture is drawn outside WM_PAINT,
// so an erased area is restored by the next call.
void UpdateGpsWindow(HWND gpsWindow) {
  if (!gpsWindow || !IsWindow(gpsWindow)) return;
  const GpsState& g = gGpsState;
  const bool service = gGpsSettings.SetupFlags & GpsSetupFlags::LOCATION_HELPER;
  ShowTexts(gpsWindow, g, service);
  ShowSatelliteLabels(gpsWindow, g);
  SetTextIfChanged(gpsWindow, GpsWindowCaption(g.FixTalker));
  DrawSatellites(gpsWindow, g);
}

void EndGpsWindow() {
  HWND window = gGpsWindow;
  // Cleared before the destruction, so code run by the window's last messages already finds no GPS
  // window.
  gGpsWindow = nullptr;
  if (window && IsWindow(window)) DestroyWindow(window);
}

INT_PTR CALLBACK GpsWindowDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return InitGpsWindow(window);
    case WM_MOVE:
      StoreGpsWindowPosition(window);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) CloseKeepingInput(window);
      else if (LOWORD(wParam) == IDCANCEL) CancelGpsWindow(window);
      else return FALSE;
      return TRUE;
    case WM_CLOSE:
      // Handled here because the default dialog handling would turn WM_CLOSE into IDCANCEL and so
      // run CancelGpsWindow, which does not clear ENABLED.
      CloseFromSystemMenu(window);
      return TRUE;
    case WM_LBUTTONDOWN:
      ToggleSatellites(window);
      return TRUE;
    case WM_RBUTTONDOWN:
      OpenSettings(window);
      return TRUE;
    case WM_DESTROY:
      FreeFixPictures(window);
      // The comparison keeps the handle of a newer window from being wiped when an older one is
      // destroyed.
      if (gGpsWindow == window) gGpsWindow = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
