/*
 * Runs the list view helpers against real controls: finding items and columns, reading and writing
 * cells, sizing, scrolling, inserting rows and building header text. A test makes a list with
 * AddList, fills it with AppendListRow and reads the cells back with ListCell. A second fixture
 * adds a nine-column list and saves the global call settings, because the header text also depends
 * on them. Control ids matter where a helper gets the parent window instead of the list.
 */
#include "analysis/call_lists.h"
#include "common/list_views.h"

#include <cstring>
#include <string>
#include <vector>

#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/text/list_view_fixture.h"

using ListViews = ListViewWindowTest;
using Texts = std::vector<std::string>;

TEST_F(ListViews, FindItemMatchesColumnZeroExactly) {
  HWND list = AddList(1145, {"class", "count"});
  AppendListRow(list, {"Pip", "3"});
  AppendListRow(list, {"pip", "Nyc"});
  AppendListRow(list, {"Pip_Nyc", "1"});
  EXPECT_EQ(FindListViewItem(list, "pip"), 1);
  EXPECT_EQ(FindListViewItem(list, "Pip"), 0);
  EXPECT_EQ(FindListViewItem(list, "Nyc"), -1);  // only column 0 counts
  // "Pi" begins two of the items, but a partial match does not count.
  EXPECT_EQ(FindListViewItem(list, "Pi"), -1);
  EXPECT_EQ(FindListViewItem(list, ""), -1);
}

TEST_F(ListViews, FindColumnAndDataColumn) {
  HWND list = AddList(1162, {"time", "file", "Pip", "Nyc", "n"});
  EXPECT_EQ(FindListViewColumn(list, "Pip"), 2);
  EXPECT_EQ(FindListViewColumn(list, "time"), 0);
  // A miss gives the negated number of columns, here -5. In a list without columns that is 0, the
  // same value as a hit in column 0.
  EXPECT_EQ(FindListViewColumn(list, "pip"), -5);
  EXPECT_EQ(FindListViewColumn(list, ""), -5);  // callers count columns this way
  EXPECT_EQ(GetListColumnCount(list), 5);
  EXPECT_EQ(FindDataColumn(list, "n"), 4);
  EXPECT_EQ(FindDataColumn(list, "time"), -1);  // column 0 is never a data column
  EXPECT_EQ(FindDataColumn(list, "x"), -1);
  HWND empty = AddList(1163, {});
  EXPECT_EQ(FindListViewColumn(empty, "n"), 0);
  EXPECT_EQ(FindDataColumn(empty, "n"), -1);
}

TEST_F(ListViews, CellNumbersAreReadAndWrittenAsIntegers) {
  HWND list = AddList(1146, {"class", "count", "file"});
  AppendListRow(list, {"Pip", "41", ""});
  AddToListCellNumber(list, 0, 1, 1);
  EXPECT_EQ(ListCell(list, 0, 1), "42");
  AddToListCellNumber(list, 0, 2, 1);  // an empty cell counts as 0
  EXPECT_EQ(ListCell(list, 0, 2), "1");
  // "Pip" holds no number and reads as 0, just like a missing row.
  EXPECT_EQ(GetListCellNumber(list, 0, 0), 0);
  EXPECT_EQ(GetListCellNumber(list, 5, 1), 0);  // no such row
  char text[4];
  GetListCellText(list, 0, 1, text, sizeof text);
  EXPECT_STREQ(text, "42");
  SetListCellText(list, 0, 0, "a long class name");
  GetListCellText(list, 0, 0, text, sizeof text);
  // Four bytes hold three characters and the terminating zero.
  EXPECT_STREQ(text, "a l");
}

// Titles and cells are cut to their buffers; a missing column or row reads as empty.
TEST_F(ListViews, TitlesAndRowCellsAreCutToTheirBuffers) {
  const std::string longTitle(300, 't');
  HWND list = AddList(1147, {"class", "start frequency", longTitle.c_str()});
  AppendListRow(list, {"Pip", "45,5", "x"});

  char title[8];
  // The marks ensure that a terminating zero found later was written by the call.
  std::memset(title, '#', sizeof title);
  EXPECT_TRUE(GetListColumnTitle(list, 1, title, sizeof title));
  EXPECT_STREQ(title, "start f");
  std::memset(title, '#', sizeof title);
  // Column 3 does not exist: the call reports failure and still empties the buffer, so old text
  // can't be taken for a title.
  EXPECT_FALSE(GetListColumnTitle(list, 3, title, sizeof title));
  EXPECT_STREQ(title, "");
  // Size 0 leaves no room even for the terminating zero.
  EXPECT_FALSE(GetListColumnTitle(list, 0, title, 0));

  // Without a size, titles are cut at 255 characters, so the title of 300 loses 45. Size 4 leaves
  // three characters.
  EXPECT_EQ(ReadListColumnTitles(list), (Texts{"class", "start frequency", std::string(255, 't')}));
  EXPECT_EQ(ReadListColumnTitles(list, 4), (Texts{"cla", "sta", "ttt"}));
  EXPECT_EQ(ReadListRowCells(list, 0), (Texts{"Pip", "45,5", "x"}));
  EXPECT_EQ(ReadListRowCells(list, 0, 3), (Texts{"Pi", "45", "x"}));
  // The number of cells follows the columns, so a missing row gives three empty texts and not an
  // empty vector.
  EXPECT_EQ(ReadListRowCells(list, 1), (Texts{"", "", ""}));  // no such row
  EXPECT_TRUE(ReadListColumnTitles(AddList(1148, {})).empty());
}

