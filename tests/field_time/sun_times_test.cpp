// Sunrise and sunset against an outside reference (python3-ephem, run by the native build),
// the polar cases of the decision, and the offset from UTC in minutes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "field/field_services.h"
#include "tests/support/kept_globals.h"
#include "tests/support/test_clock.h"

namespace {

struct Place {
  const char* Name;
  float Latitude, Longitude;
  int Year, Month, Day;
  double Tolerance = 2.0;  // minutes
};

int DayOfYear(int year, int month, int day) {
  return static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1));
}

// The difference of two minutes of the day on the circle, in -720..720.
double CircleDifference(double a, double b) {
  double d = std::fmod(a - b, 1440.0);
  if (d > 720) d -= 1440;
  if (d < -720) d += 1440;
  return d;
}

#ifdef SUN_REFERENCE_SCRIPT
// What the reference says of each place: rise, set and solar noon in minutes after 00:00 UTC,
// "up" / "down" for a sun that neither rises nor sets.
struct Reference {
  std::string Rise, Set;
  double Noon;
};

std::vector<Reference> AskReference(const std::vector<Place>& places) {
  std::string command = "/usr/bin/python3 '" SUN_REFERENCE_SCRIPT "'";
  for (const Place& p : places) {
    char argument[64];
    std::snprintf(argument, sizeof argument, " %.4f,%.4f,%04d-%02d-%02d", p.Latitude, p.Longitude, p.Year,
                  p.Month, p.Day);
    command += argument;
  }
  std::vector<Reference> answers;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return answers;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    Reference r;
    if (fields >> r.Rise >> r.Set >> r.Noon) answers.push_back(r);
  }
  pclose(pipe);
  return answers;
}

// The series takes the declination and the equation of time of the date's UTC noon; its own
// error grows with the latitude (about 1 min at the equator, 2-3 at 35-50 degrees, 5-6 at 60-65
// degrees, more for places far from Greenwich), and the truncation to whole minutes adds up to
// one more. Each place carries its bound.

TEST(SunTimes, MatchTheOutsideReferenceForPlacesAndSeasons) {
  const std::vector<Place> places = {
      {"Quito", -0.18f, -78.47f, 2026, 9, 23, 2.0},
      {"Honolulu, February", 21.31f, -157.86f, 2028, 2, 29, 2.5},
      {"Sydney, January", -33.87f, 151.21f, 2026, 1, 15, 3.0},
      {"Sydney, July", -33.87f, 151.21f, 2027, 7, 4, 3.0},
      {"Cape Town, November", -33.92f, 18.42f, 2026, 11, 2, 3.0},
      {"Tokyo, August", 35.68f, 139.69f, 2026, 8, 1, 3.0},
      {"Berlin, midsummer", 52.52f, 13.40f, 2026, 6, 21, 4.0},
      {"Berlin, midwinter", 52.52f, 13.40f, 2026, 12, 21, 4.0},
      {"Berlin, equinox", 52.52f, 13.40f, 2026, 3, 20, 4.0},
      {"Punta Arenas, December", -53.16f, -70.91f, 2026, 12, 5, 4.0},
      {"Anchorage, autumn", 61.22f, -149.90f, 2026, 10, 10, 6.0},
      {"Reykjavik, April", 64.15f, -21.94f, 2026, 4, 15, 6.0},
  };
  const std::vector<Reference> reference = AskReference(places);
  ASSERT_EQ(reference.size(), places.size()) << "python3-ephem (scripts/setup) gave no answer";
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    const Reference& r = reference[i];
    ASSERT_NE(r.Rise, "up") << p.Name;
    ASSERT_NE(r.Rise, "down") << p.Name;
    const int day = DayOfYear(p.Year, p.Month, p.Day);
    const int rise = ComputeSunEventMinute(1, day, p.Latitude, p.Longitude, 0);
    const int set = ComputeSunEventMinute(2, day, p.Latitude, p.Longitude, 0);
    EXPECT_LE(std::fabs(CircleDifference(rise, std::stod(r.Rise))), p.Tolerance)
        << p.Name << ": sunrise " << rise << ", reference " << r.Rise;
    EXPECT_LE(std::fabs(CircleDifference(set, std::stod(r.Set))), p.Tolerance)
        << p.Name << ": sunset " << set << ", reference " << r.Set;
  }
}

