// The class table list views, the class file (.cli) behind them and the classification
// of each evaluated call against the classifier's table.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/call_class_table.h"
#include "analysis/call_classes.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "common/list_views.h"
#include "common/text.h"
#include "settings/settings_blocks.h"

namespace {

// Applies to column 0 alone; SetUpClassListColumns gives each later column BOUND_COLUMN_WIDTH.
constexpr int NAME_COLUMN_WIDTH = 40;
constexpr int BOUND_COLUMN_WIDTH = 60;
constexpr int PROFILE_VALUE_SIZE = 256;  // values of up to 255 characters
constexpr int TITLE_SIZE = 256;
constexpr int SECTION_SIZE = 32;
constexpr int CLASS_NAME_COLUMN = 1;  // of the call list
// ClassifyCall starts one column further right when GROUPS is set.
constexpr int FIRST_VALUE_COLUMN = 2;
constexpr const char* SETTINGS_SECTION = "settings";
constexpr const char* CLASS_KEY = "class";

// Looked up at each use, so a changed path counts from the next read or write.
const char* ClassFile() { return gCallSettings.ClassSettingsFile; }

// The cast only meets the struct's type; the list view doesn't write to the title on insertion.
void InsertColumn(HWND list, int index, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>(title);
  column.cx = width;
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// The column's title with blanks as "_": its key in a [class<i>] section.
void GetColumnKey(HWND list, int index, char* key) {
  // The caller's key must hold TITLE_SIZE characters.
  GetListColumnTitle(list, index, key, TITLE_SIZE);
  BlanksToUnderscores(key);
}

// "class" and the longest int take 16 characters, so SECTION_SIZE leaves room to spare.
void ClassSection(int index, char* section) { std::snprintf(section, SECTION_SIZE, "class%d", index); }

// An empty path would reach the system's own profile file; it reads and writes nothing.
bool ReadValue(const char* section, const char* key, char* value) {
  // Cleared first, so the caller holds a terminated text even when there is no path.
  value[0] = 0;
  if (!ClassFile()[0]) return false;
  // A missing key and an empty value both give length 0 and so false; the empty name that ends the
  // class list relies on this.
  return GetPrivateProfileStringA(section, key, "", value, PROFILE_VALUE_SIZE, ClassFile()) > 0;
}

// Doesn't test the path itself: WriteCallClassFile returns on an empty one before its first write.
void WriteValue(const char* section, const char* key, const char* value) {
  WritePrivateProfileStringA(section, key, value, ClassFile());
}

void WriteFormatted(const char* key, const char* format, double value) {
  char text[64];
  // Callers pass floats, whose "%f" text needs at most 47 characters (sign, 39 digits, point, six
  // decimals), so 64 are enough.
  std::snprintf(text, sizeof text, format, value);
  WriteValue(SETTINGS_SECTION, key, text);
}

void WriteInteger(const char* key, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%i", value);
  WriteValue(SETTINGS_SECTION, key, text);
}

// [settings] into gCallSettings; false when flags is missing or holds no number.
bool ReadClassFileSettings() {
  char value[PROFILE_VALUE_SIZE];
  int stored;
  // Tested before anything is stored, so a file without usable flags leaves gCallSettings as it
  // was. "%i" also takes hexadecimal with 0x and octal with a leading 0.
  if (!ReadValue(SETTINGS_SECTION, "flags", value) || std::sscanf(value, "%i", &stored) != 1) return false;
  // Bits are only added: a parameter already switched on stays on even if the file lacks it.
  gCallSettings.Flags = static_cast<int32_t>(
      MergeClassFileFlags(static_cast<uint32_t>(gCallSettings.Flags), static_cast<uint32_t>(stored)));
  int number;
  float real;
  // From here on each value is optional; a missing or unreadable one keeps the current setting.
  if (ReadValue(SETTINGS_SECTION, "slopecalcdistance", value) && std::sscanf(value, "%i", &number) == 1)
    gCallSettings.SlopeCalcDistance = number;
  if (ReadValue(SETTINGS_SECTION, "minduration", value) && std::sscanf(value, "%f", &real) == 1)
    gCallSettings.MinCallDuration = real;
  if (ReadValue(SETTINGS_SECTION, "rejectthreshold", value) && std::sscanf(value, "%f", &real) == 1)
    gCallSettings.RejectThreshold = real;
  if (ReadValue(SETTINGS_SECTION, "grouptime", value) && std::sscanf(value, "%f", &real) == 1)
    gCallSettings.GroupTime = real;
  return true;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

}  // namespace

void SetUpClassListColumns(HWND list) {
  if (!list) return;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // Deletes column 0 until the message fails, which happens once no column is left.
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  // The order matters to ClassifyCall: the name first, then a lower and an upper bound for each
  // parameter.
  const auto titles = GetClassTableTitles(static_cast<uint32_t>(gCallSettings.Flags));
  for (size_t i = 0; i < titles.size(); ++i)
    InsertColumn(list, static_cast<int>(i), titles[i].c_str(), i == 0 ? NAME_COLUMN_WIDTH : BOUND_COLUMN_WIDTH);
}

int ReadCallClassFile(HWND list, int withSettings) {
  // Must come before the columns are set up, since the merged flags decide which columns exist and
  // so which keys are read. On failure the list keeps its contents.
  if (withSettings && !ReadClassFileSettings()) return 0;
  SetUpClassListColumns(list);
  if (!list) return 1;
  const int columns = GetListColumnCount(list);
  // Sections are read as class0, class1 and so on up to the first without a name; any behind that
  // gap are not reached.
  for (int index = 0;; ++index) {
    char section[SECTION_SIZE];
    char value[PROFILE_VALUE_SIZE];
    ClassSection(index, section);
    if (!ReadValue(section, CLASS_KEY, value)) return 1;
    const int row = AppendListViewRow(list, value);
    if (row < 0) return 1;
    // Column 0 already holds the name from the appended row.
    for (int column = 1; column < columns; ++column) {
      char key[TITLE_SIZE];
      GetColumnKey(list, column, key);
      // A bound missing from the file is not written to its cell, and a cell without a number
      // doesn't limit the class.
      if (ReadValue(section, key, value)) SetListCellText(list, row, column, value);
    }
  }
}

int WriteCallClassFile(HWND list) {
  if (!ClassFile()[0]) return 0;
  WriteInteger("flags", gCallSettings.Flags);
  WriteInteger("slopecalcdistance", gCallSettings.SlopeCalcDistance);
  WriteFormatted("minduration", "%f", gCallSettings.MinCallDuration);
  WriteFormatted("rejectthreshold", "%f", gCallSettings.RejectThreshold);
  WriteFormatted("grouptime", "%f", gCallSettings.GroupTime);
  // Without a list only the settings and an empty [class0] are written.
  const int rows = list ? RowCount(list) : 0;
  const int columns = list ? GetListColumnCount(list) : 0;
  char section[SECTION_SIZE];
  int written = 0;
  for (int row = 0; row < rows; ++row) {
    char cell[LIST_CELL_TEXT_SIZE];
    // An empty name would end the list there for the reader, losing the classes behind it.
    GetListCellText(list, row, 0, cell, sizeof cell);
    if (!cell[0]) continue;
    // Counts written rows, not list rows: with names "A", "" and "B", B becomes class1 and the
    // closing section class2.
    ClassSection(written++, section);
    for (int column = 0; column < columns; ++column) {
      char key[TITLE_SIZE];
      // Column 0 is titled "class", the same text as CLASS_KEY, so this loop stores the name too.
      GetColumnKey(list, column, key);
      GetListCellText(list, row, column, cell, sizeof cell);
      WriteValue(section, key, cell);
    }
  }
  // Sections left from a longer, earlier list stay in the file, but the reader stops here before
  // them.
  ClassSection(written, section);
  WriteValue(section, CLASS_KEY, "");
  return 1;
}

// Works on the last row of the channel's call list, so it has to run after the call's row is added
// and before the next one.
void ClassifyCall(int channel) {
  HWND table = GetCallClassTable(gDetectedCallsWindow);
  HWND calls = GetChannelCallList(gDetectedCallsWindow, channel);
  const int callRow = GetListViewRowCount(calls) - 1;
  if (!table || callRow < 0) return;
  // One name column plus two per parameter: 7 columns give 7 / 2 = 3 parameters.
  const int parameters = GetListColumnCount(table) / 2;
  const int firstValue = FIRST_VALUE_COLUMN + ((gCallSettings.Flags & CallFlags::GROUPS) ? 1 : 0);
  const bool multiple = (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::MULTIPLE_CLASSES) != 0;
  const int classes = GetListViewRowCount(table);
  std::string result;
  char value[LIST_CELL_TEXT_SIZE], lower[LIST_CELL_TEXT_SIZE], upper[LIST_CELL_TEXT_SIZE];
  for (int row = 0; row < classes; ++row) {
    bool matches = true;
    // Value columns and bound pairs are matched by position alone, so both lists must show the
    // same parameters in the same order. Parameter 0 uses table columns 1 and 2, parameter 2 uses
    // 5 and 6.
    for (int i = 0; i < parameters && matches; ++i) {
      GetListCellText(calls, callRow, firstValue + i, value, sizeof value);
      GetListCellText(table, row, 2 * i + 1, lower, sizeof lower);
      GetListCellText(table, row, 2 * i + 2, upper, sizeof upper);
      matches = CallValueInClassRange(value, lower, upper) != 0;
    }
    if (!matches) continue;
    char name[LIST_CELL_TEXT_SIZE];
    GetListCellText(table, row, 0, name, sizeof name);
    result += name;
    result += '_';
    // Without MULTIPLE_CLASSES the first matching row wins, so the order of the classes decides
    // between overlapping ranges.
    if (!multiple) break;
  }
  // With no match the call's class cell is left untouched.
  if (result.empty()) return;
  // Drops the last separator: "A_B_" becomes "A_B".
  result.pop_back();
  SetListCellText(calls, callRow, CLASS_NAME_COLUMN, result.c_str());
}
