// Route log and per-recording log in GPX, KML and NMEA text (the shapefile form is in
// shapefiles.h). The operations may be called from the GUI thread and the GPS reader thread;
// they never run at the same time.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "field/field_services.h"
#include "settings/field_records.h"

// Kinds of AppendRouteLog and AppendRecordingsLog.
constexpr int TRACK_LOG_POINT = 0;  // periodic
constexpr int TRACK_LOG_START = 1;  // start of a track or a recording
constexpr int TRACK_LOG_END = 2;    // last point of a track, end of a recording

constexpr double DEGREES_PER_METRE = 9.009009e-6;

void AppendNmeaRouteLog(const char* bytes, int count);
float TrackPointDistance(const GpsFix& a, const GpsFix& b);
int TrackReachesDistance();
void AppendTrackPoint(const GpsFix& fix, int restart);
std::string WriteTrackLogHeader(int format, int perRecording, const char* fileName);
std::string RouteLogFooter(int format);
std::string RecordingsLogFooter(int format);
// Held by every track-log operation (recursive: they call each other).
std::recursive_mutex& TrackLogLock();
// The current fix as one record.
GpsFix CurrentGpsFix();
