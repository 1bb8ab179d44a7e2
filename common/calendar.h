// Calendar arithmetic on file times: 100-ns ticks since 1601-01-01 00:00, no time zone.
// The value has the layout of a Win32 FILETIME (low word first).
#pragma once
#include <cstdint>

#include "common/clock.h"

constexpr int64_t FILE_TIME_TICKS_PER_SECOND = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t FILE_TIME_UNIX_EPOCH_SECONDS = 11644473600;

// Days since 1970-01-01 of a proleptic Gregorian date (negative before it).
int64_t DaysFromCivil(int year, int month, int day);

// The proleptic Gregorian date of a day count since 1970-01-01.
void CivilFromDays(int64_t days, int* year, int* month, int* day);

// 1 when every field lies in the range the system accepts (years 1601..30827).
int IsValidCalendarTime(const CalendarTime& time);

// 0 when the time is not valid; the fields are taken as they are (no zone change).
int CalendarTimeToFileTime(const CalendarTime& time, uint64_t* fileTime);

// 0 when the value lies beyond the largest signed 64-bit file time.
int FileTimeToCalendarTime(uint64_t fileTime, CalendarTime* time);