// Polar day: up the whole local day. Polar night: both at solar noon, which the reference
// gives as the sun's transit.
TEST(SunTimes, PolarDayAndNightAreDefined) {
  const std::vector<Place> places = {
      {"Tromso, midsummer", 69.65f, 18.96f, 2026, 6, 21},
      {"Tromso, midwinter", 69.65f, 18.96f, 2026, 12, 21},
      {"McMurdo, January", -77.85f, 166.67f, 2026, 1, 10},
      {"McMurdo, June", -77.85f, 166.67f, 2026, 6, 20},
      {"North Pole, June", 90.0f, 0.0f, 2026, 6, 1},
      {"North Pole, December", 90.0f, -45.0f, 2026, 12, 1},
  };
  const std::vector<Reference> reference = AskReference(places);
  ASSERT_EQ(reference.size(), places.size()) << "python3-ephem (scripts/setup) gave no answer";
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    const int day = DayOfYear(p.Year, p.Month, p.Day);
    const int offset = 60;
    const int rise = ComputeSunEventMinute(1, day, p.Latitude, p.Longitude, offset);
    const int set = ComputeSunEventMinute(2, day, p.Latitude, p.Longitude, offset);
    if (reference[i].Rise == "up") {
      EXPECT_EQ(rise, 0) << p.Name;
      EXPECT_EQ(set, 1440) << p.Name;
    } else {
      ASSERT_EQ(reference[i].Rise, "down") << p.Name << ": the sun rises there";
      EXPECT_EQ(rise, set) << p.Name;
      EXPECT_LE(std::fabs(CircleDifference(rise - offset, reference[i].Noon)), p.Tolerance)
          << p.Name << ": " << rise << " local, noon " << reference[i].Noon << " UTC";
    }
  }
}
#endif

// ---------------------------------------------------------------------------------------
// Night (sunset to sunrise) and day (sunrise to sunset) programs at high latitudes. Where the
// sun rises and sets, the programs follow today's sun times, which the native build checks
// against the outside reference with each row's bound (the series strays most near the edge of
// polar night). Where it does not, a night program is on all day and a day program never in
// polar night, the reverse in polar day, with or without offsets.

enum class Sky { RISES, UP, DOWN };

struct HighLatitudeDay {
  const char* Name;
  float Latitude, Longitude;
  int ZoneMinutes;
  int Year, Month, Day;
  Sky State;
  double Tolerance;  // minutes, where the sun rises and sets
};

const HighLatitudeDay HIGH_LATITUDE_DAYS[] = {
    {"66.5 N, winter solstice", 66.5f, 25.7f, 120, 2026, 12, 21, Sky::RISES, 3.0},
    {"66.5 N, summer solstice", 66.5f, 25.7f, 120, 2026, 6, 21, Sky::UP, 0},
    {"69.65 N, winter solstice", 69.65f, 18.96f, 60, 2026, 12, 21, Sky::DOWN, 0},
    {"69.65 N, first day of polar night", 69.65f, 18.96f, 60, 2026, 11, 29, Sky::DOWN, 0},
    {"69.65 N, last day of polar night", 69.65f, 18.96f, 60, 2027, 1, 14, Sky::DOWN, 0},
    {"69.65 N, the sun back", 69.65f, 18.96f, 60, 2027, 1, 16, Sky::RISES, 18.0},
    // Rise and set in one clock hour (11:46 and 11:56 by the series).
    {"68.9 N, a ten-minute day", 68.9f, 18.96f, 60, 2027, 1, 11, Sky::RISES, 25.0},
    {"69.65 N, summer solstice", 69.65f, 18.96f, 60, 2026, 6, 21, Sky::UP, 0},
    {"78.22 N, winter solstice", 78.22f, 15.65f, 60, 2026, 12, 21, Sky::DOWN, 0},
    {"78.22 N, summer solstice", 78.22f, 15.65f, 60, 2026, 6, 21, Sky::UP, 0},
    {"66.66 S, June solstice", -66.66f, 140.0f, 600, 2026, 6, 21, Sky::RISES, 3.0},
    {"66.66 S, December solstice", -66.66f, 140.0f, 600, 2026, 12, 21, Sky::UP, 0},
    {"69 S, before polar night", -69.0f, 76.4f, 420, 2026, 5, 25, Sky::RISES, 8.0},
    {"69 S, June solstice", -69.0f, 76.4f, 420, 2026, 6, 21, Sky::DOWN, 0},
    {"69 S, after polar night", -69.0f, 76.4f, 420, 2026, 7, 18, Sky::RISES, 10.0},
    {"77.85 S, June solstice", -77.85f, 166.67f, 720, 2026, 6, 21, Sky::DOWN, 0},
    {"77.85 S, December solstice", -77.85f, 166.67f, 720, 2026, 12, 21, Sky::UP, 0},
};

