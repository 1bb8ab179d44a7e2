/*
 * Builds the text lines of the per-channel LOG files and appends them, opening and closing the
 * file for each write. The line writers all end in WriteLogLine, which picks the paths, keeps the
 * second "recent" file in step and reports failures once per run. Entries mostly begin with CR LF
 * instead of ending with it, so a later call can continue the same line. Comments pass through
 * shared globals: text, channel and sample positions must be set before the logs and labels are
 * written. Notes wait in a queue without duplicates until they are written to the active channels.
 */
#include "engine/log_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings/channel_list.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/time_stamps.h"
#include "engine/channel_state.h"
#include "engine/device_notes.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/file_name_insertion.h"
#include "engine/labels.h"
#include "engine/platform_hooks.h"
#include "engine/recording_io.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"

char gCommentText[COMMENT_TEXT_SIZE];
int32_t gCommentChannel;
int32_t gKeepCommentText;
// A reference into the settings block, not a copy: a change through either name is seen by both.
// gHideComment and gLogKeepOldFiles work the same way.
int32_t& gSaveCommentLabel = gCommentSettings.savelabel;
int32_t& gHideComment = gCommentSettings.hide;
// Sample counts at the moment of the comment. AddCommentLabels places its labels by these and not
// by the current counts, so they must be filled before it runs.
int32_t gCommentLabelPos[CHANNEL_COUNT];
int32_t gCommentConfirmed;
int32_t gTextModuleNumber;
int32_t& gLogKeepOldFiles = gDailyAlarm.LogFile_keepoldfiles;

namespace {

std::vector<std::string> gQueuedLogNotes;

// Appends as much of the text as fits; the buffer stays terminated.
void AppendText(char* to, size_t size, const char* text) {
  // The size must be at least 1. In a buffer of 8 that holds "abcde", 7 - 5 = 2 characters are
  // free, so adding "xyz" gives "abcdexy".
  size_t used = strnlen(to, size - 1);
  size_t length = strnlen(text, size - 1 - used);
  std::memcpy(to + used, text, length);
  to[used + length] = '\0';
}

// Notes counts channels from 1, so a value of 3 means channel index 2 and 0 matches no channel.
// The LOG writers refuse the matching channel.
bool IsVoiceNoteChannel(int channel) { return gConfig.Notes == channel + 1; }

bool IsFileInput(uint8_t type) { return type == WAV_FILE || type == WAV_FILE_FOLDER; }

// Binary mode keeps the CR LF in the text as it is. The result of fclose counts as well, because
// buffered bytes may reach the disk, and fail, only there.
bool AppendToFile(const char* path, const char* text) {
  FILE* file = std::fopen(path, "ab");
  if (!file) return false;
  const size_t length = std::strlen(text);
  const bool written = std::fwrite(text, 1, length, file) == length;
  return std::fclose(file) == 0 && written;
}

// Lines of an active channel that could not be written: the first of a run of them is told
// in the status window; once a line goes in again, the next failure is told again.
bool gLogWriteFailing[CHANNEL_COUNT];

void NoteLogWrite(int channel, bool written) {
  if (!gConfig.Active[channel]) return;
  // After a success, or during a run of failures, the flag merely takes over the outcome. Only the
  // first failure of a run gets past this to the alert.
  if (written || gLogWriteFailing[channel]) {
    gLogWriteFailing[channel] = !written;
    return;
  }
  gLogWriteFailing[channel] = true;
  if (gPlatformHooks.AddStatusAlert) gPlatformHooks.AddStatusAlert(LOG_WRITE_ALERT);
}

// A note of the device code ends in ';', which the LOG leaves out.
void AppendNoteInParentheses(char* text, char* note) {
  size_t length = std::strlen(note);
  // Cuts the last character in the caller's own buffer, whatever it is, so a note must come with
  // its closing ';'.
  if (length > 0) note[length - 1] = '\0';
  AppendText(text, LOG_LINE_SIZE, " (");
  AppendText(text, LOG_LINE_SIZE, note);
  AppendText(text, LOG_LINE_SIZE, ")");
}

}  // namespace

