// Handing on the thread's waiting window messages from inside a long operation.
#pragma once

// Dispatches what waits. A quit message is put back for the main loop, which ends on it, and
// ends the dispatching.
void DispatchWaitingMessages();

// Waits the time, dispatching what comes meanwhile (every 10 ms at the latest).
void WaitDispatchingMessages(unsigned long ms);
