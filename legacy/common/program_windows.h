// The process-wide windows and objects of tolvane_ines, made at start-up and kept to the end.
#pragma once
#include <windows.h>

#include <cstdint>

constexpr char MAIN_WINDOW_CLASS[] = "TolWClassP";
constexpr char STATUS_BAR_CLASS[] = "TolStatus";
constexpr char MESSAGE_CAPTION[] = "Quorvel TOLVANE";
constexpr char ERROR_CAPTION[] = "Quorvel-TOLVANE Error";  // of the boxes about a file to play
constexpr int PROGRAM_TITLE_SIZE = 128;

extern HINSTANCE gInstance;
extern HWND gMainWindow;
extern HWND gStatusBar;
extern HWND gPlaylistWindow;  // 0 while the playlist window is closed
extern HACCEL gMainAccelerators;
extern char gProgramTitle[PROGRAM_TITLE_SIZE];
extern int32_t gJoystickCount;  // joysticks captured at start-up
extern int gLastHelpId;         // the status-bar help text shown last, 0 = none

// External programs and the help file are started through these, so that tests can watch.
extern UINT(WINAPI* gRunCommandLine)(LPCSTR commandLine, UINT show);
extern BOOL(WINAPI* gShowHelp)(HWND window, LPCSTR file, UINT command, ULONG_PTR data);

// "Quorvel-TOLVANE ines multichannel".
void BuildProgramTitle(char* title, size_t size);
// The help file "tolvane.hlp" beside the program, at a context number or (0) its contents.
void OpenHelpContext(HWND window, int context);
// Shows a text file in Notepad; nothing is reported when it cannot start.
void ShowTextFileInNotepad(const char* path);
