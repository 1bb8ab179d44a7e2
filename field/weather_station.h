// The weather station reader without the platform: the names of the ten quantities, the LOOP
// and Kestrel answers, the polling cycle with its time-out and reconnect rule, the file
// sources of other weather programs, the weather log and the settings dialog's OK mapping.
// The serial port, the sleeps and the file search are reached through gWeatherPortOps and
// gWeatherFileFinder; the Windows side installs its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/field_records.h"
#include "settings/settings_blocks.h"

extern const char* const kWeatherLongNames[WEATHER_FIELD_COUNT];   // "temperature" ..
extern const char* const kWeatherShortNames[WEATHER_FIELD_COUNT];  // "temp" ..
inline uint32_t WeatherFieldBit(int k) { return WeatherSetupFlags::FIELD_FIRST << k; }

float FahrenheitToCelsius(float fahrenheit);

// The serial line and the waits of a polling cycle. Open returns 1 when the port is open and
// set up; *handle is not null when the device itself opened (it stays open until closed).
struct WeatherPortOps {
  int (*Open)(int port, int baud, void** handle);
  void (*Close)(void* handle);
  int (*Write)(void* handle, const void* data, int size);
  // Returns at once with what the port holds (at most size bytes); -1 on an error.
  int (*Read)(void* handle, void* data, int size);
  void (*Sleep)(uint32_t ms);
};
extern WeatherPortOps gWeatherPortOps;  // the core's: no port opens, sleeps return at once

// Called (on the reader thread) when the reconnect rule raises the "Weather" alert; the
// Windows side posts it to the main window. None: nothing.
extern void (*gWeatherAlertPoster)();

// A LOOP packet ("LOO" and 96 more bytes, CRC-CCITT of the whole packet 0) in the first
// count bytes of buffer: its values are stored and 1 returned; otherwise 0, nothing stored.
int TakeLoopPacket(const char* buffer, int count);
// A Kestrel answer (the text 3 characters behind the first "O", up to an LF): 1 when an LF
// closed it (the fields shorter than 10 characters stored), else 0.
int TakeKestrelAnswer(const char* buffer, int count);

// Thread start: Valid, NextLogTick and LastValidTick cleared, file sources primed.
void BeginWeatherReader();
int OpenWeatherPort(void* window, int port, int baud);
void CloseWeatherPort();
void CheckWeatherTimeout();
// One polling cycle; 0 when a serial model has no open port.
int PollWeatherStation();

// The weather text of LOG lines and names at text (" temp=21.5 hum=45", " ?" while not
// valid); empty while neither the station nor the GPS receiver's NMEA weather is on.
void FormatWeatherValuesText(char* text);
// Characters that Windows refuses in file names become "_" (used on name texts).
void ReplaceRefusedNameCharacters(char* text);

// ---------------------------------------------------------------------------
// Other programs' files

// The newest file matching a wild-card pattern (* and ?) in the pattern's folder: its name
// (without folder) into name; 0 when none matches.
using WeatherFileFinder = int (*)(const char* pattern, char* name, size_t nameSize);
extern WeatherFileFinder gWeatherFileFinder;
int FindNewestMatchingFile(const char* pattern, char* name, size_t nameSize);

void DecodeDelimiterTokens(char* text);
int GetDelimitedField(const char* line, int n, const char* delimiter, char* out, size_t outSize);
void CollapseDoubleBlanks(char* text);
void CutAtNonNumeric(char* text);

// ---------------------------------------------------------------------------
// Weather log

enum WeatherLogFormat : uint32_t { WEATHER_LOG_TXT = 0, WEATHER_LOG_HTML = 1, WEATHER_LOG_XML = 2, WEATHER_LOG_CSV = 3 };

void FormatWeatherLogHeader(int format, char* buffer, size_t size);
// The path of the log for today: base directory, "\weather", the date when daily, extension.
std::string GetWeatherLogPath();
int WriteWeatherLogLine(const char* stamp);

// ---------------------------------------------------------------------------
// Settings dialog

// What the dialog's controls hold when OK is pressed.
struct WeatherDialogControls {
  int PortIndex;
  char BaudText[32];
  int Station, Station2, Model, LogFormat;
  char Delimiter[SETTINGS_PATH_SIZE];
  char LogFile[SETTINGS_PATH_SIZE];
  char Columns[WEATHER_FIELD_INDEX_COUNT][32];  // [0] the stamp list 1601, [k+1] field k
  char TimeoutText[32];
  char SampleMinutesText[32];
  int TemperatureUnit, WindUnit, PressureUnit, RainUnit;  // list indexes
  int Enabled, LaunchDxml, LogFileBox, DailyLog;
  int Field[WEATHER_FIELD_COUNT];
};

// OK: the settings from the controls; the GPS receiver loses its NMEA weather option when the
// station is enabled.
void ApplyWeatherDialogControls(const WeatherDialogControls& c, WeatherSettings& s, int32_t& gpsFlags);

// A number as the dialog's lists show it: "%f" without trailing zeros and point.
void FormatWeatherListNumber(double value, char* text, size_t size);

struct WeatherFilePreset {
  int Button;
  const char* Timeout;
  const char* Delimiter;
  const char* LogFile;  // "%DOCS%" stands for the My Documents folder
  int Columns[WEATHER_FIELD_INDEX_COUNT];  // [0] the stamp, [k+1] field k; 0 none
  uint32_t Checked;                        // field bits checked
};
extern const WeatherFilePreset kWeatherFilePresets[4];
