// Stubs of functions whose real bodies come with later work; each is deleted when built.
#include "ui/pending.h"

#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/shared_gdi.h"
#include "ui/shortcuts.h"
#include "ui/status.h"

int32_t gMonitoring;
uint8_t gNiDaqDiDevice;
uint8_t gJoystickPresent;
int32_t gDiskErrorCount;
int32_t gTriggeringDisabled;
HWND gFilePromptDialog;

// Will open every device of the configuration and arm the channels.
int StartMonitoring(HWND window) { return 0; }
// Will close recordings and devices and write the stop LOG lines.
void StopMonitoring(HWND window, int diskFull) {}

// Will register the DDE service "TOLVANE" (+ instance number) with topic "main".
int StartDdeServer() { return 0; }
// Will unregister the service and free its string handles.
void StopDdeServer() {}

// Will read the [SHORTCUTS] e0, e1, ... keys into gShortcuts.
void LoadShortcuts(const char* path, HWND mainWindow, int dialog) {}
// Will write gShortcuts as [SHORTCUTS] e0, e1, ...
void SaveShortcuts(const char* path, HWND mainWindow, int dialog) {}
// Will put the text into the LOG comment text-module menu item of that index.
void SetTextModuleMenuItem(HWND mainWindow, const char* text, int index) {}
// Will copy the text of that text-module menu item (256 characters); empty for now.
void GetTextModule(HWND mainWindow, char* text, int index) { text[0] = 0; }
// Will set or clear the paused state of every active channel.
void SetActiveChannelsPaused(int paused) {}

// Will edit the channels, devices and triggers on gEditConfig; ends at once for now.
INT_PTR CALLBACK ConfigurationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  EndDialog(dialog, IDCANCEL);
  return TRUE;
}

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

// Will read the channel's file-number file; -1 when missing.
int32_t LoadFileNumber(int channel) { return -1; }

// Will capture joysticks 0 and 1; returns how many.
int StartJoystickCapture(HWND window) { return 0; }
// Will release the captured joystick.
void ReleaseJoystickCapture() {}

// Will lay out the channel strips on the display surface.
int SetUpMonitorDisplay(HWND window, int rebuildOnly) { return 1; }

// Will show each command's keys behind its menu text.
void AddShortcutTextsToMenu(HWND mainWindow) {}

// Will place buttons 1..17 for the current button size and draw them.
void LayoutMainWindowButtons(HWND window) {}
// Will draw the button raised or pressed.
void DrawMainButton(HWND window, int id) {}
// Will release the touch-panel button table.
void FreeTouchPanelButtons() {}

// Will paint the idle picture with buttons, frame and logo; for now the title and the text.
void PaintIdleMainWindow(HWND window, const char* text) {
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  client.bottom -= STATUS_BAR_HEIGHT;
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  HGDIOBJ oldFont = gMainFont ? SelectObject(dc, gMainFont) : nullptr;
  SetBkColor(dc, RGB(192, 192, 192));
  const char title[] = "Quorvel TOLVANE Multichannel Version (up to 8 channels)";
  TextOutA(dc, 14, 34, title, lstrlenA(title));
  if (text) TextOutA(dc, 18, 58, text, lstrlenA(text));
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
}


// Will bring the check marks of the state-bearing menu items up to date.
void UpdateMenuChecks(HWND window) {}
