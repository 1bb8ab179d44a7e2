/*
 * Composes recording paths and call result paths in 2048-byte buffers by appending one piece after
 * another. BuildWavFileName takes its pieces from the live settings, the clock and the channel's
 * configuration. ComposeCallFileName starts from a source path, the given recording or a freshly
 * built name, then swaps the file part for a result name. The function pointers are optional hooks
 * and are tested for null before use.
 */
#include "settings/file_naming.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/clock.h"
#include "common/file_reading.h"
#include "common/paths.h"
#include "common/time_stamps.h"
#include "settings/call_settings.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

char gCallStatisticsDate[CALL_STATISTICS_DATE_SIZE];
void (*gSubfolderNumberWriter)(int32_t number);
void (*gWeatherTextSource)(char* text);
int32_t gFilePromptOpen;
int32_t gLastRecordedChannel = -1;
char gFileTimeTexts[8][FILE_TIME_TEXT_SIZE];

namespace {

constexpr int PATH_LIMIT = FILE_NAME_PATH_SIZE - 1;
constexpr int POSITION_TEXT_SIZE = 512;
constexpr char RECENT_SUFFIX[] = "_RECENT";

// Appends printf output to a 2048-byte path; the result is cut at 2047 characters.
void AppendFormat(char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(char* path, const char* format, ...) {
  // The length is capped at 2047, so at least one byte is left for the NUL and a full path simply
  // takes no more text.
  const size_t length = strnlen(path, PATH_LIMIT);
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(path + length, FILE_NAME_PATH_SIZE - length, format, arguments);
  va_end(arguments);
}

// The text goes in as an argument, so a '%' in a folder or name is copied and not read as a format
// directive.
void Append(char* path, const char* text) { AppendFormat(path, "%s", text); }

// For 5 March 2024, 14:07:09 the compact form is "240305140709" and the other "2024-03-05
// 14-07-09"; hyphens stand between the time parts because Windows refuses ':' in names.
void AppendDateTime(char* path, const FileNameSettings& f) {
  const CalendarTime now = ReadLocalTime();
  const int yy = now.Year % 100;
  if (f.compact) {
    AppendFormat(path, "%02d%02d%02d", yy, now.Month, now.Day);
    if (f.time) AppendFormat(path, "%02d%02d%02d", now.Hour, now.Minute, now.Second);
  } else {
    AppendFormat(path, "%02d%02d-%02d-%02d", now.Year / 100 % 100, yy, now.Month, now.Day);
    if (f.time) AppendFormat(path, " %02d-%02d-%02d", now.Hour, now.Minute, now.Second);
  }
}

void AppendPositionAndWeather(char* path) {
  char text[POSITION_TEXT_SIZE] = "";
  FormatGpsPositionText(text);
  // The source is given no size, so position and weather text together have to fit in the 512
  // bytes of text.
  if (gWeatherTextSource) gWeatherTextSource(text + std::strlen(text));
  for (char* p = text; *p; ++p) {
    // This runs before the test below, which is why '?' is not in that list of refused characters.
    if (*p == '?') *p = 'u';
    // A value may hold what Windows refuses in a name; the recording must still be created.
    if (static_cast<unsigned char>(*p) < 0x20 || std::strchr("\\/:*\"<>|", *p)) *p = '_';
  }
  Append(path, text);
}

// The source file's name without its extension; only the appended name loses its
// extension, so dots elsewhere in the path (position values, folders) stay.
void AppendSourceName(char* path, int channel) {
  Append(path, " ");
  const int slot = gConfig.DeviceSlot[channel];
  // Slots from 10 up and slots with an empty path get the fixed word "sourcefile" instead.
  if (slot < 10 && gConfig.WavSourcePath[slot][0]) {
    const char* source = gConfig.WavSourcePath[slot];
    const size_t start = std::strlen(path);
    Append(path, source + GetFileNameOffset(source));
    char* dot = std::strrchr(path + start, '.');
    if (dot) *dot = 0;
  } else {
    Append(path, "sourcefile");
  }
}

void AppendPlaybackEntry(char* path) {
  char entry[FILE_NAME_PATH_SIZE];
  GetLastPlaybackLogEntry(entry, sizeof entry);
  Append(path, "_");
  Append(path, entry);
}

bool IsFileInput(uint8_t type) { return type == WAV_FILE || type == WAV_FILE_FOLDER; }

// True when the channel name forms a folder level of its own. ComposeCallFileName relies on the
// same test to put the name into the file name when the folder does not carry it.
bool ChannelNamesInFolder() {
  return gFileNameSettings.channelname == 0 && gFileNameSettings.ratbatchmode == 0;
}

// The date part of a call result file name.
void AppendCallFileDate(char* path, int channel) {
  char date[CALL_STATISTICS_DATE_SIZE];
  const uint32_t flags2 = static_cast<uint32_t>(gCallSettings.Flags2);
  // The reset date comes before the input type. With a WAV file folder on channel 0 the date comes
  // from the recording's own stamp, so files recorded on earlier days keep their day; otherwise
  // today counts.
  if (flags2 & CallFlags2::RESET_AT_DAILY_ALARM) {
    std::snprintf(date, sizeof date, "%s", gCallStatisticsDate);
  } else if (gConfig.DeviceType[0] == WAV_FILE_FOLDER) {
    FormatStampIsoDate(date, gFileTimeTexts[channel]);
  } else {
    FormatTodayIsoDate(date);
  }
  Append(path, date);
}

const char* CallFileExtension() {
  switch (gCallSettings.FileFormat) {
    case 1: return ".html";
    case 2: return ".xml";
    default: return ".txt";
  }
}

// Channel 0's source path when it is a WAV file folder input, else empty.
const char* FolderSourcePath() {
  if (gConfig.DeviceType[0] != WAV_FILE_FOLDER) return "";
  const int slot = gConfig.DeviceSlot[0];
  return slot < 10 ? gConfig.WavSourcePath[slot] : "";
}

}  // namespace

void AppendSubfolderName(char* path) {
  const FileNameSettings& f = gFileNameSettings;
  if (!f.subfolders) return;
  // Prefix "S", 4 digits and number 7 give "S0007\".
  AppendFormat(path, "%s%0*d\\", f.subfolderprefix, f.subfolderdigits, f.subfoldernumber);
  if (gSubfolderNumberWriter) gSubfolderNumberWriter(f.subfoldernumber);
}

int BuildWavFileName(int channel, char* path) {
  const FileNameSettings& f = gFileNameSettings;
  std::snprintf(path, FILE_NAME_PATH_SIZE, "%s", gConfig.BaseDirectory);
  AppendSubfolderName(path);
  if (ChannelNamesInFolder()) {
    Append(path, gConfig.Name[channel]);
    Append(path, "\\");
  }
  if (f.channelname) Append(path, gConfig.Name[channel]);
  // Measured before the prefix is added, so the blank conversion at the end leaves the folders and
  // a channel name in front of the prefix as they are.
  const int folderLength = static_cast<int>(std::strlen(path));

  Append(path, f.prefix);
  if (f.ratbatchmode) AppendFormat(path, "%d ", channel + gRatBatchBase);
  if (f.datetime) AppendDateTime(path, f);
  if (f.gps) AppendPositionAndWeather(path);
  if (f.track) {
    if (f.datetime || f.gps) Append(path, " ");
    AppendFormat(path, "%0*d", f.digits, gConfig.FileNumber[channel]);
  }
  if (f.sourcefile && IsFileInput(gConfig.DeviceType[channel])) AppendSourceName(path, channel);
  if (f.playfile) AppendPlaybackEntry(path);
  Append(path, ".wav");
  // Runs last so that blanks from the prefix, date, source name and playback entry are all
  // converted.
  if (f.spaceconvert)
    for (char* p = path + folderLength; *p; ++p)
      if (*p == ' ') *p = '_';
  return folderLength + 1;
}

void ComposeCallFileName(int channel, const char* recording, char* path, int kind, int recent) {
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  const uint32_t flags2 = static_cast<uint32_t>(gCallSettings.Flags2);
  const char* source = FolderSourcePath();
  // The recent copy ignores the one-file-per-recording flag and takes the folder-wide name.
  const bool perFile = (flags & CallFlags::LOG_PER_FILE) && !recent;
  // One file per recording follows the channel's recording, which the next recording's
  // name (a new time stamp) would not.
  if (source[0]) std::snprintf(path, FILE_NAME_PATH_SIZE, "%s", source);
  else if (perFile && recording[0]) std::snprintf(path, FILE_NAME_PATH_SIZE, "%s", recording);
  else BuildWavFileName(channel, path);

  if (perFile) {
    // The search starts at the file name, so a dot in a folder name is not taken for the
    // extension: "C:\rec\a.wav" leads to "C:\rec\a_calls".
    char* dot = std::strrchr(path + GetFileNameOffset(path), '.');
    if (dot) *dot = 0;
    Append(path, "_calls");
  } else {
    // A source folder named without its closing '\' keeps its last level.
    if (source[0] && !std::strchr(path + GetFileNameOffset(path), '.')) Append(path, "\\");
    RemoveFileName(path);
    Append(path, "calls");
    if (!ChannelNamesInFolder()) {
      Append(path, "_");
      Append(path, gConfig.Name[channel]);
    }
    if (!recent) {
      // Session number and date each bring their own leading blank, as in "calls_A 3
      // 2024-03-05.txt".
      if (flags2 & CallFlags2::LOG_PER_SESSION)
        AppendFormat(path, " %d", gCallMeasurements[channel].LogFileNumber);
      if (flags2 & CallFlags2::LOG_PER_DAY) AppendCallFileDate(path, channel);
    }
  }
  if (kind == 1) Append(path, "_stat");
  if (kind == 2) Append(path, "_files");
  if (recent) Append(path, RECENT_SUFFIX);
  Append(path, CallFileExtension());
}

void WriteCenturyDigits(char* text) {
  std::snprintf(text, 3, "%02d", ReadLocalTime().Year / 100 % 100);
}

void FormatTodayIsoDate(char* text) {
  text[0] = ' ';
  FormatIsoDate(ReadLocalTime(), text + 1, CALL_STATISTICS_DATE_SIZE - 1);
}

void FormatStampIsoDate(char* text, const char* stamp) {
  if (strnlen(stamp, 8) < 8) {
    std::snprintf(text, CALL_STATISTICS_DATE_SIZE, " xxxx");
    return;
  }
  char century[3];
  WriteCenturyDigits(century);
  // "03/05/24" is picked apart by position: year at 6, month at 0, day at 3, giving " 2024-03-05"
  // while the century is 20. The length test above keeps these reads inside the stamp.
  std::snprintf(text, CALL_STATISTICS_DATE_SIZE, " %s%.2s-%.2s-%.2s", century, stamp + 6, stamp,
                stamp + 3);
}

void SetCallStatisticsDate(const char* stamp) {
  char moved[TIME_STAMP_SIZE + 16];
  std::snprintf(moved, sizeof moved, "%s", stamp);
  const int hour = gDailyAlarm.TestSignal_hour;
  const int minute = gDailyAlarm.TestSignal_min;
  if ((static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::RESET_AT_DAILY_ALARM) && hour &&
      minute)
    AddSecondsToDateText(moved, 86400.0 - (hour * 3600.0 + minute * 60.0));
  FormatStampIsoDate(gCallStatisticsDate, moved);
}
