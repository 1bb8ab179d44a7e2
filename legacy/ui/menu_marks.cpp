/*
 * Carries settings into the main menu, and for the autostart items from the menu back into the
 * settings. SetMenuCheck does the marking for all of them. ToggleAutostartItem flips the mark it
 * finds on the menu, not the stored value, so UpdateAutostartChecks has to run before the first
 * toggle or the new setting may be wrong.
 */
#include "legacy/ui/menu_marks.h"

#include <cstdio>

#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/main_buttons.h"
#include "resources/ines/resource.h"

namespace {

constexpr int LOG_FILES_MENU = 2;  // the third main menu

}  // namespace

void SetMenuCheck(HWND window, UINT item, bool checked) {
  CheckMenuItem(GetMenu(window), item, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool IsMenuChecked(HWND window, UINT item) {
  return (GetMenuState(GetMenu(window), item, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void UpdateMainMenuChecks(HWND window) {
  const struct {
    UINT Item;
    uint8_t Mode;
    int Button;
  } modes[] = {{IDM_WAVEFORM_DISPLAY, DISPLAY_WAVEFORM, BUTTON_WAVEFORM},
               {IDM_SPECTROGRAM_DISPLAY, DISPLAY_SPECTROGRAM, BUTTON_SPECTROGRAM},
               {IDM_ENERGY_DISPLAY, DISPLAY_ENERGY, BUTTON_ENERGY}};
  for (const auto& mode : modes) {
    SetMenuCheck(window, mode.Item, gConfig.Display == mode.Mode);
    // Button ids count from 1 but the array from 0. Only the state changes here; the button shows
    // it when it is next drawn.
    gMainButtons[mode.Button - 1].Down = gConfig.Display == mode.Mode;
  }
  SetMenuCheck(window, IDM_GRID, gGridEnabled != 0);
  SetMenuCheck(window, IDM_MULTICHANNEL_MODE, gMultichannelSoundcardChannels != 0);
  SetMenuCheck(window, IDM_NO_WAVE_FORMAT_EXTENSIBLE, gNoWaveFormatExtensible != 0);
  SetMenuCheck(window, IDM_AUTOTRANSFER_ALL, gAutoTransferAllChannels != 0);
  SetMenuCheck(window, IDM_RESET_BUTTONS, gResetButtonsOnStop != 0);
}

void RebuildLogFilesMenu(HWND window) {
  HMENU menu = GetSubMenu(GetMenu(window), LOG_FILES_MENU);
  if (!menu) return;
  // Deleting the ids of all channels first keeps a repeated rebuild from adding an item twice.
  for (UINT item = IDM_LOG_FILE_FIRST; item < IDM_LOG_FILE_FIRST + CHANNEL_COUNT; ++item)
    DeleteMenu(menu, item, MF_BYCOMMAND);
  // The item id carries the channel number, not the menu position: with channels 0 and 2 active
  // the ids are IDM_LOG_FILE_FIRST and IDM_LOG_FILE_FIRST + 2.
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!gConfig.Active[channel]) continue;
    char text[CHANNEL_NAME_SIZE + 8];
    std::snprintf(text, sizeof text, "%s.log", gConfig.Name[channel]);
    AppendMenuA(menu, MF_STRING, IDM_LOG_FILE_FIRST + channel, text);
  }
}

void UpdateAutostartChecks(HWND window) {
  SetMenuCheck(window, IDM_AUTOSTART, gAutoStart != 0);
  SetMenuCheck(window, IDM_AUTOSTART_PLAY, gAutoStartPlay != 0);
}

void ToggleAutostartItem(HWND window, UINT item, int32_t* setting, const char* key) {
  const bool checked = !IsMenuChecked(window, item);
  SetMenuCheck(window, item, checked);
  *setting = checked ? 1 : 0;
  WriteConfigurationFlag(key, *setting);
}
