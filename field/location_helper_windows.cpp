// The location service program and its exchange file: starting it, polling the file on the
// main window's timer ticks, asking it to end. The file is read and written with the
// profile functions, as the program itself does.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/folder_paths.h"
#include "common/main_window_handle.h"
#include "common/message_pump.h"
#include "common/ui_hooks.h"
#include "engine/monitoring_state.h"
#include "field/field_windows.h"
#include "field/location_report.h"

namespace {

constexpr char PROGRAM_NAME[] = "Lokavant.exe";
constexpr char EXCHANGE_NAME[] = "Lokavant.ini";
constexpr char LAUNCH_TEXT[] = "Launching Lokavant.exe";
constexpr DWORD WAIT_STEP_MS = 100;
constexpr int STALE_FILE_WAITS = 7;
constexpr int START_WAITS = 20;
constexpr int VALUE_SIZE = 256;
// A default no profile value can be, so that a key with an empty value still counts.
constexpr char MISSING[] = "\x7f";

bool sLaunching;

bool ReadValue(const char* ini, const char* section, const char* key, char* value) {
  GetPrivateProfileStringA(section, key, MISSING, value, VALUE_SIZE, ini);
  return std::strcmp(value, MISSING) != 0;
}

bool HasTickCount(const char* ini) {
  char value[VALUE_SIZE];
  return ReadValue(ini, "State", "tickcount", value);
}

void ShowIdleText(const char* text) {
  if (!gMonitoring && gMainWindow && gUiHooks.PaintIdleMainWindow) gUiHooks.PaintIdleMainWindow(gMainWindow, text);
}

bool WaitForTickCount(const char* ini, int waits) {
  for (int i = 0; i < waits; ++i) {
    // Windows repaint meanwhile.
    WaitDispatchingMessages(WAIT_STEP_MS);
    if (HasTickCount(ini)) return true;
  }
  return false;
}

// Started by its full path as the program name, so that no blank in the folder makes Windows
// look for another program; minimized, without arguments.
bool StartLocationProgram() {
  char path[MAX_PATH * 2];
  if (std::snprintf(path, sizeof path, "%s%s", gProgramFolderPath, PROGRAM_NAME) >= static_cast<int>(sizeof path))
    return false;
  char commandLine[MAX_PATH * 2 + 3];
  std::snprintf(commandLine, sizeof commandLine, "\"%s\"", path);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMINNOACTIVE;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(path, commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                      gProgramFolderPath[0] ? gProgramFolderPath : nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The key's value, or null when the section has no such key.
const char* FindKey(const char* section, const char* key) {
  for (const char* entry = section; *entry; entry += std::strlen(entry) + 1) {
    const char* equals = std::strchr(entry, '=');
    if (!equals) continue;
    const size_t length = static_cast<size_t>(equals - entry);
    if (length == std::strlen(key) && _strnicmp(entry, key, length) == 0) return equals + 1;
  }
  return nullptr;
}

}  // namespace

void GetLocationHelperIniPath(char* path, size_t size) {
  std::snprintf(path, size, "%s%s", gUserDataFolderPath, EXCHANGE_NAME);
}

int LaunchLocationHelper() {
  char ini[MAX_PATH * 2];
  GetLocationHelperIniPath(ini, sizeof ini);
  sLaunching = true;
  ShowIdleText(LAUNCH_TEXT);
  int result = -LOCATION_SERVICE_SILENT;
  // A tick count left by a program that has ended does not come back once the file is gone.
  if (HasTickCount(ini)) {
    DeleteFileA(ini);
    if (WaitForTickCount(ini, STALE_FILE_WAITS)) result = 1;
  }
  if (result != 1) {
    // An earlier request to end, left in the file, would end the new program at once.
    char value[VALUE_SIZE];
    if (ReadValue(ini, "State", "exit", value)) WritePrivateProfileStringA("State", "exit", nullptr, ini);
    if (StartLocationProgram() && WaitForTickCount(ini, START_WAITS)) result = 1;
  }
  ShowIdleText(nullptr);
  sLaunching = false;
  return result;
}

void PollLocationHelper() {
  // The launch's waits hand on timer messages; its result comes first.
  if (sLaunching) return;
  char ini[MAX_PATH * 2];
  GetLocationHelperIniPath(ini, sizeof ini);
  static char state[4096], location[4096];
  if (GetPrivateProfileSectionA("State", state, sizeof state, ini) == 0) state[0] = state[1] = '\0';
  if (GetPrivateProfileSectionA("Location", location, sizeof location, ini) == 0) location[0] = location[1] = '\0';
  LocationReport report{};
  report.Status = FindKey(state, "status");
  report.Timestamp = FindKey(location, "timestamp");
  report.Latitude = FindKey(location, "lat");
  report.Longitude = FindKey(location, "lon");
  report.Altitude = FindKey(location, "alt");
  report.ErrorRadius = FindKey(location, "errorRadius");
  report.AltitudeError = FindKey(location, "altitudeError");
  TakeLocationReport(report);
}

void StopLocationHelper() {
  char ini[MAX_PATH * 2];
  GetLocationHelperIniPath(ini, sizeof ini);
  if (HasTickCount(ini)) WritePrivateProfileStringA("State", "exit", "1", ini);
}
