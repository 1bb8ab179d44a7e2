// The lists of the Detected Calls window: finding them per channel, their rows and the
// columns they are set up with.
#include "analysis/detected_calls_window.h"

#include <commctrl.h>

#include <cstdint>
#include <cstring>

#include "analysis/call_windows.h"
#include "settings/channel_list.h"
#include "common/list_views.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

int32_t& gCallLogKept = gDetectedCallsReady;

namespace {

// Widths are in pixels, as LVCOLUMNA::cx takes them.
constexpr int NUMBER_COLUMN_WIDTH = 30;
constexpr int CALL_COLUMN_WIDTH = 60;
constexpr int CLASS_COLUMN_WIDTH = 30;
constexpr int COUNT_COLUMN_WIDTH = 60;
constexpr int STAMP_COLUMN_WIDTH = 15;
constexpr int LOG_COLUMN_WIDTH = 40;
constexpr int CLASS_NAME_SIZE = 2049;

bool FlagSet(uint32_t bit) { return (static_cast<uint32_t>(gCallSettings.Flags) & bit) != 0; }
bool Flag2Set(uint32_t bit) { return (static_cast<uint32_t>(gCallSettings.Flags2) & bit) != 0; }

// An id of 0 counts as "no such control" and gives null, just as a null window does, so callers
// can pass either on unchecked.
HWND ListAt(HWND window, int id) { return window && id ? GetDlgItem(window, id) : nullptr; }

// Gives -1 for a channel that is out of range or inactive, which the three getters below turn into
// null. The range test must stay first because Active is indexed with the channel.
int ChannelPosition(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT || !gConfig.Active[channel]) return -1;
  return ChannelToActivePosition(channel);
}

// Rows go first, then column 0 is deleted again and again: the remaining columns move down by one
// each time, and the message returns FALSE once none is left, which ends the loop.
void RemoveAllColumns(HWND list) {
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
}

// The index is the current column count, so each column lands at the right end and the order of
// the calls is the order of the columns. The control keeps its own copy of the title, so callers
// may pass a local buffer.
int AddColumn(HWND list, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>(title);
  column.cx = width;
  const int index = GetListColumnCount(list);
  return static_cast<int>(SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)));
}

// Joins both parts into one title: "calls" and " total" give "calls total", and an empty title
// leaves the bare prefix. The prefix must fit in the 64 bytes with its terminator; a title that is
// too long is cut.
void AddTitledPair(HWND list, const char* prefix, const char* title, int width) {
  char text[64];
  std::strcpy(text, prefix);
  std::strncat(text, title, sizeof text - std::strlen(text) - 1);
  AddColumn(list, text, width);
}

// Calls the visitor with each distinct class name of the table, in table order.
template <typename Visit>
void ForEachClassName(HWND classTable, Visit visit) {
  // The row count is read once, so the visitor must not add or remove rows of the class table. A
  // null table has 0 rows and leads to no visit.
  const int rows = GetListViewRowCount(classTable);
  for (int row = 0; row < rows; ++row) {
    char name[CLASS_NAME_SIZE];
    GetListCellText(classTable, row, 0, name, sizeof name);
    bool seen = false;
    // A name is skipped when an earlier row holds exactly the same text, case included: rows A, B,
    // A visit A and B. The cost grows with the square of the row count.
    for (int earlier = 0; earlier < row && !seen; ++earlier) {
      char other[CLASS_NAME_SIZE];
      GetListCellText(classTable, earlier, 0, other, sizeof other);
      seen = std::strcmp(name, other) == 0;
    }
    if (!seen) visit(name);
  }
}

}  // namespace

// The control id comes from the active position, not from the channel number itself.
HWND GetChannelCallList(HWND window, int channel) {
  const int position = ChannelPosition(channel);
  return position < 0 ? nullptr : ListAt(window, GetCallListControlId(position));
}

HWND GetChannelCallStatisticsList(HWND window, int channel) {
  const int position = ChannelPosition(channel);
  return position < 0 ? nullptr : ListAt(window, GetCallStatisticsControlId(position));
}

HWND GetChannelCallLogList(HWND window, int channel) {
  const int position = ChannelPosition(channel);
  return position < 0 ? nullptr : ListAt(window, GetCallLogListControlId(position));
}

HWND GetCallClassTable(HWND window) { return ListAt(window, CALL_CLASS_TABLE_ID); }

