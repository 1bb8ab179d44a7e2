// The XML text helpers: the encoder and its decoder, element names, the element finder, text
// blocks and XML records read as a table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/text_blocks.h"
#include "common/xml_records.h"
#include "common/xml_text.h"
#include "tests/support/outside_tools.h"

namespace {

TEST(XmlTextTest, ValueWithMarkupAndUmlautIsWrittenAsUtf8AndReadBackEqual) {
  const char value[] = "R&D <1> \xFC";  // the code page's u umlaut
  const std::string element = FormatXmlElement("site", value);
  EXPECT_EQ(element, "<site>R&amp;D &lt;1&gt; \xC3\xBC</site>");
  std::string raw;
  std::string name = "site";
  ASSERT_TRUE(FindXmlElement(element, 0, element.size(), &name, nullptr, nullptr, &raw));
  EXPECT_EQ(DecodeXmlText(raw), value);
  EXPECT_EQ(FormatXmlElement("n", "a\x01" "b\tc"), "<n>a b\tc</n>") << "no control characters XML forbids";
#if !defined(_WIN32)
  // An outside parser reads the same text, and the field name with its letters too.
  const std::string path = (std::filesystem::temp_directory_path() / "dxml_value_test.xml").string();
  const std::string fieldName = MakeXmlElementName("Grand Caf\xE9 \xFC");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::string document = XmlDocumentStart("DXML") + "<record>" + element +
                               FormatXmlElement(fieldName.c_str(), "Grand Caf\xE9 \xFC") + "</record></DXML>";
  std::fputs(document.c_str(), file);
  std::fclose(file);
  EXPECT_EQ(XmllintProblems(path), "");
  EXPECT_EQ(XmllintValue(path, "/DXML/record/site"), "R&D <1> \xC3\xBC");
  EXPECT_EQ(XmllintValue(path, "/DXML/record/Grand_Caf\xC3\xA9_\xC3\xBC"), "Grand Caf\xC3\xA9 \xC3\xBC");
  std::remove(path.c_str());
#endif
}

TEST(XmlTextTest, DecoderReadsEntitiesAndCharacterReferences) {
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"a &amp; b", "a & b"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#252;&#xE9;", "\xFC\xE9"},
      {"\xE2\x82\xAC 5", "\x80 5"},        // the euro sign has a code in the code page
      {"\xE2\x98\x83", "?"},              // a snowman has none
      {"&unknown; &#xZZ; &", "&unknown; &#xZZ; &"},
      {"\xC3", "?"},                      // a cut sequence
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeXmlText(c.utf8), c.ansi) << c.utf8;
}

TEST(XmlTextTest, ElementNamesHoldOnlyNameCharacters) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"observer name", "observer_name"},
      {"Grand Caf\xE9 \xFC", "Grand_Caf\xE9_\xFC"},
      {"a<b>&c/d:e", "a_b__c_d_e"},
      {"1st visit", "_1st_visit"},
      {"-x.y", "_-x.y"},
      {"5\xD7" "3\xF7" "2", "_5_3_2"},  // times and division signs are no name characters
      {"temperature", "temperature"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeXmlElementName(c.text), c.name) << c.text;
}

