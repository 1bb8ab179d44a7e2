/*
 * Logs GPS fixes to a route log and a recordings log, as GPX, KML, shapefile or, for the route,
 * raw NMEA text. The start functions build the path from the settings, keep it in gGpsState and
 * write the first entry through the matching append function. Each XML append writes over the
 * closing tags and adds them again, so the file is a complete document between calls. A
 * recording's track is gathered in memory and written at its end. The functions that start, append
 * to or forget a log hold one lock.
 */
#include "field/track_logs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/calendar.h"
#include "common/clock.h"
#include "common/time_stamps.h"
#include "common/xml_text.h"
#include "field/shapefiles.h"
#include "field/track_log_files.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

// One track-log operation at a time, on either thread. Nothing inside waits for the GUI thread.
std::recursive_mutex gTrackLogLock;
// The route's current track still lacks its start (no fix had been received at its start).
bool gRouteTrackPending;
// Tuples written into the current KML LineString of the route.
bool gRouteTupleWritten;
// The recording being logged has its start entry in the log.
bool gRecordingEntryWritten;

// Leaves the gpx element open; the footer functions close it.
constexpr const char* GPX_HEADER =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"
    "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"Quorvel-TOLVANE\" version=\"1.1\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">";
constexpr const char* KML_HEADER =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\"\r\n"
    " xmlns:gx=\"http://www.google.com/kml/ext/2.2\">";
constexpr const char* ICON_SERVER = "http://maps.google.com";

// Read from the settings at each call, so a changed option applies from the next append on.
uint32_t Flags() { return static_cast<uint32_t>(gGpsSettings.SetupFlags); }
// True when all given bits are set: ENABLED | ROUTE_LOG needs both.
bool Has(uint32_t bits) { return (Flags() & bits) == bits; }

// Six decimals of a degree of latitude are about 0.1 m.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

std::string IsoTime(uint64_t fileTime, int local) {
  char text[40];
  FormatIsoTime(fileTime, text, local);
  return text;
}

// KML wants the longitude first, unlike the order in GpsFix.
std::string Tuple(const GpsFix& f) {
  return Number(f.Longitude) + "," + Number(f.Latitude) + "," + Number(f.Elevation);
}

std::string TrackPoint(const GpsFix& f) {
  return "<trkpt lat=\"" + Number(f.Latitude) + "\" lon=\"" + Number(f.Longitude) + "\"><ele>" +
         Number(f.Elevation) + "</ele><time>" + IsoTime(f.FixTime, 0) + "</time></trkpt>";
}

// Each extension has four characters with its dot, which FreeAsideName relies on.
const char* Extension(int format) {
  switch (format) {
    case GPX: return ".gpx";
    case KML: return ".kml";
    case SHAPEFILE: return ".shp";
    default: return ".txt";
  }
}

// A blank and today's local date as YY-MM-DD.
std::string DateSuffix() {
  const CalendarTime now = ReadLocalTime();
  char text[16];
  std::snprintf(text, sizeof text, " %02i-%02i-%02i", now.Year % 100, now.Month, now.Day);
  return text;
}

// Callers join the file name directly to the result. The double-size buffer leaves room for the
// subfolder.
std::string LogFolder(const char* baseDirectory) {
  char path[SETTINGS_PATH_SIZE * 2];
  std::snprintf(path, sizeof path, "%s", baseDirectory);
  AppendSubfolderName(path);
  return path;
}

// A path that is too long is cut to the size of its target.
void SetPath(char* target, size_t size, const std::string& path) { std::snprintf(target, size, "%s", path.c_str()); }

// The first free "_old", "_old2", ... name of the path (for every given extension).
std::string FreeAsideName(const std::string& path, const char* const* extensions, int count) {
  // Tries "log_old.gpx", then "log_old2.gpx" and so on, and ends at the first free one. With
  // extensions given, a number counts as free only if none of the sibling files exists either.
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? "_old" : "_old" + std::to_string(n);
    const std::string aside = PathWithSuffix(path, suffix);
    bool free = !TrackLogFileExists(aside.c_str());
    for (int i = 0; free && i < count; ++i) {
      // Replaces the last four characters, so the path must end in a three-letter extension.
      const std::string other = aside.substr(0, aside.size() - 4) + extensions[i];
      free = !TrackLogFileExists(other.c_str());
    }
    if (free) return aside;
  }
}

