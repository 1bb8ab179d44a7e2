// Monitoring and Settings menu commands around automation and field data: autostart, the
// schedules and reports, the hand-over of the last file, GPS, weather station, dXML,
// control outputs and digital-input labels.
#include <cstdio>

#include "engine/wav_recording.h"
#include "field/daily_alarm.h"
#include "field/dxml_windows.h"
#include "field/field_windows.h"
#include "field/shutdown_rules.h"
#include "resources/alarm_email_ids.h"
#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "resources/di_labels_ids.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "ui/commands.h"
#include "ui/startup.h"

namespace {

constexpr int AUTOSTART_COMMAND = 128;
constexpr int DELAYED_AUTOSTART_COMMAND = 168;
constexpr int DELAYED_AUTOSTART_SECONDS = 120;

constexpr int IDD_SHUTDOWN_SLEEP_TIME = 152;
constexpr int IDD_WEATHER_STATION_SETTINGS = 1896;
constexpr int IDD_DXML_INPUT_SETTINGS = 1695;

constexpr int32_t DXML_ON = 0x1;

// A dialog that could not be made (-1) ends the command: nothing after it runs on settings
// the user never saw.
bool RunDialog(HWND window, int id, DLGPROC proc, LPARAM parameter, INT_PTR* result = nullptr) {
  const INT_PTR r = DialogBoxParamA(gInstance, MAKEINTRESOURCEA(id), window, proc, parameter);
  if (result) *result = r;
  return r != -1;
}

bool IsChecked(HWND window, UINT item) {
  return (GetMenuState(GetMenu(window), item, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void SetCheck(HWND window, UINT item, bool on) {
  CheckMenuItem(GetMenu(window), item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Both autostart items exclude each other and write the key at once, whether or not the
// configuration is saved later.
void AutostartCommand(HWND window, int id) {
  const int other = id == AUTOSTART_COMMAND ? DELAYED_AUTOSTART_COMMAND : AUTOSTART_COMMAND;
  if (IsChecked(window, id)) {
    SetCheck(window, id, false);
    gAutoStart = 0;
  } else {
    SetCheck(window, id, true);
    SetCheck(window, other, false);
    if (id == AUTOSTART_COMMAND) {
      gAutoStart = 1;
    } else {
      // Takes effect at the next start, not in this run.
      gDelayedAutoStartDone = true;
      gAutoStart = DELAYED_AUTOSTART_SECONDS;
    }
  }
  WriteConfigurationValue("Configuration", "bAutoStart", gAutoStart);
}

void ShutdownSleepTimeCommand(HWND window) {
  if (!RunDialog(window, IDD_SHUTDOWN_SLEEP_TIME, ShutdownSleepTimeDlgProc, 0)) return;
  // A window entered now counts as an edge: PAUSE starts monitoring inside it.
  gShutdownSchedule.WindowState = 0;
  if (gShutdown.ShutDown_enable) CheckShutdownSleepTime(window, 1);
}

// The record window is made again afterwards, with the fields and options as they are now.
void DxmlSettingsCommand(HWND window) {
  if (!RunDialog(window, IDD_DXML_INPUT_SETTINGS, DxmlInputSettingsDlgProc, 0)) return;
  ReopenDxmlRecordWindow(window);
}

void WeatherDialogAndAfter(HWND window, int fromGps) {
  if (!RunDialog(window, IDD_WEATHER_STATION_SETTINGS, WeatherStationSettingsDlgProc, fromGps))
    return;
  if (gWeatherSettings.SetupFlags & WeatherSetupFlags::ENABLED) {
    if (!gWeatherThread) gWeatherThread = StartWeatherReaderThread();
  } else {
    gDxmlFlags &= ~DXML_ON;
  }
  if (gWeatherSettings.SetupFlags & WeatherSetupFlags::LAUNCH_DXML_SETUP) DxmlSettingsCommand(window);
}

bool WeatherComesFromGps() {
  const int32_t both = GpsSetupFlags::NMEA_WEATHER | GpsSetupFlags::ENABLED;
  return (gGpsSetupFlags & both) == both;
}

void WeatherCommand(HWND window) {
  CloseWeatherPort();
  WeatherDialogAndAfter(window, WeatherComesFromGps() ? 1 : 0);
}

void GpsCommand(HWND window) {
  if (!RunGpsSettingsSequence(window, 0)) return;
  if (WeatherComesFromGps()) {
    gWeatherSettings.SetupFlags &= ~WeatherSetupFlags::ENABLED;
    WeatherDialogAndAfter(window, 1);
  }
}

}  // namespace

void WriteConfigurationValue(const char* section, const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", value);
  WriteIniFileValue(gConfigPath, section, key, text);
}

bool HandleFieldCommand(int id, HWND window) {
  switch (id) {
    case AUTOSTART_COMMAND:
    case DELAYED_AUTOSTART_COMMAND:
      AutostartCommand(window, id);
      return true;
    case 127:
      OpenFileInQuibra(window, gLastClosedFile);
      return true;
    case 163:
      ShutdownSleepTimeCommand(window);
      return true;
    case 171:
      RunDailyAlarmActionsDialog(window);
      return true;
    case 269:
      RunDialog(window, IDD_EMAIL_ERROR_REPORT, EmailErrorReportDlgProc, 0);
      return true;
    case 221:
      DxmlSettingsCommand(window);
      return true;
    case 172:
      GpsCommand(window);
      return true;
    case 235:
      WeatherCommand(window);
      return true;
    case 219:
      RunDialog(window, IDD_CONTROL_OUTPUT, ControlOutputSettingsDlgProc, 0);
      return true;
    case 176:
      RunDialog(window, IDD_DI_LABELS, DiLabelsDlgProc, 0);
      return true;
  }
  return false;
}
