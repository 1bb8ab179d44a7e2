/*
 * Fills and reads the list views of detected calls: statistics lists with a row per class, and
 * call log lists with a row per file. The window, channel or position is first turned into a list
 * handle, and a missing control gives null, on which the functions return without effect. Counts
 * live in the cells as text; there is no second copy, so the functions that pick the most frequent
 * class or join the detected names read back what the increments wrote. Column 0 holds a row's
 * name or stamp, so counting goes to columns above 0. The header formatter at the end turns the
 * column titles into file text.
 */
#include "analysis/call_lists.h"

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "analysis/call_windows.h"
#include "engine/call_file_names.h"
#include "settings/channel_list.h"
#include "common/list_views.h"
#include "common/paths.h"
#include "common/time_stamps.h"
#include "common/xml_text.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

constexpr int CLASS_LIST_ID = 1145;
constexpr int CLASS_NAME_EDIT_ID = 1480;
constexpr int CLASS_NAME_LIMIT = 30;
constexpr int LOWER_BOUND_EDIT_FIRST = 1380;
constexpr int UPPER_BOUND_EDIT_FIRST = 1400;
// FindMostFrequentListRow tells the list it may write this many bytes into its caller's buffer, so
// a larger value needs larger buffers at the callers too.
constexpr int STATISTICS_CELL_SIZE = 1024;

static HWND GetStatisticsList(HWND window, int position) {
  const int id = GetCallStatisticsControlId(position);
  return window && id ? GetDlgItem(window, id) : nullptr;
}

static HWND GetCallLogList(HWND window, int channel) {
  const int id = GetCallLogListControlId(ChannelToActivePosition(channel));
  return window && id ? GetDlgItem(window, id) : nullptr;
}

static int GetRowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

void AppendCallLogRow(HWND list, const char* stamp, const char* callText) {
  InsertCallLogRow(list, list ? GetRowCount(list) : 0, stamp, callText);
}

void InsertCallLogRow(HWND list, int at, const char* stamp, const char* callText) {
  if (!list) return;
  char text[48];
  if (stamp) {
    // The stamp is cut short by DATE_FORMAT_GROWTH because ConvertDateFormat rewrites it in place
    // and needs that room when the new format is longer.
    std::snprintf(text, sizeof text - DATE_FORMAT_GROWTH, "%s", stamp);
  } else {
    FormatLocalDateTime(text, 1);
  }
  ConvertDateFormat(gDateFormat, text);
  const bool fullPath = static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::FULL_PATH;
  const char* file = fullPath ? callText : callText + GetFileNameOffset(callText);
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = at;
  item.pszText = text;
  const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return;
  SetListCellText(list, row, 1, file);
  // The sum is made in 64 bits so that a very large MaxCallEntries can't overflow. With a limit of
  // 100 the 102nd row removes row 0 and leaves 101. One row goes per insertion, so a list that is
  // already longer doesn't shrink. Rows behind the removed one move up, which makes row stale from
  // here on.
  if (GetRowCount(list) > static_cast<int64_t>(gCallSettings.MaxCallEntries) + 1) {
    SendMessageA(list, LVM_DELETEITEM, 0, 0);
  }
  AutoSizeListViewColumns(list);
  ScrollListViewToRow(list, GetRowCount(list) - 1);
}

void IncrementListCount(HWND window, int channel, const char* rowText, int column) {
  HWND list = GetStatisticsList(window, ChannelToActivePosition(channel));
  if (!list) return;
  int row = FindListViewItem(list, rowText);
  // Without MULTIPLE_CLASSES row stays -1 for an unknown name and the call isn't counted.
  if (row < 0 && (gCallSettings.Flags & CallFlags::MULTIPLE_CLASSES)) row = AppendListViewRow(list, rowText);
  if (row < 0) return;
  AddToListCellNumber(list, row, column, 1);
}

void IncrementClassCounters(HWND window, int channel, const char* className) {
  HWND list = GetCallLogList(window, channel);
  if (list) IncrementClassCountersInRow(window, channel, GetRowCount(list) - 1, className);
}

