// What tests that start the built tolvane_ines share: where the program and the maker's folder
// of the prefix's application data are, and the visible windows of a started program's process
// (its main window, its message boxes and dialogs).
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace ines_program {

constexpr char kMainClass[] = "TolWClassP";
constexpr char kDialogClass[] = "#32770";
constexpr char kMessageCaption[] = "Quorvel TOLVANE";

// Beside the test: build/win/tests/<area>/ -> build/win/legacy/tolvane_ines.exe
inline std::string TestFolder() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder(self);
  folder.resize(folder.find_last_of('\\') + 1);
  return folder;
}
inline std::string BuiltProgramPath() { return TestFolder() + "..\\..\\legacy\\tolvane_ines.exe"; }

// Where the program keeps TOLVANE.INI and QUORVEL.CFG.
inline std::string AppDataMakerFolder() {
  char folder[MAX_PATH] = "";
  SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE);
  return std::string(folder) + "\\Quorvel Bioacoustics\\";
}

inline std::string WindowText(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

struct ProcessWindowSearch {
  DWORD Process;
  const char* ClassName;
  const char* Caption;  // null: any
  HWND Found;
};

inline BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<ProcessWindowSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (process != search->Process || std::string(name) != search->ClassName || !IsWindowVisible(window))
    return TRUE;
  if (search->Caption && WindowText(window) != search->Caption) return TRUE;
  search->Found = window;
  return FALSE;
}

// A visible top-level window of the process with that class (and caption); null when none.
inline HWND FindProcessWindow(DWORD process, const char* className, const char* caption = nullptr) {
  ProcessWindowSearch search{process, className, caption, nullptr};
  EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The text of a message box (its static control 0xFFFF).
inline std::string MessageBoxText(HWND box) {
  char text[1024] = "";
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

}  // namespace ines_program
