// The switches of the Settings > Options menu and their neighbours: each flips an INI-backed
// setting and lays the display out again, which also sets the check marks.
#include "settings/settings_blocks.h"
#include "ui/commands.h"
#include "ui/monitor_display.h"

namespace {

// The switches that are on as 8 and off as 0.
void ToggleEight(int32_t& setting) { setting = setting == 0 ? 8 : 0; }

void Invert(int32_t& setting) { setting = !setting; }

}  // namespace

bool HandleOptionCommand(int id, HWND window) {
  switch (id) {
    case 272: Invert(gWatchdogEnabled); break;
    case 237: Invert(gSaveConfigOnStart); break;
    case 162: Invert(gResetButtons); break;
    case 147: ToggleEight(gAutoTransferAllChannels); break;
    case 130: ToggleEight(gMultiChannelSoundcard); break;
    case 154: Invert(gNoWaveFormatExtensible); break;
    case 167:
      if (gEnableSoundcards) {
        gEnableSoundcards = 0;
      } else {
        gEnableSoundcards = 1;
        gDeviceUniform = 0;
      }
      break;
    case 290:
      if (gEnableDecimation) {
        gEnableDecimation = 0;
      } else {
        // Virtual devices decimate a sound card's stream, so sound cards come on with them.
        gEnableDecimation = 1;
        gEnableSoundcards = 1;
        gDeviceUniform = 0;
      }
      break;
    case 291: Invert(gEnableFileSizeCh); break;
    case 293: Invert(gNiDaqmxTriggerAlt); break;
    case 150: Invert(gTrackFrequency); break;
    default: return false;
  }
  SetUpMonitorDisplay(window, 1);
  return true;
}
