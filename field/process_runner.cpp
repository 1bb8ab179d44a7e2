// Starting outside programs: the whole line is the command line, no shell in between.
#include <windows.h>

#include <string>

#include "field/field_windows.h"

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
  if (wait) WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
