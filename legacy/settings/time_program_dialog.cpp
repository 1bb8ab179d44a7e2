/*
 * Shows one time program of gTimeIntervalTable as rows of six number fields and an enable box.
 * EditTimeProgram passes the program index as the creation parameter, WM_INITDIALOG keeps it in
 * the window's DWLP_USER slot, and OK fetches it from there to know which column of the table to
 * write. Turning values into text and back is left to FormatTimeIntervalRow and
 * ReadTimeIntervalRow.
 */
#include "legacy/settings/time_program_dialog.h"

#include <cstdio>

#include "legacy/common/program_windows.h"
#include "legacy/settings/time_programs.h"
#include "resources/ines/resource.h"

namespace {

constexpr int FIELDS_PER_ROW = 6;
constexpr int FIELD_TEXT_SIZE = 10;  // a field is read at most 9 characters long
constexpr int HELP_CONTEXT_TIME_PROGRAMS = 9002;

// Relies on the field controls having consecutive ids, row after row: row 2, field 3 is the first
// id plus 15.
int FieldControl(int row, int field) { return IDC_TIME_FIELD_FIRST + FIELDS_PER_ROW * row + field; }

int ProgramOf(HWND dialog) { return static_cast<int>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void OnInitTimeIntervals(HWND dialog, int program) {
  // Tested again here because the dialog procedure can be started without EditTimeProgram, and a
  // bad index would reach outside the table.
  if (program < 0 || program >= TIME_PROGRAM_COUNT) {
    EndDialog(dialog, 0);
    return;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, program);
  char caption[128] = "";
  // The caption comes from the dialog template and is extended, with programs counted from 1 for
  // the user: index 2 shows as "time program 3".
  GetWindowTextA(dialog, caption, sizeof caption);
  char title[192];
  std::snprintf(title, sizeof title, "%s (time program %d)", caption, program + 1);
  SetWindowTextA(dialog, title);
  for (int row = 0; row < TIME_PROGRAM_ROWS; ++row) {
    const TimeIntervalRow& entry = gTimeIntervalTable[row][program];
    char texts[FIELDS_PER_ROW][12];
    FormatTimeIntervalRow(entry, texts);
    for (int field = 0; field < FIELDS_PER_ROW; ++field)
      SetDlgItemTextA(dialog, FieldControl(row, field), texts[field]);
    CheckDlgButton(dialog, IDC_TIME_ENABLE_FIRST + row, entry.Enable ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Reads the rows back into the table without refusing input: ReadTimeIntervalRow turns empty or
// unusable fields into -1 and caps large ones.
void StoreTimeIntervals(HWND dialog) {
  const int program = ProgramOf(dialog);
  for (int row = 0; row < TIME_PROGRAM_ROWS; ++row) {
    char texts[FIELDS_PER_ROW][FIELD_TEXT_SIZE];
    const char* fields[FIELDS_PER_ROW];
    for (int field = 0; field < FIELDS_PER_ROW; ++field) {
      GetDlgItemTextA(dialog, FieldControl(row, field), texts[field], FIELD_TEXT_SIZE);
      fields[field] = texts[field];
    }
    const int32_t enable = IsDlgButtonChecked(dialog, IDC_TIME_ENABLE_FIRST + row) == BST_CHECKED;
    ReadTimeIntervalRow(fields, enable, &gTimeIntervalTable[row][program]);
  }
}

// Empties the number fields on screen; the enable boxes keep their state and the table changes
// with OK alone, so Cancel still brings the old program back.
void ClearTimeIntervalFields(HWND dialog) {
  for (int row = 0; row < TIME_PROGRAM_ROWS; ++row)
    for (int field = 0; field < FIELDS_PER_ROW; ++field)
      SetDlgItemTextA(dialog, FieldControl(row, field), "");
}

void OnTimeIntervalCommand(HWND dialog, int command) {
  switch (command) {
    case IDOK:
      StoreTimeIntervals(dialog);
      EndDialog(dialog, IDOK);
      break;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      break;
    case IDC_TIME_CLEAR:
      ClearTimeIntervalFields(dialog);
      break;
    case IDC_HELP_BUTTON:
      OpenHelpContext(dialog, HELP_CONTEXT_TIME_PROGRAMS);
      break;
  }
}

}  // namespace

INT_PTR CALLBACK TimeIntervalDefinitionDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitTimeIntervals(dialog, static_cast<int>(lParam));
      return TRUE;
    case WM_COMMAND:
      OnTimeIntervalCommand(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

INT_PTR EditTimeProgram(HWND owner, int program) {
  // The 0 for a bad index differs from both IDOK and IDCANCEL, which are the results of a finished
  // dialog.
  if (program < 0 || program >= TIME_PROGRAM_COUNT) return 0;
  return DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_TIME_INTERVALS), owner,
                         TimeIntervalDefinitionDlgProc, program);
}
