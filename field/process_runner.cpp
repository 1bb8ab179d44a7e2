// Starting outside programs: the whole line is the command line, no shell in between.
#include <windows.h>

#include <string>

#include "field/field_windows.h"

uint32_t gRunCommandWaitLimitMs = 600000;

namespace {

// The window's messages go on while it waits, so timers, DDE and painting keep working;
// a program that never ends is given up after the limit and runs on by itself.
void WaitForProcessEnd(HANDLE process) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    const ULONGLONG waited = GetTickCount64() - start;
    if (waited >= gRunCommandWaitLimitMs) return;
    const DWORD left = static_cast<DWORD>(gRunCommandWaitLimitMs - waited);
    const DWORD result = MsgWaitForMultipleObjects(1, &process, FALSE, left, QS_ALLINPUT);
    if (result != WAIT_OBJECT_0 + 1) return;  // ended, timed out or failed
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop
        return;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace

void RunCommandLine(const char* commandLine, int hidden, int wait) {
  if (!commandLine || !*commandLine) return;
  std::string line = commandLine;  // CreateProcessA may write into its command line
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const DWORD flags = NORMAL_PRIORITY_CLASS | (hidden ? CREATE_NO_WINDOW : 0);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &process))
    return;  // a failed start is not reported
  if (wait) WaitForProcessEnd(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
