#include "common/clock.h"

#include <chrono>
#include <ctime>

ClockSource gClockSource = ReadSystemClock;

static CalendarTime ToCalendarTime(const std::tm& t, int millisecond) {
  return CalendarTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millisecond};
}

ClockReading ReadSystemClock() {
  using namespace std::chrono;
  const long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  std::tm utc{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
  gmtime_s(&utc, &seconds);
#else
  localtime_r(&seconds, &local);
  gmtime_r(&seconds, &utc);
#endif
  const int millisecond = static_cast<int>(ms % 1000);
  return ClockReading{ToCalendarTime(local, millisecond), ToCalendarTime(utc, millisecond)};
}
