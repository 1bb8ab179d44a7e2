// The DDE server "TOLVANE" (with the instance number from instance 2 on), topic "main":
// other programs start and stop monitoring, load a configuration, press the remote buttons,
// trigger, split, play, comment and run the folder batch. Actions that may show a dialog or
// message box, start or stop monitoring or playback, or load a configuration are queued and
// run by the main window after the DDE callback has returned.
#pragma once
#include <windows.h>
#include <ddeml.h>

#include <cstdint>

#include "common/dde_client.h"  // gDdeInstance, WM_DDE_NO_RESPONSE

// Posted to the main window when the first action enters an empty queue.
constexpr UINT WM_DDE_ACTIONS_PENDING = WM_APP + 40;

extern int32_t gExitRequested;  // set by "exit"; the timer tick runs the Exit command

// 1 when the server runs; without it the program runs on without remote control.
int StartDdeServer();
void StopDdeServer();

HDDEDATA CALLBACK DdeCallback(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item,
                              HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

// The main window's handler of WM_DDE_ACTIONS_PENDING: runs the queued actions in order.
void RunPendingDdeActions(HWND window);