TEST_F(ListViews, InsertListRowGoesBehindTheGivenRowOfList1145) {
  HWND list = AddList(1145, {"class"});
  AppendListRow(list, {"A"});
  AppendListRow(list, {"B"});
  // The helper gets the parent window and finds the list by its id 1145. It returns the index of
  // the new row, one more than the given row.
  EXPECT_EQ(InsertListRow(window_, 0, "new"), 1);
  ASSERT_EQ(ListRowCount(list), 3);
  EXPECT_EQ(ListCell(list, 0, 0), "A");
  EXPECT_EQ(ListCell(list, 1, 0), "new");
  EXPECT_EQ(ListCell(list, 2, 0), "B");
  EXPECT_EQ(InsertListRow(window_, 2, "last"), 3);
  EXPECT_EQ(ListCell(list, 3, 0), "last");
}

TEST_F(ListViews, AutoSizeFitsContentAndHeader) {
  HWND list = AddList(1146, {"a header title that is long", "x"});
  AppendListRow(list, {"a", "content much wider than its header title"});
  AutoSizeListViewColumns(list);
  for (int column = 0; column < 2; ++column) {
    // LVM_GETSTRINGWIDTHA measures the bare text without padding, so a column may be wider than
    // that but not narrower. Column 0 is ruled by its header, column 1 by its cell.
    const int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
    const int needed = static_cast<int>(SendMessageA(
        list, LVM_GETSTRINGWIDTHA, 0,
        reinterpret_cast<LPARAM>(column == 0 ? "a header title that is long" : "content much wider than its header title")));
    EXPECT_GE(width, needed) << column;
  }
}

TEST_F(ListViews, ScrollMakesTheRowTheTopRow) {
  HWND list = AddList(1162, {"row"}, 150);
  char text[8];
  for (int i = 0; i < 100; ++i) {
    wsprintfA(text, "%d", i);
    AppendListRow(list, {text});
  }
  const int perPage = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // With 2 to 49 rows on a page, rows 5 and 30 of 100 can become the top row while row 99 can't.
  // The low list height of 150 serves this.
  ASSERT_GT(perPage, 1);
  ASSERT_LT(perPage, 50);
  ScrollListViewToRow(list, 30);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 30);
  ScrollListViewToItem(list, 5);
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 5);
  ScrollListViewToRow(list, 99);  // the last page stays full
  // With 20 rows on a page, for example, row 80 would be on top.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 100 - perPage);
  HWND empty = AddList(1163, {"row"});
  ScrollListViewToRow(empty, 3);
  EXPECT_EQ(SendMessageA(empty, LVM_GETTOPINDEX, 0, 0), 0);
}

class CallListHeader : public ListViewWindowTest {
 protected:
  void SetUp() override {
    // The base creates window_, which AddList needs as the parent.
    ListViewWindowTest::SetUp();
    saved_ = gCallSettings;
    // Trace titles are off by default; the tests that want them set the TRACE flag themselves.
    gCallSettings.Flags = 0;
    gCallSettings.TraceMaxEntries = 3;
    // Nine columns are one more than the mask has bits, so "f8" shows what happens beyond the
    // mask.
    list_ = AddList(1145, {"time", "file", "Pip", "Nyc", "n", "f5", "f6", "f7", "f8"});
  }
  void TearDown() override {
    gCallSettings = saved_;
    ListViewWindowTest::TearDown();
  }
  // Kind 0 gives titles separated by tabs, kind 1 an HTML table row, and other kinds an empty
  // text.
  std::string Header(int kind, unsigned mask) {
    char out[512];
    FormatCallListHeader(list_, kind, out, mask, sizeof out);
    return out;
  }
  CallSettings saved_{};
  HWND list_ = nullptr;
};

