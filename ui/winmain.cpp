/*
 * Starts the program and pumps its messages until WM_QUIT. Startup stops with exit code 0 if class
 * registration or instance setup fails; otherwise each message is offered to the open dialog-like
 * windows before normal dispatch.
 */
#include <windows.h>

#include "field/dxml_windows.h"
#include "field/field_windows.h"
#include "ui/file_prompt.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"

namespace {

int RunMessageLoop() {
  MSG message;
  for (;;) {
    // GetMessageA returns 0 for WM_QUIT but -1 on error, so the result can't be tested as a plain
    // boolean.
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) return 0;
    bool translated = false;
    if (message.hwnd == gMainWindow && gMainAccelerators)
      translated = TranslateAcceleratorA(gMainWindow, gMainAccelerators, &message) != 0;
    if (gFilePromptDialog && IsDialogMessageA(gFilePromptDialog, &message)) {
      if (gDialogAccelerators)
        TranslateAcceleratorA(gFilePromptDialog, gDialogAccelerators, &message);
    } else if (gGpsWindow && IsDialogMessageA(gGpsWindow, &message)) {
      // Enter and Escape reach the GPS window.
    } else if (!translated && !IsDxmlRecordWindowMessage(&message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // Reached only after WM_QUIT, whose wParam holds the exit code given to PostQuitMessage.
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  // Only the program itself may shut the computer down; test processes keep the recording form.
  InstallPowerActions();
  // Win32 always passes a null previous instance, so the classes are registered on every start.
  if (!previous && !RegisterWindowClasses(instance)) return 0;
  if (!InitInstance(instance, previous, showCommand)) return 0;
  return RunMessageLoop();
}