// Opens a GPX or KML log positioned over its footer, or creates it with its header. A file
// that does not end with the footer is renamed aside and a new one begun, so that nothing
// written before is overwritten.
FILE* OpenXmlLog(const char* path, const std::string& footer, const std::string& header, bool* created) {
  *created = false;
  // The stream returned stands where the caller's text goes: over the old footer, or behind a new
  // header. The caller must write the footer again before closing, or the next call will set the
  // file aside.
  FILE* file = OpenTrackLogFile(path);
  if (file) {
    std::string tail(footer.size(), '\0');
    // Seeking before the start fails, so a file shorter than the footer, even an empty one, counts
    // as not ending with it.
    const bool ends = SeekTrackLogFile(file, -static_cast<int64_t>(footer.size()), SEEK_END) == 0 &&
                      std::fread(tail.data(), 1, tail.size(), file) == tail.size() && tail == footer;
    // Reading has moved to the end of the file, so the position must go back. C also requires a
    // seek between reading and writing on one stream.
    if (ends && SeekTrackLogFile(file, -static_cast<int64_t>(footer.size()), SEEK_END) == 0) return file;
    // Closed before the renaming, as Windows does not rename a file opened this way.
    std::fclose(file);
    if (!TrackLogFileExists(path)) return nullptr;
    const std::string aside = FreeAsideName(path, nullptr, 0);
    if (!RenameTrackLogFile(path, aside.c_str())) return nullptr;
  } else if (TrackLogFileExists(path)) {
    return nullptr;  // in use
  }
  file = CreateTrackLogFile(path);
  if (!file) return nullptr;
  // What was written so far stays. It lacks the footer, so the next call moves it aside and begins
  // again.
  if (!WriteText(file, header)) {
    std::fclose(file);
    return nullptr;
  }
  *created = true;
  return file;
}

// Can be called repeatedly: freeing null does nothing, and pointer and count are reset together.
void ReleaseTrack() {
  std::free(gGpsState.TrackPoints);
  gGpsState.TrackPoints = nullptr;
  gGpsState.TrackPointCount = 0;
}

// The alternate path is joined directly to the file name, so it must end with a separator. Without
// one the link holds the recording's own path.
std::string RecordingLink() {
  const char* wav = gGpsState.RecordingWavPath;
  const std::string location =
      gGpsSettings.AlternatePath[0] ? std::string(gGpsSettings.AlternatePath) + FileNamePart(wav) : wav;
  return "<description><A href=\"" + EncodeXmlText(location.c_str()) + "\">open</A></description>";
}

// The start entry is named after the recording's file, later ones after the full seconds since
// RecordingStart, which must be set by then. In KML only the start entry has a time stamp and, if
// chosen, the link; a GPX waypoint always has its time.
std::string Entry(int format, int kind, const GpsFix& fix) {
  std::string name;
  if (kind == TRACK_LOG_START) {
    name = FileNamePart(gGpsState.RecordingWavPath);
  } else {
    char text[64];
    const double seconds = std::floor(static_cast<double>(fix.FixTime - gGpsState.RecordingStart.FixTime) /
                                      FILE_TIME_TICKS_PER_SECOND);
    FormatHoursMinutesSeconds(text, seconds, 0, 0, 0, 0);
    name = text;
  }
  // File names may hold characters such as & that XML reserves.
  const std::string encoded = EncodeXmlText(name.c_str());
  if (format == KML) {
    std::string e = "<Placemark><name>" + encoded + "</name>";
    if (kind == TRACK_LOG_START) {
      e += "<TimeStamp><when>" + IsoTime(fix.FixTime, 0) + "</when></TimeStamp><styleUrl>#StartIcon</styleUrl>";
      if (Has(GpsSetupFlags::WAV_LINK)) e += RecordingLink();
    } else {
      e += "<styleUrl>#wavPathStyle</styleUrl>";
    }
    return e + "<Point><coordinates>" + Tuple(fix) + "</coordinates></Point></Placemark>";
  }
  return "<wpt lat=\"" + Number(fix.Latitude) + "\" lon=\"" + Number(fix.Longitude) + "\"><ele>" +
         Number(fix.Elevation) + "</ele><time>" + IsoTime(fix.FixTime, 0) + "</time><name>" + encoded +
         "</name></wpt>";
}

