// What one poll of the location service's exchange file brings into gGpsState: its status and,
// while it runs, a location with a new time stamp. Platform-free; the file itself is read by
// field/location_helper_windows.cpp. Every value is outside input: a status that is no
// number counts as "not answering", and a location whose numbers do not parse or lie outside
// the earth's ranges is not taken.
#pragma once

// Status of a location service that did not start or does not answer (also a missing key).
constexpr int LOCATION_SERVICE_SILENT = 5;
constexpr int LOCATION_SERVICE_RUNNING = 4;

// The texts of one reading of the exchange file; null is a key that is missing.
struct LocationReport {
  const char* Status;         // [State] status
  const char* Timestamp;      // [Location] timestamp, yyyy-mm-dd hh:mm:ss[.fff], UTC
  const char* Latitude;       // lat
  const char* Longitude;      // lon
  const char* Altitude;       // alt
  const char* ErrorRadius;    // errorRadius
  const char* AltitudeError;  // altitudeError
};

// The data watchdog, then the report: PortResult from the status; while it is "4", a location
// whose time differs from FixTime becomes the fix (FixMode 0, 2 or 3 by its error radius and
// altitude error). While monitoring the route and recordings logs get their point.
void TakeLocationReport(const LocationReport& report);
