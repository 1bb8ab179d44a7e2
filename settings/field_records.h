// Field records that the settings and the engine read: GPS and weather state, dXML state,
// the time-program tables, the daily alarm and shut-down run-time state, the digital-input
// labels, and the defaults that fill them. Plain data, no windows.
#pragma once
#include <cstdint>
#include "settings/settings_blocks.h"

// ---------------------------------------------------------------------------
// GPS

struct GpsFix {
  uint64_t FixTime;  // FILETIME, UTC, 100-ns units
  float Latitude;    // degrees, north positive
  float Longitude;   // degrees, east positive
  float Elevation;   // m
};

struct GpsSatellite {
  int32_t Prn;
  int32_t Elevation;  // degrees
  int32_t Azimuth;    // degrees
  int32_t Snr;        // dB
  int32_t Used;       // in the last GSA list
};

constexpr int GPS_SATELLITE_SLOTS = 12;
constexpr int GPS_RECEIVE_BUFFER = 1024;

struct GpsState {
  // The current fix.
  uint64_t FixTime;
  float Latitude;
  float Longitude;
  float Elevation;
  int32_t FixValid;
  float Precision;   // PDOP, or the location service's error radius in m
  uint8_t FixMode;
  int32_t PortResult;
  GpsSatellite Satellites[GPS_SATELLITE_SLOTS];
  int32_t SatelliteCount;
  int32_t GsvMessageCount;
  int32_t GsvNextSlot;
  uint8_t FixTalker;
  uint8_t SatelliteTalker;
  char DateText[32];      // ddmmyy of the last RMC
  uint64_t LastDataTick;  // ms tick of the last sentence with data
  void* PortHandle;       // HANDLE of the serial port, 0 when closed
  char ReceiveBuffer[GPS_RECEIVE_BUFFER];
  int32_t ReceiveCount;
  void* ReaderThread;     // HANDLE of the reader thread, 0 when none
  int32_t ReaderRunning;  // 1 while the reader is in its loop
  // Track logs.
  char RouteLogPath[2048];
  char RecordingsLogPath[2048];
  char RecordingWavPath[2048];
  char ChunkLatitude[32];   // position at the start of the last logged recording
  char ChunkLongitude[16];
  char ChunkElevation[16];
  char ChunkTime[32];
  uint64_t LastRouteTime;
  GpsFix LastRoutePoint;
  uint64_t LastLogTime;
  GpsFix LastEntry;
  GpsFix RecordingStart;
  GpsFix LastTrackPoint;
  GpsFix* TrackPoints;  // grown one point at a time (malloc/realloc), freed when written
  int32_t TrackPointCount;
};
extern GpsState gGpsState;

void SetGpsDefaults();
// Writes " lat=.. lon=.. ele=.." at text (with "?" behind each number without a
// valid fix) while GPS input is on; otherwise leaves the text as it is.
void FormatGpsPositionText(char* text);

// ---------------------------------------------------------------------------
// Weather

enum WeatherField {
  WEATHER_TEMPERATURE = 0,
  WEATHER_HUMIDITY,
  WEATHER_PRESSURE,
  WEATHER_RAINRATE,
  WEATHER_WINDSPEED,
  WEATHER_WINDDIRECTION,
  WEATHER_UVINDEX,
  WEATHER_SOLARRADIATION,
  WEATHER_TEMPERATURE2,
  WEATHER_HUMIDITY2,
  WEATHER_FIELD_COUNT,
};

struct WeatherValues {
  char Value[WEATHER_FIELD_COUNT][11];  // texts of at most 10 characters; "" never read
  char ValuesTime[20];
  char LoggedTime[20];
  char SourceStamp[64];
  void* Port;  // HANDLE of the serial port, 0 when closed
  char Receive[1024];
  int32_t ReceiveCount;
  int32_t Valid;
  uint64_t LastValidTick;
  uint64_t NextLogTick;
};
extern WeatherValues gWeatherValues;
extern void* gWeatherThread;  // HANDLE of the reader thread, 0 when none

