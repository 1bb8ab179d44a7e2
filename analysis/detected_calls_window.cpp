// The Detected Calls window: built at monitoring start with one tab and one set of lists
// per active channel; laid out on every resize; its place kept in the configuration file.
#include "analysis/detected_calls_window.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "analysis/call_windows.h"
#include "settings/channel_list.h"
#include "common/window_placement.h"
#include "common/windows_version.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

HWND gDetectedCallsWindow;

namespace {

constexpr char PLACE_SECTION[] = "Configuration";
// Used when a position is stored but the size is missing.
constexpr int DEFAULT_WIDTH = 100;
constexpr int DEFAULT_HEIGHT = 200;
constexpr int PLACED_WIDTH = 320;     // the width ClampWindowX keeps on screen
constexpr int MAIN_WINDOW_GAP_X = 7;  // right of the main window
constexpr int MAIN_WINDOW_GAP_Y = 8;  // below its top
constexpr int LIST_GAP = 6;           // below the tab control
constexpr int OLD_SYSTEM_LIST_GAP = 12;
constexpr int BOTTOM_SPACE = 16;
constexpr int STATISTICS_ROW_HEIGHT = 17;
constexpr int STATISTICS_EXTRA_HEIGHT = 28;
constexpr int STATISTICS_ROWS_SHOWN = 10;
constexpr int SPACE_BELOW_LIST = 24;
constexpr int LABEL_HEIGHT = 15;
constexpr int LABEL_GAP = 2;
constexpr LONG_PTR PLACE_KEPT = 1;  // DWLP_USER: moves and sizes are stored from now on

constexpr DWORD LIST_STYLE_EX =
    LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE | LVS_EX_DOUBLEBUFFER;

bool Classifying() { return (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::CLASSIFY) != 0; }

// Id 0 stands for no control and gives null, which Place accepts.
HWND Item(HWND window, int id) { return id ? GetDlgItem(window, id) : nullptr; }

RECT ChildRect(HWND window, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // Maps both corners from screen to client coordinates, treating the RECT as two points.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void Place(HWND control, int x, int y, int width, int height) {
  // A very small window can make a computed height negative, so it is held at 0. Nothing is
  // repainted here; LayoutDetectedCallsWindow invalidates the whole window once at its end.
  if (control) MoveWindow(control, x, y, width, height < 0 ? 0 : height, FALSE);
}

void SetListStyles(HWND window) {
  for (int position = 0; position < CHANNEL_COUNT; ++position) {
    const int ids[] = {GetCallListControlId(position), GetCallStatisticsControlId(position),
                       GetCallLogListControlId(position)};
    for (int id : ids) {
      HWND list = Item(window, id);
      // The mask equals the styles, so other extended styles of the list stay as they are.
      if (list) SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LIST_STYLE_EX, LIST_STYLE_EX);
    }
  }
}

void AddChannelTabs(HWND window) {
  HWND tabs = Item(window, DETECTED_CALLS_TAB_ID);
  const int count = CountActiveChannels();
  for (int position = 0; position < count; ++position) {
    char name[2049];
    if (!GetActiveChannelName(position, name)) continue;
    TCITEMA tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = name;
    // The tab goes in at its active position, because the index of the selected tab is later
    // handed to ShowCallListChannel as the list position.
    SendMessageA(tabs, TCM_INSERTITEMA, position, reinterpret_cast<LPARAM>(&tab));
  }
}

void BuildChannelLists(HWND window) {
  HWND classTable = GetCallClassTable(window);
  // Read before the loop, since the statistics and call log columns are set up from the class
  // table.
  if (Classifying()) ReadCallClassFile(classTable, 0);
  const int count = CountActiveChannels();
  for (int position = 0; position < count; ++position) {
    const int channel = ActivePositionToChannel(position);
    SetUpCallListColumns(Item(window, GetCallListControlId(position)));
    HWND statistics = Item(window, GetCallStatisticsControlId(position));
    HWND callLog = Item(window, GetCallLogListControlId(position));
    if (Classifying()) {
      SetUpCallStatisticsColumns(statistics, classTable);
      // The call log goes with WAV file folder input. For another device its list is hidden and
      // the flag cleared, which also changes how the layout shares out the height.
      if (gConfig.DeviceType[channel] == WAV_FILE_FOLDER) {
        gCallLogKept = 1;
        SetUpCallLogColumns(callLog, classTable);
      } else {
        gCallLogKept = 0;
        ShowWindow(callLog, SW_HIDE);
      }
    } else {
      ShowWindow(statistics, SW_HIDE);
      ShowWindow(callLog, SW_HIDE);
    }
  }
}

