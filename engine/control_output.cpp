#include "engine/control_output.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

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

// Whether a command line's program is cmd or a batch file, which cmd runs: its first word (in
// quotes or up to a blank) is cmd / cmd.exe, alone or behind a '\', or ends in .bat or .cmd.
bool RunsThroughCmd(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  std::string program;
  if (*text == '"') {
    const char* end = std::strchr(text + 1, '"');
    program.assign(text + 1, end ? end : text + std::strlen(text));
  } else {
    program.assign(text, text + std::strcspn(text, " \t"));
  }
  const size_t slash = program.find_last_of("\\/");
  std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto endsWith = [&name](const char* end) {
    const size_t n = std::strlen(end);
    return name.size() >= n && name.compare(name.size() - n, n, end) == 0;
  };
  return name == "cmd" || name == "cmd.exe" || endsWith(".bat") || endsWith(".cmd");
}

// cmd drops the quotes around an appended argument: the characters it acts on become '_'.
std::string ForCmd(const char* path) {
  std::string safe = path;
  for (char& c : safe)
    if (std::strchr("&|<>^%", c)) c = '_';
  return safe;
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
      if (flags & CtrlOutFlags::APPEND_FILE_NAME) {
        const std::string argument = action == RUN_EXE && RunsThroughCmd(text) ? ForCmd(path) : path;
        Append(step->Command, sizeof step->Command, action == RUN_EXE ? " \"%s\"" : " %s", argument.c_str());
      }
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
