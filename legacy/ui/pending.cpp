// Stand-ins for the functions that later work builds (see pending.h); each goes when its
// real body comes. None of them touches a file or reports success.
#include "legacy/ui/pending.h"

#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/ui/menu_marks.h"

void BuildDefaultShortcuts() {}
void LoadShortcuts(const char*) {}
void SaveShortcuts(const char*) {}
void AddShortcutTextsToMenu(HWND) {}
void BuildShortcutAccelerators(HWND) {}
void ShowShortcutsDialog(HWND) {}
void ShowShortcutPopupMenu(HWND, int, int) {}

LRESULT CALLBACK StatusBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT PlaceStatusBar(HWND, WPARAM, LPARAM) { return 0; }
void SetStatusText(HWND, int) {}
void DrawMainButton(HWND, int) {}
void DrawChannelMarkTicks(HWND, int) {}
void HandleButtonMouse(HWND, UINT, int, int) {}

void HandleMonitorDisplayMouse(HWND, UINT, int, int) {}

void SetUpMonitorDisplay(HWND window, int keep) {
  // The run's records whether the window shows or not: a start while minimised must record.
  if (gMonitoring) BuildMonitorRecords(keep);
  if (IsIconic(window)) return;
  UpdateMainMenuChecks(window);
  RebuildLogFilesMenu(window);
}
int LoadContrastFile() { return 0; }
void FreeDisplayMemory() {}