void PlaceDetectedCallsWindow(HWND window) {
  char text[32];
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  // A stored y position decides whether the saved place is used at all; a missing or empty key
  // falls through to the place beside the main window.
  if (GetPrivateProfileStringA(PLACE_SECTION, "calllistypos", "", text, sizeof text, gConfigPath) > 0) {
    int y = std::atoi(text);
    GetPrivateProfileStringA(PLACE_SECTION, "calllistxpos", "0", text, sizeof text, gConfigPath);
    int x = std::atoi(text);
    const int width = GetPrivateProfileIntA(PLACE_SECTION, "calllistcx", DEFAULT_WIDTH, gConfigPath);
    const int height = GetPrivateProfileIntA(PLACE_SECTION, "calllistcy", DEFAULT_HEIGHT, gConfigPath);
    // The stored place may lie outside the present screen, for example after a monitor was
    // removed.
    ClampWindowPosition(&x, &y);
    SetWindowPos(window, nullptr, x, y, width, height, flags);
    return;
  }
  RECT main{};
  GetWindowRect(GetParent(window), &main);
  // With the main window's right edge at 1000 the window starts at x 1007, unless the clamp has to
  // move it. SWP_NOSIZE below keeps the size from the dialog template.
  const int x = ClampWindowX(main.right + MAIN_WINDOW_GAP_X, PLACED_WIDTH);
  SetWindowPos(window, nullptr, x, main.top + MAIN_WINDOW_GAP_Y, 0, 0, flags | SWP_NOSIZE);
}

void WritePlaceNumber(const char* key, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  WriteIniFileValue(gConfigPath, PLACE_SECTION, key, text);
}

void StoreDetectedCallsPlace(HWND window) {
  // Creating and placing the window also sends moves and sizes, and PLACE_KEPT keeps those from
  // overwriting the stored place. A minimized window reports a parked position that must not be
  // stored either.
  if (GetWindowLongPtrA(window, DWLP_USER) != PLACE_KEPT || IsIconic(window)) return;
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return;
  WritePlaceNumber("calllistxpos", frame.left);
  WritePlaceNumber("calllistypos", frame.top);
  WritePlaceNumber("calllistcx", frame.right - frame.left);
  WritePlaceNumber("calllistcy", frame.bottom - frame.top);
}

