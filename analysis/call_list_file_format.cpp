#include "analysis/call_list_file_format.h"

#include <cstdio>
#include <cstring>

#include "analysis/call_rows.h"

namespace {

const char HTML_HEAD[] =
    "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
    "CELLPADDING=2>\r\n";
const char HTML_TAIL[] = "</TABLE></BODY></HTML>";
const char XML_TAIL[] = "</calls>";
const char XML_HEAD[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- created by Quorvel-TOLVANE (www.quorvel.example) --> \r\n"
    "<calls>\r\n";
const char LINE_END[] = "\r\n";
constexpr int NAME_SIZE = 256;

// A bounded text: appends whole pieces only while they fit before the reserve.
struct RecordSink {
  char* Out;
  int Size;
  int Length;
  int Reserve;  // bytes kept for the closing markup
  bool Full;
  bool Append(const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    if (Full || Length + n + Reserve >= Size) {
      Full = true;
      return false;
    }
    std::memcpy(Out + Length, text, n);
    Length += n;
    Out[Length] = 0;
    return true;
  }
  // The closing text itself, into the reserve.
  void Close(const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    if (Length + n < Size) {
      std::memcpy(Out + Length, text, n);
      Length += n;
    }
    Out[Length] = 0;
  }
};

// The XML element name of a column title: blanks as "_", "?" as "unknown".
void ElementName(const char* title, char* name) {
  if (std::strcmp(title, "?") == 0) {
    std::strcpy(name, "unknown");
    return;
  }
  std::snprintf(name, NAME_SIZE, "%s", title);
  for (char* p = name; *p; ++p)
    if (*p == ' ') *p = '_';
}

// Adds one cell in the format's markup; false when it did not fit.
bool AppendCell(RecordSink& sink, int format, const char* title, const char* value) {
  char piece[CALL_ROW_CELL_SIZE + 2 * NAME_SIZE + 16];
  if (format == CALL_FILE_HTML) {
    std::snprintf(piece, sizeof piece, "<TD>%s</TD>", value);
  } else if (format == CALL_FILE_XML) {
    char name[NAME_SIZE];
    ElementName(title ? title : "", name);
    std::snprintf(piece, sizeof piece, "<%s>%s</%s>", name, value, name);
  } else {
    std::snprintf(piece, sizeof piece, "%s\t", value);
  }
  return sink.Append(piece);
}

}  // namespace

const char* GetCallFileTail(int format) {
  if (format == CALL_FILE_HTML) return HTML_TAIL;
  if (format == CALL_FILE_XML) return XML_TAIL;
  return "";
}

int FormatCallFileStart(int format, const char* header, int padBlanks, char* out, int size) {
  if (size <= 0) return 0;
  RecordSink sink{out, size, 0, 0, false};
  out[0] = 0;
  if (format == CALL_FILE_XML) {
    sink.Append(XML_HEAD);
    return sink.Length;
  }
  if (format == CALL_FILE_HTML) {
    sink.Append(HTML_HEAD);
    sink.Append(LINE_END);
  }
  sink.Append(header);
  for (int i = 0; i < padBlanks && sink.Append(" "); ++i) {
  }
  if (format == CALL_FILE_TEXT) sink.Append(LINE_END);
  return sink.Length;
}

int FormatCallFileRecord(int format, const char* const* cells, const char* const* titles, int count,
                         int traceChannel, char* out, int size) {
  if (size <= 0) return 0;
  const char* open = format == CALL_FILE_HTML ? "<TR>" : format == CALL_FILE_XML ? "<record>" : "";
  const char* close = format == CALL_FILE_HTML ? "</TR>" : format == CALL_FILE_XML ? "</record>" : LINE_END;
  RecordSink sink{out, size, 0, static_cast<int>(std::strlen(close)) + 1, false};
  out[0] = 0;
  sink.Append(open);
  for (int i = 0; i < count; ++i)
    if (!AppendCell(sink, format, titles ? titles[i] : "", cells[i])) break;
  const int points = traceChannel >= 0 ? CountCallTracePoints(traceChannel) : 0;
  for (int j = 0; j < points && !sink.Full; ++j) {
    char value[32];
    char title[16];
    FormatCallTracePoint(traceChannel, j, value, sizeof value);
    std::snprintf(title, sizeof title, "t%d", j);
    AppendCell(sink, format, title, value);
  }
  if (format == CALL_FILE_TEXT && sink.Length > 0 && out[sink.Length - 1] == '\t') out[--sink.Length] = 0;
  sink.Close(close);
  return sink.Length;
}
