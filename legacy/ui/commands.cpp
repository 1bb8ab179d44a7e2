/*
 * Carries out the main window's menu commands. HandleMenuCommand offers an id to each command
 * group in turn until one reports it as handled. Most cases call into the engine or open a dialog;
 * the rest flip an option and repaint. Replacing the configuration is the delicate case, as it
 * needs a stopped run and has to keep that run's file numbers.
 */
#include "legacy/ui/commands.h"

#include "legacy/common/program_windows.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/log_comment_state.h"
#include "legacy/engine/log_comments.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/recording_files.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/pending.h"
#include "legacy/ui/about_box.h"
#include "legacy/ui/command_rules.h"
#include "legacy/ui/configuration_dialog.h"
#include "legacy/ui/file_name_dialogs.h"
#include "legacy/ui/log_comment_dialog.h"
#include "legacy/ui/main_window.h"
#include "legacy/ui/menu_marks.h"
#include "legacy/ui/shortcuts.h"
#include "legacy/ui/road_hooks_windows.h"
#include "legacy/ui/dde_client.h"
#include "resources/ines/resource.h"

namespace {

constexpr uint8_t ALL_CHANNELS_ON = 8;

// These options store 0 or 8, not 0 or 1. A nonzero value of any size counts as on and goes to 0.
uint8_t FlipEight(uint8_t value) { return value ? 0 : ALL_CHANNELS_ON; }

void WriteLogComment(HWND window) {
  ShowLogCommentDialog(window);
  // The dialog reports through gCommentPending; if it is not set, neither the logs nor the WAV
  // comment are written.
  if (!gCommentPending) return;
  WriteCommentToLogs(0);
  WriteWavComment(0);
}

void RunRecordingLevelControl() {
  char command[128];
  // The command line comes from the string table. LoadStringA returns 0 if the string is missing,
  // and then nothing is started.
  if (LoadStringA(gInstance, IDS_RECORDING_LEVEL_COMMAND, command, sizeof command) > 0)
    gRunCommandLine(command, SW_SHOWNORMAL);
}

// A Reset or Open replaces the whole configuration, devices and channels too, which a run must
// not see change under it: the run stops first, closing and logging its recordings. Its file
// numbers don't go back afterwards, or the next run would overwrite this one's recordings.
struct StoppedRun {
  bool Stopped;
  int32_t FileNumbers[CHANNEL_COUNT];
};

StoppedRun StopRunBeforeNewConfiguration(HWND window) {
  // The run state is noted before the stop, which ends the run. The file numbers are read after
  // it, so they include whatever the stop changed.
  StoppedRun run{gMonitoring != 0, {}};
  if (run.Stopped) StopMonitoring(window, 0);
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) run.FileNumbers[channel] = gConfig.FileNumber[channel];
  return run;
}

void KeepStoppedRunFileNumbers(const StoppedRun& run) {
  if (!run.Stopped) return;
  // The higher number wins for each channel: after a run that reached 40, a loaded 12 becomes 40
  // while a loaded 57 stays. If no run was stopped, the loaded numbers stand as they are.
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (gConfig.FileNumber[channel] < run.FileNumbers[channel]) gConfig.FileNumber[channel] = run.FileNumbers[channel];
}

bool HandleConfigurationFileCommand(int id, HWND window) {
  switch (id) {
    case IDM_OPEN_CONFIGURATION: {
      const StoppedRun run = StopRunBeforeNewConfiguration(window);
      ApplyConfigurationDefaults(&gConfig);
      OpenConfiguration(window);
      // Has to follow both the defaults and the loaded file, since either would overwrite the
      // numbers it raises.
      KeepStoppedRunFileNumbers(run);
      // The two autostart items toggle from their marks: they must show the new values, and
      // the other marks and the LOG-Files items those of the new settings.
      UpdateAutostartChecks(window);
      RepaintMainWindow(window);
      return true;
    }
    case IDM_SAVE_CONFIGURATION:
      SaveConfiguration(window);
      return true;
    case IDM_SAVE_CONFIGURATION_AS:
      SaveConfigurationAs(window);
      // The caption is set again after the save, because the configuration may now have another
      // file name.
      SetConfigurationCaption(window);
      return true;
    case IDM_RESET_CONFIGURATION: {
      const StoppedRun run = StopRunBeforeNewConfiguration(window);
      ApplyConfigurationDefaults(&gConfig);
      KeepStoppedRunFileNumbers(run);
      UpdateAutostartChecks(window);
      RepaintMainWindow(window);
      return true;
    }
  }
  return false;
}