// Names a shapefile record by its file and the time since the track's first point.
std::string ElapsedFileName(const GpsFix& point, const GpsFix& first) {
  char text[64];
  FormatHoursMinutesSeconds(text, static_cast<double>(point.FixTime - first.FixTime) / FILE_TIME_TICKS_PER_SECOND,
                            0, 0, 0, 1);
  return std::string(FileNamePart(gGpsState.RecordingWavPath)) + " " + text + " s";
}

// The recording's track into an open GPX or KML log, or as records of the shapefile set.
void WriteRecordingTrack(FILE* file, int format, std::vector<ShapefilePoint>* records) {
  // A track that stayed too near its start is dropped. The points are freed on both ways out, so
  // the track can be written once only.
  GpsState& g = gGpsState;
  if (g.TrackPointCount <= 0 || !g.TrackPoints || !TrackReachesDistance()) {
    ReleaseTrack();
    return;
  }
  const std::string name = EncodeXmlText(g.RecordingWavPath);
  if (format == KML) {
    std::string t = "<Placemark><name>" + name + "</name><styleUrl>#ThickLineStyle</styleUrl><LineString><coordinates>";
    for (int i = 0; i < g.TrackPointCount; ++i) t += (i ? " " : "") + Tuple(g.TrackPoints[i]);
    WriteText(file, t + "</coordinates></LineString></Placemark>");
  } else if (format == GPX) {
    std::string t = "<trk><name>" + name + "</name><trkseg>";
    for (int i = 0; i < g.TrackPointCount; ++i) t += TrackPoint(g.TrackPoints[i]);
    WriteText(file, t + "</trkseg></trk>");
  } else if (records) {
    // Starts at 1 because point 0 is the fix already written as the start record.
    for (int i = 1; i < g.TrackPointCount; ++i)
      records->push_back({g.TrackPoints[i], ElapsedFileName(g.TrackPoints[i], g.TrackPoints[0])});
  }
  ReleaseTrack();
}

}  // namespace

// Recursive because the start functions call the append functions while they hold it.
std::recursive_mutex& TrackLogLock() { return gTrackLogLock; }

// A copy, so that one append compares and writes the same values throughout. A FixTime of 0 means
// that no fix has been received.
GpsFix CurrentGpsFix() {
  return GpsFix{gGpsState.FixTime, gGpsState.Latitude, gGpsState.Longitude, gGpsState.Elevation};
}

// In degrees, with longitude and latitude counted alike: differences of 0.003 and 0.004 give
// 0.005. Limits set in metres are multiplied by DEGREES_PER_METRE before they are compared with
// it.
float TrackPointDistance(const GpsFix& a, const GpsFix& b) {
  const float dLat = a.Latitude - b.Latitude;
  const float dLon = a.Longitude - b.Longitude;
  if (dLat == 0 && dLon == 0) return 0.0f;
  return std::sqrt(dLat * dLat + dLon * dLon);
}

// Measures the farthest point from the first one, not the length of the way, so a round trip
// counts by its turning point. A single point has distance 0 and passes only when the limit is not
// above 0.
int TrackReachesDistance() {
  const GpsState& g = gGpsState;
  if (!g.TrackPoints || g.TrackPointCount <= 0) return 0;
  float farthest = 0;
  for (int i = 1; i < g.TrackPointCount; ++i) {
    const float d = TrackPointDistance(g.TrackPoints[0], g.TrackPoints[i]);
    if (d > farthest) farthest = d;
  }
  return farthest >= static_cast<float>(gGpsSettings.TrackDistance * DEGREES_PER_METRE) ? 1 : 0;
}

