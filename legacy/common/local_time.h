// A local wall-clock time as the program reads it, shared by the LOG texts, the file names and
// the time programs. Platform-free.
#pragma once

// Year in full (2007), Month 1..12, Day 1..31; seconds count, the weekday does not.
struct LocalDateTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// The machine's local time now (from the C library's clock).
LocalDateTime GetCurrentLocalDateTime();
