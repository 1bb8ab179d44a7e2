// Time programs: whether a program is on at a moment, and the change of a side's reference
// between clock time, sunrise and sunset.
#include <cstdlib>

#include "common/clock.h"
#include "common/time_stamps.h"
#include "field/field_services.h"

namespace {

// One side's reference: its TimeFormat and, for a sun-relative side, today's sun minute and
// whether the sun rises and sets at all (the same for every row, so a program takes it once).
struct SideReference {
  int Format;
  int SunMinute;
  int Polar;
};

SideReference MakeSideReference(int format) {
  return SideReference{format, ComputeSunriseSunset(format), format == TIME_ABSOLUTE ? SUN_RISES_AND_SETS : SunPolarStateToday()};
}

// Without a sunrise or sunset today a sun side is pinned to a day's end, offsets and all: in
// polar night sunset is the day's start and sunrise its end (a night program is on all day, a
// day program never), in polar day the reverse.
int PinnedSunMinute(int format, int polar) {
  const bool sunset = format == TIME_REL_SUNSET;
  return (polar == SUN_POLAR_NIGHT) == sunset ? 0 : 1440;
}

// The bound of one side of a row built on a copy of now's fields. hour and minute are the
// values the wrap rules compare: the stored ones for clock time, the computed ones for a
// sun-relative side.
struct SideBound {
  CalendarTime Fields;
  int Hour;
  int Minute;
  bool Pinned;
  int SunMinute;  // a sun side's minute with its offset, before the wrap into the day
};

SideBound BuildBound(const CalendarTime& now, int32_t day, int32_t hour, int32_t minute,
                     const SideReference& reference) {
  SideBound b{now, hour, minute, false, 0};
  if (day >= 0) b.Fields.Day = day;
  if (reference.Format == TIME_ABSOLUTE) {
    if (hour >= 0) b.Fields.Hour = hour;
    if (minute >= 0) b.Fields.Minute = minute;
  } else if (hour >= 0 || minute >= 0) {
    // A negative value is no offset, whatever it holds (a coupled -1 as well as -10000).
    int m = reference.SunMinute;
    if (reference.Polar != SUN_RISES_AND_SETS) {
      m = PinnedSunMinute(reference.Format, reference.Polar);
      b.Pinned = true;
    } else {
      const int storedHour = hour >= 0 ? hour : NO_SUN_OFFSET, storedMinute = minute >= 0 ? minute : NO_SUN_OFFSET;
      b.SunMinute = m + StoredOffsetMinutes(storedHour, storedMinute);
      AddOffsetToMinuteOfDay(&m, storedHour, storedMinute);
    }
    b.Fields.Hour = m / 60;
    b.Fields.Minute = m % 60;
    b.Hour = b.Fields.Hour;
    b.Minute = b.Fields.Minute;
  }
  b.Fields.Second = 0;
  b.Fields.Millisecond = 0;
  return b;
}

void SetTimeOfDay(CalendarTime* t, int hour, int minute, int second) {
  t->Hour = hour;
  t->Minute = minute;
  t->Second = second;
}

// Calendar fields taken with the offset from UTC that now has, out-of-range fields carried
// over: a bound on the far side of a daylight-saving change keeps its order to now, and in the
// hour that the change repeats a bound falls into the pass that now is in.
int64_t SecondsWithOffsetOfNow(const CalendarTime& fields, const CalendarTime& now, int64_t nowSeconds) {
  return nowSeconds + UtcFieldsToUnixSeconds(fields) - UtcFieldsToUnixSeconds(now);
}

// The span of a row today: from and to as seconds since 1970.
void ComputeRowSpan(const TimeIntervalRow& row, const SideReference& start, const SideReference& end,
                    const CalendarTime& now, int64_t nowSeconds, int64_t* from, int64_t* to) {
  SideBound f = BuildBound(now, row.DayFrom, row.HourFrom, row.MinuteFrom, start);
  SideBound t = BuildBound(now, row.DayTo, row.HourTo, row.MinuteTo, end);
  // An end day without a time counts whole (else it would end at now's minute).
  if (row.DayTo >= 0 && row.HourTo < 0 && row.MinuteTo < 0) SetTimeOfDay(&t.Fields, 23, 59, 59);

  // Sunset to sunrise is the night into the next day, sunrise to sunset the day: when the
  // offsets make the night reach the next sunset it is on all day, when they leave no day never.
  const bool sunPair = row.DayFrom < 0 && row.DayTo < 0 && f.Hour >= 0 && t.Hour >= 0 && !f.Pinned && !t.Pinned &&
                       start.Format != TIME_ABSOLUTE && end.Format != TIME_ABSOLUTE;
  const bool night = sunPair && start.Format == TIME_REL_SUNSET && end.Format != TIME_REL_SUNSET;
  const bool day = sunPair && start.Format != TIME_REL_SUNSET && end.Format == TIME_REL_SUNSET;
  if (night && t.SunMinute + 1440 - f.SunMinute >= 1440) {
    SetTimeOfDay(&f.Fields, 0, 0, 0);
    SetTimeOfDay(&t.Fields, 23, 59, 59);
  } else if (day && f.SunMinute > t.SunMinute) {
    f.Fields = t.Fields;
    f.Fields.Second = 1;  // after its end: never
  } else if (row.DayTo >= 0 && row.DayFrom > row.DayTo) {
    // Days across the month's end: one span from this month's start day to the year's end,
    // or from the year's start to this month's end day.
    if (now.Day < row.DayFrom) {
      f.Fields = CalendarTime{now.Year, 1, 1, 0, 0, 0, 0};
    } else {
      t.Fields = CalendarTime{now.Year, 12, 31, 23, 59, 59, 0};
    }
  } else if (row.DayTo < 0 && t.Hour >= 0 && !f.Pinned && !t.Pinned &&
             f.Hour * 60 + f.Fields.Minute > t.Hour * 60 + t.Fields.Minute) {
    // Across midnight: a start later than the end in minutes of the day, within one hour too.
    if (now.Hour * 60 + now.Minute < f.Hour * 60 + f.Fields.Minute) {
      f.Fields.Day = 1;
      SetTimeOfDay(&f.Fields, 0, 0, 0);
    } else {
      t.Fields.Day = 31;  // carried past the end of a shorter month
      SetTimeOfDay(&t.Fields, 23, 59, 59);
    }
  } else if (row.DayTo < 0 && t.Hour < 0 && f.Minute > t.Minute) {
    // Minutes across the full hour.
    if (now.Minute < f.Minute) {
      SetTimeOfDay(&f.Fields, 0, 0, 0);
    } else {
      SetTimeOfDay(&t.Fields, 23, 59, 59);
    }
  }
  *from = SecondsWithOffsetOfNow(f.Fields, now, nowSeconds);
  *to = SecondsWithOffsetOfNow(t.Fields, now, nowSeconds);
}

// Decodes one side's stored hour and minute into minutes from the reference.
int DecodeOffsetMinutes(int32_t hour, int32_t minute) {
  int h = hour < 0 ? 0 : hour;
  int m = minute < 0 ? 0 : minute;
  if (h > 24) h -= SUN_OFFSET_BASE;
  if (m > 60) m -= SUN_OFFSET_BASE;
  return h >= 0 ? h * 60 + m : h * 60 - m;
}

}  // namespace

