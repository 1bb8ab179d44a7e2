// The file start, records and tails of the call files in their three formats.
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/call_list_file_format.h"
#include "common/xml_text.h"
#include "tests/calls/call_fixture.h"

namespace {

using namespace CallFlags;

// Uses the call fixture because padding, trace points and column masks depend on global settings,
// and trace points also on the measurement of channel 0.
class CallListFileFormat : public CallTest {};

// The decimal comma shows that cell texts are passed on unchanged. The title "?" cannot be an XML
// element name and comes out as "unknown".
const char* const CELLS[] = {"7", "?", "3,1"};
const char* const TITLES[] = {"number", "?", "max frequency"};
const char XML_START[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- created by Quorvel-TOLVANE (www.quorvel.example) --> \r\n";
const char HTML_START[] =
    "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
    "CELLPADDING=2>\r\n";

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  // The search goes on behind the last match, so overlapping matches are not counted. The piece
  // must not be empty, since the position would then stand still and the loop would not end.
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// One table drives the three formats. Padding blanks stand before the line end in text but behind
// the header row in HTML. The XML start holds no column titles, because each value is named by its
// own element.
TEST_F(CallListFileFormat, StartsRecordsAndTails) {
  struct Case {
    int format;
    int pad;
    std::string start;
    const char* record;
    const char* tail;
    const char* statisticsTail;
  } cases[] = {
      {CALL_FILE_TEXT, 0, "number\tclass\r\n", "7\t?\t3,1\r\n", "", ""},
      {CALL_FILE_TEXT, 3, "number\tclass   \r\n", "7\t?\t3,1\r\n", "", ""},
      {CALL_FILE_HTML, 0, std::string(HTML_START) + "\r\n<TR><TD>number</TD></TR>",
       "<TR><TD>7</TD><TD>?</TD><TD>3,1</TD></TR>", "</TABLE></BODY></HTML>", "</TABLE></BODY></HTML>"},
      {CALL_FILE_HTML, 2, std::string(HTML_START) + "\r\n<TR><TD>number</TD></TR>  ",
       "<TR><TD>7</TD><TD>?</TD><TD>3,1</TD></TR>", "</TABLE></BODY></HTML>", "</TABLE></BODY></HTML>"},
      {CALL_FILE_XML, 0, std::string(XML_START) + "<calls>\r\n",
       "<record><number>7</number><unknown>?</unknown><max_frequency>3,1</max_frequency></record>", "</calls>",
       "</callclasses>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    const char* header = k.format == CALL_FILE_HTML ? "<TR><TD>number</TD></TR>" : "number\tclass";
    char out[1024];
    const int length = FormatCallFileStart(k.format, header, k.pad, out, sizeof out);
    // The returned length excludes the terminating null, so a caller can write that many bytes to
    // the file.
    EXPECT_EQ(length, static_cast<int>(std::strlen(out)));
    EXPECT_EQ(out, k.start);
    // Channel -1 asks for the plain cells without trace points.
    EXPECT_EQ(FormatCallFileRecord(k.format, CELLS, TITLES, 3, -1), k.record);
    EXPECT_STREQ(GetCallFileTail(k.format), k.tail);
    EXPECT_STREQ(GetCallStatisticsTail(k.format), k.statisticsTail);
  }
  // The start never runs past its buffer.
  char small[12];
  // The header alone has 12 characters and 50 blanks are asked for, but the function is told of 8
  // bytes. The array is larger than that, so the X at index 8 reveals a write past the stated
  // size.
  std::memset(small, 'X', sizeof small);
  const int length = FormatCallFileStart(CALL_FILE_TEXT, "number\tclass", 50, small, 8);
  EXPECT_LT(length, 8);
  EXPECT_EQ(small[length], 0);
  EXPECT_EQ(small[8], 'X');
}

TEST_F(CallListFileFormat, BlanksAndTheHeadRoomOfTheCallLog) {
  struct Case {
    const char* text;
    int count;
    int size;
    const char* result;
  } cases[] = {
      {"ab", 3, 16, "ab   "}, {"ab", 0, 16, "ab"}, {"ab", -2, 16, "ab"}, {"ab", 10, 5, "ab  "}, {"", 1, 2, " "},
  };
  for (const Case& k : cases) {
    char text[16];
    std::strcpy(text, k.text);
    // The size includes the terminating null: "ab" with 10 blanks in 5 bytes gets 2 blanks, since
    // 2 + 2 + 1 = 5. Zero and negative counts leave the text as it is.
    AppendBlanks(text, k.count, k.size);
    EXPECT_STREQ(text, k.result) << k.text << " " << k.count << " " << k.size;
  }
  struct Pad {
    uint32_t flags, flags2;
    int length, blanks;
  } pads[] = {
      {MULTIPLE_CLASSES, CallFlags2::COMPOSITE_CLASSES, 17, 170},
      {MULTIPLE_CLASSES, 0, 17, 0},
      {0, CallFlags2::COMPOSITE_CLASSES, 17, 0},
      {MULTIPLE_CLASSES, CallFlags2::COMPOSITE_CLASSES, 0, 0},
  };
  for (const Pad& p : pads) {
    gCallSettings.Flags = static_cast<int32_t>(p.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(p.flags2);
    // Head room is ten times the header length, 17 * 10 = 170, and needs both flags; with either
    // one missing the header gets no blanks.
    EXPECT_EQ(GetCallFileHeaderPadding(p.length), p.blanks) << p.flags << " " << p.flags2;
  }
}

TEST_F(CallListFileFormat, TracePointsFollowTheCells) {
  gCallSettings.Flags = TRACE | FREQ_KHZ;
  gCallSettings.TraceMaxEntries = 25;
  gDecimalSeparator = ',';
  // 976.5625 Hz per bin: 78.125 kHz prints as 78,12 (an exact half rounds to even).
  for (int i = 0; i < 10; ++i) M().FrequencyTrace[i] = static_cast<int16_t>(80 - i);
  // Ten points are stored but the step count says 3, so bins 80, 79 and 78 are written and the
  // rest is ignored.
  M().StepCount = 3;
  struct Case {
    int format;
    const char* record;
  } cases[] = {
      {CALL_FILE_TEXT, "7\t?\t3,1\t78,12\t77,15\t76,17\r\n"},
      {CALL_FILE_HTML, "<TR><TD>7</TD><TD>?</TD><TD>3,1</TD><TD>78,12</TD><TD>77,15</TD><TD>76,17</TD></TR>"},
      {CALL_FILE_XML,
       "<record><number>7</number><unknown>?</unknown><max_frequency>3,1</max_frequency><t0>78,12</t0><t1>77,15</t1>"
       "<t2>76,17</t2></record>"},
  };
  // Bin 79 is 77.1484375 kHz and prints as 77,15; bin 78 is 76.171875 kHz and prints as 76,17. The
  // decimal separator applies to the points, while the finished cells stay as given.
  for (const Case& k : cases) EXPECT_EQ(FormatCallFileRecord(k.format, CELLS, TITLES, 3, 0), k.record);
  // Hz, and never more points than TraceMaxEntries.
  gCallSettings.Flags = TRACE;
  // Forty steps exceed the limit of 25 set above, so the limit decides the number of points.
  M().StepCount = 40;
  const std::string text = FormatCallFileRecord(CALL_FILE_TEXT, CELLS, TITLES, 1, 0);
  EXPECT_EQ(text.substr(0, 14), "7\t78125\t77148\t");
  // The single cell has no tab before it and each point brings one, so 25 tabs mean 25 points.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 25);
  // Without TRACE no points, whatever the channel.
  gCallSettings.Flags = 0;
  // The channel is valid and its measurement still has 40 steps, so the missing flag alone
  // suppresses the points.
  EXPECT_EQ(FormatCallFileRecord(CALL_FILE_TEXT, CELLS, TITLES, 3, 0), "7\t?\t3,1\r\n");
}

// 10000 points take more than 60000 bytes in every format; the record is written whole.
TEST_F(CallListFileFormat, ALongTraceIsWrittenWhole) {
  gCallSettings.Flags = TRACE;
  gCallSettings.TraceMaxEntries = CALL_TRACE_MAX_STEPS;
  for (int i = 0; i < CALL_TRACE_MAX_STEPS; ++i) M().FrequencyTrace[i] = 100;
  M().StepCount = CALL_TRACE_MAX_STEPS;
  for (int format : {CALL_FILE_TEXT, CALL_FILE_HTML, CALL_FILE_XML}) {
    SCOPED_TRACE(format);
    const std::string text = FormatCallFileRecord(format, CELLS, TITLES, 3, 0);
    // The record must outgrow CALL_FILE_RECORD_SIZE, otherwise the test would not show that this
    // size is no limit for the returned string.
    EXPECT_GT(text.size(), static_cast<size_t>(CALL_FILE_RECORD_SIZE));
    if (format == CALL_FILE_TEXT) {
      // Three cells are separated by 2 tabs, and each trace point adds one more. Bin 100 is
      // 97656.25 Hz and prints as 97656.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 2 + CALL_TRACE_MAX_STEPS);
      EXPECT_EQ(text.substr(text.size() - 8), "\t97656\r\n");
    } else if (format == CALL_FILE_HTML) {
      EXPECT_EQ(Count(text, "<TD>97656</TD>"), static_cast<size_t>(CALL_TRACE_MAX_STEPS));
      EXPECT_EQ(text.substr(text.size() - 10), "</TD></TR>");
    } else {
      // The opening tags differ by index, so the count uses the value and the start of the closing
      // tag, which are the same for each point.
      EXPECT_EQ(Count(text, ">97656</t"), static_cast<size_t>(CALL_TRACE_MAX_STEPS));
      // Point names count from zero, so 10000 points end with t9999.
      EXPECT_EQ(text.substr(text.size() - 29), "<t9999>97656</t9999></record>");
    }
  }
}

TEST_F(CallListFileFormat, MarkupIsEscapedAndElementNamesAreValid) {
  struct Name {
    const char* title;
    const char* element;
  } names[] = {
      {"number", "number"},
      {"max frequency", "max_frequency"},
      {"?", "unknown"},
      {"t12", "t12"},
      {"bandwidth (max-min)", "bandwidth__max-min_"},
      {"# ProBat 1", "__ProBat_1"},
      {"1st class", "_1st_class"},
      {"-x", "_-x"},
      {"A&B<C>", "A_B_C_"},
      {"a:b", "a_b"},
      {"", "_"},
      {"\xe4rger", "_rger"},
  };
  // Characters not allowed in a name become one underscore each, so the blank and the bracket in
  // "bandwidth (max-min)" give two. A leading digit or hyphen is kept behind an added underscore,
  // because XML names cannot start with them. An empty title still needs a name and gives "_".
  for (const Name& n : names) EXPECT_EQ(GetCallXmlElementName(n.title), n.element) << n.title;

  const char* const cells[] = {"Pip&Nyc <1>", "C:\\a&b\\x.wav"};
  const char* const titles[] = {"class", "file name"};
  struct Case {
    int format;
    const char* record;
  } cases[] = {
      {CALL_FILE_TEXT, "Pip&Nyc <1>\tC:\\a&b\\x.wav\r\n"},
      {CALL_FILE_HTML, "<TR><TD>Pip&amp;Nyc &lt;1&gt;</TD><TD>C:\\a&amp;b\\x.wav</TD></TR>"},
      {CALL_FILE_XML,
       "<record><class>Pip&amp;Nyc &lt;1&gt;</class><file_name>C:\\a&amp;b\\x.wav</file_name></record>"},
  };
  // Text records have no markup and keep & and < as they are. HTML and XML escape the values, and
  // the XML element names go through the name rule instead.
  for (const Case& k : cases) EXPECT_EQ(FormatCallFileRecord(k.format, cells, titles, 2, -1), k.record);
  // Each ampersand of the input is replaced once; the ampersands of the inserted entities must not
  // be escaped again.
  EXPECT_EQ(EscapeMarkupText("&&<>x"), "&amp;&amp;&lt;&gt;x");
}

// The cells hold the code page's bytes (here Windows-1252); XML is declared UTF-8, so its
// values are encoded, while text and HTML keep the bytes.
TEST_F(CallListFileFormat, XmlValuesAreUtf8) {
  // The literals are split because a hex escape takes in following hex digits, and both c and 6
  // are such digits. In Windows-1252, 0x80 is the euro sign and 0x96 the en dash, which take three
  // bytes each in UTF-8. The control byte 0x01 is not allowed in XML 1.0 and becomes a blank.
  const char* const cells[] = {"N\xe4" "chte 2026\\Grand Caf\xe9 \xfc.wav", "\x80 5\x96" "6\x01"};
  const char* const titles[] = {"filename", "class"};
  EXPECT_EQ(FormatCallFileRecord(CALL_FILE_XML, cells, titles, 2, -1),
            "<record><filename>N\xc3\xa4" "chte 2026\\Grand Caf\xc3\xa9 \xc3\xbc.wav</filename>"
            "<class>\xe2\x82\xac 5\xe2\x80\x93" "6 </class></record>");
  // The HTML record repeats the bytes of the cells, including the control byte.
  EXPECT_EQ(FormatCallFileRecord(CALL_FILE_HTML, cells, titles, 2, -1),
            std::string("<TR><TD>") + cells[0] + "</TD><TD>" + cells[1] + "</TD></TR>");
}

TEST_F(CallListFileFormat, StatisticsStartsAndMasks) {
  const char* const titles[] = {"class", "calls total"};
  struct Case {
    int format;
    const char* folder;
    std::string start;
  } cases[] = {
      {CALL_FILE_TEXT, nullptr, "class\tcalls total\r\n"},
      {CALL_FILE_TEXT, "C:\\Data\\ch1\\", "C:\\Data\\ch1\\\r\nclass\tcalls total\r\n"},
      {CALL_FILE_HTML, nullptr, std::string(HTML_START) + "\r\n<TR><TD>class</TD><TD>calls total</TD></TR>"},
      {CALL_FILE_HTML, "C:\\R&D\\",
       std::string(HTML_START) + "<TR><TD>C:\\R&amp;D\\</TD></TR>\r\n<TR><TD>class</TD><TD>calls total</TD></TR>"},
      {CALL_FILE_XML, nullptr, std::string(XML_START) + "<callclasses>\r\n"},
      {CALL_FILE_XML, "C:\\R&D\\", std::string(XML_START) + "<callclasses>\r\n<path>C:\\R&amp;D\\</path>"},
  };
  // A null folder leaves the path out. Otherwise it comes as a line before the titles in text, as
  // an escaped table row in HTML and as a path element in XML, where the titles are not part of
  // the start.
  for (const Case& k : cases)
    EXPECT_EQ(FormatCallStatisticsStart(k.format, k.folder, titles, 2), k.start) << k.format << " " << !!k.folder;

  struct Mask {
    uint32_t flags;
    int recent;
    unsigned mask;
  } masks[] = {
      {0, 0, 0x3},          // class, calls
      {0, 1, 0x5},          // class, calls recent
      {GROUPS, 0, 0x7},     // class, calls total, groups total
      {GROUPS, 1, 0x31},    // class, calls recent, groups recent
  };
  // Bit n stands for column n, and the columns shift with GROUPS: recent calls are bit 2 without
  // it, giving 0x1 + 0x4 = 0x5, but bit 4 with it, giving 0x1 + 0x10 + 0x20 = 0x31. A mask is
  // therefore valid just for the flags it was made with.
  for (const Mask& m : masks) {
    gCallSettings.Flags = static_cast<int32_t>(m.flags);
    EXPECT_EQ(GetCallStatisticsColumnMask(m.recent), m.mask) << m.flags << " " << m.recent;
  }
}

}  // namespace
