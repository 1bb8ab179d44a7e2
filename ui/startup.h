// Start-up and exit of the program: window classes, instance number, InitInstance, ExitInstance.
#pragma once
#include <windows.h>

#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"

extern HWND gStatusBar;
extern char gMainWindowClass[32];  // "TolWClassP_DEVE"

constexpr char STATUS_BAR_CLASS[] = "TolStatus";
constexpr int MAIN_WINDOW_WIDTH = 515;
constexpr int MAIN_WINDOW_HEIGHT = 260;
// The status window's word for a refused start of the autostart (at once or delayed).
constexpr char AUTOSTART_ALERT[] = "AUTOSTART";

// Registers "TolStatus" and "TolWClassP_DEVE"; nonzero on success.
BOOL RegisterWindowClasses(HINSTANCE instance);

// The first n >= 1 whose instance mutex did not exist yet; the mutex stays owned.
int TakeInstanceNumber();

// 1 to run the message loop, 0 to end the program.
BOOL InitInstance(HINSTANCE instance, HINSTANCE previous, int showCommand);

// Frees what start-up made; runs once, later calls do nothing.
void ExitInstance();
