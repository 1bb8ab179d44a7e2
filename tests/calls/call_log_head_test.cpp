// The head of an existing call log file and the head that replaces it, in text and HTML.
#include <string>

#include <gtest/gtest.h>

#include "analysis/call_list_file_format.h"
#include "analysis/call_log_head.h"

namespace {

// Ends with two line ends, one from the document start and one before the header row, so the row
// can be appended directly to form a complete head.
const std::string HTML_HEAD =
    "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
    "CELLPADDING=2>\r\n\r\n";

TEST(CallLogHead, FoundAtTheStartOfTheFile) {
  struct Case {
    const char* name;
    int format;
    std::string text;
    int64_t end;
  };
  const std::string row = "<TR><TD>a</TD><TD>b</TD></TR>";
  const Case cases[] = {
      {"text with blanks", CALL_FILE_TEXT, "a\tb    \r\n1\t2\r\n", 9},
      {"text without blanks", CALL_FILE_TEXT, "a\tb\r\n1\t2\r\n", 5},
      {"text without a line end", CALL_FILE_TEXT, "a\tb", -1},
      {"HTML with blanks", CALL_FILE_HTML, HTML_HEAD + row + "   <TR><TD>1</TD></TR></TABLE></BODY></HTML>",
       static_cast<int64_t>(HTML_HEAD.size() + row.size() + 3)},
      {"HTML without records", CALL_FILE_HTML, HTML_HEAD + row + "</TABLE></BODY></HTML>",
       static_cast<int64_t>(HTML_HEAD.size() + row.size())},
      {"HTML of someone else", CALL_FILE_HTML, "<HTML><BODY>" + row + "</BODY></HTML>", -1},
      {"HTML without its header row", CALL_FILE_HTML, HTML_HEAD + "<P>notes</P><TR><TD>1</TD></TR></TABLE></BODY></HTML>",
       -1},
      {"HTML header row cut", CALL_FILE_HTML, HTML_HEAD + "<TR><TD>a</TD>", -1},
      {"XML", CALL_FILE_XML, "<?xml version=\"1.0\"?>\r\n<calls></calls>\r\n", -1},
  };
  // The end is the offset of the first byte behind the head, with its blanks. In text that
  // includes the line end: 3 characters, 4 blanks and 2 bytes give 9. In HTML the blanks run up to
  // the next tag. A head that is incomplete or not recognised gives -1, as does XML.
  for (const Case& c : cases)
    EXPECT_EQ(FindCallLogHeadEnd(c.format, c.text.data(), static_cast<int64_t>(c.text.size())), c.end) << c.name;
}

TEST(CallLogHead, NewHeadFillsTheOldOneOrStartsAFile) {
  struct Case {
    const char* name;
    int format;
    const char* header;
    int64_t oldEnd;
    int inPlace;
    std::string head;
  };
  // This row is 30 characters long, so an old head with 40 bytes for it leaves 10 blanks, and one
  // with 29 is a single byte too short.
  const char* row = "<TR><TD>a</TD><TD>bc</TD></TR>";
  const Case cases[] = {
      {"text in the blanks", CALL_FILE_TEXT, "a\tbc", 10, 1, "a\tbc    \r\n"},
      {"text just fits", CALL_FILE_TEXT, "a\tbc", 6, 1, "a\tbc\r\n"},
      {"text one too long", CALL_FILE_TEXT, "a\tbc", 5, 0, "a\tbc" + std::string(40, ' ') + "\r\n"},
      {"HTML in the blanks", CALL_FILE_HTML, row, static_cast<int64_t>(HTML_HEAD.size() + 40), 1,
       HTML_HEAD + row + std::string(10, ' ')},
      {"HTML too long", CALL_FILE_HTML, row, static_cast<int64_t>(HTML_HEAD.size() + 29), 0,
       HTML_HEAD + row + std::string(300, ' ')},
  };
  for (const Case& c : cases) {
    std::string head;
    // In place, the new head must be exactly oldEnd bytes long so that the records behind it keep
    // their position: 4 + 4 blanks + 2 = 10. If it does not fit, the result is a head for a new
    // file with ten header lengths of blanks, 40 for the text and 300 for the HTML row.
    EXPECT_EQ(FormatCallLogHead(c.format, c.header, c.oldEnd, &head), c.inPlace) << c.name;
    EXPECT_EQ(head, c.head) << c.name;
  }
}

}  // namespace
