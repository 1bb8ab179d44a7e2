#include "ui/main_window.h"

#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/pending.h"
#include "ui/shutdown.h"
#include "ui/startup.h"
#include "ui/status.h"

namespace {

void OnPaint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  if (!gMonitoring) {
    PaintIdleMainWindow(window, nullptr);
  } else {
    for (int id = 1; id <= MAIN_BUTTON_COUNT; ++id) DrawMainButton(window, id);
  }
  EndPaint(window, &paint);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      ShutDownOnDestroy(window);
      return 0;
    case WM_SIZE:
      return PlaceStatusBar(gStatusBar, wParam, lParam);
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_CLOSE:
      ShutDownOnClose(window);
      return 0;
    case WM_COMMAND:
      HandleMenuCommand(static_cast<int>(wParam), static_cast<int>(lParam), window);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
