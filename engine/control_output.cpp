#include "engine/control_output.h"

#include <cstdio>
#include <cstring>

int32_t gControlOutputMasks[CONTROL_OUTPUT_CHANNELS] = {1, 2, 4, 8, 16, 32, 64, 128};
void* gControlOutputTask;

void SetControlOutputMasks() {
  for (int i = 0; i < CONTROL_OUTPUT_CHANNELS; ++i) gControlOutputMasks[i] = 1 << i;
}

namespace {

void Append(char* text, size_t size, const char* format, const char* value) {
  size_t used = std::strlen(text);
  if (used + 1 < size) std::snprintf(text + used, size - used, format, value);
}

}  // namespace

bool StepControlOutput(const CtrlOutSettings& settings, int channel, int on,
                       const char* recordingPath, bool taskRunning, uint32_t* state,
                       uint32_t* previous, ControlOutputStep* step) {
  step->Action = CTRL_OUT_NONE;
  step->Command[0] = 0;
  step->WriteWord = false;
  step->Word = 0;
  if (channel < 0 || channel >= CONTROL_OUTPUT_CHANNELS) return false;
  const uint32_t mask = static_cast<uint32_t>(gControlOutputMasks[channel]);
  if (on) *state |= mask;
  else *state &= ~mask;

  const bool wasOn = (*previous & mask) != 0, isOn = (*state & mask) != 0;
  const char* text = nullptr;
  if (isOn && !wasOn) text = settings.start;
  else if (!isOn && wasOn) text = settings.end;
  const int32_t action = settings.action;
  // An empty text stays empty: the appends alone would run a recording path as a program.
  if (text && text[0] && action >= RUN_EXE && action <= PLAY_SOUND) {
    std::snprintf(step->Command, sizeof step->Command, "%.*s", static_cast<int>(sizeof settings.start - 1), text);
    const uint32_t flags = static_cast<uint32_t>(settings.flags);
    if (action != PLAY_SOUND) {
      const char* path = recordingPath ? recordingPath : "";
      if (flags & CtrlOutFlags::APPEND_FILE_NAME)
        Append(step->Command, sizeof step->Command, action == RUN_EXE ? " \"%s\"" : " %s", path);
      if (flags & CtrlOutFlags::APPEND_CHANNEL) {
        char number[16];
        std::snprintf(number, sizeof number, "%i", channel);
        Append(step->Command, sizeof step->Command, " %s", number);
      }
    }
    step->Action = action;
  }

  const uint32_t flags = static_cast<uint32_t>(settings.flags);
  if ((flags & CtrlOutFlags::NIDAQMX_DO) && !(flags & CtrlOutFlags::ANY_TRIGGER) && taskRunning) {
    step->WriteWord = true;
    step->Word = (flags & CtrlOutFlags::ACTIVE_LOW) ? ~*state : *state;
  }
  *previous = *state;
  return true;
}
