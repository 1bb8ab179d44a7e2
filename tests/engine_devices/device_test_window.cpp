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
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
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
  PumpMessagesUntil([] { return false; }, ms);
}

namespace {

std::vector<CaughtBox> gCaughtBoxes;
HHOOK gBoxHook;

BOOL CALLBACK KeepLongestStaticText(HWND child, LPARAM data) {
  char className[32] = "";
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0) return TRUE;
  char text[4096] = "";
  GetWindowTextA(child, text, sizeof text);
  std::string* longest = reinterpret_cast<std::string*>(data);
  if (std::strlen(text) > longest->size()) *longest = text;
  return TRUE;
}

LRESULT CALLBACK CatchMessageBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    char className[32] = "";
    GetClassNameA(box, className, sizeof className);
    if (std::strcmp(className, "#32770") == 0) {
      CaughtBox caught;
      char caption[4096] = "";
      GetWindowTextA(box, caption, sizeof caption);
      caught.Caption = caption;
      EnumChildWindows(box, KeepLongestStaticText, reinterpret_cast<LPARAM>(&caught.Text));
      gCaughtBoxes.push_back(caught);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(gBoxHook, code, wParam, lParam);
}

}  // namespace

void StartCatchingMessageBoxes() {
  if (!gBoxHook) gBoxHook = SetWindowsHookExA(WH_CBT, CatchMessageBox, nullptr, GetCurrentThreadId());
  gCaughtBoxes.clear();
}

std::vector<CaughtBox> TakeCaughtMessageBoxes() {
  std::vector<CaughtBox> boxes;
  boxes.swap(gCaughtBoxes);
  return boxes;
}
