// The clock and the time zone of a test: now is set as a local calendar time in a zone of a
// fixed UTC offset, or in a zone that changes its offset at one moment (a daylight-saving
// change); both are put back when the TestClock ends.
#pragma once
#include <cstdint>

#include "common/clock.h"

inline int64_t gTestClockNow;             // seconds since 1970
inline int gTestZoneOffsetMinutes;        // before the change
inline int gTestZoneLaterOffsetMinutes;   // from gTestZoneChangeAt on
inline int64_t gTestZoneChangeAt = INT64_MAX;

inline int TestZoneOffsetAt(int64_t seconds) {
  return 60 * (seconds >= gTestZoneChangeAt ? gTestZoneLaterOffsetMinutes : gTestZoneOffsetMinutes);
}
inline CalendarTime TestZoneToLocal(int64_t seconds) {
  return UnixSecondsToUtcFields(seconds + TestZoneOffsetAt(seconds));
}
// Fields in the hour a change skips are read with the offset before it; in the hour it repeats,
// as the first of the two.
inline int64_t TestZoneFromLocal(const CalendarTime& local) {
  const int64_t asUtc = UtcFieldsToUnixSeconds(local);
  const int64_t before = asUtc - 60 * gTestZoneOffsetMinutes;
  if (before < gTestZoneChangeAt) return before;
  return asUtc - 60 * gTestZoneLaterOffsetMinutes;
}
inline ClockReading ReadTestClock() {
  return ClockReading{TestZoneToLocal(gTestClockNow), UnixSecondsToUtcFields(gTestClockNow)};
}

class TestClock {
 public:
  TestClock() : savedClock_(gClockSource), savedZone_(gTimeZone) {
    gClockSource = ReadTestClock;
    gTimeZone = TimeZoneRules{TestZoneToLocal, TestZoneFromLocal};
    UseOffset(0);
  }
  ~TestClock() {
    gClockSource = savedClock_;
    gTimeZone = savedZone_;
  }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  // A zone of one offset.
  void UseOffset(int minutes) {
    gTestZoneOffsetMinutes = gTestZoneLaterOffsetMinutes = minutes;
    gTestZoneChangeAt = INT64_MAX;
  }
  // A zone whose offset changes from before to after at the moment changeAt.
  void UseChange(int beforeMinutes, int afterMinutes, int64_t changeAt) {
    gTestZoneOffsetMinutes = beforeMinutes;
    gTestZoneLaterOffsetMinutes = afterMinutes;
    gTestZoneChangeAt = changeAt;
  }
  // Now at these local fields of the zone.
  void SetLocal(int year, int month, int day, int hour, int minute, int second = 0) {
    gTestClockNow = TestZoneFromLocal(CalendarTime{year, month, day, hour, minute, second, 0});
  }
  void SetNow(int64_t seconds) { gTestClockNow = seconds; }
  void Advance(int64_t seconds) { gTestClockNow += seconds; }
  int64_t Now() const { return gTestClockNow; }

 private:
  ClockSource savedClock_;
  TimeZoneRules savedZone_;
};
