// The shortcut dialog and the pointer moves of the Display menu.
#include "resources/resource.h"
#include "ui/commands.h"
#include "ui/shortcuts.h"
#include "ui/shortcuts_dialog.h"

bool HandleShortcutCommand(int id, HWND window) {
  switch (id) {
    case IDM_EDIT_SHORTCUTS:
      EditShortcuts(window);
      return true;
    case IDM_MOVE_CURSOR_UP:
      MoveMouseCursor(0, -1);
      return true;
    case IDM_MOVE_CURSOR_DOWN:
      MoveMouseCursor(0, 1);
      return true;
  }
  return false;
}
