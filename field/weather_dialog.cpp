// Dialog 1896 "Weather Station Settings" and the port scan it runs. It edits gWeatherSettings
// in place; OK stores the controls through ApplyWeatherDialogControls.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/file_dialogs.h"
#include "common/dialog_items.h"
#include "common/help_pages.h"
#include "common/message_pump.h"
#include "common/program_names.h"
#include "field/field_windows.h"

namespace {

using namespace dialog_items;

// Ids 1 and 2 are IDOK and IDCANCEL, which OnCommand handles beside the small ids here. The field
// check boxes and column lists are addressed through the tables below; of the column lists only
// the stamp has a name of its own.
enum : int {
  IDC_ENABLE = 1560, IDC_PORT = 1561, IDC_BAUD = 1562, IDC_SCAN = 1563, IDC_MODEL = 1564, IDC_SCAN_STATUS = 1565,
  IDC_LAUNCH_DXML = 1570, IDC_LOG = 1574, IDC_DAILY = 1575, IDC_LOG_FORMAT = 1576, IDC_SAMPLE = 1577,
  IDC_STATION = 1578, IDC_UNIT_TEMPERATURE = 1579, IDC_UNIT_WIND = 1581, IDC_UNIT_RAIN = 1582,
  IDC_UNIT_PRESSURE = 1583, IDC_UNITS_GROUP = 1584, IDC_LOG_FILE_LABEL = 1588, IDC_LOG_FILE = 1589,
  IDC_BROWSE = 1590, IDC_DELIMITER = 1591, IDC_DELIMITER_LABEL = 1592, IDC_STAMP_COLUMN = 1601,
  IDC_STAMP_LABEL = 1602, IDC_PRESETS = 1603, IDC_TIMEOUT = 1604, IDC_FILE_PRESETS = 1605, IDC_STATION2 = 1610,
  IDC_PORT_LABEL = 1613, IDC_BAUD_LABEL = 1614, IDC_STATION_LABEL = 1615, IDC_STATION2_LABEL = 1616,
  IDC_METRIC = 3, IDC_US = 4, IDC_ENABLE_ALL = 5, IDC_TEMPER = 6, IDC_WSDL = 7, IDC_CUMULUS = 8,
  IDC_HELP_BUTTON = 9, IDC_DEFAULT = 10, IDC_WDISPLAY = 12, IDC_HEAVYW = 13, IDC_KLIMALOGG = 14,
};
constexpr UINT WEATHER_FILE_FILTER = 11896;

// Field boxes and column lists in WeatherField order; the column list of the stamp is 1601.
const int kFieldBoxes[WEATHER_FIELD_COUNT] = {1566, 1567, 1568, 1573, 1569, 1571, 1572, 1580, 1606, 1607};
// One entry longer than kFieldBoxes because the stamp comes first, so the column list of field k
// is at k + 1. WeatherSettings::FieldIndex, WeatherDialogControls::Columns and
// WeatherFilePreset::Columns are walked with the same index and must keep this order.
const int kColumnLists[WEATHER_FIELD_INDEX_COUNT] = {1601, 1593, 1594, 1595, 1596, 1597,
                                                    1598, 1599, 1600, 1608, 1609};
// The metric and US buttons select the same entry in all four lists, so each list must hold its
// metric unit at 0 and its US unit at 1.
const int kUnitLists[4] = {IDC_UNIT_TEMPERATURE, IDC_UNIT_PRESSURE, IDC_UNIT_RAIN, IDC_UNIT_WIND};
// The list position is used directly as the model number, so the order must match KESTREL,
// DAVIS_VANTAGE and the two file models.
const char* const kModels[4] = {"Kestrel 4xxx Weather Meter", "Davis Vantage Pro2, Vue, Envoy",
                                "Generic real-time log file", "Heavy Weather, KlimaLogg Pro"};
// "9600" must stay at position 1: UpdateWeatherModelControls selects it by that number.
const char* const kBauds[7] = {"4800", "9600", "14400", "19200", "38400", "57600", "115200"};
const char* const kTimeouts[10] = {"1", "2", "3", "5", "10", "30", "60", "120", "300", "600"};
// The list position is what is stored as the log file format, so reordering the entries would
// change the meaning of saved settings.
const char* const kLogFormats[4] = {"ASCII (.txt)", "HTML (.html)", "XML (.xml)", "CSV (.csv)"};
const char* const kSampleMinutes[6] = {"1", "5", "10", "15", "30", "60"};
const char* const kDelimiters[5] = {",", ";", "<HT>", "<SP>", "<SP>,"};

// Set by a second click on the scan button, which arrives while the running scan dispatches
// messages. The scan loops poll it after each dispatch, and OnScan clears it before a new scan.
volatile LONG sScanCancel;

// The mode is kept in the dialog's user slot, which WM_INITDIALOG fills before anything reads it.
bool IsNmeaMode(HWND dialog) { return GetWindowLongPtrA(dialog, DWLP_USER) != 0; }

// Waits while dispatching messages; false when the scan was cancelled meanwhile.
bool WaitDispatching(DWORD ms) {
  // The 64-bit tick count does not wrap in practice, so a plain comparison with the end time is
  // enough.
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    DispatchWaitingMessages();
    // Tested right after dispatching, because that is where the click on the button sets the flag.
    if (sScanCancel) return false;
    Sleep(10);
  }
  return true;
}