int GetListViewRowCount(HWND list) {
  return list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

void ClearListViewRows(HWND list) {
  if (list) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
}

void LimitCallListRows(HWND list) {
  if (!list) return;
  // Summed in 64 bits so that the largest 32-bit MaxCallEntries cannot overflow. With
  // MaxCallEntries 100 the limit is 101, and a list of 103 rows loses its first two.
  const int64_t limit = static_cast<int64_t>(gCallSettings.MaxCallEntries) + 1;
  while (GetListViewRowCount(list) > limit) {
    // A refused deletion leaves the count unchanged, so without this exit the loop would never
    // end.
    if (!SendMessageA(list, LVM_DELETEITEM, 0, 0)) break;
  }
  const int rows = GetListViewRowCount(list);
  if (rows > 0) SendMessageA(list, LVM_ENSUREVISIBLE, rows - 1, FALSE);
}

// Only the text of column 0 is set; the other cells stay empty until they are filled separately.
// The result is the index reported by the control, or -1 when the insertion fails.
int AppendListViewRow(HWND list, const char* text) {
  if (!list) return -1;
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = GetListViewRowCount(list);
  item.pszText = const_cast<char*>(text);
  return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

void ClearCallListColumn(HWND window, int channel, int column) {
  HWND list = GetChannelCallStatisticsList(window, channel);
  // A missing list needs no test of its own: its row count is 0 and the loop does not run.
  const int rows = GetListViewRowCount(list);
  for (int row = 0; row < rows; ++row) SetListCellText(list, row, column, "");
}

// Walks the Flags bits from low to high, so a column's index depends on which lower bits are set.
// With "class", "min frequency" and the positions option on, the columns are "number", "class",
// "min frequency" and "t min frequency", and the result is 4.
int SetUpCallListColumns(HWND list) {
  if (!list) return 0;
  RemoveAllColumns(list);
  AddColumn(list, "number", NUMBER_COLUMN_WIDTH);
  for (int bit = 0; bit < CALL_COLUMN_BIT_COUNT; ++bit) {
    if (!FlagSet(1u << bit)) continue;
    const char* title = GetCallColumnTitle(bit);
    AddColumn(list, title, CALL_COLUMN_WIDTH);
    // This one flag brings three columns: its titled one and the two added here.
    if (1u << bit == CallFlags::GPS_POSITION) {
      AddColumn(list, "longitude", CALL_COLUMN_WIDTH);
      AddColumn(list, "elevation", CALL_COLUMN_WIDTH);
    }
    // The twin directly follows its own column, so it shifts all later columns by one.
    if (FlagSet(CallFlags::POSITIONS) && HasCallPositionColumn(bit)) AddTitledPair(list, "t ", title, CALL_COLUMN_WIDTH);
  }
  AutoSizeListViewColumns(list);
  return GetListColumnCount(list);
}

int SetUpCallStatisticsColumns(HWND list, HWND classTable) {
  if (!list) return 0;
  RemoveAllColumns(list);
  const bool groups = FlagSet(CallFlags::GROUPS);
  // The suffix tells the running totals from the "recent" columns, which exist only when log reset
  // is enabled. With reset and groups both on, the columns are "class", "calls total", "groups
  // total", "current group", "calls recent" and "groups recent", before an optional "current
  // file".
  const char* total = gLogResetEnabled ? " total" : "";
  AddColumn(list, "class", CLASS_COLUMN_WIDTH);
  AddTitledPair(list, "calls", total, COUNT_COLUMN_WIDTH);
  if (groups) {
    AddTitledPair(list, "groups", total, COUNT_COLUMN_WIDTH);
    AddColumn(list, "current group", COUNT_COLUMN_WIDTH);
  }
  if (gLogResetEnabled) {
    AddColumn(list, "calls recent", COUNT_COLUMN_WIDTH);
    if (groups) AddColumn(list, "groups recent", COUNT_COLUMN_WIDTH);
  }
  if (FlagSet(CallFlags::CLASS_NAMES_IN_FILE_NAME)) AddColumn(list, "current file", COUNT_COLUMN_WIDTH);
  ForEachClassName(classTable, [list](const char* name) { AppendListViewRow(list, name); });
  // Being last, this row's index equals the number of distinct class names: with three classes it
  // is row 3. Without a class table it is the only row.
  AppendListViewRow(list, "?");
  AutoSizeListViewColumns(list);
  return GetListColumnCount(list);
}

// Adds columns but no rows. There are six fixed columns, or 17 with the eleven summary titles, so
// the first class column has index 6 or 17; three distinct classes give 9 or 20 columns in total.
int SetUpCallLogColumns(HWND list, HWND classTable) {
  if (!list) return 0;
  static const char* const SUMMARY_TITLES[] = {
      "bat activity", "ProBat 1",  "# ProBat 1", "ProBat 2",  "# ProBat 2", "species 1",
      "# species 1",  "species 2", "# species 2", "species 3", "# species 3",
  };
  RemoveAllColumns(list);
  AddColumn(list, "timestamp", STAMP_COLUMN_WIDTH);
  AddColumn(list, "filename", LOG_COLUMN_WIDTH);
  AddColumn(list, "duration", LOG_COLUMN_WIDTH);
  if (Flag2Set(CallFlags2::RIREDEV_RULES)) {
    for (const char* title : SUMMARY_TITLES) AddColumn(list, title, LOG_COLUMN_WIDTH);
  }
  AddColumn(list, "maxclass", LOG_COLUMN_WIDTH);
  AddColumn(list, "n", LOG_COLUMN_WIDTH);
  AddColumn(list, "?", LOG_COLUMN_WIDTH);
  // Uses the same distinct names in the same order as the statistics rows, but here "?" stands
  // before the classes instead of after them.
  ForEachClassName(classTable, [list](const char* name) { AddColumn(list, name, LOG_COLUMN_WIDTH); });
  AutoSizeListViewColumns(list);
  return GetListColumnCount(list);
}
