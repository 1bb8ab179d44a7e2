/*
 * Turns what the GPS Settings controls hold into stored settings, works out which controls are
 * usable, and recognises a receiver in raw bytes. One table pairs check boxes with option bits,
 * and the ticks pass through it on their way into SetupFlags. Where a number or a selection is
 * missing, the old setting stays. The functions work on plain values and keep nothing between
 * calls.
 */
#include "field/gps_settings_rules.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"

// SetupFlags is rebuilt from zero out of these rows when OK is pressed, so a bit without a row is
// cleared by it.
const GpsFlagBox kGpsFlagBoxes[GPS_FLAG_BOX_COUNT] = {
    {IDC_GS_ENABLED, GpsSetupFlags::ENABLED},
    {IDC_GS_LOCATION_SERVICE, GpsSetupFlags::LOCATION_HELPER},
    {IDC_GS_SATELLITES, GpsSetupFlags::SATELLITE_DETAILS},
    {IDC_GS_NMEA_WEATHER, GpsSetupFlags::NMEA_WEATHER},
    {IDC_GS_WAV_POSITION, GpsSetupFlags::WAV_POSITION},
    {IDC_GS_RECORDINGS_DATE, GpsSetupFlags::RECORDINGS_LOG_DATE},
    {IDC_GS_INDIVIDUAL, GpsSetupFlags::INDIVIDUAL_LOGS},
    {IDC_GS_WAV_TRACKLOG, GpsSetupFlags::WAV_TRACKLOG},
    {IDC_GS_WAV_LINK, GpsSetupFlags::WAV_LINK},
    {IDC_GS_ROUTE_LOG, GpsSetupFlags::ROUTE_LOG},
    {IDC_GS_MULTITRACK, GpsSetupFlags::MULTITRACK},
    {IDC_GS_ROUTE_DATE, GpsSetupFlags::ROUTE_LOG_DATE},
    {IDC_GS_EXTRA_POINTS, GpsSetupFlags::EXTRA_POINTS},
};

const char* const kGpsBaudRates[GPS_BAUD_RATE_COUNT] = {"4800", "9600", "14400", "19200", "38400", "57600", "115200"};
// An item's place is the format number that is stored, so the order must not change; NMEA text
// stands last so that the recordings list can stop one short of it.
const char* const kGpsLogFormats[GPS_LOG_FORMAT_COUNT] = {
    "GPS Exchange Format (.gpx)", "Google Earth Format (.kml)", "ESRI Shapefile Format (.shp)",
    "NMEA 0183 Format (.txt)"};

namespace {

// "%i" of the text; a text that holds no number leaves the value as it was.
void ReadNumber(const char* text, int32_t& value) {
  int read = 0;
  if (std::sscanf(text, "%i", &read) == 1) value = read;
}

void CopyTrimmed(const char* text, char* out, size_t size) {
  std::snprintf(out, size, "%s", text);
  TrimBlanks(out);
}

}  // namespace

bool ApplyGpsSettingsControls(const GpsSettingsControls& c, GpsSettings& s) {
  if (c.PortIndex >= 0 && c.PortIndex < GPS_PORT_COUNT) s.ComPort = c.PortIndex + 1;
  ReadNumber(c.BaudText, s.BaudRate);
  uint32_t flags = 0;
  for (const GpsFlagBox& box : kGpsFlagBoxes) flags |= c.TickedFlags & box.Flag;
  s.SetupFlags = static_cast<int32_t>(flags);
  CopyTrimmed(c.RecordingsLogName, s.RecordingsLogName, sizeof s.RecordingsLogName);
  CopyTrimmed(c.RouteLogName, s.RouteLogName, sizeof s.RouteLogName);
  if (c.RecordingsLogFormat >= 0 && c.RecordingsLogFormat < GPS_LOG_FORMAT_COUNT - 1)
    s.RecordingsLogFormat = static_cast<uint8_t>(c.RecordingsLogFormat);
  if (c.RouteLogFormat >= 0 && c.RouteLogFormat < GPS_LOG_FORMAT_COUNT)
    s.RouteLogFormat = static_cast<uint8_t>(c.RouteLogFormat);
  const uint32_t both = GpsSetupFlags::ROUTE_LOG | GpsSetupFlags::LOCATION_HELPER;
  // Tested on the stored format, so one kept because nothing was selected is covered too. NMEA
  // text stays if either box is unticked.
  const bool replaced = (flags & both) == both && s.RouteLogFormat == NMEA_TEXT;
  if (replaced) s.RouteLogFormat = GPX;
  ReadNumber(c.TrackDistance, s.TrackDistance);
  ReadNumber(c.TrackLogResolution, s.TrackLogResolution);
  ReadNumber(c.WaypointInterval, s.WaypointInterval);
  CopyTrimmed(c.AlternatePath, s.AlternatePath, sizeof s.AlternatePath);
  const size_t length = std::strlen(s.AlternatePath);
  // "C:/maps" becomes "C:/maps/"; an empty path stays empty, and the slash is left off when it and
  // the terminator would not both fit.
  if (length > 0 && s.AlternatePath[length - 1] != '/' && length + 1 < sizeof s.AlternatePath) {
    s.AlternatePath[length] = '/';
    s.AlternatePath[length + 1] = '\0';
  }
  return replaced;
}

