/*
 * Defines the shared window and instance values, all zero at first.
 */
#include "common/main_window_handle.h"

HWND gMainWindow;
HINSTANCE gInstance;
int gInstanceNumber;
