// The dXML record into the recordings: the record window opened with the right number of
// records, the save after a recording's close (and from the window), and its title.
#include <windows.h>

#include <string>

#include "common/main_window_handle.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/trigger.h"
#include "engine/wav_recording.h"
#include "field/dxml_records.h"
#include "field/dxml_windows.h"
#include "field/field_windows.h"
#include "field/shapefiles.h"
#include "resources/dxml_ids.h"
#include "settings/configuration.h"
#include "settings/program_title.h"
#include "settings/settings_blocks.h"

namespace {

// Read afresh at each use, because destroying the window clears the stored handle in the middle of
// a function.
HWND RecordWindow() { return static_cast<HWND>(gDxml.RecordWindow); }

}  // namespace

// The records are brought to the wanted number first. A window left open over unchanged records is
// kept, and a new one is created only when none is left.
void OpenDxmlRecordWindow(HWND mainWindow) {
  if (!HasDxmlFlag(DxmlFlags::ENABLED)) return;
  // New records: what the open window shows belongs to none of them.
  if (RebuildDxmlRecords(CountDxmlRecordsWanted())) CloseDxmlRecordWindow();
  if (!RecordWindow())
    CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_DXML_RECORD), mainWindow, DxmlRecordDlgProc, 0);
}

void CloseDxmlRecordWindow() {
  if (RecordWindow()) DestroyWindow(RecordWindow());
  gDxml.RecordWindow = nullptr;
}

// Builds the window from scratch, which also loads the field structure again. With dXML switched
// off it only closes.
void ReopenDxmlRecordWindow(HWND parent) {
  CloseDxmlRecordWindow();
  OpenDxmlRecordWindow(parent);
}

// Returns 1 also when there is nothing to save (dXML off or no chunk yet), so 0 means a real
// failure.
int SaveDxmlRecord(int channel) {
  if (!HasDxmlFlag(DxmlFlags::ENABLED) || !GetDxmlChunk()) return 1;
  if (channel < 0 || channel >= CHANNEL_COUNT) return 0;
  const ChannelState& state = gChannelStates[channel];
  // Quiet: a close runs inside a block, where no box may wait for a click; the title tells.
  if (RecordWindow() && !CommitDxmlEntries(RecordWindow(), true)) {
    ShowDxmlSaveResult(state.FilePath, false);
    return 0;
  }
  // Taken after the commit, so the chunk holds what the window's rows show now.
  const std::string chunk = DxmlChunkForChannel(channel);
  if (!WriteDxmlChunkIntoRecording(state.FilePath, state.ClosedFileBytes, chunk)) {
    ShowDxmlSaveResult(state.FilePath, false);
    return 0;
  }
  // The sidecar follows only a successful write, so it isn't renewed for a recording that refused
  // the chunk.
  if (HasDxmlFlag(DxmlFlags::SIDECAR)) WriteDxmlSidecar(state.FilePath, chunk);
  ShowDxmlSaveResult(state.FilePath, true);
  return 1;
}

// The commit here may show a box, since the user asked for the save. SaveDxmlRecord then commits
// once more, quietly, and reports through the window's title.
void SaveDxmlRecordCommand(HWND window) {
  CommitDxmlEntries(window, false);
  const int channel = gClosingChannel;
  if (channel < 0 || channel >= CHANNEL_COUNT) {
    MessageBoxA(window, "Saving dXML data is impossible until at least one .wav file has been recorded!", gProgramTitle,
                MB_OK | MB_ICONWARNING);
  } else if (gChannelStates[channel].RecordingOpen) {
    MessageBoxA(window,
                "Saving dXML data is not possible while a .wav file is being recorded. The current data set will be "
                "saved automatically once the current file is closed.",
                gProgramTitle, MB_OK | MB_ICONWARNING);
  } else {
    SaveDxmlRecord(channel);
    RewriteDbfDxmlFields();
    // AutoTransfer counts channels from 1, so channel 0 matches the value 1.
    if (gConfig.AutoTransfer == channel + 1 || gAutoTransferAllChannels) {
      OpenFileInQuibra(gMainWindow, gChannelStates[channel].FilePath);
      if (gConfig.AutoTransferWait) gTriggeringDisabled = 1;
    }
    if (HasDxmlFlag(DxmlFlags::RESET_AFTER_SAVE) && RecordWindow()) {
      ClearDxmlRecordEntries(RecordWindow());
      // Without this commit only the rows would be blank, and the stored record would still carry
      // the old values into the next file.
      CommitDxmlEntries(RecordWindow(), false);
    }
  }
  // Reached from all three branches, so the command ends the wait for input even when nothing
  // could be saved.
  if (RecordWindow() && HasDxmlFlag(DxmlFlags::WAIT_FOR_INPUT) && gDxml.WaitingForInput == 1) {
    gDxml.WaitingForInput = 0;
    gDisplayFrozen = 0;
  }
}
