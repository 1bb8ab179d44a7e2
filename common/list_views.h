// Helpers over report-view list views with text items and subitems.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Texts read from cells are at most 2048 characters; numbers are "%i" integers.
constexpr int LIST_CELL_TEXT_SIZE = 2049;

int GetListColumnCount(HWND list);

// Empty when the cell does not exist; text holds size bytes.
void GetListCellText(HWND list, int row, int column, char* text, int size);
void SetListCellText(HWND list, int row, int column, const char* text);

// The column's title, cut to size - 1 characters; empty and false when there is no such
// column.
bool GetListColumnTitle(HWND list, int column, char* text, int size);

// The cells of one row, each cut to cellSize - 1 characters, and the titles of every
// column, each cut to titleSize - 1 characters.
constexpr int LIST_TITLE_TEXT_SIZE = 256;
std::vector<std::string> ReadListRowCells(HWND list, int row, int cellSize = LIST_CELL_TEXT_SIZE);
std::vector<std::string> ReadListColumnTitles(HWND list, int titleSize = LIST_TITLE_TEXT_SIZE);

// The cell's number ("%i"; 0 for an empty or non-numeric cell) plus amount, written back.
void AddToListCellNumber(HWND list, int row, int column, int amount);
int GetListCellNumber(HWND list, int row, int column);

// The first row whose column-0 text equals the text (case-sensitive), else -1.
int FindListViewItem(HWND list, const char* text);

// The first column whose header equals the text, else minus the number of columns.
int FindListViewColumn(HWND list, const char* header);

// As FindListViewColumn from column 1 on; -1 when there is none.
int FindDataColumn(HWND list, const char* header);

// A text column of the width at index (its subitem index too); a row with its first cell text.
void InsertListViewColumn(HWND list, int index, const char* title, int width);
void InsertListViewRow(HWND list, int row, const char* text);

// Inserts a row with the text at row + 1 of the dialog's list view 1145; returns row + 1.
int InsertListRow(HWND dialog, int row, const char* text);

void AutoSizeListViewColumns(HWND list);

// Scrolls by (row - top row) x the height of row 0, so that the row becomes the top row.
void ScrollListViewToItem(HWND list, int row);
void ScrollListViewToRow(HWND list, int row);