void BuildLogFilePath(int channel, char* path, int recent) {
  const FileNameSettings& naming = gFileNameSettings;
  std::snprintf(path, LOG_PATH_SIZE, "%s", gConfig.BaseDirectory);
  AppendSubfolderName(path);
  const char* name = gConfig.Name[channel];
  // A channel named "ch1" normally gets "ch1\ch1.log"; with either of these settings on, the
  // folder of its own is left out and the file is just "ch1.log".
  if (!naming.ratbatchmode && !naming.channelname) {
    AppendText(path, LOG_PATH_SIZE, name);
    AppendText(path, LOG_PATH_SIZE, "\\");
  }
  AppendText(path, LOG_PATH_SIZE, name);
  if (recent) AppendText(path, LOG_PATH_SIZE, RECENT_SUFFIX);
  AppendText(path, LOG_PATH_SIZE, ".log");
}

void RenameToRecentDated(const char* path) {
  char dated[LOG_PATH_SIZE];
  std::snprintf(dated, sizeof dated, "%s", path);
  // The recent suffix goes before the date is added, so the dated file carries the plain channel
  // name.
  TrimBeforeExtension(dated, static_cast<int>(std::strlen(RECENT_SUFFIX)));
  AddDateToFileName(dated);
  // Opening the file serves as the test that it exists; without one there is nothing to rename.
  FILE* source = std::fopen(path, "rb");
  if (!source) return;
  std::fclose(source);
  // An earlier copy of the same day stays: the next free "name date_2.log", "_3" ... is taken.
  char target[LOG_PATH_SIZE];
  std::snprintf(target, sizeof target, "%s", dated);
  const char* dot = std::strrchr(dated, '.');
  const char* slash = std::strrchr(dated, '\\');
  // A dot counts as the start of the extension only after the last backslash, so a dot in a folder
  // name does not split the path.
  const size_t stem = dot && (!slash || dot > slash) ? static_cast<size_t>(dot - dated) : std::strlen(dated);
  // Each round tests the name built in the round before. With "a.log" and "a_2.log" taken, n = 2
  // builds "a_2.log", n = 3 builds "a_3.log" and n = 4 finds that one free.
  for (int n = 2; n < 1000; ++n) {
    FILE* taken = std::fopen(target, "rb");
    if (!taken) break;
    std::fclose(taken);
    std::snprintf(target, sizeof target, "%.*s_%d%s", static_cast<int>(stem), dated, n, dated + stem);
  }
  std::rename(path, target);
}

void RetireRecentFile(const char* path) {
  if (gLogKeepOldFiles)
    RenameToRecentDated(path);
  else
    std::remove(path);
}

// With reset set, no text is written: the recent file is retired and the result is 0. A result of
// 1 says that the channel takes lines, not that the disk took this one; a failed write is told
// through NoteLogWrite.
int WriteLogLine(int channel, const char* text, int reset) {
  if (channel < 0 || channel >= CHANNEL_COUNT || IsVoiceNoteChannel(channel)) return 0;
  char path[LOG_PATH_SIZE];
  char recentPath[LOG_PATH_SIZE];
  BuildLogFilePath(channel, path, 0);
  BuildLogFilePath(channel, recentPath, 1);
  if (reset) {
    RetireRecentFile(recentPath);
    return 0;
  }
  bool written = AppendToFile(path, text);
  // The call stands before the &&, so the recent file gets its line even when the main file
  // failed, and either failure counts.
  if (gLogResetEnabled) written = AppendToFile(recentPath, text) && written;
  NoteLogWrite(channel, written);
  return 1;
}

int WriteLogLineMakingFolders(int channel, const char* text) {
  if (channel < 0 || channel >= CHANNEL_COUNT || IsVoiceNoteChannel(channel)) return 0;
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(channel, path, 0);
  // The recent file lies in the same folder, so making the folders for the main path serves both.
  MakeMissingFoldersBelow(gConfig.BaseDirectory, path);
  return WriteLogLine(channel, text, 0);
}

// Each part is added at the current end of the text, so the order of the calls sets the order in
// the line. The GPS hook is called without a test and must be set before the first stamp; the
// weather source is optional.
void FormatLogStamp(char* text) {
  FormatLocalDateTime(text, 1);
  ConvertDateFormat(gDateFormat, text);
  gPlatformHooks.FormatGpsPositionText(text + std::strlen(text));
  if (gWeatherTextSource) gWeatherTextSource(text + std::strlen(text));
}

int WriteLogEvent(int channel, const char* word) {
  char line[LOG_LINE_SIZE] = "\r\n";
  FormatLogStamp(line + 2);
  // No blank is put between stamp and word, so a separator has to come with the word. BlanksToTabs
  // then runs over the whole line, word included.
  AppendText(line, sizeof line, word);
  BlanksToTabs(line);
  return WriteLogLine(channel, line, 0);
}

