/*
 * Computes results for menu commands from the arguments alone, without touching a window or the
 * configuration.
 */
#include "legacy/ui/command_rules.h"

#include "legacy/settings/configuration.h"

namespace {

constexpr int FIRST_LOG_FILE_COMMAND = 112;
constexpr int LAST_LOG_FILE_ITEM = 120;  // the menu reserves 112..120

}  // namespace

int GetMenuHelpStringId(int commandId) {
  switch (commandId) {
    case 102:
      return 2;
    case 103:
      return 3;
    case 104:
      return 4;
    case 106:
      return 7;
    case 128:
      return 87;
    case 166:
      return 11288;
  }
  if (commandId >= FIRST_LOG_FILE_COMMAND && commandId <= LAST_LOG_FILE_ITEM) return 88;
  return 0;
}

uint8_t ToggleDisplayMode(uint8_t current, uint8_t mode) {
  // Choosing the mode already shown turns the display off.
  return current == mode ? static_cast<uint8_t>(DISPLAY_NONE) : mode;
}

float StepSpectrogramContrast(float contrast, int delta) {
  const float stepped = contrast + static_cast<float>(delta);
  if (stepped < 0) return 0;
  if (stepped > 100) return 100;
  return stepped;
}

int32_t StepHeterodyneCentre(int32_t centre, int32_t sampleRate, bool up) {
  // The division cuts to whole kHz before the step, so 45700 goes up to 46000 but down to 44000.
  // The 64-bit sum cannot overflow near the ends of the 32-bit range.
  int64_t stepped = static_cast<int64_t>(centre) / 1000 * 1000 + (up ? 1000 : -1000);
  const int64_t highest = sampleRate / 2;
  if (stepped > highest) stepped = highest;
  if (stepped < 0) stepped = 0;
  return static_cast<int32_t>(stepped);
}

int GetLogFileCommandChannel(int commandId) {
  const int channel = commandId - FIRST_LOG_FILE_COMMAND;
  // Ids below the first item give a negative difference and fall out here as well.
  return channel >= 0 && channel < CHANNEL_COUNT ? channel : -1;
}
