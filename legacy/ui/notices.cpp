/*
 * Adapts the main window's functions to the signatures of two tables of function pointers, through
 * which the settings and engine code reach the window.
 */
#include "legacy/ui/notices.h"

#include <windows.h>

#include "legacy/engine/pending.h"
#include "legacy/engine/window_notices.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/ui/main_buttons.h"
#include "legacy/ui/dde_client.h"
#include "legacy/engine/acoustic_monitor_output.h"
#include "legacy/ui/monitor_display.h"
#include "legacy/ui/shortcuts.h"

namespace {

// The list has to be loaded first: the menu texts and the accelerator table are both built from
// it.
void ReadShortcuts(HWND window, const char* file) {
  LoadShortcuts(file);
  AddShortcutTextsToMenu(window);
  BuildShortcutAccelerators(window);
}

void SetUpDisplayForRun(HWND window) { SetUpMonitorDisplay(window, 0); }

void ShowRecordButton(HWND window, int down) { ShowMainButton(window, BUTTON_RECORD, down); }

void ShowPauseButton(HWND window, int down) { ShowMainButton(window, BUTTON_PAUSE, down); }

void TellAnalysisProgramFileClosed(HWND window) { PokeAnalysisProgram(window, "**", "acqplay"); }

}  // namespace

void InstallMainWindowNotices() {
  // Both tables are filled by position, so the order here must match the order of their members.
  gConfigurationFileNotices = {ReadShortcuts, SaveShortcuts, ResetAcousticMonitorRunState};
  gWindowNotices = {SetUpDisplayForRun, ShowRecordButton, ShowPauseButton, ResetButtonStates,
                    TellAnalysisProgramFileClosed, ReleasePlayButton};
}
