/*
 * Runs a Win32 message loop inside a test: the window procedure passes wave-input and timer
 * messages to one shared handler, while the pump dispatches messages until a condition holds or
 * time runs out.
 */
#include "tests/engine_devices/device_test_window.h"

#include <cstring>

namespace {

DeviceMessageHandler gHandler;

LRESULT CALLBACK DeviceTestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == MM_WIM_DATA || message == WM_TIMER) && gHandler) {
    gHandler(message, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND CreateDeviceTestWindow() {
  // Kept for later calls once created; the thread that creates it must also do the pumping.
  static HWND window;
  if (window) return window;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DeviceTestWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "DeviceTestWindow";
  RegisterClassA(&windowClass);
  window = CreateWindowA("DeviceTestWindow", "devices", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                         nullptr, nullptr, windowClass.hInstance, nullptr);
  return window;
}

void SetDeviceMessageHandler(DeviceMessageHandler handler) { gHandler = std::move(handler); }

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps to 0.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    // Waits at most 20 ms at a time, so done() is checked again even when no message comes; with 5
    // ms left it waits 5.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed > 20 ? 20 : timeoutMs - elapsed,
                              QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return true;
}

void PumpMessagesFor(DWORD ms) {
  // The condition never holds, so the pump runs until its time-out.
  PumpMessagesUntil([] { return false; }, ms);
}

