/*
 * Turns GPS state into display texts and pixel positions without drawing or changing that state.
 * The formatters write into the caller's buffer, bounded by its size, and show a question mark or
 * a dot for values not known. The geometry functions share one layout: a square plot as wide as
 * the drawing area, with a bar strip at the bottom whose height the caller gets from
 * GpsBarStripHeight and passes on to the bar and grid functions.
 */
#include "field/gps_window_texts.h"

#include <cmath>
#include <cstdio>

#include "field/field_services.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;
constexpr int MAX_BAR_HEIGHT = 45;

// Only both values being exactly 0 means no position, so a place on the equator or the prime
// meridian still counts.
bool HasPosition(const GpsState& state) { return state.Latitude != 0.0f || state.Longitude != 0.0f; }

// Takes the negated service status that TakeLocationReport stores. Status 4 has no case because a
// running service is stored as 1.
const char* LocationServiceError(int portResult) {
  switch (portResult) {
    case 0: return "Error: Not supported!";
    case -1: return "Error!";
    case -2: return "Access denied!";
    case -3: return "Initializing...";
    case -5: return "Lokavant.exe err!";
    default: return "";
  }
}

}  // namespace

void FormatGpsStatusLine(const GpsState& state, bool locationService, char* text, size_t size) {
  if (state.PortResult > 0) {
    char time[32];
    FormatIsoTime(state.FixTime, time, 1);
    std::snprintf(text, size, "%s", time);
  } else {
    std::snprintf(text, size, "%s", locationService ? LocationServiceError(state.PortResult) : "com port error!");
  }
}

void FormatGpsFixModeText(int fixMode, char* text, size_t size) {
  if (fixMode < 2)
    std::snprintf(text, size, "?");
  else
    std::snprintf(text, size, "%iD", fixMode);
}

void FormatGpsCoordinateText(float value, const GpsState& state, char* text, size_t size) {
  if (HasPosition(state))
    std::snprintf(text, size, "%f", value);
  else
    std::snprintf(text, size, "?");
}

void FormatGpsPrecisionText(float precision, bool locationService, char* text, size_t size) {
  const char* label = locationService ? "err:" : "dop:";
  // A NaN fails both comparisons and ends as a question mark, like 0 or 10000. 3.27 shows as 3.3
  // and 12.4 as 12.
  if (precision > 0.0f && precision < 10000.0f)
    std::snprintf(text, size, precision < 10.0f ? "%s%.1f m" : "%s%.f m", label, precision);
  else
    std::snprintf(text, size, "%s?", label);
}

void FormatGpsElevationText(const GpsState& state, char* text, size_t size) {
  if (HasPosition(state))
    std::snprintf(text, size, "ele:%.f m", state.Elevation);
  else
    std::snprintf(text, size, "ele:? m");
}

void FormatGpsSatelliteLabel(int prn, char* text, size_t size) {
  if (prn == 0)
    std::snprintf(text, size, ".");
  else
    std::snprintf(text, size, "%i", prn);
}

const char* GpsWindowCaption(uint8_t fixTalker) {
  switch (fixTalker) {
    case 1: return "Location API";
    case 'A': return "Galileo";
    case 'B': return "BeiDou";
    case 'L': return "GLONASS";
    case 'N': return "GNSS";
    case 'P': return "GPS";
    default: return "GPS : no data";
  }
}

const char* GpsSatelliteTalkerText(uint8_t satelliteTalker) {
  switch (satelliteTalker) {
    case 1: return "LA";
    case 'A': return "GA";
    case 'B': return "GD";
    case 'L': return "GL";
    case 'N': return "GN";
    case 'P': return "GP";
    default: return "";
  }
}

int GpsFixPictureControl(const GpsState& state) {
  if (!state.FixValid) return IDC_GPS_NO_FIX;
  // A valid fix whose mode is anything but 3 gets the 2D picture.
  return state.FixMode == 3 ? IDC_GPS_FIX_3D : IDC_GPS_FIX_2D;
}

int GpsSkyPlotRadius(int width) { return width / 2 - 10; }

void GpsSkyPlotPosition(int width, int elevation, int azimuth, int* x, int* y) {
  // Elevation 90 falls on the centre and 0 on the horizon circle. With width 170, elevation 30 and
  // azimuth 90, r is 60 * 75 / 90 = 50, giving x 135 and y 79; the 6 pixels lift the top-aligned
  // number onto its point.
  const double r = (90.0 - elevation) * GpsSkyPlotRadius(width) / 90.0;
  const double a = azimuth * DEGREES_TO_RADIANS;
  *x = width / 2 + static_cast<int>(std::lround(r * std::sin(a)));
  *y = width / 2 - static_cast<int>(std::lround(r * std::cos(a))) - 6;
}

// The strip reaches 20 pixels up into the plot's square: an area of 170 by 210 has a strip of 60.
int GpsBarStripHeight(int width, int height) { return height - width + 20; }

int GpsSignalBarHeight(int snr, int stripHeight) {
  // The strip's height stands for 45 dB above 15. In a strip of 60, an SNR of 45 gives 30 * 60 /
  // 45 = 40 pixels, and 50 gives 46, cut to 45.
  const int d = (snr - 15) * stripHeight / 45;
  if (d < 0) return 0;
  return d > MAX_BAR_HEIGHT ? MAX_BAR_HEIGHT : d;
}

void GpsSignalBarSpan(int width, int k, int* left, int* right) {
  // Multiplying before dividing spreads the remainder over the bars: at width 170, bar 11 starts
  // from 155, where 11 steps of 14 would give 154.
  const int start = k * width / 12;
  *left = start + 1;
  *right = start + width / 12 - 1;
}

bool GpsBarGridLine(int height, int stripHeight, int m, int* y) {
  const int b = stripHeight / 6;
  // A strip too low for one step has no grid.
  if (b <= 0 || m < 1 || m * b >= stripHeight - 3 * b) return false;
  *y = height - 2 - m * b;
  return true;
}

int GpsWindowHeight(int windowTop, int statusBottom, int labelBottom, bool showSatellites) {
  return (showSatellites ? labelBottom : statusBottom) - windowTop + 9;
}
