// The program entry of tolvane_ines and its message loop.
#include <windows.h>

#include "legacy/common/program_windows.h"
#include "legacy/ui/startup.h"

namespace {

int RunMessageLoop() {
  MSG message{};
  BOOL got;
  while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 0;
    // The one accelerator table serves the main window.
    const bool accelerated = message.hwnd == gMainWindow && gMainAccelerators &&
                             TranslateAcceleratorA(gMainWindow, gMainAccelerators, &message);
    if (accelerated) continue;
    // The modeless playlist window moves its focus with the keyboard.
    if (gPlaylistWindow && IsDialogMessageA(gPlaylistWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int showCommand) {
  if (!previous && !RegisterWindowClasses(instance)) return 0;
  if (!InitInstance(instance, showCommand)) return 0;
  return RunMessageLoop();
}
