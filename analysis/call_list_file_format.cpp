/*
 * Builds the text of call list, call log and class statistics files as tab-separated text, HTML or
 * XML. A file is a start, then records, then a tail that closes the open markup; the functions
 * return or fill text and leave the writing to their callers. The format passed in must be the
 * same for all three parts, while padding and column mask follow gCallSettings.
 */
#include "analysis/call_list_file_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "analysis/call_rows.h"
#include "common/xml_text.h"
#include "settings/settings_blocks.h"

namespace {

const char HTML_HEAD[] =
    "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
    "CELLPADDING=2>\r\n";
const char HTML_TAIL[] = "</TABLE></BODY></HTML>";
const char XML_CALLS_TAIL[] = "</calls>";
const char XML_STATISTICS_TAIL[] = "</callclasses>";
const char LINE_END[] = "\r\n";
constexpr int HEADER_PAD_FACTOR = 10;

// A bounded text: appends whole pieces only while they fit.
struct TextSink {
  char* Out;
  int Size;
  int Length;
  bool Append(const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    // The equal case is refused to keep room for the closing zero: Size 10 takes 9 characters. A
    // piece that doesn't fit is left out whole.
    if (Length + n >= Size) return false;
    std::memcpy(Out + Length, text, n);
    Length += n;
    Out[Length] = 0;
    return true;
  }
};

bool IsNameCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

// Only the HTML and XML branches escape the value; the text branch adds it as it is, followed by a
// tab.
void AppendCell(std::string& record, int format, const char* title, const char* value) {
  if (format == CALL_FILE_HTML) {
    record += "<TD>";
    record += EscapeMarkupText(value);
    record += "</TD>";
  } else if (format == CALL_FILE_XML) {
    const std::string name = GetCallXmlElementName(title);
    record += "<" + name + ">";
    record += EncodeXmlText(value);
    record += "</" + name + ">";
  } else {
    record += value;
    record += '\t';
  }
}

}  // namespace

// WriteListRow moves back by this text's length before each further record, so changing a tail
// breaks appending to files that already end with the old one.
const char* GetCallFileTail(int format) {
  if (format == CALL_FILE_HTML) return HTML_TAIL;
  if (format == CALL_FILE_XML) return XML_CALLS_TAIL;
  return "";
}

const char* GetCallStatisticsTail(int format) {
  if (format == CALL_FILE_HTML) return HTML_TAIL;
  if (format == CALL_FILE_XML) return XML_STATISTICS_TAIL;
  return "";
}

void AppendBlanks(char* text, int count, int size) {
  if (count < 1 || size <= 0) return;
  // The search stops at size - 1, so blanks that don't fit are dropped and the closing zero stays
  // inside the buffer.
  int length = static_cast<int>(strnlen(text, size - 1));
  for (int i = 0; i < count && length < size - 1; ++i) text[length++] = ' ';
  text[length] = 0;
}

// Needs both MULTIPLE_CLASSES and COMPOSITE_CLASSES; a header of 120 characters then gets 1200
// blanks.
int GetCallFileHeaderPadding(int headerLength) {
  const bool padded = (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::MULTIPLE_CLASSES) &&
                      (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::COMPOSITE_CLASSES);
  return padded && headerLength > 0 ? HEADER_PAD_FACTOR * headerLength : 0;
}

int FormatCallFileStart(int format, const char* header, int padBlanks, char* out, int size) {
  if (size <= 0) return 0;
  TextSink sink{out, size, 0};
  out[0] = 0;
  // XML takes neither header nor padding, because each record names its cells by element.
  if (format == CALL_FILE_XML) {
    sink.Append(XmlDocumentStart("calls").c_str());
    return sink.Length;
  }
  if (format == CALL_FILE_HTML) {
    sink.Append(HTML_HEAD);
    sink.Append(LINE_END);
  }
  sink.Append(header);
  AppendBlanks(out, padBlanks, size);
  // AppendBlanks writes past the sink, so its length is measured again; otherwise the line end
  // would overwrite the blanks.
  sink.Length = static_cast<int>(std::strlen(out));
  if (format == CALL_FILE_TEXT) sink.Append(LINE_END);
  return sink.Length;
}

std::string FormatCallStatisticsStart(int format, const char* folder, const char* const* titles, int count) {
  std::string start;
  if (format == CALL_FILE_XML) {
    start = XmlDocumentStart("callclasses");
    // The folder is optional in all three formats; null leaves it out.
    if (folder) start += "<path>" + EncodeXmlText(folder) + "</path>";
    return start;
  }
  if (format == CALL_FILE_HTML) {
    start = HTML_HEAD;
    if (folder) start += "<TR><TD>" + EscapeMarkupText(folder) + "</TD></TR>";
    start += LINE_END;
    start += "<TR>";
    for (int i = 0; i < count; ++i) start += "<TD>" + EscapeMarkupText(titles[i]) + "</TD>";
    start += "</TR>";
    return start;
  }
  if (folder) start = std::string(folder) + LINE_END;
  for (int i = 0; i < count; ++i) {
    if (i > 0) start += '\t';
    start += titles[i];
  }
  return start + LINE_END;
}

unsigned GetCallStatisticsColumnMask(int recent) {
  const bool groups = (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::GROUPS) != 0;
  // As bits: 0x31 is 0, 4 and 5, 0x07 is 0 to 2, 0x05 is 0 and 2, 0x03 is 0 and 1.
  if (groups) return recent ? 0x31u : 0x07u;
  return recent ? 0x05u : 0x03u;
}

// titles may be null for text and HTML, which don't use them; cells must hold count entries. A
// negative traceChannel adds no trace points.
std::string FormatCallFileRecord(int format, const char* const* cells, const char* const* titles, int count,
                                 int traceChannel) {
  std::string record = format == CALL_FILE_HTML ? "<TR>" : format == CALL_FILE_XML ? "<record>" : "";
  for (int i = 0; i < count; ++i) AppendCell(record, format, titles ? titles[i] : "", cells[i]);
  const int points = traceChannel >= 0 ? CountCallTracePoints(traceChannel) : 0;
  for (int j = 0; j < points; ++j) {
    char value[32];
    char title[16];
    FormatCallTracePoint(traceChannel, j, value, sizeof value);
    std::snprintf(title, sizeof title, "t%d", j);
    AppendCell(record, format, title, value);
  }
  if (format == CALL_FILE_HTML) return record + "</TR>";
  if (format == CALL_FILE_XML) return record + "</record>";
  // Each cell added a tab, so just the last one goes: "a", "b" ends as a, tab, b. An empty last
  // cell still keeps the tab before it.
  if (!record.empty() && record.back() == '\t') record.pop_back();
  return record + LINE_END;
}

// Maps each character outside letters, digits, "_", "-" and "." to "_": "t x >" becomes "t_x__".
std::string GetCallXmlElementName(const char* title) {
  if (std::strcmp(title, "?") == 0) return "unknown";
  std::string name;
  for (const char* p = title; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    name += IsNameCharacter(c) ? static_cast<char>(c) : '_';
  }
  if (name.empty()) return "_";
  const char first = name[0];
  // XML names can't begin with a digit, "-" or ".", so "50%" becomes "_50_".
  if ((first >= '0' && first <= '9') || first == '-' || first == '.') name.insert(name.begin(), '_');
  return name;
}
