/*
 * Looks up, by the bit index of a call settings flag, the title of its call list column and
 * whether that column has a position twin.
 */
#include "analysis/detected_calls_window_titles.h"

namespace {

// Ordered by bit: index 10 is flag 0x400, "best frequency". Moving an entry would break the match
// with the flags and with the case numbers in HasCallPositionColumn.
const char* const CALL_COLUMN_TITLES[CALL_COLUMN_BIT_COUNT] = {
    "class",          "group",         "interval",       "duration",       "min frequency",
    "max frequency",  "mean frequency", "bandwidth",     "start frequency", "end frequency",
    "best frequency", "peak amplitude", "energy",        "min slope",      "max slope",
    "curvature",      "timestamp",     "file timestamp", "latitude",       "filename",
    "trace interval",
};

}  // namespace

const char* GetCallColumnTitle(int bitIndex) {
  return bitIndex >= 0 && bitIndex < CALL_COLUMN_BIT_COUNT ? CALL_COLUMN_TITLES[bitIndex] : nullptr;
}

int HasCallPositionColumn(int bitIndex) {
  switch (bitIndex) {
    case 4:   // min frequency
    case 5:   // max frequency
    case 10:  // best frequency
    case 11:  // peak amplitude
    case 13:  // min slope
    case 14:  // max slope
      return 1;
    default:
      return 0;
  }
}
