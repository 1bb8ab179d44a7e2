/*
 * Notes power requests instead of carrying them out. Each recording function fills a request and
 * passes it to Note, which works out the result, keeps the request in gRecordedPower and appends a
 * line to the log when a path is set. FailWith decides beforehand which kinds are refused, so a
 * caller can be led through its failure paths. gPowerActions starts with these functions, and
 * UseRecordedPowerActions puts them back with an empty record.
 */
#include "field/power_actions.h"

#include <cstdio>
#include <cstring>

#include "common/clock.h"

RecordedPowerRequests gRecordedPower;

namespace {

// One line per request: the kind, then its values, TAB-separated; wake-up moments also as
// local time, so a reader needs no time zone.
void AppendToPowerLog(const PowerRequest& r, int result) {
  if (!gRecordedPower.LogPath[0]) return;
  // Appending keeps the lines of earlier runs, and binary mode writes "\r\n" as it stands. The
  // file is closed after each request, so no line waits in a buffer while the program goes on.
  FILE* file = std::fopen(gRecordedPower.LogPath, "ab");
  if (!file) return;
  switch (r.Kind) {
    case POWER_PRIVILEGE:
      std::fprintf(file, "privilege\t%i\r\n", result);
      break;
    case POWER_SHUTDOWN:
      std::fprintf(file, "shutdown\t%s\t%lli\t%i\t%i\t%i\r\n", r.Text, static_cast<long long>(r.Seconds), r.Force,
                   r.Reboot, result);
      break;
    case POWER_SUSPEND:
      std::fprintf(file, "suspend\t%i\r\n", result);
      break;
    case POWER_WAKE_TIMER: {
      const CalendarTime t = LocalTimeOf(r.Seconds);
      std::fprintf(file, "wake\t%lli\t%04i-%02i-%02i %02i:%02i:%02i\t%i\r\n", static_cast<long long>(r.Seconds),
                   t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, result);
      break;
    }
    case POWER_WAKE_TIMER_CANCEL:
      std::fprintf(file, "cancel\r\n");
      break;
  }
  std::fclose(file);
}

int Note(PowerRequest request) {
  // Each kind owns the bit 1 << Kind: suspend is 2, so a FailWith of 4 refuses it.
  const bool fails = (gRecordedPower.FailWith & (1u << request.Kind)) != 0;
  int result = fails ? 0 : 1;
  // A plain wake failure wins over "unsupported" when both bits are set.
  if (request.Kind == POWER_WAKE_TIMER && !fails && (gRecordedPower.FailWith & POWER_FAIL_WAKE_UNSUPPORTED))
    result = WAKE_TIMER_NOT_SUPPORTED;
  // Beyond the limit a request is still counted and logged, only not stored, so Count may exceed
  // the array size.
  if (gRecordedPower.Count < POWER_REQUEST_LIMIT) gRecordedPower.Requests[gRecordedPower.Count] = request;
  ++gRecordedPower.Count;
  AppendToPowerLog(request, result);
  return result;
}

int RecordPrivilege() { return Note(PowerRequest{POWER_PRIVILEGE, "", 0, 0, 0}); }

int RecordShutdown(const char* message, int timeoutSeconds, int force, int reboot) {
  PowerRequest r{POWER_SHUTDOWN, "", timeoutSeconds, force, reboot};
  std::snprintf(r.Text, sizeof r.Text, "%s", message ? message : "");
  return Note(r);
}

int RecordSuspend() { return Note(PowerRequest{POWER_SUSPEND, "", 0, 0, 0}); }

int RecordWakeTimer(int64_t wakeAt) {
  const int result = Note(PowerRequest{POWER_WAKE_TIMER, "", wakeAt, 0, 0});
  // A timer that cannot wake the computer still counts as armed, and its cancel is noted.
  gRecordedPower.WakeTimerArmed = result != WAKE_TIMER_FAILED;
  return result;
}

void RecordWakeTimerCancel() {
  if (!gRecordedPower.WakeTimerArmed) return;
  gRecordedPower.WakeTimerArmed = 0;
  Note(PowerRequest{POWER_WAKE_TIMER_CANCEL, "", 0, 0, 0});
}

constexpr PowerActions RECORDED_POWER_ACTIONS = {RecordPrivilege, RecordShutdown, RecordSuspend, RecordWakeTimer,
                                                 RecordWakeTimerCancel};

}  // namespace

PowerActions gPowerActions = RECORDED_POWER_ACTIONS;

void UseRecordedPowerActions(const char* logPath) {
  gRecordedPower.Count = 0;
  // Clearing this means that wanted failures must be set after the call, not before.
  gRecordedPower.FailWith = 0;
  gRecordedPower.WakeTimerArmed = 0;
  std::snprintf(gRecordedPower.LogPath, sizeof gRecordedPower.LogPath, "%s", logPath ? logPath : "");
  gPowerActions = RECORDED_POWER_ACTIONS;
}

uint32_t ParsePowerFailures(const char* list) {
  struct Name {
    const char* Word;
    uint32_t Bits;
  };
  static const Name NAMES[] = {{"privilege", 1u << POWER_PRIVILEGE},
                               {"shutdown", 1u << POWER_SHUTDOWN},
                               {"suspend", 1u << POWER_SUSPEND},
                               {"wake", 1u << POWER_WAKE_TIMER},
                               {"wake-unsupported", POWER_FAIL_WAKE_UNSUPPORTED}};
  uint32_t bits = 0;
  const char* word = list ? list : "";
  while (*word) {
    const char* end = std::strchr(word, ',');
    const size_t length = end ? static_cast<size_t>(end - word) : std::strlen(word);
    // The lengths must agree too, or "wake" would also match the start of "wake-unsupported".
    // Blanks are not trimmed.
    for (const Name& name : NAMES)
      if (std::strlen(name.Word) == length && std::strncmp(word, name.Word, length) == 0) bits |= name.Bits;
    word += length + (end ? 1 : 0);
  }
  return bits;
}
