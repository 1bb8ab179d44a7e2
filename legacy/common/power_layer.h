// The machine's power as the program asks for it: the shut-down privilege and the shut-down
// request. Tests put the recording form in place, so that none of them switches the machine off.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct PowerLayer {
  // Enables "SeShutdownPrivilege" for the program's own process; false when refused.
  bool (*EnableShutdownPrivilege)();
  // Asks Windows to shut the local machine down after timeoutSeconds, applications closed by
  // force and no restart; false when refused.
  bool (*RequestShutdown)(const char* message, DWORD timeoutSeconds);
};

extern PowerLayer gPowerLayer;

// What the recording form saw, and how it answers.
struct RecordedPowerRequests {
  int PrivilegeRequests = 0;
  std::vector<std::string> ShutdownMessages;
  std::vector<DWORD> Timeouts;
  bool GrantPrivilege = true;
  bool AcceptShutdown = true;
};
extern RecordedPowerRequests gRecordedPower;

void UseWindowsPowerLayer();
// Records every request in gRecordedPower and answers as it says.
void UseRecordingPowerLayer();
