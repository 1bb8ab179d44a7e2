/*
 * Turns a buffer of receiver text into updates of the shared GPS state and weather values.
 * ScanNmeaSentences cuts the text at carriage returns, tests a checksum when there is one, splits
 * the sentence in place and hands the fields to a handler chosen by address. Handlers write status
 * and satellite entries at once, but only collect pointers to time, position, altitude and
 * precision, which ApplyRemembered then converts and stores. Those pointers lead into the scanned
 * buffer, so they are used before the scan moves on. Fix time, position, altitude and weather are
 * written under the processing lock.
 */
#include "field/nmea_parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/calendar.h"
#include "common/time_stamps.h"
#include "engine/platform_hooks.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int FIELD_READ = 31;  // characters of a field the parsers look at
constexpr int MAX_FIELDS = 40;
constexpr int WEATHER_VALUE_MAX = 10;

// The first characters of a field, as the parsers read it.
void FieldHead(const char* field, char* out, int length) {
  // The buffer needs length + 1 bytes, since the terminator comes on top of the characters copied.
  // A longer field is cut.
  int n = 0;
  while (field[n] && n < length) {
    out[n] = field[n];
    ++n;
  }
  out[n] = '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal reading without the C locale's separator: [-]digits[.digits].
double ReadDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  double value = 0;
  while (IsDigit(*p)) value = value * 10 + (*p++ - '0');
  if (*p == '.') {
    double scale = 0.1;
    // Each decimal adds its digit times a scale that shrinks tenfold: "12.34" goes 12, 12.3,
    // 12.34. Reading stops at the first other character, so trailing text is ignored.
    for (++p; IsDigit(*p); ++p, scale *= 0.1) value += (*p - '0') * scale;
  }
  return negative ? -value : value;
}

// Splits the field behind the degree digits (at most 3, as the buffer holds 4) and adds the
// minutes as sixtieths of a degree. "4807.038" with two digits gives 48 and 7.038, so 48.1173. The
// sign is left to the hemisphere field.
float ParseAngle(const char* field, int degreeDigits) {
  char text[FIELD_READ + 1];
  FieldHead(field, text, FIELD_READ);
  if (!text[0]) return 0.0f;
  char degrees[4] = "";
  int n = 0;
  for (; n < degreeDigits && text[n]; ++n) degrees[n] = text[n];
  degrees[n] = '\0';
  const float minutes = static_cast<float>(ReadDecimal(text + n));
  return static_cast<float>(ReadDecimal(degrees)) + minutes * 0.016666668f;
}

// The second character is looked at only when the first is a digit, so a text that ends early
// fails at its terminator and is not read beyond it.
bool TwoDigits(const char* text, int* value) {
  if (!IsDigit(text[0]) || !IsDigit(text[1])) return false;
  *value = (text[0] - '0') * 10 + (text[1] - '0');
  return true;
}

// A sentence split into its fields: field 0 is the address; fields beyond Count are absent.
struct Sentence {
  // Entries from Count on are left unset, so an index that may be missing goes through Get, which
  // gives null for it.
  const char* Field[MAX_FIELDS];
  int Count;
  const char* Get(int i) const { return i < Count ? Field[i] : nullptr; }
};

// Splits start..end (the "*" or the carriage return) in place.
void SplitSentence(char* start, char* end, Sentence* s) {
  *end = '\0';
  s->Count = 0;
  s->Field[s->Count++] = start;
  // The address stands alone up to the first comma at or after its fourth character.
  char* comma = std::strlen(start) > 3 ? std::strchr(start + 3, ',') : nullptr;
  // A blank field stays as an empty string: "$GPRMC,,A" gives three fields, the middle one "".
  // Once MAX_FIELDS entries are used, the rest of the text stays joined in the last one.
  while (comma && s->Count < MAX_FIELDS) {
    *comma = '\0';
    s->Field[s->Count++] = comma + 1;
    comma = std::strchr(comma + 1, ',');
  }
}

// The third character is free, so "$GPRMC" and "$GNRMC" both match "RMC". It must exist, though,
// before address + 3 may be read.
bool IsGpsAddress(const char* address, const char* type) {
  return address[0] == '$' && address[1] == 'G' && address[2] != '\0' && std::strcmp(address + 3, type) == 0;
}

// What one sentence gives; applied together at its end.
struct Remembered {
  // Null means the sentence had no such field, an empty string that the field was there but blank.
  // ApplyRemembered treats the two differently.
  const char* Time = nullptr;
  const char* Latitude = nullptr;
  const char* LatitudeHemisphere = nullptr;
  const char* Longitude = nullptr;
  const char* LongitudeHemisphere = nullptr;
  const char* Altitude = nullptr;
  const char* Pdop = nullptr;
};

