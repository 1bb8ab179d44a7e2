/*
 * Turns mouse messages on the main window into button states and actions. A press draws the button
 * down, remembers it in gPressedButton and runs its action; the release then raises it again
 * unless it latches. Trigger and channel buttons flip a stored entry instead and are drawn from
 * that entry. Moves only update the help text in the status bar.
 */
#include "legacy/ui/button_bar.h"

#include "legacy/common/program_windows.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/pending.h"
#include "legacy/ui/command_rules.h"
#include "legacy/ui/dde_client.h"
#include "legacy/ui/commands.h"
#include "legacy/ui/configuration_dialog.h"
#include "legacy/ui/main_buttons.h"
#include "legacy/ui/main_window.h"
#include "legacy/ui/monitor_display.h"
#include "legacy/ui/road_hooks_windows.h"
#include "legacy/ui/status_bar.h"
#include "resources/ines/resource.h"

int gHoverHelpId;

namespace {

constexpr float RANGE_MAX = 100;
constexpr float RANGE_MIN = 2;
constexpr float CONTRAST_STEP = 5;
constexpr float CONTRAST_MAX = 100;

int gPressedButton = -1;  // index of the record pressed last

void Release(HWND window, int id) { ShowMainButton(window, id, 0); }

float Limit(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

// Button 8 (up) or 9 (down): the waveform or energy range, or the spectrogram contrast.
void StepRange(HWND window, bool up) {
  switch (gConfig.Display) {
    case DISPLAY_WAVEFORM:
      // The limits make the steps uneven: 64 doubles to 128 and is cut to 100, from where halving
      // gives 50, 25, 12.5, 6.25, 3.125 and then 2.
      gConfig.DispRangeWaveform = Limit(up ? gConfig.DispRangeWaveform * 2 : gConfig.DispRangeWaveform / 2, RANGE_MIN, RANGE_MAX);
      break;
    case DISPLAY_ENERGY:
      gConfig.DispRangeAmplitude = Limit(up ? gConfig.DispRangeAmplitude * 2 : gConfig.DispRangeAmplitude / 2, RANGE_MIN, RANGE_MAX);
      break;
    case DISPLAY_SPECTROGRAM:
      gConfig.DispSpectrogramContrast =
          Limit(gConfig.DispSpectrogramContrast + (up ? CONTRAST_STEP : -CONTRAST_STEP), 0, CONTRAST_MAX);
      // The contrast takes effect through the reloaded map, and the return skips the repaint that
      // the two ranges need.
      LoadContrastFile();
      return;
    default:
      break;
  }
  RepaintMainWindow(window);
}

void RunButtonAction(HWND window, int id) {
  switch (id) {
    case BUTTON_RECORD:
      // The press has already drawn the button down, so a failed start has to raise it again.
      if (!StartMonitoring(window)) Release(window, id);
      ShowRoadReports(window);
      return;
    case BUTTON_STOP:
      StopMonitoring(window, 0);
      return;
    case BUTTON_PAUSE:
      TogglePauseMonitoring(window);
      return;
    case BUTTON_CONFIGURATION:
      ShowConfigurationDialog(window);
      // Raised here because the dialog may receive the mouse release in place of this window.
      Release(window, id);
      RepaintMainWindow(window);
      return;
    case BUTTON_WAVEFORM:
    case BUTTON_SPECTROGRAM:
    case BUTTON_ENERGY:
      // Button ids and display modes must keep the same order, since the mode is found by its
      // distance from the waveform button. Pressing the button of the current mode turns the
      // display off.
      gConfig.Display = ToggleDisplayMode(gConfig.Display, static_cast<uint8_t>(id - BUTTON_WAVEFORM + DISPLAY_WAVEFORM));
      RepaintMainWindow(window);
      return;
    case BUTTON_CONTRAST_UP:
    case BUTTON_CONTRAST_DOWN:
      StepRange(window, id == BUTTON_CONTRAST_UP);
      return;
    case BUTTON_TRANSFER:
      PokeAnalysisProgram(window, gPromptFilePath, "openfile");
      Release(window, id);
      return;
    case BUTTON_PLAY:
      HandleMenuCommand(IDM_PLAY_START, 0, window);
      return;
    case BUTTON_PLAY_STOP:
      HandleMenuCommand(IDM_PLAY_STOP, 0, window);
      return;
  }
  if (id >= BUTTON_TRIGGER1 && id <= BUTTON_TRIGGER3) {
    // Consecutive ids map to consecutive trigger sources: the second button's id is one above the
    // first and selects TRIGGER_BUTTON1 + 1.
    int32_t& entry = TriggerSourceEntry(TRIGGER_BUTTON1 + id - BUTTON_TRIGGER1);
    entry = entry ? 0 : 1;
    ShowMainButton(window, id, entry);
    return;
  }
  if (id >= FIRST_CHANNEL_BUTTON && id < FIRST_CHANNEL_BUTTON + CHANNEL_COUNT) {
    int32_t& state = gChannelButtonStates[id - FIRST_CHANNEL_BUTTON];
    state = state ? 0 : 1;
    // Drawn from the new state, which replaces the down state that the press has just shown.
    ShowMainButton(window, id, state);
  }
}

void PressButtons(HWND window, int x, int y) {
  for (int i = 0; i < MAIN_BUTTON_RECORDS; ++i) {
    MainButton& button = gMainButtons[i];
    if (!IsInsideMainButton(button, x, y)) continue;
    ShowMainButton(window, button.Id, 1);
    // Stored before the action, so a release handled while the action runs already finds its
    // button.
    gPressedButton = i;
    RunButtonAction(window, button.Id);
  }
}

void ReleaseButtons(HWND window, int x, int y) {
  // The button pressed last is raised even if the mouse has left it; the loop below then raises
  // what is still down under the mouse.
  if (gPressedButton >= 0 && !gMainButtons[gPressedButton].Latching) Release(window, gMainButtons[gPressedButton].Id);
  gPressedButton = -1;
  for (const MainButton& button : gMainButtons)
    if (IsInsideMainButton(button, x, y) && button.Down && !button.Latching && button.Id != BUTTON_RECORD)
      Release(window, button.Id);
}

void ShowHoverHelp(int x, int y) {
  // The display's text is the starting value and a button under the mouse overrides it. Clearing
  // the variable afterwards means it has to be set again before the next move, or the help goes
  // blank.
  int help = gHoverHelpId;
  for (const MainButton& button : gMainButtons)
    if (IsInsideMainButton(button, x, y)) help = button.HelpStringId;
  gHoverHelpId = 0;
  if (help == gLastHelpId) return;
  SetStatusText(gStatusBar, help);
  gLastHelpId = help;
}

}  // namespace

void HandleButtonMouse(HWND window, UINT message, int x, int y) {
  switch (message) {
    case WM_LBUTTONDOWN:
      PressButtons(window, x, y);
      break;
    case WM_LBUTTONUP:
      ReleaseButtons(window, x, y);
      break;
    case WM_MOUSEMOVE:
      ShowHoverHelp(x, y);
      break;
  }
}
