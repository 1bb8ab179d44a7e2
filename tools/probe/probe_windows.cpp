/*
 * Finds windows, reads their class names and texts, and posts or sends messages to them, with
 * helpers that turn message names into numbers and make text printable. Sends carry a time-out, so
 * the caller does not wait forever for an answer, while posts return without waiting for the
 * receiver. The search for a window keeps handling the caller's own messages between attempts.
 */
#include "tools/probe/probe_lib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const DWORD FIND_POLL_MS = 20;
const DWORD GET_TEXT_TIMEOUT_MS = 1000;

struct MessageName {
  const char* Name;
  UINT Message;
};

const MessageName MESSAGE_NAMES[] = {
    {"WM_NULL", WM_NULL},
    {"WM_CLOSE", WM_CLOSE},
    {"WM_QUIT", WM_QUIT},
    {"WM_COMMAND", WM_COMMAND},
    {"WM_SYSCOMMAND", WM_SYSCOMMAND},
    {"WM_KEYDOWN", WM_KEYDOWN},
    {"WM_KEYUP", WM_KEYUP},
    {"WM_CHAR", WM_CHAR},
    {"WM_SYSKEYDOWN", WM_SYSKEYDOWN},
    {"WM_SYSKEYUP", WM_SYSKEYUP},
    {"WM_TIMER", WM_TIMER},
    {"WM_MOUSEMOVE", WM_MOUSEMOVE},
    {"WM_LBUTTONDOWN", WM_LBUTTONDOWN},
    {"WM_LBUTTONUP", WM_LBUTTONUP},
    {"WM_RBUTTONDOWN", WM_RBUTTONDOWN},
    {"WM_RBUTTONUP", WM_RBUTTONUP},
    {"WM_HSCROLL", WM_HSCROLL},
    {"WM_VSCROLL", WM_VSCROLL},
    {"WM_USER", WM_USER},
    {"WM_APP", WM_APP},
    {"BM_CLICK", BM_CLICK},
};

// Base 0 takes decimal, 0x hexadecimal and leading-zero octal: "0x10" gives 16 and "010" gives 8.
// A leading sign is refused because strtoull would turn "-1" into the largest value. An overflow
// also gives the largest value, which the range checks in ParseMessageName reject.
bool ParseUnsigned(const char* text, unsigned long long* value) {
  if (!text || !*text || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  *value = std::strtoull(text, &end, 0);
  return *end == 0;
}

BOOL CALLBACK CollectChildText(HWND window, LPARAM context) {
  std::vector<ChildText>* children = reinterpret_cast<std::vector<ChildText>*>(context);
  char className[256] = "";
  GetClassNameA(window, className, sizeof className);
  children->push_back({GetDlgCtrlID(window), window, className, GetWindowCaption(window)});
  return TRUE;
}

}  // namespace

HWND FindWindowByClassAndCaption(const char* className, const char* caption, DWORD timeoutMs) {
  // The window is looked for before the time is checked, so a time-out of 0 still makes one
  // attempt. The unsigned difference of tick counts stays right when the counter wraps round to 0.
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindWindowA(className, caption);
    if (window) return window;
    if (GetTickCount() - start >= timeoutMs) return nullptr;
    PumpMessagesFor(FIND_POLL_MS);
  }
}

std::string GetWindowCaption(HWND window) {
  DWORD_PTR length = 0;
  if (SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, GET_TEXT_TIMEOUT_MS,
                          &length)) {
    // The text may grow between the two messages; WM_GETTEXT then cuts it to the buffer.
    std::vector<char> buffer(length + 1);
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                            SMTO_ABORTIFHUNG, GET_TEXT_TIMEOUT_MS, &copied)) {
      buffer.back() = 0;
      return std::string(buffer.data());
    }
  }
  // Reached when either message fails or times out. For a window of another process GetWindowTextA
  // reads the caption the system stores and sends no message, so a hung owner cannot block it.
  char stored[1024] = "";
  GetWindowTextA(window, stored, sizeof stored);
  return stored;
}

std::vector<ChildText> ListChildTexts(HWND parent) {
  std::vector<ChildText> children;
  EnumChildWindows(parent, CollectChildText, reinterpret_cast<LPARAM>(&children));
  return children;
}

bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(window, message, wParam, lParam) != 0;
}

bool SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                       LRESULT* result) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &answer))
    return false;
  if (result) *result = static_cast<LRESULT>(answer);
  return true;
}

bool ClickDialogControl(HWND dialog, int controlId) {
  HWND control = GetDlgItem(dialog, controlId);
  if (!control) return false;
  // The dialog gets the notification that a clicked button would send it. It is posted, so a
  // handler that opens a modal box does not hold up the caller.
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(control)) != 0;
}

bool ParseMessageName(const char* text, UINT* message) {
  if (!text) return false;
  unsigned long long number = 0;
  if (ParseUnsigned(text, &number)) {
    if (number > 0xFFFFFFFFull) return false;
    *message = static_cast<UINT>(number);
    return true;
  }
  const char* plus = std::strchr(text, '+');
  size_t nameLength = plus ? size_t(plus - text) : std::strlen(text);
  unsigned long long offset = 0;
  if (plus && (!ParseUnsigned(plus + 1, &offset) || offset > 0xFFFF)) return false;
  // The lengths must match too, so "WM_KEY" does not pass for "WM_KEYDOWN". Case is ignored:
  // "wm_user+5" gives 0x400 + 5 = 0x405.
  for (const MessageName& entry : MESSAGE_NAMES) {
    if (std::strlen(entry.Name) == nameLength && _strnicmp(entry.Name, text, nameLength) == 0) {
      *message = entry.Message + static_cast<UINT>(offset);
      return true;
    }
  }
  return false;
}

std::string EscapeControlCharacters(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  // As a signed char, a byte from 0x80 up would be negative and pass the test below 0x20;
  // unsigned, it is copied unchanged.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      escaped += code;
    } else {
      escaped += char(c);
    }
  }
  return escaped;
}
