// The actions of the control outputs and their dialog (150). An action found on a state edge
// is queued and runs after the message that found it, never inside the block road: a program
// starts hidden and without a shell, a DDE text is poked or executed.
#pragma once
#include <windows.h>

// The main window's message that runs the queued actions.
constexpr UINT WM_RUN_CONTROL_OUTPUTS = WM_APP + 40;

// The channel's state follows on; a due action is queued. A text too long for the command
// buffer is refused (reported after the road) and nothing runs.
void RunControlOutputAction(int channel, int on);
// Runs the queued actions in their order.
void RunQueuedControlOutputs(HWND window);
// The program start of an action, replaceable by tests; true when the program started.
extern bool (*gStartControlProgram)(const char* commandLine);

INT_PTR CALLBACK ControlOutputSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ShowControlOutputDialog(HWND owner);
