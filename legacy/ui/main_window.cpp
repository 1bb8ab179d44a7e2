/*
 * Receives the main window's messages and hands them to the modules that deal with them, keeping
 * little logic of its own. Mouse positions go first to the monitoring display and then to the
 * buttons, joystick messages lead to a poll, and a dropped file becomes the playback file.
 * Messages without a case go to DefWindowProcA.
 */
#include "legacy/ui/main_window.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <windowsx.h>

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/block_road.h"
#include "legacy/ui/command_rules.h"
#include "legacy/ui/commands.h"
#include "legacy/ui/notices.h"
#include "legacy/ui/display_mouse.h"
#include "legacy/ui/button_bar.h"
#include "legacy/ui/status_bar.h"
#include "legacy/ui/monitor_display.h"
#include "legacy/ui/shortcuts.h"
#include "legacy/ui/shutdown.h"
#include "legacy/ui/timers.h"
#include "legacy/ui/play_inputs.h"
#include "legacy/engine/joystick_triggers.h"

namespace {

constexpr UINT DROPPED_NAME_SIZE = 1025;  // names of up to 1,024 characters

// BeginPaint marks the window as up to date; without it Windows would keep sending WM_PAINT. The
// repaint is given the window rather than paint.hdc.
void PaintMainWindow(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  RepaintMainWindow(window);
  EndPaint(window, &paint);
}

void HandleMouse(HWND window, UINT message, LPARAM position) {
  // These macros keep the sign: a captured mouse just left of the window gives -1, where LOWORD
  // would give 65535.
  const int x = GET_X_LPARAM(position);
  const int y = GET_Y_LPARAM(position);
  HandleMonitorDisplayMouse(window, message, x, y);
  HandleButtonMouse(window, message, x, y);
}

// Which joystick sent the message is not passed on, only whether it was a move (1) or a button
// (0); the inputs are polled instead, and the playback controls after them.
void HandleJoystick(HWND window, int axes) {
  PollJoystick(window, axes);
  PollPlaybackControlInputs(window);
}

}  // namespace

void RepaintMainWindow(HWND window) { SetUpMonitorDisplay(window, 1); }

void ShowMenuItemHelp(int commandId) {
  const int text = GetMenuHelpStringId(commandId);
  // WM_MENUSELECT comes repeatedly as the selection moves through a menu, so a text already
  // showing is not set again.
  if (text == gLastHelpId) return;
  SetStatusText(gStatusBar, text);
  gLastHelpId = text;
}

void HandleDroppedFiles(HWND window, HDROP drop) {
  char name[DROPPED_NAME_SIZE] = "";
  // Index 0 is the first dropped file; further ones are ignored.
  DragQueryFileA(drop, 0, name, sizeof name);
  if (name[0]) {
    CopyText(gPlayFilePath, sizeof gPlayFilePath, name);
    StartPlayback(window);
  }
  // Frees the drop's memory, also when no name was read.
  DragFinish(drop);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      InstallMainWindowNotices();
      return 0;
    case WM_COMMAND:
      HandleMenuCommand(static_cast<int>(wParam), lParam, window);
      return 0;
    case WM_TIMER:
      HandleTimerMessage(window, wParam);
      return 0;
    case MM_WIM_DATA:
      HandleWaveInData(window, reinterpret_cast<HANDLE>(wParam), reinterpret_cast<WAVEHDR*>(lParam));
      return 0;
    case MM_WOM_DONE:
      HandleWaveOutDone(window, reinterpret_cast<HANDLE>(wParam), reinterpret_cast<WAVEHDR*>(lParam));
      return 0;
    case WM_PAINT:
      PaintMainWindow(window);
      return 0;
    case WM_SIZE:
      return PlaceStatusBar(gStatusBar, wParam, lParam);
    case WM_MENUSELECT:
      ShowMenuItemHelp(LOWORD(wParam));
      return 0;
    case WM_KEYDOWN:
      HandleTriggerKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_KEYUP:
      HandleTriggerKeyUp(static_cast<int>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      HandleMouse(window, message, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      ShowShortcutPopupMenu(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_DROPFILES:
      HandleDroppedFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case MM_JOY1MOVE:
    case MM_JOY2MOVE:
      HandleJoystick(window, 1);
      return 0;
    case MM_JOY1BUTTONDOWN:
    case MM_JOY2BUTTONDOWN:
    case MM_JOY1BUTTONUP:
    case MM_JOY2BUTTONUP:
      HandleJoystick(window, 0);
      return 0;
    case WM_DESTROY:
      // Closing the window has no handling of its own: the program ends here.
      ShutDownProgram(window);
      return 0;
  }
  // WM_CLOSE ends up here; the default handling destroys the window, which brings WM_DESTROY.
  return DefWindowProcA(window, message, wParam, lParam);
}