void SetWeatherDefaults();
// Empties the values and their time stamps (no source is read).
void ClearWeatherValues();

// ---------------------------------------------------------------------------
// dXML metadata

namespace DxmlFlags {
enum : uint32_t {
  ENABLED = 0x1,
  PER_CHANNEL = 0x4,
  HISTORY = 0x8,
  RESET_AFTER_SAVE = 0x10,
  SAVE_ON_LEFT_CLICK = 0x20,
  SIDECAR = 0x40,
  WAIT_FOR_INPUT = 0x80,
};
}

struct DxmlState {
  int32_t Flags;            // [dXML] flags: DxmlFlags
  int32_t FieldCount;       // 1..16
  int32_t RecordCount;
  int32_t CurrentRecord;
  char StructureFile[2048]; // [dXML] dbstrufilename
  int32_t WindowX;          // [dXML] windowxpos
  int32_t WindowY;          // [dXML] windowypos
  void* RecordWindow;       // HWND of the record window, 0 when none
  int32_t WaitingForInput;  // triggering waits for the record to be saved
  void* Chunk;              // the "dXML" chunk's bytes (field/dxml_records.h), 0 when none
  int32_t TitleCountdown;
};
extern DxmlState gDxml;
extern int32_t& gDxmlFlags;          // gDxml.Flags
extern int32_t& gDxmlPromptPending;  // gDxml.WaitingForInput

// ---------------------------------------------------------------------------
// Time programs

struct TimeIntervalRow {
  int32_t Enable;
  int32_t DayFrom;
  int32_t HourFrom;
  int32_t MinuteFrom;
  int32_t DayTo;
  int32_t HourTo;
  int32_t MinuteTo;
};

constexpr int TIME_PROGRAM_COUNT = 8;
constexpr int TIME_PROGRAM_ROWS = 7;

// Sun-relative hours and minutes are stored as this base + the offset; NO_SUN_OFFSET is none.
constexpr int32_t SUN_OFFSET_BASE = 10000;
constexpr int32_t NO_SUN_OFFSET = -10000;

// "ABSOLUTE" is a Windows macro, hence the prefix.
enum TimeFormat { TIME_ABSOLUTE = 0, TIME_REL_SUNRISE = 1, TIME_REL_SUNSET = 2 };

// Row r of program p is [r][p]: all programs' first rows, then their second rows.
extern TimeIntervalRow gTimeIntervalTable[TIME_PROGRAM_ROWS][TIME_PROGRAM_COUNT];
// TimeFormat of the start ([p][0]) and end ([p][1]) times of each program.
extern int32_t gTimeProgramSpans[TIME_PROGRAM_COUNT][2];

struct TimeTableLocation {
  float Latitude;   // [TimeTable] Latitude, degrees
  float Longitude;  // [TimeTable] Longitude, degrees
};
extern TimeTableLocation gTimeTableLocation;

// ---------------------------------------------------------------------------
// Daily alarm actions and shut-down (run-time state)

extern int32_t gAlarmDoneThisMinute;
extern uint64_t gPendingLogReset;      // tick-source ms stamps, 0 none
extern uint64_t gPendingMoveFiles;
extern uint64_t gDailyActionTime;      // tick count at which button 1 is released, 0 none
extern int32_t gSuspendPending;        // monitoring ran before a suspend

void SetDailyAlarmDefaults();

// ---------------------------------------------------------------------------
// Labels from digital inputs ([DILabel])

enum DiLabelEvent { RISING = 0, FALLING = 1, LOW_STATE = 2, HIGH_STATE = 3 };

struct DiLabelSettings {
  int32_t enable;
  int32_t di;         // line 0..7, 8 all lines
  int32_t eventtype;  // DiLabelEvent
};
extern DiLabelSettings gDiLabels;

void SetDiLabelDefaults();
