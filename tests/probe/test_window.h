// A top-level window of known class, caption, controls and colour, run on a thread of its own
// that pumps its messages, for the probe to find, read, click and photograph.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

extern const char TEST_WINDOW_CLASS[];
extern const char TEST_WINDOW_CAPTION[];
extern const COLORREF TEST_WINDOW_COLOUR;
const int TEST_STATIC_ID = 101;
const int TEST_BUTTON_ID = 102;
const int TEST_EDIT_ID = 103;
const UINT TEST_SUM_MESSAGE = WM_USER + 1;  // answers wParam x 1000 + lParam
extern const char TEST_STATIC_TEXT[];
extern const char TEST_BUTTON_TEXT[];
extern const char TEST_EDIT_TEXT[];

extern std::atomic<int> gTestButtonClicks;
extern std::atomic<int> gTestPostedValue;  // lParam of the last TEST_SUM_MESSAGE posted

// Creates the window on its thread and returns it once shown and painted; null on failure.
HWND StartTestWindow();
void StopTestWindow();

// probe.exe of this build as a Windows path, quoted for a command line.
std::string ProbeExeCommand();
