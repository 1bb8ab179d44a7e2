// Mouse work on the main window: client-area buttons, the idle screen, the popup menu and the
// wheel; the trigger marks of the live display are dragged in mark_dragging.cpp.
#include <windows.h>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/digital_io.h"
#include "engine/monitoring.h"
#include "engine/wav_recording.h"
#include "field/field_windows.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "engine/display_layout.h"
#include "ui/display_drawing.h"
#include "ui/display_ranges.h"
#include "ui/key_triggers.h"
#include "ui/main_window_handlers.h"
#include "ui/mark_dragging.h"
#include "ui/monitor_display.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"
#include "ui/status.h"

int32_t gMeasureStartX;
int32_t gPressedButtonIndex = -1;

namespace {

constexpr int IDLE_CLICK_MARGIN = 10;  // below button 1: the idle screen starts monitoring
constexpr uint16_t IDLE_HELP_TEXT = 184;
constexpr int CONFIGURATION_COMMAND = 103;
constexpr int PLAY_COMMAND = 141;
constexpr int STOP_PLAYBACK_COMMAND = 144;

// Ids count from 1, the array from 0: id 1 is gMainButtons[0]. The id is not checked, so it must
// lie in 1 to MAIN_BUTTON_COUNT.
MainButton& ButtonOf(int id) { return gMainButtons[id - 1]; }

void ReleaseButton(HWND window, int id) {
  ButtonOf(id).Down = 0;
  DrawMainButton(window, id);
}

// The right and bottom edges do not belong to the button, so of two buttons that touch only one is
// hit.
bool IsInsideButton(const MainButton& button, int x, int y) {
  return x >= button.Left && x < button.Right && y >= button.Top && y < button.Bottom;
}

// Returns a 0-based index, not an id; callers add 1 before they pass it on as an id.
int FindButtonAt(int x, int y) {
  for (int i = 0; i < MAIN_BUTTON_COUNT; ++i)
    if (IsInsideButton(gMainButtons[i], x, y)) return i;
  return -1;
}

// With button 1 ending at y 40, a click at 51 is on the idle screen and one at 50 is not.
bool IsOverIdleScreen(int y) {
  return !gMonitoring && y > ButtonOf(1).Bottom + IDLE_CLICK_MARGIN;
}

void StartRecording(HWND window) {
  // A zero result from StartWavFolderBatch keeps monitoring from starting.
  if (StartWavFolderBatch(window, 0)) StartMonitoring(window);
}

void ChangeDisplayRange(HWND window, bool increase) {
  // One of two follow-ups runs: a true result loads the contrast file, a false one lays the
  // display out again.
  if (StepDisplayRange(&gConfig, increase))
    LoadContrastFile(gConfig.ContrastFile);
  else
    SetUpMonitorDisplay(window, 1);
}

void ToggleDisplay(HWND window, DisplayModeCode mode) {
  ToggleDisplayMode(&gConfig, mode);
  SetUpMonitorDisplay(window, 1);
}

// A help of 0, away from the buttons and the idle screen, leaves the text shown last in place. The
// idle screen's text goes before a button's.
void SetCursorAndHelp(HWND window, int x, int y) {
  int index = FindButtonAt(x, y);
  uint16_t help = index >= 0 ? gMainButtons[index].HelpStringId : 0;
  if (IsOverIdleScreen(y)) help = IDLE_HELP_TEXT;
  if (help && help != gLastHelpTextId) {
    gLastHelpTextId = help;
    SetStatusText(gStatusBar, help);
  }
}

}  // namespace

