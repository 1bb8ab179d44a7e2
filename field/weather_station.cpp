/*
 * Polls a weather station and keeps its latest readings as texts in gWeatherValues, which the log
 * and the call text read under the processing lock. BeginWeatherReader resets the state and has to
 * come first; PollWeatherStation is then called over and over, and CloseWeatherPort ends the work.
 * Each poll checks the timeout, which also opens or reopens the serial port, writes a log line
 * when one is due and then fetches values. File models go to the file readers; serial ones get a
 * request, and their bytes are collected until a decoder accepts them. Port access runs through
 * replaceable functions.
 */
#include "field/weather_station.h"

#include <cstdio>
#include <cstring>

#include "common/ticks.h"
#include "common/time_stamps.h"
#include "engine/platform_hooks.h"
#include "field/field_services.h"

// Indexed by the WEATHER_ field numbers, so the order must follow them. The names become log
// headings and XML element names.
const char* const kWeatherLongNames[WEATHER_FIELD_COUNT] = {
    "temperature", "humidity", "pressure", "rainrate", "windspeed",
    "winddirection", "uvindex", "solarradiation", "temperature2", "humidity2"};
const char* const kWeatherShortNames[WEATHER_FIELD_COUNT] = {"temp", "hum", "baro", "rain", "wind",
                                                              "dir",  "uv",  "sun",  "temp2", "hum2"};

