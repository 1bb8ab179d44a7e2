// The dXML structure file: the writer's bytes, reading it back into the record rows and the
// settings rows, refused files, and the row operations of the settings dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/xml_text.h"
#include "field/dxml_structure.h"
#include "field/weather_station.h"
#include "tests/dxml/dxml_fixture.h"
#include "tests/support/outside_tools.h"

namespace {

using DxmlStructureTest = DxmlTest;

// Takes the rows of the settings dialog through GetDxmlSettingsFields into structure fields,
// writes and parses these as XML, and loads them into the record rows with SetDxmlRecordFields or
// back into dialog rows with SetDxmlSettingsRows. ThreeRows supplies the common starting point: an
// accented name, a name and a size with blanks around them, and a bool row with settings that do
// not apply to it. The later tests work on the dialog rows alone, where Count says how many of the
// slots are in use.
DxmlSettingsRows ThreeRows() {
  DxmlSettingsRows rows;
  rows.Count = 3;
  rows.Rows[0] = {"Grand Caf\xE9 \xFC", "text", "16", "Bog, Fen;Moor", 1, 0, 0};
  rows.Rows[1] = {" bat ", "bool", "8", "ignored", 1, 1, 0};
  rows.Rows[2] = {"count", "int", " 4 ", "", 0, 0, 0};
  return rows;
}

TEST_F(DxmlStructureTest, WriterBytes) {
  DxmlSettingsRows rows = ThreeRows();
  rows.Rows[3] = {"", "text", "8", "", 0, 0, 0};  // a row without a name is not written
  rows.Count = 4;
  const std::string text = FormatDxmlStructure(GetDxmlSettingsFields(rows));
  // Names become element names in UTF-8, with blanks turned into underscores, and the blanks
  // around " bat " and " 4 " are dropped. Validation and lock are written only when set. The bool
  // row was given a size and validation, but neither is written for its type; its pick list is.
  EXPECT_EQ(text, XmlDocumentHead() + "<dXMLdBStructure>\r\n" +
                      "<field><name>Grand_Caf\xC3\xA9_\xC3\xBC</name><type>text</type><size>16</size>"
                      "<validation>yes</validation><picklist><entry>Bog</entry><entry>Fen</entry><entry>Moor</entry>"
                      "</picklist></field>"
                      "<field><name>bat</name><type>bool</type><lock>yes</lock><picklist><entry>ignored</entry>"
                      "</picklist></field>"
                      "<field><name>count</name><type>int</type><size>4</size></field>"
                      "</dXMLdBStructure>");
#if !defined(_WIN32)
  const std::string path = (folder_ + "structure.xml");
  ASSERT_EQ(WriteDxmlStructureFile(path.c_str(), GetDxmlSettingsFields(rows)), 1);
  EXPECT_EQ(XmllintProblems(path), "");
  EXPECT_EQ(XmllintValue(path, "/dXMLdBStructure/field[1]/name"), "Grand_Caf\xC3\xA9_\xC3\xBC");
  EXPECT_EQ(XmllintValue(path, "count(/dXMLdBStructure/field)"), "3");
#endif
}

TEST_F(DxmlStructureTest, PickListItemsAreSplitAndTrimmed) {
  // Commas, semicolons and line ends separate items. A CR LF pair counts as one separator, or
  // "a\r\nb" would give an empty item in the middle, as the two commas in "a,,b" do.
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"Bog, Fen;Moor", {"Bog", "Fen", "Moor"}},
      {"a\r\nb", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"R&D <1>", {"R&D <1>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitDxmlPickList(c.text), c.items) << c.text;
}

TEST_F(DxmlStructureTest, ReadBackIntoTheRecordRows) {
  const std::string path = (folder_ + "Grand Caf\xE9 \xFC.xml");
  DxmlSettingsRows rows = ThreeRows();
  rows.Rows[3] = {"visit", "date", "8", "", 0, 0, 0};
  rows.Rows[4] = {"R&D", "text", "8", "R&D <1> \xFC", 0, 0, 0};
  rows.Count = 5;
  ASSERT_EQ(WriteDxmlStructureFile(path.c_str(), GetDxmlSettingsFields(rows)), 1);
  AddToDxmlHistory("count", "7");
  // The history goes under the name as the file returns it, with underscores, since that is what
  // the row will be called when its history is looked up. Both histories must exist before
  // SetDxmlRecordFields fills the pick lists.
  AddToDxmlHistory("Grand_Caf\xE9_\xFC", "Carr");
  std::vector<DxmlStructureField> fields;
  ASSERT_EQ(ReadDxmlStructureFile(path.c_str(), &fields), DXML_STRUCTURE_READ);
  SetDxmlRecordFields(fields, "2024-02-29 21:15:00");
  ASSERT_EQ(gDxml.FieldCount, 5);
  const DxmlField& site = gDxmlFields[0];
  EXPECT_EQ(site.Name, "Grand_Caf\xE9_\xFC");
  EXPECT_EQ(site.Size, 16);
  EXPECT_EQ(site.Marker, "v");
  // History values come first, then the separator, then the structure's own items; validation
  // relies on this order to tell them apart.
  EXPECT_EQ(site.Items, (std::vector<std::string>{"Carr", DXML_LIST_SEPARATOR, "Bog", "Fen", "Moor"}));
  EXPECT_EQ(gDxmlFields[1].Locked, 1);
  EXPECT_EQ(gDxmlFields[1].Marker, "");
  EXPECT_EQ(gDxmlFields[2].Marker, "v") << "an int field is always validated";
  // The separator is there even with nothing behind it, as soon as the field has a history. The
  // R&D field further down has none and so gets its plain list.
  EXPECT_EQ(gDxmlFields[2].Items, (std::vector<std::string>{"7", DXML_LIST_SEPARATOR}));
  // The size 8 from the file is replaced by 10, the length of "yyyy-mm-dd". The list offers that
  // pattern and the date part of the time passed in.
  EXPECT_EQ(gDxmlFields[3].Size, 10);
  EXPECT_EQ(gDxmlFields[3].Items, (std::vector<std::string>{"yyyy-mm-dd", "2024-02-29"}));
  EXPECT_EQ(gDxmlFields[4].Name, "R_D");
  EXPECT_EQ(gDxmlFields[4].Marker, "");
  EXPECT_EQ(gDxmlFields[4].Items, (std::vector<std::string>{"R&D <1> \xFC"}));

  // And into the dialog's rows.
  DxmlSettingsRows back;
  SetDxmlSettingsRows(&back, fields);
  EXPECT_EQ(back.Count, 5);
  // The list is joined again from the split items, so the mixed separators of "Bog, Fen;Moor" come
  // back as commas.
  EXPECT_EQ(back.Rows[0].PickList, "Bog, Fen, Moor");
  EXPECT_EQ(back.Rows[0].Validation, 1);
  EXPECT_EQ(back.Rows[1].Type, "bool");
  EXPECT_EQ(back.Rows[1].Locked, 1);
  EXPECT_EQ(back.Rows[2].Size, "4");
}

TEST_F(DxmlStructureTest, WrongRootIsRefusedAndAtMostSixteenFieldsAreRead) {
  // The entry put in beforehand shows that a refused root leaves the caller's fields untouched.
  std::vector<DxmlStructureField> fields = {{"kept", "text", "8", 0, 0, {}}};
  EXPECT_EQ(ParseDxmlStructure(XmlDocumentStart("calls") + "<field><name>a</name></field></calls>", &fields),
            DXML_STRUCTURE_WRONG_ROOT);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].Name, "kept");
  EXPECT_EQ(ReadDxmlStructureFile((folder_ + "missing.xml").c_str(), &fields), DXML_STRUCTURE_UNREADABLE);