int IsTimeProgramActive(uint8_t program, int64_t time) {
  if (program >= TIME_PROGRAM_COUNT) return 0;
  if (time == 0) time = ReadUnixSeconds();
  const CalendarTime now = LocalTimeOf(time);
  const SideReference start = MakeSideReference(gTimeProgramSpans[program][0]);
  const SideReference end = MakeSideReference(gTimeProgramSpans[program][1]);
  for (int r = TIME_PROGRAM_ROWS - 1; r >= 0; --r) {
    const TimeIntervalRow& row = gTimeIntervalTable[r][program];
    if (!row.Enable) continue;
    int64_t from = 0, to = 0;
    ComputeRowSpan(row, start, end, now, time, &from, &to);
    const bool inside = from <= time && time <= to;
    // The last row is a condition on all others.
    if (r == TIME_PROGRAM_ROWS - 1) {
      if (!inside) return 0;
      continue;
    }
    if (inside) return 1;
  }
  return 0;
}

void ConvertTimeProgramTimes(int program, int fromSide, int oldFormat, int newFormat) {
  if (oldFormat == newFormat || program < 0 || program >= TIME_PROGRAM_COUNT) return;
  const int oldReference = ComputeSunriseSunset(oldFormat);
  const int newReference = ComputeSunriseSunset(newFormat);
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) {
    TimeIntervalRow& row = gTimeIntervalTable[r][program];
    int32_t& hour = fromSide ? row.HourFrom : row.HourTo;
    int32_t& minute = fromSide ? row.MinuteFrom : row.MinuteTo;
    if (hour < 0 && minute < 0) continue;
    int t = DecodeOffsetMinutes(hour, minute) + oldReference;
    if (fromSide && t > 1440) t -= 1440;
    int d = t - newReference;
    if (newFormat != TIME_ABSOLUTE) {
      if (d > 720) d -= 1440;
      if (d < -720) d += 1440;
    } else {
      if (d > 1440) d -= 1440;
      if (d < 0) d += 1440;
    }
    const int hours = d / 60;
    int minutes = d - 60 * hours;
    if (hours != 0 && minutes < 0) minutes = -minutes;
    const int32_t base = newFormat != TIME_ABSOLUTE ? SUN_OFFSET_BASE : 0;
    hour = hours + base;
    minute = minutes + base;
  }
}

void SetSunRelativeDefaultTimes(int program) {
  if (program < 0 || program >= TIME_PROGRAM_COUNT) return;
  bool anyFrom = false, anyTo = false;
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) {
    const TimeIntervalRow& row = gTimeIntervalTable[r][program];
    if (row.HourFrom >= 0 || row.MinuteFrom >= 0) anyFrom = true;
    if (row.HourTo >= 0 || row.MinuteTo >= 0) anyTo = true;
  }
  TimeIntervalRow& first = gTimeIntervalTable[0][program];
  if (!anyFrom && gTimeProgramSpans[program][0] != TIME_ABSOLUTE) first.HourFrom = first.MinuteFrom = SUN_OFFSET_BASE;
  if (!anyTo && gTimeProgramSpans[program][1] != TIME_ABSOLUTE) first.HourTo = first.MinuteTo = SUN_OFFSET_BASE;
}