// A dependent control needs its parents ticked: with ENABLED, WAV_POSITION and WAV_LINK set, KML
// recordings enable the link box and its path, while GPX disables both. Port, rate and scan depend
// on the location service alone, so a receiver can be searched for before the GPS is enabled.
GpsSettingsEnabling ComputeGpsSettingsEnabling(uint32_t ticked, int recordingsLogFormat, int routeLogFormat) {
  const bool enable = ticked & GpsSetupFlags::ENABLED;
  const bool service = ticked & GpsSetupFlags::LOCATION_HELPER;
  const bool pos = enable && (ticked & GpsSetupFlags::WAV_POSITION);
  const bool route = enable && (ticked & GpsSetupFlags::ROUTE_LOG);
  const bool kml = recordingsLogFormat == KML;
  return GpsSettingsEnabling{
      {
          {IDC_GS_PORT, !service},
          {IDC_GS_BAUD, !service},
          {IDC_GS_SCAN, !service},
          {IDC_GS_SATELLITES, enable && !service},
          {IDC_GS_NMEA_WEATHER, enable && !service},
          {IDC_GS_WAV_POSITION, enable},
          {IDC_GS_ROUTE_LOG, enable},
          {IDC_GS_EXTRA_POINTS, enable},
          {IDC_GS_LOCATION_SERVICE, enable},
          {IDC_GS_RESOLUTION, enable},
          {IDC_GS_RECORDINGS_FORMAT, pos},
          {IDC_GS_INDIVIDUAL, pos},
          {IDC_GS_WAV_TRACKLOG, pos},
          {IDC_GS_RECORDINGS_NAME, pos && !(ticked & GpsSetupFlags::INDIVIDUAL_LOGS)},
          {IDC_GS_RECORDINGS_DATE, pos && !(ticked & GpsSetupFlags::INDIVIDUAL_LOGS)},
          {IDC_GS_TRACK_DISTANCE, pos && (ticked & GpsSetupFlags::WAV_TRACKLOG)},
          {IDC_GS_WAV_LINK, pos && kml},
          {IDC_GS_ALTERNATE_PATH, pos && kml && (ticked & GpsSetupFlags::WAV_LINK)},
          {IDC_GS_ROUTE_FORMAT, route},
          {IDC_GS_ROUTE_NAME, route},
          {IDC_GS_ROUTE_DATE, route},
          {IDC_GS_MULTITRACK, route},
          {IDC_GS_WAYPOINT_INTERVAL, enable && (ticked & GpsSetupFlags::EXTRA_POINTS)},
      },
      routeLogFormat == KML};
}

bool ContainsGpsSentenceAddress(const char* bytes, size_t length) {
  static const char* const kSentences[] = {"RMC", "GGA", "GSA", "GSV"};
  // An address takes six bytes, so the bound keeps the compare inside the data and shorter input
  // gives false. In "x$GPRMC" the match is at i = 1, with P as the letter. Comparing fixed lengths
  // lets NULs pass without ending the search.
  for (size_t i = 0; i + 6 <= length; ++i) {
    const char* at = bytes + i;
    if (at[0] != '$' || at[1] != 'G' || at[2] < 'A' || at[2] > 'Z') continue;
    for (const char* sentence : kSentences)
      if (std::memcmp(at + 3, sentence, 3) == 0) return true;
  }
  return false;
}
