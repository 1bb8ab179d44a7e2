// Dialog 1695 "dXML metadata input settings & database fields": the dXML options, the field
// rows with their pick lists, and the structure file they are read from and written to. The
// rows of the dialog are kept in a DxmlSettingsRows while it is open; the controls show them.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_dialogs.h"
#include "common/file_reading.h"
#include "common/folder_paths.h"
#include "common/help_pages.h"
#include "common/main_window_handle.h"
#include "common/text_blocks.h"
#include "common/time_stamps.h"
#include "common/window_text.h"
#include "common/xml_list_views.h"
#include "field/dxml_records.h"
#include "field/dxml_structure.h"
#include "field/dxml_windows.h"
#include "field/field_alerts.h"
#include "field/field_windows.h"
#include "resources/dxml_ids.h"
#include "settings/folders.h"
#include "settings/program_title.h"

namespace {

// The position in this list is the index in every type list: TypeOf and ShowRows convert through
// it, so the lists must be filled in this order.
const char* const kTypes[] = {"text", "bool", "int", "float", "date"};
const char* const kSizes[] = {"1", "2", "4", "8", "16", "32", "64"};
// Index 3 of kSizes, so a new row starts with size "8".
constexpr int DEFAULT_SIZE_INDEX = 3;
constexpr UINT LABEL_FILTER = 104;
constexpr UINT XML_FILTER = 105;
constexpr char WRONG_STRUCTURE[] = "The selected XML file does not contain a valid dXML database structure!";

// InitDialog sets the boxes from this table and FlagsFromBoxes collects them through it. A flag
// without a line here is cleared by every save, because the flags are built up from 0.
const struct {
  int Control;
  uint32_t Flag;
} kOptions[] = {
    {IDC_DS_ENABLE, DxmlFlags::ENABLED},          {IDC_DS_PER_CHANNEL, DxmlFlags::PER_CHANNEL},
    {IDC_DS_SIDECAR, DxmlFlags::SIDECAR},         {IDC_DS_RESET_AFTER_SAVE, DxmlFlags::RESET_AFTER_SAVE},
    {IDC_DS_SAVE_ON_CLICK, DxmlFlags::SAVE_ON_LEFT_CLICK}, {IDC_DS_WAIT, DxmlFlags::WAIT_FOR_INPUT},
    {IDC_DS_HISTORY, DxmlFlags::HISTORY},
};

// Shared by the handlers below and by LoadDxmlStructure with recordMode 0. The rows from Count on
// are hidden, but they are still read and shown along with the others.
DxmlSettingsRows gRows;

std::string Text(HWND dialog, int id) { return ReadWindowText(GetDlgItem(dialog, id)); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The type list's text (a drop-down list shows its selection).
std::string TypeOf(HWND dialog, int row) {
  // Without a selection the index is CB_ERR, which is negative, and the row counts as "text".
  const LRESULT index = SendDlgItemMessageA(dialog, IDC_DS_TYPE + row, CB_GETCURSEL, 0, 0);
  return index >= 0 && index < static_cast<LRESULT>(std::size(kTypes)) ? kTypes[index] : "text";
}

// Takes all 16 rows, hidden ones too, and leaves Count alone. A handler that changes gRows and
// ends in Refresh calls this first; otherwise Refresh would put older rows over what the user has
// just typed.
void ReadRows(HWND dialog) {
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) {
    DxmlSettingsRow& row = gRows.Rows[i];
    row.Name = Text(dialog, IDC_DS_NAME + i);
    row.Type = TypeOf(dialog, i);
    row.Size = Text(dialog, IDC_DS_SIZE + i);
    row.PickList = Text(dialog, IDC_DS_PICK_LIST + i);
    row.Validation = Checked(dialog, IDC_DS_VALIDATION + i);
    row.Selected = Checked(dialog, IDC_DS_SELECT + i);
    row.Locked = Checked(dialog, IDC_DS_LOCK + i);
  }
}

void ShowRows(HWND dialog) {
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) {
    const DxmlSettingsRow& row = gRows.Rows[i];
    SetDlgItemTextA(dialog, IDC_DS_NAME + i, row.Name.c_str());
    // A type that is not in kTypes is shown as the first one, "text".
    int type = 0;
    for (int t = 0; t < static_cast<int>(std::size(kTypes)); ++t)
      if (row.Type == kTypes[t]) type = t;
    SendDlgItemMessageA(dialog, IDC_DS_TYPE + i, CB_SETCURSEL, type, 0);
    // Set as text and not by index, so that a size from the structure file that is missing from
    // kSizes is shown too.
    SetDlgItemTextA(dialog, IDC_DS_SIZE + i, row.Size.c_str());
    SetDlgItemTextA(dialog, IDC_DS_PICK_LIST + i, row.PickList.c_str());
    Check(dialog, IDC_DS_VALIDATION + i, row.Validation);
    Check(dialog, IDC_DS_SELECT + i, row.Selected);
    Check(dialog, IDC_DS_LOCK + i, row.Locked);
  }
}