// Offers positions 1 to 19. Zero is not listed, since an unused column is shown as empty text. The
// list is emptied first because the Default button fills the dialog a second time.
void FillColumnPositionList(HWND dialog, int control) {
  SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  for (int i = 1; i <= 19; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", i);
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// The second station matters only for the second temperature and humidity. Checking a box from
// code sends no click notification, so code that changes these boxes has to call this itself.
void UpdateStation2Control(HWND dialog) {
  Enable(dialog, IDC_STATION2, Checked(dialog, kFieldBoxes[WEATHER_TEMPERATURE2]) ||
                                   Checked(dialog, kFieldBoxes[WEATHER_HUMIDITY2]));
}

// The path and the column layout have separate switches: the generic log needs both, while the
// Heavy Weather and KlimaLogg model needs only the path.
void ShowFileControls(HWND dialog, bool logFile, bool columns) {
  for (int id : {IDC_LOG_FILE_LABEL, IDC_LOG_FILE, IDC_BROWSE}) Show(dialog, id, logFile);
  for (int id : {IDC_DELIMITER_LABEL, IDC_DELIMITER, IDC_STAMP_LABEL}) Show(dialog, id, columns);
  for (int id : kColumnLists) Show(dialog, id, columns);
}

void ShowSerialControls(HWND dialog, bool on) {
  for (int id : {IDC_PORT_LABEL, IDC_PORT, IDC_BAUD_LABEL, IDC_BAUD, IDC_SCAN, IDC_SCAN_STATUS}) {
    Show(dialog, id, on);
    // Undoes the greying left by an earlier model, such as the fixed baud rate of the Kestrel.
    // Whoever wants a control disabled must do so after this call.
    Enable(dialog, id, true);
  }
}

void ShowUnitControls(HWND dialog, bool on) {
  for (int id : kUnitLists) Show(dialog, id, on);
  for (int id : {IDC_UNITS_GROUP, IDC_METRIC, IDC_US}) Show(dialog, id, on);
}

void ShowStationControls(HWND dialog, bool on) {
  for (int id : {IDC_STATION_LABEL, IDC_STATION, IDC_STATION2_LABEL, IDC_STATION2}) Show(dialog, id, on);
}

void ShowPresets(HWND dialog, bool generic, bool programs) {
  for (int id : {IDC_PRESETS, IDC_TEMPER, IDC_WSDL, IDC_CUMULUS, IDC_WDISPLAY}) Show(dialog, id, generic);
  for (int id : {IDC_FILE_PRESETS, IDC_HEAVYW, IDC_KLIMALOGG}) Show(dialog, id, programs);
}

// Adapts the dialog to the model selected in the list, or to the Kestrel layout in NMEA mode,
// where model and enable box are locked. The model list must be filled and selected before the
// call. Each case sets every group of controls, so nothing remains from the model shown before.
void UpdateWeatherModelControls(HWND dialog, bool nmea) {
  const int model = nmea ? KESTREL : Selected(dialog, IDC_MODEL);
  Enable(dialog, IDC_MODEL, !nmea);
  Enable(dialog, IDC_ENABLE, !nmea);
  const bool kestrel = model == KESTREL;
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
    const bool kestrelField = k == WEATHER_TEMPERATURE || k == WEATHER_HUMIDITY || k == WEATHER_PRESSURE ||
                              k == WEATHER_WINDSPEED || k == WEATHER_WINDDIRECTION;
    // Only the enabled state changes. A tick in a greyed box stays, and ReadControls still reads
    // it.
    Enable(dialog, kFieldBoxes[k], !kestrel || kestrelField);
  }
  switch (model) {
    case KESTREL:
      ShowSerialControls(dialog, true);
      // Has to follow ShowSerialControls, which enables the whole serial group.
      Enable(dialog, IDC_BAUD, false);
      // The meter talks at 9600 only; stored at once, also when the dialog is cancelled.
      gWeatherSettings.BaudRate = 9600;
      Select(dialog, IDC_BAUD, 1);
      ShowStationControls(dialog, false);
      ShowFileControls(dialog, false, false);
      ShowUnitControls(dialog, false);
      ShowPresets(dialog, false, false);
      break;
    case DAVIS_VANTAGE:
      ShowSerialControls(dialog, true);
      ShowStationControls(dialog, true);
      ShowUnitControls(dialog, true);
      ShowFileControls(dialog, false, false);
      ShowPresets(dialog, false, false);
      break;
    case GENERIC_LOG_FILE:
      ShowSerialControls(dialog, false);
      ShowStationControls(dialog, false);
      ShowFileControls(dialog, true, true);
      ShowUnitControls(dialog, false);
      ShowPresets(dialog, true, false);
      break;
    case HEAVY_WEATHER_FILE:
      ShowSerialControls(dialog, false);
      ShowStationControls(dialog, true);
      ShowFileControls(dialog, true, false);
      ShowUnitControls(dialog, true);
      ShowPresets(dialog, false, true);
      break;
    default:
      break;
  }
  // Comes after the switch for the same reason: the Kestrel case has just enabled port and scan
  // again.
  if (nmea) {
    Enable(dialog, IDC_PORT, false);
    Enable(dialog, IDC_SCAN, false);
  }
}

void SetListNumber(HWND dialog, int control, double value) {
  char text[64];
  FormatWeatherListNumber(value, text, sizeof text);
  SetDlgItemTextA(dialog, control, text);
}

// Loads all controls from gWeatherSettings, at the start and again after the Default button. Order
// matters: baud and model lists must be ready before UpdateWeatherModelControls, which reads the
// model and may change the baud selection, and the field boxes must be set before
// UpdateStation2Control.
void FillWeatherDialog(HWND dialog) {
  const bool nmea = IsNmeaMode(dialog);
  WeatherSettings& s = gWeatherSettings;
  AddComPortItems(dialog, IDC_PORT, 255);
  // Port numbers start at 1 and list positions at 0, so COM3 is entry 2.
  Select(dialog, IDC_PORT, s.ComPort - 1);
  AddItems(dialog, IDC_BAUD, kBauds, 7);
  char baud[16];
  std::snprintf(baud, sizeof baud, "%d", s.BaudRate);
  // The search covers the whole list and needs an exact match: 14400 gives entry 2. A rate that is
  // not listed gives CB_ERR, which is -1.
  Select(dialog, IDC_BAUD, static_cast<int>(SendDlgItemMessageA(dialog, IDC_BAUD, CB_FINDSTRINGEXACT, -1,
                                                                 reinterpret_cast<LPARAM>(baud))));

  const uint32_t flags = static_cast<uint32_t>(s.SetupFlags);
  Check(dialog, IDC_ENABLE, flags & WeatherSetupFlags::ENABLED);
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) Check(dialog, kFieldBoxes[k], flags & WeatherFieldBit(k));
  Check(dialog, IDC_LAUNCH_DXML, flags & WeatherSetupFlags::LAUNCH_DXML_SETUP);
  Check(dialog, IDC_LOG, flags & WeatherSetupFlags::LOG_FILE);
  Check(dialog, IDC_DAILY, flags & WeatherSetupFlags::DAILY_LOG_FILE);

  // NMEA mode has a single entry, and the model is set to KESTREL so that list position 0 and the
  // stored model agree. This is written to the settings at once, not on OK.
  if (nmea) {
    const char* entry = "NMEA sentence from GPS receiver";
    AddItems(dialog, IDC_MODEL, &entry, 1);
    s.Model = KESTREL;
    Select(dialog, IDC_MODEL, 0);
  } else {
    AddItems(dialog, IDC_MODEL, kModels, 4);
    Select(dialog, IDC_MODEL, s.Model);
  }

  // The literals are split because a hex escape takes every hex digit that follows: "\xB0C" would
  // be read as one oversized character code.
  const char* degrees[2] = {"\xB0" "C", "\xB0" "F"};
  const char* pressure[2] = {"hPa", "inHg"};
  const char* rain[2] = {"mm/h", "in/h"};
  const char* wind[2] = {"m/s", "mph"};
  AddItems(dialog, IDC_UNIT_TEMPERATURE, degrees, 2);
  AddItems(dialog, IDC_UNIT_PRESSURE, pressure, 2);
  AddItems(dialog, IDC_UNIT_RAIN, rain, 2);
  AddItems(dialog, IDC_UNIT_WIND, wind, 2);
  Select(dialog, IDC_UNIT_TEMPERATURE, (flags & WeatherSetupFlags::FAHRENHEIT) ? 1 : 0);
  Select(dialog, IDC_UNIT_PRESSURE, (flags & WeatherSetupFlags::INHG) ? 1 : 0);
  Select(dialog, IDC_UNIT_RAIN, (flags & WeatherSetupFlags::INCH) ? 1 : 0);
  Select(dialog, IDC_UNIT_WIND, (flags & WeatherSetupFlags::MPH) ? 1 : 0);
  for (int list : {IDC_STATION, IDC_STATION2}) {
    SendDlgItemMessageA(dialog, list, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("inside"));
    SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("outside"));
    // Entries 0 and 1 are inside and outside, so extra station n is entry n + 1 and is labelled
    // with channel n - 1. Entry 2, for example, reads "extra station 1 / channel_0". The stored
    // station is this entry number.
    for (int station = 1; station <= 7; ++station) {
      char text[48];
      std::snprintf(text, sizeof text, "extra station %d / channel_%d", station, station - 1);
      SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
  }
  Select(dialog, IDC_STATION, static_cast<int>(s.Station));
  Select(dialog, IDC_STATION2, static_cast<int>(s.Station2));

  UpdateWeatherModelControls(dialog, nmea);

  AddItems(dialog, IDC_TIMEOUT, kTimeouts, 10);
  SetListNumber(dialog, IDC_TIMEOUT, s.Timeout);
  AddItems(dialog, IDC_LOG_FORMAT, kLogFormats, 4);
  Select(dialog, IDC_LOG_FORMAT, static_cast<int>(s.LogFileFormat));
  AddItems(dialog, IDC_SAMPLE, kSampleMinutes, 6);
  // The interval is stored in seconds and shown in minutes: 300 appears as 5.
  SetListNumber(dialog, IDC_SAMPLE, s.SampleInterval / 60.0);

  SetDlgItemTextA(dialog, IDC_LOG_FILE, s.InputLogFile);
  AddItems(dialog, IDC_DELIMITER, kDelimiters, 5);
  SetDlgItemTextA(dialog, IDC_DELIMITER, s.Delimiter);
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) {
    FillColumnPositionList(dialog, kColumnLists[i]);
    char text[16] = "";
    // Column 0 means that the field is not in the file and is shown as empty text.
    if (s.FieldIndex[i]) std::snprintf(text, sizeof text, "%d", s.FieldIndex[i]);
    SetDlgItemTextA(dialog, kColumnLists[i], text);
  }
  UpdateStation2Control(dialog);
}

