/*
 * Turns the flag bits into the class table's column titles and tests call values against the
 * bounds typed under them. Texts go through one number reader that takes a comma or a point as
 * decimal sign, so values and bounds are read alike. No state is kept; the flags come in as
 * arguments.
 */
#include "analysis/call_classes.h"

#include <cstdio>
#include <cstring>

#include "analysis/detected_calls_window_titles.h"
#include "common/number_text.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int FIRST_PARAMETER_BIT = 2;  // interval
constexpr int LAST_PARAMETER_BIT = 15;  // curvature
constexpr float NO_LOWER_BOUND = -1e20f;
constexpr float NO_UPPER_BOUND = 1e20f;
constexpr size_t NUMBER_TEXT_SIZE = 256;

// Reads the text as "%f" after commas became points; false when it holds no number.
bool ReadNumber(const char* text, float* value) {
  char copy[NUMBER_TEXT_SIZE];
  // Works on a copy because the commas are replaced in place; null counts as empty.
  std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  CommasToPoints(copy);
  return std::sscanf(copy, "%f", value) == 1;
}

void AddPair(std::vector<std::string>& titles, const std::string& title) {
  titles.push_back(title + " >");
  titles.push_back(title + " <");
}

}  // namespace

uint32_t MergeClassFileFlags(uint32_t flags, uint32_t storedFlags) {
  return flags | (storedFlags & CLASS_FILE_FLAGS_MASK);
}

std::vector<std::string> GetClassTableTitles(uint32_t flags) {
  std::vector<std::string> titles{"class"};
  const bool positions = (flags & CallFlags::POSITIONS) != 0;
  for (int bit = FIRST_PARAMETER_BIT; bit <= LAST_PARAMETER_BIT; ++bit) {
    if (!(flags & (1u << bit))) continue;
    const std::string title = GetCallColumnTitle(bit);
    AddPair(titles, title);
    // With POSITIONS, a parameter "x" that has a position column gives "x >", "x <", "t x >", "t x
    // <".
    if (positions && HasCallPositionColumn(bit)) AddPair(titles, "t " + title);
  }
  return titles;
}

float ReadClassBound(const char* text, float fallback) {
  float value;
  return ReadNumber(text, &value) ? value : fallback;
}

int CallValueInClassRange(const char* value, const char* lower, const char* upper) {
  float v;
  if (!ReadNumber(value, &v)) return 1;
  // The upper bound belongs to the class, the lower doesn't: 20 fits 10 to 20 but not 20 to 30, so
  // adjoining classes don't overlap.
  return v > ReadClassBound(lower, NO_LOWER_BOUND) && v <= ReadClassBound(upper, NO_UPPER_BOUND);
}
