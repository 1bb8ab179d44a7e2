// A stand-in for outside programs in tests: appends its command line, one line per start, to
// "<its own path>.log", then ends. Copies of it under other names stand in for other programs.
// Two environment variables, inherited from the test, add to that:
//   FAKE_PROGRAM_SHOW_FILE=<path>: a second line "<path>: <n> bytes" or "<path>: missing",
//     what the file held when the program started;
//   FAKE_PROGRAM_WAIT_MS=<n>: waits n ms before it ends (after writing the log);
//   FAKE_PROGRAM_RUN=<command line>: then starts that program, without waiting for it (a
//     program that comes up late, such as a DDE server).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  char path[MAX_PATH + 8] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  std::strcat(path, ".log");
  FILE* log = std::fopen(path, "ab");
  if (!log) return 1;
  std::fprintf(log, "%s\n", GetCommandLineA());
  char shown[MAX_PATH] = "";
  if (GetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", shown, sizeof shown) > 0) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(shown, GetFileExInfoStandard, &data))
      std::fprintf(log, "%s: %lu bytes\n", shown, static_cast<unsigned long>(data.nFileSizeLow));
    else
      std::fprintf(log, "%s: missing\n", shown);
  }
  std::fclose(log);
  char wait[32] = "";
  if (GetEnvironmentVariableA("FAKE_PROGRAM_WAIT_MS", wait, sizeof wait) > 0)
    Sleep(static_cast<DWORD>(std::strtoul(wait, nullptr, 10)));
  char run[4096] = "";
  if (GetEnvironmentVariableA("FAKE_PROGRAM_RUN", run, sizeof run) > 0) {
    // Started once: what it starts does not start it again.
    SetEnvironmentVariableA("FAKE_PROGRAM_RUN", nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, run, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 2;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return 0;
}
