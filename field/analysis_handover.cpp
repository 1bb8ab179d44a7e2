// Hands a recording to the analysis program: poked over DDE, or the program is started from
// its folder beside the program folder and poked again.
#include <string>

#include "field/automation_rules.h"
#include "field/field_windows.h"
#include "settings/folder_paths.h"
#include "ui/dde_client.h"

namespace {

constexpr char OPEN_FILE_ITEM[] = "openfile";
constexpr DWORD LITE_START_WAIT_MS = 500;

// The installed program's path, when the file can be opened for reading.
bool FindAnalysisProgram(const char* relative, std::string* path) {
  char text[2048];
  if (!BuildAnalysisProgramPath(gProgramFolderPath, relative, text, sizeof text)) return false;
  HANDLE file = CreateFileA(text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  *path = text;
  return true;
}

void StartAnalysisProgram(const std::string& path) {
  const std::string line = "\"" + path + "\"";
  RunCommandLine(line.c_str(), 0, 0);
}

}  // namespace

int OpenFileInQuibra(HWND owner, const char* path) {
  if (PokeAnalysisProgram(owner, path, OPEN_FILE_ITEM)) return 1;
  std::string program;
  if (FindAnalysisProgram(ANALYSIS_LITE_PATH, &program)) {
    StartAnalysisProgram(program);
    Sleep(LITE_START_WAIT_MS);
    if (PokeAnalysisProgram(owner, path, OPEN_FILE_ITEM)) return 1;
  }
  if (!FindAnalysisProgram(ANALYSIS_PRO_PATH, &program)) return 0;
  StartAnalysisProgram(program);
  return PokeAnalysisProgram(owner, path, OPEN_FILE_ITEM);
}
