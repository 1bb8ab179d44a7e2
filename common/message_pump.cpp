/*
 * Drains the calling thread's message queue, once or repeatedly until a deadline.
 */
#include "common/message_pump.h"

#include <windows.h>

void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PM_REMOVE took the message out, so it is posted again with its exit code.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void WaitDispatchingMessages(unsigned long ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    DispatchWaitingMessages();
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    // With 4 ms left it sleeps 4, not 10.
    Sleep(static_cast<DWORD>(end - now < 10 ? end - now : 10));
  }
}
