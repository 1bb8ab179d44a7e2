/*
 * InstallFieldHooks sets the pointers through which other code reaches the field services; the
 * services themselves start later, when the StartFieldServices hook is called. That step opens the
 * dXML window, then GPS, then weather, each according to its own ENABLED flag.
 */
#include "field/field_hooks_install.h"

#include <windows.h>

#include "common/program_names.h"
#include "common/ui_hooks.h"
#include "common/xml_text_windows.h"
#include "field/dxml_records.h"
#include "field/shapefiles.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "settings/config_file_windows.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

// Each pass tries the port once. The loop ends with a running reader, with the location helper in
// use, or with ENABLED cleared after any answer but Retry.
void StartGpsFromSettings(HWND window) {
  while (gGpsSettings.SetupFlags & GpsSetupFlags::ENABLED) {
    gGpsState.PortResult = OpenGpsPort(window, gGpsSettings.ComPort, gGpsSettings.BaudRate, 0);
    // The location helper needs no serial reader thread, and its result raises no retry box here.
    if (gGpsSettings.SetupFlags & GpsSetupFlags::LOCATION_HELPER) return;
    if (gGpsState.PortResult) {
      gGpsState.ReaderThread = StartGpsReaderThread();
      return;
    }
    const int answer = gConfigMessageBox(
        window,
        "GPS receiver not found!\n\nClick at Cancel to deactivate the GPS receiver communication.",
        MESSAGE_CAPTION, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    if (answer != IDRETRY) {
      gGpsSettings.SetupFlags &= ~GpsSetupFlags::ENABLED;
      EndGpsWindow();
      return;
    }
  }
}

void StartWeatherFromSettings() {
  // The handle stays null when the station is off. The values are reset before the thread starts,
  // so the reader begins with cleared values and an already noted file source.
  gWeatherThread = nullptr;
  gWeatherValues.LastValidTick = 0;
  ResetWeatherValues();
  if (gWeatherSettings.SetupFlags & WeatherSetupFlags::ENABLED)
    gWeatherThread = StartWeatherReaderThread();
}

// The field steps of a configuration load.
void StartFieldServices(HWND window) {
  if (gDxml.Flags & DxmlFlags::ENABLED) OpenDxmlRecordWindow(window);
  // Returns only once GPS is settled, including any retry box, so weather starts after that.
  StartGpsFromSettings(window);
  StartWeatherFromSettings();
}

}  // namespace

void InstallFieldHooks() {
  InstallCodePageXmlText();
  InstallGpsPlatform();
  gUiHooks.StartFieldServices = StartFieldServices;
  InstallWeatherPlatform();
  // The track log's attribute fields behind the fixed ones: the dXML record's rows.
  gDxmlFieldRowSource = ReadDxmlFieldRow;
  // The weather values of the station in recording names.
  gWeatherTextSource = FormatWeatherValuesText;
}
