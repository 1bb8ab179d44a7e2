/*
 * Turns XML elements into table rows by a recursive walk: an element whose value holds a tag is
 * entered, one with plain text becomes a cell. Titles grow as new names turn up, so a later record
 * can add columns that earlier rows lack; the rows are brought to full width at the end. The
 * offset sums rely on bare tags, exactly the name between its brackets.
 */
#include "common/xml_records.h"

#include "common/xml_text.h"

namespace {

// A value's cell text: 255 characters less its start tag, as the lists show it.
constexpr size_t CELL_LIMIT = 255;

// Finds the name's column or appends one. With maxColumns titles in place a new name gives -1,
// while known names still find their column.
int ColumnOf(std::vector<std::string>* titles, const std::string& name, int maxColumns) {
  for (size_t c = 1; c < titles->size(); ++c)
    if ((*titles)[c] == name) return static_cast<int>(c);
  if (static_cast<int>(titles->size()) >= maxColumns) return -1;
  titles->push_back(name);
  return static_cast<int>(titles->size()) - 1;
}

// Walks the elements of text[from, to); each plain value goes to put(column, value). False when
// the columns ran out.
template <typename Put>
bool WalkElements(const std::string& text, size_t from, size_t to, std::vector<std::string>* titles, int maxColumns,
                  Put put) {
  for (;;) {
    std::string name, value;
    size_t start = 0, end = 0;
    // An element whose end tag is not found in the range ends this level like the end of the text.
    if (!FindFirstXmlElement(text, from, to, &name, &start, &end, &value)) return true;
    // In escaped text this character is "&lt;", so a raw one is taken for nested elements.
    if (value.find('<') != std::string::npos) {
      // Just behind the start tag: a four-letter name at 10 gives 10 + 4 + 2 = 16.
      const size_t inner = start + name.size() + 2;
      if (!WalkElements(text, inner, inner + value.size(), titles, maxColumns, put)) return false;
    } else {
      const int column = ColumnOf(titles, DecodeXmlText(name), maxColumns);
      if (column < 0) return false;
      std::string cell = DecodeXmlText(value);
      // A four-letter name leaves 255 - 4 - 2 = 249 bytes. The comparison keeps the unsigned
      // subtraction from wrapping for very long names.
      const size_t limit = CELL_LIMIT > name.size() + 2 ? CELL_LIMIT - name.size() - 2 : 0;
      if (cell.size() > limit) cell.resize(limit);
      put(column, cell);
    }
    from = end;
  }
}

}  // namespace

XmlTable ReadXmlTable(const std::string& text, int maxColumns, bool onePerValue, bool recordsAtTop) {
  XmlTable table;
  table.Titles.push_back("#");
  size_t from = 0, to = text.size();
  if (!recordsAtTop) {
    std::string root;
    size_t start = 0, end = 0;
    if (!FindFirstXmlElement(text, 0, to, &root, &start, &end, nullptr)) return table;
    table.Root = DecodeXmlText(root);
    from = start + root.size() + 2;
    // The end tag is the name and three more characters long.
    to = end - root.size() - 3;
  }
  int number = 0;
  for (;;) {
    std::string name;
    size_t start = 0, end = 0;
    if (!FindFirstXmlElement(text, from, to, &name, &start, &end, nullptr)) break;
    ++number;
    table.Rows.push_back({number, {std::to_string(number)}});
    // The walk stops at the first new name without a free column; the record's later values are
    // dropped even where their columns exist.
    WalkElements(text, start + name.size() + 2, end - name.size() - 3, &table.Titles, maxColumns,
                 [&](int column, const std::string& cell) {
                   // Looked up on each call, because push_back may move the rows.
                   XmlTable::Row* row = &table.Rows.back();
                   // A second value for column 3 opens another row with the same number; without
                   // onePerValue it replaces the first.
                   if (onePerValue && static_cast<int>(row->Cells.size()) > column && !row->Cells[column].empty()) {
                     table.Rows.push_back({number, {std::to_string(number)}});
                     row = &table.Rows.back();
                   }
                   if (static_cast<int>(row->Cells.size()) <= column) row->Cells.resize(column + 1);
                   row->Cells[column] = cell;
                 });
    from = end;
  }
  for (XmlTable::Row& row : table.Rows) row.Cells.resize(table.Titles.size());
  return table;
}

std::vector<std::string> ReadXmlRecordCells(const std::string& record, std::vector<std::string>* titles,
                                            int maxColumns) {
  std::vector<std::string> cells;
  std::string name;
  size_t start = 0, end = 0;
  if (titles->empty()) titles->push_back("#");
  if (FindFirstXmlElement(record, 0, record.size(), &name, &start, &end, nullptr))
    WalkElements(record, start + name.size() + 2, end - name.size() - 3, titles, maxColumns,
                 [&](int column, const std::string& cell) {
                   if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
                   cells[column] = cell;
                 });
  // As wide as the titles, so that a caller going through the cells also meets the columns this
  // record does not fill.
  cells.resize(titles->size());
  return cells;
}
