// The Win32 form of the power layer: the shut-down privilege, InitiateSystemShutdown,
// SetSuspendState and a waitable timer that wakes the computer.
#include <windows.h>

#include <cstdlib>

#include "common/clock.h"
#include "field/field_windows.h"
#include "field/power_actions.h"

namespace {

// The single wake-up timer, null when there is none. The handle stays open while the timer is
// wanted, since closing the last handle destroys it.
HANDLE gWakeUpTimer;

int EnableSystemShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  BOOL ok = LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
  // Success with ERROR_NOT_ALL_ASSIGNED means the account lacks the privilege.
  if (ok) ok = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return ok ? 1 : 0;
}

int ShutDownSystem(const char* message, int timeoutSeconds, int force, int reboot) {
  // The null machine name means this computer.
  return InitiateSystemShutdownA(nullptr, const_cast<char*>(message), static_cast<DWORD>(timeoutSeconds),
                                 force ? TRUE : FALSE, reboot ? TRUE : FALSE)
             ? 1
             : 0;
}

int SuspendSystem() {
  using SuspendFunction = BOOLEAN(WINAPI*)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeEventsOff);
  HMODULE library = LoadLibraryA("powrprof.dll");
  if (!library) return 0;
  // Looked up at run time, so a missing library or function gives 0 to the caller.
  auto suspend = reinterpret_cast<SuspendFunction>(GetProcAddress(library, "SetSuspendState"));
  // The last FALSE keeps wake events on; with them off the armed timer could not end the sleep.
  const int result = suspend && suspend(FALSE, FALSE, FALSE) ? 1 : 0;
  FreeLibrary(library);
  return result;
}

void CancelSystemWakeUpTimer() {
  if (!gWakeUpTimer) return;
  CancelWaitableTimer(gWakeUpTimer);
  CloseHandle(gWakeUpTimer);
  gWakeUpTimer = nullptr;
}

int ArmSystemWakeUpTimer(int64_t wakeAt) {
  // The old timer goes first, so at most one is armed and its handle is not lost.
  CancelSystemWakeUpTimer();
  // Relative to now: a clock set later does not move it. A moment past is due at once.
  const int64_t seconds = wakeAt - ReadUnixSeconds();
  LARGE_INTEGER due;
  // Negative due times are relative, in steps of 100 ns: 60 seconds ahead gives -600000000. For a
  // moment past, -1 is the shortest wait.
  due.QuadPart = seconds > 0 ? -seconds * 10000000LL : -1;
  gWakeUpTimer = CreateWaitableTimerA(nullptr, FALSE, nullptr);
  if (!gWakeUpTimer) return WAKE_TIMER_FAILED;
  // SetWaitableTimer succeeds even where waking is not supported and tells so only through the
  // last error, so a stale code must be cleared first.
  SetLastError(ERROR_SUCCESS);
  if (!SetWaitableTimer(gWakeUpTimer, &due, 0, nullptr, nullptr, TRUE)) return WAKE_TIMER_FAILED;
  return GetLastError() == ERROR_NOT_SUPPORTED ? WAKE_TIMER_NOT_SUPPORTED : WAKE_TIMER_SET;
}

}  // namespace

void InstallPowerActions() {
  const char* log = std::getenv("TOLVANE_POWER_LOG");
  if (log && log[0]) {
    UseRecordedPowerActions(log);
    // Set after the recording form is installed, because that call clears FailWith. An empty log
    // variable counts as unset.
    gRecordedPower.FailWith = ParsePowerFailures(std::getenv("TOLVANE_POWER_FAIL"));
    return;
  }
  gPowerActions = PowerActions{EnableSystemShutdownPrivilege, ShutDownSystem, SuspendSystem,
                               ArmSystemWakeUpTimer, CancelSystemWakeUpTimer};
}
