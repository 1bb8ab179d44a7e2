// "Time Interval Definition" (107): the seven rows of one time program, its two time
// references and the location of the sun times. It edits the live table in place.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/help_pages.h"
#include "common/number_text.h"
#include "engine/monitoring_state.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "resources/time_interval_ids.h"

namespace {

// Each row has three fields for its start and three for its end: day, hour and minute.
constexpr int FIELDS_PER_ROW = 6;
// Text buffers are one char larger than this for the terminator. Longer content is cut when it is
// read.
constexpr int FIELD_TEXT_LIMIT = 10;
constexpr int DIALOG_BOTTOM_MARGIN = 15;
// The position in this list is the stored format: ChangeFormat takes the selected index as it is.
// The names must therefore stay in the order of the format values, with 0 for clock time and 2 for
// sunset.
const char* const FORMAT_NAMES[] = {"absolute time", "rel. to sunrise", "rel. to sunset"};

// Indexes the time tables without a further check, so InitTimeIntervalDialog must bring it into
// range before anything else runs.
int gDialogProgram;  // the program the open dialog edits
// An edit control reports EN_CHANGE for text set by the program too. Without this flag, showing a
// longitude of 12.34567 as "12.346" would read the rounded text back into the table.
bool gFilling;       // the dialog writes its own fields: no user edit

// The fields have consecutive ids, row by row: row 2, field 3 is the first id plus 6 * 2 + 3 = 15.
int FieldId(int row, int field) { return IDC_TI_FIRST_FIELD + FIELDS_PER_ROW * row + field; }

// Side 0 is the start and side 1 the end. The value comes from the table and not from the lists,
// so it changes only when ChangeFormat stores the new choice.
int Format(int side) { return gTimeProgramSpans[gDialogProgram][side]; }

void ShowLocationValue(HWND dialog, int control, float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  TrimTrailingZeros(text);
  SetDlgItemTextA(dialog, control, text);
}

// The list is emptied first because the dialog is filled again after each update and format
// change, and the names would pile up. CB_SETCURSEL sends no CBN_SELCHANGE, so filling does not
// start another conversion.
void FillFormatList(HWND dialog, int control, int format) {
  SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  for (const char* name : FORMAT_NAMES)
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, format, 0);
}

// Shows the table's state, replacing whatever was typed. Callers that want to keep the typed texts
// must read the rows first.
void FillTimeIntervalDialog(HWND dialog) {
  gFilling = true;
  FillFormatList(dialog, IDC_TI_START_FORMAT, Format(0));
  FillFormatList(dialog, IDC_TI_END_FORMAT, Format(1));
  ShowLocationValue(dialog, IDC_TI_LONGITUDE, gTimeTableLocation.Longitude);
  ShowLocationValue(dialog, IDC_TI_LATITUDE, gTimeTableLocation.Latitude);
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) {
    const TimeIntervalRow& row = gTimeIntervalTable[r][gDialogProgram];
    char texts[FIELDS_PER_ROW][TIME_ROW_TEXT_SIZE];
    FormatTimeIntervalRow(row, texts);
    for (int f = 0; f < FIELDS_PER_ROW; ++f) SetDlgItemTextA(dialog, FieldId(r, f), texts[f]);
    CheckDlgButton(dialog, IDC_TI_FIRST_ENABLE + r, row.Enable ? BST_CHECKED : BST_UNCHECKED);
  }
  gFilling = false;
  ResizeTimeIntervalDialog(dialog);
  ShowSunTimes(dialog);
}

// A program number out of range falls back to the first program. The number is added to the
// caption of the dialog template, counted from 1 for the user, and is cut if the buffer is full.
void InitTimeIntervalDialog(HWND dialog, LPARAM program) {
  gDialogProgram = program >= 0 && program < TIME_PROGRAM_COUNT ? static_cast<int>(program) : 0;
  char caption[128] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  const size_t used = std::strlen(caption);
  std::snprintf(caption + used, sizeof caption - used, " (time program %i)", gDialogProgram + 1);
  SetWindowTextA(dialog, caption);
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r)
    for (int f = 0; f < FIELDS_PER_ROW; ++f)
      SendDlgItemMessageA(dialog, FieldId(r, f), EM_LIMITTEXT, FIELD_TEXT_LIMIT, 0);
  FillTimeIntervalDialog(dialog);
}

// The order of steps matters. The typed rows are read while the table still has the old format,
// then converted, and only then is the new format stored. Stored earlier, a typed clock hour would
// be parsed as an offset. With sunrise at 06:00, a start of 06:30 becomes an offset of 390 - 360 =
// 30 minutes.
void ChangeFormat(HWND dialog, int side, int control) {
  const int chosen = static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected, which ends here too.
  if (chosen < TIME_ABSOLUTE || chosen > TIME_REL_SUNSET) return;
  ReadTimeIntervalRows(dialog, gDialogProgram);
  // The converter's flag is 1 for the start, the reverse of the side index.
  ConvertTimeProgramTimes(gDialogProgram, side == 0 ? 1 : 0, Format(side), chosen);
  gTimeProgramSpans[gDialogProgram][side] = chosen;
  FillTimeIntervalDialog(dialog);
}

// The location takes effect as it is typed; Cancel keeps it.
void ReadLocationField(HWND dialog, int control, float* value) {
  char text[FIELD_TEXT_LIMIT + 1] = "";
  // Reads at most ten characters of what was typed.
  GetDlgItemTextA(dialog, control, text, sizeof text);
  *value = 0.0f;
  // A half-typed number such as "-" counts as 0 until more follows. The "%f" format also accepts
  // "nan" and "inf", so the result is checked as well.
  if (std::sscanf(text, "%f", value) != 1 || !std::isfinite(*value)) *value = 0.0f;
  ShowSunTimes(dialog);
}

