// Check marks and enabled states of the menu items that carry state not shown elsewhere.
#include "common/time_controls.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "ui/commands.h"

namespace {

void Check(HMENU menu, UINT item, bool on) {
  CheckMenuItem(menu, item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void Enable(HMENU menu, UINT item, bool on) {
  EnableMenuItem(menu, item, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

// Items 128 and 168 share gAutoStart: a value of 1 checks the first, 2 or more the second, and 0
// neither, so the two are never checked together. Item 275 can be checked and grayed at once, its
// mark following DiPlaylist and its enabled state DiEnable.
void UpdateMenuChecks(HWND window) {
  HMENU menu = GetMenu(window);
  Check(menu, 128, gAutoStart == 1);
  Check(menu, 168, gAutoStart >= 2);
  Check(menu, 261, gTouchPlay != 0);
  Check(menu, 166, gAutoStartPlay != 0);
  Check(menu, 101, gPaused != 0);
  Enable(menu, 164, gPlayModeSettings.CreateLogFile != 0);
  Check(menu, 275, gNiDaqmxSettings.DiPlaylist != 0);
  Enable(menu, 275, gNiDaqmxSettings.DiEnable != 0);
  CheckDateFormatMenuItem(window, gDateFormat);
}
