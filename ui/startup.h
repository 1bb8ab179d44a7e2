// Start-up and exit of the program: window classes, instance number, InitInstance, ExitInstance.
#pragma once
#include <windows.h>

#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/configuration.h"

extern HINSTANCE gInstance;
extern int gInstanceNumber;  // 1 for the first running copy
extern HWND gStatusBar;
extern char gMainWindowClass[32];  // "TolWClassP_DEVE"
extern char gConfigPath[PATH_TEXT_SIZE];
extern char gMakerConfigFile[PATH_TEXT_SIZE];  // QUORVEL.CFG beside the configuration
extern bool gCommandLineAutoStart;             // "/AUT" was given
extern bool gDelayedAutoStartDone;             // the delayed autostart has fired in this run

constexpr char STATUS_BAR_CLASS[] = "TolStatus";
constexpr char DEFAULT_CONFIG_FILE[] = "TOLVANE.INI";
constexpr char MAKER_CONFIG_FILE[] = "QUORVEL.CFG";
constexpr int MAIN_WINDOW_WIDTH = 515;
constexpr int MAIN_WINDOW_HEIGHT = 260;

// Registers "TolStatus" and "TolWClassP_DEVE"; nonzero on success.
BOOL RegisterWindowClasses(HINSTANCE instance);

// The first n >= 1 whose instance mutex did not exist yet; the mutex stays owned.
int TakeInstanceNumber();

// 1 to run the message loop, 0 to end the program.
BOOL InitInstance(HINSTANCE instance, HINSTANCE previous, int showCommand);

// Frees what start-up made; runs once, later calls do nothing.
void ExitInstance();