  std::string many = XmlDocumentStart(DXML_STRUCTURE_ROOT);
  for (int i = 0; i < 20; ++i)
    many += "<field><name>f" + std::to_string(i) + "</name><type>text</type><lock>YES</lock></field>";
  many += "</dXMLdBStructure>";
  // Of the twenty fields f0 to f19 the first sixteen are kept and the rest dropped without an
  // error. The lock is recognised in capitals too.
  ASSERT_EQ(ParseDxmlStructure(many, &fields), DXML_STRUCTURE_READ);
  ASSERT_EQ(fields.size(), 16u);
  EXPECT_EQ(fields[15].Name, "f15");
  EXPECT_EQ(fields[15].Locked, 1);
  SetDxmlRecordFields(fields, "2024-02-29 21:15:00");
  EXPECT_EQ(gDxml.FieldCount, 16);
  // No field at all: one row to type into.
  SetDxmlRecordFields({}, "2024-02-29 21:15:00");
  EXPECT_EQ(gDxml.FieldCount, 1);
  EXPECT_EQ(gDxmlFields[0].Name, "field1");
}

TEST_F(DxmlStructureTest, RowMovedUpTwiceKeepsItsSettings) {
  DxmlSettingsRows rows = ThreeRows();
  // A copy, because the moves below overwrite this slot with another row.
  const DxmlSettingsRow moved = rows.Rows[2];
  SelectDxmlRow(&rows, 2);
  for (int step = 0; step < 2; ++step) {
    // The selection has to be read again in each round: it goes from 2 to 1 to 0 with the row,
    // while the two rows passed on the way slide down to 1 and 2.
    const int row = GetSelectedDxmlRow(rows);
    MoveDxmlRow(&rows, row, row - 1);
  }
  EXPECT_EQ(GetSelectedDxmlRow(rows), 0) << "the selection follows the row";
  EXPECT_EQ(rows.Rows[0].Name, moved.Name);
  EXPECT_EQ(rows.Rows[0].Type, "int");
  EXPECT_EQ(rows.Rows[0].Size, " 4 ");
  EXPECT_EQ(rows.Rows[1].Name, "Grand Caf\xE9 \xFC");
  EXPECT_EQ(rows.Rows[1].PickList, "Bog, Fen;Moor");
  EXPECT_EQ(rows.Rows[2].Locked, 1);
  const std::vector<DxmlStructureField> fields = GetDxmlSettingsFields(rows);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].Name, "count");
  EXPECT_EQ(fields[1].PickList.size(), 3u);
  EXPECT_EQ(fields[2].Name, "bat");
}