void Show(HWND dialog, int id, bool shown) { ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOWNA : SW_HIDE); }

// Takes the types from the controls and not from gRows, so a newly chosen type changes the row's
// layout without a ReadRows. After a change in the model ShowRows therefore has to run first.
void LayoutRows(HWND dialog) {
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) {
    const bool used = i < gRows.Count;
    const std::string type = TypeOf(dialog, i);
    const bool text = used && type == "text";
    for (int id : {IDC_DS_NAME, IDC_DS_TYPE, IDC_DS_SELECT, IDC_DS_LOCK}) Show(dialog, id + i, used);
    Show(dialog, IDC_DS_SIZE + i, used && (type == "text" || type == "int" || type == "float"));
    // Pick list, validation box and import button belong to "text" rows alone, while int and float
    // rows keep just the size.
    for (int id : {IDC_DS_PICK_LIST, IDC_DS_VALIDATION, IDC_DS_IMPORT}) Show(dialog, id + i, text);
  }
  SetDlgItemTextA(dialog, IDC_DS_PATH, GetDxmlStructurePath().c_str());
}

// With three rows, row 0 can only go down and row 2 only up. Without a selected row the index is
// -1 and both buttons are disabled.
void UpdateMoveButtons(HWND dialog) {
  const int row = GetSelectedDxmlRow(gRows);
  EnableWindow(GetDlgItem(dialog, IDC_DS_UP), row > 0);
  EnableWindow(GetDlgItem(dialog, IDC_DS_DOWN), row >= 0 && row < gRows.Count - 1);
}

// Rows changed in the model: shown, laid out and the move buttons set.
void Refresh(HWND dialog) {
  ShowRows(dialog);
  LayoutRows(dialog);
  UpdateMoveButtons(dialog);
}

uint32_t FlagsFromBoxes(HWND dialog) {
  uint32_t flags = 0;
  for (const auto& option : kOptions)
    if (Checked(dialog, option.Control)) flags |= option.Flag;
  return flags;
}

