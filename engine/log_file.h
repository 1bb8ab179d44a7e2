// The LOG file of every channel: one text line per event (monitoring started, paused and
// stopped, closed recordings, comments, daily resets), appended with plain C file writes so
// that the same code runs in both builds. With LOG reset on, each line also goes to the
// "_RECENT" copy that the daily reset renames or deletes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/configuration.h"

constexpr int LOG_PATH_SIZE = 2048;
constexpr int LOG_LINE_SIZE = 8192;
constexpr int CHANNEL_LOG_TEXT_SIZE = 4096;
constexpr int COMMENT_TEXT_SIZE = 256;    // 255 characters and the terminator
constexpr int COMMENT_LABEL_LENGTH = 30;  // characters of a comment label
constexpr char RECENT_SUFFIX[] = "_RECENT";
// The status window's alert word for a LOG line that could not be written.
constexpr char LOG_WRITE_ALERT[] = "LOG";

// Comment state.
extern char gCommentText[COMMENT_TEXT_SIZE];
extern int32_t gCommentChannel;     // 0 = every active channel, n = channel n
extern int32_t gKeepCommentText;    // "Keep text for next entry"
extern int32_t& gSaveCommentLabel;  // [Comment] savelabel: comments become labels
extern int32_t& gHideComment;       // [Comment] hide: text modules skip the dialog
extern int32_t gCommentLabelPos[CHANNEL_COUNT];  // SamplesWritten at the comment
extern int32_t gCommentConfirmed;   // the comment dialog was accepted
extern int32_t gTextModuleNumber;   // text module of the dialog, 0 for the menu item
extern int32_t& gLogKeepOldFiles;   // [Configuration] LogFile_keepoldfiles

// Path of the channel's LOG file (recent 1: its "_RECENT" copy) into path (LOG_PATH_SIZE).
void BuildLogFilePath(int channel, char* path, int recent);

// reset 0: appends the text to the channel's LOG (and, with LOG reset on, its "_RECENT"
// copy) and returns 1. reset 1: renames the "_RECENT" copy to a dated name (keep old files)
// or deletes it, and returns 0. Returns 0 for the voice-note channel. A file that cannot be
// opened is skipped without a message.
int WriteLogLine(int channel, const char* text, int reset);
// The same (reset 0) for a report that may come before the run made its folders (a refused
// start): the LOG's missing folders below the base directory are made first.
int WriteLogLineMakingFolders(int channel, const char* text);

// "name_RECENT.log" becomes "name YYYY-MM-DD.log" (today); when that name is taken by an
// earlier copy of the day, the first free "name YYYY-MM-DD_2.log", "_3", ... instead.
void RenameToRecentDated(const char* path);

// The stamp of an event: local date and time with milliseconds in gDateFormat, then the
// position and weather texts (blanks not yet turned into TABs). text holds LOG_LINE_SIZE.
void FormatLogStamp(char* text);

// CR LF + stamp + word, blanks turned into TABs, written to the channel's LOG.
int WriteLogEvent(int channel, const char* word);

// The " Monitoring_started" line of a device's served channel (no leading line break):
// WAV file and folder inputs carry fileTime (the source file's time) and the source path
// instead of the stamp; the notes of decimated and filtered devices follow in parentheses.
void FormatMonitoringStartedLine(int device, int channel, const char* fileTime, char* text);

// Writes a served channel's start lines: an empty line, the folder, then the line above.
void WriteMonitoringStartedLines(int channel, const char* folder, const char* startedLine);

// The note of a base directory that moved to the default data folder: the stamp, the
// reason, then the new folder with its subfolder.
void WriteBaseDirectorySwitchedLines(int channel);

// The line of a channel's closed recording (its LOG text and the duration); interactive 1
// leaves it to the file-name prompt when that is on.
void LogRecordingDuration(int channel, int interactive);

// Comments: WriteLogComment writes a comment without the dialog (its control characters
// become blanks); the menu handler calls the two halves (the prefix from FormatLogStamp)
// after the dialog.
void WriteLogComment(const char* text);
void WriteCommentToLogs(const char* prefix);
void AddCommentLabels();

// Notes that come up while the LOG files may have no folder yet (a configuration load before
// /DIR or /DAT apply): kept, once each, until the next monitoring start writes them, stamped,
// into the LOG of every active channel, each on one line (its line breaks become blanks).
void QueueLogNote(const char* text);
void WriteQueuedLogNotes();
int QueuedLogNoteCount();

// The first line of a new "_RECENT" LOG after the daily reset.
void WriteLogCreatedLine(int channel);
// The same rename-or-delete for another "_RECENT" file (the call result files).
void RetireRecentFile(const char* path);
