// Top-level windows of this process only: tests run side by side on one display, and a window
// of another test's process with the same caption must never be taken for ours.
#pragma once
#include <windows.h>

// Like FindWindowA (a null class or caption matches any), but only windows of this process.
// FindWindowExA reads captions without sending messages, so it is safe from any thread.
inline HWND FindOwnWindow(const char* className, const char* caption) {
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, className, caption)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return window;
  }
  return nullptr;
}