// The order matters: the lists are filled before anything is selected in them, and the controls'
// defaults are in gRows before the structure file is laid over them.
void InitDialog(HWND dialog) {
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) {
    HWND type = GetDlgItem(dialog, IDC_DS_TYPE + i), size = GetDlgItem(dialog, IDC_DS_SIZE + i);
    for (const char* t : kTypes) SendMessageA(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessageA(type, CB_SETCURSEL, 0, 0);
    for (const char* s : kSizes) SendMessageA(size, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(size, CB_SETCURSEL, DEFAULT_SIZE_INDEX, 0);
    SendMessageA(size, CB_LIMITTEXT, 3, 0);
  }
  for (const auto& option : kOptions) Check(dialog, option.Control, HasDxmlFlag(option.Flag));
  gRows = DxmlSettingsRows{};
  // Gives all 16 rows the defaults just set in the controls, type "text" and size "8", so rows
  // that the structure file does not fill have usable values when Add shows them.
  ReadRows(dialog);
  // Set before loading, so that one row stays visible when the structure file cannot be read.
  gRows.Count = 1;
  LoadDxmlStructure(dialog, 0);
  // Comes after loading, so only rows still without a name get one. The load has already shown the
  // rows, hence the Refresh that follows.
  FillEmptyDxmlFieldNames(&gRows);
  Refresh(dialog);
}

// OK and SaveAs...: the flags, then the rows into the structure file.
void SaveSettings(HWND dialog, bool saveAs) {
  ReadRows(dialog);
  gDxml.Flags = static_cast<int32_t>(FlagsFromBoxes(dialog));
  if (saveAs) {
    char path[FILE_DIALOG_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", GetDxmlStructurePath().c_str());
    if (!BrowseForSaveFile(dialog, path, XML_FILTER, nullptr)) return;
    std::snprintf(gDxml.StructureFile, sizeof gDxml.StructureFile, "%s", path);
  }
  // While no file was chosen, the default path is stored as the chosen one. Its folder is created
  // first, as opening a file for writing does not create folders.
  if (!gDxml.StructureFile[0]) {
    const std::string path = DefaultDxmlStructurePath();
    CreateDirectoryPath((std::string(gUserDataFolderPath) + "Configurations\\").c_str());
    std::snprintf(gDxml.StructureFile, sizeof gDxml.StructureFile, "%s", path.c_str());
  }
  // When writing fails, the dialog stays open with its rows, so that another place can be chosen
  // with SaveAs.
  if (!WriteDxmlStructureFile(gDxml.StructureFile, GetDxmlSettingsFields(gRows))) {
    const std::string text = std::string("Unable to create ") + gDxml.StructureFile + " !";
    MessageBoxA(dialog, text.c_str(), gProgramTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  SetDlgItemTextA(dialog, IDC_DS_PATH, gDxml.StructureFile);
  // Whoever opened the dialog makes the record window again, with the new fields.
  EndDialog(dialog, 1);
}

void OpenStructure(HWND dialog) {
  char path[FILE_DIALOG_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", GetDxmlStructurePath().c_str());
  if (!BrowseForFileWithFilter(dialog, path, XML_FILTER)) return;
  // LoadDxmlStructure takes its path from gDxml, so the new path has to be in place before the
  // call. The former one is kept here and comes back when the file has the wrong root element.
  const std::string before = gDxml.StructureFile;
  std::snprintf(gDxml.StructureFile, sizeof gDxml.StructureFile, "%s", path);
  // Loading replaces only as many rows as the file has fields; the rows behind them keep what the
  // controls hold now.
  ReadRows(dialog);
  if (!LoadDxmlStructure(dialog, 0)) {
    std::snprintf(gDxml.StructureFile, sizeof gDxml.StructureFile, "%s", before.c_str());
    return;
  }
  Refresh(dialog);
}

// The label file's lines, joined by ", ", become the control's text.
void ImportPickList(const char* file, HWND control) {
  std::string text;
  // A file that cannot be read leaves the control's text as it is.
  if (!ReadWholeFileText(file, &text)) return;
  ShowTextBlockAsList(control, text.c_str());
}

void ImportForRow(HWND dialog, int row) {
  char path[FILE_DIALOG_PATH_SIZE] = "";
  if (BrowseForFileWithFilter(dialog, path, LABEL_FILTER)) ImportPickList(path, GetDlgItem(dialog, IDC_DS_PICK_LIST + row));
}

// Of several dropped files only the first is taken. DragFinish releases the drop's memory, so it
// runs after the path is copied and before any return.
void OnDrop(HWND dialog, HDROP drop) {
  char path[FILE_DIALOG_PATH_SIZE] = "";
  const bool got = DragQueryFileA(drop, 0, path, sizeof path) > 0;
  DragFinish(drop);
  const size_t length = std::strlen(path);
  // The length test keeps path + length - 4 inside the buffer. Just these two spellings of the
  // extension pass; "labels.Txt" is ignored.
  if (!got || length < 4 || (std::strcmp(path + length - 4, ".txt") != 0 && std::strcmp(path + length - 4, ".TXT") != 0))
    return;
  HWND focus = GetFocus();
  // The list goes to the control with the keyboard focus, wherever the file was dropped. A focused
  // window that is not a direct child of the dialog takes nothing.
  if (focus && GetParent(focus) == dialog) ImportPickList(path, focus);
}

void OnHistoryReset(HWND dialog) {
  // The pattern and the file names are appended directly, so the folder has to end in a backslash.
  const std::string folder = DxmlHistoryFolder();
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "*.txt").c_str(), &entry);
  // The search also fails when the folder is missing or has no such file; then there is nothing to
  // delete.
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + entry.cFileName).c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  // The entry lists of an open record window were filled from the histories, so the window is made
  // again to drop the deleted values.
  if (gDxml.RecordWindow) ReopenDxmlRecordWindow(GetParent(dialog) ? GetParent(dialog) : gMainWindow);
}

// Reset!, Add, Remove, up and dn on what the controls hold.
void EditRows(HWND dialog, int id) {
  ReadRows(dialog);
  switch (id) {
    case IDC_DS_RESET:
      // Resetting leaves Count at 0. The names are filled in for all 16 rows, then AddDxmlRow
      // makes the first one visible.
      ResetDxmlSettingsRows(&gRows);
      FillEmptyDxmlFieldNames(&gRows);
      AddDxmlRow(&gRows);
      break;
    case IDC_DS_ADD: AddDxmlRow(&gRows); break;
    case IDC_DS_REMOVE: RemoveDxmlRow(&gRows); break;
    default: {
      const int row = GetSelectedDxmlRow(gRows);
      // Up and down swap with the neighbour: row 2 goes to 1 or 3. The swap takes the selection
      // box along, so the moved row stays selected and can be moved again.
      const int to = id == IDC_DS_UP ? row - 1 : row + 1;
      // Nothing has changed in the rows here, so no Refresh is needed.
      if (row < 0 || to < 0 || to >= gRows.Count) return;
      MoveDxmlRow(&gRows, row, to);
    }
  }
  Refresh(dialog);
}

// The controls of the rows have ids in blocks of 16, base id plus row, so the id minus the base
// gives the row. False leaves the message to the dialog manager.
bool OnCommand(HWND dialog, int id, int code) {
  if (id >= IDC_DS_TYPE && id < IDC_DS_TYPE + DXML_FIELD_LIMIT) {
    if (code == CBN_SELCHANGE) LayoutRows(dialog);
    return true;
  }
  if (id >= IDC_DS_SELECT && id < IDC_DS_SELECT + DXML_FIELD_LIMIT) {
    ReadRows(dialog);
    // Makes the boxes exclusive: checking row 5 while row 2 is selected leaves only row 5, and
    // unchecking the selected row passes -1, which leaves none.
    SelectDxmlRow(&gRows, gRows.Rows[id - IDC_DS_SELECT].Selected ? id - IDC_DS_SELECT : -1);
    Refresh(dialog);
    return true;
  }
  if (id >= IDC_DS_IMPORT && id < IDC_DS_IMPORT + DXML_FIELD_LIMIT) {
    ImportForRow(dialog, id - IDC_DS_IMPORT);
    return true;
  }
  switch (id) {
    case IDC_DS_OK: SaveSettings(dialog, false); return true;
    case IDC_DS_SAVE_AS: SaveSettings(dialog, true); return true;
    case IDCANCEL: EndDialog(dialog, 0); return true;
    case IDC_DS_OPEN: OpenStructure(dialog); return true;
    case IDC_DS_HELP: OpenHelpTopic(dialog, "dxml_metadata_input_settings"); return true;
    case IDC_DS_HISTORY_RESET: OnHistoryReset(dialog); return true;
    case IDC_DS_RESET:
    case IDC_DS_ADD:
    case IDC_DS_REMOVE:
    case IDC_DS_UP:
    case IDC_DS_DOWN: EditRows(dialog, id); return true;
  }
  return false;
}

}  // namespace

std::string GetDxmlStructurePath() {
  return gDxml.StructureFile[0] ? std::string(gDxml.StructureFile) : DefaultDxmlStructurePath();
}

// With recordMode the structure fills the record window's fields, otherwise the rows of the open
// settings dialog. The result is 0 only for a wrong root element. An unreadable file still gives
// 1: the record window then gets its single default field, and the dialog's rows are not replaced.
int LoadDxmlStructure(HWND window, int recordMode) {
  std::vector<DxmlStructureField> fields;
  const std::string path = GetDxmlStructurePath();
  const int read = ReadDxmlStructureFile(path.c_str(), &fields);
  if (read == DXML_STRUCTURE_WRONG_ROOT) {
    // The record window also opens at a configuration load, which may run unattended.
    if (recordMode) QueueFieldAlert("dXML", (std::string(WRONG_STRUCTURE) + " " + path).c_str());
    else MessageBoxA(window, WRONG_STRUCTURE, gProgramTitle, MB_OK | MB_ICONWARNING);
    return 0;
  }
  if (recordMode) {
    char now[ISO_DATE_TIME_SIZE];
    FormatNowIsoDateTime(now);
    // The fields must be set before the window shows them and is laid out for their number.
    SetDxmlRecordFields(fields, now);
    ShowDxmlFields(window, true);
    LayoutDxmlRecordWindow(window, 0);
    return 1;
  }
  if (read == DXML_STRUCTURE_READ) SetDxmlSettingsRows(&gRows, fields);
  // Read before the weather rows are added, because with the input off these replace the loaded
  // rows instead of following them. The box is then checked, so the next call would only add
  // missing ones.
  const bool inputWasOn = Checked(window, IDC_DS_ENABLE);
  if (AddDxmlWeatherRows(&gRows, inputWasOn)) Check(window, IDC_DS_ENABLE, true);
  // A structure without fields sets Count to 0, but the dialog keeps at least one row to work on.
  if (gRows.Count < 1) gRows.Count = 1;
  ShowRows(window);
  LayoutRows(window);
  return 1;
}

INT_PTR CALLBACK DxmlInputSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      // TRUE lets the system set the first keyboard focus.
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_DROPFILES:
      OnDrop(dialog, reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}
