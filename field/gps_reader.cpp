/*
 * Moves GPS text from a serial port, reached through replaceable function pointers, to the
 * sentence scan and the logs. ReadGpsPort is the repeated cycle: CheckGpsDataTimeout first judges
 * the age of the last data, then the loop reads, scans and keeps the unfinished tail in gGpsState
 * for the next call. LastDataTick in that state links the two, since a new value postpones the
 * reopening and clears the count of bytes without data. With the location service chosen, opening
 * starts that service and leaves PortHandle null, so a cycle does no more than the watchdog.
 */
#include "field/gps_reader.h"

#include <cstdio>
#include <cstring>

#include "common/time_stamps.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "field/field_alerts.h"
#include "field/location_report.h"
#include "field/nmea_parser.h"
#include "field/track_logs.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

namespace {

constexpr uint64_t FIX_TIMEOUT_MS = 3000;
constexpr uint64_t RECONNECT_TIMEOUT_MS = 5000;
constexpr uint64_t LOCATION_SERVICE_TIMEOUT_MS = 10000;

void* NoSerialPort(int, int) { return nullptr; }
void CloseNothing(void*) {}
int ReadNothing(void*, char*, int) { return 0; }
void NoWindow(void*) {}
int NoLocationService() { return -LOCATION_SERVICE_SILENT; }

// Bytes read since the last sentence with data: a receiver at another rate, or one that
// sends no NMEA, fills them.
uint64_t gBytesWithoutData;

uint32_t Flags() { return static_cast<uint32_t>(gGpsSettings.SetupFlags); }

void WriteNmeaWeatherLog() {
  WeatherValues& w = gWeatherValues;
  const uint64_t now = gPlatformHooks.TickCountMs();
  if (!gGpsInputHooks.WriteWeatherLogLine || !(gWeatherSettings.SetupFlags & WeatherSetupFlags::LOG_FILE) ||
      now <= w.NextLogTick)
    return;
  char text[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
  FormatLocalDateTime(text, 0);
  ConvertDateFormat(gDateFormat, text);
  gGpsInputHooks.WriteWeatherLogLine(text);
  // The next tick is counted from the planned one, so small delays do not add up: with a 60 s
  // interval, a tick of 100000 met at 100040 gives 160000. A tick of 0 means no line yet and
  // counts from now.
  const uint64_t from = w.NextLogTick ? w.NextLogTick : now;
  w.NextLogTick = from + static_cast<uint64_t>(gWeatherSettings.SampleInterval * 1000.0f);
}

}  // namespace

// The log writer is the one hook that may be null and is tested before its call; the others have
// do-nothing functions and are called untested.
GpsInputHooks gGpsInputHooks = {NoSerialPort, CloseNothing, ReadNothing, NoWindow, NoLocationService, nullptr};

void ResetGpsInputHooks() {
  gGpsInputHooks = GpsInputHooks{NoSerialPort, CloseNothing, ReadNothing, NoWindow, NoLocationService, nullptr};
}

int OpenGpsInput(void* parent, int port, int baudRate, int noWindow) {
  GpsState& g = gGpsState;
  // The handle is simply overwritten, so an open port must go through CloseGpsInput first or it is
  // lost.
  g.PortHandle = nullptr;
  if ((Flags() & GpsSetupFlags::ENABLED) && !noWindow) gGpsInputHooks.CreateGpsWindow(parent);
  ResetGpsState();
  g.DateText[0] = '\0';
  g.ReceiveCount = 0;
  g.ReceiveBuffer[0] = '\0';
  gBytesWithoutData = 0;
  // A failed start gives a nonzero value too, so a caller that needs a port has to look at
  // PortHandle, which stays null here.
  if (Flags() & GpsSetupFlags::LOCATION_HELPER) return gGpsInputHooks.LaunchLocationHelper();
  g.PortHandle = gGpsInputHooks.OpenSerialPort(port, baudRate);
  return g.PortHandle ? 1 : 0;
}

void CloseGpsInput() {
  if (gGpsState.PortHandle) gGpsInputHooks.CloseSerialPort(gGpsState.PortHandle);
  gGpsState.PortHandle = nullptr;
}

void CheckGpsDataTimeout() {
  GpsState& g = gGpsState;
  const uint64_t now = gPlatformHooks.TickCountMs();
  const uint64_t since = now - g.LastDataTick;
  if (Flags() & GpsSetupFlags::LOCATION_HELPER) {
    if (since > LOCATION_SERVICE_TIMEOUT_MS) g.FixValid = 0;
    return;
  }
  if (since > FIX_TIMEOUT_MS) g.FixValid = 0;
  if (since <= RECONNECT_TIMEOUT_MS) return;
  CloseGpsInput();
  if (gBytesWithoutData > 0) {
    char note[160];
    std::snprintf(note, sizeof note,
                  "GPS receiver on COM%i: bytes arrive but no valid NMEA sentence; check the rate (%i bit/s).",
                  static_cast<int>(gGpsSettings.ComPort), static_cast<int>(gGpsSettings.BaudRate));
    QueueFieldAlert("GPS", note);
  } else if (g.LastDataTick != 0) {
    QueueFieldAlert("GPS", "GPS receiver: no data for 5 s, the port was opened again.");
  }
  gBytesWithoutData = 0;
  ResetGpsState();
  // A failure at tick 20000 stores 17000 below, so the 5000 ms limit is passed again just after
  // 22000.
  g.PortResult = OpenGpsInput(nullptr, gGpsSettings.ComPort, gGpsSettings.BaudRate, 1);
  // A failed attempt is repeated 2 s later.
  g.LastDataTick = g.PortResult ? now : now - FIX_TIMEOUT_MS;
}

int ReadGpsPort() {
  GpsState& g = gGpsState;
  // The watchdog comes before the handle test, since a port that failed to open is retried from
  // there.
  CheckGpsDataTimeout();
  if (!g.PortHandle) return 0;
  for (;;) {
    const int room = GPS_RECEIVE_BUFFER - 1 - g.ReceiveCount;
    int got = room > 0 ? gGpsInputHooks.ReadSerialPort(g.PortHandle, g.ReceiveBuffer + g.ReceiveCount, room) : 0;
    if (got < 0) got = 0;
    char* fresh = g.ReceiveBuffer + g.ReceiveCount;
    SanitizeNmeaText(fresh, got);
    // The log takes the new bytes before the scan cuts up the text, and just the fresh part, so a
    // tail carried over from the last read is not logged twice.
    if (got > 0 && gMonitoring && (Flags() & GpsSetupFlags::ROUTE_LOG) && gGpsSettings.RouteLogFormat == NMEA_TEXT)
      AppendNmeaRouteLog(fresh, got);
    const int count = g.ReceiveCount + got;
    g.ReceiveBuffer[count] = '\0';
    int keepFrom = 0;
    const uint64_t dataTick = g.LastDataTick;
    if (got > 0) keepFrom = ScanNmeaSentences(g.ReceiveBuffer);
    gBytesWithoutData = g.LastDataTick != dataTick ? 0 : gBytesWithoutData + static_cast<uint64_t>(got);
    // The scan cut the sentences it handled into pieces; only the rest is kept.
    std::memmove(g.ReceiveBuffer, g.ReceiveBuffer + keepFrom, static_cast<size_t>(count - keepFrom));
    g.ReceiveCount = count - keepFrom;
    g.ReceiveBuffer[g.ReceiveCount] = '\0';
    if (got == 0) break;
  }
  if (gMonitoring) {
    AppendRouteLog(gGpsSettings.RouteLogFormat, 0);
    AppendRecordingsLog(gGpsSettings.RecordingsLogFormat, 0);
  }
  if (Flags() & GpsSetupFlags::NMEA_WEATHER) WriteNmeaWeatherLog();
  return 1;
}
