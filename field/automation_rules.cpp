/*
 * Converts between the stored control-output flag word and its dialog boxes, maps list entries to
 * modes and time programs, orders playlist delays and builds the analysis program's path. Nothing
 * is remembered between calls: results go back by return value or through the caller's pointers.
 */
#include "field/automation_rules.h"

#include <cstdio>
#include <cstring>

#include "settings/configuration_edit.h"
#include "settings/settings_blocks.h"

CtrlOutBoxes CtrlOutBoxesFromFlags(int32_t flags) {
  CtrlOutBoxes boxes;
  boxes.NiDaqmxDo = (flags & CtrlOutFlags::NIDAQMX_DO) != 0;
  boxes.TriggerState = (flags & CtrlOutFlags::TRIGGER_STATE) != 0;
  boxes.AppendFileName = (flags & CtrlOutFlags::APPEND_FILE_NAME) != 0;
  boxes.AppendChannel = (flags & CtrlOutFlags::APPEND_CHANNEL) != 0;
  boxes.ActiveLow = (flags & CtrlOutFlags::ACTIVE_LOW) != 0;
  boxes.AnyTrigger = (flags & CtrlOutFlags::ANY_TRIGGER) != 0;
  return boxes;
}

// Starts from zero, so a stored bit that has no box here does not survive the way through the
// boxes and back.
int32_t CtrlOutFlagsFromBoxes(const CtrlOutBoxes& boxes) {
  int32_t flags = 0;
  if (boxes.NiDaqmxDo) flags |= CtrlOutFlags::NIDAQMX_DO;
  if (boxes.TriggerState) flags |= CtrlOutFlags::TRIGGER_STATE;
  if (boxes.AppendFileName) flags |= CtrlOutFlags::APPEND_FILE_NAME;
  if (boxes.AppendChannel) flags |= CtrlOutFlags::APPEND_CHANNEL;
  if (boxes.ActiveLow) flags |= CtrlOutFlags::ACTIVE_LOW;
  if (boxes.AnyTrigger) flags |= CtrlOutFlags::ANY_TRIGGER;
  return flags;
}

int32_t ShownTriggerOutMode(int32_t mode, int32_t flags) {
  if (flags & CtrlOutFlags::ANY_TRIGGER) return mode;
  // Without "any trigger", 0..8 stay and the rest becomes 1: a mode of 12 shows channel 1.
  return mode >= 0 && mode < CTRL_OUT_CHANNEL_ENTRIES ? mode : 1;
}

int TimeProgramOfTriggerOutEntry(int entry) {
  return entry >= 17 && entry <= 24 ? entry - 17 : -1;
}

void NormalizePlaylistDelays(float* dt1, float* dt2) {
  if (*dt1 < 0) *dt1 = -*dt1;
  if (*dt2 < 0) *dt2 = -*dt2;
  if (*dt2 < *dt1) {
    // Signs go first, so -5 and 2 become 5 and 2, then 2 and 5.
    const float first = *dt1;
    *dt1 = *dt2;
    *dt2 = first;
  }
}

namespace {

void ReadDelay(const char* text, float* seconds) {
  double value = 0;
  if (!ReadFieldNumber(text, &value)) return;
  // Both signs are capped, because the sign is dropped only afterwards: -2e6 becomes -1e6, then
  // 1e6.
  if (value > MAX_PLAYLIST_DELAY_SECONDS) value = MAX_PLAYLIST_DELAY_SECONDS;
  if (value < -MAX_PLAYLIST_DELAY_SECONDS) value = -MAX_PLAYLIST_DELAY_SECONDS;
  *seconds = static_cast<float>(value);
}

}  // namespace

void ReadPlaylistDelays(const char* first, const char* second, float* dt1, float* dt2) {
  ReadDelay(first, dt1);
  ReadDelay(second, dt2);
  NormalizePlaylistDelays(dt1, dt2);
}

int BuildAnalysisProgramPath(const char* programFolder, const char* relative, char* path,
                             size_t size) {
  if (size == 0) return 0;
  path[0] = '\0';
  size_t length = programFolder ? std::strlen(programFolder) : 0;
  while (length > 0 && programFolder[length - 1] == '\\') --length;
  while (length > 0 && programFolder[length - 1] != '\\') --length;
  // "C:\Apps\Prog\" is cut to "C:\Apps\"; "C:\" loses its backslash, finds no other and ends here.
  if (length == 0) return 0;  // no folder above the program's
  const int written = std::snprintf(path, size, "%.*s%s", static_cast<int>(length),
                                    programFolder, relative);
  // snprintf returns the length it needed, so a result of size or more means a cut path, which is
  // emptied.
  if (written < 0 || static_cast<size_t>(written) >= size) {
    path[0] = '\0';
    return 0;
  }
  return 1;
}
