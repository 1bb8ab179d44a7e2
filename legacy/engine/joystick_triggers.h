// The joystick trigger sources: buttons 1..4 and the four directions, from the joystick the
// program captured. The Win32 joystick calls go through a thin table, so that the latching
// can be driven without a joystick.
#pragma once
#include <cstdint>

// What the joystick functions report: the axis ranges and the current position and buttons.
struct JoystickRange {
  uint32_t XMin, XMax, YMin, YMax;
  uint32_t PeriodMin;
};
struct JoystickPosition {
  uint32_t X, Y;
  uint32_t Buttons;  // bit 0 button 1 .. bit 3 button 4
};

// The layer: each call returns 1 when the joystick answered.
struct JoystickLayer {
  int (*GetPosition)(unsigned id, JoystickPosition* position);
  int (*GetRange)(unsigned id, JoystickRange* range);
  int (*SetCapture)(void* window, unsigned id, unsigned periodMs);
  int (*SetThreshold)(unsigned id, unsigned threshold);
  int (*ReleaseCapture)(unsigned id);
};
extern JoystickLayer gJoystickLayer;
// Puts the Win32 joystick functions into the layer.
void UseWindowsJoystickLayer();

// The direction sources from a position: within a quarter of the range from an edge the
// direction latches, else it goes off.
void ApplyJoystickAxes(const JoystickRange& range, const JoystickPosition& position);
// A pressed button latches its source, a released one goes off.
void ApplyJoystickButtons(uint32_t buttons);

// Captures joysticks 0 and 1 to the window (100 ms or the device's minimum period, changes
// only, threshold a quarter of the Y range); returns how many were captured.
int StartJoystickCapture(void* window);
void ReleaseJoystickCapture();
// Updates the joystick sources from the remembered joystick: axes 1 the directions, 0 the
// buttons.
void PollJoystick(void* window, int axes);
