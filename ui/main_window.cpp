/*
 * Routes the main window's messages to their handlers and unpacks the parameters on the way. A
 * handled message returns 0, except WM_SIZE, which returns the status bar's result; everything
 * else goes to DefWindowProcA. A size change during a run only arms a short timer, and its
 * callback lays the strips out later.
 */
#include "ui/main_window.h"

#include <mmsystem.h>

#include "common/dde_client.h"
#include "common/timer_ids.h"
#include "engine/block_road_state.h"
#include "engine/monitoring_state.h"
#include "field/field_windows.h"
#include "ui/monitor_display.h"
#include "ui/commands.h"
#include "ui/dde_server.h"
#include "ui/input_block_road.h"
#include "ui/main_window_handlers.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/status.h"
#include "ui/timers.h"
#include "ui/status_window.h"

namespace {

// The cast keeps the sign: a coordinate left of or above the client area arrives as 0xFFFF and
// must become -1, not 65535.
int LowWord(LPARAM value) { return static_cast<int16_t>(LOWORD(value)); }
int HighWord(LPARAM value) { return static_cast<int16_t>(HIWORD(value)); }

// A run's strips follow a new window size; the layout waits for a tick outside the block road
// (a drag brings many sizes, the last one counts).
void CALLBACK RelayOutRunningDisplay(HWND window, UINT, UINT_PTR id, DWORD) {
  // Leaving without KillTimer keeps the timer running, so the next tick tries again.
  if (IsAnyBlockRoadActive()) return;
  // Window timers repeat; without this the display would be laid out again on every tick.
  KillTimer(window, id);
  // The run may have ended between the size change and this tick.
  if (gMonitoring) SetUpMonitorDisplay(window, 1);
}

LRESULT FollowWindowSize(HWND window, WPARAM sizeType, LPARAM clientSize) {
  const LRESULT result = PlaceStatusBar(gStatusBar, sizeType, clientSize);
  // Setting a timer with the same window and id replaces the earlier one, so each size of a drag
  // restarts the 10 ms. With a callback given, its ticks do not reach the WM_TIMER case below.
  if (gMonitoring && sizeType != SIZE_MINIMIZED) SetTimer(window, DISPLAY_RELAYOUT, 10, RelayOutRunningDisplay);
  return result;
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      ShutDownOnDestroy(window);
      return 0;
    case WM_SIZE:
      return FollowWindowSize(window, wParam, lParam);
    case WM_PAINT:
      PaintMainWindow(window);
      return 0;
    case WM_CLOSE:
      // DefWindowProcA would destroy the window on WM_CLOSE; returning 0 instead leaves that to
      // ShutDownOnClose.
      ShutDownOnClose(window);
      return 0;
    case WM_KEYDOWN:
      HandleTriggerKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_KEYUP:
      HandleTriggerKeyUp(static_cast<int>(wParam));
      return 0;
    case WM_COMMAND:
      HandleMenuCommand(static_cast<int>(wParam), static_cast<int>(lParam), window);
      return 0;
    case WM_TIMER:
      HandleTimerMessage(window, wParam);
      return 0;
    case WM_MENUSELECT:
      ShowMenuItemHelp(window, LOWORD(wParam));
      return 0;
    case WM_MOUSEMOVE:
      HandleMouseMove(window, LowWord(lParam), HighWord(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      HandleLeftButtonDown(window, LowWord(lParam), HighWord(lParam));
      return 0;
    case WM_LBUTTONUP:
      HandleLeftButtonUp(window, LowWord(lParam), HighWord(lParam));
      return 0;
    case WM_RBUTTONDOWN:
      HandleRightButtonDown(window, LowWord(lParam), HighWord(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel delta is signed: a notch towards the user arrives as 0xFF88, which is -120.
      HandleMouseWheel(window, static_cast<int16_t>(HIWORD(wParam)),
                       (LOWORD(wParam) & MK_SHIFT) != 0, (LOWORD(wParam) & MK_CONTROL) != 0);
      return 0;
    case WM_POWERBROADCAST:
      HandlePowerBroadcast(window, wParam);
      return 0;
    case WM_DROPFILES:
      HandleDroppedFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case MM_JOY1MOVE:
    case MM_JOY2MOVE:
    case MM_JOY1BUTTONDOWN:
    case MM_JOY2BUTTONDOWN:
    case MM_JOY1BUTTONUP:
    case MM_JOY2BUTTONUP:
      // Both sticks share one handler, which polls the device itself and needs nothing from the
      // message parameters.
      HandleJoystickMessage(window);
      return 0;
    case MM_WOM_DONE:
      HandleWaveOutDone(window, lParam);
      return 0;
    case MM_WIM_DATA:
      HandleWaveInData(window, lParam);
      return 0;
    case WM_DDE_ACTIONS_PENDING:
      RunPendingDdeActions(window);
      return 0;
    case WM_DDE_NO_RESPONSE:
      ShowDdeNoResponseMessage(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_WEATHER_ALERT:
      AddStatusAlert("Weather");
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
