// The Monitoring menu: start, stop and pause monitoring (also the Start/Stop shortcut), the
// display freeze and the file split.
#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "engine/wav_recording.h"
#include "resources/resource.h"
#include "ui/commands.h"
#include "ui/trigger_calibration_dialog.h"

namespace {

void StartMonitoringCommand(HWND window) {
  // A WAV file folder input asks for its folder first; refusing it starts nothing.
  if (StartWavFolderBatch(window, 0)) StartMonitoring(window);
}

void StopMonitoringCommand(HWND window) {
  // A stop by hand is not to be undone by the watchdog.
  gWatchdogRestart = 0;
  StopMonitoringSafely(window, 0);
  if (IsWavFolderBatchRunning()) FinishWavFolderBatch(window, 1, 1);
}

}  // namespace

bool HandleMonitoringCommand(int id, HWND window) {
  switch (id) {
    case IDM_START_MONITORING:
      StartMonitoringCommand(window);
      return true;
    case IDM_STOP_MONITORING:
      StopMonitoringCommand(window);
      return true;
    case IDM_PAUSE:
      TogglePauseMonitoring(window);
      return true;
    case 149:
      gDisplayFrozen = !gDisplayFrozen;
      return true;
    case 266:
      RequestFileSplit();
      return true;
    case 228:
      OpenTriggerCalibration(window);
      return true;
    case IDM_START_STOP_MONITORING:
      if (gMonitoring)
        StopMonitoringCommand(window);
      else
        StartMonitoringCommand(window);
      return true;
  }
  return false;
}
