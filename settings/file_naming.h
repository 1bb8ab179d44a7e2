// Names of recordings and of the call result files.
#pragma once
#include <cstdint>

// A composed path never grows beyond FILE_NAME_PATH_SIZE - 1 characters.
constexpr int FILE_NAME_PATH_SIZE = 2048;

// The next recording path of a channel (0..7) from the live gConfig and gFileNameSettings.
// Returns the length of the folder part plus one; the folder part ends behind the channel
// name when channel names go into file names. path holds 2048 bytes.
int BuildWavFileName(int channel, char* path);

// Appends the numbered subfolder and its '\' when subfolders are on, and stores the current
// subfolder number through gSubfolderNumberWriter each time it does.
void AppendSubfolderName(char* path);

// Path of a channel's call result file: kind 0 calls, 1 statistics ("_stat"), 2 files
// ("_files"); recent 1 gives the "_RECENT" copy. recording is the channel's current
// recording path (empty when none), which one file per recording is named after. path
// holds 2048 bytes. BuildCallFileName of engine/call_file_names.h passes the channel's own.
void ComposeCallFileName(int channel, const char* recording, char* path, int kind, int recent);

// Call result file names: a blank and the date as YYYY-MM-DD.
constexpr int CALL_STATISTICS_DATE_SIZE = 16;
extern char gCallStatisticsDate[CALL_STATISTICS_DATE_SIZE];

// A blank and today's date as YYYY-MM-DD; text holds CALL_STATISTICS_DATE_SIZE bytes.
void FormatTodayIsoDate(char* text);
// The same from a stamp that begins MM/DD/YY (the century is the current one); " xxxx" for an
// empty or short stamp.
void FormatStampIsoDate(char* text, const char* stamp);
// The first two digits of the current year, and a NUL.
void WriteCenturyDigits(char* text);
// The statistics day starts at the daily action time when the call statistics reset there.
void SetCallStatisticsDate(const char* stamp);

// Where the subfolder number is stored (the current configuration file on Windows); none by
// default.
extern void (*gSubfolderNumberWriter)(int32_t number);
// Appends the weather values at text; none by default (the Windows build reads the station).
extern void (*gWeatherTextSource)(char* text);

// The file-name prompt is open for a closed recording: its channel is not triggered.
extern int32_t gFilePromptOpen;
// Channel of the last opened recording, -1 none.
extern int32_t gLastRecordedChannel;

// Local start time of each channel's current recording (MM/DD/YY hh:mm:ss plus separator and
// milliseconds).
constexpr int FILE_TIME_TEXT_SIZE = 34;
extern char gFileTimeTexts[8][FILE_TIME_TEXT_SIZE];
