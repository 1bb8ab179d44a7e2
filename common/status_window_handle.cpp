/*
 * Keeps the status window's handle and looks up its list anew on each call, so no list handle
 * outlives the window.
 */
#include "common/status_window_handle.h"

HWND gStatusWindow;

HWND GetStatusList() { return gStatusWindow ? GetDlgItem(gStatusWindow, STATUS_LIST_ID) : nullptr; }
