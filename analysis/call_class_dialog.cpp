// The class editor (dialog 181) and its prompt for a new class name (dialog 182).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "analysis/call_class_table.h"
#include "analysis/call_windows.h"
#include "analysis/call_lists.h"
#include "common/file_dialogs.h"
#include "common/help_pages.h"
#include "common/list_views.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/text.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int BOTTOM_MARGIN_PIXELS = 7;
constexpr int BOUND_TEXT_SIZE = LIST_CELL_TEXT_SIZE;
constexpr const char* TITLE_START = "Call Classification Settings - ";
constexpr const char* HELP_TOPIC = "automated_call_parameter_measurements";

// The editor is modal: one at a time.
struct ClassDialogState {
  // The list row whose values the edits show. StoreCurrent writes the edits into this row, so
  // before it changes the old row is normally stored, and afterwards ShowCurrent must refill the
  // edits; otherwise one class's values would land in another's row.
  int CurrentRow;
  // Set by SetUpCallClassDialog from the list's columns and never above CLASS_DIALOG_ROWS.
  int ParameterCount;
  int FullHeight;  // as the template made it, for a file that uses every row
};
ClassDialogState gClassDialog;

HWND List(HWND dialog) { return GetDlgItem(dialog, CLASS_DIALOG_LIST); }
int RowCount(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LVM_GETITEMCOUNT, 0, 0)); }

