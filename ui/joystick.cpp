/*
 * Captures the joysticks found for a window and turns position and buttons into states when
 * polled. The system calls go through the table gJoystickApi, so they can be exchanged as a set.
 * Polling and release act only while gJoystickPresent is set.
 */
#include "ui/joystick.h"

#include "engine/joystick_state.h"

uint8_t gJoystickId;

namespace {

constexpr UINT JOYSTICK_POLL_MS = 50;
constexpr UINT JOYSTICK_IDS[] = {JOYSTICKID1, JOYSTICKID2};

const JoystickApi WINMM_JOYSTICK_API = {joyGetPosEx, joyGetDevCapsA, joySetCapture,
                                        joySetThreshold, joyReleaseCapture};

bool ReadJoystick(UINT id, JOYINFOEX* info, JOYCAPSA* caps) {
  *info = JOYINFOEX{};
  // joyGetPosEx needs the size and the flags filled in before the call.
  info->dwSize = sizeof *info;
  info->dwFlags = JOY_RETURNALL;
  *caps = JOYCAPSA{};
  return gJoystickApi.GetPosEx(id, info) == JOYERR_NOERROR &&
         gJoystickApi.GetDevCaps(id, caps, sizeof *caps) == JOYERR_NOERROR;
}

}  // namespace

JoystickApi gJoystickApi = WINMM_JOYSTICK_API;

void ResetJoystickApi() { gJoystickApi = WINMM_JOYSTICK_API; }

int StartJoystickCapture(HWND window) {
  int captured = 0;
  for (UINT id : JOYSTICK_IDS) {
    JOYINFOEX info;
    JOYCAPSA caps;
    if (!ReadJoystick(id, &info, &caps)) continue;
    UINT period = JOYSTICK_POLL_MS;
    // The 50 ms are fitted into the device's range: a minimum of 60 gives 60. A maximum of 0
    // counts as no limit.
    if (period < caps.wPeriodMin) period = caps.wPeriodMin;
    if (caps.wPeriodMax && period > caps.wPeriodMax) period = caps.wPeriodMax;
    if (gJoystickApi.SetCapture(window, id, period, TRUE) != JOYERR_NOERROR) continue;
    gJoystickId = static_cast<uint8_t>(id);
    // The test avoids an unsigned wrap-around. A range of 0 to 65535 gives a threshold of 16383.
    UINT range = caps.wYmax > caps.wYmin ? caps.wYmax - caps.wYmin : 0;
    gJoystickApi.SetThreshold(id, range / 4);
    ++captured;
  }
  return captured;
}

void ReleaseJoystickCapture() {
  if (gJoystickPresent) gJoystickApi.ReleaseCapture(gJoystickId);
}

int PollJoystick() {
  if (!gJoystickPresent) {
    ClearJoystickStates();
    return 0;
  }
  JOYINFOEX info;
  JOYCAPSA caps;
  // A failed read keeps the last states, while a missing joystick clears them.
  if (!ReadJoystick(gJoystickId, &info, &caps)) return 0;
  JoystickReading reading{info.dwXpos, info.dwYpos, info.dwButtons,
                          caps.wXmin, caps.wXmax, caps.wYmin, caps.wYmax};
  int32_t states[JOYSTICK_SOURCE_COUNT];
  ComputeJoystickStates(reading, states);
  ApplyJoystickStates(states);
  return 1;
}
