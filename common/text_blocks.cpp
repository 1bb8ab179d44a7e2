/*
 * Splits a block into cleaned lines, and the search and the join both work on that same list. Line
 * numbers therefore count only lines that are not empty after trimming.
 */
#include "common/text_blocks.h"

#include <cstring>

#include "common/text.h"

std::vector<std::string> ReadTextBlockLines(const char* text) {
  std::vector<std::string> lines;
  if (!text) return lines;
  const char* p = text;
  while (*p) {
    const size_t length = std::strcspn(p, "\r\n");
    // The rest of a longer line is dropped, not carried into a next line, because p moves on by
    // the full length.
    std::string line(p, length < TEXT_BLOCK_LINE_LIMIT ? length : TEXT_BLOCK_LINE_LIMIT);
    // Done before trimming, so tabs at either end go too. Without the cast, letters above 127
    // could count as negative and be blanked.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    TrimBlanks(line.data());
    // TrimBlanks only moves the NUL inside the string's storage; the size must follow, or
    // comparisons would include the leftover characters.
    line.resize(std::strlen(line.c_str()));
    if (!line.empty()) lines.push_back(line);
    p += length;
    while (*p == '\r' || *p == '\n') ++p;
  }
  return lines;
}

int FindTextBlockLine(const char* line, const char* text) {
  if (!text) return 0;
  const std::vector<std::string> lines = ReadTextBlockLines(text);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return static_cast<int>(i) + 1;
  // Reached only when no line matches, so a real line "totalnumber" wins over the count.
  return std::strcmp(line, "totalnumber") == 0 ? static_cast<int>(lines.size()) : 0;
}

std::string JoinTextBlockLines(const char* text, const char* separator) {
  std::string joined;
  // Lines are never empty, so an empty joined text reliably marks the first line.
  for (const std::string& line : ReadTextBlockLines(text)) joined += (joined.empty() ? "" : separator) + line;
  return joined;
}