#ifdef SUN_REFERENCE_SCRIPT
TEST(SunTimes, HighLatitudeDaysMatchTheOutsideReference) {
  std::vector<Place> places;
  for (const HighLatitudeDay& d : HIGH_LATITUDE_DAYS)
    places.push_back({d.Name, d.Latitude, d.Longitude, d.Year, d.Month, d.Day, d.Tolerance});
  const std::vector<Reference> reference = AskReference(places);
  ASSERT_EQ(reference.size(), places.size()) << "python3-ephem (scripts/setup) gave no answer";
  for (size_t i = 0; i < places.size(); ++i) {
    const HighLatitudeDay& d = HIGH_LATITUDE_DAYS[i];
    const Reference& r = reference[i];
    const int day = DayOfYear(d.Year, d.Month, d.Day);
    if (d.State != Sky::RISES) {
      EXPECT_EQ(r.Rise, d.State == Sky::UP ? "up" : "down") << d.Name;
      EXPECT_EQ(ComputeSunPolarState(day, d.Latitude), d.State == Sky::UP ? SUN_POLAR_DAY : SUN_POLAR_NIGHT)
          << d.Name;
      continue;
    }
    ASSERT_NE(r.Rise, "up") << d.Name;
    ASSERT_NE(r.Rise, "down") << d.Name;
    EXPECT_LE(std::fabs(CircleDifference(ComputeSunEventMinute(1, day, d.Latitude, d.Longitude, 0), std::stod(r.Rise))),
              d.Tolerance)
        << d.Name << ": sunrise";
    EXPECT_LE(std::fabs(CircleDifference(ComputeSunEventMinute(2, day, d.Latitude, d.Longitude, 0), std::stod(r.Set))),
              d.Tolerance)
        << d.Name << ": sunset";
  }
}
#endif

constexpr int32_t NO_TIME = -1;
int32_t SunOffset(int value) { return 10000 + value; }