void IncrementClassCountersInRow(HWND window, int channel, int row, const char* className) {
  HWND list = GetCallLogList(window, channel);
  if (!list || row < 0 || row >= GetRowCount(list)) return;
  int column = FindDataColumn(list, className);
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  const uint32_t flags2 = static_cast<uint32_t>(gCallSettings.Flags2);
  // Both flags are needed before a new name gets its own column. The path is passed along so that
  // the head of the existing log file gains the same title as the list.
  if (column < 0 && (flags & CallFlags::MULTIPLE_CLASSES) && (flags2 & CallFlags2::COMPOSITE_CLASSES)) {
    char path[PATH_TEXT_SIZE];
    BuildCallFileName(channel, path, 2, 0);
    column = AddCallLogClassColumn(list, className, path);
  }
  // Column 0 is the stamp, so only a positive index is a class column. A failed insertion gives -1
  // and falls back to the name's parts.
  if (column > 0) {
    AddToListCellNumber(list, row, column, 1);
  } else {
    // A composite name such as Pip_Nyc counts in the columns of its parts.
    char parts[LIST_CELL_TEXT_SIZE];
    // The split below writes NULs into the text, so it works on a copy of className.
    std::snprintf(parts, sizeof parts, "%s", className);
    for (char* part = parts; part;) {
      char* next = std::strchr(part, '_');
      if (next) *next++ = 0;
      // An empty part, as between the two underscores of A__B, is skipped, and a part without a
      // column is dropped silently.
      const int partColumn = part[0] ? FindDataColumn(list, part) : -1;
      if (partColumn > 0) AddToListCellNumber(list, row, partColumn, 1);
      part = next;
    }
  }
  // A call raises "n" once, however many part columns it raised, so the class columns can add up
  // to more than "n".
  const int total = FindDataColumn(list, "n");
  if (total > 0) AddToListCellNumber(list, row, total, 1);
}

int FindMostFrequentListRow(HWND window, int channel, int column, char* name) {
  name[0] = 0;
  HWND list = GetStatisticsList(window, ChannelToActivePosition(channel));
  if (!list) return 0;
  int best = -1;
  int bestCount = 0;
  const int rows = GetRowCount(list);
  for (int row = 0; row < rows; ++row) {
    const int count = GetListCellNumber(list, row, column);
    // The strict comparison keeps the upper row on equal counts and never picks a zero: counts 0,
    // 4, 4 give row 1. Since 0 is also the result for no match, a caller tells the two apart by
    // the empty name.
    if (count > bestCount) {
      bestCount = count;
      best = row;
    }
  }
  if (best < 0) return 0;
  GetListCellText(list, best, 0, name, STATISTICS_CELL_SIZE);
  return best;
}

int ListDetectedClasses(HWND window, int position, int column, char* text) {
  text[0] = 0;
  HWND list = GetStatisticsList(window, position);
  if (!list) return 0;
  int joined = 0;
  size_t length = 0;
  const int rows = GetRowCount(list);
  for (int row = 0; row < rows; ++row) {
    if (GetListCellNumber(list, row, column) <= 0) continue;
    char name[STATISTICS_CELL_SIZE];
    GetListCellText(list, row, 0, name, sizeof name);
    if (std::strcmp(name, "?") == 0) continue;
    const size_t needed = std::strlen(name) + (joined ? 1 : 0);
    // The comparison with >= keeps a byte for the NUL. The first name that doesn't fit ends the
    // list, so names are never cut and the returned count matches the text.
    if (length + needed >= DETECTED_CLASSES_TEXT_SIZE) break;
    if (joined) text[length++] = ' ';
    std::strcpy(text + length, name);
    length += std::strlen(name);
    ++joined;
  }
  return joined;
}

