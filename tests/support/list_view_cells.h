// Reads and fills report-view list views in tests: cells, rows and columns (the column
// titles are ReadListColumnTitles).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/list_views.h"

inline int ListRowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// Cells are read whole up to 4095 characters, beyond what the program itself reads.
constexpr int TEST_CELL_TEXT_SIZE = 4096;

inline std::string ListCell(HWND list, int row, int column) {
  char text[TEST_CELL_TEXT_SIZE];
  GetListCellText(list, row, column, text, sizeof text);
  return text;
}

// The cells of one row, column by column.
inline std::vector<std::string> ListRowCells(HWND list, int row) {
  return ReadListRowCells(list, row, TEST_CELL_TEXT_SIZE);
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
