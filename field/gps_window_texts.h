// What the GPS window shows, as texts and places: the status, fix and position lines, the
// caption and corner texts by talker, the fix picture, and the geometry of the sky plot and
// the signal bars. Platform-free; field/gps_window.cpp draws them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/field_records.h"

// Controls of the GPS window (dialog 165).
enum GpsWindowControl : int {
  IDC_GPS_LATITUDE = 1254,
  IDC_GPS_LONGITUDE = 1255,
  IDC_GPS_STATUS = 1256,
  IDC_GPS_PRECISION = 1257,
  IDC_GPS_FIX_3D = 1258,
  IDC_GPS_NO_FIX = 1259,
  IDC_GPS_ELEVATION = 1260,
  IDC_GPS_FIRST_LABEL = 1261,  // 1261..1272: satellite numbers under the bars
  IDC_GPS_SKY = 1273,
  IDC_GPS_FIX_2D = 1274,
  IDC_GPS_FIX_MODE = 1275,
};
constexpr int GPS_SATELLITE_LABELS = 12;

constexpr size_t GPS_WINDOW_TEXT_SIZE = 64;

// Status line: the fix time (local) while the input runs, else what went wrong.
void FormatGpsStatusLine(const GpsState& state, bool locationService, char* text, size_t size);
// "?" below a two-dimensional fix, else "2D" or "3D".
void FormatGpsFixModeText(int fixMode, char* text, size_t size);
// Latitude or longitude ("%f"), "?" while both are 0.
void FormatGpsCoordinateText(float value, const GpsState& state, char* text, size_t size);
// "dop:" (receiver) or "err:" (location service), then the value with " m" or "?".
void FormatGpsPrecisionText(float precision, bool locationService, char* text, size_t size);
// "ele:", the elevation in whole metres or "?", " m".
void FormatGpsElevationText(const GpsState& state, char* text, size_t size);
// A satellite's number under its bar: "%i", "." for 0.
void FormatGpsSatelliteLabel(int prn, char* text, size_t size);

// The window caption by the talker of the fix.
const char* GpsWindowCaption(uint8_t fixTalker);
// The corner text by the talker of the satellite data; "" for none.
const char* GpsSatelliteTalkerText(uint8_t satelliteTalker);

// The fix picture that shows (IDC_GPS_FIX_3D, IDC_GPS_FIX_2D or IDC_GPS_NO_FIX).
int GpsFixPictureControl(const GpsState& state);

// Sky plot of a drawing area w pixels wide: the horizon circle's radius and where a
// satellite's number is drawn (centred at x, its top at y): north up, east right.
int GpsSkyPlotRadius(int width);
void GpsSkyPlotPosition(int width, int elevation, int azimuth, int* x, int* y);

// Signal bars in the strip below the plot of a drawing area w x H.
int GpsBarStripHeight(int width, int height);
// Bar height in pixels of an SNR in a strip h high: 0 up to 15 dB, at most 45.
int GpsSignalBarHeight(int snr, int stripHeight);
// Left and right x of bar k (0..11).
void GpsSignalBarSpan(int width, int k, int* left, int* right);
// The y of grid line m (1, 2, ...) in a drawing area H high; false when there is no line m.
bool GpsBarGridLine(int height, int stripHeight, int m, int* y);

// The window's height: from its top to the bottom of the status line, or of the satellite
// labels while they show, plus 9 pixels.
int GpsWindowHeight(int windowTop, int statusBottom, int labelBottom, bool showSatellites);
