#include "common/main_window_handle.h"

HWND gMainWindow;
