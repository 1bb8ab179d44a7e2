/*
 * Runs a modeless list window with a column per active channel and rows for counts, durations,
 * alerts and free storage. UpdateStatusWindow makes or destroys it to match gStatusEnabled and
 * refreshes the polled cells; the other functions write their cells when something happens. File
 * counts and alert words are kept in the cells alone and read back for each change, so they end
 * with the window. Calls made without a window have no effect on the cells, but
 * AddStatusAlertWhenShown queues its words in gPendingAlerts for the next one. Position and size
 * go to the ini file on every later move.
 */
#include "ui/status_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/channel_list.h"
#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/time_stamps.h"
#include "common/window_placement.h"
#include "engine/log_file.h"
#include "field/field_windows.h"
#include "settings/configuration.h"
#include "settings/disk_space.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"
#include "ui/status_cells.h"

namespace {

constexpr char PLACE_SECTION[] = "Configuration";
constexpr int ITEM_COLUMN_WIDTH = 30;
constexpr int CHANNEL_COLUMN_WIDTH = 56;
constexpr int PLACED_WIDTH = 170;     // the width ClampWindowX keeps on screen
constexpr int MAIN_WINDOW_GAP_X = 7;  // right of the main window
constexpr int MAIN_WINDOW_GAP_Y = 8;  // below its top
constexpr LONG_PTR PLACE_KEPT = 1;    // DWLP_USER: moves and sizes are stored from now on
constexpr int CELL_SIZE = LIST_CELL_TEXT_SIZE;

// Alert words that came while there was no window, added when it is made.
std::vector<std::string> gPendingAlerts;

constexpr DWORD LIST_STYLE_EX =
    LVS_EX_DOUBLEBUFFER | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;

// The channel's column: its position among the active channels + 1; 0 when it has none.
int ChannelColumn(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT || !gConfig.Active[channel]) return 0;
  // Must agree with the column order BuildStatusList makes: with channels 0 and 2 active, channel
  // 0 has column 1 and channel 2 has column 2.
  return ChannelToActivePosition(channel) + 1;
}

// Writes only what changed: the housekeeping timer refreshes the cells 20 times a second.
void SetCellIfChanged(HWND list, int row, int column, const char* text) {
  char shown[CELL_SIZE];
  GetListCellText(list, row, column, shown, sizeof shown);
  if (std::strcmp(shown, text) != 0) SetListCellText(list, row, column, text);
}

void InsertColumn(HWND list, int index, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>(title);
  column.cx = width;
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// Columns and rows are laid out once per window, so a change of the active channels or of the
// reference settings needs a new window to show.
void BuildStatusList(HWND list) {
  // The styles are passed both as mask and as value, so other extended styles stay as they are.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LIST_STYLE_EX, LIST_STYLE_EX);
  InsertColumn(list, 0, "item", ITEM_COLUMN_WIDTH);
  int index = 1;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!gConfig.Active[channel]) continue;
    char name[sizeof gConfig.Name[channel]];
    // The precision stops the read at the field's size, even if a name fills it without a final
    // zero.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), gConfig.Name[channel]);
    InsertColumn(list, index++, name, CHANNEL_COLUMN_WIDTH);
  }
  const int rows = CountStatusRows(gDailyAlarm.TestSignal_refsignallevel,
                                   gDailyAlarm.TestSignal_refsignalcalibratetrigger);
  for (int row = 0; row < rows; ++row) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<char*>(STATUS_ROW_LABELS[row]);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

int ReadPlaceNumber(const char* key) {
  char text[32] = "";
  GetPrivateProfileStringA(PLACE_SECTION, key, "0", text, sizeof text, gConfigPath);
  return std::atoi(text);
}