void HandleRmc(const Sentence& s, Remembered* r) {
  GpsState& g = gGpsState;
  g.FixTalker = static_cast<uint8_t>(s.Field[0][2]);
  r->Time = s.Get(1);
  r->Latitude = s.Get(3);
  r->LatitudeHemisphere = s.Get(4);
  r->Longitude = s.Get(5);
  r->LongitudeHemisphere = s.Get(6);
  // The date is kept in the shared state because GGA sentences bring only a time, which is paired
  // with the last date seen here. A blank date field empties it, and times are then dropped until
  // a date comes.
  if (const char* date = s.Get(9)) FieldHead(date, g.DateText, FIELD_READ);
  const char* status = s.Get(2);
  // Anything but 'A', a missing status included, clears the validity. The position fields are
  // applied all the same.
  g.FixValid = status && status[0] == 'A' ? 1 : 0;
}

void HandleGsa(const Sentence& s, Remembered* r) {
  GpsState& g = gGpsState;
  if (const char* mode = s.Get(2)) g.FixMode = static_cast<uint8_t>(ParseNmeaInt(mode));
  // The marks are rebuilt from this sentence, so a satellite it no longer lists must lose its mark
  // first.
  for (GpsSatellite& satellite : g.Satellites) satellite.Used = 0;
  for (int i = 3; i <= 14; ++i) {
    const char* prn = s.Get(i);
    // Unused places among the twelve are blank and must not be read as satellite number 0.
    if (!prn || !prn[0]) continue;
    const int slot = FindSatelliteSlot(ParseNmeaInt(prn));
    if (slot >= 0) g.Satellites[slot].Used = 1;
  }
  r->Pdop = s.Get(15);
}

// The satellites in view are spread over several messages, and GsvNextSlot carries the write
// position from one to the next. Message 1 puts it back to 0; with four groups in each of three
// messages it then runs 4, 8, 12, where the table is full and further groups are dropped.
void HandleGsv(const Sentence& s) {
  GpsState& g = gGpsState;
  g.SatelliteTalker = static_cast<uint8_t>(s.Field[0][2]);
  const char* count = s.Get(1);
  const char* number = s.Get(2);
  // A count that is missing, zero or unreadable keeps the previous one.
  if (count && ParseNmeaInt(count) > 0) g.GsvMessageCount = ParseNmeaInt(count);
  if (!count || !number) return;
  const int message = ParseNmeaInt(number);
  if (message == 0) return;
  if (message == 1) g.GsvNextSlot = 0;
  // A group is taken when its four fields are there; a lone field behind the last group (the
  // signal number of newer receivers) is no group.
  for (int first = 4; first + 3 < s.Count && g.GsvNextSlot >= 0 && g.GsvNextSlot < GPS_SATELLITE_SLOTS;
       first += 4) {
    GpsSatellite& satellite = g.Satellites[g.GsvNextSlot++];
    satellite.Prn = ParseNmeaInt(s.Field[first]);
    satellite.Elevation = ParseNmeaInt(s.Field[first + 1]);
    satellite.Azimuth = ParseNmeaInt(s.Field[first + 2]);
    satellite.Snr = ParseNmeaInt(s.Field[first + 3]);
  }
  // The count changes only with the last message, so it does not drop while a new round comes in.
  // The entries themselves change with each message.
  if (message == g.GsvMessageCount) g.SatelliteCount = g.GsvNextSlot;
}

// Copies a weather field into its value when it is short enough; 1 when copied.
int SetWeatherValue(int quantity, const char* field, int keep) {
  // Fields of ten or more characters are refused whole, not cut. keep then limits what is stored:
  // "12.345" with a keep of 4 becomes "12.3". An empty field passes and blanks the value.
  if (!field || static_cast<int>(std::strlen(field)) >= WEATHER_VALUE_MAX) return 0;
  char* value = gWeatherValues.Value[quantity];
  std::snprintf(value, WEATHER_VALUE_MAX + 1, "%.*s", keep, field);
  return 1;
}

