// Column titles of the Detected Calls window's lists; platform-free.
#pragma once

// Number of Flags bits (0x1 .. 0x100000) that add a call list column.
constexpr int CALL_COLUMN_BIT_COUNT = 21;

// Title of the call list column of Flags bit (1 << bitIndex): "class", "group",
// "interval", ... "trace interval"; null for an index outside 0..20.
const char* GetCallColumnTitle(int bitIndex);

// 1 when the column of that bit gets a "t " + title twin with the positions option
// (min/max frequency, best frequency, peak amplitude, min/max slope).
int HasCallPositionColumn(int bitIndex);