// A restart replaces the track with this one point. Otherwise the point is added to an existing
// track, and without one the call does nothing. LastTrackPoint is set here only on a restart; for
// added points the caller sets it.
void AppendTrackPoint(const GpsFix& fix, int restart) {
  GpsState& g = gGpsState;
  if (restart) {
    ReleaseTrack();
    g.TrackPoints = static_cast<GpsFix*>(std::malloc(sizeof(GpsFix)));
    if (!g.TrackPoints) return;
    g.TrackPoints[0] = fix;
    g.TrackPointCount = 1;
    g.LastTrackPoint = fix;
    return;
  }
  if (!g.TrackPoints) return;
  // The result goes into its own pointer because a failed realloc leaves the old block valid. Then
  // just this point is lost, not the track.
  GpsFix* grown = static_cast<GpsFix*>(std::realloc(g.TrackPoints, sizeof(GpsFix) * (g.TrackPointCount + 1)));
  if (!grown) return;
  g.TrackPoints = grown;
  g.TrackPoints[g.TrackPointCount++] = fix;
}

// For KML the Document element stays open for the entries to follow. The line style differs
// between the two logs only in the opacity, the first byte of a KML colour. Shapefile and NMEA
// logs have no header.
std::string WriteTrackLogHeader(int format, int perRecording, const char* fileName) {
  if (format == GPX) return GPX_HEADER;
  if (format != KML) return "";
  const std::string server = ICON_SERVER;
  std::string h = KML_HEADER;
  h += "<Document><name>" + EncodeXmlText(fileName) + "</name><description>created by Quorvel-TOLVANE</description>";
  h += "<Style id=\"StartIcon\"><IconStyle><color>ff0080ff</color><Icon><href>" + server +
       "/mapfiles/kml/shapes/flag.png</href></Icon></IconStyle></Style>";
  h += "<Style id=\"wavPathStyle\"><IconStyle><color>7f0080ff</color><scale>0.5</scale><Icon><href>" + server +
       "/mapfiles/kml/shapes/placemark_circle.png</href></Icon></IconStyle><LabelStyle><scale>0.7</scale>"
       "</LabelStyle></Style>";
  h += perRecording ? "<Style id=\"ThickLineStyle\"><LineStyle><color>7f0080ff</color><width>4</width>"
                    : "<Style id=\"ThickLineStyle\"><LineStyle><color>400080ff</color><width>4</width>";
  return h + "</LineStyle></Style>";
}

// OpenXmlLog looks for exactly this text at the end of the file, so it must match what was written
// last. Changing the multitrack option changes the KML footer; an existing log then no longer
// fits, is renamed aside and a new one begins.
std::string RouteLogFooter(int format) {
  if (format == GPX) return "</trkseg></trk></gpx>";
  if (format != KML) return "";
  return Has(GpsSetupFlags::MULTITRACK) ? "</gx:Track></gx:MultiTrack></Placemark></Document></kml>"
                                        : "</coordinates></LineString></Placemark></Document></kml>";
}

// Short because each entry closes its own elements, while the route keeps its last track open up
// to the footer.
std::string RecordingsLogFooter(int format) {
  if (format == GPX) return "</gpx>";
  if (format == KML) return "</Document></kml>";
  return "";
}

// Returns 1 once logging is set up, even if no point could be written yet. For NMEA the start
// entry writes nothing, but the path set here is what AppendNmeaRouteLog uses.
int StartRouteLog(const char* baseDirectory) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  if (!Has(GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG)) return 0;
  std::string path = LogFolder(baseDirectory) + gGpsSettings.RouteLogName;
  // The date is fixed at the start: a route that runs past midnight stays in the same file.
  if (Has(GpsSetupFlags::ROUTE_LOG_DATE)) path += DateSuffix();
  path += Extension(gGpsSettings.RouteLogFormat);
  // Must be set before the append, which does nothing while the path is empty.
  SetPath(gGpsState.RouteLogPath, sizeof gGpsState.RouteLogPath, path);
  gRouteTrackPending = false;
  AppendRouteLog(gGpsSettings.RouteLogFormat, TRACK_LOG_START);
  return 1;
}

