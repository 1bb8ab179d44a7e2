// A hidden window that stands in for the main window: it receives the wave-input buffers
// (MM_WIM_DATA) and timer 2, and hands them to the test's handler.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using DeviceMessageHandler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

HWND CreateDeviceTestWindow();
void SetDeviceMessageHandler(DeviceMessageHandler handler);
// Dispatches messages until done() or the time is up; false on time-out.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Dispatches whatever is waiting for the given time.
void PumpMessagesFor(DWORD ms);

// Message boxes the code under test raises are closed at once (OK) and kept here, so that a
// test sees their texts and the run never waits for a click.
struct CaughtBox {
  std::string Caption;
  std::string Text;
};
void StartCatchingMessageBoxes();
std::vector<CaughtBox> TakeCaughtMessageBoxes();