void StampWeatherValues() {
  // The buffer is larger than a plain time stamp because the date conversion works in place and
  // may lengthen the text.
  char text[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
  FormatLocalDateTime(text, 0);
  ConvertDateFormat(gDateFormat, text);
  std::snprintf(gWeatherValues.ValuesTime, sizeof gWeatherValues.ValuesTime, "%.19s", text);
}

void HandleWeather(const Sentence& s) {
  const char* address = s.Field[0];
  int set = 0;
  bool stamp = false;
  // One lock spans values, stamp and tick, so a reader that takes it never finds a new value
  // beside an old time.
  gPlatformHooks.EnterProcessingLock();
  if (std::strcmp(address, "$IISMD") == 0) {
    set += SetWeatherValue(WEATHER_PRESSURE, s.Get(1), WEATHER_VALUE_MAX);
    set += SetWeatherValue(WEATHER_TEMPERATURE, s.Get(3), WEATHER_VALUE_MAX);
    stamp = true;
  } else if (std::strcmp(address, "$WIMDA") == 0) {
    set += SetWeatherValue(WEATHER_PRESSURE, s.Get(3), WEATHER_VALUE_MAX);
    set += SetWeatherValue(WEATHER_TEMPERATURE, s.Get(5), WEATHER_VALUE_MAX);
    set += SetWeatherValue(WEATHER_HUMIDITY, s.Get(9), WEATHER_VALUE_MAX);
    set += SetWeatherValue(WEATHER_WINDDIRECTION, s.Get(13), WEATHER_VALUE_MAX);
    set += SetWeatherValue(WEATHER_WINDSPEED, s.Get(19), 4);
    stamp = s.Get(1) != nullptr;
  }
  if (stamp) StampWeatherValues();
  // The stamp alone is not enough: validity and tick need at least one copied value.
  if (set) {
    gWeatherValues.Valid = 1;
    gWeatherValues.LastValidTick = gPlatformHooks.TickCountMs();
  }
  gPlatformHooks.LeaveProcessingLock();
}

// Locks for one value at a time, so callers must not count on latitude and longitude changing
// together.
void StoreFloat(float* target, float value) {
  gPlatformHooks.EnterProcessingLock();
  *target = value;
  gPlatformHooks.LeaveProcessingLock();
}

void ApplyRemembered(const Remembered& r) {
  GpsState& g = gGpsState;
  bool data = false;
  if (r.Time && g.DateText[0]) {
    uint64_t fileTime = 0;
    if (NmeaTimeToFileTime(r.Time, g.DateText, &fileTime)) {
      gPlatformHooks.EnterProcessingLock();
      g.FixTime = fileTime;
      gPlatformHooks.LeaveProcessingLock();
      data = true;
    }
  }
  if (r.Latitude) {
    float v = ParseNmeaLatitude(r.Latitude);
    if (r.LatitudeHemisphere && r.LatitudeHemisphere[0] == 'S') v = -v;
    // A blank field reads as 0, and the last known position is then kept.
    if (v != 0) StoreFloat(&g.Latitude, v);
    data = true;
  }
  if (r.Longitude) {
    float v = ParseNmeaLongitude(r.Longitude);
    if (r.LongitudeHemisphere && r.LongitudeHemisphere[0] == 'W') v = -v;
    if (v != 0) StoreFloat(&g.Longitude, v);
    data = true;
  }
  // An empty field (no fix) keeps the last altitude and precision.
  if (r.Altitude) {
    if (r.Altitude[0]) StoreFloat(&g.Elevation, ParseNmeaFloat(r.Altitude));
    data = true;
  }
  if (r.Pdop) {
    if (r.Pdop[0]) g.Precision = static_cast<float>(ReadDecimal(r.Pdop));
    data = true;
  }
  // The tick tells that the receiver is talking, not that it has a fix. GSV and weather sentences
  // leave it as it is.
  if (data) g.LastDataTick = gPlatformHooks.TickCountMs();
}

void HandleSentence(const Sentence& s) {
  const char* address = s.Field[0];
  const uint32_t flags = static_cast<uint32_t>(gGpsSettings.SetupFlags);
  Remembered r;
  if (IsGpsAddress(address, "RMC")) {
    HandleRmc(s, &r);
  } else if (IsGpsAddress(address, "GSA")) {
    HandleGsa(s, &r);
  } else if (IsGpsAddress(address, "GSV")) {
    // With satellite details off the sentence is still claimed here and does not fall through to
    // the weather branch.
    if (flags & GpsSetupFlags::SATELLITE_DETAILS) HandleGsv(s);
  } else if (IsGpsAddress(address, "GGA")) {
    r.Time = s.Get(1);
    r.Latitude = s.Get(2);
    r.LatitudeHemisphere = s.Get(3);
    r.Longitude = s.Get(4);
    r.LongitudeHemisphere = s.Get(5);
    r.Altitude = s.Get(9);
  } else if (flags & GpsSetupFlags::NMEA_WEATHER) {
    HandleWeather(s);
  }
  ApplyRemembered(r);
}

}  // namespace

uint8_t NmeaChecksum(const char* sentence) {
  const char* star = std::strchr(sentence, '*');
  if (!star) return 0;
  uint8_t sum = 0;
  const char* p = std::strchr(sentence, '$');
  p = p ? p + 1 : sentence;
  // A further "$" sets the sum back to 0, so only the last sentence start counts. "$AB*" gives
  // 0x41 ^ 0x42 = 0x03.
  for (; p < star; ++p) sum = *p == '$' ? 0 : static_cast<uint8_t>(sum ^ static_cast<uint8_t>(*p));
  return sum;
}

