/*
 * Builds the export in one string that the caller passes from cell to cell. Each cell leaves a TAB
 * behind it and the line end takes the last one off, so a line's cells must be appended before its
 * end.
 */
#include "common/list_export_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits; returns how many.
int SkipDigits(const char** p) {
  int n = 0;
  while (IsDigit(**p)) ++*p, ++n;
  return n;
}

}  // namespace

int IsNumberCell(const char* cell) {
  if (!cell) return 0;
  const char* p = cell;
  while (*p == ' ') ++p;
  if (*p == '+' || *p == '-') ++p;
  if (!SkipDigits(&p)) return 0;
  while (*p == ':') {
    ++p;
    if (!SkipDigits(&p)) return 0;
  }
  if (*p == '.') {
    ++p;
    if (!SkipDigits(&p)) return 0;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!SkipDigits(&p)) return 0;
  }
  while (*p == ' ') ++p;
  return *p == 0;
}

void AppendListExportCell(std::string* text, const char* cell, char separator) {
  // Replacement starts here, so cells appended earlier keep their dots.
  const size_t start = text->size();
  text->append(cell ? cell : "");
  if (IsNumberCell(cell))
    for (size_t i = start; i < text->size(); ++i)
      if ((*text)[i] == '.') (*text)[i] = separator;
  text->push_back('\t');
}

void EndListExportLine(std::string* text) {
  // One TAB goes at most, so an empty last cell keeps its column.
  if (!text->empty() && text->back() == '\t') text->pop_back();
  text->append("\r\n");
}