// Writes the current fix if it is due and returns 1 when it was written. A start opens a new
// track; a plain point goes on with the last one.
int AppendRouteLog(int format, int kind) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  GpsState& g = gGpsState;
  if (!g.RouteLogPath[0] || !Has(GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG) || format == NMEA_TEXT) return 0;
  const GpsFix fix = CurrentGpsFix();
  if (fix.FixTime == 0) {
    // The track starts with the first fix received.
    if (kind == TRACK_LOG_START) gRouteTrackPending = true;
    return 0;
  }
  // The first fix after a start without reception takes over the start's role, whatever kind was
  // asked for.
  if (gRouteTrackPending) {
    kind = TRACK_LOG_START;
    gRouteTrackPending = false;
  }
  // A start or end is always written. A plain point must be far enough from the last one written
  // or, with extra points on, late enough: with an interval of 10, ten seconds after the last one.
  const bool due = kind != TRACK_LOG_POINT ||
                   TrackPointDistance(g.LastRoutePoint, fix) >= static_cast<float>(gGpsSettings.TrackLogResolution * DEGREES_PER_METRE) ||
                   (Has(GpsSetupFlags::EXTRA_POINTS) &&
                    static_cast<int64_t>(fix.FixTime - g.LastRouteTime) / FILE_TIME_TICKS_PER_SECOND >= gGpsSettings.WaypointInterval);
  if (!due) return 0;
  g.LastRouteTime = fix.FixTime;
  if (format == SHAPEFILE) {
    const ShapefilePoint point{fix, ""};
    const int done = AppendShapefilePoints(g.RouteLogPath, 1, &point, 1);
    g.LastRoutePoint = fix;
    return done;
  }
  bool created = false;
  const std::string footer = RouteLogFooter(format);
  FILE* file = OpenXmlLog(g.RouteLogPath, footer, WriteTrackLogHeader(format, 0, FileNamePart(g.RouteLogPath)), &created);
  // LastRoutePoint keeps its old value here, so a distance that was due stays due and the next fix
  // tries again.
  if (!file) return 0;
  const bool multitrack = Has(GpsSetupFlags::MULTITRACK);
  std::string text;
  // A file just created has no open track, so even a plain point must begin one.
  if (kind == TRACK_LOG_START || created) {
    if (!created) {
      // The stream stands over the old footer, and writing there removes the closing tags of the
      // previous track. They are written again before the new track opens.
      if (format == GPX) text += "</trkseg></trk>";
      else text += multitrack ? "</gx:Track></gx:MultiTrack></Placemark>" : "</coordinates></LineString></Placemark>";
    }
    // The track's name shows local time, while the times of the points are UTC.
    const std::string name = EncodeXmlText(IsoTime(fix.FixTime, 1).c_str());
    if (format == GPX) {
      text += "<trk><name>" + name + "</name><trkseg>";
    } else {
      text += "<Placemark><description></description><name>" + name + "</name><styleUrl>#ThickLineStyle</styleUrl>";
      text += multitrack ? "<gx:MultiTrack><altitudeMode>absolute</altitudeMode><gx:interpolate>1</gx:interpolate><gx:Track>"
                         : "<LineString><coordinates>";
    }
    // A new line string starts without a separating blank.
    gRouteTupleWritten = false;
  }
  if (format == GPX) {
    text += TrackPoint(fix);
  } else if (multitrack) {
    // Unlike a plain KML tuple, gx:coord separates its numbers with blanks.
    text += "<when>" + IsoTime(fix.FixTime, 0) + "</when><gx:coord>" + Number(fix.Longitude) + " " +
            Number(fix.Latitude) + " " + Number(fix.Elevation) + "</gx:coord>";
  } else {
    text += (gRouteTupleWritten ? " " : "") + Tuple(fix);
    gRouteTupleWritten = true;
  }
  g.LastRoutePoint = fix;
  // The output ends with a footer as long as the one it covers, so the file never gets shorter and
  // no old bytes are left behind.
  const bool written = WriteText(file, text + footer);
  std::fclose(file);
  return written ? 1 : 0;
}

