// The one source of the current date and time; tests replace it to get exact stamps.
#pragma once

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
