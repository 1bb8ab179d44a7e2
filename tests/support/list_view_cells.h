// Reads and fills report-view list views in tests: column titles, cells, rows.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/list_views.h"

inline int ListRowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

inline std::vector<std::string> ListColumnTitles(HWND list) {
  std::vector<std::string> titles;
  for (int column = 0; column < GetListColumnCount(list); ++column) {
    char title[256] = "";
    LVCOLUMNA item{};
    item.mask = LVCF_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&item));
    titles.push_back(title);
  }
  return titles;
}

inline std::string ListCell(HWND list, int row, int column) {
  char text[4096];
  GetListCellText(list, row, column, text, sizeof text);
  return text;
}

// The cells of one row, column by column.
inline std::vector<std::string> ListRowCells(HWND list, int row) {
  std::vector<std::string> cells;
  for (int column = 0; column < GetListColumnCount(list); ++column) cells.push_back(ListCell(list, row, column));
  return cells;
}

// The cells of one column, row by row.
inline std::vector<std::string> ListColumnCells(HWND list, int column) {
  std::vector<std::string> cells;
  for (int row = 0; row < ListRowCount(list); ++row) cells.push_back(ListCell(list, row, column));
  return cells;
}

// Appends a row: column 0 and then the further cells; returns its index.
inline int AppendListRow(HWND list, const std::vector<std::string>& cells) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = ListRowCount(list);
  item.pszText = const_cast<char*>(cells[0].c_str());
  const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t column = 1; column < cells.size(); ++column)
    SetListCellText(list, row, static_cast<int>(column), cells[column].c_str());
  return row;
}