int SelectedRow(HWND dialog) {
  // Starting at -1 searches from the first row; the result is -1 when nothing is selected.
  return static_cast<int>(SendMessageA(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SetRowSelected(HWND dialog, int row, bool selected) {
  LVITEMA item{};
  // The mask limits the change to these two states, so selection and focus move together and other
  // state bits stay.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  SendMessageA(List(dialog), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

void StoreCurrent(HWND dialog) { StoreCallClassRow(dialog, gClassDialog.CurrentRow, gClassDialog.ParameterCount); }
void ShowCurrent(HWND dialog) { ShowCallClassEntry(dialog, gClassDialog.CurrentRow, gClassDialog.ParameterCount); }

int SetCell(HWND list, int row, int column, char* text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  return static_cast<int>(SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item)));
}

int StoreBound(HWND dialog, HWND list, int row, int control, int column) {
  char text[BOUND_TEXT_SIZE];
  GetDlgItemTextA(dialog, control, text, sizeof text);
  TrimBlanks(text);
  // Text that is no number is stored as an empty cell, while the edit keeps what was typed. A
  // half-typed number thus blanks the cell until a later store finds it complete.
  if (!IsNumberText(text)) text[0] = 0;
  return SetCell(list, row, column, text);
}

// Parameter names from the bound columns' titles (" >" dropped); returns their number.
int LabelParameterRows(HWND dialog) {
  HWND list = List(dialog);
  // Column 0 holds the class name and each parameter takes two columns, so 9 columns give (9 - 1)
  // / 2 = 4 parameters. A leftover single column is ignored.
  int count = (GetListColumnCount(list) - 1) / 2;
  if (count > CLASS_DIALOG_ROWS) count = CLASS_DIALOG_ROWS;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) {
    char title[BOUND_TEXT_SIZE];
    GetListColumnTitle(list, 2 * i + 1, title, sizeof title);
    const size_t length = std::strlen(title);
    // Cuts the last two characters whatever they are; a title shorter than two becomes empty.
    title[length >= 2 ? length - 2 : 0] = 0;
    SetDlgItemTextA(dialog, CLASS_DIALOG_LABEL_FIRST + i, title);
  }
  return count;
}

void ShowParameterRows(HWND dialog, int count) {
  // Each group of controls uses consecutive IDs by row, so first + i addresses row i in all five.
  const int firsts[] = {CLASS_DIALOG_FROM_FIRST, CLASS_DIALOG_LESS_FIRST, CLASS_DIALOG_LABEL_FIRST,
                        CLASS_DIALOG_LESS_EQUAL_FIRST, CLASS_DIALOG_TO_FIRST};
  for (int i = 0; i < CLASS_DIALOG_ROWS; ++i) {
    for (int first : firsts) ShowWindow(GetDlgItem(dialog, first + i), i < count ? SW_SHOW : SW_HIDE);
  }
}

// The bottom 7 pixels above the bottom of the first unused row's "to"; with every row in
// use the template's height.
void FitDialogHeight(HWND dialog, int count) {
  RECT window;
  GetWindowRect(dialog, &window);
  // Starting from the recorded height lets the dialog grow again when a file with more parameters
  // follows a smaller one.
  int height = gClassDialog.FullHeight;
  if (count < CLASS_DIALOG_ROWS) {
    RECT to;
    GetWindowRect(GetDlgItem(dialog, CLASS_DIALOG_TO_FIRST + count), &to);
    // Both values are screen coordinates: with to.bottom 400 and window.top 100 the height is 400
    // - 7 - 100 = 293. A hidden control still has its rectangle, so this works whether or not the
    // row is visible.
    height = to.bottom - BOTTOM_MARGIN_PIXELS - window.top;
  }
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveToRow(HWND dialog, int step) {
  const int rows = RowCount(dialog);
  if (rows <= 0) return;
  // Stores while CurrentRow still names the row the edits belong to.
  StoreCurrent(dialog);
  SetRowSelected(dialog, gClassDialog.CurrentRow, false);
  // Wraps at both ends. In C++ the remainder keeps the sign: from row 0 of 5, a step of -1 gives
  // -1, which the next line turns into 4.
  int row = (gClassDialog.CurrentRow + step) % rows;
  if (row < 0) row += rows;
  gClassDialog.CurrentRow = row;
  ShowCurrent(dialog);
  // The selection has to follow CurrentRow, or the next timer tick would take the old selection
  // for a click and jump back.
  SetRowSelected(dialog, row, true);
}

void AddNewClass(HWND dialog) {
  // With nothing selected OnTimerTick leaves CurrentRow alone. That matters because the new row is
  // made current below without being selected here.
  SetRowSelected(dialog, gClassDialog.CurrentRow, false);
  StoreCurrent(dialog);
  // Serves as the prompt's initial text and receives the typed name. The prompt is modal, so the
  // local buffer outlives it.
  char name[CLASS_NAME_AREA_SIZE] = "new";
  if (DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(CLASS_NAME_DIALOG_ID), dialog, ClassNameDlgProc,
                      reinterpret_cast<LPARAM>(name)) != 1)
    return;
  // Behind the current row; in an empty list the row lands at 0.
  int row = InsertListRow(dialog, gClassDialog.CurrentRow, name);
  if (row >= RowCount(dialog)) row = RowCount(dialog) - 1;
  gClassDialog.CurrentRow = row;
  ShowCurrent(dialog);
  SetFocus(GetDlgItem(dialog, CLASS_DIALOG_NAME));
}

// Does not store the edits first: they belong to the deleted row, and the row that moves up takes
// over its index.
void DeleteCurrentClass(HWND dialog) {
  if (RowCount(dialog) > 0) DeleteClassRow(dialog, gClassDialog.CurrentRow);
  const int rows = RowCount(dialog);
  if (rows <= 0) {
    gClassDialog.CurrentRow = 0;
    ClearClassBoundEdits(dialog);
    return;
  }
  // Deleting the last row leaves the index one past the end, so it steps back to the new last row.
  if (gClassDialog.CurrentRow >= rows) gClassDialog.CurrentRow = rows - 1;
  // Refills the edits before control returns to the message loop, where a tick would otherwise
  // write the deleted class's values into this row.
  ShowCurrent(dialog);
  SetRowSelected(dialog, gClassDialog.CurrentRow, true);
  SetFocus(List(dialog));
}

// Clicks in the list are noticed by polling the selection here. Each tick also stores the edits,
// so the list follows typing with at most about one timer interval of delay, and SaveClassFileAs,
// which has no store of its own, relies on that.
void OnTimerTick(HWND dialog) {
  const int selected = SelectedRow(dialog);
  if (selected >= 0 && selected != gClassDialog.CurrentRow) {
    // The edits still hold the old row's values, so they go back before the index changes.
    StoreCurrent(dialog);
    gClassDialog.CurrentRow = selected;
    ShowCurrent(dialog);
  }
  StoreCurrent(dialog);
}

void SaveClassFileAs(HWND dialog) {
  char path[FILE_DIALOG_PATH_SIZE];
  // Browsing works on a copy, so cancelling leaves the configured path unchanged. After a choice,
  // the new path is also the one a later OK writes to.
  std::snprintf(path, sizeof path, "%s", gCallSettings.ClassSettingsFile);
  if (!BrowseForSaveFile(dialog, path, CLASS_FILE_FILTER_STRING, nullptr)) return;
  std::snprintf(gCallSettings.ClassSettingsFile, sizeof gCallSettings.ClassSettingsFile, "%s", path);
  WriteCallClassFile(List(dialog));
  SetClassDialogTitle(dialog);
}

void OpenClassFile(HWND dialog, int withSettings) {
  char path[FILE_DIALOG_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", gCallSettings.ClassSettingsFile);
  if (!BrowseForFileWithFilter(dialog, path, CLASS_FILE_FILTER_STRING)) return;
  std::snprintf(gCallSettings.ClassSettingsFile, sizeof gCallSettings.ClassSettingsFile, "%s", path);
  SetUpCallClassDialog(dialog, withSettings);
}

bool IsClassFileName(const char* path) {
  const size_t length = std::strlen(path);
  // Keeps the pointer below from starting before the text. The comparison accepts two spellings,
  // so a name ending in ".Cli" is refused.
  if (length < 4) return false;
  const char* extension = path + length - 4;
  return std::strcmp(extension, ".cli") == 0 || std::strcmp(extension, ".CLI") == 0;
}

void OnDroppedFiles(HWND dialog, HDROP drop) {
  char path[FILE_DIALOG_PATH_SIZE] = "";
  // Takes the first dropped file and ignores the rest.
  const UINT length = DragQueryFileA(drop, 0, path, sizeof path);
  // Releases the drop handle once the path is copied and before the checks, so refused drops are
  // released too.
  DragFinish(drop);
  if (length == 0 || length >= sizeof path || !IsClassFileName(path)) return;
  std::snprintf(gCallSettings.ClassSettingsFile, sizeof gCallSettings.ClassSettingsFile, "%s", path);
  SetUpCallClassDialog(dialog, 0);
}

void OnListNotify(HWND dialog, const NMHDR* header) {
  if (header->idFrom != CLASS_DIALOG_LIST) return;
  if (header->code != NM_DBLCLK && header->code != LVN_ITEMACTIVATE) return;
  const int row = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
  // A double click on the empty area reports row -1.
  if (row < 0 || row >= RowCount(dialog)) return;
  gClassDialog.CurrentRow = row;
  ShowCurrent(dialog);
}

void OnClassDialogCommand(HWND dialog, int command) {
  switch (command) {
    case IDOK:
      // The edits may be newer than the last tick, so they are stored before the list is written.
      StoreCurrent(dialog);
      WriteCallClassFile(List(dialog));
      EndDialog(dialog, 1);
      break;
    case IDCANCEL:
      // Writes nothing, but a file already written by "save as" and the path chosen there remain.
      EndDialog(dialog, 0);
      break;
    case CLASS_DIALOG_NEXT:
      MoveToRow(dialog, 1);
      break;
    case CLASS_DIALOG_PREVIOUS:
      MoveToRow(dialog, -1);
      break;
    case CLASS_DIALOG_NEW:
      AddNewClass(dialog);
      break;
    case CLASS_DIALOG_DELETE:
      DeleteCurrentClass(dialog);
      break;
    case CLASS_DIALOG_RESET:
      // Empties the bound edits; the next tick carries the empty values into the current row.
      ClearClassBoundEdits(dialog);
      break;
    case CLASS_DIALOG_SAVE_AS:
      SaveClassFileAs(dialog);
      break;
    case CLASS_DIALOG_OPEN:
      OpenClassFile(dialog, 0);
      break;
    case CLASS_DIALOG_IMPORT:
      OpenClassFile(dialog, 1);
      break;
    case CLASS_DIALOG_HELP:
      OpenHelpTopic(dialog, HELP_TOPIC);
      break;
    default:
      break;
  }
}

}  // namespace

int StoreCallClassRow(HWND dialog, int row, int parameterCount) {
  HWND list = List(dialog);
  char name[BOUND_TEXT_SIZE];
  GetDlgItemTextA(dialog, CLASS_DIALOG_NAME, name, sizeof name);
  int result = SetCell(list, row, 0, name);
  // Limits the loop to the edits the dialog has.
  if (parameterCount > CLASS_DIALOG_ROWS) parameterCount = CLASS_DIALOG_ROWS;
  for (int i = 0; i < parameterCount; ++i) {
    // Parameter i occupies columns 2i + 1 and 2i + 2, so parameter 1 goes to columns 3 and 4. The
    // result returned is that of the last cell written, or of the name when there are no
    // parameters.
    StoreBound(dialog, list, row, CLASS_DIALOG_FROM_FIRST + i, 2 * i + 1);
    result = StoreBound(dialog, list, row, CLASS_DIALOG_TO_FIRST + i, 2 * i + 2);
  }
  return result;
}

void DeleteClassRow(HWND dialog, int row) { SendMessageA(List(dialog), LVM_DELETEITEM, row, 0); }

void ClearClassBoundEdits(HWND dialog) {
  for (int i = 0; i < CLASS_DIALOG_ROWS; ++i) {
    SetDlgItemTextA(dialog, CLASS_DIALOG_FROM_FIRST + i, "");
    SetDlgItemTextA(dialog, CLASS_DIALOG_TO_FIRST + i, "");
  }
}

void SetClassDialogTitle(HWND dialog) {
  const char* path = gCallSettings.ClassSettingsFile;
  char title[SETTINGS_PATH_SIZE + 64];
  std::snprintf(title, sizeof title, "%s%s", TITLE_START, path + GetFileNameOffset(path));
  SetWindowTextA(dialog, title);
}

void SetUpCallClassDialog(HWND dialog, int withSettings) {
  HWND list = List(dialog);
  // When the file cannot be read, the columns are set up anyway, because the parameter count and
  // labels below are taken from them.
  if (!ReadCallClassFile(list, withSettings)) SetUpClassListColumns(list);
  const int count = LabelParameterRows(dialog);
  gClassDialog.ParameterCount = count;
  gClassDialog.CurrentRow = 0;
  ShowCurrent(dialog);
  FitDialogHeight(dialog, count);
  ShowParameterRows(dialog, count);
  if (RowCount(dialog) == 0) {
    InsertListRow(dialog, -1, "new");
    // Shown at once, or the first tick would store the still empty name edit over "new".
    ShowCurrent(dialog);
    SetFocus(GetDlgItem(dialog, CLASS_DIALOG_NAME));
  }
  SetRowSelected(dialog, 0, true);
  SetClassDialogTitle(dialog);
  if (!withSettings) AutoSizeListViewColumns(list);
  // Set last, when list, edits and CurrentRow agree. Opening another file sets the same timer ID
  // again, which replaces the running timer instead of adding one.
  SetTimer(dialog, CLASS_DIALOG_TIMER, CLASS_DIALOG_TIMER_MS, nullptr);
}

int GetClassDialogCurrentRow() { return gClassDialog.CurrentRow; }
int GetClassDialogParameterCount() { return gClassDialog.ParameterCount; }

INT_PTR CALLBACK CallClassificationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      RECT window;
      GetWindowRect(dialog, &window);
      // Must be taken before the set-up below, which may shrink the window.
      gClassDialog.FullHeight = window.bottom - window.top;
      SendMessageA(List(dialog), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      DragAcceptFiles(dialog, TRUE);
      SetUpCallClassDialog(dialog, 0);
      // FALSE keeps the focus the set-up gave the name edit.
      return GetFocus() != GetDlgItem(dialog, CLASS_DIALOG_NAME);
    }
    case WM_TIMER:
      if (wParam == CLASS_DIALOG_TIMER) OnTimerTick(dialog);
      return TRUE;
    case WM_NOTIFY:
      OnListNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_DROPFILES:
      OnDroppedFiles(dialog, reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_COMMAND:
      OnClassDialogCommand(dialog, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, CLASS_DIALOG_TIMER);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ClassNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The buffer's address is kept in the dialog because IDOK arrives in a later message, which
      // does not carry it.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SendDlgItemMessageA(dialog, CLASS_NAME_PROMPT_EDIT, EM_LIMITTEXT, CLASS_NAME_TYPED, 0);
      SetDlgItemTextA(dialog, CLASS_NAME_PROMPT_EDIT, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* area = reinterpret_cast<char*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (area) GetDlgItemTextA(dialog, CLASS_NAME_PROMPT_EDIT, area, CLASS_NAME_TYPED);
        // AddNewClass inserts a row for the result 1 alone; on cancel the buffer keeps its initial
        // text and no row is added.
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
