/*
 * Fills gPowerLayer with either the Windows calls or a pair that only writes to gRecordedPower.
 * Callers go through the two pointers, first for the privilege and then for the shut-down. The
 * Windows pair is in place from the start.
 */
#include "legacy/common/power_layer.h"

namespace {

bool EnableWindowsShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool granted = LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
                 AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr) &&
                 GetLastError() == ERROR_SUCCESS;  // ERROR_NOT_ALL_ASSIGNED: not granted
  // Closed only after GetLastError has been read, since this call may change the last error.
  CloseHandle(token);
  return granted;
}

bool RequestWindowsShutdown(const char* message, DWORD timeoutSeconds) {
  return InitiateSystemShutdownA(nullptr, const_cast<char*>(message), timeoutSeconds, TRUE, FALSE) != 0;
}

bool RecordPrivilegeRequest() {
  ++gRecordedPower.PrivilegeRequests;
  return gRecordedPower.GrantPrivilege;
}

bool RecordShutdownRequest(const char* message, DWORD timeoutSeconds) {
  // Message and timeout of one request share an index in the two lists.
  gRecordedPower.ShutdownMessages.push_back(message ? message : "");
  gRecordedPower.Timeouts.push_back(timeoutSeconds);
  return gRecordedPower.AcceptShutdown;
}

}  // namespace

PowerLayer gPowerLayer = {EnableWindowsShutdownPrivilege, RequestWindowsShutdown};
RecordedPowerRequests gRecordedPower;

void UseWindowsPowerLayer() { gPowerLayer = {EnableWindowsShutdownPrivilege, RequestWindowsShutdown}; }

void UseRecordingPowerLayer() {
  // The fresh record grants everything, so a test that wants a refusal sets it after this call.
  gRecordedPower = RecordedPowerRequests{};
  gPowerLayer = {RecordPrivilegeRequest, RecordShutdownRequest};
}
