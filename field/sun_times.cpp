// Today's sunrise and sunset at the time table's location (the fractional-year series of the
// general solar position calculation, zenith 90.833 degrees).
#include <cmath>

#include "common/calendar.h"
#include "common/clock.h"
#include "field/field_services.h"

namespace {

constexpr double TWO_PI_PER_YEAR = 0.01721420632328767;  // 2 x 3.141592654 / 365
constexpr double COS_ZENITH = -0.014538080709476835;     // cos 90.833 degrees
constexpr double DEGREES_PER_RADIAN = 57.29577950560105;
constexpr float MAX_LATITUDE = 89.99f;

// The sun's declination and the equation of time (minutes) of a day of the year.
struct SunOfDay {
  double Declination, Equation;
};

SunOfDay ComputeSunOfDay(int dayOfYear) {
  const double g = dayOfYear * TWO_PI_PER_YEAR;
  return SunOfDay{0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) - 0.006758 * std::cos(2 * g) +
                      0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g),
                  0.0171885 + 0.42810824 * std::cos(g) - 7.35140686 * std::sin(g) - 3.3494657 * std::cos(2 * g) -
                      9.36177382 * std::sin(2 * g)};
}

// Below -1 the sun never sets that day, above 1 it never rises.
double ComputeCosHourAngle(double declination, float latitude) {
  // A location typed as "nan" or "inf" must not reach the integer minute.
  if (!std::isfinite(latitude)) latitude = 0.0f;
  // At the poles the single-precision latitude lands just beyond a right angle, where the
  // cosine changes its sign and day and night would swap.
  if (latitude > MAX_LATITUDE) latitude = MAX_LATITUDE;
  if (latitude < -MAX_LATITUDE) latitude = -MAX_LATITUDE;
  const float latitudeTurns = latitude * 0.0055555557f;  // single precision, as stored
  const double p = latitudeTurns * 3.141592654;
  return COS_ZENITH / (std::cos(p) * std::cos(declination)) - std::tan(p) * std::tan(declination);
}

int CurrentDayOfYear(const ClockReading& now) {
  const CalendarTime& utc = now.Utc;
  return static_cast<int>(DaysFromCivil(utc.Year, utc.Month, utc.Day) - DaysFromCivil(utc.Year, 1, 1));
}

}  // namespace

int ComputeSunPolarState(int dayOfYear, float latitude) {
  const double c = ComputeCosHourAngle(ComputeSunOfDay(dayOfYear).Declination, latitude);
  if (c < -1.0) return SUN_POLAR_DAY;
  if (c > 1.0) return SUN_POLAR_NIGHT;
  return SUN_RISES_AND_SETS;
}

int SunPolarStateToday() {
  return ComputeSunPolarState(CurrentDayOfYear(gClockSource()), gTimeTableLocation.Latitude);
}

int ComputeSunEventMinute(int kind, int dayOfYear, float latitude, float longitude, int utcOffsetMinutes) {
  if (kind == 0) return 0;
  const bool sunset = kind == 2;
  if (!std::isfinite(longitude)) longitude = 0.0f;
  const SunOfDay sun = ComputeSunOfDay(dayOfYear);
  const double cosHourAngle = ComputeCosHourAngle(sun.Declination, latitude);
  // Polar day: up all day. Polar night (or no answer at all): both events at solar noon.
  if (cosHourAngle < -1.0) return sunset ? 1440 : 0;
  const double hourAngle =
      cosHourAngle <= 1.0 ? std::acos(cosHourAngle) * DEGREES_PER_RADIAN : 0.0;
  double m = (-static_cast<double>(longitude) + (sunset ? hourAngle : -hourAngle)) * 4 + 720 - sun.Equation;
  // Only a longitude far beyond the globe gets here; keep it within an int.
  if (!(std::fabs(m) < 1.0e6)) m = std::fmod(m, 1440.0);
  int minute = static_cast<int>(m) + utcOffsetMinutes;
  if (minute > 1440) minute -= 1440;
  if (minute < 0) minute += 1440;
  return minute;
}

int ComputeSunriseSunset(int kind) {
  if (kind == 0) return 0;
  const ClockReading now = gClockSource();
  return ComputeSunEventMinute(kind, CurrentDayOfYear(now), gTimeTableLocation.Latitude, gTimeTableLocation.Longitude,
                               UtcOffsetMinutesOf(now));
}
