// Everything that shuts down, suspends or wakes the computer goes through this table. It
// starts as the recording form, which only notes the requests (in memory and, when a log path
// is set, as lines of that file); the program installs the Win32 form at start-up unless the
// environment variable TOLVANE_POWER_LOG names such a file (TOLVANE_POWER_FAIL may then name
// requests that fail, to see how the program takes a refusal).
#pragma once
#include <cstdint>

enum WakeTimerResult {
  WAKE_TIMER_FAILED = 0,
  WAKE_TIMER_SET = 1,
  WAKE_TIMER_NOT_SUPPORTED = 2,  // armed, but the computer cannot wake from it
};

struct PowerActions {
  // Opens the process token and enables the shut-down privilege; 0 when it cannot be had.
  int (*EnableShutdownPrivilege)();
  // Shuts the local computer down after showing message for timeoutSeconds; 0 on failure.
  int (*ShutDownComputer)(const char* message, int timeoutSeconds, int forceAppsClosed, int reboot);
  // Puts the computer to sleep (neither hibernation nor forced); returns after the resume,
  // 0 when the computer did not sleep.
  int (*SuspendComputer)();
  // Replaces any armed wake-up timer by one that wakes the computer at wakeAt (seconds since
  // 1970). A WakeTimerResult.
  int (*ArmWakeUpTimer)(int64_t wakeAt);
  void (*CancelWakeUpTimer)();
};

extern PowerActions gPowerActions;

enum PowerRequestKind {
  POWER_PRIVILEGE = 0,
  POWER_SHUTDOWN,
  POWER_SUSPEND,
  POWER_WAKE_TIMER,
  POWER_WAKE_TIMER_CANCEL,
};

struct PowerRequest {
  PowerRequestKind Kind;
  char Text[256];       // the shut-down message
  int64_t Seconds;      // the shut-down time-out, or the wake-up moment (seconds since 1970)
  int32_t Force;        // applications closed by force
  int32_t Reboot;
};

constexpr int POWER_REQUEST_LIMIT = 64;
struct RecordedPowerRequests {
  PowerRequest Requests[POWER_REQUEST_LIMIT];
  int32_t Count;        // requests noted (the array keeps the first POWER_REQUEST_LIMIT)
  uint32_t FailWith;    // 1 << PowerRequestKind: that request fails; POWER_FAIL_WAKE_UNSUPPORTED
  int32_t WakeTimerArmed;  // a cancel is noted only then, as the system form acts only then
  char LogPath[1024];   // "" none
};
constexpr uint32_t POWER_FAIL_WAKE_UNSUPPORTED = 1u << 16;
extern RecordedPowerRequests gRecordedPower;

// Installs the recording form with an empty record (logPath may be null: memory only).
void UseRecordedPowerActions(const char* logPath);

// The FailWith bits of a comma-separated list of "privilege", "shutdown", "suspend", "wake"
// and "wake-unsupported" (the names of the log lines); other words are ignored.
uint32_t ParsePowerFailures(const char* list);
