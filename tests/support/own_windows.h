// Top-level windows of this process only: tests run side by side on one display, and a window
// of another test's process with the same caption must never be taken for ours.
#pragma once
#include <windows.h>

#include <cstring>

// Like FindWindowA (a null class or caption matches any), but only windows of this process.
inline HWND FindOwnWindow(const char* className, const char* caption) {
  struct Search {
    const char* className;
    const char* caption;
    HWND found;
  } search{className, caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        auto* search = reinterpret_cast<Search*>(out);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId()) return TRUE;
        char name[256] = "", text[256] = "";
        GetClassNameA(window, name, sizeof name);
        GetWindowTextA(window, text, sizeof text);
        if ((search->className && std::strcmp(name, search->className) != 0) ||
            (search->caption && std::strcmp(text, search->caption) != 0))
          return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}
