/*
 * Keeps one state bit per channel for the first eight channels and turns its changes into a start
 * or end action with its command text. The masks must be filled before the first state change,
 * since bits are set and compared only through them. Switching off goes through the same hook that
 * block processing uses for triggers.
 */
#include "legacy/engine/control_outputs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "legacy/engine/road_hooks.h"
#include "legacy/settings/control_output_state.h"

void InitControlOutputMasks() {
  for (int i = 0; i < 8; ++i) gControlOutputs.Masks[i] = 1u << i;
}

ControlOutputDue StepControlOutputState(int channel, int on) {
  if (channel < 0 || channel >= 8) return CONTROL_NOTHING_DUE;
  const uint32_t mask = gControlOutputs.Masks[channel];
  // Clearing first lets one path serve both directions. Channel 3 has mask 8, so the other
  // channels' bits stay as they are.
  gControlOutputs.State &= ~mask;
  if (on) gControlOutputs.State |= mask;
  ControlOutputDue due = CONTROL_NOTHING_DUE;
  if (gCtrlOutSettings.Action != CTRL_OUT_NONE) {
    const bool wasOn = (gControlOutputs.Previous & mask) != 0;
    if (on && !wasOn) due = CONTROL_START_DUE;
    if (!on && wasOn) due = CONTROL_END_DUE;
  }
  // Updated whatever the action is, so a repeated call with the same state makes nothing due.
  gControlOutputs.Previous = gControlOutputs.State;
  return due;
}

bool BuildControlOutputText(const CtrlOutSettings& settings, ControlOutputDue due, const char* path,
                            int channel, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  if (due == CONTROL_NOTHING_DUE) return true;
  const char* base = due == CONTROL_START_DUE ? settings.Start : settings.End;
  std::string text(base, strnlen(base, sizeof settings.Start));
  // Nothing is appended to an empty text: it runs nothing.
  if (text.empty()) return true;
  if (settings.Flags & CTRL_OUT_APPEND_FILE_NAME) {
    // A program gets the path as one argument whatever it holds; a DDE peer gets it as it is.
    if (settings.Action == CTRL_OUT_RUN_EXE)
      text += " \"" + std::string(path ? path : "") + "\"";
    else
      text += " " + std::string(path ? path : "");
  }
  if (settings.Flags & CTRL_OUT_APPEND_CHANNEL) text += " " + std::to_string(channel);
  // The extra character is the terminator. out was emptied at the start, so a text that doesn't
  // fit is never cut short and run.
  if (text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

void SwitchOffControlOutputs() {
  for (int channel = 0; channel < 8; ++channel)
    if (gConfig.Active[channel]) gRoadHooks.RunControlOutputAction(channel, 0);
}
