// The GPS Settings dialog (164), the port scan it runs, and the sequence around it that closes
// the GPS input and opens it again. The dialog edits gGpsSettings in place; OK stores the
// controls through ApplyGpsSettingsControls.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/dialog_items.h"
#include "common/help_pages.h"
#include "common/message_pump.h"
#include "common/program_names.h"
#include "field/field_windows.h"
#include "field/gps_reader.h"
#include "field/gps_settings_rules.h"

namespace {

using namespace dialog_items;

constexpr int IDD_GPS_SETTINGS = 164;
constexpr DWORD SCAN_READ_MS = 2000;
constexpr DWORD SCAN_MARK_MS = 300;
constexpr int SCAN_BUFFER = 4096;
constexpr int READER_WAITS = 30;
constexpr int ALTERNATE_PATH_LIMIT = SETTINGS_PATH_SIZE - 2;  // room for the "/" OK adds

// Set by a button pressed while the scan handles messages and tested by the scan after such a
// pause; both run on the dialog's thread, one inside the other.
volatile LONG sScanCancel;
bool sScanning;

void SetNumber(HWND dialog, int control, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", value);
  SetDlgItemTextA(dialog, control, text);
}

uint32_t TickedFlags(HWND dialog) {
  uint32_t flags = 0;
  for (const GpsFlagBox& box : kGpsFlagBoxes)
    if (Checked(dialog, box.Control)) flags |= box.Flag;
  return flags;
}

void FillGpsSettingsDialog(HWND dialog) {
  const GpsSettings& s = gGpsSettings;
  AddComPortItems(dialog, IDC_GS_PORT, GPS_PORT_COUNT);
  // List items count from 0 and ports from 1, so COM3 is item 2; a stored port outside 1 to 255
  // leaves nothing selected.
  Select(dialog, IDC_GS_PORT, s.ComPort >= 1 && s.ComPort <= GPS_PORT_COUNT ? s.ComPort - 1 : -1);
  AddItems(dialog, IDC_GS_BAUD, kGpsBaudRates, GPS_BAUD_RATE_COUNT);
  char baud[16];
  std::snprintf(baud, sizeof baud, "%i", static_cast<int>(s.BaudRate));
  // The rate is looked up by its text, with -1 to search the list from its start; a rate that is
  // not found leaves the selection as it was.
  SendDlgItemMessageA(dialog, IDC_GS_BAUD, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(baud));
  AddItems(dialog, IDC_GS_RECORDINGS_FORMAT, kGpsLogFormats, GPS_LOG_FORMAT_COUNT - 1);
  Select(dialog, IDC_GS_RECORDINGS_FORMAT, s.RecordingsLogFormat);
  AddItems(dialog, IDC_GS_ROUTE_FORMAT, kGpsLogFormats, GPS_LOG_FORMAT_COUNT);
  Select(dialog, IDC_GS_ROUTE_FORMAT, s.RouteLogFormat);
  SendDlgItemMessageA(dialog, IDC_GS_RECORDINGS_NAME, EM_LIMITTEXT, sizeof s.RecordingsLogName - 1, 0);
  SendDlgItemMessageA(dialog, IDC_GS_ROUTE_NAME, EM_LIMITTEXT, sizeof s.RouteLogName - 1, 0);
  SendDlgItemMessageA(dialog, IDC_GS_ALTERNATE_PATH, EM_LIMITTEXT, ALTERNATE_PATH_LIMIT, 0);
  SetDlgItemTextA(dialog, IDC_GS_RECORDINGS_NAME, s.RecordingsLogName);
  SetDlgItemTextA(dialog, IDC_GS_ROUTE_NAME, s.RouteLogName);
  SetDlgItemTextA(dialog, IDC_GS_ALTERNATE_PATH, s.AlternatePath);
  SetNumber(dialog, IDC_GS_TRACK_DISTANCE, s.TrackDistance);
  SetNumber(dialog, IDC_GS_RESOLUTION, s.TrackLogResolution);
  SetNumber(dialog, IDC_GS_WAYPOINT_INTERVAL, s.WaypointInterval);
  for (const GpsFlagBox& box : kGpsFlagBoxes)
    CheckDlgButton(dialog, box.Control, (static_cast<uint32_t>(s.SetupFlags) & box.Flag) ? BST_CHECKED : BST_UNCHECKED);
  // Ticks and selections set by code send no notification the dialog acts on, so the enabling is
  // worked out here, after all of them are in place.
  UpdateGpsSettingsControls(dialog);
}

GpsSettingsControls ReadControls(HWND dialog) {
  GpsSettingsControls c{};
  c.PortIndex = Selected(dialog, IDC_GS_PORT);
  GetDlgItemTextA(dialog, IDC_GS_BAUD, c.BaudText, sizeof c.BaudText);
  c.TickedFlags = TickedFlags(dialog);
  GetDlgItemTextA(dialog, IDC_GS_RECORDINGS_NAME, c.RecordingsLogName, sizeof c.RecordingsLogName);
  GetDlgItemTextA(dialog, IDC_GS_ROUTE_NAME, c.RouteLogName, sizeof c.RouteLogName);
  c.RecordingsLogFormat = Selected(dialog, IDC_GS_RECORDINGS_FORMAT);
  c.RouteLogFormat = Selected(dialog, IDC_GS_ROUTE_FORMAT);
  GetDlgItemTextA(dialog, IDC_GS_TRACK_DISTANCE, c.TrackDistance, sizeof c.TrackDistance);
  GetDlgItemTextA(dialog, IDC_GS_RESOLUTION, c.TrackLogResolution, sizeof c.TrackLogResolution);
  GetDlgItemTextA(dialog, IDC_GS_WAYPOINT_INTERVAL, c.WaypointInterval, sizeof c.WaypointInterval);
  GetDlgItemTextA(dialog, IDC_GS_ALTERNATE_PATH, c.AlternatePath, sizeof c.AlternatePath);
  return c;
}

void OnOk(HWND dialog) {
  if (ApplyGpsSettingsControls(ReadControls(dialog), gGpsSettings))
    MessageBoxA(dialog,
                "The NMEA tracklog format is not availble on the Location API!\nThe format has been changed GPX.",
                MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
  EndDialog(dialog, IDOK);
}

void ShowScanButton(HWND dialog, bool scanning) {
  sScanning = scanning;
  SetDlgItemTextA(dialog, IDC_GS_SCAN, scanning ? "Cancel!" : "Scan ports!");
}

int ScanAtSelectedRate(HWND dialog) {
  char text[32] = "";
  GetDlgItemTextA(dialog, IDC_GS_BAUD, text, sizeof text);
  int baud = 0;
  if (std::sscanf(text, "%i", &baud) != 1) return 0;
  return ScanGpsPorts(dialog, baud, GetDlgItem(dialog, IDC_GS_SCAN_PROGRESS));
}

// The selected rate first, then every rate of the list in turn; the rate a receiver answered
// at stays selected.
void OnScan(HWND dialog) {
  // The scan handles messages while it runs, so a press on its button enters here again before the
  // first call has returned; that press just asks the running scan to stop.
  if (sScanning) {
    sScanCancel = 1;
    return;
  }
  const int32_t keptFlags = gGpsSettings.SetupFlags;
  // Nothing else may open the port meanwhile, and no port opens the location service.
  gGpsSettings.SetupFlags &= ~(GpsSetupFlags::ENABLED | GpsSetupFlags::LOCATION_HELPER);
  sScanCancel = 0;
  ShowScanButton(dialog, true);
  // A reader that outlasted its stop may still be in a cycle; it gets at most 30 rounds of 100 ms,
  // about 3 s, and then the scan starts regardless.
  for (int i = 0; i < READER_WAITS && gGpsState.ReaderRunning && !sScanCancel; ++i) WaitDispatchingMessages(100);
  int port = sScanCancel ? 0 : ScanAtSelectedRate(dialog);
  if (!port && !sScanCancel) {
    const int rates = ItemCount(dialog, IDC_GS_BAUD);
    for (int i = 0; i < rates && !port && !sScanCancel; ++i) {
      Select(dialog, IDC_GS_BAUD, i);
      DispatchWaitingMessages();
      if (!sScanCancel) port = ScanAtSelectedRate(dialog);
    }
  }
  if (port >= 1 && port <= GPS_PORT_COUNT) Select(dialog, IDC_GS_PORT, port - 1);
  gGpsSettings.SetupFlags = keptFlags;
  ShowScanButton(dialog, false);
  if (!port) MessageBoxA(dialog, "No GPS receiver detected!", MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
}

BOOL OnCommand(HWND dialog, int id, int code) {
  // While a scan runs, leaving the dialog or resetting it first ends the scan.
  if (sScanning && (id == IDOK || id == IDCANCEL || id == IDC_GS_DEFAULT)) {
    // The scan is still running beneath this call and will put back the SetupFlags it saved, so
    // the button does nothing but cancel; it has to be pressed again to take effect.
    sScanCancel = 1;
    return TRUE;
  }
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    // Cancel skips OnOk, so the controls are not stored; the result is still IDOK, and
    // RunGpsSettingsSequence goes on to its reopening step either way.
    case IDCANCEL: EndDialog(dialog, IDOK); return TRUE;
    case IDC_GS_SCAN: OnScan(dialog); return TRUE;
    case IDC_GS_HELP: OpenHelpTopic(dialog, "gps_settings"); return TRUE;
    case IDC_GS_DEFAULT:
      SetGpsDefaults();
      FillGpsSettingsDialog(dialog);
      return TRUE;
    case IDC_GS_RECORDINGS_FORMAT:
      if (code != CBN_SELCHANGE) return FALSE;
      // Stored at once because UpdateGpsSettingsControls takes this format from the settings,
      // while it reads the route format from its list. An empty selection is kept out, as -1 would
      // be stored as 255.
      if (Selected(dialog, id) >= 0) gGpsSettings.RecordingsLogFormat = static_cast<uint8_t>(Selected(dialog, id));
      UpdateGpsSettingsControls(dialog);
      return TRUE;
    case IDC_GS_ROUTE_FORMAT:
      if (code != CBN_SELCHANGE) return FALSE;
      UpdateGpsSettingsControls(dialog);
      return TRUE;
    // These are the boxes whose ticks ComputeGpsSettingsEnabling looks at; a new dependency there
    // needs its box added here, or the controls go stale until the next update.
    case IDC_GS_ROUTE_LOG:
    case IDC_GS_WAV_POSITION:
    case IDC_GS_WAV_TRACKLOG:
    case IDC_GS_ENABLED:
    case IDC_GS_INDIVIDUAL:
    case IDC_GS_WAV_LINK:
    case IDC_GS_LOCATION_SERVICE:
    case IDC_GS_EXTRA_POINTS:
      UpdateGpsSettingsControls(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void UpdateGpsSettingsControls(HWND dialog) {
  const GpsSettingsEnabling e = ComputeGpsSettingsEnabling(TickedFlags(dialog), gGpsSettings.RecordingsLogFormat,
                                                           Selected(dialog, IDC_GS_ROUTE_FORMAT));
  for (const GpsControlState& c : e.Controls) EnableWindow(GetDlgItem(dialog, c.Control), c.Enabled ? TRUE : FALSE);
  ShowWindow(GetDlgItem(dialog, IDC_GS_MULTITRACK), e.MultitrackShown ? SW_SHOW : SW_HIDE);
}

// Tries COM1 to COM255 at one rate and returns the first port whose bytes hold a receiver's
// sentence address, or 0 for none or a cancel. sScanCancel has to be 0 on entry; OnScan clears it
// once for all the rates, so one cancel ends the whole search.
int ScanGpsPorts(HWND owner, int baudRate, HWND progress) {
  static char received[SCAN_BUFFER + 1];
  char text[64];
  for (int n = 1; n <= GPS_PORT_COUNT; ++n) {
    // Closes the port of the previous turn, which a turn that ran out of time leaves open; the
    // next opening would overwrite its handle.
    CloseGpsPort();
    DispatchWaitingMessages();
    if (sScanCancel) return 0;
    std::snprintf(text, sizeof text, "COM%d ", n);
    SetWindowTextA(progress, text);
    // A nonzero result alone does not prove a port, as the location service gives one without a
    // handle.
    if (!OpenGpsPort(owner, n, baudRate, 1) || !gGpsState.PortHandle) continue;
    int count = 0;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG mark = start + SCAN_MARK_MS;
    // An open port gets 2 s or 4096 bytes, whichever comes first. At 4800 bit/s and ten bits a
    // byte, 2 s bring about 960 bytes; at 115200 bit/s a steady stream fills the buffer in about
    // 0.36 s.
    while (GetTickCount64() - start < SCAN_READ_MS && count < SCAN_BUFFER) {
      const int got = gGpsInputHooks.ReadSerialPort(gGpsState.PortHandle, received + count, SCAN_BUFFER - count);
      if (got > 0) count += got;
      DispatchWaitingMessages();
      if (sScanCancel) {
        CloseGpsPort();
        return 0;
      }
      // Everything received from this port is searched each time, so an address split between two
      // reads is found; the count keeps an earlier port's bytes out.
      if (ContainsGpsSentenceAddress(received, static_cast<size_t>(count))) {
        std::snprintf(text, sizeof text, "GPS at COM%d", n);
        SetWindowTextA(progress, text);
        CloseGpsPort();
        return n;
      }
      if (GetTickCount64() >= mark) {
        mark += SCAN_MARK_MS;
        if (std::strlen(text) + 1 < sizeof text) std::strcat(text, "?");
        SetWindowTextA(progress, text);
      }
      Sleep(10);
    }
  }
  SetWindowTextA(progress, "GPS not found!");
  CloseGpsPort();
  return 0;
}

INT_PTR CALLBACK GpsSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      sScanCancel = 0;
      sScanning = false;
      FillGpsSettingsDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    default:
      return FALSE;
  }
}

// The reader uses the port handle without a lock, so it is told to end before the port is closed,
// and the dialog's scan then finds the ports free of it. The result is false when the dialog could
// not be made, and the input then stays closed.
bool RunGpsSettingsSequence(HWND owner, UINT boxIcon) {
  StopLocationHelper();
  StopGpsReaderThread();
  CloseGpsPort();
  EndGpsWindow();
  if (DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_GPS_SETTINGS), owner, GpsSettingsDlgProc, 0) == -1)
    return false;
  if (!(gGpsSettings.SetupFlags & GpsSetupFlags::ENABLED)) return true;
  gGpsState.PortResult = OpenGpsPort(owner, gGpsSettings.ComPort, gGpsSettings.BaudRate, 0);
  // The service has neither a port handle nor a reader thread; without this return the code below
  // would take it for a missing receiver and switch the option off.
  if (gGpsSettings.SetupFlags & GpsSetupFlags::LOCATION_HELPER) return true;
  if (gGpsState.PortHandle) {
    gGpsState.ReaderThread = StartGpsReaderThread();
    return true;
  }
  // OpenGpsInput makes the window before it tries the port, so a failed opening has to close the
  // window again as well as clear the option.
  gGpsSettings.SetupFlags &= ~GpsSetupFlags::ENABLED;
  EndGpsWindow();
  MessageBoxA(owner, "GPS receiver not found! The GPS receiver communication option has therefore been deactivated.",
              MESSAGE_CAPTION, MB_OK | boxIcon);
  return true;
}
