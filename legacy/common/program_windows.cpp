/*
 * Holds the shared window handles and starts Notepad and the help viewer through two replaceable
 * pointers. Both helpers build their text in a local buffer first.
 */
#include "legacy/common/program_windows.h"

#include <cstdio>

#include "legacy/common/folders.h"
#include "legacy/common/text_utils.h"

HINSTANCE gInstance;
HWND gMainWindow;
HWND gStatusBar;
HWND gPlaylistWindow;
HACCEL gMainAccelerators;
char gProgramTitle[PROGRAM_TITLE_SIZE];
int32_t gJoystickCount;
int gLastHelpId;

UINT(WINAPI* gRunCommandLine)(LPCSTR, UINT) = WinExec;
BOOL(WINAPI* gShowHelp)(HWND, LPCSTR, UINT, ULONG_PTR) = WinHelpA;

void BuildProgramTitle(char* title, size_t size) {
  std::snprintf(title, size, "%s%s %s", "Quorvel-TOLVANE ", "ines", "multichannel");
}

void OpenHelpContext(HWND window, int context) {
  char path[PATH_SIZE];
  GetProgramFolder(path, sizeof path);
  // Needs the folder text to end in a backslash, as GetProgramFolder leaves it.
  AppendText(path, sizeof path, "tolvane.hlp");
  if (context == 0)
    gShowHelp(window, path, HELP_CONTENTS, 0);
  else
    gShowHelp(window, path, HELP_CONTEXT, static_cast<ULONG_PTR>(context));
}

void ShowTextFileInNotepad(const char* path) {
  // Quoted, so that a path with blanks stays one file name.
  char command[PATH_SIZE + 32];
  // The 32 extra characters hold the program name, the quotes and the terminator around a
  // full-length path.
  std::snprintf(command, sizeof command, "notepad.exe \"%s\"", path);
  gRunCommandLine(command, SW_SHOW);
}
