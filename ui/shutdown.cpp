#include "ui/shutdown.h"

#include "analysis/call_windows.h"
#include "engine/monitoring.h"
#include "field/field_windows.h"
#include "settings/config_file_windows.h"
#include "ui/buttons.h"
#include "ui/main_window_handlers.h"
#include "ui/startup.h"

namespace {

constexpr char CLOSING_TEXT[] = "Closing TOLVANE ...";

// Stopping closes the open recordings; their hand-overs, and those still on their way, get
// their last poke before the DDE instance goes.
void StopRunningMonitoring(HWND window) {
  if (gMonitoring) {
    StopMonitoring(window, 0);
    gMonitoring = 0;
  }
  FinishAnalysisHandOvers(window);
}

}  // namespace

void ShutDownOnClose(HWND window) {
  ForgetDeferredDroppedFile();
  StopRunningMonitoring(window);
  if (IsWavFolderBatchRunning()) FinishWavFolderBatch(window, 0, 1);
  PaintIdleMainWindow(window, CLOSING_TEXT);
  SaveConfigurationOnExit(window);
  ExitInstance();
  PostQuitMessage(0);
}

void ShutDownOnExitCommand(HWND window) {
  StopRunningMonitoring(window);
  PaintIdleMainWindow(window, CLOSING_TEXT);
  DestroyWindow(window);
}

void ShutDownOnDestroy(HWND window) {
  ForgetDeferredDroppedFile();
  StopRunningMonitoring(window);
  ExitInstance();
  PostQuitMessage(0);
}
