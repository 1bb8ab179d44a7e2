// Stubs of functions whose real bodies come with later work; each is deleted when built.
#include "ui/pending.h"

#include <cstring>

#include "drivers/nidaqmx.h"

#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/shared_gdi.h"
#include "ui/shortcuts.h"
#include "ui/status.h"

uint8_t gNiDaqDiDevice;
uint8_t gJoystickPresent;



// Will read the [SHORTCUTS] e0, e1, ... keys into gShortcuts.
void LoadShortcuts(const char* path, HWND mainWindow, int dialog) {}
// Will write gShortcuts as [SHORTCUTS] e0, e1, ...
void SaveShortcuts(const char* path, HWND mainWindow, int dialog) {}
// Will put the text into the LOG comment text-module menu item of that index.
void SetTextModuleMenuItem(HWND mainWindow, const char* text, int index) {}
// Will copy the text of that text-module menu item (256 characters); empty for now.
void GetTextModule(HWND mainWindow, char* text, int index) { text[0] = 0; }

HWND gStatusWindow;

// Will move to the text-module code; already complete.
void ResetTextModuleMenu(HWND mainWindow) {
  HMENU menu = GetMenu(mainWindow);
  for (UINT id = 1621; id <= 1632; ++id) {
    char text[256];
    if (GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND) <= 0) continue;
    // The key text follows the first control character when it is short enough.
    const char* keys = "";
    for (const char* p = text; *p; ++p)
      if (static_cast<unsigned char>(*p) < 32) {
        if (lstrlenA(p + 1) <= 10) keys = p + 1;
        break;
      }
    char item[272];
    wsprintfA(item, *keys ? " \t%s" : " ", keys);
    ModifyMenuA(menu, id, MF_BYCOMMAND | MF_STRING, id, item);
  }
}


// Will capture joysticks 0 and 1; returns how many.
int StartJoystickCapture(HWND window) { return 0; }
// Will release the captured joystick.
void ReleaseJoystickCapture() {}

// Will read the eight digital input lines into the trigger table.
void ReadDigitalInputs(int quiet) {}

// Will show each command's keys behind its menu text.
void AddShortcutTextsToMenu(HWND mainWindow) {}

// Will bring the check marks of the state-bearing menu items up to date.
void UpdateMenuChecks(HWND window) {}

// Will refresh the status window's cells.
void UpdateStatusWindow() {}
// Will add the alert word to the status window's alert cell.
void AddStatusAlert(const char* alert) {}
// Will poll the captured joystick into the trigger table; 1 after a poll.
int PollJoystick() { return 0; }
// Will split open recordings on the rising edge of the split source; returns its state.
int CheckSplitTrigger(HWND window) { return 0; }
// Will open the device's on-disk ring file.
void StartRingFile(int device) {}
// Will switch the channel's control output and run its start or end action.
void RunControlOutputAction(int channel, int on) {}
// Will build the popup menu of the shortcut entries marked for it; with one entry its
// command instead of a menu.
HMENU BuildShortcutPopupMenu(HWND window, int* command) {
  *command = 103;
  return nullptr;
}

// Will open the channel's acoustic monitor output.
void SetUpAcousticMonitor(int channel) {}
// Will close the channel's acoustic monitor output; safe when it is not open.
void CloseAcousticMonitor(int channel) {}
// Will allocate the voice buffers (once) and load the voice message files.
void LoadVoiceMessages() {}
// Will play the voice sound of the slot (memory, asynchronous, no default; noStop: no cut).
int PlayVoiceSound(int slot, int noStop) { return 0; }
// Will join the number's voice words and play them from memory.
int PlayMemorySound(const char* text, int whole) { return 0; }
// Will set the status window's "since" date to now.
void ResetStatusSince() {}
// Will add a row to the channel's call log list (AppendCallLogRow with the recording's stamp).
void AppendCallLogEntry(int channel, const char* text) {}