TEST(SunTimes, NightAndDayProgramsAtHighLatitudes) {
  KeptGlobals kept;
  kept.Keep(gTimeIntervalTable, gTimeProgramSpans, gTimeTableLocation);
  TestClock clock;
  for (auto& rows : gTimeIntervalTable)
    for (TimeIntervalRow& row : rows) row = {0, NO_TIME, NO_TIME, NO_TIME, NO_TIME, NO_TIME, NO_TIME};
  // 0: sunset to sunrise; 1: an hour before sunset to an hour after sunrise; 2: sunrise to
  // sunset; 3: half an hour after sunrise to half an hour before sunset.
  const int NIGHT = 0, NIGHT_WITH_OFFSETS = 1, DAY = 2, DAY_WITH_OFFSETS = 3;
  gTimeIntervalTable[0][NIGHT] = {1, NO_TIME, SunOffset(0), SunOffset(0), NO_TIME, SunOffset(0), SunOffset(0)};
  gTimeIntervalTable[0][NIGHT_WITH_OFFSETS] = {1, NO_TIME, SunOffset(-1), SunOffset(0), NO_TIME, SunOffset(1), SunOffset(0)};
  gTimeIntervalTable[0][DAY] = {1, NO_TIME, SunOffset(0), SunOffset(0), NO_TIME, SunOffset(0), SunOffset(0)};
  gTimeIntervalTable[0][DAY_WITH_OFFSETS] = {1, NO_TIME, SunOffset(0), SunOffset(30), NO_TIME, SunOffset(0), SunOffset(-30)};
  for (int p : {NIGHT, NIGHT_WITH_OFFSETS}) gTimeProgramSpans[p][0] = 2, gTimeProgramSpans[p][1] = 1;
  for (int p : {DAY, DAY_WITH_OFFSETS}) gTimeProgramSpans[p][0] = 1, gTimeProgramSpans[p][1] = 2;

  for (const HighLatitudeDay& d : HIGH_LATITUDE_DAYS) {
    gTimeTableLocation = {d.Latitude, d.Longitude};
    clock.UseOffset(d.ZoneMinutes);
    clock.SetLocal(d.Year, d.Month, d.Day, 12, 0);
    auto on = [&](int program, int minuteOfDay) {
      return IsTimeProgramActive(static_cast<uint8_t>(program),
                                 TestZoneFromLocal({d.Year, d.Month, d.Day, minuteOfDay / 60, minuteOfDay % 60, 0, 0}));
    };
    if (d.State != Sky::RISES) {
      const int night = d.State == Sky::DOWN ? 1 : 0;
      for (int minute : {0, 1, 360, 719, 720, 721, 1080, 1439}) {
        EXPECT_EQ(on(NIGHT, minute), night) << d.Name << ", night program at " << minute;
        EXPECT_EQ(on(NIGHT_WITH_OFFSETS, minute), night) << d.Name << ", night program with offsets at " << minute;
        EXPECT_EQ(on(DAY, minute), 1 - night) << d.Name << ", day program at " << minute;
        EXPECT_EQ(on(DAY_WITH_OFFSETS, minute), 1 - night) << d.Name << ", day program with offsets at " << minute;
      }
      continue;
    }
    const int rise = ComputeSunriseSunset(1);
    const int set = ComputeSunriseSunset(2);
    ASSERT_LT(rise + 2, set) << d.Name;
    ASSERT_GT(rise, 0) << d.Name;
    ASSERT_LT(set, 1439) << d.Name;
    const std::pair<int, int> nightMoments[] = {{0, 1}, {rise, 1}, {rise + 1, 0}, {set - 1, 0}, {set, 1}, {1439, 1}};
    for (const auto& [minute, night] : nightMoments) {
      EXPECT_EQ(on(NIGHT, minute), night) << d.Name << ", night program at " << minute << " (" << rise << "-" << set << ")";
      EXPECT_EQ(on(DAY, minute), static_cast<int>(night == 0 || minute == rise || minute == set))
          << d.Name << ", day program at " << minute << " (" << rise << "-" << set << ")";
    }
    EXPECT_EQ(on(NIGHT_WITH_OFFSETS, 0), 1) << d.Name;
    EXPECT_EQ(on(NIGHT_WITH_OFFSETS, 1439), 1) << d.Name;
    // A day shorter than the offsets together leaves the night with offsets all day and the
    // day with offsets nothing.
    if (set - rise <= 120) EXPECT_EQ(on(NIGHT_WITH_OFFSETS, (rise + set) / 2), 1) << d.Name;
    if (set - rise > 122) EXPECT_EQ(on(NIGHT_WITH_OFFSETS, (rise + set) / 2), 0) << d.Name;
    if (set - rise > 60) {
      EXPECT_EQ(on(DAY_WITH_OFFSETS, (rise + set) / 2), 1) << d.Name;
      EXPECT_EQ(on(DAY_WITH_OFFSETS, rise + 29), 0) << d.Name;
    } else {
      for (int minute : {0, rise, (rise + set) / 2, set, 1439})
        EXPECT_EQ(on(DAY_WITH_OFFSETS, minute), 0) << d.Name << ", day program with offsets at " << minute;
    }
  }
}

