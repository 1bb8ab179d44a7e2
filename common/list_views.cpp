/*
 * Wraps list view messages so that callers deal in rows, columns and texts. The control holds all
 * the data: nothing is cached here, and counters live as digits in its cells. Reading a whole row
 * or all titles first counts the columns by probing, then fetches the texts one by one through the
 * single-cell and single-title functions. The searches walk the same way and compare whole texts.
 */
#include "common/list_views.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>


constexpr int CALL_CLASS_LIST_ID = 1145;
constexpr int NUMBER_CELL_SIZE = 64;

// Asks for columns 0, 1, 2 and so on until the control refuses one; that index is the count. Only
// the width is requested, so no text buffer is needed.
int GetListColumnCount(HWND list) {
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  int count = 0;
  while (SendMessageA(list, LVM_GETCOLUMNA, count, reinterpret_cast<LPARAM>(&column))) ++count;
  return count;
}

void GetListCellText(HWND list, int row, int column, char* text, int size) {
  if (size <= 0) return;
  // Emptied first, so that a message that writes nothing leaves an empty text.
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
  // On failure the NUL goes to the front and discards whatever the buffer holds.
  text[found ? size - 1 : 0] = 0;
  return found;
}

std::vector<std::string> ReadListRowCells(HWND list, int row, int cellSize) {
  std::vector<std::string> cells;
  // Must come before the buffer is made: a negative size would convert to a huge unsigned one.
  if (cellSize <= 0) return cells;
  const int columns = GetListColumnCount(list);
  // One buffer serves every column, because each cell is copied into its own string before the
  // next is read.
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
  // The structure also serves for reading, hence its non-const pointer; setting a text does not
  // write through it.
  item.pszText = const_cast<char*>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

int GetListCellNumber(HWND list, int row, int column) {
  char text[NUMBER_CELL_SIZE];
  GetListCellText(list, row, column, text, sizeof text);
  // Stays 0 when sscanf finds no number. "%i" also takes prefixes: "0x10" reads as 16 and "010" as
  // 8.
  int value = 0;
  std::sscanf(text, "%i", &value);
  return value;
}

void AddToListCellNumber(HWND list, int row, int column, int amount) {
  char text[NUMBER_CELL_SIZE];
  // A cell "7" with amount -2 becomes "5"; an empty cell becomes the amount itself.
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
  // Starting from 0 in a list view of three columns, the loop stops at index 3 and gives -3.
  return -index;  // minus the number of columns
}

int FindListViewColumn(HWND list, const char* header) { return FindColumnFrom(list, header, 0); }

int FindDataColumn(HWND list, const char* header) {
  const int column = FindColumnFrom(list, header, 1);
  // A hit is at least 1 because the search starts there, so 0 or less means no match.
  return column > 0 ? column : -1;
}

void InsertListViewColumn(HWND list, int index, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = const_cast<char*>(title);
  column.cx = width;
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

void InsertListViewRow(HWND list, int row, const char* text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<char*>(text);
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// The result can be passed in again to add the next row below: -1 inserts at the top and returns
// 0, then 0 inserts at 1. It is computed from row, not taken from the control's answer.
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
    // This width fits both the cells and the header; on the last column it fills the remaining
    // width of the control.
    SendMessageA(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  }
}

void ScrollListViewToRow(HWND list, int row) {
  RECT rect{};
  // The message reads the wanted part of the item from left before it overwrites the rectangle, so
  // this must be set first. Without a row 0 it fails and nothing scrolls.
  rect.left = LVIR_BOUNDS;
  if (!SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect))) return;
  const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  // Report view scrolls vertically in pixels: row 10 with top row 4 and a height of 17 gives 102.
  // A row above the top gives a negative distance and scrolls up.
  SendMessageA(list, LVM_SCROLL, 0, (row - top) * (rect.bottom - rect.top));
}

void ScrollListViewToItem(HWND list, int row) { ScrollListViewToRow(list, row); }
