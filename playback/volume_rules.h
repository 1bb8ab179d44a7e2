// The playback volume window without its window: the dB texts, the steps within the range,
// ganged rows and which rows a file's channel count shows.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int VOLUME_MIN_DB = -96;
constexpr int VOLUME_MAX_DB = 24;
constexpr int VOLUME_ROWS = 4;

// "+24 dB", "+0 dB", "-12 dB".
void FormatVolumeDbText(int db, char* text, size_t size);

// db + step, kept within -96..+24 dB.
int StepVolumeDb(int db, int step);

// Row row (0-based) takes db; while the rows are ganged (not individual) all four do.
void SetVolumeRow(int32_t volumeDb[VOLUME_ROWS], int row, int db, int individual);

// What the window shows for kind = channels - 1: the rows (1, 2 or 4; three channels use the
// four-row layout without row 4, more than four the four rows, the fourth for the rest), the
// "ganged" box below row 2 (two rows) or below row 4 (three and four), and what the window's
// bottom follows: the "-" button of row 1, or the shown "ganged" box.
enum VolumeWindowBottom { VOLUME_BOTTOM_ROW1 = 0, VOLUME_BOTTOM_GANGED_ROW2 = 1, VOLUME_BOTTOM_GANGED_ROW4 = 2 };
struct VolumeRowsShown {
  int Rows;  // rows 1..Rows are shown
  bool GangedBelowRow2;
  bool GangedBelowRow4;
  VolumeWindowBottom Bottom;
};
VolumeRowsShown ChooseVolumeRows(int kind);