TEST(FindXmlElementTest, NamedAndFirstTag) {
  const std::string text = XmlDocumentHead() + "<DXML><record><a>1</a></record></DXML>";
  std::string name;
  ASSERT_TRUE(FindXmlElement(text, 0, text.size(), &name, nullptr, nullptr, nullptr));
  EXPECT_EQ(name, "DXML");  // behind the declaration and the comment
  const size_t inRecord = text.find("<a>");
  name.clear();
  EXPECT_FALSE(FindXmlElement(text, text.find("</a>"), text.size(), &name, nullptr, nullptr, nullptr))
      << "end tags are passed over: " << name;
  name = "a";
  size_t start = 0, end = 0;
  std::string value;
  ASSERT_TRUE(FindXmlElement(text, 0, text.size(), &name, &start, &end, &value));
  EXPECT_EQ(start, inRecord);
  EXPECT_EQ(end, inRecord + 8);
  EXPECT_EQ(value, "1");
  // The end tag must lie inside the span.
  EXPECT_FALSE(FindXmlElement(text, 0, inRecord + 7, &name, &start, &end, &value));
  EXPECT_FALSE(FindXmlElement(text, inRecord + 1, text.size(), &name, &start, &end, &value));
  // The first element found and located in one call, whatever name held before.
  name = "a";
  ASSERT_TRUE(FindFirstXmlElement(text, inRecord - 8, text.size(), &name, &start, &end, &value));
  EXPECT_EQ(name, "record");
  EXPECT_EQ(start, inRecord - 8);
  EXPECT_EQ(end, inRecord + 17);
  EXPECT_EQ(value, "<a>1</a>");
  EXPECT_FALSE(FindFirstXmlElement(text, inRecord - 8, inRecord + 16, &name, &start, &end, &value))
      << "its end tag lies behind the span";
}

TEST(TextBlockTest, LinesCountsAndJoins) {
  const char block[] = "  Pipistrellus \xFC\r\n\t \r\n\r\nMyotis\tdaubentonii\r\nNyctalus";
  const std::vector<std::string> lines = ReadTextBlockLines(block);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Pipistrellus \xFC");
  EXPECT_EQ(lines[1], "Myotis daubentonii");
  EXPECT_EQ(FindTextBlockLine("Nyctalus", block), 3);
  EXPECT_EQ(FindTextBlockLine("nyctalus", block), 0);
  EXPECT_EQ(FindTextBlockLine("totalnumber", block), 3);
  EXPECT_EQ(FindTextBlockLine("x", nullptr), 0);
  EXPECT_EQ(JoinTextBlockLines(block, ", "), "Pipistrellus \xFC, Myotis daubentonii, Nyctalus");
  EXPECT_EQ(ReadTextBlockLines(std::string(3000, 'a').c_str())[0].size(), 2047u);
}

TEST(XmlTableTest, RecordsNestedElementsAndColumnLimit) {
  const std::string text = XmlDocumentHead() +
                           "<DXML><record><site>Bog &amp; fen</site><g><lat>52</lat></g></record>"
                           "<record><lat>53</lat><obs>\xC3\xBC</obs></record></DXML> ";
  XmlTable table = ReadXmlTable(text, 1000, false, false);
  EXPECT_EQ(table.Root, "DXML");
  ASSERT_EQ(table.Titles, (std::vector<std::string>{"#", "site", "lat", "obs"}));
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Rows[0].Cells, (std::vector<std::string>{"1", "Bog & fen", "52", ""}));
  EXPECT_EQ(table.Rows[1].Cells, (std::vector<std::string>{"2", "", "53", "\xFC"}));
  // Three columns: the second record's "obs" has no place, and the rest of it is left out.
  table = ReadXmlTable(text, 3, false, false);
  EXPECT_EQ(table.Titles.size(), 3u);
  EXPECT_EQ(table.Rows[1].Cells, (std::vector<std::string>{"2", "", "53"}));
  // One row per value: a second "lat" in a record begins a row of the same number.
  table = ReadXmlTable("<a><r><lat>1</lat><lat>2</lat></r></a>", 10, true, false);
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Rows[1].Record, 1);
  EXPECT_EQ(table.Rows[1].Cells[1], "2");
  EXPECT_TRUE(ReadXmlTable("no element", 10, false, false).Rows.empty());
  // A cell holds 255 characters less the start tag: 250 behind "<obs>".
  table = ReadXmlTable("<a><r><obs>" + std::string(300, 'x') + "</obs></r></a>", 10, false, false);
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Rows[0].Cells[1], std::string(250, 'x'));

  std::vector<std::string> titles = {"#", "lat"};
  const std::vector<std::string> cells = ReadXmlRecordCells("<record><site>x</site><lat>9</lat></record>", &titles, 10);
  EXPECT_EQ(titles, (std::vector<std::string>{"#", "lat", "site"}));
  EXPECT_EQ(cells, (std::vector<std::string>{"", "9", "x"}));
}

}  // namespace