// Options that the menu only flips; the repaint sets their marks.
bool HandleFlipCommand(int id, HWND window) {
  switch (id) {
    case IDM_RESET_BUTTONS:
      gResetButtonsOnStop = !gResetButtonsOnStop;
      break;
    case IDM_AUTOTRANSFER_ALL:
      gAutoTransferAllChannels = FlipEight(gAutoTransferAllChannels);
      break;
    case IDM_MULTICHANNEL_MODE:
      gMultichannelSoundcardChannels = FlipEight(gMultichannelSoundcardChannels);
      break;
    case IDM_NO_WAVE_FORMAT_EXTENSIBLE:
      gNoWaveFormatExtensible = !gNoWaveFormatExtensible;
      break;
    case IDM_WLZ_PLAYER_MODE:
      gWlzPlayerMode = FlipEight(gWlzPlayerMode);
      break;
    case IDM_TRACK_FREQUENCY:
      // A nonzero setting goes to 0 and then to 1, so this item switches between no readout and
      // the tracked peak.
      gTrackFrequency = !gTrackFrequency;
      break;
    default:
      return false;
  }
  // Reached only when one of the cases above matched; other ids leave through the default without
  // a repaint.
  RepaintMainWindow(window);
  return true;
}

using CommandGroup = bool (*)(int id, HWND window);
// Tried from left to right. An id handled by one group never reaches the next, so the order
// matters if two groups accept the same id.
constexpr CommandGroup COMMAND_GROUPS[] = {HandleMonitoringCommand, HandleOptionCommand,
                                           HandleDisplayCommand, HandlePlayCommand};

}  // namespace

bool HandleMonitoringCommand(int id, HWND window) {
  switch (id) {
    case IDM_START:
      StartMonitoring(window);
      ShowRoadReports(window);
      return true;
    case IDM_STOP:
      StopMonitoring(window, 0);
      return true;
    case IDM_PAUSE:
      TogglePauseMonitoring(window);
      return true;
    case IDM_START_STOP:
      // One item serves both directions, so the running state decides. The reports are shown after
      // either, once the call has returned.
      if (gMonitoring)
        StopMonitoring(window, 0);
      else
        StartMonitoring(window);
      ShowRoadReports(window);
      return true;
    case IDM_FREEZE_DISPLAY:
      gDisplayFrozen = !gDisplayFrozen;
      return true;
    case IDM_LOG_COMMENT:
      WriteLogComment(window);
      return true;
    case IDM_TRANSFER_LAST_FILE:
      PokeAnalysisProgram(window, gPromptFilePath, "openfile");
      return true;
    case IDM_AUTOSTART:
      ToggleAutostartItem(window, IDM_AUTOSTART, &gAutoStart, "bAutoStart");
      return true;
    case IDM_SHUTDOWN_TIME:
      ShowShutdownTimeDialog(window);
      return true;
  }
  return false;
}

bool HandleOptionCommand(int id, HWND window) {
  // Both helpers return false for ids they do not know, which lets the search go on below.
  if (HandleConfigurationFileCommand(id, window) || HandleFlipCommand(id, window)) return true;
  if (id >= IDM_LOG_FILE_FIRST && id <= IDM_LOG_FILE_LAST) {
    // Only the items of real channels open a LOG file.
    const int channel = GetLogFileCommandChannel(id);
    // An item without a real channel opens nothing but still counts as handled, so the id is not
    // offered to the later groups.
    if (channel >= 0) ShowTextFileInNotepad(GetChannelLogPath(channel).c_str());
    return true;
  }
  switch (id) {
    case IDM_CONFIGURATION:
      ShowConfigurationDialog(window);
      RepaintMainWindow(window);
      return true;
    case IDM_FILE_NAMING:
      ShowFileNameOptionsDialog(window);
      return true;
    case IDM_RECORDING_LEVEL:
      RunRecordingLevelControl();
      return true;
    case IDM_SHORTCUTS:
      ShowShortcutsDialog(window);
      return true;
    case IDM_HELP:
      OpenHelpContext(window, 0);
      return true;
    case IDM_ABOUT:
      ShowAboutBox(window);
      return true;
  }
  return false;
}

void HandleMenuCommand(int command, LPARAM, HWND window) {
  // In a WM_COMMAND parameter the id is the low word; the high word tells a menu from an
  // accelerator and must not take part in the comparison.
  const int id = LOWORD(command);
  // An id that no group accepts is ignored without a message.
  for (CommandGroup group : COMMAND_GROUPS)
    if (group(id, window)) return;
}
