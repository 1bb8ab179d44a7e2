// A hidden window that stands in for the main window: it receives the wave-input buffers
// (MM_WIM_DATA) and timer 2, and hands them to the test's handler.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/caught_boxes.h"

using DeviceMessageHandler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

HWND CreateDeviceTestWindow();
void SetDeviceMessageHandler(DeviceMessageHandler handler);
// Dispatches messages until done() or the time is up; false on time-out.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Dispatches whatever is waiting for the given time.
void PumpMessagesFor(DWORD ms);