BOOL InitDetectedCallsWindow(HWND window) {
  SetListStyles(window);
  AddChannelTabs(window);
  BuildChannelLists(window);
  // Set here already, because CreateDialogParamA returns only after this routine and
  // ShowCallListChannel works on the global handle.
  gDetectedCallsWindow = window;
  ShowCallListChannel(0);
  PlaceDetectedCallsWindow(window);
  LayoutDetectedCallsWindow(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  // Comes last, after the window has been placed, laid out and shown, so that only later moves and
  // sizes are stored.
  SetWindowLongPtrA(window, DWLP_USER, PLACE_KEPT);
  return FALSE;  // the main window keeps the focus
}

void OnDetectedCallsNotify(HWND window, const NMHDR* header) {
  if (header->idFrom != DETECTED_CALLS_TAB_ID || header->code != TCN_SELCHANGE) return;
  if (window != gDetectedCallsWindow) return;  // a window left on screen by a close request
  const int selected = static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
  // TCM_GETCURSEL returns -1 without a selection; the first position is shown then.
  ShowCallListChannel(selected < 0 ? 0 : selected);
}

void OnDetectedCallsCommand(HWND window, int id) {
  if (id != IDOK) return;
  // A modeless dialog is ended with DestroyWindow, not EndDialog. Commands other than IDOK are
  // ignored.
  DestroyWindow(window);
  if (gDetectedCallsWindow == window) gDetectedCallsWindow = nullptr;
}

void OnDetectedCallsClose(HWND window) {
  // Only forgets the handle and does not destroy the window. Its tab changes are ignored from then
  // on, and a resize still moves the controls without switching lists.
  if (gDetectedCallsWindow == window) gDetectedCallsWindow = nullptr;
}

void OnDetectedCallsSize(HWND window, WPARAM kind) {
  // A minimized window has no client area to share out, so the last layout is kept.
  if (kind == SIZE_MINIMIZED) return;
  LayoutDetectedCallsWindow(window);
  StoreDetectedCallsPlace(window);
}

// The list area below the tab control (or in its place), given the client height.
struct ListArea {
  int margin;
  int top;
  int width;
  int height;
};

ListArea MeasureListArea(HWND window, HWND tabs) {
  RECT client{};
  GetClientRect(window, &client);
  const RECT tab = ChildRect(window, tabs);
  ListArea area{};
  area.margin = tab.left;
  // The tab control's left edge serves as the margin on both sides: 400 pixels with a margin of 7
  // leave 386.
  area.width = client.right - 2 * area.margin;
  const int tabCount = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  Place(tabs, area.margin, tab.top, area.width, tab.bottom - tab.top);
  // With a single channel there is nothing to choose, so the tab control is hidden and the lists
  // move up into its place.
  if (tabCount < 2) {
    ShowWindow(tabs, SW_HIDE);
    area.top = tab.top;
  } else {
    ShowWindow(tabs, SW_SHOWNA);
    area.top = tab.bottom + (GetWindowsMajorVersion() < 6 ? OLD_SYSTEM_LIST_GAP : LIST_GAP);
  }
  // The space kept free at the bottom holds the path label under the lowest list.
  area.height = client.bottom - area.top - area.margin - BOTTOM_SPACE;
  return area;
}

// The lists of all positions lie on top of each other in the same rectangle; ShowCallListChannel
// leaves only one position visible.
void PlaceAtAllPositions(HWND window, int (*controlId)(int), const ListArea& area, int top, int height) {
  for (int position = 0; position < CHANNEL_COUNT; ++position)
    Place(Item(window, controlId(position)), area.margin, top, area.width, height);
}

void PlaceLabel(HWND window, int id, const ListArea& area, int listBottom) {
  Place(Item(window, id), area.margin, listBottom + LABEL_GAP, area.width, LABEL_HEIGHT);
}

}  // namespace

void LayoutDetectedCallsWindow(HWND window) {
  if (!window) return;
  HWND tabs = Item(window, DETECTED_CALLS_TAB_ID);
  const ListArea area = MeasureListArea(window, tabs);
  if (!Classifying()) {
    PlaceAtAllPositions(window, GetCallListControlId, area, area.top, area.height);
    PlaceLabel(window, CALL_LIST_LABEL_ID, area, area.top + area.height);
  } else {
    // The row count of the first position's statistics list sets the height for all positions, so
    // the layout does not jump when the tab changes.
    int rows = GetListViewRowCount(Item(window, GetCallStatisticsControlId(0)));
    if (rows > STATISTICS_ROWS_SHOWN) rows = STATISTICS_ROWS_SHOWN;
    int statisticsHeight = rows * STATISTICS_ROW_HEIGHT + STATISTICS_EXTRA_HEIGHT;
    const int limit = gCallLogKept ? area.height / 3 : area.height / 2;
    // Example with the call log and a height of 600: 5 rows need 5 * 17 + 28 = 113, below the
    // limit of 200. The rest of 487 splits into 244 and 243, and each share gives up 24 for its
    // label, leaving lists of 220 and 219.
    if (statisticsHeight > limit) statisticsHeight = limit;
    const int rest = area.height - statisticsHeight;
    // The added 1 gives the odd pixel to the call list.
    const int callShare = gCallLogKept ? (rest + 1) / 2 : rest;
    const int callHeight = callShare - SPACE_BELOW_LIST;
    PlaceAtAllPositions(window, GetCallListControlId, area, area.top, callHeight);
    PlaceLabel(window, CALL_LIST_LABEL_ID, area, area.top + callHeight);
    if (gCallLogKept) {
      const int logTop = area.top + callShare;
      const int logHeight = rest - callShare - SPACE_BELOW_LIST;
      PlaceAtAllPositions(window, GetCallLogListControlId, area, logTop, logHeight);
      PlaceLabel(window, CALL_LOG_LABEL_ID, area, logTop + logHeight);
    }
    const int statisticsTop = area.top + rest;
    PlaceAtAllPositions(window, GetCallStatisticsControlId, area, statisticsTop, statisticsHeight);
    PlaceLabel(window, CALL_STATISTICS_LABEL_ID, area, statisticsTop + statisticsHeight);
  }
  InvalidateRect(window, nullptr, TRUE);
  // Showing the position again restores which lists and labels are visible. A window that is not
  // the current one is only laid out, since ShowCallListChannel would act on the other window.
  if (window == gDetectedCallsWindow) {
    const int selected = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    ShowCallListChannel(selected < 0 ? 0 : selected);
  }
}

