/*
 * Puts parsed XML tables and the lines of text blocks into Win32 controls. ReadXmlTable and
 * ReadXmlRecordCells do the parsing; the code here turns titles into columns and cells into item
 * texts. A whole fill starts from an emptied list, while a single-row update starts from the
 * columns the list already has.
 */
#include "common/xml_list_views.h"

#include <commctrl.h>

#include <vector>

#include "common/list_views.h"
#include "common/text_blocks.h"
#include "common/xml_records.h"

void FillListViewFromXml(HWND list, const std::string& text, std::string* root, int maxColumns, bool onePerValue,
                         bool recordsAtTop) {
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // Deletes column 0 until the message fails, as the columns behind it move down each time.
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const XmlTable table = ReadXmlTable(text, maxColumns, onePerValue, recordsAtTop);
  if (root) *root = table.Root;
  for (size_t c = 0; c < table.Titles.size(); ++c)
    InsertListViewColumn(list, static_cast<int>(c), table.Titles[c].c_str(), c == 0 ? 20 : 50);
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const XmlTable::Row& row = table.Rows[r];
    InsertListViewRow(list, static_cast<int>(r), row.Cells[0].c_str());
    // Cell 0 went in with the row, and a new row needs no call for empty cells.
    for (size_t c = 1; c < row.Cells.size(); ++c)
      if (!row.Cells[c].empty()) SetListCellText(list, static_cast<int>(r), static_cast<int>(c), row.Cells[c].c_str());
  }
}

int FillListRowFromXml(HWND list, int row, const std::string& record, int maxColumns) {
  std::vector<std::string> titles = ReadListColumnTitles(list);
  // Counted before parsing, which appends to titles: with 3 columns and 5 titles afterwards,
  // columns 3 and 4 are inserted.
  const size_t existing = titles.size();
  if (existing == 0) return 0;
  const std::vector<std::string> cells = ReadXmlRecordCells(record, &titles, maxColumns);
  for (size_t c = existing; c < titles.size(); ++c) InsertListViewColumn(list, static_cast<int>(c), titles[c].c_str(), 60);
  // Empty cells are written too, so that nothing of the row's earlier record stays; column 0 is
  // left alone.
  for (size_t c = 1; c < cells.size(); ++c) SetListCellText(list, row, static_cast<int>(c), cells[c].c_str());
  return 1;
}

void FillListFromTextBlock(HWND dialog, int comboId, HMENU menu, int firstId, const char* text) {
  if (!text) return;
  int id = firstId;
  for (const std::string& line : ReadTextBlockLines(text)) {
    if (dialog) SendDlgItemMessageA(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (menu) AppendMenuA(menu, MF_STRING, id++, line.c_str());
  }
}

void ShowTextBlockAsList(HWND window, const char* text) {
  if (!text) return;
  SetWindowTextA(window, JoinTextBlockLines(text, ", ").c_str());
}
