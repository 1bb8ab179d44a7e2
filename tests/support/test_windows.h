// Window classes and plain main windows of the test program itself.
#pragma once
#include <windows.h>

#include <functional>

// Registers a class of this module; false when it is not registered by this call (a second
// registration of the name fails harmlessly).
inline bool RegisterTestWindowClass(const char* name, WNDPROC procedure = DefWindowProcA,
                                    HBRUSH background = nullptr) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass) != 0;
}

// An overlapped window "main" of the class (registered with DefWindowProcA) at 100,120,
// 300 x 200, with the menu, as the owner of the windows a test opens.
inline HWND CreateTestMainWindow(const char* className, HMENU menu = nullptr) {
  RegisterTestWindowClass(className);
  return CreateWindowExA(0, className, "main", WS_OVERLAPPEDWINDOW, 100, 120, 300, 200, nullptr, menu,
                         GetModuleHandleA(nullptr), nullptr);
}

// Dispatches this thread's messages until done() holds or the time is up; false on time-out.
inline bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  while (!done()) {
    if (GetTickCount64() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return true;
}