// The labels are only hidden here; the window creates them visible.
void ShowCallListChannel(int position) {
  HWND window = gDetectedCallsWindow;
  if (!window) return;
  // Hides every position first, so the caller need not know which one was shown before.
  for (int p = 0; p < CHANNEL_COUNT; ++p) {
    ShowWindow(Item(window, GetCallListControlId(p)), SW_HIDE);
    ShowWindow(Item(window, GetCallLogListControlId(p)), SW_HIDE);
    ShowWindow(Item(window, GetCallStatisticsControlId(p)), SW_HIDE);
  }
  ShowWindow(Item(window, GetCallListControlId(position)), SW_SHOWNA);
  if (Classifying()) {
    if (gCallLogKept) ShowWindow(Item(window, GetCallLogListControlId(position)), SW_SHOWNA);
    ShowWindow(Item(window, GetCallStatisticsControlId(position)), SW_SHOWNA);
  }
  const int channel = ActivePositionToChannel(position);
  char path[FILE_NAME_PATH_SIZE];
  // The third argument picks the file: 0 the call list, 1 the statistics and 2 the call log,
  // matching the labels filled here.
  BuildCallFileName(channel, path, 0, 0);
  SetDlgItemTextA(window, CALL_LIST_LABEL_ID, path);
  HWND logLabel = Item(window, CALL_LOG_LABEL_ID);
  HWND statisticsLabel = Item(window, CALL_STATISTICS_LABEL_ID);
  if (!Classifying()) {
    ShowWindow(logLabel, SW_HIDE);
    ShowWindow(statisticsLabel, SW_HIDE);
    return;
  }
  BuildCallFileName(channel, path, 2, 0);
  SetWindowTextA(logLabel, path);
  // The statistics list is shown whenever classification is on, so its label names its
  // file whether or not the call log is kept.
  BuildCallFileName(channel, path, 1, 0);
  SetWindowTextA(statisticsLabel, path);
  if (!gCallLogKept) ShowWindow(logLabel, SW_HIDE);
}

void OpenDetectedCallsWindow(HWND mainWindow) {
  // With a WAV file folder on the first device an open window is kept along with its lists.
  // Otherwise it is destroyed and built again for the channels that are active now.
  if (gDetectedCallsWindow && gConfig.DeviceType[0] != WAV_FILE_FOLDER) {
    DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
  }
  if (!(static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::MEASUREMENTS_ON) || gDetectedCallsWindow) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  // Registers the list view and tab classes; a dialog template with an unregistered control class
  // cannot be created.
  InitCommonControlsEx(&controls);
  gDetectedCallsWindow = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(DETECTED_CALLS_DIALOG_ID), mainWindow,
                                            DetectedCallsDlgProc, 0);
  // The window has already shown itself during creation. Under a minimized main window it is
  // minimized as well, without taking the focus.
  if (gDetectedCallsWindow && IsIconic(mainWindow)) ShowWindow(gDetectedCallsWindow, SW_SHOWMINNOACTIVE);
}

INT_PTR CALLBACK DetectedCallsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // For this message the result tells Windows whether to set the focus; for the others TRUE
      // means handled and stops the default processing.
      return InitDetectedCallsWindow(hwnd);
    case WM_NOTIFY:
      OnDetectedCallsNotify(hwnd, reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case WM_SIZE:
      OnDetectedCallsSize(hwnd, wParam);
      return TRUE;
    case WM_MOVE:
      StoreDetectedCallsPlace(hwnd);
      return TRUE;
    case WM_COMMAND:
      OnDetectedCallsCommand(hwnd, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      OnDetectedCallsClose(hwnd);
      return TRUE;
    default:
      return FALSE;
  }
}
