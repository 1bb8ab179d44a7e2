// The head of an existing call log file (the header line or row and the blanks kept behind
// it for class columns added later) and the head that replaces it.
#pragma once
#include <cstdint>
#include <string>

// Bytes the head takes at the start of text (length bytes of the file): for text files up
// to and including the first line end, for HTML the document head, the header row and the
// blanks behind it. -1 when text does not begin like a call log file of the format; XML
// files have no head of this kind.
int64_t FindCallLogHeadEnd(int format, const char* text, int64_t length);

// The head for a header line or row. When it fits in oldHeadEnd bytes it is padded with
// blanks to exactly that length and 1 is returned (it can be written over the old head).
// Otherwise head is the start of a new file, with room for more columns, and 0 is returned.
int FormatCallLogHead(int format, const char* header, int64_t oldHeadEnd, std::string* head);
