// The class tables as list views (the classifier's in the Detected Calls window, the
// editor's in dialog 181), the class file they are read from and written to, and the
// controls of the class editor (dialog 181) and of its name prompt (dialog 182).
// ReadCallClassFile, ClassifyCall and the dialog procedures are in call_windows.h.
#pragma once
#include <windows.h>

constexpr int CLASS_DIALOG_ID = 181;
constexpr int CLASS_NAME_DIALOG_ID = 182;

// Dialog 181.
constexpr int CLASS_DIALOG_LIST = 1145;
constexpr int CLASS_DIALOG_NAME = 1480;
constexpr int CLASS_DIALOG_FROM_FIRST = 1380;   // + parameter row
constexpr int CLASS_DIALOG_TO_FIRST = 1400;
constexpr int CLASS_DIALOG_LABEL_FIRST = 1420;
constexpr int CLASS_DIALOG_LESS_FIRST = 1500;   // the "<" between "from" and the name
constexpr int CLASS_DIALOG_LESS_EQUAL_FIRST = 1520;  // the "<=" between the name and "to"
constexpr int CLASS_DIALOG_ROWS = 20;
constexpr int CLASS_DIALOG_DELETE = 1481;
constexpr int CLASS_DIALOG_NEW = 1482;
constexpr int CLASS_DIALOG_PREVIOUS = 1483;
constexpr int CLASS_DIALOG_NEXT = 1484;
constexpr int CLASS_DIALOG_SAVE_AS = 1485;
constexpr int CLASS_DIALOG_OPEN = 1486;
constexpr int CLASS_DIALOG_IMPORT = 1487;
constexpr int CLASS_DIALOG_HELP = 1488;
constexpr int CLASS_DIALOG_RESET = 1489;
constexpr UINT_PTR CLASS_DIALOG_TIMER = 1;
constexpr UINT CLASS_DIALOG_TIMER_MS = 100;
// String of the file choosers' filter: "Call Class Settings (*.cli)|*.cli|".
constexpr UINT CLASS_FILE_FILTER_STRING = 138;

// Dialog 182: the name edit, limited to CLASS_NAME_TYPED characters; the caller's area gets
// at most CLASS_NAME_TYPED - 1 of them.
constexpr int CLASS_NAME_PROMPT_EDIT = 1442;
constexpr int CLASS_NAME_TYPED = 30;
// The caller's text area for a new class name.
constexpr int CLASS_NAME_AREA_SIZE = 2048;

// Removes all rows and columns and inserts the class table's columns for the current Flags.
void SetUpClassListColumns(HWND list);
// Writes [settings] from gCallSettings, every row as [class<i>] and the empty [class<n>]
// that ends the list into ClassSettingsFile; 1.
int WriteCallClassFile(HWND list);

// Copies the editor's fields into the row of list 1145: the name as typed, each bound
// trimmed and emptied unless it is a number text. The row must exist. Returns the result
// of the last cell write.
int StoreCallClassRow(HWND dialog, int row, int parameterCount);
void DeleteClassRow(HWND dialog, int row);
void ClearClassBoundEdits(HWND dialog);
// "Call Classification Settings - " and the file name of ClassSettingsFile.
void SetClassDialogTitle(HWND dialog);

// The editor's set-up from ClassSettingsFile (at opening, after Open, Import and a dropped
// file); withSettings reads [settings] too. Also the current row and parameter count.
void SetUpCallClassDialog(HWND dialog, int withSettings);
int GetClassDialogCurrentRow();
int GetClassDialogParameterCount();
