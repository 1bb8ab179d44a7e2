// Window classes and plain main windows of the test program itself.
#pragma once
#include <windows.h>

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