void FormatMonitoringStartedLine(int device, int channel, const char* fileTime, char* text) {
  const DeviceState& state = gDeviceStates[device];
  const char* source = state.ConfigSlot < SLOT_COUNT ? gConfig.WavSourcePath[state.ConfigSlot] : "";
  // File input is stamped with the time passed in as fileTime instead of the current clock, and
  // gets none of the notes below.
  if (IsFileInput(state.DeviceType)) {
    std::snprintf(text, LOG_LINE_SIZE, "%s Monitoring_started_offline_from_file: %s", fileTime, source);
    BlanksToTabs(text);
    return;
  }
  FormatLogStamp(text);
  AppendText(text, LOG_LINE_SIZE, " Monitoring_started");
  char note[LOG_LINE_SIZE];
  if (state.DeviceType == DECIMATED) {
    // Emptied before the formatter runs, so that the note is a valid string even if nothing is put
    // into it. Decimation and filter notes each get their own parentheses.
    note[0] = '\0';
    FormatDecimationNote(device, note);
    AppendNoteInParentheses(text, note);
  }
  if (state.HighPassOn || state.CustomFilterOn) {
    note[0] = '\0';
    FormatInputFilterNote(device, gConfig.DeviceChannel[channel], note);
    AppendNoteInParentheses(text, note);
  }
  if (state.DeviceType == PLAYBACK) {
    AppendText(text, LOG_LINE_SIZE, "_from_playback.");
    AppendText(text, LOG_LINE_SIZE, source);
  }
  BlanksToTabs(text);
}

void WriteMonitoringStartedLines(int channel, const char* folder, const char* startedLine) {
  char line[LOG_LINE_SIZE];
  // startedLine goes last and without a line end; the next entry brings its own CR LF.
  WriteLogLine(channel, "\r\n\r\n", 0);
  std::snprintf(line, sizeof line, "%s\r\n", folder);
  WriteLogLine(channel, line, 0);
  WriteLogLine(channel, startedLine, 0);
}

void WriteBaseDirectorySwitchedLines(int channel) {
  char line[LOG_LINE_SIZE] = "\r\n\r\n";
  FormatLocalDateTime(line + 4, 1);
  ConvertDateFormat(gDateFormat, line + 4);
  AppendText(line, sizeof line, " ");
  // Converted before the sentence is added, so only the stamp is split into columns and the
  // sentence keeps its blanks.
  BlanksToTabs(line);
  AppendText(line, sizeof line,
             "Writing data to the external drive has failed! The Base directory has therefore been changed to "
             "MyDocuments");
  WriteLogLine(channel, line, 0);
  WriteLogLine(channel, "\r\n", 0);
  std::snprintf(line, sizeof line, "%s", gConfig.BaseDirectory);
  AppendSubfolderName(line);
  WriteLogLine(channel, line, 0);
}

void LogRecordingDuration(int channel, int interactive) {
  if (interactive && gFileNameSettings.PromptForFilename) return;
  const ChannelState& state = gChannelStates[channel];
  double samplesPerSecond = gConfig.SampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT];
  // SamplesWritten covers all interleaved channels here, so the rate is raised to match: 288000
  // samples of 2 channels at 48000 are 288000 / 96000 = 3.0 s.
  if (gMultichannelFile) samplesPerSecond *= gDeviceStates[state.DeviceIndex].AssignedCount;
  char duration[64];
  std::snprintf(duration, sizeof duration, "%.1f", samplesPerSecond > 0 ? state.SamplesWritten / samplesPerSecond : 0.0);
  ApplyDecimalSeparator(duration);
  char line[LOG_LINE_SIZE];
  std::snprintf(line, sizeof line, "%s\t%s s", gChannelLogText[channel], duration);
  WriteLogLine(channel, line, 0);
}

