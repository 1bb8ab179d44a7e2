// The one source of the current date and time; tests replace it to get exact stamps.
#pragma once
#include <cstdint>

struct CalendarTime {
  int Year;
  int Month;   // 1..12
  int Day;     // 1..31
  int Hour;
  int Minute;
  int Second;
  int Millisecond;
};

// Local time and UTC of one and the same moment.
struct ClockReading {
  CalendarTime Local;
  CalendarTime Utc;
};

using ClockSource = ClockReading (*)();

// Starts as ReadSystemClock.
extern ClockSource gClockSource;

ClockReading ReadSystemClock();

inline CalendarTime ReadLocalTime() { return gClockSource().Local; }

// Seconds since 1970-01-01 00:00 UTC of now, from gClockSource.
int64_t ReadUnixSeconds();

// Local time minus UTC of now, in minutes, from gClockSource.
int GetUtcOffsetMinutes();
// The same of one reading.
int UtcOffsetMinutesOf(const ClockReading& reading);

// The local time zone: calendar fields of a moment, and back. FromLocal takes fields out of
// their ranges (hour 24, day 0 or 32, month 13, minute -5 ...) and carries them over as the
// calendar does; the zone decides whether daylight saving time applies. Tests put a zone of
// their own beside their clock.
struct TimeZoneRules {
  CalendarTime (*ToLocal)(int64_t unixSeconds);
  int64_t (*FromLocal)(const CalendarTime& local);
};

// Starts as the system's zone (the C library's).
extern TimeZoneRules gTimeZone;

inline CalendarTime LocalTimeOf(int64_t unixSeconds) { return gTimeZone.ToLocal(unixSeconds); }
inline int64_t MakeLocalTime(const CalendarTime& local) { return gTimeZone.FromLocal(local); }

CalendarTime SystemToLocal(int64_t unixSeconds);
int64_t SystemFromLocal(const CalendarTime& local);

// Seconds since 1970 of calendar fields read as UTC, carried over as FromLocal does; the
// milliseconds are left out.
int64_t UtcFieldsToUnixSeconds(const CalendarTime& utc);
// The UTC calendar fields of a moment (milliseconds 0).
CalendarTime UnixSecondsToUtcFields(int64_t unixSeconds);
