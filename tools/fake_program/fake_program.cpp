// A stand-in for outside programs in tests: appends its command line, one line per start, to
// "<its own path>.log", then ends. Copies of it under other names stand in for other programs.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
  char path[MAX_PATH + 8] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  std::strcat(path, ".log");
  FILE* log = std::fopen(path, "ab");
  if (!log) return 1;
  std::fprintf(log, "%s\n", GetCommandLineA());
  std::fclose(log);
  return 0;
}