void WriteLogComment(const char* text) {
  char prefix[LOG_LINE_SIZE];
  // Stamp and sample positions are taken before any file is written, so the LOG line and the label
  // mark the moment of the call and not the end of the disk work.
  FormatLogStamp(prefix);
  for (int c = 0; c < CHANNEL_COUNT; ++c) gCommentLabelPos[c] = gChannelStates[c].SamplesWritten;
  std::snprintf(gCommentText, sizeof gCommentText, "%s", text);
  // The text comes from other programs: a line break or TAB in it would forge LOG lines or
  // columns.
  for (char* c = gCommentText; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = ' ';
  gCommentConfirmed = 1;
  WriteCommentToLogs(prefix);
  if (gSaveCommentLabel) AddCommentLabels();
}

void WriteCommentToLogs(const char* prefix) {
  char line[LOG_LINE_SIZE];
  std::snprintf(line, sizeof line, "\r\n%s ", prefix);
  // The comment text is written separately and after this, so its blanks do not become TABs.
  BlanksToTabs(line);
  auto write = [&line](int channel) {
    WriteLogLine(channel, line, 0);
    WriteLogLine(channel, gCommentText, 0);
  };
  // Values from 1 up name one channel, which is written even when inactive; 0 means all active
  // channels. Any other value writes nothing.
  if (gCommentChannel > 0 && gCommentChannel <= CHANNEL_COUNT) {
    write(gCommentChannel - 1);
  } else if (gCommentChannel == 0) {
    for (int c = 0; c < CHANNEL_COUNT; ++c)
      if (gConfig.Active[c]) write(c);
  }
  gCommentConfirmed = 1;
}

void AddCommentLabels() {
  char label[COMMENT_LABEL_LENGTH + 1];
  std::snprintf(label, sizeof label, "%.30s", gCommentText);
  auto add = [&label](int target) {
    const ChannelState& state = gChannelStates[target];
    if (!state.RecordingOpen) return;
    double position = gCommentLabelPos[target];
    if (gMultichannelFile) {
      // One file holds the device's channels interleaved.
      const int16_t count = gDeviceStates[state.DeviceIndex].AssignedCount;
      // A position of 144000 in a file of 3 channels is 48000 per channel; at 24000 samples per
      // second the label lands at 2 s.
      if (count > 0) position /= count;
    }
    const int32_t rate = gConfig.ActualSampleRate[gConfig.DeviceSlot[target] % SLOT_COUNT];
    if (rate <= 0) return;
    AddChannelLabel(target, position / rate, -1, label, 5);
  };
  if (gCommentChannel > 0 && gCommentChannel <= CHANNEL_COUNT) {
    // In a multichannel file a comment for one channel goes to the label list of channel index 0,
    // whichever channel was chosen.
    add(gMultichannelFile ? 0 : gCommentChannel - 1);
  } else if (gCommentChannel == 0) {
    for (int c = 0; c < CHANNEL_COUNT; ++c)
      if (gConfig.Active[c]) add(c);
  }
}

// A note's lines joined by one blank: a line break inside it would start a LOG line of its own.
void QueueLogNote(const char* text) {
  std::string line;
  // "a\r\nb\n" becomes "a b": the CR adds a blank, the LF finds one already there, and the blank
  // after b is removed at the end.
  for (const char* c = text; *c; ++c) {
    if (*c != '\r' && *c != '\n')
      line += *c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // A note equal to one still waiting is dropped; once the queue has been written the same text is
  // accepted again.
  for (const std::string& note : gQueuedLogNotes)
    if (note == line) return;
  gQueuedLogNotes.push_back(line);
}

int QueuedLogNoteCount() { return static_cast<int>(gQueuedLogNotes.size()); }

void WriteQueuedLogNotes() {
  if (gQueuedLogNotes.empty()) return;
  // One stamp serves the whole queue, so the notes carry the time of writing and not the time they
  // were queued.
  char stamp[LOG_LINE_SIZE] = "\r\n";
  FormatLogStamp(stamp + 2);
  AppendText(stamp, sizeof stamp, " ");
  BlanksToTabs(stamp);
  for (const std::string& note : gQueuedLogNotes) {
    char line[LOG_LINE_SIZE];
    std::snprintf(line, sizeof line, "%s%s", stamp, note.c_str());
    for (int c = 0; c < CHANNEL_COUNT; ++c)
      if (gConfig.Active[c]) WriteLogLine(c, line, 0);
  }
  // The queue is emptied even when no channel is active, so its notes do not turn up in a later
  // session's LOG.
  gQueuedLogNotes.clear();
}

void WriteLogCreatedLine(int channel) {
  WriteLogLine(channel, "\r\n", 0);
  char line[LOG_LINE_SIZE];
  // Carries date and time only, without the GPS and weather parts that FormatLogStamp adds.
  FormatLocalDateTime(line, 1);
  ConvertDateFormat(gDateFormat, line);
  AppendText(line, sizeof line, " ");
  BlanksToTabs(line);
  AppendText(line, sizeof line, "logfile created");
  WriteLogLine(channel, line, 0);
}