TEST(SunTimes, KindZeroIsMidnightAndOtherKindsAreSunrise) {
  const int day = DayOfYear(2026, 5, 10);
  EXPECT_EQ(ComputeSunEventMinute(0, day, 48.0f, 11.0f, 120), 0);
  EXPECT_EQ(ComputeSunEventMinute(7, day, 48.0f, 11.0f, 120), ComputeSunEventMinute(1, day, 48.0f, 11.0f, 120));
  EXPECT_NE(ComputeSunEventMinute(2, day, 48.0f, 11.0f, 120), ComputeSunEventMinute(1, day, 48.0f, 11.0f, 120));
}

// The offset is added in minutes; a sunset pushed past midnight wraps, and exactly 1440 stays.
TEST(SunTimes, OffsetsInMinutesAndTheWrapOfTheDay) {
  const int day = DayOfYear(2026, 6, 1);
  const int base = ComputeSunEventMinute(2, day, -20.0f, 57.5f, 0);
  ASSERT_GT(base, 700);
  ASSERT_LT(base, 1440 - 330);
  EXPECT_EQ(ComputeSunEventMinute(2, day, -20.0f, 57.5f, 330), base + 330);
  EXPECT_EQ(ComputeSunEventMinute(2, day, -20.0f, 57.5f, -345), base - 345);
  const int beyond = 1440 - base + 25;  // 25 minutes past midnight
  EXPECT_EQ(ComputeSunEventMinute(2, day, -20.0f, 57.5f, beyond), 25);
  EXPECT_EQ(ComputeSunEventMinute(2, day, -20.0f, 57.5f, 1440 - base), 1440);
  // A sunrise pushed before midnight gains a day.
  const int rise = ComputeSunEventMinute(1, day, -20.0f, 57.5f, 0);
  EXPECT_EQ(ComputeSunEventMinute(1, day, -20.0f, 57.5f, -rise - 10), 1430);
}

// A location typed as "nan" or "inf" never reaches the integer: it counts as 0.
TEST(SunTimes, NonFiniteLocationCountsAsZero) {
  const int day = DayOfYear(2026, 3, 1);
  EXPECT_EQ(ComputeSunEventMinute(1, day, NAN, 10.0f, 0), ComputeSunEventMinute(1, day, 0.0f, 10.0f, 0));
  EXPECT_EQ(ComputeSunEventMinute(2, day, 45.0f, INFINITY, 0), ComputeSunEventMinute(2, day, 45.0f, 0.0f, 0));
  const int far = ComputeSunEventMinute(2, day, 45.0f, 3.0e30f, 0);
  EXPECT_GE(far, 0);
  EXPECT_LE(far, 1440);
}

// The program's entry takes today's UTC date, the time table's location and the clock's
// offset in minutes (a half-hour zone here).
TEST(SunTimes, TodayAtTheTimeTableLocation) {
  KeptGlobals kept;
  kept.Keep(gTimeTableLocation);
  TestClock clock;
  clock.UseOffset(330);
  gTimeTableLocation = {28.6f, 77.2f};
  // 23:00 local is 17:30 UTC of the same date; 03:00 local is the previous UTC date.
  clock.SetLocal(2026, 11, 3, 23, 0);
  const int day = DayOfYear(2026, 11, 3);
  EXPECT_EQ(ComputeSunriseSunset(1), ComputeSunEventMinute(1, day, 28.6f, 77.2f, 330));
  EXPECT_EQ(ComputeSunriseSunset(2), ComputeSunEventMinute(2, day, 28.6f, 77.2f, 330));
  clock.SetLocal(2026, 11, 4, 3, 0);
  EXPECT_EQ(ComputeSunriseSunset(2), ComputeSunEventMinute(2, day, 28.6f, 77.2f, 330));
  EXPECT_EQ(ComputeSunriseSunset(0), 0);
}

}  // namespace
