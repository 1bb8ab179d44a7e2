// The summary of a call log row from its class counts: the most frequent class, and with
// the rules for European bats the bat activity, species-group rules, ProBat groups and
// species, built from a row as the call log list holds it.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/call_log_summary.h"

namespace {

using Counts = std::vector<std::pair<std::string, int>>;
using Cells = std::map<std::string, std::string>;

// Serves both to build the columns and to pick the summary cells out of a finished row. It
// includes "maxclass", which exists with and without the rules.
const char* const SUMMARY_TITLES[] = {"bat activity", "ProBat 1",  "# ProBat 1", "ProBat 2",
                                      "# ProBat 2",   "species 1", "# species 1", "species 2",
                                      "# species 2",  "species 3", "# species 3", "maxclass"};

// Titles and texts run in parallel: the same index means the same column.
struct Built {
  std::vector<std::string> titles;
  std::vector<std::string> texts;
};

// A call log row: the fixed columns, the summary columns with the rules, "maxclass", "n",
// "?" and one column per class; a count of -1 leaves its cell empty.
Built BuildRow(bool rules, int n, int q, const Counts& classes) {
  Built row;
  auto add = [&row](const std::string& title, const std::string& text) {
    row.titles.push_back(title);
    row.texts.push_back(text);
  };
  add("timestamp", "06/01/25 22:59:58");
  add("filename", "a.wav");
  add("duration", "");
  // "maxclass" is skipped in this loop because it is added below in both modes; otherwise a row
  // with rules would have the column twice.
  if (rules)
    for (const char* title : SUMMARY_TITLES)
      if (std::string(title) != "maxclass") add(title, "");
  add("maxclass", "");
  add("n", std::to_string(n));
  add("?", std::to_string(q));
  // An empty cell and a cell with "0" are different inputs that should both count as nothing, so
  // the cases use -1 as well as 0.
  for (const auto& [title, count] : classes) add(title, count < 0 ? "" : std::to_string(count));
  return row;
}

Cells SummaryOf(const Built& row) {
  Cells cells;
  // Empty cells are left out, so comparing the map with the expected one also finds summary cells
  // that were filled but should not be.
  for (size_t i = 0; i < row.titles.size(); ++i)
    for (const char* title : SUMMARY_TITLES)
      if (row.titles[i] == title && !row.texts[i].empty()) cells[title] = row.texts[i];
  return cells;
}

struct Case {
  const char* name;
  bool rules;
  int n;
  int q;
  Counts classes;
  Cells expected;  // the summary cells that are not empty
};

// Noise is decided first and needs more than nine tenths unknown: 9 of 10 is still a bat, while 10
// of 11 and 11 of 12 are noise, even with a call counted as Test. A row without calls is noise
// too. Without the rules the unknown share does not matter, and Pip with 1 call wins against 11
// unknown.
TEST(CallLogSummary, CountsGiveTheirSummaryCells) {
  // With the rules, "maxclass" need not be the largest count. Enil wins with 3 against Eser 5 as
  // long as Nycmi is 0, and Pnat wins with 6 against Eser 9 because 6 reaches three times the 2 of
  // PpPn; with 5 it does not. The group and species columns are ranked separately, so Eser stays
  // species 1 in these rows.
  const Case cases[] = {
      {"all unknown is noise", true, 10, 10, {{"Pip", 0}, {"Nyc", -1}}, {{"bat activity", "noise"}, {"maxclass", "?"}}},
      {"11 of 12 unknown is noise", true, 12, 11, {{"Pip", 1}}, {{"bat activity", "noise"}, {"maxclass", "?"}}},
      {"9 of 10 unknown is not noise",
       true,
       10,
       9,
       {{"Nyc", 1}},
       {{"bat activity", "bat"}, {"maxclass", "Nyc"}, {"ProBat 1", "Nyctaloid"}, {"# ProBat 1", "1"},
        {"species 1", "Nyc"}, {"# species 1", "1"}}},
      {"no calls", true, 0, 0, {{"Pip", 0}}, {{"bat activity", "noise"}, {"maxclass", "?"}}},
      {"without the rules only maxclass", false, 12, 11, {{"Pip", 1}}, {{"maxclass", "Pip"}}},
      {"without the rules nothing counted", false, 3, 3, {{"Pip", 0}}, {}},
      {"tie goes to the left column", false, 6, 0, {{"Myo", 3}, {"Eser", 3}}, {{"maxclass", "Myo"}}},
      {"Ppip alone: both divisors 1, count 3",
       true,
       11,
       0,
       {{"Pip", 6}, {"Ppip", 5}, {"PpPn", 0}, {"PpPp", -1}},
       {{"bat activity", "bat"}, {"maxclass", "Ppip"}, {"ProBat 1", "Pipistrelloid"}, {"# ProBat 1", "6"},
        {"species 1", "Ppip"}, {"# species 1", "5"}}},
      {"Ppip 10 with PpPp 5 does not hold",
       true,
       27,
       0,
       {{"Pip", 12}, {"Ppip", 10}, {"PpPn", 0}, {"PpPp", 5}},
       {{"bat activity", "bat"}, {"maxclass", "Pip"}, {"ProBat 1", "Pipistrelloid"}, {"# ProBat 1", "12"},
        {"species 1", "Ppip"}, {"# species 1", "10"}, {"species 2", "PpPp"}, {"# species 2", "5"}}},
      // Without PpPn the Ppip count is taken as 3, and 3 / 2 is below 3.
      {"Ppip 10 with PpPp 2 does not hold either",
       true,
       24,
       0,
       {{"Pip", 12}, {"Ppip", 10}, {"PpPp", 2}},
       {{"bat activity", "bat"}, {"maxclass", "Pip"}, {"ProBat 1", "Pipistrelloid"}, {"# ProBat 1", "12"},
        {"species 1", "Ppip"}, {"# species 1", "10"}, {"species 2", "PpPp"}, {"# species 2", "2"}}},
      {"Ppip 10 with PpPn 2 does not hold",
       true,
       24,
       0,
       {{"Pip", 12}, {"Ppip", 10}, {"PpPn", 2}},
       {{"bat activity", "bat"}, {"maxclass", "Pip"}, {"ProBat 1", "Pipistrelloid"}, {"# ProBat 1", "12"},
        {"species 1", "Ppip"}, {"# species 1", "10"}, {"species 2", "PpPn"}, {"# species 2", "2"}}},
      {"Ppyg overrides Ppip",
       true,
       22,
       0,
       {{"Ppip", 9}, {"PpPn", 1}, {"PpPp", 3}, {"Ppyg", 9}},
       {{"bat activity", "bat"}, {"maxclass", "Ppyg"}, {"species 1", "Ppip"}, {"# species 1", "9"},
        {"species 2", "Ppyg"}, {"# species 2", "9"}, {"species 3", "PpPp"}, {"# species 3", "3"}}},
      {"Pip 10, Nyc 1: no second group",
       true,
       11,
       0,
       {{"Pip", 10}, {"Nyc", 1}},
       {{"bat activity", "bat"}, {"maxclass", "Pip"}, {"ProBat 1", "Pipistrelloid"}, {"# ProBat 1", "10"},
        {"species 1", "Pip"}, {"# species 1", "10"}}},
      {"Nyc 10, Pip 2: second group and second species",
       true,
       12,
       0,
       {{"Pip", 2}, {"Nyc", 10}},
       {{"bat activity", "bat"}, {"maxclass", "Nyc"}, {"ProBat 1", "Nyctaloid"}, {"# ProBat 1", "10"},
        {"ProBat 2", "Pipistrelloid"}, {"# ProBat 2", "2"}, {"species 1", "Nyc"}, {"# species 1", "10"},
        {"species 2", "Pip"}, {"# species 2", "2"}}},
      {"Pipistrelloid then Pnat becomes Pnat",
       true,
       15,
       0,
       {{"Pip", 10}, {"Pnat", 5}},
       {{"bat activity", "bat"}, {"maxclass", "Pip"}, {"ProBat 1", "Pnat"}, {"# ProBat 1", "5"}, {"species 1", "Pnat"},
        {"# species 1", "5"}}},
      {"Test counts",
       true,
       6,
       0,
       {{"Test", 1}, {"Pip", 5}},
       {{"bat activity", "test"}, {"maxclass", "Test"}}},
      {"noise before Test", true, 11, 10, {{"Test", 1}}, {{"bat activity", "noise"}, {"maxclass", "?"}}},
      {"Enil without Nycmi",
       true,
       8,
       0,
       {{"Enil", 3}, {"Nycmi", 0}, {"Eser", 5}},
       {{"bat activity", "bat"}, {"maxclass", "Enil"}, {"species 1", "Eser"}, {"# species 1", "5"},
        {"species 2", "Enil"}, {"# species 2", "3"}}},
      {"Enil with Nycmi",
       true,
       9,
       0,
       {{"Enil", 3}, {"Nycmi", 1}, {"Eser", 5}},
       {{"bat activity", "bat"}, {"maxclass", "Eser"}, {"species 1", "Eser"}, {"# species 1", "5"},
        {"species 2", "Enil"}, {"# species 2", "3"}, {"species 3", "Nycmi"}, {"# species 3", "1"}}},
      {"Enil 2 is too few",
       true,
       7,
       0,
       {{"Enil", 2}, {"Eser", 5}},
       {{"bat activity", "bat"}, {"maxclass", "Eser"}, {"species 1", "Eser"}, {"# species 1", "5"},
        {"species 2", "Enil"}, {"# species 2", "2"}}},
      {"Pnat three times PpPn",
       true,
       17,
       0,
       {{"Eser", 9}, {"Pnat", 6}, {"PpPn", 2}},
       {{"bat activity", "bat"}, {"maxclass", "Pnat"}, {"ProBat 1", "Pnat"}, {"# ProBat 1", "6"},
        {"species 1", "Eser"}, {"# species 1", "9"}, {"species 2", "Pnat"}, {"# species 2", "6"},
        {"species 3", "PpPn"}, {"# species 3", "2"}}},
      {"Pnat 5 over PpPn 2 is not enough",
       true,
       16,
       0,
       {{"Eser", 9}, {"Pnat", 5}, {"PpPn", 2}},
       {{"bat activity", "bat"}, {"maxclass", "Eser"}, {"ProBat 1", "Pnat"}, {"# ProBat 1", "5"},
        {"species 1", "Eser"}, {"# species 1", "9"}, {"species 2", "Pnat"}, {"# species 2", "5"},
        {"species 3", "PpPn"}, {"# species 3", "2"}}},
      {"Ppyg three times PpPp",
       true,
       17,
       0,
       {{"Eser", 9}, {"Ppyg", 6}, {"PpPp", 2}},
       {{"bat activity", "bat"}, {"maxclass", "Ppyg"}, {"species 1", "Eser"}, {"# species 1", "9"},
        {"species 2", "Ppyg"}, {"# species 2", "6"}, {"species 3", "PpPp"}, {"# species 3", "2"}}},
      // The exchange sort puts the larger count first and moves the first 1 behind the second.
      {"species order of the exchange sort",
       true,
       6,
       2,
       {{"Myda", 1}, {"Myna", 1}, {"Eser", 2}, {"Test", 0}, {"Mmyo", 0}},
       {{"bat activity", "bat"}, {"maxclass", "Eser"}, {"species 1", "Eser"}, {"# species 1", "2"},
        {"species 2", "Myna"}, {"# species 2", "1"}, {"species 3", "Myda"}, {"# species 3", "1"}}},
  };
  for (const Case& c : cases) {
    Built row = BuildRow(c.rules, c.n, c.q, c.classes);
    // The titles are copied before the call so the check below can show that just the texts are
    // changed.
    const std::vector<std::string> titles = row.titles;
    // Works in place on both vectors and finds its columns by title, so rows with and without the
    // summary columns go through the same call.
    SummarizeCallLogCells(row.titles, row.texts, c.rules);
    EXPECT_EQ(row.titles, titles) << c.name;
    EXPECT_EQ(SummaryOf(row), c.expected) << c.name;
  }
}

// Sixteen counted species and titles longer than 15 characters: the largest counts are
// ranked and long titles are written whole.
TEST(CallLogSummary, SpeciesBeyondTheTableAndLongTitles) {
  // Fifteen species with one call each fill the front columns, named Sp11 to Sp25.
  Counts classes;
  for (int i = 1; i <= 15; ++i) classes.push_back({"Sp" + std::to_string(10 + i), 1});
  // The two large counts come last, behind fifteen others, so a ranking that stopped after the
  // first fifteen columns would miss them.
  classes.push_back({"Myotis daubentonii", 5});
  classes.push_back({"Eptesicus serotinus", 3});
  // The total 23 is 15 + 5 + 3, and none are unknown, so the row is not taken as noise.
  Built row = BuildRow(true, 23, 0, classes);
  SummarizeCallLogCells(row.titles, row.texts, true);
  const Cells cells = SummaryOf(row);
  EXPECT_EQ(cells.at("maxclass"), "Myotis daubentonii");
  EXPECT_EQ(cells.at("species 1"), "Myotis daubentonii");
  EXPECT_EQ(cells.at("# species 1"), "5");
  EXPECT_EQ(cells.at("species 2"), "Eptesicus serotinus");
  EXPECT_EQ(cells.at("# species 2"), "3");
  // Fifteen species tie for third place and the exchanges decide which one gets it, so just the
  // common start of the name is checked.
  EXPECT_EQ(cells.at("species 3").substr(0, 2), "Sp");
  EXPECT_EQ(cells.at("# species 3"), "1");
}

TEST(CallLogSummary, SortSwapsOnlyOnALargerCount) {
  ClassCount entries[] = {{"a", 1}, {"b", 0}, {"c", 1}, {"d", 2}};
  SortClassCounts(entries, 4);
  std::string order;
  for (const ClassCount& e : entries) order += e.Name;
  // From a1 b0 c1 d2, d changes places with a and gives d b c a; then c passes b, giving d c b a;
  // then a passes b, giving d c a b. Equal counts are not exchanged, yet c ends before a, so the
  // order of ties is not the column order.
  EXPECT_EQ(order, "dcab");
}

// A row shorter than its titles and a row without summary columns are filled without
// writing past them.
TEST(CallLogSummary, MissingCellsAndColumns) {
  std::vector<std::string> titles = {"timestamp", "maxclass", "n", "?", "Pip"};
  // One cell for five titles: the row has to be extended before "maxclass" can be written.
  std::vector<std::string> texts = {"x"};
  SummarizeCallLogCells(titles, texts, true);
  ASSERT_EQ(texts.size(), titles.size());
  // The missing count cells are read as 0, so this is a row without calls and gets "?".
  EXPECT_EQ(texts[1], "?");  // n is 0

  titles = {"timestamp", "n", "?", "Pip"};
  texts = {"x", "4", "0", "4"};
  SummarizeCallLogCells(titles, texts, true);
  // With no summary column there is no place for a result, so the four cells stay as they were and
  // none is added.
  EXPECT_EQ(texts, (std::vector<std::string>{"x", "4", "0", "4"}));
}

}  // namespace
