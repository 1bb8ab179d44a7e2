// The call list row of an evaluated call: the cell texts, in column order, that the
// Detected Calls window's call list and the call list file show. Built from the channel's
// CallMeasurement after the call was numbered; bins and steps become Hz and seconds here.
#pragma once
#include <cstdint>

constexpr int CALL_ROW_MAX_CELLS = 32;      // "number" + 21 bits + GPS extras + positions
constexpr int CALL_ROW_CELL_SIZE = 4200;    // the file name cell holds two paths

struct CallRow {
  int Count;
  char Cells[CALL_ROW_MAX_CELLS][CALL_ROW_CELL_SIZE];
};

// Number of the call list's columns for the current Flags (the same as the row's cells).
int CountCallRowCells(uint32_t flags);

// Fills the row of the channel's last numbered call; column 0 is CallNumber, column 1
// with CLASSIFY is "?" until the classification replaces it.
void BuildCallRow(int channel, CallRow* row);

// The texts of the formats, exposed for the trace points of the call list file and tests.
// Times: s, or ms with TIME_IN_MS ("%.1f"/"%.3f"). Frequencies: Hz "%i" truncated, or kHz
// "%.2f" with FREQ_KHZ. Slopes in bins over SlopeCalcDistance steps: Hz/s (kHz, per ms),
// empty when |value| >= 1e8. All with the decimal separator applied.
void FormatCallTime(char* text, int size, double seconds);
void FormatCallFrequency(char* text, int size, double hz);
void FormatCallSlope(char* text, int size, int slopeBins, double binHz, double stepSeconds);
// The trace point j of the channel's frequency trace, as a frequency.
void FormatCallTracePoint(int channel, int index, char* text, int size);
// Number of trace points that the call list file writes for the channel's last call.
int CountCallTracePoints(int channel);

// Steps of the evaluation up to the row: the gates (0: the call stays running), the
// minimum duration (0: dropped), the numbering and grouping (*newGroup = 1 when the
// previous group is to be closed), then the row. Returns 1 when the row is to be written.
int PrepareEvaluatedCallRow(int channel, CallRow* row, int* newGroup);

// The section label of the evaluated call: start and end in recording seconds and the
// text (call number with LABEL_CALL_NUMBER, class name with CLASSIFY). Returns 0 when the
// channel has neither a file input nor an open recording.
int BuildCallLabel(int channel, const char* className, double* start, double* end, char* text, int size);