void GetText(HWND dialog, int control, char* text, int size) { GetDlgItemTextA(dialog, control, text, size); }

// Takes a snapshot of the controls without checking or converting the texts; list selections are
// passed on as positions. ApplyWeatherDialogControls receives it as a whole.
WeatherDialogControls ReadControls(HWND dialog) {
  static WeatherDialogControls c;  // large: kept off the stack
  // The object outlives the call, so it is reset to keep values of an earlier reading out of this
  // one.
  c = WeatherDialogControls{};
  c.PortIndex = Selected(dialog, IDC_PORT);
  GetText(dialog, IDC_BAUD, c.BaudText, sizeof c.BaudText);
  c.Station = Selected(dialog, IDC_STATION);
  c.Station2 = Selected(dialog, IDC_STATION2);
  c.Model = Selected(dialog, IDC_MODEL);
  c.LogFormat = Selected(dialog, IDC_LOG_FORMAT);
  GetText(dialog, IDC_DELIMITER, c.Delimiter, sizeof c.Delimiter);
  GetText(dialog, IDC_LOG_FILE, c.LogFile, sizeof c.LogFile);
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) GetText(dialog, kColumnLists[i], c.Columns[i], sizeof c.Columns[i]);
  GetText(dialog, IDC_TIMEOUT, c.TimeoutText, sizeof c.TimeoutText);
  GetText(dialog, IDC_SAMPLE, c.SampleMinutesText, sizeof c.SampleMinutesText);
  c.TemperatureUnit = Selected(dialog, IDC_UNIT_TEMPERATURE);
  c.WindUnit = Selected(dialog, IDC_UNIT_WIND);
  c.PressureUnit = Selected(dialog, IDC_UNIT_PRESSURE);
  c.RainUnit = Selected(dialog, IDC_UNIT_RAIN);
  c.Enabled = Checked(dialog, IDC_ENABLE);
  c.LaunchDxml = Checked(dialog, IDC_LAUNCH_DXML);
  c.LogFileBox = Checked(dialog, IDC_LOG);
  c.DailyLog = Checked(dialog, IDC_DAILY);
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) c.Field[k] = Checked(dialog, kFieldBoxes[k]);
  return c;
}

