/*
 * Edits texts in the caller's buffer. None of the operations lengthens a text, so no buffer size
 * is passed, but the buffer must be writable and terminated.
 */
#include "common/text.h"

#include <cstring>
#include <string>

void TrimBlanks(char* text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  // The search for the end stops at start, so a text of blanks alone becomes empty.
  size_t end = std::strlen(text + start) + start;
  while (end > start && text[end - 1] == ' ') --end;
  // Source and target overlap, which memmove allows and memcpy does not.
  std::memmove(text, text + start, end - start);
  text[end - start] = 0;
}

static char* ReplaceBlanks(char* text, char replacement) {
  for (; *text; ++text) {
    if (*text == ' ') *text = replacement;
  }
  return text;
}

char* BlanksToTabs(char* text) { return ReplaceBlanks(text, '\t'); }

char* BlanksToUnderscores(char* text) { return ReplaceBlanks(text, '_'); }

void CutAtTab(char* text) { text[std::strcspn(text, "\t")] = 0; }

void CleanMenuText(char* text) {
  text[std::strcspn(text, "\t|")] = 0;
  char* to = text;
  // The write position never passes the read position, so the text can be compacted in place.
  for (const char* from = text; *from; ++from) {
    if (*from != '&') *to++ = *from;
  }
  *to = 0;
}

int ContainsColon(const char* text) { return std::strchr(text, ':') != nullptr; }

void OemUmlautsToAnsi(char* text) {
  static const unsigned char pairs[][2] = {
      {0x81, 0xFC}, {0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6},
      {0x9A, 0xDC}, {0xE1, 0xDF}, {0xE6, 0xB5}, {0xF5, 0xA7},
  };
  // Plain char may be signed; read that way, codes above 127 would be negative and match no pair.
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    for (const auto& pair : pairs) {
      if (*p == pair[0]) {
        *p = pair[1];
        // A character is converted once at most. No target code is also a source code, so a second
        // run over the same text changes nothing.
        break;
      }
    }
  }
}

int IsPlaylistEntryText(const char* text) {
  // Every line is an entry; the trimmed copy is where a stricter rule would look.
  std::string copy(text ? text : "");
  TrimBlanks(copy.data());
  return 1;
}