TEST_F(DxmlStructureTest, ResetAddAndRemove) {
  DxmlSettingsRows rows = ThreeRows();
  ResetDxmlSettingsRows(&rows);
  FillEmptyDxmlFieldNames(&rows);
  AddDxmlRow(&rows);
  ASSERT_EQ(rows.Count, 1);
  EXPECT_EQ(rows.Rows[0].Name, "field1");
  EXPECT_EQ(rows.Rows[0].Size, "32");
  // Names are filled in for the slots beyond Count as well, so a row added later already has one.
  // Slots not yet counted yield no structure fields.
  EXPECT_EQ(rows.Rows[15].Name, "field16");
  EXPECT_EQ(GetDxmlSettingsFields(rows).size(), 1u);
  for (int i = 0; i < 20; ++i) AddDxmlRow(&rows);
  EXPECT_EQ(rows.Count, 16);
  SelectDxmlRow(&rows, 3);
  RemoveDxmlRow(&rows);
  EXPECT_EQ(rows.Count, 15);
  // Removing index 3 takes out "field4" and moves the later rows up by one. The selection is
  // cleared, so that a second removal does not hit the row that moved into its place.
  EXPECT_EQ(rows.Rows[3].Name, "field5");
  EXPECT_EQ(GetSelectedDxmlRow(rows), -1);
  RemoveDxmlRow(&rows);  // no selection: the last row goes
  EXPECT_EQ(rows.Count, 14);
  // After the first removal the last of 15 rows was "field16"; with that gone, index 13 holds
  // "field15".
  EXPECT_EQ(rows.Rows[13].Name, "field15");
  // The last remaining row cannot be removed, so the dialog keeps a row to type into.
  rows.Count = 1;
  RemoveDxmlRow(&rows);
  EXPECT_EQ(rows.Count, 1);
}

TEST_F(DxmlStructureTest, WeatherQuantitiesGetLockedRows) {
  DxmlSettingsRows rows = ThreeRows();
  // With no weather source enabled the rows stay as they are, even though false would otherwise
  // let them be replaced.
  EXPECT_FALSE(AddDxmlWeatherRows(&rows, false));
  EXPECT_EQ(rows.Count, 3);
  gWeatherSettings.SetupFlags = WeatherSetupFlags::ENABLED | WeatherFieldBit(WEATHER_TEMPERATURE) |
                                WeatherFieldBit(WEATHER_HUMIDITY2);
  // dXML input was off: the fields read give way to the weather rows.
  ASSERT_TRUE(AddDxmlWeatherRows(&rows, false));
  ASSERT_EQ(rows.Count, 2);
  EXPECT_EQ(rows.Rows[0].Name, "temperature");
  EXPECT_EQ(rows.Rows[0].Type, "text");
  EXPECT_EQ(rows.Rows[0].Size, "6");
  EXPECT_EQ(rows.Rows[0].Locked, 1);
  EXPECT_EQ(rows.Rows[1].Name, "humidity2");
  // It was on: the fields stay and only a quantity without its row is added.
  rows = ThreeRows();
  // The name is compared without its surrounding blanks, so temperature counts as present and the
  // three rows grow by humidity2 alone.
  rows.Rows[2].Name = " temperature ";
  ASSERT_TRUE(AddDxmlWeatherRows(&rows, true));
  ASSERT_EQ(rows.Count, 4);
  EXPECT_EQ(rows.Rows[3].Name, "humidity2");
  // The GPS receiver's weather counts as a station.
  gWeatherSettings.SetupFlags = WeatherFieldBit(WEATHER_PRESSURE);
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::NMEA_WEATHER;
  rows = ThreeRows();
  ASSERT_TRUE(AddDxmlWeatherRows(&rows, true));
  EXPECT_EQ(rows.Rows[3].Name, "pressure");
}

}  // namespace
