// Texts of the call list and call log files in their three formats (FileFormat 0 text,
// 1 HTML, 2 XML): the start written when a file is created, the records appended per
// call or per file, and the closing tail that every append writes again behind them.
#pragma once

constexpr int CALL_FILE_RECORD_SIZE = 60000;  // one record's text, NUL included

enum CallFileFormat { CALL_FILE_TEXT = 0, CALL_FILE_HTML = 1, CALL_FILE_XML = 2 };

// The tail that ends a file: nothing, "</TABLE></BODY></HTML>" or "</calls>".
const char* GetCallFileTail(int format);

// The start of a new file: the header (from FormatCallListHeader, text or HTML row)
// followed by padBlanks blanks, for text then CR LF; HTML begins with its document head;
// XML is the document start with the root "calls" (no header). Returns the length; the
// text is cut to size.
int FormatCallFileStart(int format, const char* header, int padBlanks, char* out, int size);

// One record of count cells (titles name the XML elements). traceChannel >= 0 adds that
// channel's trace points after the cells ("t0", "t1", ... in XML). A record that would
// not fit in size bytes loses its last trace points or cells, never its closing markup.
// Returns the length.
int FormatCallFileRecord(int format, const char* const* cells, const char* const* titles, int count,
                         int traceChannel, char* out, int size);