void PlaceStatusWindow(HWND window) {
  char text[32];
  // The empty default tells a missing entry from a stored 0, so y1status decides whether there is
  // a saved place at all.
  if (GetPrivateProfileStringA(PLACE_SECTION, "y1status", "", text, sizeof text, gConfigPath) > 0) {
    const int left = ReadPlaceNumber("x1status"), top = std::atoi(text);
    // The file holds edges, not sizes: x1status 100 and x2status 400 give a width of 300. This is
    // worked out before clamping, so a shifted window keeps its size.
    int width = ReadPlaceNumber("x2status") - left, height = ReadPlaceNumber("y2status") - top;
    // A rectangle without area (a hand-edited file) keeps the window's own size.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (width <= 0 || height <= 0) flags |= SWP_NOSIZE;
    int x = left, y = top;
    ClampWindowPosition(&x, &y);
    SetWindowPos(window, nullptr, x, y, width, height, flags);
    return;
  }
  RECT main{};
  if (gMainWindow) GetWindowRect(gMainWindow, &main);
  // With the main window's right edge at 600 this asks for x = 607; without a main window the
  // zeroed rectangle leads to 7 and 8, before clamping.
  const int x = ClampWindowX(main.right + MAIN_WINDOW_GAP_X, PLACED_WIDTH);
  SetWindowPos(window, HWND_BOTTOM, x, main.top + MAIN_WINDOW_GAP_Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void WritePlaceNumber(const char* key, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
  WriteIniFileValue(gConfigPath, PLACE_SECTION, key, text);
}

// Not before the window is placed (creation moves it to the template's place) and not
// while it is an icon (its rectangle is then off the screen).
void StoreStatusWindowPlace(HWND window) {
  if (GetWindowLongPtrA(window, DWLP_USER) != PLACE_KEPT || IsIconic(window)) return;
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return;
  WritePlaceNumber("x1status", frame.left);
  WritePlaceNumber("y1status", frame.top);
  WritePlaceNumber("x2status", frame.right);
  WritePlaceNumber("y2status", frame.bottom);
}

void FitListToClient(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MoveWindow(GetDlgItem(window, STATUS_LIST_ID), 0, 0, client.right, client.bottom, TRUE);
}

BOOL InitStatusWindow(HWND window) {
  // Has to come first: UpdateStatusWindow judges by this handle whether creation worked.
  gStatusWindow = window;
  HWND list = GetDlgItem(window, STATUS_LIST_ID);
  BuildStatusList(list);
  // Empties the alert cell, so it must run before the pending words are added, or they would be
  // lost.
  ResetStatusSince();
  std::vector<std::string> pending;
  // The swap empties the queue first, so a word queued during the loop cannot disturb the
  // iteration.
  pending.swap(gPendingAlerts);
  for (const std::string& alert : pending) AddStatusAlert(alert.c_str());
  AutoSizeListViewColumns(list);
  PlaceStatusWindow(window);
  FitListToClient(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  // Set last, so that the moves and sizes caused by the steps above are not written to the ini
  // file as if the user had made them.
  SetWindowLongPtrA(window, DWLP_USER, PLACE_KEPT);
  return FALSE;  // the main window keeps the focus
}

void CloseStatusWindow(HWND window) {
  // Without this the next UpdateStatusWindow would make the window again.
  gStatusEnabled = 0;
  if (gStatusWindow == window) gStatusWindow = nullptr;
  if (gMainWindow) CheckMenuItem(GetMenu(gMainWindow), STATUS_DISPLAY_COMMAND, MF_BYCOMMAND | MF_UNCHECKED);
  // A modeless dialog ends with DestroyWindow; EndDialog is for modal ones.
  DestroyWindow(window);
}

void OnStatusWindowNotify(const NMHDR* header) {
  if (header->idFrom == STATUS_LIST_ID && header->code == static_cast<UINT>(NM_RDBLCLK)) ResetStatusSince();
}

}  // namespace

int UpdateStatusWindow() {
  if (!gStatusEnabled) {
    if (gStatusWindow) {
      HWND window = gStatusWindow;
      // The handle is cleared before the window goes, so code running during its destruction no
      // longer finds it.
      gStatusWindow = nullptr;
      DestroyWindow(window);
    }
    return 0;
  }
  if (!gStatusWindow) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    // The list view class must be registered before a dialog that contains such a control can be
    // created.
    InitCommonControlsEx(&controls);
    // WM_INITDIALOG is handled before this call returns, so gStatusWindow is already set if the
    // dialog was made.
    CreateDialogParamA(gInstance, MAKEINTRESOURCEA(STATUS_WINDOW_DIALOG_ID), gMainWindow, StatusWindowDlgProc, 0);
    if (!gStatusWindow) return 0;
  }
  HWND list = GetStatusList();
  char text[CELL_SIZE];
  // When no text can be formed, the cell keeps its last one. The figure is not per channel and
  // stands in column 1.
  if (FormatRemainingRecordingTime(text, 1)) SetCellIfChanged(list, STATUS_ROW_FREE_STORAGE, 1, text);
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    const int column = ChannelColumn(channel);
    if (!column) continue;
    std::snprintf(text, sizeof text, "%i", static_cast<int>(gConfig.FileNumber[channel]));
    SetCellIfChanged(list, STATUS_ROW_FILE_NUMBER, column, text);
  }
  return 1;
}

