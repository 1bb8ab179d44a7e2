// The weather file sources: the last line of another program's text log, and the current-data
// INI file of the two station programs.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/text.h"
#include "common/ticks.h"
#include "common/time_stamps.h"
#include "engine/platform_hooks.h"
#include "field/field_services.h"
#include "field/weather_station.h"
#include "settings/ini_file.h"

#ifdef _WIN32
#include <io.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// A longer file is read from this far before its end: 5000 bytes are read from offset 2954. A last
// line longer than this is seen without its beginning.
constexpr long TAIL_BYTES = 2046;

// The -1 for a bare name lets callers use the result plus one both as the folder's length and as
// the start of the name: "C:\logs\a*.txt" gives 7, so the folder is the first 8 characters;
// "a*.txt" gives an empty folder.
int LastSeparator(const char* path) {
  const char* back = std::strrchr(path, '\\');
  const char* slash = std::strrchr(path, '/');
  const char* last = back > slash ? back : slash;
  return last ? static_cast<int>(last - path) : -1;
}

// * and ?, letters compared without case as Windows does.
bool MatchesWildcard(const char* pattern, const char* name) {
  if (!*pattern) return !*name;
  // The star either stands for nothing more or swallows one character of the name and is tried
  // again, so "*log.txt" matches "May log.txt".
  if (*pattern == '*') return MatchesWildcard(pattern + 1, name) || (*name && MatchesWildcard(pattern, name + 1));
  if (!*name) return false;
  // The casts keep bytes from 0x80 up non-negative, as std::tolower needs.
  if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
    return false;
  return MatchesWildcard(pattern + 1, name + 1);
}

// Readers of gWeatherValues copy the texts under the same lock, so they never meet a half-written
// one. The lock is held per value, so a reader may still see new values beside old ones.
void StoreUnderLock(char* value, size_t size, const char* text) {
  gPlatformHooks.EnterProcessingLock();
  std::snprintf(value, size, "%s", text);
  gPlatformHooks.LeaveProcessingLock();
}

// WriteWeatherLogLine compares this time with the one it last logged; unless it changes, no line
// is written.
void SetFileValuesTimeNow() {
  char stamp[TIME_STAMP_SIZE];
  FormatLocalDateTime(stamp, 0);
  StoreUnderLock(gWeatherValues.ValuesTime, sizeof gWeatherValues.ValuesTime, stamp);
}

// CheckWeatherTimeout counts from this tick and clears Valid once the tick is older than the
// Timeout setting.
void MarkValid() {
  gWeatherValues.Valid = 1;
  gWeatherValues.LastValidTick = ReadTickMs();
}

void SetCurrentInputFile(const std::string& path) {
  std::snprintf(gWeatherSettings.CurrentInputFile, sizeof gWeatherSettings.CurrentInputFile, "%s", path.c_str());
}

