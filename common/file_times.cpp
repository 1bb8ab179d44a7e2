/*
 * Turns a file's creation or last-write time into local text. The two halves of a FILETIME are
 * joined into one 64-bit number so that the offset can be added, then split again and converted to
 * calendar fields for the system's formatters.
 */
#include "common/file_times.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

uint64_t ToUnits(const FILETIME& time) {
  // The high half is widened first, as a 32-bit value can't be shifted by 32.
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t units) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(units);
  time.dwHighDateTime = static_cast<DWORD>(units >> 32);
  return time;
}

}  // namespace

int GetFileTimeText(const char* path, char* text, size_t textSize, int64_t offset) {
  if (textSize == 0) return 0;
  text[0] = 0;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info)) return 0;
  // A negative offset wraps as an unsigned number, yet the sum comes out right: 100 and -30 give
  // 70.
  uint64_t units = ToUnits(info.ftCreationTime) + static_cast<uint64_t>(offset);
  if (units == 0) units = ToUnits(info.ftLastWriteTime) + static_cast<uint64_t>(offset);
  FILETIME universal = ToFileTime(units);
  FILETIME local;
  SYSTEMTIME time;
  if (!FileTimeToLocalFileTime(&universal, &local) || !FileTimeToSystemTime(&local, &time)) return 0;
  char date[80];
  char clock[80];
  if (!GetDateFormatA(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE | DATE_SHORTDATE, &time, nullptr,
                      date, sizeof date) ||
      !GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE, &time, nullptr, clock, sizeof clock))
    return 0;
  // Tenths are cut, not rounded: 987 ms gives 9.
  std::snprintf(text, textSize, "%s %s.%i", date, clock, time.wMilliseconds / 100);
  return 1;
}