// Empties the fields but not the table, which changes when Update, OK or a format change next
// reads them. The enable boxes and the location stay.
void ClearTimeFields(HWND dialog) {
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r)
    for (int f = 0; f < FIELDS_PER_ROW; ++f) SetDlgItemTextA(dialog, FieldId(r, f), "");
}

// The defaults come after the reading because they look at the table: a sun-relative side without
// a time in any row gets a zero offset in the first row.
void CommitRows(HWND dialog) {
  ReadTimeIntervalRows(dialog, gDialogProgram);
  SetSunRelativeDefaultTimes(gDialogProgram);
}

// The lists and the location fields send several notifications, so their code is checked; for the
// other controls the id alone decides.
void OnTimeIntervalCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_TI_START_FORMAT:
      if (code == CBN_SELCHANGE) ChangeFormat(dialog, 0, id);
      return;
    case IDC_TI_END_FORMAT:
      if (code == CBN_SELCHANGE) ChangeFormat(dialog, 1, id);
      return;
    case IDC_TI_LONGITUDE:
      if (code == EN_CHANGE && !gFilling) ReadLocationField(dialog, id, &gTimeTableLocation.Longitude);
      return;
    case IDC_TI_LATITUDE:
      if (code == EN_CHANGE && !gFilling) ReadLocationField(dialog, id, &gTimeTableLocation.Latitude);
      return;
    case IDC_TI_CLEAR:
      ClearTimeFields(dialog);
      return;
    case IDC_TI_UPDATE:
      CommitRows(dialog);
      // Shows what the parser made of the input: a clock hour typed as 45 comes back as 23.
      FillTimeIntervalDialog(dialog);
      return;
    case IDOK:
      CommitRows(dialog);
      EndDialog(dialog, 1);
      return;
    // Drops texts not read yet. Rows already stored by Update or by a format change stay in the
    // table, as there is no copy to restore.
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    case IDHELP:
      OpenHelpTopic(dialog, "time_interval_definition");
      return;
  }
}

// In screen coordinates, like the window rectangle it is compared with.
int ControlBottom(HWND dialog, int control) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, control), &rect);
  return rect.bottom;
}

}  // namespace

// Overwrites all rows of the program in the live table. The texts are read by the stored formats,
// so those must still match what the fields show.
void ReadTimeIntervalRows(HWND dialog, int program) {
  if (program < 0 || program >= TIME_PROGRAM_COUNT) return;
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) {
    char texts[FIELDS_PER_ROW][FIELD_TEXT_LIMIT + 1];
    const char* fields[FIELDS_PER_ROW];
    for (int f = 0; f < FIELDS_PER_ROW; ++f) {
      GetDlgItemTextA(dialog, FieldId(r, f), texts[f], sizeof texts[f]);
      fields[f] = texts[f];
    }
    const int enable = IsDlgButtonChecked(dialog, IDC_TI_FIRST_ENABLE + r) == BST_CHECKED;
    gTimeIntervalTable[r][program] = ParseTimeIntervalRow(fields, enable, gTimeProgramSpans[program][0],
                                                          gTimeProgramSpans[program][1]);
  }
}

// Sets the height so that the window ends below the location fields when either side depends on
// the sun, and below the Clear button otherwise. With the window's top at 100 and the control's
// bottom at 400, the height is 400 + 15 - 100 = 315. Width and position stay.
void ResizeTimeIntervalDialog(HWND dialog) {
  const bool sun = Format(0) != TIME_ABSOLUTE || Format(1) != TIME_ABSOLUTE;
  RECT window{};
  GetWindowRect(dialog, &window);
  const int bottom = ControlBottom(dialog, sun ? IDC_TI_LATITUDE : IDC_TI_CLEAR) + DIALOG_BOTTOM_MARGIN;
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Labels each sun-relative side with today's event, such as 390 minutes as "06:30"; the label of a
// clock-time side is emptied. It runs after each location edit, so the effect shows while typing.
// A sunset of 1440, on a day without night, reads "24:00".
void ShowSunTimes(HWND dialog) {
  const int labels[2] = {IDC_TI_START_SUN, IDC_TI_END_SUN};
  for (int side = 0; side < 2; ++side) {
    const int format = Format(side);
    char text[32] = "";
    if (format != TIME_ABSOLUTE) {
      const int minute = ComputeSunriseSunset(format);
      std::snprintf(text, sizeof text, "%s%02i:%02i", format == TIME_REL_SUNSET ? "sunset: " : "sunrise: ",
                    minute / 60, minute % 60);
    }
    SetDlgItemTextA(dialog, labels[side], text);
  }
}

// TRUE for WM_INITDIALOG lets Windows set the first focus. Messages not handled here return FALSE
// and go to the default handling.
INT_PTR CALLBACK TimeIntervalDefinitionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitTimeIntervalDialog(dialog, lParam);
      return TRUE;
    case WM_COMMAND:
      OnTimeIntervalCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// Modal: returns after the dialog closes, with 1 for OK, 0 for Cancel and -1 when the dialog could
// not be created. The program number travels as the init parameter.
int ShowTimeProgramDialog(HWND owner, int program) {
  return static_cast<int>(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TIME_INTERVAL), owner,
                                          TimeIntervalDefinitionDlgProc, program));
}
