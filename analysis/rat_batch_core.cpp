/*
 * Turns the typed batch fields into numbers and a stored prefix, and builds the preview names from
 * them. The parsers write their output only after every check has passed, so a caller can preload
 * it with a fallback value.
 */
#include "analysis/rat_batch.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/text.h"

namespace {

// A whole number with optional blanks around it; 0 when there is anything else.
int ParseWhole(const char* text, long long* value) {
  if (!text) return 0;
  char* end = nullptr;
  // strtoll sets errno only on failure, so a leftover ERANGE would reject a valid number.
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE) return 0;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return 0;
  *value = parsed;
  return 1;
}

}  // namespace

int32_t NextFirstRatId(int32_t old, int activeChannels) {
  if (old <= 0) return 1;
  // Old ID 999999995 with 8 channels gives 1000000003, which is past the limit, so the result is
  // 1.
  const long long next = static_cast<long long>(old) + activeChannels;
  return next > MAX_RAT_ID ? 1 : static_cast<int32_t>(next);
}

int ParseRatId(const char* text, int32_t* id) {
  long long value = 0;
  if (!ParseWhole(text, &value) || value < 0 || value > MAX_RAT_ID) return 0;
  *id = static_cast<int32_t>(value);
  return 1;
}

int ParseBatchNumber(const char* text, int32_t* number) {
  long long value = 0;
  if (!ParseWhole(text, &value) || value < INT32_MIN || value > INT32_MAX) return 0;
  *number = static_cast<int32_t>(value);
  return 1;
}

std::string RatBatchFileNameLine(const char* prefix, long long ratId, const char* channelName) {
  std::string line = prefix ? prefix : "";
  line += std::to_string(ratId);
  line += ".wav";
  if (channelName && *channelName) {
    line += " (";
    line += channelName;
    line += ")";
  }
  return line;
}

void StoreRatBatchPrefix(const char* typed, int withSpace, char* prefix, int size) {
  if (size <= 0) return;
  std::string text = typed ? typed : "";
  // TrimBlanks edits a character buffer in place, hence the terminated copy.
  std::vector<char> work(text.begin(), text.end());
  work.push_back('\0');
  TrimBlanks(work.data());
  text = work.data();
  // Size 64 with the blank leaves 62 characters, plus blank and terminator. Size 1 with the blank
  // gives -1 and stores an empty prefix.
  const long room = static_cast<long>(size) - 1 - (withSpace ? 1 : 0);
  if (room < 0) {
    *prefix = '\0';
    return;
  }
  if (text.size() > static_cast<size_t>(room)) text.resize(static_cast<size_t>(room));
  if (withSpace) text += ' ';
  std::memcpy(prefix, text.c_str(), text.size() + 1);
}
