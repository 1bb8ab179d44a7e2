// The joystick through winmm: captured to the main window at start-up, polled into the
// trigger table on every timer tick and joystick message.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/trigger.h"  // gJoystickPresent

extern uint8_t gJoystickId;       // the joystick that is polled

// The winmm calls the joystick code makes; tests put their own in.
struct JoystickApi {
  MMRESULT(WINAPI* GetPosEx)(UINT id, JOYINFOEX* info);
  MMRESULT(WINAPI* GetDevCaps)(UINT_PTR id, JOYCAPSA* caps, UINT size);
  MMRESULT(WINAPI* SetCapture)(HWND window, UINT id, UINT period, BOOL changed);
  MMRESULT(WINAPI* SetThreshold)(UINT id, UINT threshold);
  MMRESULT(WINAPI* ReleaseCapture)(UINT id);
};
extern JoystickApi gJoystickApi;
// Puts the winmm functions back.
void ResetJoystickApi();

// Captures joysticks 0 and 1 that answer (50 ms poll period within the device's limits, change
// messages only, movement threshold a quarter of the Y range); returns how many were captured.
int StartJoystickCapture(HWND window);
// Releases gJoystickId.
void ReleaseJoystickCapture();
// Reads gJoystickId into the joystick sources; 1 after a successful read. Without a joystick
// the sources are cleared; a failed read leaves them.
int PollJoystick();
