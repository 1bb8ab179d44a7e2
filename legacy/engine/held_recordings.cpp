/*
 * Keeps closed recordings in a first-in, first-out list until their names are settled, then pays
 * what their close still owes. Block processing finds an entry by channel and path to mark a
 * hand-over or to drop it. A rename moves the file first and then updates the places that hold the
 * old name, so a failed move leaves them all untouched.
 */
#include "legacy/engine/held_recordings.h"

#include <cctype>
#include <cstring>
#include <deque>

#include "legacy/common/file_access.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/configuration.h"

namespace {

std::deque<HeldRecording> gHeld;

std::string NameOf(const std::string& path) { return path.substr(GetFileNameOffset(path.c_str())); }

// The last mention of the old name in text becomes the new name.
void ReplaceLastName(std::string* text, const std::string& oldName, const std::string& newName) {
  // Searched from the end because the same text may stand earlier, for instance as part of a
  // folder name.
  const size_t at = text->rfind(oldName);
  if (at != std::string::npos) text->replace(at, oldName.size(), newName);
}

}  // namespace

bool HoldRecordingForPrompt(int channel, const char* path) {
  if (gHeld.size() >= MAX_HELD_RECORDINGS || !path[0]) return false;
  HeldRecording record;
  record.Channel = channel;
  record.Path = path;
  gHeld.push_back(record);
  return true;
}

// The pointer leads into the list itself, so changes through it stick. It must not be used after
// an entry is dropped, taken or cleared.
HeldRecording* FindHeldRecording(int channel, const char* path) {
  for (auto it = gHeld.rbegin(); it != gHeld.rend(); ++it)
    if (it->Channel == channel && it->Path == path) return &*it;
  return nullptr;
}

void DropHeldRecording(int channel, const char* path) {
  for (auto it = gHeld.begin(); it != gHeld.end(); ++it)
    if (it->Channel == channel && it->Path == path) {
      gHeld.erase(it);
      return;
    }
}

size_t CountHeldRecordings() { return gHeld.size(); }

bool TakeHeldRecording(HeldRecording* record) {
  if (gHeld.empty()) return false;
  *record = gHeld.front();
  gHeld.pop_front();
  return true;
}

void ClearHeldRecordings() { gHeld.clear(); }

bool IsRecordingFileName(const char* name) {
  bool onlyDots = true;
  for (const char* p = name; *p; ++p) {
    // Unsigned, so that bytes above 127 aren't negative and taken for control characters by the
    // test below.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || std::strchr("\\/:*?\"<>|", c)) return false;
    if (c != '.' && c != ' ') onlyDots = false;
  }
  // "..." and the empty name are refused, while "a." passes.
  return name[0] && !onlyDots;
}

bool RenameHeldRecording(HeldRecording* record, const std::string& newPath) {
  const std::string oldPath = record->Path;
  if (newPath == oldPath) return true;
  const std::string newName = NameOf(newPath);
  // The folder parts must match exactly, so a recording can't be moved elsewhere by its new name.
  if (!IsRecordingFileName(newName.c_str()) || newPath.substr(0, newPath.size() - newName.size()) !=
                                                    oldPath.substr(0, oldPath.size() - NameOf(oldPath).size()))
    return false;
  // A file of the new name is never replaced; a name that differs only in case is the same file
  // on Windows, which the move then simply renames.
  const bool sameFileOtherCase = newPath.size() == oldPath.size() &&
                                 [&] {
                                   for (size_t i = 0; i < newPath.size(); ++i)
                                     if (std::tolower(static_cast<unsigned char>(newPath[i])) !=
                                         std::tolower(static_cast<unsigned char>(oldPath[i])))
                                       return false;
                                   return true;
                                 }();
  if (!sameFileOtherCase && DataFileExists(newPath.c_str())) return false;
  if (!RenameDataFile(oldPath.c_str(), newPath.c_str())) return false;

  const std::string oldName = NameOf(oldPath);
  ChannelState& state = gChannels[record->Channel % CHANNEL_COUNT];
  // The channel may have opened another recording meanwhile; its path and LOG text then belong to
  // that one and stay.
  if (oldPath == state.FilePath) {
    CopyText(state.FilePath, sizeof state.FilePath, newPath.c_str());
    // The LOG text is the recording's own until the channel opens its next one.
    std::string log = gChannelLogText[record->Channel % CHANNEL_COUNT];
    ReplaceLastName(&log, oldName, newName);
    CopyText(gChannelLogText[record->Channel % CHANNEL_COUNT], CHANNEL_LOG_TEXT_SIZE, log.c_str());
  }
  if (oldPath == gPromptFilePath) CopyText(gPromptFilePath, sizeof gPromptFilePath, newPath.c_str());
  ReplaceLastName(&record->LogLine, oldName, newName);
  record->Path = newPath;
  return true;
}

void FinishHeldRecording(void* window, const HeldRecording& record) {
  // The LOG line is written before the hand-over, and both use the name a rename has left in the
  // record.
  if (record.LogHeld) WriteLogLine(record.Channel, record.LogLine.c_str());
  if (record.TransferHeld) {
    gRoadHooks.TransferToAnalysisProgram(window, record.Path.c_str());
    if (gConfig.AutoTransferWait) gAwaitingHandshake = 1;
  }
}

void FinishAllHeldRecordings(void* window) {
  // Each record is taken off the list before it is finished, so none is finished twice.
  for (HeldRecording record; TakeHeldRecording(&record);) FinishHeldRecording(window, record);
}