// Adds the received bytes unchanged, without header, footer or distance check. It depends on the
// path from StartRouteLog.
void AppendNmeaRouteLog(const char* bytes, int count) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  const char* path = gGpsState.RouteLogPath;
  if (!path[0] || count <= 0) return;
  FILE* file = OpenTrackLogFile(path);
  // Creates the file only if there is none. One that is in use is left alone and these bytes are
  // dropped.
  if (!file && !TrackLogFileExists(path)) file = CreateTrackLogFile(path);
  if (!file) return;
  if (SeekTrackLogFile(file, 0, SEEK_END) == 0) std::fwrite(bytes, 1, static_cast<size_t>(count), file);
  std::fclose(file);
}

// An individual log lies beside its recording under the same name: "r1.wav" with GPX gives
// "r1.gpx". Otherwise recordings share one log in the log folder. Returns 1 once the paths are
// set, even if the entry could not be written.
int StartRecordingsLog(int individual, const char* recordingPath, const char* baseDirectory) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  GpsState& g = gGpsState;
  if (!Has(GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION)) return 0;
  std::string path;
  if (individual) {
    path = recordingPath;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos) path.resize(dot);
  } else {
    path = LogFolder(baseDirectory) + gGpsSettings.RecordingsLogName;
    if (Has(GpsSetupFlags::RECORDINGS_LOG_DATE)) path += DateSuffix();
  }
  path += Extension(gGpsSettings.RecordingsLogFormat);
  SetPath(g.RecordingsLogPath, sizeof g.RecordingsLogPath, path);
  // AppendRecordingsLog takes an empty recording path as no recording, so this must be set before
  // the call.
  SetPath(g.RecordingWavPath, sizeof g.RecordingWavPath, recordingPath);
  gRecordingEntryWritten = false;
  AppendRecordingsLog(gGpsSettings.RecordingsLogFormat, TRACK_LOG_START);
  return 1;
}

