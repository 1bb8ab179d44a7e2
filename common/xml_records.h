// XML records as the rows of a table, for the list views that show them: each record gives
// a row numbered from 1, each element inside it a cell in the column named after it (nested
// elements are looked into). Names and values come out decoded, in the ANSI code page.
#pragma once
#include <string>
#include <vector>

struct XmlTable {
  std::vector<std::string> Titles;  // column 0 is "#"
  struct Row {
    int Record;
    std::vector<std::string> Cells;  // by column; Cells[0] is the record number
  };
  std::vector<Row> Rows;
  std::string Root;  // the root's name (empty with records at the top level)
};

// The records of text: inside its first element (the root), or the top-level elements with
// recordsAtTop. At most maxColumns columns ("#" included); once they are used up, the rest of
// a record is passed over. With onePerValue a value whose cell is already filled starts a new
// row of the same record.
XmlTable ReadXmlTable(const std::string& text, int maxColumns, bool onePerValue, bool recordsAtTop);

// The cells of one record element as ReadXmlTable gives them, with titles the columns that
// exist (grown by the new ones, at most maxColumns); cells by column, Cells[0] left empty.
std::vector<std::string> ReadXmlRecordCells(const std::string& record, std::vector<std::string>* titles,
                                            int maxColumns);