void AddStatusAlert(const char* alert) {
  HWND list = GetStatusList();
  if (!list) return;
  char cell[CELL_SIZE];
  GetListCellText(list, STATUS_ROW_ERRORS, 1, cell, sizeof cell);
  // A word already listed, or one without room, ends here without a report. After ResetStatusSince
  // has emptied the cell, the same word counts as new and can be reported again.
  if (!AppendStatusAlertWord(cell, sizeof cell, alert)) return;
  SetListCellText(list, STATUS_ROW_ERRORS, 1, cell);
  // One report per new word: an alert raised on every tick must not start a mailer each time.
  if (gDailyAlarm.ErrorReport_runprogram) SendErrorReport();
}

void AddStatusAlertWhenShown(const char* alert) {
  if (GetStatusList())
    AddStatusAlert(alert);
  else if (std::find(gPendingAlerts.begin(), gPendingAlerts.end(), alert) == gPendingAlerts.end())
    gPendingAlerts.push_back(alert);
}

void TellWithoutBox(const char* alert, const char* text) {
  AddStatusAlertWhenShown(alert);
  QueueLogNote(text);
}

void IncrementStatusFileCount(int channel) {
  HWND list = GetStatusList();
  const int column = ChannelColumn(channel);
  if (!list || !column) return;
  char cell[CELL_SIZE], next[32];
  // The cell is the counter: "7" becomes "8", and a cell emptied by ResetStatusSince starts again
  // at "1".
  GetListCellText(list, STATUS_ROW_RECENT_FILES, column, cell, sizeof cell);
  FormatNextStatusCount(cell, 1, next, sizeof next);
  SetListCellText(list, STATUS_ROW_RECENT_FILES, column, next);
}

void AddStatusDuration(int channel, double seconds) {
  HWND list = GetStatusList();
  const int column = ChannelColumn(channel);
  // Leaves before AddRecentDuration, so seconds that arrive without a window or column are not
  // added to the total.
  if (!list || !column) return;
  char text[STATUS_DURATION_TEXT_SIZE];
  FormatRecentDuration(AddRecentDuration(channel, seconds), text);
  SetListCellText(list, STATUS_ROW_RECENT_DURATION, column, text);
}

// Starts a new counting period: when the window is made, and on a double right-click in its list.
void ResetStatusSince() {
  HWND list = GetStatusList();
  if (!gStatusEnabled || !list) return;
  // The date is converted in place, so the buffer has room for a longer format.
  char stamp[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH];
  FormatLocalDateTime(stamp, 1);
  ConvertDateFormat(gDateFormat, stamp);
  SetListCellText(list, STATUS_ROW_SINCE, 1, stamp);
  SetListCellText(list, STATUS_ROW_ERRORS, 1, "");
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    const int column = ChannelColumn(channel);
    if (!column) continue;
    SetListCellText(list, STATUS_ROW_RECENT_FILES, column, "");
    gRecentDurations[channel] = 0.0;
  }
}

INT_PTR CALLBACK StatusWindowDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitStatusWindow(window);
    case WM_SIZE:
      // The list is resized before the place is stored, since storing may return early while the
      // list must follow each size.
      FitListToClient(window);
      StoreStatusWindowPlace(window);
      return TRUE;
    case WM_MOVE:
      StoreStatusWindowPlace(window);
      return TRUE;
    case WM_NOTIFY:
      OnStatusWindowNotify(reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case WM_CLOSE:
      CloseStatusWindow(window);
      return TRUE;
    case WM_DESTROY:
      // Also when its owner goes first or the defaults destroy it.
      if (gStatusWindow == window) gStatusWindow = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