void OnOk(HWND dialog) {
  ApplyWeatherDialogControls(ReadControls(dialog), gWeatherSettings, gGpsSetupFlags);
  gWeatherValues.LastValidTick = 0;
  EndDialog(dialog, IDOK);
}

// Fills only the controls; the settings stay as they are until OK. The preset decides every field
// box, so boxes it does not name are cleared.
void ApplyFilePreset(HWND dialog, const WeatherFilePreset& preset) {
  SetDlgItemTextA(dialog, IDC_TIMEOUT, preset.Timeout);
  SetDlgItemTextA(dialog, IDC_DELIMITER, preset.Delimiter);
  char path[MAX_PATH * 2];
  if (std::strncmp(preset.LogFile, "%DOCS%", 6) == 0) {
    char documents[MAX_PATH] = "";
    SHGetSpecialFolderPathA(dialog, documents, CSIDL_PERSONAL, FALSE);
    // Skips the six characters of the placeholder. No separator is inserted, so the rest of the
    // preset path must begin with its own backslash.
    std::snprintf(path, sizeof path, "%s%s", documents, preset.LogFile + 6);
  } else {
    std::snprintf(path, sizeof path, "%s", preset.LogFile);
  }
  SetDlgItemTextA(dialog, IDC_LOG_FILE, path);
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) {
    char text[16] = "";
    if (preset.Columns[i]) std::snprintf(text, sizeof text, "%d", preset.Columns[i]);
    SetDlgItemTextA(dialog, kColumnLists[i], text);
  }
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) Check(dialog, kFieldBoxes[k], preset.Checked & WeatherFieldBit(k));
  UpdateStation2Control(dialog);
}