TEST_F(CallListHeader, TextAndHtmlWithMasks) {
  EXPECT_EQ(Header(0, 0), "time\tfile\tPip\tNyc\tn\tf5\tf6\tf7\tf8");
  // 5 is binary 101: bits 0 and 2 pick columns 0 and 2.
  EXPECT_EQ(Header(0, 5), "time\tPip");
  EXPECT_EQ(Header(0, 0x80), "f7");     // columns from 8 on only with mask 0
  EXPECT_EQ(Header(0, 0x100), Header(0, 0));  // the mask has eight bits
  EXPECT_EQ(Header(1, 5), "<TR><TD>time</TD><TD>Pip</TD></TR>");
  EXPECT_EQ(Header(2, 0), "");
  EXPECT_EQ(Header(-1, 0), "");
}

TEST_F(CallListHeader, TraceTitles) {
  gCallSettings.Flags = static_cast<int32_t>(CallFlags::TRACE);
  // Trace titles follow the picked columns and are not subject to the mask. Mask 3 picks two
  // columns, and three entries add t0 to t2.
  EXPECT_EQ(Header(0, 3), "time\tfile\tt0\tt1\tt2");
  EXPECT_EQ(Header(1, 1), "<TR><TD>time</TD><TD>t0</TD><TD>t1</TD><TD>t2</TD></TR>");
  gCallSettings.TraceMaxEntries = 0;
  EXPECT_EQ(Header(0, 1), "time");
  // A value from a damaged configuration file lists no more titles than a trace holds.
  gCallSettings.TraceMaxEntries = 2000000000;
  // Titles t0 to t9999 with their tabs take 30 + 360 + 4500 + 54000 = 58890 bytes. They fit with
  // room to spare, so the list ends because of the limit on entries and not because of the buffer.
  static char big[200000];
  FormatCallListHeader(list_, 0, big, 1, sizeof big);
  const std::string header = big;
  EXPECT_EQ(header.substr(header.size() - 6), "\tt9999");
}

// Titles such as class names go into HTML as text: & < > become entities; text keeps them.
TEST_F(CallListHeader, HtmlTitlesAreEscaped) {
  HWND list = AddList(1146, {"Pip&Nyc <1>", "n"});
  char out[256];
  FormatCallListHeader(list, 1, out, 0, sizeof out);
  EXPECT_STREQ(out, "<TR><TD>Pip&amp;Nyc &lt;1&gt;</TD><TD>n</TD></TR>");
  FormatCallListHeader(list, 0, out, 0, sizeof out);
  EXPECT_STREQ(out, "Pip&Nyc <1>\tn");
}

TEST_F(CallListHeader, LongHeadersAreCutAtTheBuffer) {
  gCallSettings.Flags = static_cast<int32_t>(CallFlags::TRACE);
  gCallSettings.TraceMaxEntries = 10000;
  // The call is told of 64 bytes; the 16 behind them are guards that must keep their marks.
  char out[64 + 16];
  std::memset(out, '#', sizeof out);
  FormatCallListHeader(list_, 1, out, 0, 64);
  EXPECT_EQ(std::strlen(out), 63u);
  EXPECT_EQ(std::strncmp(out, "<TR><TD>time</TD>", 17), 0);
  for (size_t i = 64; i < sizeof out; ++i) EXPECT_EQ(out[i], '#');
}

TEST_F(ListViews, ChannelNameRowsCountRowsNotChannels) {
  char saved[3][2049];
  const int channels[3] = {1, 4, 7};
  // The ListViews fixture does not restore gConfig, so the test saves the three names it changes
  // and writes them back at its end. It copies whole fields because a name need not have a
  // terminating zero.
  for (int i = 0; i < 3; ++i) std::memcpy(saved[i], gConfig.Name[channels[i]], sizeof saved[i]);
  std::strcpy(gConfig.Name[1], "left");
  std::strcpy(gConfig.Name[4], "right");
  std::memset(gConfig.Name[7], 'z', sizeof gConfig.Name[7]);  // no end inside the field
  HWND list = AddList(1145, {"channel", "value"});
  for (int i = 0; i < 4; ++i) AppendListRow(list, {"old", "v"});
  // Bits 1, 4 and 7 are set. Rows and the printed numbers follow the order of the set bits, so
  // channel 4 lands in row 1 as "2 : right". The fourth row has no channel left and keeps its
  // text, and column 1 is not touched.
  FillChannelNameRows(list, 1u << 1 | 1u << 4 | 1u << 7);
  EXPECT_EQ(ListCell(list, 0, 0), "1 : left");
  EXPECT_EQ(ListCell(list, 1, 0), "2 : right");
  EXPECT_EQ(ListCell(list, 2, 0), "3 : " + std::string(2048, 'z'));
  EXPECT_EQ(ListCell(list, 3, 0), "old");
  EXPECT_EQ(ListCell(list, 0, 1), "v");
  for (int i = 0; i < 3; ++i) std::memcpy(gConfig.Name[channels[i]], saved[i], sizeof saved[i]);
}
