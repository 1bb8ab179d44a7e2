#include "ui/commands.h"

#include "resources/resource.h"
#include "ui/shutdown.h"

void HandleMenuCommand(int id, int code, HWND window) {
  id = LOWORD(id);
  if (HandlePresetCommand(id, window)) return;
  switch (id) {
    case IDM_EXIT:
      ShutDownOnExitCommand(window);
      break;
  }
}