float ParseNmeaLatitude(const char* field) { return ParseAngle(field, 2); }
float ParseNmeaLongitude(const char* field) { return ParseAngle(field, 3); }

int ParseNmeaInt(const char* field) {
  char text[FIELD_READ + 1];
  FieldHead(field, text, FIELD_READ);
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

float ParseNmeaFloat(const char* field) {
  char text[FIELD_READ + 1];
  FieldHead(field, text, FIELD_READ);
  return static_cast<float>(ReadDecimal(text));
}

int NmeaTimeToFileTime(const char* time, const char* date, uint64_t* fileTime) {
  char t[FIELD_READ + 1], d[FIELD_READ + 1];
  FieldHead(time, t, FIELD_READ);
  FieldHead(date, d, FIELD_READ);
  CalendarTime c{};
  int year = 0;
  if (!TwoDigits(t, &c.Hour) || !TwoDigits(t + 2, &c.Minute) || !TwoDigits(t + 4, &c.Second)) return 0;
  if (!TwoDigits(d, &c.Day) || !TwoDigits(d + 2, &c.Month) || !TwoDigits(d + 4, &year)) return 0;
  c.Year = year <= 90 ? 2000 + year : 1900 + year;
  // The scale runs 100, 10, 1: ".5" is 500 ms, ".12" is 120 ms, and digits behind the third are
  // ignored.
  if (std::strlen(t) >= 8 && t[6] == '.') {
    int scale = 100;
    for (const char* p = t + 7; IsDigit(*p) && scale > 0; ++p, scale /= 10) c.Millisecond += (*p - '0') * scale;
  }
  if (c.Hour > 23 || c.Minute > 59 || c.Second > 59 || c.Month < 1 || c.Month > 12 || c.Day < 1) return 0;
  // A day beyond the month's end would be carried over into the next month.
  int y = 0, m = 0, day = 0;
  CivilFromDays(DaysFromCivil(c.Year, c.Month, c.Day), &y, &m, &day);
  // 31 April comes back as 1 May, so both comparisons fail and the date is refused.
  if (day != c.Day || m != c.Month) return 0;
  uint64_t value = 0;
  if (!CalendarTimeToFileTime(c, &value)) return 0;
  *fileTime = value;
  return 1;
}

// Looks through the whole table, not just the first SatelliteCount entries; the first match wins.
int FindSatelliteSlot(int prn) {
  for (int i = 0; i < GPS_SATELLITE_SLOTS; ++i)
    if (gGpsState.Satellites[i].Prn == prn) return i;
  return -1;
}

void SanitizeNmeaText(char* bytes, int length) {
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Carriage returns lie within 9..14 and survive, as the sentence scan needs them. Zero bytes
    // become blanks and so cannot end the text early.
    if (!((c >= 9 && c <= 14) || (c >= 32 && c <= 126))) bytes[i] = ' ';
  }
}

// Position, altitude, fix time and date text stay, as do both satellite counts.
void ResetGpsState() {
  GpsState& g = gGpsState;
  std::memset(g.Satellites, 0, sizeof g.Satellites);
  g.FixValid = 0;
  g.Precision = 0;
  g.FixMode = 0;
  g.FixTalker = 0;
  g.SatelliteTalker = 0;
  g.GsvNextSlot = 0;
}

int ScanNmeaSentences(char* text) {
  int handled = 0;
  char* p = text;
  for (;;) {
    char* start = std::strchr(p, '$');
    if (!start) break;
    char* end = std::strchr(start, '\r');
    if (!end) break;
    // A sentence cut off by another one's "$" is dropped: the sentence is the last start.
    for (char* q = start + 1; q < end; ++q)
      if (*q == '$') start = q;
    char* star = std::strchr(start, '*');
    bool valid = true;
    // Without a "*" before the carriage return the sentence is taken unchecked; a later "*"
    // belongs to another sentence.
    if (star && star < end) {
      unsigned int sent = 0;
      // The checksum text ends at the carriage return.
      char hex[8];
      const int n = static_cast<int>(end - star - 1) < 7 ? static_cast<int>(end - star - 1) : 7;
      std::memcpy(hex, star + 1, n);
      hex[n] = '\0';
      // The sum has to be taken before SplitSentence, which overwrites the "*" and the commas.
      valid = std::sscanf(hex, "%x", &sent) == 1 && static_cast<uint8_t>(sent) == NmeaChecksum(start);
    }
    if (valid) {
      Sentence s;
      SplitSentence(start, star && star < end ? star : end, &s);
      HandleSentence(s);
    }
    // A sentence with a wrong checksum is passed over too, not scanned again. The search goes on
    // behind the zeros SplitSentence wrote, which would otherwise stop it.
    p = end + 1;
    handled = static_cast<int>(p - text);
  }
  return handled;
}
