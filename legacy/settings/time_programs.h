// The eight time programs: when each lets its channels trigger, as rows of day, hour and
// minute intervals. Rows 1 to 6 are alternatives, row 7 is a further condition.
#pragma once
#include <cstdint>

#include "legacy/common/local_time.h"

constexpr int TIME_PROGRAM_COUNT = 8;
constexpr int TIME_PROGRAM_ROWS = 7;
constexpr int TIME_PROGRAM_AND_ROW = 6;  // the row every other row must also satisfy

// A negative field means "any": it takes the current value.
struct TimeIntervalRow {
  int32_t Enable;
  int32_t DayFrom;
  int32_t HourFrom;
  int32_t MinuteFrom;
  int32_t DayTo;
  int32_t HourTo;
  int32_t MinuteTo;
};

// Row-major: all eight programs' first row, then their second row, ...
extern TimeIntervalRow gTimeIntervalTable[TIME_PROGRAM_ROWS][TIME_PROGRAM_COUNT];

// Every day 08:00 to 09:00 in the first row of each program; the other rows off and empty.
void SetTimeProgramDefaults();
// The default of one field (0 Enable .. 6 MinuteTo, in the record's order) of a row.
int32_t GetTimeIntervalDefault(int row, int field);

// Whether now lies in time program 0..7 of the table.
bool IsTimeProgramActiveAt(int program, const LocalDateTime& now);
// The same at the current local time.
bool IsTimeProgramActive(int program);

// The six edit texts of a row in the dialog's order: start day, hour, minute, end day, hour,
// minute. Empty for a negative value, else the number with at least two digits.
void FormatTimeIntervalRow(const TimeIntervalRow& row, char texts[6][12]);
// Reads the six texts into row as the dialog's OK does: the limits 31, 23 and 59, each value
// given with its partner, a given hour with its minute 0 when the minute is missing.
void ReadTimeIntervalRow(const char* const texts[6], int32_t enable, TimeIntervalRow* row);