// First decides by kind whether anything is to be written and updates the track in memory, then
// writes. A start puts down the recording's entry, a point adds to the track and perhaps a
// waypoint, an end writes the gathered track.
int AppendRecordingsLog(int format, int kind) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  GpsState& g = gGpsState;
  if (!Has(GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION) || !g.RecordingWavPath[0]) return 0;
  const GpsFix fix = CurrentGpsFix();
  const bool trackLog = Has(GpsSetupFlags::WAV_TRACKLOG);
  if (kind == TRACK_LOG_START) {
    // Drops what a recording without a proper end may have left in memory.
    ReleaseTrack();
    if (fix.FixTime == 0) {
      // No fix received yet: no entry and no position texts; the recording is not logged.
      g.ChunkLatitude[0] = g.ChunkLongitude[0] = g.ChunkElevation[0] = g.ChunkTime[0] = '\0';
      // The empty path makes the later calls for this recording return at the check above.
      g.RecordingWavPath[0] = '\0';
      return 0;
    }
    g.LastLogTime = fix.FixTime;
    std::snprintf(g.ChunkLatitude, sizeof g.ChunkLatitude, "%.6f", fix.Latitude);
    std::snprintf(g.ChunkLongitude, sizeof g.ChunkLongitude, "%.6f", fix.Longitude);
    std::snprintf(g.ChunkElevation, sizeof g.ChunkElevation, "%.6f", fix.Elevation);
    FormatIsoTime(fix.FixTime, g.ChunkTime, 0);
  } else if (kind == TRACK_LOG_END) {
    // The log forgets the recording at its end, whatever is written.
    const bool writes = trackLog && TrackReachesDistance();
    // Without a track to write, the end leaves the log file untouched.
    if (!writes) {
      ReleaseTrack();
      g.RecordingWavPath[0] = '\0';
      gRecordingEntryWritten = false;
      return 0;
    }
    g.LastLogTime = fix.FixTime;
  } else {
    // Takes at most one fix per second. A fix with an earlier time than the last is dropped as
    // well.
    if (fix.FixTime == 0 || fix.FixTime < g.LastLogTime + FILE_TIME_TICKS_PER_SECOND) return 0;
    g.LastLogTime = fix.FixTime;
    if (!trackLog) return 0;
    // Compares with the last stored point and not with the last fix, so slow movement adds up
    // until it passes the limit.
    if (TrackPointDistance(g.LastTrackPoint, fix) > static_cast<float>(gGpsSettings.TrackLogResolution * DEGREES_PER_METRE)) {
      AppendTrackPoint(fix, 0);
      g.LastTrackPoint = fix;
    }
    // The track has already grown at this point; what follows concerns waypoints only. They need
    // the extra points option and the interval since the last entry.
    if (!Has(GpsSetupFlags::EXTRA_POINTS) ||
        static_cast<int64_t>(fix.FixTime - g.LastEntry.FixTime) / FILE_TIME_TICKS_PER_SECOND < gGpsSettings.WaypointInterval)
      return 0;
  }

  // At the end of a recording without extra points just the track is written, with no waypoint for
  // the last fix.
  const bool entry = kind == TRACK_LOG_START || Has(GpsSetupFlags::EXTRA_POINTS);
  int done = 0;
  if (format == SHAPEFILE) {
    std::vector<ShapefilePoint> records;
    if (entry) records.push_back({fix, FileNamePart(g.RecordingWavPath)});
    // Set whether or not the writing succeeds, so after a failure the next waypoint waits a full
    // interval again.
    g.LastEntry = fix;
    if (kind == TRACK_LOG_START) {
      // The later entries count their elapsed time from here.
      g.RecordingStart = fix;
      if (trackLog) AppendTrackPoint(fix, 1);
    } else if (kind == TRACK_LOG_END) {
      WriteRecordingTrack(nullptr, format, &records);
    }
    // Nothing to write counts as done, and the files are not touched.
    done = records.empty() ? 1 : AppendShapefilePoints(g.RecordingsLogPath, 0, records.data(), static_cast<int>(records.size()));
  } else {
    bool created = false;
    const std::string footer = RecordingsLogFooter(format);
    FILE* file = OpenXmlLog(g.RecordingsLogPath, footer, WriteTrackLogHeader(format, 1, FileNamePart(g.RecordingsLogPath)), &created);
    if (file) {
      if (entry) WriteText(file, Entry(format, kind, fix));
    }
    g.LastEntry = fix;
    if (kind == TRACK_LOG_START) {
      g.RecordingStart = fix;
      // The track begins even if the log could not be opened, so it can still be written at the
      // end.
      if (trackLog) AppendTrackPoint(fix, 1);
    } else if (kind == TRACK_LOG_END && file) {
      // Goes between the last entry and the footer, where a complete track element is valid.
      WriteRecordingTrack(file, format, nullptr);
    }
    if (file) {
      done = WriteText(file, footer) ? 1 : 0;
      std::fclose(file);
    }
  }
  // Lets ForgetLoggedRecording tell whether the log holds an entry for this recording.
  if (kind == TRACK_LOG_START) gRecordingEntryWritten = done != 0;
  if (kind == TRACK_LOG_END) {
    // Needed when the log could not be opened: the track has then not been freed by
    // WriteRecordingTrack.
    ReleaseTrack();
    g.RecordingWavPath[0] = '\0';
    gRecordingEntryWritten = false;
  }
  return done;
}

// Ends the logging of a recording without writing: entries already in the log stay. A null path
// means whichever recording is current, another path must match it exactly. Returns 1 if that
// recording's start entry is in the log, which tells the caller that there is an entry to deal
// with.
int ForgetLoggedRecording(const char* recordingPath) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  GpsState& g = gGpsState;
  // Worked out before the reset below, which clears the values it is made from. After a normal end
  // the path is empty, so the result is 0.
  const bool last = g.RecordingWavPath[0] && gRecordingEntryWritten &&
                    (!recordingPath || std::strcmp(recordingPath, g.RecordingWavPath) == 0);
  if (!recordingPath || std::strcmp(recordingPath, g.RecordingWavPath) == 0) {
    ReleaseTrack();
    g.RecordingWavPath[0] = '\0';
    gRecordingEntryWritten = false;
  }
  return last ? 1 : 0;
}