// HandleLeftButtonDown has already set button.Down and drawn it when this runs, so a case that
// finishes its work at once lifts the button itself.
void RunMainButton(HWND window, int id) {
  MainButton& button = ButtonOf(id);
  switch (id) {
    case 1:
      StartRecording(window);
      // Nothing started (also a batch that did not begin): the button comes up again.
      if (!gMonitoring) ReleaseButton(window, 1);
      break;
    case 2:
      gWatchdogRestart = 0;
      StopMonitoringSafely(window, 0);
      // The batch is finished after monitoring has stopped, and also when no run was active.
      if (IsWavFolderBatchRunning()) FinishWavFolderBatch(window, 1, 1);
      ReleaseButton(window, 2);
      break;
    case 3:
      TogglePauseMonitoring(window);
      break;
    case 4:
      HandleMenuCommand(CONFIGURATION_COMMAND, 0, window);
      ReleaseButton(window, 4);
      SetUpMonitorDisplay(window, 1);
      break;
    case 5:
      ToggleDisplay(window, DISPLAY_WAVEFORM);
      break;
    case 6:
      ToggleDisplay(window, DISPLAY_SPECTROGRAM);
      break;
    case 7:
      ToggleDisplay(window, DISPLAY_ENERGY);
      break;
    case 8:
    case 9:
      ChangeDisplayRange(window, id == 8);
      break;
    case 10:
      OpenFileInQuibra(window, gLastClosedFile);
      ReleaseButton(window, 10);
      break;
    case 11:
    case 12:
    case 13:
      // The press put Down to 1; the toggled source now decides. A press on a button that was on
      // gives 0, and it is drawn released.
      button.Down = ToggleTriggerButtonSource(id);
      DrawMainButton(window, id);
      break;
    case 14:
      HandleMenuCommand(PLAY_COMMAND, 0, window);
      break;
    case 15:
      HandleMenuCommand(STOP_PLAYBACK_COMMAND, 0, window);
      gLoopPlaying = 0;
      break;
    case 16:
      // Down already holds the new state, because the press flips buttons 16 and 17 rather than
      // setting them to 1.
      SetPlaybackPaused(window, button.Down);
      break;
    case 17:
      SetPlaybackLoop(window, button.Down);
      break;
    default:
      // The channel buttons follow from id 18 on: id 20 is channel 2.
      if (id >= 18 && id < 18 + CHANNEL_COUNT) {
        button.Down = ToggleChannelButton(id - 18);
        DrawMainButton(window, id);
      }
      break;
  }
}

void HandleLeftButtonDown(HWND window, int x, int y) {
  // Taken before a button runs, since a button can start or stop monitoring and the same click
  // would then be judged differently at the end.
  bool idleScreen = IsOverIdleScreen(y);
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  // Must come before GrabChannelMark, which replaces it with an x relative to the strip over a
  // readout area.
  gMeasureStartX = x;
  if (gMonitoring) cursor = GrabChannelMark(x, y, cursor);
  SetCursor(cursor);
  // The opposite of the idle-screen test, so one click never both presses a button and starts from
  // the idle screen.
  if (gMonitoring || y <= ButtonOf(1).Bottom + IDLE_CLICK_MARGIN) {
    int index = FindButtonAt(x, y);
    if (index >= 0) {
      MainButton& button = gMainButtons[index];
      // An entry without an Id of its own counts by its position.
      int id = button.Id ? button.Id : index + 1;
      button.Down = (id == 16 || id == 17) ? !button.Down : 1;
      DrawMainButton(window, id);
      // Stored before the action, so a release handled while the action still runs finds the
      // button.
      gPressedButtonIndex = index;
      RunMainButton(window, id);
    }
  }
  if (idleScreen) StartRecording(window);
}

void HandleLeftButtonUp(HWND window, int x, int y) {
  ReleaseChannelMark();
  gMeasureStartX = 0;
  if (gPressedButtonIndex >= 0 && !gMainButtons[gPressedButtonIndex].Latching)
    ReleaseButton(window, gPressedButtonIndex + 1);
  // The pointer may be released over another button than the one pressed; a non-latching one still
  // down there comes up too.
  for (int i = 1; i < MAIN_BUTTON_COUNT; ++i) {
    const MainButton& button = gMainButtons[i];
    if (button.Down && !button.Latching && IsInsideButton(button, x, y)) ReleaseButton(window, i + 1);
  }
}

void HandleMouseMove(HWND window, int x, int y) {
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  if (gMonitoring) cursor = TrackPointerOverStrips(window, x, y, cursor);
  SetCursor(cursor);
  // Runs after the strips, so over a button its help text replaces one chosen there.
  SetCursorAndHelp(window, x, y);
}

void HandleRightButtonDown(HWND window, int x, int y) {
  if (gMonitoring && ClearSpectrumUnderPointer(x, y)) return;
  int command = 0;
  HMENU menu = BuildShortcutPopupMenu(window, &command);
  // Without a menu, a command filled in by BuildShortcutPopupMenu runs directly.
  if (!menu) {
    if (command) HandleMenuCommand(command, 0, window);
    return;
  }
  POINT point{x, y};
  // TrackPopupMenu expects screen coordinates, while the mouse message gave client ones.
  ClientToScreen(window, &point);
  // The choice arrives as WM_COMMAND, as TPM_RETURNCMD is not set. The call returns once the menu
  // has closed, so it can be destroyed right after.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, window, nullptr);
  DestroyMenu(menu);
}

void HandleMouseWheel(HWND window, int delta, bool shift, bool ctrl) {
  ApplyWheelToDisplayRanges(&gConfig, delta, shift, ctrl);
  SetUpMonitorDisplay(window, 1);
}
