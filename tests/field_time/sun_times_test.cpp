// Sunrise and sunset against an outside reference (python3-ephem, run by the native build),
// the polar cases of the decision, and the offset from UTC in minutes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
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
