/*
 * Gives the tests one shared main window and keeps the program from starting other programs or
 * opening help. The first call for the window sets up the globals it needs, puts the two catching
 * functions in place of the real calls and creates it; later calls return the same handle. What is
 * caught gathers in lists that last for the whole process, so a test that counts entries must
 * clear them first. The configuration path is shared as well and is valid only after a fresh
 * folder was asked for.
 */
#include "tests/ines_window/ines_window_fixture.h"

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/main_buttons.h"
#include "legacy/ui/startup.h"

namespace {

UINT WINAPI CatchProgram(LPCSTR commandLine, UINT show) {
  CaughtPrograms().push_back({commandLine, show});
  // WinExec reports success with values above 31, so the caller sees a started program.
  return 33;
}

BOOL WINAPI CatchHelp(HWND, LPCSTR file, UINT command, ULONG_PTR data) {
  CaughtHelpCalls().push_back({file, command, data});
  return TRUE;
}

}  // namespace

HWND InesTestWindow() {
  static HWND window = [] {
    gInstance = GetModuleHandleA(nullptr);
    RegisterWindowClasses(gInstance);
    BuildProgramTitle(gProgramTitle, sizeof gProgramTitle);
    LoadMainButtons(gInstance);
    gRunCommandLine = CatchProgram;
    gShowHelp = CatchHelp;
    gMainWindow = CreateWindowExA(0, MAIN_WINDOW_CLASS, "Quorvel TOLVANE ", WS_OVERLAPPEDWINDOW,
                                  100, 100, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr,
                                  nullptr, gInstance, nullptr);
    ShowWindow(gMainWindow, SW_SHOWNORMAL);
    return gMainWindow;
  }();
  return window;
}

std::filesystem::path UseFreshConfigurationFolder(const std::string& name) {
  // The process id keeps test programs running side by side out of each other's folders.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ines_window_" + std::to_string(GetCurrentProcessId())) / name;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  CopyText(gConfigPath, sizeof gConfigPath, (folder / "TOLVANE.INI").string().c_str());
  return folder;
}

std::vector<CaughtProgram>& CaughtPrograms() {
  static std::vector<CaughtProgram> programs;
  return programs;
}

std::vector<CaughtHelp>& CaughtHelpCalls() {
  static std::vector<CaughtHelp> calls;
  return calls;
}

std::string ProfileValue(const char* section, const char* key) {
  char value[PATH_SIZE] = "";
  // Zero characters copied means a missing key or an empty value; both read as "<missing>".
  if (!GetPrivateProfileStringA(section, key, "", value, sizeof value, gConfigPath)) return "<missing>";
  return value;
}

void TypeFileName(HWND dialog, const std::string& name) {
  HWND box = GetDlgItem(dialog, 1148);
  if (!box) box = GetDlgItem(dialog, 1152);
  SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
}
