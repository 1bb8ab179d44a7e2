// The file start, records and tails of the call list file in its three formats.
#include <string>
#include <vector>

#include "analysis/call_list_file_format.h"
#include "tests/calls/call_fixture.h"

namespace {

using namespace CallFlags;

class CallListFileFormat : public CallTest {};

const char* const CELLS[] = {"7", "?", "3,1"};
const char* const TITLES[] = {"number", "?", "max frequency"};

TEST_F(CallListFileFormat, StartsRecordsAndTails) {
  struct Case {
    int format;
    int pad;
    const char* start;
    const char* record;
    const char* tail;
  } cases[] = {
      {CALL_FILE_TEXT, 0, "number\tclass\r\n", "7\t?\t3,1\r\n", ""},
      {CALL_FILE_TEXT, 3, "number\tclass   \r\n", "7\t?\t3,1\r\n", ""},
      {CALL_FILE_HTML, 0,
       "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
       "CELLPADDING=2>\r\n\r\n<TR><TD>number</TD></TR>",
       "<TR><TD>7</TD><TD>?</TD><TD>3,1</TD></TR>", "</TABLE></BODY></HTML>"},
      {CALL_FILE_XML, 0, nullptr, "<record><number>7</number><unknown>?</unknown><max_frequency>3,1</max_frequency></record>",
       "</calls>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    const char* header = k.format == CALL_FILE_HTML ? "<TR><TD>number</TD></TR>" : "number\tclass";
    char out[1024];
    const int length = FormatCallFileStart(k.format, header, k.pad, out, sizeof out);
    EXPECT_EQ(length, static_cast<int>(std::strlen(out)));
    if (k.start) {
      EXPECT_STREQ(out, k.start);
    } else {
      const std::string start(out);
      EXPECT_EQ(start.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><!--", 0), 0u) << start;
      EXPECT_NE(start.find("Quorvel-TOLVANE"), std::string::npos);
      EXPECT_EQ(start.substr(start.size() - 11), "\r\n<calls>\r\n");
    }
    FormatCallFileRecord(k.format, CELLS, TITLES, 3, -1, out, sizeof out);
    EXPECT_STREQ(out, k.record);
    EXPECT_STREQ(GetCallFileTail(k.format), k.tail);
  }
}

TEST_F(CallListFileFormat, TracePointsFollowTheCells) {
  gCallSettings.Flags = TRACE | FREQ_KHZ;
  gCallSettings.TraceMaxEntries = 25;
  gDecimalSeparator = ',';
  // 976.5625 Hz per bin: 78.125 kHz prints as 78,12 (an exact half rounds to even).
  for (int i = 0; i < 10; ++i) M().FrequencyTrace[i] = static_cast<int16_t>(80 - i);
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
  for (const Case& k : cases) {
    char out[1024];
    FormatCallFileRecord(k.format, CELLS, TITLES, 3, 0, out, sizeof out);
    EXPECT_STREQ(out, k.record);
  }
  // Hz, and never more points than TraceMaxEntries.
  gCallSettings.Flags = TRACE;
  M().StepCount = 40;
  char out[1024];
  FormatCallFileRecord(CALL_FILE_TEXT, CELLS, TITLES, 1, 0, out, sizeof out);
  const std::string text(out);
  EXPECT_EQ(text.substr(0, 14), "7\t78125\t77148\t");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 25);
}

TEST_F(CallListFileFormat, ALongTraceIsCutInsideTheRecordBuffer) {
  gCallSettings.Flags = TRACE;
  gCallSettings.TraceMaxEntries = CALL_TRACE_MAX_STEPS;
  for (int i = 0; i < CALL_TRACE_MAX_STEPS; ++i) M().FrequencyTrace[i] = 100;
  M().StepCount = CALL_TRACE_MAX_STEPS;
  for (int format : {CALL_FILE_TEXT, CALL_FILE_HTML, CALL_FILE_XML}) {
    SCOPED_TRACE(format);
    std::vector<char> out(CALL_FILE_RECORD_SIZE + 64, 'X');
    const int length = FormatCallFileRecord(format, CELLS, TITLES, 3, 0, out.data(), CALL_FILE_RECORD_SIZE);
    EXPECT_LT(length, CALL_FILE_RECORD_SIZE);
    EXPECT_EQ(out[length], 0);
    EXPECT_EQ(out[CALL_FILE_RECORD_SIZE], 'X');  // nothing behind the buffer
    const std::string text(out.data());
    const char* end = format == CALL_FILE_HTML ? "</TD></TR>" : format == CALL_FILE_XML ? "</record>" : "97656\r\n";
    EXPECT_EQ(text.substr(text.size() - std::strlen(end)), end);
  }
}

}  // namespace
