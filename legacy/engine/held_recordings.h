// Recordings that wait for the file-name prompt. The prompt is a dialog and never opens inside
// the block road, so a closed recording that is to be prompted for is held here, with what its
// close still owes under the name it ends up with: its LOG line and its hand-over to the
// analysis program. Recording goes on meanwhile. Platform-free.
#pragma once
#include <cstddef>
#include <string>

#include "legacy/common/text_utils.h"

struct HeldRecording {
  int Channel = 0;
  std::string Path;
  std::string LogLine;  // written when the prompt is answered
  bool LogHeld = false;
  bool TransferHeld = false;
};

constexpr size_t MAX_HELD_RECORDINGS = 64;

// Holds the recording just closed at path; false when too many wait already (it is then
// finished at once, unprompted).
bool HoldRecordingForPrompt(int channel, const char* path);
// The latest held recording of the channel at path; null when none.
HeldRecording* FindHeldRecording(int channel, const char* path);
// The file went (too short to keep): nothing to prompt for.
void DropHeldRecording(int channel, const char* path);
size_t CountHeldRecordings();
// The oldest held recording, taken off the list; false when none waits.
bool TakeHeldRecording(HeldRecording* record);
// Empties the list without finishing anything.
void ClearHeldRecordings();

// Whether name can be the new name of a recording: not empty, none of the characters Windows
// refuses in a file name, not dots and blanks only.
bool IsRecordingFileName(const char* name);
// Moves the recording to newPath in its folder. False, and nothing changed, when the new name
// can't be, a file of that name exists or the move fails. On success everything that names
// the recording follows: the channel's recording path (the "handshake" comparison, a pending
// comment's label, the echo and play of the last file), the path the transfer command hands
// over, the channel's LOG text and the held LOG line.
bool RenameHeldRecording(HeldRecording* record, const std::string& newPath);
// What the close still owes: the LOG line, then the hand-over under the recording's path.
void FinishHeldRecording(void* window, const HeldRecording& record);
// Every waiting recording is finished under its name (the prompt is off, or the program ends).
void FinishAllHeldRecordings(void* window);