void ShowCallClassEntry(HWND dialog, int row, int pairs) {
  HWND list = GetDlgItem(dialog, CLASS_LIST_ID);
  char cell[LIST_CELL_TEXT_SIZE];
  // The limit holds for typing only; a longer name already in the list is still shown whole.
  SendDlgItemMessageA(dialog, CLASS_NAME_EDIT_ID, EM_LIMITTEXT, CLASS_NAME_LIMIT, 0);
  GetListCellText(list, row, 0, cell, sizeof cell);
  SetDlgItemTextA(dialog, CLASS_NAME_EDIT_ID, cell);
  for (int i = 0; i < pairs; ++i) {
    // Pair 0 takes columns 1 and 2 into edits 1380 and 1400, pair 1 columns 3 and 4 into 1381 and
    // 1401. The two id ranges lie 20 apart, so pairs must not exceed 20.
    GetListCellText(list, row, 2 * i + 1, cell, sizeof cell);
    SetDlgItemTextA(dialog, LOWER_BOUND_EDIT_FIRST + i, cell);
    GetListCellText(list, row, 2 * i + 2, cell, sizeof cell);
    SetDlgItemTextA(dialog, UPPER_BOUND_EDIT_FIRST + i, cell);
  }
}

void FillChannelNameRows(HWND list, unsigned shownChannels) {
  int row = 0;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    // A hidden channel uses up no row: with bits 0 and 2 set, channel 2 lands in row 1 as "2 :
    // name".
    if (!(shownChannels >> channel & 1)) continue;
    char text[LIST_CELL_TEXT_SIZE + 16];
    std::snprintf(text, sizeof text, "%d : %.*s", row + 1, static_cast<int>(sizeof gConfig.Name[channel] - 1),
                  gConfig.Name[channel]);
    SetListCellText(list, row++, 0, text);
  }
}

namespace {

// Appends to a bounded text; what does not fit is dropped.
struct TextSink {
  char* Text;
  int Size;
  // Characters written so far without the NUL; the buffer must already be terminated there, as
  // Append writes nothing for an empty part.
  int Length;
  void Append(const char* part) {
    const int room = Size - 1 - Length;
    int n = static_cast<int>(std::strlen(part));
    if (n > room) n = room;
    if (n <= 0) return;
    std::memcpy(Text + Length, part, n);
    Length += n;
    Text[Length] = 0;
  }
  // The text with &, < and > as their HTML entities.
  void AppendEscaped(const char* part) { Append(EscapeMarkupText(part).c_str()); }
};

constexpr int TRACE_TITLE_LIMIT = 10000;  // a call's trace never holds more points

}  // namespace

void FormatCallListHeader(HWND list, int kind, char* out, unsigned columnMask, int outSize) {
  if (outSize <= 0) return;
  out[0] = 0;
  if (kind != CALL_LIST_HEADER_TEXT && kind != CALL_LIST_HEADER_HTML) return;
  TextSink sink{out, outSize, 0};
  const bool html = kind == CALL_LIST_HEADER_HTML;
  auto appendTitle = [&](const char* title) {
    if (html) {
      sink.Append("<TD>");
      sink.AppendEscaped(title);
      sink.Append("</TD>");
    } else {
      sink.Append(title);
      sink.Append("\t");
    }
  };
  if (html) sink.Append("<TR>");
  char title[LIST_CELL_TEXT_SIZE];
  const int columns = GetListColumnCount(list);
  // Bits above the low eight are ignored, and a mask left at 0 takes every column. With 5, columns
  // 0 and 2 are taken and those from 8 on are left out.
  const unsigned mask = columnMask & 0xFF;
  for (int column = 0; column < columns; ++column) {
    if (mask != 0 && !(column < 8 && (mask >> column & 1))) continue;
    GetListColumnTitle(list, column, title, sizeof title);
    appendTitle(title);
  }
  // Trace titles follow whatever the mask selects; a TraceMaxEntries of 0 or less adds none.
  if (gCallSettings.Flags & CallFlags::TRACE) {
    const int points = gCallSettings.TraceMaxEntries < TRACE_TITLE_LIMIT ? gCallSettings.TraceMaxEntries
                                                                          : TRACE_TITLE_LIMIT;
    for (int point = 0; point < points; ++point) {
      char name[16];
      std::snprintf(name, sizeof name, "t%d", point);
      appendTitle(name);
    }
  }
  if (html) {
    sink.Append("</TR>");
  } else if (sink.Length > 0 && out[sink.Length - 1] == '\t') {
    // Drops the separator behind the last title, which would otherwise read as one more, empty
    // column.
    out[--sink.Length] = 0;
  }
}
