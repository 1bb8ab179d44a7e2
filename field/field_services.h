// Field data, metadata and automation: the GPS position text and track logs, the weather
// file sources, time programs and sun times, and the platform-free text and file-name
// helpers. The GPS, weather, dXML, time-program, daily alarm and digital-input label
// records and their defaults are in settings/field_records.h. The serial readers,
// dialogs and windows are in field_windows.h. The [GPS], [Weather], [CtrlOut],
// daily alarm and shut-down settings blocks are in settings/settings_blocks.h.
#pragma once
#include <cstdint>
#include "engine/monitoring_state.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

// ---------------------------------------------------------------------------
// GPS

// Track logs (files only).
int StartRouteLog(const char* baseDirectory);
int AppendRouteLog(int format, int kind);
int StartRecordingsLog(int individual, const char* recordingPath, const char* baseDirectory);
int AppendRecordingsLog(int format, int kind);
int RemoveLastShapefilePoint(const char* shpPath);
int RenameShapefileSet(const char* oldShpPath, const char* newShpPath);
int ReadDbfRecordLength(const char* dbfPath);
// A recording ends without a file (discarded): the per-recording log forgets it. 1 when the
// log's last entry is that recording's start entry (the caller removes it); null path: the
// recording being logged, whichever it is.
int ForgetLoggedRecording(const char* recordingPath);

// ---------------------------------------------------------------------------
// Weather (the reader, its files, log and settings rules: field/weather_station.h)

void ResetWeatherValues();
// File sources of other weather programs; priming 1 only notes the source's stamp.
int ReadGenericWeatherLogFile(int priming);
int ReadWeatherIniFile(int priming);
#include "field/weather_station.h"

// ---------------------------------------------------------------------------
// Time programs

// 1 when the program is on at time (seconds since 1970, 0 = now): one of the enabled rows 1-6
// holds it and, when enabled, row 7 as well.
int IsTimeProgramActive(uint8_t program, int64_t time);
// Today's (UTC date) local minute of sunrise (any kind but 0 and 2) or sunset (2), 0..1440;
// 0 for kind 0. Polar day: sunrise 0, sunset 1440; polar night: both at solar noon.
int ComputeSunriseSunset(int kind);
// The same for a day of the year (0 = 1 January), a location and an offset from UTC.
int ComputeSunEventMinute(int kind, int dayOfYear, float latitude, float longitude, int utcOffsetMinutes);
// Whether the sun rises and sets on a day of the year at a latitude, or stays up or down.
enum SunPolarState { SUN_POLAR_NIGHT = -1, SUN_RISES_AND_SETS = 0, SUN_POLAR_DAY = 1 };
int ComputeSunPolarState(int dayOfYear, float latitude);
// The same for today (UTC date) at the time table's location.
int SunPolarStateToday();
// Rewrites the start (fromSide) or end times of the program's rows that have a time so that
// they name the same moments of today under the new TimeFormat.
void ConvertTimeProgramTimes(int program, int fromSide, int oldFormat, int newFormat);
// A time program whose rows have no from (to) time while its from (to) reference is sun
// relative gets offset 0 from the sun event in its first row.
void SetSunRelativeDefaultTimes(int program);

// The six fields of a row as the dialog shows them: day, hour, minute from, then to.
constexpr int TIME_ROW_TEXT_SIZE = 16;
void FormatTimeIntervalRow(const TimeIntervalRow& row, char texts[6][TIME_ROW_TEXT_SIZE]);
// The row the six field texts (at most 10 characters read of each) and the enable box give
// under the two formats: unparsable fields unset, values clamped, pairs coupled.
TimeIntervalRow ParseTimeIntervalRow(const char* const texts[6], int enable, int startFormat,
                                     int endFormat);

// Local seconds of the day of now.
int GetSecondsOfDay();
// The next local moment at secondsOfDay (today, or tomorrow when that is earlier than now);
// stored in out and its low 32 bits returned.
uint32_t GetNextTimeOfDay(int64_t* out, float secondsOfDay);
float ParseTimeSeconds(const char* text);

// ---------------------------------------------------------------------------
// File names and time texts

// InsertBeforeExtension, AddDateToFileName, AddDateTextToFileName, PrefixFileName.
#include "engine/file_name_insertion.h"

// fileTime in 100-ns units since 1601. UTC: YYYY-MM-DDThh:mm:ssZ; local: YYYY-MM-DD hh:mm:ss
// in the zone's offset at that moment (to the minute).
void FormatIsoTime(uint64_t fileTime, char* text, int local);
// The same with a given offset in whole hours.
void FormatIsoTimeWithOffset(uint64_t fileTime, char* text, int local, int utcOffsetHours);
void FormatIsoTimeWithOffsetMinutes(uint64_t fileTime, char* text, int local, int utcOffsetMinutes);

// ---------------------------------------------------------------------------
// Dialogs the other side folders open (Win32 only; HWND__ is the window type as windows.h
// declares it). Each returns the dialog's result.
struct HWND__;
// Dialog 148 "Delay settings" of the playlist.
int ShowDelaySettingsDialog(HWND__* owner);
// Dialog 107 for time program 0..7.
int ShowTimeProgramDialog(HWND__* owner, int program);
