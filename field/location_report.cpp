/*
 * Checks the texts of one poll and moves them into the shared gGpsState. The status comes first
 * and decides whether the location is looked at. A location is parsed and range-checked completely
 * before the first field is written, so a refused one leaves the previous fix whole.
 */
#include "field/location_report.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/time_stamps.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "field/field_services.h"
#include "field/gps_reader.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

namespace {

constexpr float GOOD_ERROR_RADIUS = 100.0f;
constexpr float USABLE_ERROR_RADIUS = 1000.0f;
constexpr float GOOD_ALTITUDE_ERROR = 50.0f;

// The number parsers skip leading blanks themselves, so only what follows the number needs this
// check.
bool OnlyBlanksFrom(const char* end) {
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

int ReadStatus(const char* text) {
  if (!text || !*text) return LOCATION_SERVICE_SILENT;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise refuse a
  // good number.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // A negative status would pass for a port that is open.
  if (end == text || !OnlyBlanksFrom(end) || errno == ERANGE || value < 0 || value > 1000000)
    return LOCATION_SERVICE_SILENT;
  return static_cast<int>(value);
}

// Keeps an absent value apart from a broken one: altitude and the error values may be MISSING,
// while latitude and longitude must be OK.
enum class Number { MISSING, BAD, OK };

// A missing key is 0; a text that is not wholly one finite number is refused.
Number ReadNumber(const char* text, float* value) {
  *value = 0.0f;
  if (!text || !*text) return Number::MISSING;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // strtod also accepts "inf" and "nan", which the finite test turns away.
  if (end == text || !OnlyBlanksFrom(end) || !std::isfinite(v) || std::fabs(v) > 1e9) return Number::BAD;
  *value = static_cast<float>(v);
  return Number::OK;
}

void TakeLocation(const LocationReport& r) {
  GpsState& g = gGpsState;
  uint64_t time = 0;
  // The same report is read again on later polls; an unchanged time means there is nothing new to
  // take.
  if (!r.Timestamp || !ParseDateTimeText(r.Timestamp, &time) || time == g.FixTime) return;
  float lat, lon, alt, radius, altitudeError;
  if (ReadNumber(r.Latitude, &lat) != Number::OK || ReadNumber(r.Longitude, &lon) != Number::OK) return;
  if (lat < -90.0f || lat > 90.0f || lon < -180.0f || lon > 180.0f) return;
  if (ReadNumber(r.Altitude, &alt) == Number::BAD || ReadNumber(r.ErrorRadius, &radius) == Number::BAD ||
      ReadNumber(r.AltitudeError, &altitudeError) == Number::BAD)
    return;
  g.FixTime = time;
  g.Latitude = lat;
  g.Longitude = lon;
  g.Elevation = alt;
  g.Precision = radius;
  g.FixMode = 0;
  g.FixTalker = 1;
  if (radius < USABLE_ERROR_RADIUS) {
    g.FixValid = 1;
    g.FixMode = 2;
    // Radius 30 with altitude error 20 gives mode 3. Without an altitude error the value is 0,
    // which does not pass, and the mode stays 2. Radius 1500 leaves mode 0.
    if (altitudeError > 0.0f && altitudeError < GOOD_ALTITUDE_ERROR && radius < GOOD_ERROR_RADIUS) g.FixMode = 3;
  }
  g.LastDataTick = gPlatformHooks.TickCountMs();
}

}  // namespace

void TakeLocationReport(const LocationReport& report) {
  CheckGpsDataTimeout();
  const int status = ReadStatus(report.Status);
  if (status != LOCATION_SERVICE_RUNNING) {
    // Negated so that every status except running ends at 0 or below, which FormatGpsStatusLine
    // shows as an error; a silent service becomes -5.
    gGpsState.PortResult = -status;
    return;
  }
  gGpsState.PortResult = 1;
  TakeLocation(report);
  // Reached on every poll of a running service, even when TakeLocation took nothing new.
  if (gMonitoring) {
    AppendRouteLog(gGpsSettings.RouteLogFormat, 0);
    AppendRecordingsLog(gGpsSettings.RecordingsLogFormat, 0);
  }
}