namespace {

// Until real functions are installed every open fails with a null handle, and PollWeatherStation
// stops at the missing port.
int NoOpen(int, int, void** handle) {
  *handle = nullptr;
  return 0;
}
void NoClose(void*) {}
int NoWrite(void*, const void*, int) { return 0; }
int NoRead(void*, void*, int) { return 0; }
void NoSleep(uint32_t) {}

constexpr int LOOP_PACKET_SIZE = 99;
// One byte is held back for the terminating zero.
constexpr int RECEIVE_WINDOW = static_cast<int>(sizeof(WeatherValues::Receive)) - 1;
// With 100 ms after each read that completes nothing, a station has about a second to answer.
constexpr int READS_PER_CYCLE = 10;
constexpr double MPH_TO_MPS = 0.44704;
// Millimetres per inch times hPa per millimetre of mercury, about 33.864.
constexpr double INHG_TO_HPA = 25.4 * 1.3332266751993174;

// A reading was taken since the reader started: only then is a lost station an alert.
bool sHadReading = false;

bool IsSerialModel() {
  return gWeatherSettings.Model == KESTREL || gWeatherSettings.Model == DAVIS_VANTAGE;
}

bool IsFileModel() {
  return gWeatherSettings.Model == GENERIC_LOG_FILE || gWeatherSettings.Model == HEAVY_WEATHER_FILE;
}

uint32_t Flags() { return static_cast<uint32_t>(gWeatherSettings.SetupFlags); }

// Takes no lock itself; both decoders call it while holding the processing lock, so time and
// values change together.
void SetValuesTimeNow() {
  char stamp[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
  FormatLocalDateTime(stamp, 0);
  ConvertDateFormat(gDateFormat, stamp);
  std::snprintf(gWeatherValues.ValuesTime, sizeof gWeatherValues.ValuesTime, "%s", stamp);
}

void MarkReadingValid() {
  gWeatherValues.Valid = 1;
  gWeatherValues.LastValidTick = ReadTickMs();
  sHadReading = true;
}

// The cut is the number of characters kept, limited by the field's size: "21.53" with 4 is stored
// as "21.5".
void StoreValue(int k, const char* text, size_t cut) {
  std::snprintf(gWeatherValues.Value[k], cut + 1 < sizeof gWeatherValues.Value[k] ? cut + 1 : sizeof gWeatherValues.Value[k],
                "%s", text);
}

// Starts from 0 and takes the high bit first. Run over a packet together with its own checksum, it
// gives 0 when the packet is intact.
uint16_t CrcCcitt(const unsigned char* data, int size) {
  uint16_t crc = 0;
  for (int i = 0; i < size; ++i) {
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Low byte first: 0x10 0x27 is 10000.
int UnsignedAt(const unsigned char* p, int offset) { return p[offset] | (p[offset + 1] << 8); }
// The cast restores the sign: 0xFF 0xFF is -1, a tenth of a degree below zero in a temperature.
int SignedAt(const unsigned char* p, int offset) { return static_cast<int16_t>(UnsignedAt(p, offset)); }

// Takes Fahrenheit, converts unless that unit is selected, and keeps four characters: 72.5 is
// printed as "72.500000" and becomes "72.5". A missing sensor gives "--".
void FormatTemperature(double fahrenheit, bool missing, char* out) {
  char text[32] = "--";
  if (!missing) {
    const double value = (Flags() & WeatherSetupFlags::FAHRENHEIT) ? fahrenheit : FahrenheitToCelsius(static_cast<float>(fahrenheit));
    std::snprintf(text, sizeof text, "%f", value);
    text[4] = '\0';
  }
  std::snprintf(out, 11, "%s", text);
}

// Stations 0 and 1 are signed tenths of a degree in two bytes. Stations 2 to 8 are single bytes at
// 18 to 24, raised by 90 so that they can go below zero: 160 means 70 degrees. 255, also used for
// a higher station number, means no value.
void LoopTemperature(const unsigned char* p, uint32_t station, char* out) {
  if (station == 0) return FormatTemperature(SignedAt(p, 9) * 0.1, false, out);
  if (station == 1) return FormatTemperature(SignedAt(p, 12) * 0.1, false, out);
  const int byte = station <= 8 ? p[16 + station] : 255;
  FormatTemperature(byte - 90.0, byte == 255, out);
}

void LoopHumidity(const unsigned char* p, uint32_t station, char* out) {
  // Station 0 is at 11, station 1 at 33, and stations 2 to 8 follow at 34 to 40.
  const int byte = station == 0 ? p[11] : station == 1 ? p[33] : station <= 8 ? p[32 + station] : 255;
  if (byte == 255)
    std::snprintf(out, 11, "--");
  else
    std::snprintf(out, 11, "%i", byte);
}

}  // namespace

WeatherPortOps gWeatherPortOps = {NoOpen, NoClose, NoWrite, NoRead, NoSleep};
// Stays null until a platform installs one; CheckWeatherTimeout tests for that.
void (*gWeatherAlertPoster)();

float FahrenheitToCelsius(float fahrenheit) { return (fahrenheit - 32.0f) * 0.5555556f; }

// Needs a zero behind the received bytes, as the search below is a text search. A result of 0
// changes no value, so the caller can go on collecting bytes and try again.
int TakeLoopPacket(const char* buffer, int count) {
  if (count < LOOP_PACKET_SIZE) return 0;
  // Searched as text, as the packet's own zero bytes come behind its start.
  const char* start = std::strstr(buffer, "LOO");
  if (!start) return 0;
  const int offset = static_cast<int>(start - buffer);
  // Bytes in front of the packet do not count towards its length, so the rest is measured again
  // from its start.
  if (count - offset < LOOP_PACKET_SIZE) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(start);
  if (p[4] != 0) return 0;
  // The packet's last two bytes are its checksum, which brings an undamaged packet to 0.
  if (CrcCcitt(p, LOOP_PACKET_SIZE) != 0) return 0;

  const uint32_t flags = Flags();
  char pressure[32], temperature[11], temperature2[11], wind[32], direction[32], humidity[11], humidity2[11], rain[32],
      uv[11], solar[11];
  // The packet counts thousandths of an inch: 29921 is 29.921 inHg, or 1013.241 hPa, which the cut
  // to six characters turns into "1013.2".
  double inHg = UnsignedAt(p, 7) * 0.001;
  std::snprintf(pressure, sizeof pressure, "%f", (flags & WeatherSetupFlags::INHG) ? inHg : inHg * INHG_TO_HPA);
  pressure[6] = '\0';
  LoopTemperature(p, gWeatherSettings.Station, temperature);
  LoopTemperature(p, gWeatherSettings.Station2, temperature2);
  // The wind arrives in whole mph; 10 becomes "4.5" in metres per second.
  const double mph = p[14];
  std::snprintf(wind, sizeof wind, "%.1f", (flags & WeatherSetupFlags::MPH) ? mph : mph * MPH_TO_MPS);
  std::snprintf(direction, sizeof direction, "%i", UnsignedAt(p, 16));
  LoopHumidity(p, gWeatherSettings.Station, humidity);
  LoopHumidity(p, gWeatherSettings.Station2, humidity2);
  const int clicks = UnsignedAt(p, 41);
  // A click counts as 0.01 inch or 0.2 mm, so 10 clicks give "0.1" or "2.0".
  std::snprintf(rain, sizeof rain, "%.1f", clicks * ((flags & WeatherSetupFlags::INCH) ? 0.01 : 0.2));
  if (p[43] == 255)
    std::snprintf(uv, sizeof uv, "--");
  else
    std::snprintf(uv, sizeof uv, "%i", p[43]);
  const int watts = UnsignedAt(p, 44);
  if (watts == 32767)
    std::snprintf(solar, sizeof solar, "--");
  else
    std::snprintf(solar, sizeof solar, "%i", watts);

  // All texts are ready before the lock is taken, so it is held only for copying and a reader gets
  // the whole packet or none of it.
  gPlatformHooks.EnterProcessingLock();
  SetValuesTimeNow();
  StoreValue(WEATHER_PRESSURE, pressure, 10);
  StoreValue(WEATHER_TEMPERATURE, temperature, 10);
  StoreValue(WEATHER_TEMPERATURE2, temperature2, 10);
  StoreValue(WEATHER_WINDSPEED, wind, 10);
  StoreValue(WEATHER_WINDDIRECTION, direction, 10);
  StoreValue(WEATHER_HUMIDITY, humidity, 10);
  StoreValue(WEATHER_HUMIDITY2, humidity2, 10);
  StoreValue(WEATHER_RAINRATE, rain, 10);
  StoreValue(WEATHER_UVINDEX, uv, 10);
  StoreValue(WEATHER_SOLARRADIATION, solar, 10);
  gPlatformHooks.LeaveProcessingLock();
  MarkReadingValid();
  return 1;
}

// Skips the 'O' and the two characters after it, then takes the text up to the LF.
// "O\r\n0,3.2,21.53,45,1013.25,180\r\n" gives wind 3.2, temperature "21.5", humidity 45, pressure
// "1013.2" and direction 180. Until the LF has arrived the result is 0 and the caller reads on.
int TakeKestrelAnswer(const char* buffer, int count) {
  const char* o = static_cast<const char*>(std::memchr(buffer, 'O', count));
  if (!o || o + 3 > buffer + count) return 0;
  const char* text = o + 3;
  const char* end = buffer + count;
  const char* lf = static_cast<const char*>(std::memchr(text, '\n', end - text));
  if (!lf) return 0;
  std::string line(text, lf);
  while (!line.empty() && line.back() == '\r') line.pop_back();

  // Fields 1 to 5: wind speed, temperature, humidity, pressure, wind direction.
  static const int kTarget[6] = {-1, WEATHER_WINDSPEED, WEATHER_TEMPERATURE, WEATHER_HUMIDITY, WEATHER_PRESSURE,
                                 WEATHER_WINDDIRECTION};
  std::string fields[6];
  bool present[6] = {};
  size_t from = 0;
  // A short line ends the loop early and leaves the later fields marked as absent; the sixth field
  // takes all that remains.
  for (int n = 0; n < 6; ++n) {
    const size_t comma = line.find(',', from);
    present[n] = true;
    if (comma == std::string::npos || n == 5) {
      fields[n] = line.substr(from);
      break;
    }
    fields[n] = line.substr(from, comma - from);
    from = comma + 1;
  }

  int copied = 0;
  gPlatformHooks.EnterProcessingLock();
  SetValuesTimeNow();
  for (int n = 1; n < 6; ++n) {
    // An absent field or one of 10 or more characters leaves the previous value in place.
    if (!present[n] || fields[n].size() >= 10) continue;
    const int k = kTarget[n];
    const size_t cut = k == WEATHER_TEMPERATURE ? 4 : k == WEATHER_PRESSURE ? 6 : 10;
    StoreValue(k, fields[n].c_str(), cut);
    ++copied;
  }
  gPlatformHooks.LeaveProcessingLock();
  if (copied) MarkReadingValid();
  // The line was complete, so reading stops even if no field could be used; only a copied field
  // renews Valid.
  return 1;
}

// Zero in LastValidTick makes the first poll open a serial port at once, and zero in NextLogTick
// makes a log line due at once. File models are primed, so that an old entry is not reported as
// new.
void BeginWeatherReader() {
  gWeatherValues.Valid = 0;
  gWeatherValues.NextLogTick = 0;
  gWeatherValues.LastValidTick = 0;
  sHadReading = false;
  if (gWeatherSettings.Model == GENERIC_LOG_FILE)
    ReadGenericWeatherLogFile(1);
  else if (gWeatherSettings.Model == HEAVY_WEATHER_FILE)
    ReadWeatherIniFile(1);
}

int OpenWeatherPort(void*, int port, int baud) {
  if (gWeatherSettings.Model == GENERIC_LOG_FILE) return ReadGenericWeatherLogFile(1);
  if (gWeatherSettings.Model == HEAVY_WEATHER_FILE) return ReadWeatherIniFile(1);
  gWeatherValues.LastValidTick = 0;
  gWeatherValues.ReceiveCount = 0;
  gWeatherValues.Receive[0] = '\0';
  void* handle = nullptr;
  const int result = gWeatherPortOps.Open(port, baud, &handle);
  // Kept even when opening reports a failure, so that CloseWeatherPort can release a handle that
  // was opened but not configured.
  gWeatherValues.Port = handle;
  if (!result) return 0;
  const char wake = gWeatherSettings.Model == KESTREL ? '\r' : '\n';
  gWeatherPortOps.Write(handle, &wake, 1);
  return 1;
}

// Clearing the pointer makes a second call harmless to the port.
void CloseWeatherPort() {
  if (gWeatherValues.Port) gWeatherPortOps.Close(gWeatherValues.Port);
  gWeatherValues.Port = nullptr;
  gWeatherValues.Valid = 0;
}

// Works in two stages: with a timeout of 20 seconds Valid is cleared after 20, and a serial port
// is closed and reopened after 40. File models stop after the first stage.
void CheckWeatherTimeout() {
  const uint64_t now = ReadTickMs();
  const uint64_t last = gWeatherValues.LastValidTick;
  const uint64_t since = last == 0 ? UINT64_MAX : now - last;  // 0: never, so the first cycle opens
  const uint64_t limit = static_cast<uint64_t>(gWeatherSettings.Timeout * 1000.0f);
  if (since > limit) gWeatherValues.Valid = 0;
  if (!IsSerialModel()) return;
  if (since <= 2 * limit) return;
  CloseWeatherPort();
  if (gStatusEnabled && last != 0 && sHadReading && gWeatherAlertPoster) gWeatherAlertPoster();
  // A reopened port gets the full double timeout to deliver. After a failed open the tick is set
  // one timeout back, so the next attempt follows after one more; 1 is used instead of 0, which
  // would mean never and retry in every cycle.
  if (OpenWeatherPort(nullptr, gWeatherSettings.ComPort, gWeatherSettings.BaudRate))
    gWeatherValues.LastValidTick = now;
  else
    gWeatherValues.LastValidTick = now > limit ? now - limit : 1;
}

int PollWeatherStation() {
  CheckWeatherTimeout();
  // Comes before the fetch, so a line holds the values of earlier polls.
  if ((Flags() & WeatherSetupFlags::LOG_FILE) && ReadTickMs() > gWeatherValues.NextLogTick) {
    const uint64_t now = ReadTickMs();
    char stamp[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
    FormatLocalDateTime(stamp, 0);
    ConvertDateFormat(gDateFormat, stamp);
    WriteWeatherLogLine(stamp);
    // Counts from the time the line was due, not from now, so delays do not add up: due at 60000
    // and written at 60250, the next is due at 120000 with a 60 second interval.
    const uint64_t base = gWeatherValues.NextLogTick ? gWeatherValues.NextLogTick : now;
    gWeatherValues.NextLogTick = base + static_cast<uint64_t>(gWeatherSettings.SampleInterval * 1000.0);
  }
  if (gWeatherSettings.Model == GENERIC_LOG_FILE) {
    ReadGenericWeatherLogFile(0);
    return 1;
  }
  if (gWeatherSettings.Model == HEAVY_WEATHER_FILE) {
    ReadWeatherIniFile(0);
    return 1;
  }
  void* port = gWeatherValues.Port;
  if (!port) return 0;
  const bool kestrel = gWeatherSettings.Model == KESTREL;
  if (kestrel) {
    gWeatherPortOps.Write(port, "O\r", 2);
    gWeatherPortOps.Sleep(200);
  } else {
    gWeatherPortOps.Write(port, "LOOP 1\n", 7);
  }
  WeatherValues& v = gWeatherValues;
  // What an earlier cycle left is dropped; an answer has to arrive whole within one cycle.
  v.ReceiveCount = 0;
  v.Receive[0] = '\0';
  for (int read = 0; read < READS_PER_CYCLE; ++read) {
    const int room = RECEIVE_WINDOW - v.ReceiveCount;
    const int got = room > 0 ? gWeatherPortOps.Read(port, v.Receive + v.ReceiveCount, room) : 0;
    if (got > 0) {
      v.ReceiveCount += got;
      // Ends the bytes for the text search in TakeLoopPacket; RECEIVE_WINDOW leaves room for it.
      v.Receive[v.ReceiveCount] = '\0';
      const int taken = kestrel ? TakeKestrelAnswer(v.Receive, v.ReceiveCount) : TakeLoopPacket(v.Receive, v.ReceiveCount);
      if (taken) break;
    }
    gWeatherPortOps.Sleep(100);
  }
  return 1;
}

// Builds a text such as " temp=21.5 hum=45", with " ?" behind it when the values are out of date.
// No size is passed: with every field selected and 10 characters each, the caller's buffer needs
// 159 bytes including the zero.
void FormatWeatherValuesText(char* text) {
  text[0] = '\0';
  const uint32_t gps = static_cast<uint32_t>(gGpsSetupFlags);
  // The GPS receiver can fill the same values, so the text is also made when only that source is
  // on.
  const bool fromGps = (gps & GpsSetupFlags::ENABLED) && (gps & GpsSetupFlags::NMEA_WEATHER);
  if (!(Flags() & WeatherSetupFlags::ENABLED) && !fromGps) return;
  std::string out;
  gPlatformHooks.EnterProcessingLock();
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
    if (!(Flags() & WeatherFieldBit(k))) continue;
    out += ' ';
    out += kWeatherShortNames[k];
    out += '=';
    out.append(gWeatherValues.Value[k], strnlen(gWeatherValues.Value[k], 10));
  }
  const bool valid = gWeatherValues.Valid != 0;
  gPlatformHooks.LeaveProcessingLock();
  if (!valid) out += " ?";
  std::memcpy(text, out.c_str(), out.size() + 1);
}

// Replaces control characters and those Windows refuses in file names, one for one, so the length
// stays: "12:30" becomes "12_30". Path separators are replaced too, so it is meant for a name, not
// a whole path.
void ReplaceRefusedNameCharacters(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || std::strchr("\\/:*?\"<>|", *p)) *p = '_';
}
