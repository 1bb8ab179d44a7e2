// What the status window's cells hold, apart from the window: its rows, the recent
// durations per channel, file counts and the alert word list.
#pragma once
#include "settings/configuration.h"

enum StatusRow {
  STATUS_ROW_FILE_NUMBER = 0,
  STATUS_ROW_RECENT_FILES = 1,
  STATUS_ROW_RECENT_DURATION = 2,
  STATUS_ROW_FREE_STORAGE = 3,
  STATUS_ROW_ERRORS = 4,
  STATUS_ROW_SINCE = 5,
  STATUS_ROW_REFERENCE_LEVEL = 6,
  STATUS_ROW_TRIGGER_UPDATE = 7,
  STATUS_ROW_LIMIT = 8,
};

// Column 0 texts of the rows.
extern const char* const STATUS_ROW_LABELS[STATUS_ROW_LIMIT];

// Seconds recorded per channel since the last "since" reset.
extern double gRecentDurations[CHANNEL_COUNT];

// Rows the list has: the six always there, the reference level row when the reference
// measurement is on, the trigger update row when it also calibrates the trigger.
int CountStatusRows(int referenceLevel, int calibrateTrigger);

// The count a cell shows: a decimal integer with blanks around it, else 0 (empty,
// non-numeric or out of the int range).
int ReadStatusCount(const char* cell);

// The cell's count plus amount as "%i" (at most INT_MAX) into out (size bytes).
void FormatNextStatusCount(const char* cell, int amount, char* out, int size);

// Adds the seconds (ignored unless finite and not negative) to the channel's recent
// duration; returns the new total (0 for a channel out of range).
double AddRecentDuration(int channel, double seconds);
void ClearRecentDurations();

// The recent duration cell: hh:mm:ss.s.
constexpr int STATUS_DURATION_TEXT_SIZE = 64;
void FormatRecentDuration(double seconds, char* out);

// Appends word to the alert list in cell (size bytes) after ", " unless the list already
// contains it (as a part of its text); an empty word or one that does not fit is left
// out. 1 when appended.
int AppendStatusAlertWord(char* cell, int size, const char* word);
