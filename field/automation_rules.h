// Platform-free rules of the control output, digital-input label and playlist delay dialogs,
// and the paths where the analysis program is looked for.
#pragma once
#include <cstddef>
#include <cstdint>

// The boxes and radio buttons of the control output dialog.
struct CtrlOutBoxes {
  bool NiDaqmxDo;       // "NI-DAQmx DO:"
  bool TriggerState;    // "trigger state (TRG)"; false: "file saving state"
  bool AppendFileName;  // "append current filename"
  bool AppendChannel;   // "append channel number"
  bool ActiveLow;       // "active low"
  bool AnyTrigger;      // "any trigger"
};
CtrlOutBoxes CtrlOutBoxesFromFlags(int32_t flags);
int32_t CtrlOutFlagsFromBoxes(const CtrlOutBoxes& boxes);

// "TRG out :" lists "any channel" and the eight channels, or with "any trigger" the trigger
// sources 10..65, whose labels are strings 28..83.
constexpr int CTRL_OUT_CHANNEL_ENTRIES = 9;
constexpr int CTRL_OUT_TRIGGER_ENTRIES = 56;
constexpr int CTRL_OUT_TRIGGER_TEXT_FIRST = 28;
// The entry shown for a stored mode: without "any trigger" a mode that names no channel entry
// becomes channel 1; with it the mode stays (an index past the list selects nothing).
int32_t ShownTriggerOutMode(int32_t mode, int32_t flags);
// The time program 0..7 of "TRG out :" entries 17..24, else -1.
int TimeProgramOfTriggerOutEntry(int entry);

// Longest playlist pause kept, s: the pause becomes a timer period in whole milliseconds.
constexpr double MAX_PLAYLIST_DELAY_SECONDS = 1e6;
// The delay dialog's OK: both values made non-negative, then the smaller one first.
void NormalizePlaylistDelays(float* dt1, float* dt2);
// Reads the two typed values (a comma counts as a point; a text without a number keeps that
// value), caps them at MAX_PLAYLIST_DELAY_SECONDS and applies NormalizePlaylistDelays.
void ReadPlaylistDelays(const char* first, const char* second, float* dt1, float* dt2);

// Where the analysis program is installed, relative to the parent of the program folder.
constexpr char ANALYSIS_LITE_PATH[] = "Quibra Lite\\QuibraLite.exe";
constexpr char ANALYSIS_PRO_PATH[] = "Quibra Pro\\QUIBRA32.exe";
// The program folder without its trailing backslashes, cut to its parent (which keeps its
// backslash), followed by relative. 0 and an empty path when the folder has no parent or the
// result does not fit.
int BuildAnalysisProgramPath(const char* programFolder, const char* relative, char* path,
                             size_t size);
