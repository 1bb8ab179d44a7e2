// The Windows services around opening and closing a recording: call lists, control output,
// file numbers, dXML record, echo playback, auto transfer and the file-name prompt.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "analysis/call_log.h"
#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/call_lists.h"
#include "settings/channel_list.h"
#include "engine/channel_state.h"
#include "engine/recording_tools.h"
#include "engine/trigger.h"
#include "engine/wav_recording.h"
#include "field/dxml_records.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "playback/playback_services.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "ui/file_prompt.h"
#include "engine/list_export.h"
#include "ui/status_window.h"
#include "engine/file_numbers.h"
#include "analysis/detected_calls_window.h"
#include "engine/control_output_windows.h"
#include "settings/program_title.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

namespace {

constexpr uint32_t CALL_LOG_ON = CallFlags::MEASUREMENTS_ON | CallFlags::CLASSIFY;
constexpr uint32_t CONTROL_OUTPUT_FOLLOWS_TRIGGER = 2;
constexpr int USV_LIST_ID = 1145;

// Both bits must be set; measurements without classification, or the reverse, count as off.
bool CallLogOn() { return (static_cast<uint32_t>(gCallSettings.Flags) & CALL_LOG_ON) == CALL_LOG_ON; }
// With the follow-trigger bit clear, the control output goes on when a recording opens and off
// when a kept one closes.
bool ControlOutputShowsFile() { return !(static_cast<uint32_t>(gControlOutputFlags) & CONTROL_OUTPUT_FOLLOWS_TRIGGER); }

// Prepares the call log and lists for the new file, so that class names and per-file entries of
// the previous recording do not run into this one.
void WindowsRecordingOpened(int channel) {
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  if (CallLogOn()) {
    if (gDetectedCallsReady == 1) AddRecordingCallLogRow(channel, gChannelStates[channel].FilePath);
    if (flags & CallFlags::CLASS_NAMES_IN_FILE_NAME)
      ClearCallListColumn(gDetectedCallsWindow, channel, GetCurrentFileColumn());
    if (flags & CallFlags::LOG_PER_FILE) ClearCallListColumn(gDetectedCallsWindow, channel, 1);
  }
  if (ControlOutputShowsFile()) RunControlOutputAction(channel, 1);
  // A failed save of the file number does not stop the recording; it only raises an alert, and
  // only while the status window is enabled.
  if (!SaveFileNumber(channel) && gStatusEnabled) AddStatusAlert("FileNumber");
}

void WindowsEmptyRecordingRemoved(int channel) {
  RemoveRecordingFromTrackLog(gChannelStates[channel].FilePath);
  // Saves the number again, since the removed file no longer belongs to the sequence of
  // recordings.
  SaveFileNumber(channel);
}

// The class text of the channel's current-file column names the recording.
void RenameByDetectedClass(int channel) {
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  char classText[DETECTED_CLASSES_TEXT_SIZE] = "";
  const int column = GetCurrentFileColumn();
  if (flags & CallFlags::SINGLE_CLASS_NAME) FindMostFrequentListRow(gDetectedCallsWindow, channel, column, classText);
  else ListDetectedClasses(gDetectedCallsWindow, ChannelToActivePosition(channel), column, classText);
  // No class text, or just "?", gives no usable name: the file keeps its name and the column is
  // left as it is.
  if (!classText[0] || std::strcmp(classText, "?") == 0) return;
  char newPath[LAST_CLOSED_FILE_SIZE];
  std::snprintf(newPath, sizeof newPath, "%s", gChannelStates[channel].FilePath);
  if (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::CLASS_NAME_SUFFIX) InsertBeforeExtension(newPath, classText);
  else PrefixFileName(newPath, classText);
  if (RenameRecording(channel, gChannelStates[channel].FilePath, newPath)) {
    // The automatic hand-over later takes its path from gLastClosedFile, so this copy must follow
    // the rename too.
    std::snprintf(gLastClosedFile, sizeof gLastClosedFile, "%s", newPath);
    // What follows the close (a save from the dXML window, the echo playback) finds the file
    // by its new name; its sidecar file goes with it.
    RenameDxmlSidecar(gChannelStates[channel].FilePath, newPath);
    std::snprintf(gChannelStates[channel].FilePath, sizeof gChannelStates[channel].FilePath, "%s", newPath);
  }
  // Runs even when the rename failed, so the classes of this file are not counted for the next
  // one.
  ClearCallListColumn(gDetectedCallsWindow, channel, column);
}

// The USV monitoring list beside the recording: its path without the extension +
// "_usv_stat.txt".
void ExportUsvStatistics(int channel) {
  HWND list = gUsvWindow ? GetDlgItem(gUsvWindow, USV_LIST_ID) : nullptr;
  if (!list) return;
  // The 16 extra bytes hold the 13 characters of the suffix and the terminator, even when the
  // recording's path has no extension to cut.
  char path[CHANNEL_PATH_SIZE + 16];
  std::snprintf(path, sizeof path, "%s", gChannelStates[channel].FilePath);
  char* dot = std::strrchr(path, '.');
  // A dot followed by a backslash belongs to a folder name, as in "C:\rec.d\file", and must not be
  // cut.
  if (dot && !std::strchr(dot, '\\')) *dot = 0;
  std::strcat(path, "_usv_stat.txt");
  ExportListViewText(gMainWindow, list, 1, 1, path);
}

// Runs the follow-up work of a closed recording, in an order that matters: the dXML record and the
// call log row are written first, then the file may be renamed, and playback and hand-over come
// last so that they use the final path. When the user is to be asked for a name, the dXML save and
// the hand-over are left out here.
void WindowsRecordingClosed(int channel, int interactive) {
  ChannelState& s = gChannelStates[channel];
  const bool prompting = interactive && gFileNameSettings.PromptForFilename;
  if (!prompting && (static_cast<uint32_t>(gDxmlFlags) & DxmlFlags::ENABLED)) SaveDxmlRecord(channel);

  if (CallLogOn()) {
    // A row of -1 stands for no log row, either because the list is not ready or because none was
    // found; the renaming below is still tried.
    const int row = gDetectedCallsReady == 1 ? GetRecordingCallLogRow(channel) : -1;
    if (row >= 0) {
      SummarizeCallLogRowAt(gDetectedCallsWindow, channel, row);
      SetCallLogDurationAt(gDetectedCallsWindow, channel, row, s.FilePath);
      WriteCallLogRow(channel, row);
    }
    if (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::CLASS_NAMES_IN_FILE_NAME) RenameByDetectedClass(channel);
  }

  // With automatic start on, the channel's current file number also goes into the configuration
  // file under a key such as "filenumber0".
  if (gAutoStart) {
    char key[32], value[32];
    std::snprintf(key, sizeof key, "filenumber%d", channel);
    std::snprintf(value, sizeof value, "%li", static_cast<long>(gConfig.FileNumber[channel]));
    WriteIniFileValue(gConfigPath, "Configuration", key, value);
  }

  // Plays the last recorded channel, which need not be the one being closed; its path is read
  // after any rename above.
  if (gPlayModeSettings.Echo && gLastRecordedChannel >= 0 && gLastRecordedChannel < CHANNEL_COUNT) {
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", gChannelStates[gLastRecordedChannel].FilePath);
    StartPlayback(gMainWindow, 0, 0);
  }

  // A recording counts as kept when it is long enough and its longest hit is long enough; a limit
  // of zero or less switches its test off. With MinDuration set and MinFileSamples at 25000, a
  // file of 20000 samples is not kept, and the output action is not run.
  const bool kept = (gConfig.MinDuration[channel] <= 0 || s.MinFileSamples <= s.SamplesWritten) &&
                    (s.MinSyllableSamples < 1 || s.MinSyllableSamples <= s.MaxHitSamples);
  if (ControlOutputShowsFile() && kept) RunControlOutputAction(channel, 0);

  if (!prompting) {
    // AutoTransfer counts channels from 1, so 1 selects channel 0, and 0 selects none.
    if (gConfig.AutoTransfer == channel + 1 || gAutoTransferAllChannels) {
      // A close runs inside a block: the hand-over (a DDE poke, maybe a program start and
      // waits) follows after the road.
      QueueAnalysisHandOver(gLastClosedFile);
      // Holds back triggering once the file is queued, when the configuration asks to wait for the
      // transfer.
      if (gConfig.AutoTransferWait) gTriggeringDisabled = 1;
    }
  } else {
    // Set before the prompt opens, so code that runs while it opens already sees the flag.
    gFilePromptOpen = 1;
    OpenFileNamePrompt(gMainWindow, channel);
  }

  if (gUsvMonitoring) {
    // The list is brought up to date first, because the export writes what the list shows.
    UpdateUsvList(channel);
    ExportUsvStatistics(channel);
  }
}

// Before the header is written: the recording counts in the status window.
void WindowsRecordingClosing(int channel, double seconds) {
  // Both the duration and the file count are skipped while the status window is off, so recordings
  // closed in that time are not added by this hook.
  if (!gStatusEnabled) return;
  AddStatusDuration(channel, seconds);
  IncrementStatusFileCount(channel);
}

const char* WindowsProgramTitle() { return gProgramTitle; }

}  // namespace

// Must run before the first recording opens for these services to take part in it.
void InstallWindowsRecordingHooks() {
  gRecordingHooks.RecordingOpened = WindowsRecordingOpened;
  gRecordingHooks.EmptyRecordingRemoved = WindowsEmptyRecordingRemoved;
  gRecordingHooks.RecordingClosing = WindowsRecordingClosing;
  gRecordingHooks.RecordingClosed = WindowsRecordingClosed;
  gRecordingHooks.ProgramTitle = WindowsProgramTitle;
}
