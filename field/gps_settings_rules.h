// The GPS Settings dialog's rules without its windows: what OK takes from the controls, which
// controls are enabled, and what the port scan takes for a receiver. Platform-free; the
// dialog is field/gps_settings_dialog.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/settings_blocks.h"

// Controls of the GPS Settings dialog (dialog 164).
enum GpsSettingsControl : int {
  IDC_GS_SCAN = 3,
  IDC_GS_HELP = 9,
  IDC_GS_DEFAULT = 10,
  IDC_GS_ROUTE_LOG = 1245,
  IDC_GS_WAV_POSITION = 1246,
  IDC_GS_WAV_TRACKLOG = 1247,
  IDC_GS_SATELLITES = 1248,
  IDC_GS_ENABLED = 1249,
  IDC_GS_ROUTE_DATE = 1250,
  IDC_GS_RECORDINGS_DATE = 1251,
  IDC_GS_INDIVIDUAL = 1252,
  IDC_GS_ROUTE_FORMAT = 1253,
  IDC_GS_RECORDINGS_FORMAT = 1254,
  IDC_GS_PORT = 1255,
  IDC_GS_BAUD = 1256,
  IDC_GS_WAV_LINK = 1257,
  IDC_GS_NMEA_WEATHER = 1258,
  IDC_GS_MULTITRACK = 1259,
  IDC_GS_LOCATION_SERVICE = 1260,
  IDC_GS_SCAN_PROGRESS = 1275,
  IDC_GS_TRACK_DISTANCE = 1604,
  IDC_GS_ROUTE_NAME = 1605,
  IDC_GS_RECORDINGS_NAME = 1606,
  IDC_GS_RESOLUTION = 1607,
  IDC_GS_WAYPOINT_INTERVAL = 1608,
  IDC_GS_ALTERNATE_PATH = 1609,
  IDC_GS_EXTRA_POINTS = 1611,
};

// Each check box and the option bit it stands for.
struct GpsFlagBox {
  int Control;
  uint32_t Flag;
};
constexpr int GPS_FLAG_BOX_COUNT = 13;
extern const GpsFlagBox kGpsFlagBoxes[GPS_FLAG_BOX_COUNT];

constexpr int GPS_BAUD_RATE_COUNT = 7;
extern const char* const kGpsBaudRates[GPS_BAUD_RATE_COUNT];
constexpr int GPS_LOG_FORMAT_COUNT = 4;  // the route list; the recordings list has the first 3
extern const char* const kGpsLogFormats[GPS_LOG_FORMAT_COUNT];
constexpr int GPS_PORT_COUNT = 255;       // COM1..COM255

// What the dialog's controls hold when OK is pressed.
struct GpsSettingsControls {
  int PortIndex;           // selected item, -1 none
  char BaudText[32];
  uint32_t TickedFlags;    // the bits of the ticked boxes
  char RecordingsLogName[256];
  char RouteLogName[256];
  int RecordingsLogFormat; // selected items, -1 none
  int RouteLogFormat;
  char TrackDistance[32];
  char TrackLogResolution[32];
  char WaypointInterval[32];
  char AlternatePath[SETTINGS_PATH_SIZE];
};

// OK: the settings from the controls. True when the NMEA text route format had to give way
// to GPX because the location service is used (the caller tells the user).
bool ApplyGpsSettingsControls(const GpsSettingsControls& c, GpsSettings& s);

// Which controls are enabled, for the boxes ticked and the formats chosen; MULTITRACK shows
// only with the KML route format.
struct GpsControlState {
  int Control;
  bool Enabled;
};
constexpr int GPS_ENABLING_COUNT = 23;
struct GpsSettingsEnabling {
  GpsControlState Controls[GPS_ENABLING_COUNT];
  bool MultitrackShown;
};
GpsSettingsEnabling ComputeGpsSettingsEnabling(uint32_t tickedFlags, int recordingsLogFormat, int routeLogFormat);

// True when the bytes (NULs allowed) hold the address of a receiver's sentence: "$G", a
// talker letter and RMC, GGA, GSA or GSV.
bool ContainsGpsSentenceAddress(const char* bytes, size_t length);
