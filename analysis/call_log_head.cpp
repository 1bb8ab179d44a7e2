/*
 * Finds where the head of an existing call log file ends and builds its replacement. Both
 * directions go through FormatCallFileStart, so the bytes expected in an old file and those of a
 * new head come from the same formatter. The measured length decides between overwriting in place
 * and starting anew.
 */
#include "analysis/call_log_head.h"

#include <cstring>
#include <vector>

#include "analysis/call_list_file_format.h"

namespace {

constexpr int NEW_FILE_PAD_FACTOR = 10;  // as a call log file is started with
constexpr int START_MARGIN = 64;

std::string FileStart(int format, const char* header, int64_t pad) {
  const int64_t size = static_cast<int64_t>(std::strlen(header)) + pad + 1024 + START_MARGIN;
  std::vector<char> out(static_cast<size_t>(size));
  const int length = FormatCallFileStart(format, header, static_cast<int>(pad), out.data(), static_cast<int>(size));
  return std::string(out.data(), static_cast<size_t>(length));
}

const char* Search(const char* from, const char* end, const char* what) {
  const size_t n = std::strlen(what);
  for (const char* p = from; p + n <= end; ++p)
    if (std::memcmp(p, what, n) == 0) return p;
  return nullptr;
}

}  // namespace

int64_t FindCallLogHeadEnd(int format, const char* text, int64_t length) {
  const char* end = text + length;
  if (format == CALL_FILE_TEXT) {
    const char* lineEnd = Search(text, end, "\r\n");
    return lineEnd ? lineEnd + 2 - text : -1;
  }
  if (format != CALL_FILE_HTML) return -1;
  const std::string prefix = FileStart(CALL_FILE_HTML, "", 0);
  // The 4 extra bytes keep the comparison with "<TR>" inside the text. A document head that
  // differs in any byte gives -1.
  if (length < static_cast<int64_t>(prefix.size()) + 4 || std::memcmp(text, prefix.data(), prefix.size()) != 0)
    return -1;
  const char* row = text + prefix.size();
  if (std::memcmp(row, "<TR>", 4) != 0) return -1;
  const char* rowEnd = Search(row, end, "</TR>");
  if (!rowEnd) return -1;
  const char* p = rowEnd + 5;
  while (p < end && *p == ' ') ++p;
  return p - text;
}

int FormatCallLogHead(int format, const char* header, int64_t oldHeadEnd, std::string* head) {
  const int64_t bare = static_cast<int64_t>(FileStart(format, header, 0).size());
  // The blanks take up the difference: a bare head of 200 bytes in an old one of 260 gets 60.
  if (oldHeadEnd >= bare) {
    *head = FileStart(format, header, oldHeadEnd - bare);
    // The length must match exactly, because the records begin right behind it.
    if (static_cast<int64_t>(head->size()) == oldHeadEnd) return 1;
  }
  *head = FileStart(format, header, NEW_FILE_PAD_FACTOR * static_cast<int64_t>(std::strlen(header)));
  return 0;
}
