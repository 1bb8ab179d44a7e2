/*
 * Turns joystick position and buttons into trigger sources. StartJoystickCapture looks for
 * joysticks and remembers an id in gJoystickId; PollJoystick reads that one again and passes the
 * result to the axis or button step, which latches or clears one source per direction or button.
 * Without a remembered id, polling and release do nothing. The joystick calls go through
 * gJoystickLayer, so replacing its entries changes where the readings come from.
 */
#include "legacy/engine/joystick_triggers.h"

#include <windows.h>
#include <mmsystem.h>

#include "legacy/engine/trigger_sources.h"

namespace {

constexpr unsigned JOYSTICK_POLL_MS = 100;
constexpr unsigned NO_JOYSTICK = 0xFFFFFFFFu;
unsigned gJoystickId = NO_JOYSTICK;

int WindowsGetPosition(unsigned id, JoystickPosition* position) {
  JOYINFO info = {};
  if (joyGetPos(id, &info) != JOYERR_NOERROR) return 0;
  *position = {info.wXpos, info.wYpos, info.wButtons};
  return 1;
}

int WindowsGetRange(unsigned id, JoystickRange* range) {
  JOYCAPSA caps = {};
  if (joyGetDevCapsA(id, &caps, sizeof caps) != JOYERR_NOERROR) return 0;
  *range = {caps.wXmin, caps.wXmax, caps.wYmin, caps.wYmax, caps.wPeriodMin};
  return 1;
}

int WindowsSetCapture(void* window, unsigned id, unsigned periodMs) {
  return joySetCapture(static_cast<HWND>(window), id, periodMs, TRUE) == JOYERR_NOERROR ? 1 : 0;
}

int WindowsSetThreshold(unsigned id, unsigned threshold) {
  return joySetThreshold(id, threshold) == JOYERR_NOERROR ? 1 : 0;
}

int WindowsReleaseCapture(unsigned id) { return joyReleaseCapture(id) == JOYERR_NOERROR ? 1 : 0; }

void SetDirection(int code, bool on) {
  if (on)
    LatchTriggerSource(code);
  else
    TriggerSourceEntry(code) = 0;
}

}  // namespace

JoystickLayer gJoystickLayer = {WindowsGetPosition, WindowsGetRange, WindowsSetCapture, WindowsSetThreshold,
                                WindowsReleaseCapture};

void UseWindowsJoystickLayer() {
  gJoystickLayer = {WindowsGetPosition, WindowsGetRange, WindowsSetCapture, WindowsSetThreshold,
                    WindowsReleaseCapture};
  gJoystickId = NO_JOYSTICK;
}

// With X from 0 to 65535 the quarter is 16383: below 16383 is west, above 49152 is east, and the
// values between clear both. Each axis is judged alone, so a corner latches two directions.
void ApplyJoystickAxes(const JoystickRange& range, const JoystickPosition& position) {
  const uint32_t qx = (range.XMax - range.XMin) / 4;
  const uint32_t qy = (range.YMax - range.YMin) / 4;
  SetDirection(TRIGGER_JOYSTICK_WEST, position.X < range.XMin + qx);
  SetDirection(TRIGGER_JOYSTICK_EAST, position.X > range.XMax - qx);
  SetDirection(TRIGGER_JOYSTICK_NORTH, position.Y < range.YMin + qy);
  SetDirection(TRIGGER_JOYSTICK_SOUTH, position.Y > range.YMax - qy);
}

void ApplyJoystickButtons(uint32_t buttons) {
  // The four button codes must follow one another. A value of 5 has bits 0 and 2 set, so buttons 1
  // and 3 latch while 2 and 4 go off.
  for (int b = 0; b < 4; ++b) SetDirection(TRIGGER_JOYSTICK_B1 + b, (buttons & (1u << b)) != 0);
}

int StartJoystickCapture(void* window) {
  int captured = 0;
  gJoystickId = NO_JOYSTICK;
  for (unsigned id = 0; id < 2; ++id) {
    JoystickPosition position;
    if (!gJoystickLayer.GetPosition(id, &position)) continue;
    // The id is kept before the range is asked for, so a joystick that gives no range can still
    // deliver its buttons, though it is not counted.
    gJoystickId = id;
    JoystickRange range;
    if (!gJoystickLayer.GetRange(id, &range)) continue;
    const unsigned period = range.PeriodMin > JOYSTICK_POLL_MS ? range.PeriodMin : JOYSTICK_POLL_MS;
    gJoystickLayer.SetCapture(window, id, period);
    gJoystickLayer.SetThreshold(id, (range.YMax - range.YMin) >> 2);
    ++captured;
  }
  return captured;
}

void ReleaseJoystickCapture() {
  if (gJoystickId != NO_JOYSTICK) gJoystickLayer.ReleaseCapture(gJoystickId);
}

void PollJoystick(void*, int axes) {
  if (gJoystickId == NO_JOYSTICK) return;
  JoystickPosition position;
  // A failed reading leaves the sources as they were.
  if (!gJoystickLayer.GetPosition(gJoystickId, &position)) return;
  if (!axes) {
    ApplyJoystickButtons(position.Buttons);
    return;
  }
  JoystickRange range;
  if (gJoystickLayer.GetRange(gJoystickId, &range)) ApplyJoystickAxes(range, position);
}