// Points the dialog to a file below the application data folder common to all users. Unlike
// ApplyFilePreset it adds the separator itself, and it ticks two boxes without touching the
// others, so the second station control needs no update.
void ApplyProgramPreset(HWND dialog, const char* file, int station) {
  SetDlgItemTextA(dialog, IDC_TIMEOUT, "60");
  char folder[MAX_PATH] = "";
  SHGetSpecialFolderPathA(dialog, folder, CSIDL_COMMON_APPDATA, FALSE);
  char path[MAX_PATH * 2];
  std::snprintf(path, sizeof path, "%s\\%s", folder, file);
  SetDlgItemTextA(dialog, IDC_LOG_FILE, path);
  Select(dialog, IDC_STATION, station);
  Check(dialog, kFieldBoxes[WEATHER_TEMPERATURE], true);
  Check(dialog, kFieldBoxes[WEATHER_HUMIDITY], true);
}

// Runs the whole scan inside the button handler while dispatching messages. The button caption
// serves as the state: a click on "Cancel!" enters this function a second time, nested in the
// first call, sets the flag and returns, after which the outer call notices it and winds up.
void OnScan(HWND dialog) {
  char text[32] = "";
  GetDlgItemTextA(dialog, IDC_SCAN, text, sizeof text);
  if (std::strcmp(text, "Cancel!") == 0) {
    sScanCancel = 1;
    SetDlgItemTextA(dialog, IDC_SCAN, "Scan ports!");
    return;
  }
  // Kept so that the setup flags are the same after the scan, whatever the calls in between do to
  // them.
  const int32_t keptFlags = gWeatherSettings.SetupFlags;
  // Without this, a flag left by an earlier cancel would end the new scan at its first wait.
  sScanCancel = 0;
  // The scan opens and closes the shared port in gWeatherValues itself, so the reader must have
  // let go of it first.
  StopWeatherReaderThread();
  // ScanWeatherPorts takes the model from the settings, not from the dialog, and chooses the probe
  // by it.
  gWeatherSettings.Model = Selected(dialog, IDC_MODEL);
  SetDlgItemTextA(dialog, IDC_SCAN, "Cancel!");
  bool cancelled = !WaitDispatching(500);
  int port = 0;
  if (!cancelled) {
    GetDlgItemTextA(dialog, IDC_BAUD, text, sizeof text);
    port = ScanWeatherPorts(dialog, std::atoi(text), IDC_SCAN_STATUS);
    // A result of 0 means either nothing found or cancelled; only the flag tells them apart.
    cancelled = sScanCancel != 0;
  }
  // The first pass used the selected rate. If it found nothing, all ports are tried at each listed
  // rate in turn, except for the Kestrel with its fixed rate. The selection follows the loop, so
  // the rate that found the device stays selected.
  if (!port && !cancelled && gWeatherSettings.Model != KESTREL) {
    const int rates = static_cast<int>(SendDlgItemMessageA(dialog, IDC_BAUD, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < rates && !port && !sScanCancel; ++i) {
      Select(dialog, IDC_BAUD, i);
      GetDlgItemTextA(dialog, IDC_BAUD, text, sizeof text);
      port = ScanWeatherPorts(dialog, std::atoi(text), IDC_SCAN_STATUS);
    }
  }
  if (port)
    Select(dialog, IDC_PORT, port - 1);
  else
    MessageBoxA(dialog, "No device detected!", MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
  gWeatherSettings.SetupFlags = keptFlags;
  SetDlgItemTextA(dialog, IDC_SCAN, "Scan ports!");
}

void OnDropFiles(HWND dialog, HDROP drop) {
  char path[SETTINGS_PATH_SIZE] = "";
  // Takes only the first of several dropped files. A query that returns 0 leaves the path as it
  // was.
  if (DragQueryFileA(drop, 0, path, sizeof path)) SetDlgItemTextA(dialog, IDC_LOG_FILE, path);
  // Frees the memory Windows allocated for the drop, so it must run whether or not a path was
  // read.
  DragFinish(drop);
}

void OnBrowse(HWND dialog) {
  char path[SETTINGS_PATH_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_LOG_FILE, path, sizeof path);
  // The buffer goes in with the current path and comes back with the chosen one; the control is
  // changed only if the call reports success.
  if (BrowseForFileWithFilter(dialog, path, WEATHER_FILE_FILTER)) SetDlgItemTextA(dialog, IDC_LOG_FILE, path);
}

BOOL OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case IDC_MODEL:
      // Sent only when the user changes the selection. Selecting from code does not trigger it,
      // which is why FillWeatherDialog updates the controls itself.
      if (code == CBN_SELCHANGE) UpdateWeatherModelControls(dialog, IsNmeaMode(dialog));
      return TRUE;
    case IDC_METRIC:
    case IDC_US:
      for (int list : kUnitLists) Select(dialog, list, id == IDC_US ? 1 : 0);
      return TRUE;
    case IDC_ENABLE_ALL:
      // Greyed boxes are skipped, so with the Kestrel only its five fields are ticked.
      for (int box : kFieldBoxes)
        if (IsWindowEnabled(GetDlgItem(dialog, box))) Check(dialog, box, true);
      UpdateStation2Control(dialog);
      return TRUE;
    case IDC_DEFAULT:
      // Must come first, since FillWeatherDialog shows what is in gWeatherSettings.
      SetWeatherDefaults();
      FillWeatherDialog(dialog);
      return TRUE;
    case IDC_HELP_BUTTON: OpenHelpTopic(dialog, "weather_station_settings"); return TRUE;
    case IDC_BROWSE: OnBrowse(dialog); return TRUE;
    case IDC_SCAN: OnScan(dialog); return TRUE;
    case IDC_TEMPER: ApplyFilePreset(dialog, kWeatherFilePresets[0]); return TRUE;
    case IDC_WSDL: ApplyFilePreset(dialog, kWeatherFilePresets[1]); return TRUE;
    case IDC_CUMULUS: ApplyFilePreset(dialog, kWeatherFilePresets[2]); return TRUE;
    case IDC_WDISPLAY: ApplyFilePreset(dialog, kWeatherFilePresets[3]); return TRUE;
    // The last argument is a position in the station list: 1 is outside, and 2 in the next case is
    // the first extra station.
    case IDC_HEAVYW: ApplyProgramPreset(dialog, "currdat.lst", 1); return TRUE;
    case IDC_KLIMALOGG: ApplyProgramPreset(dialog, "KlimaLogg.dat1", 2); return TRUE;
    case 1606:
    case 1607: UpdateStation2Control(dialog); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Probes COM1 to COM255 at one rate and returns the first port that answers as the model should,
// or 0 when none does or the scan is cancelled. Every return leaves the port closed. A port that
// opens but stays silent costs about 1.2 seconds: two waits of 100 ms and one second of listening.
int ScanWeatherPorts(HWND dialog, int baud, int statusControl) {
  const bool kestrel = gWeatherSettings.Model == KESTREL;
  const bool davis = gWeatherSettings.Model == DAVIS_VANTAGE;
  for (int n = 1; n <= 255; ++n) {
    // Also closes the port of the previous round, which arrives here without closing it when no
    // answer came.
    CloseWeatherPort();
    DispatchWaitingMessages();
    if (sScanCancel) return 0;
    char status[96];
    std::snprintf(status, sizeof status, "COM%d ", n);
    SetDlgItemTextA(dialog, statusControl, status);
    if (!OpenWeatherPort(dialog, n, baud) || !gWeatherValues.Port) continue;
    void* port = gWeatherValues.Port;
    // Leaves the loop instead of returning, so that the close after it still runs.
    if (!WaitDispatching(100)) break;
    if (kestrel)
      gWeatherPortOps.Write(port, "I?\r", 3);
    else
      gWeatherPortOps.Write(port, "TEST\n", 5);
    if (!WaitDispatching(100)) break;
    // Holds 4096 bytes plus the terminator that strstr needs.
    static char answer[4097];
    int count = 0;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG nextMark = start + 200;
    while (GetTickCount64() - start < 1000 && count < 4096) {
      // Appends to what has already arrived, because an answer may come in pieces: "TE" and then
      // "ST" match only when joined.
      const int got = gWeatherPortOps.Read(port, answer + count, 4096 - count);
      if (got > 0) count += got;
      answer[count] = '\0';
      DispatchWaitingMessages();
      if (sScanCancel) {
        CloseWeatherPort();
        return 0;
      }
      // The Kestrel must reply with "Status:" and the Davis must send back "TEST". For other
      // models any received byte counts.
      const bool found = count > 0 && (kestrel ? std::strstr(answer, "Status:") != nullptr
                                               : davis ? std::strstr(answer, "TEST") != nullptr : true);
      if (found) {
        std::snprintf(status, sizeof status, "Device found at COM%d", n);
        SetDlgItemTextA(dialog, statusControl, status);
        CloseWeatherPort();
        return n;
      }
      if (GetTickCount64() >= nextMark) {
        nextMark += 200;
        const size_t length = std::strlen(status);
        // Leaves room for the added character and the terminator.
        if (length + 1 < sizeof status) std::strcat(status, "?");
        SetDlgItemTextA(dialog, statusControl, status);
      }
      Sleep(10);
    }
  }
  CloseWeatherPort();
  // After a cancel the last status text stays; the message below is only for a scan that ran to
  // the end.
  if (sScanCancel) return 0;
  SetDlgItemTextA(dialog, statusControl, "No weather station found!");
  return 0;
}

INT_PTR CALLBACK WeatherStationSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Must precede FillWeatherDialog, which asks for the mode. Any nonzero creation parameter
      // selects NMEA mode.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam ? 1 : 0);
      FillWeatherDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DROPFILES:
      OnDropFiles(dialog, reinterpret_cast<HDROP>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
