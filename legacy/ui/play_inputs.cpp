/*
 * Turns an external input into a play command: an open playlist window gets its next entry
 * started, otherwise the main window receives the Play start command.
 */
#include "legacy/ui/play_inputs.h"

#include <cstdlib>

#include "legacy/common/program_windows.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "resources/ines/resource.h"

namespace {

constexpr int LAST_DIO_TRIGGER = 8;

}  // namespace

int PollPlaybackControlInputs(HWND window) {
  const int input = gPlayMode.ExtTrigger;
  if (input == 0) return 0;
  int active = 0;
  // Inputs 1 to 8 map to the digital sources (1 is TRIGGER_DIO_FIRST), 9 to 16 to the joystick
  // sources (9 is TRIGGER_JOYSTICK_B1); higher numbers stay inactive.
  if (input <= LAST_DIO_TRIGGER)
    active = TriggerSourceEntry(TRIGGER_DIO_FIRST - 1 + input) != 0;
  else if (input <= LAST_DIO_TRIGGER + 8)
    active = TriggerSourceEntry(TRIGGER_JOYSTICK_B1 - 9 + input) != 0;
  if (active && !gPlaying) {
    if (gPlaylistWindow) {
      std::srand(GetTickCount());
      gPlaylist.Running = 1;
      PlayNextPlaylistEntry(1);
    } else {
      SendMessageA(window, WM_COMMAND, IDM_PLAY_START, 0);
    }
  }
  return active;
}
