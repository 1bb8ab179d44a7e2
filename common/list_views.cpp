#include "common/list_views.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "common/xml_text.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

constexpr int CALL_CLASS_LIST_ID = 1145;
constexpr int NUMBER_CELL_SIZE = 64;

int GetListColumnCount(HWND list) {
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  int count = 0;
  while (SendMessageA(list, LVM_GETCOLUMNA, count, reinterpret_cast<LPARAM>(&column))) ++count;
  return count;
}

void GetListCellText(HWND list, int row, int column, char* text, int size) {
  if (size <= 0) return;
  text[0] = 0;
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = size;
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  text[size - 1] = 0;
}

bool GetListColumnTitle(HWND list, int column, char* text, int size) {
  if (size <= 0) return false;
  text[0] = 0;
  LVCOLUMNA header{};
  header.mask = LVCF_TEXT;
  header.pszText = text;
  header.cchTextMax = size;
  const bool found = SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&header)) != 0;
  text[found ? size - 1 : 0] = 0;
  return found;
}

std::vector<std::string> ReadListRowCells(HWND list, int row, int cellSize) {
  std::vector<std::string> cells;
  if (cellSize <= 0) return cells;
  const int columns = GetListColumnCount(list);
  std::vector<char> cell(cellSize);
  for (int column = 0; column < columns; ++column) {
    GetListCellText(list, row, column, cell.data(), cellSize);
    cells.emplace_back(cell.data());
  }
  return cells;
}

std::vector<std::string> ReadListColumnTitles(HWND list, int titleSize) {
  std::vector<std::string> titles;
  if (titleSize <= 0) return titles;
  const int columns = GetListColumnCount(list);
  std::vector<char> title(titleSize);
  for (int column = 0; column < columns; ++column) {
    GetListColumnTitle(list, column, title.data(), titleSize);
    titles.emplace_back(title.data());
  }
  return titles;
}

void SetListCellText(HWND list, int row, int column, const char* text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

int GetListCellNumber(HWND list, int row, int column) {
  char text[NUMBER_CELL_SIZE];
  GetListCellText(list, row, column, text, sizeof text);
  int value = 0;
  std::sscanf(text, "%i", &value);
  return value;
}

void AddToListCellNumber(HWND list, int row, int column, int amount) {
  char text[NUMBER_CELL_SIZE];
  std::snprintf(text, sizeof text, "%i", GetListCellNumber(list, row, column) + amount);
  SetListCellText(list, row, column, text);
}

int FindListViewItem(HWND list, const char* text) {
  char cell[LIST_CELL_TEXT_SIZE];
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    GetListCellText(list, row, 0, cell, sizeof cell);
    if (std::strcmp(cell, text) == 0) return row;
  }
  return -1;
}

static int FindColumnFrom(HWND list, const char* header, int first) {
  char title[LIST_CELL_TEXT_SIZE];
  int index = first;
  for (;; ++index) {
    if (!GetListColumnTitle(list, index, title, sizeof title)) break;
    if (std::strcmp(title, header) == 0) return index;
  }
  return -index;  // minus the number of columns
}

int FindListViewColumn(HWND list, const char* header) { return FindColumnFrom(list, header, 0); }

int FindDataColumn(HWND list, const char* header) {
  const int column = FindColumnFrom(list, header, 1);
  return column > 0 ? column : -1;
}

int InsertListRow(HWND dialog, int row, const char* text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row + 1;
  item.pszText = const_cast<char*>(text);
  SendDlgItemMessageA(dialog, CALL_CLASS_LIST_ID, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return row + 1;
}

void AutoSizeListViewColumns(HWND list) {
  const int columns = GetListColumnCount(list);
  for (int column = 0; column < columns; ++column) {
    SendMessageA(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  }
}

void ScrollListViewToRow(HWND list, int row) {
  RECT rect{};
  rect.left = LVIR_BOUNDS;
  if (!SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect))) return;
  const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  SendMessageA(list, LVM_SCROLL, 0, (row - top) * (rect.bottom - rect.top));
}

void ScrollListViewToItem(HWND list, int row) { ScrollListViewToRow(list, row); }

void FillChannelNameRows(HWND list, unsigned shownChannels) {
  int row = 0;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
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
  const unsigned mask = columnMask & 0xFF;
  for (int column = 0; column < columns; ++column) {
    if (mask != 0 && !(column < 8 && (mask >> column & 1))) continue;
    GetListColumnTitle(list, column, title, sizeof title);
    appendTitle(title);
  }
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
    out[--sink.Length] = 0;
  }
}
