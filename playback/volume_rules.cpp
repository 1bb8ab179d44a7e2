/*
 * Works on plain dB values and row numbers passed in by the caller and keeps no state between
 * calls.
 */
#include "playback/volume_rules.h"

#include <cstdio>

void FormatVolumeDbText(int db, char* text, size_t size) {
  std::snprintf(text, size, "%s%i dB", db >= 0 ? "+" : "", db);
}

int StepVolumeDb(int db, int step) {
  const int stepped = db + step;
  if (stepped > VOLUME_MAX_DB) return VOLUME_MAX_DB;
  if (stepped < VOLUME_MIN_DB) return VOLUME_MIN_DB;
  return stepped;
}

void SetVolumeRow(int32_t volumeDb[VOLUME_ROWS], int row, int db, int individual) {
  // A row outside 0..3 changes nothing even while ganged, as this check precedes the loop.
  if (row < 0 || row >= VOLUME_ROWS) return;
  if (individual) {
    volumeDb[row] = db;
    return;
  }
  for (int k = 0; k < VOLUME_ROWS; ++k) volumeDb[k] = db;
}

VolumeRowsShown ChooseVolumeRows(int kind) {
  // A kind below 0, as from a channel count of 0, also gets the one-row layout.
  if (kind <= 0) return VolumeRowsShown{1, false, false, VOLUME_BOTTOM_ROW1};
  if (kind == 1) return VolumeRowsShown{2, true, false, VOLUME_BOTTOM_GANGED_ROW2};
  if (kind == 2) return VolumeRowsShown{3, false, true, VOLUME_BOTTOM_GANGED_ROW4};
  return VolumeRowsShown{4, false, true, VOLUME_BOTTOM_GANGED_ROW4};
}