// The line of the text that follows its last LF; a single line is the whole text. Line ends
// never stay in a value, so they go here.
std::string LastLine(const char* text, int n) {
  int start = 0;
  // Starting three bytes before the end passes over the LF that closes the text. In "a\r\nb\r\n"
  // (n = 6) the LF at 2 is found, the line starts at 3, and the loop below strips its CR and LF to
  // leave "b".
  for (int i = n - 3; i >= 1; --i) {
    if (text[i] == '\n') {
      start = i + 1;
      break;
    }
  }
  std::string line(text + start, text + n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

}  // namespace

// Gives the name without its folder; the caller puts the folder back in front. When nothing
// matches, name is left as it was.
int FindNewestMatchingFile(const char* pattern, char* name, size_t nameSize) {
  const int separator = LastSeparator(pattern);
  const std::string folder = separator >= 0 ? std::string(pattern, separator + 1) : std::string();
  const char* namePattern = pattern + separator + 1;
  bool found = false;
#ifdef _WIN32
  __finddata64_t entry;
  const intptr_t search = _findfirst64(pattern, &entry);
  if (search == -1) return 0;
  __time64_t newest = 0;
  do {
    // In a do-while, continue goes to the condition, so the search still moves on to the next
    // entry.
    if (entry.attrib & _A_SUBDIR) continue;
    // The first file is taken whatever its time; after that only a strictly newer one replaces it,
    // so of equal times the first listed stays.
    if (!found || entry.time_write > newest) {
      newest = entry.time_write;
      std::snprintf(name, nameSize, "%s", entry.name);
      found = true;
    }
  } while (_findnext64(search, &entry) == 0);
  _findclose(search);
#else
  // A pattern without a folder searches the current directory. Otherwise folder keeps its
  // separator, so a name can be appended directly for stat.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int64_t newest = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!MatchesWildcard(namePattern, entry->d_name)) continue;
    struct stat info;
    // An entry that vanished since it was listed fails stat and is passed over, as are
    // directories.
    if (stat((folder + entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // Seconds and nanoseconds are joined into one number, so files written within the same second
    // can still be ordered.
    const int64_t time = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (!found || time > newest) {
      newest = time;
      std::snprintf(name, nameSize, "%s", entry->d_name);
      found = true;
    }
  }
  closedir(dir);
#endif
  return found ? 1 : 0;
}

// InstallWeatherPlatform replaces this with the Win32 search. A replacement must also give the
// name without its folder.
WeatherFileFinder gWeatherFileFinder = FindNewestMatchingFile;

// Works in place, as a token of four characters becomes one and the output never overtakes the
// input. "<SP>," becomes a blank and a comma; the tokens are matched in capitals only.
void DecodeDelimiterTokens(char* text) {
  char* out = text;
  for (const char* in = text; *in;) {
    if (std::strncmp(in, "<HT>", 4) == 0) {
      *out++ = '\t';
      in += 4;
    } else if (std::strncmp(in, "<SP>", 4) == 0) {
      *out++ = ' ';
      in += 4;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
}

// Field n counts from 0: in "a;b;c" with ";" field 1 is "b" and the result is its offset 2. The
// delimiter is matched as a whole string, and two in a row enclose an empty field. A result of 0
// means not found or the first field, so callers look at out instead.
int GetDelimitedField(const char* line, int n, const char* delimiter, char* out, size_t outSize) {
  if (outSize) out[0] = '\0';
  const size_t width = std::strlen(delimiter);
  // Callers pass a column setting less one, so column 0 arrives as -1 and gives an empty text. An
  // empty delimiter would match without moving on.
  if (n < 0 || width == 0) return 0;
  const char* start = line;
  for (int i = 0; i < n; ++i) {
    const char* next = std::strstr(start, delimiter);
    if (!next) return 0;
    start = next + width;
  }
  if (*start == '\0' && start != line) return 0;  // behind a delimiter that ends the text
  const char* end = std::strstr(start, delimiter);
  const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
  std::snprintf(out, outSize, "%.*s", static_cast<int>(length), start);
  return static_cast<int>(start - line);
}

void CollapseDoubleBlanks(char* text) {
  for (char* p = text; *p; ++p) {
    // The extra one moves the terminating zero along with the rest.
    if (p[0] == ' ' && p[1] == ' ') std::memmove(p, p + 1, std::strlen(p + 1) + 1);
  }
}

// Cuts at the first byte from ':' to 0x7F, letters included: "21.5C" becomes "21.5". Digits,
// signs, points, commas and blanks lie below that range and stay, as do bytes from 0x80 up.
void CutAtNonNumeric(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (*p >= 0x3A && *p <= 0x7F) {
      *p = '\0';
      return;
    }
  }
}

// Priming notes only the stamp of the last line, so a line written before the reader started is
// not taken for a new reading. The result 1 means that a line was read, not that it was new.
int ReadGenericWeatherLogFile(int priming) {
  WeatherSettings& s = gWeatherSettings;
  char name[SETTINGS_PATH_SIZE];
  if (!s.InputLogFile[0] || !gWeatherFileFinder(s.InputLogFile, name, sizeof name)) {
    s.CurrentInputFile[0] = '\0';
    return 0;
  }
  const int separator = LastSeparator(s.InputLogFile);
  const std::string path = std::string(s.InputLogFile, separator + 1) + name;
  // The C runtime opens with read and write sharing: the other program goes on writing.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    SetCurrentInputFile(path);
    return 0;
  }
  char buffer[TAIL_BYTES + 2];
  int n = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    // Only the end is read, so a log that grows all day costs no more per poll.
    const long from = size > TAIL_BYTES ? size - TAIL_BYTES : 0;
    if (size >= 0 && std::fseek(file, from, SEEK_SET) == 0)
      n = static_cast<int>(std::fread(buffer, 1, TAIL_BYTES, file));
  }
  std::fclose(file);
  buffer[n] = '\0';
  if (n < 2) {
    SetCurrentInputFile(path);
    return 0;
  }
  std::string line = LastLine(buffer, n);
  char delimiter[SETTINGS_PATH_SIZE];
  std::snprintf(delimiter, sizeof delimiter, "%s", s.Delimiter);
  DecodeDelimiterTokens(delimiter);

  char stamp[TAIL_BYTES + 2];
  // FieldIndex[0] is the column of the stamp, counted from 1. With 0 the stamp stays empty and no
  // line is ever accepted below.
  GetDelimitedField(line.c_str(), s.FieldIndex[0] - 1, delimiter, stamp, sizeof stamp);
  TrimBlanks(stamp);
  WeatherValues& v = gWeatherValues;
  if (priming) {
    std::snprintf(v.SourceStamp, sizeof v.SourceStamp, "%s", stamp);
    return 1;
  }
  // The stamp is cut to the size of SourceStamp before the comparison. Otherwise a longer one
  // would differ from its own stored copy at every poll and the same line would count as new
  // again.
  char stored[sizeof v.SourceStamp];
  std::snprintf(stored, sizeof stored, "%s", stamp);
  // When the newest file changes, the first poll only notes its path; values are taken from the
  // next poll on, if the stamp is still a new one.
  if (stamp[0] && std::strcmp(stored, v.SourceStamp) != 0 && IsSamePathText(path.c_str(), s.CurrentInputFile)) {
    std::snprintf(v.SourceStamp, sizeof v.SourceStamp, "%s", stamp);
    SetFileValuesTimeNow();
    // With a blank as delimiter, two blanks in a row would enclose an empty field and shift the
    // columns behind it.
    if (delimiter[0] == ' ') {
      std::vector<char> text(line.begin(), line.end());
      text.push_back('\0');
      CollapseDoubleBlanks(text.data());
      line = text.data();
    }
    bool incomplete = false;
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
      // A field that is not selected keeps its earlier text and does not count as missing.
      if (!(static_cast<uint32_t>(s.SetupFlags) & WeatherFieldBit(k))) continue;
      char value[TAIL_BYTES + 2];
      GetDelimitedField(line.c_str(), s.FieldIndex[k + 1] - 1, delimiter, value, sizeof value);
      CutAtNonNumeric(value);
      TrimBlanks(value);
      const size_t length = std::strlen(value);
      // A text of 10 or more characters is refused rather than cut, as a shortened number could
      // pass for a reading. The previous value stays in place.
      if (length >= 1 && length <= 9)
        StoreUnderLock(v.Value[k], sizeof v.Value[k], value);
      else
        incomplete = true;
    }
    // One missing column is enough to leave LastValidTick alone, so Valid runs out after the
    // timeout although other values were stored.
    if (!incomplete) MarkValid();
  }
  SetCurrentInputFile(path);
  return 1;
}

namespace {

// Section of a temperature or humidity by station; empty for station 8 and above.
std::string StationSection(bool humidity, uint32_t station) {
  const char* kind = humidity ? "humidity" : "temperature";
  if (station == 0) return std::string("indoor_") + kind;
  if (station == 1) return std::string("outdoor_") + kind;
  // Channels count from 0: station 2 reads "temperature_channel_0" and station 7
  // "temperature_channel_5".
  if (station <= 7) return std::string(kind) + "_channel_" + std::to_string(station - 2);
  return std::string();
}

}  // namespace

// Unlike the log reader, gives 0 when the stamp is unchanged or a selected value is missing, and 1
// only after priming or a full set.
int ReadWeatherIniFile(int priming) {
  const WeatherSettings& s = gWeatherSettings;
  WeatherValues& v = gWeatherValues;
  IniDocument document;
  std::string error;
  // Stays empty when the file cannot be loaded. That empty stamp is then stored, so the next
  // successful load counts as new even if its own stamp has not changed.
  char stamp[sizeof v.SourceStamp] = "";
  if (s.InputLogFile[0] && LoadIniFile(s.InputLogFile, &document, &error) == INI_FILE_OK)
    ReadIniValue(document, "time", "last_actualisation", stamp, sizeof stamp);
  if (priming) {
    std::snprintf(v.SourceStamp, sizeof v.SourceStamp, "%s", stamp);
    return 1;
  }
  if (std::strcmp(stamp, v.SourceStamp) == 0) return 0;
  // Stored before the values are looked up: a set with a gap is not tried again until the program
  // writes a new stamp.
  std::snprintf(v.SourceStamp, sizeof v.SourceStamp, "%s", stamp);

  const uint32_t flags = static_cast<uint32_t>(s.SetupFlags);
  bool incomplete = false;
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
    if (!(flags & WeatherFieldBit(k))) continue;
    std::string section;
    const char* key = "";
    switch (k) {
      case WEATHER_TEMPERATURE:
      case WEATHER_TEMPERATURE2:
        section = StationSection(false, k == WEATHER_TEMPERATURE ? s.Station : s.Station2);
        key = (flags & WeatherSetupFlags::FAHRENHEIT) ? "deg_F" : "deg_C";
        break;
      case WEATHER_HUMIDITY:
      case WEATHER_HUMIDITY2:
        section = StationSection(true, k == WEATHER_HUMIDITY ? s.Station : s.Station2);
        key = "percent";
        break;
      case WEATHER_PRESSURE:
        section = "pressure_relative";
        key = (flags & WeatherSetupFlags::INHG) ? "inHg" : "hpa";
        break;
      case WEATHER_RAINRATE:
        section = "rain_1h";
        key = (flags & WeatherSetupFlags::INCH) ? "inch" : "mm";
        break;
      case WEATHER_WINDSPEED:
        section = "wind_speed";
        key = (flags & WeatherSetupFlags::MPH) ? "mph" : "mps";
        break;
      case WEATHER_WINDDIRECTION:
        section = "wind_direction";
        key = "deg";
        break;
      // The other fields have no section here, so a selected one counts as missing.
      default:
        break;
    }
    char value[64] = "";
    if (!section.empty()) ReadIniValue(document, section.c_str(), key, value, sizeof value);
    TrimBlanks(value);
    const size_t length = std::strlen(value);
    if (length >= 1 && length <= 9)
      StoreUnderLock(v.Value[k], sizeof v.Value[k], value);
    else
      incomplete = true;
  }
  // ValuesTime moves on only with a full set, so the weather log gets no line for a partial one.
  if (incomplete) return 0;
  MarkValid();
  SetFileValuesTimeNow();
  return 1;
}
