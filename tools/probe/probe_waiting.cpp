#include "tools/probe/probe_lib.h"

namespace {

void DispatchPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

bool WaitForObjectPumpingMessages(HANDLE object, DWORD timeoutMs) {
  DWORD count = object ? 1 : 0;
  DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    DWORD left = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    // MWMO_INPUTAVAILABLE: also wake for messages that were already queued.
    DWORD woken = MsgWaitForMultipleObjectsEx(count, &object, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (object && woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + count) return false;  // time-out or failure
    DispatchPendingMessages();
    // A steady stream of messages must not stretch the wait beyond its time-out.
    if (left == 0) return object && WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
  }
}

void PumpMessagesFor(DWORD ms) { WaitForObjectPumpingMessages(nullptr, ms); }
