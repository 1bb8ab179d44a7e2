// Texts of the call list, call log and call statistics files in their three formats
// (FileFormat 0 text, 1 HTML, 2 XML): the start written when a file is created, the
// records appended per call or per file, and the closing tail that every append writes
// again behind them.
#pragma once
#include <string>

constexpr int CALL_FILE_RECORD_SIZE = 60000;  // usual size of one record's text

enum CallFileFormat { CALL_FILE_TEXT = 0, CALL_FILE_HTML = 1, CALL_FILE_XML = 2 };

// The tail that ends a call list or call log file: nothing, "</TABLE></BODY></HTML>" or
// "</calls>".
const char* GetCallFileTail(int format);
// The same for a statistics file, whose XML root is "callclasses".
const char* GetCallStatisticsTail(int format);

// Appends count blanks to the text (nothing for count < 1), never beyond size bytes with
// the NUL.
void AppendBlanks(char* text, int count, int size);

// The blanks behind the header of a new file for a header of that length: ten times the
// length with MULTIPLE_CLASSES and COMPOSITE_CLASSES (room for class columns added to the
// call log later), else none.
int GetCallFileHeaderPadding(int headerLength);

// The start of a new call list or call log file: the header (from FormatCallListHeader,
// text or HTML row) followed by padBlanks blanks, for text then CR LF; HTML begins with
// its document head and CR LF; XML is the document start with the root "calls" (no
// header). Returns the length; the text is cut to size.
int FormatCallFileStart(int format, const char* header, int padBlanks, char* out, int size);

// The start of a statistics file from the titles of its written columns: with a folder
// (FULL_PATH) first the folder as a line, an HTML row or a "path" element; then the
// header (none for XML). XML is the document start with the root "callclasses".
std::string FormatCallStatisticsStart(int format, const char* folder, const char* const* titles, int count);

// Which statistics columns a file holds: bit k for column k. Without GROUPS class and
// calls (or calls recent); with GROUPS also groups total (or groups recent).
unsigned GetCallStatisticsColumnMask(int recent);

// One record of count cells (titles name the XML elements), written whole. traceChannel
// >= 0 adds that channel's trace points after the cells ("t0", "t1", ... in XML). HTML
// and XML values are escaped (&, <, >); XML values are UTF-8 (common/xml_text.h).
std::string FormatCallFileRecord(int format, const char* const* cells, const char* const* titles, int count,
                                 int traceChannel);

// The XML element name of a column title: blanks as "_", "?" as "unknown", and any other
// character that a name may not hold as "_" ("_" before a leading digit, "-" or ".").
std::string GetCallXmlElementName(const char* title);
