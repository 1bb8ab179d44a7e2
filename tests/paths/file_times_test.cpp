/*
 * Gives a file known times, asks for its time text and compares it with a text built here from
 * Windows calls. Times are handled as 64-bit counts of 100 nanoseconds, so that an offset is a
 * plain addition; UnitsOf and ToFileTime convert from and to the Windows structures. The creation
 * time is read back from the file before it is used for comparison.
 */
#include "common/file_times.h"

#include <cstring>
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

// In units of 100 nanoseconds, so SECOND / 10 is a tenth of a second.
constexpr int64_t SECOND = 10000000;

uint64_t UnitsOf(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  SYSTEMTIME time = {};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  time.wMilliseconds = static_cast<WORD>(milliseconds);
  FILETIME file;
  SystemTimeToFileTime(&time, &file);
  // The two halves are joined by shifting, not by casting the address, because a FILETIME need not
  // be aligned for a 64-bit value.
  return (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t units) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(units);
  time.dwHighDateTime = static_cast<DWORD>(units >> 32);
  return time;
}

// The text the system's formats give for a UTC time.
std::string Expected(uint64_t units) {
  FILETIME universal = ToFileTime(units), local;
  SYSTEMTIME time;
  // This call applies the time zone shift in force now, not the one on the date converted, so a
  // matching text has to be converted the same way.
  FileTimeToLocalFileTime(&universal, &local);
  FileTimeToSystemTime(&local, &time);
  char date[80], clock[80], text[200];
  // LOCALE_NOUSEROVERRIDE ignores a user's own formats, so the text depends on the system locale
  // alone.
  GetDateFormatA(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE | DATE_SHORTDATE, &time, nullptr, date, 80);
  GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE, &time, nullptr, clock, 80);
  // Tenths are cut, not rounded: 678 milliseconds give 6.
  std::snprintf(text, sizeof text, "%s %s.%d", date, clock, time.wMilliseconds / 100);
  return text;
}

}  // namespace

using FileTimeTextTest = TempFolderTest;

TEST_F(FileTimeTextTest, CreationTimePlusOffsetWithTenths) {
  std::string path = PathOf("input.wav");
  WriteFile(path, "RIFF");
  uint64_t created = UnitsOf(2026, 6, 14, 21, 30, 5, 678);
  uint64_t written = UnitsOf(2026, 6, 16, 21, 30, 5, 678);  // 2 days later
  // Setting times needs no more than this access right. Share mode 0 shuts out others who want to
  // read or write until CloseHandle, so the file is closed before its text is asked for.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME creation = ToFileTime(created), lastWrite = ToFileTime(written);
  ASSERT_TRUE(SetFileTime(file, &creation, nullptr, &lastWrite));
  CloseHandle(file);
  // Not every file system keeps a creation time of its own (Wine on Linux reports another).
  WIN32_FILE_ATTRIBUTE_DATA info;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info));
  created = (static_cast<uint64_t>(info.ftCreationTime.dwHighDateTime) << 32) | info.ftCreationTime.dwLowDateTime;

  // If the file kept its .678, half a second carries into the next second and shows .1, and three
  // tenths show .9. The last two move the time back by 90 seconds and on by an hour.
  const int64_t offsets[] = {0, SECOND / 2, SECOND / 10 * 3, -90 * SECOND, 3600 * SECOND};
  for (int64_t offset : offsets) {
    char text[128];
    EXPECT_EQ(GetFileTimeText(path.c_str(), text, sizeof text, offset), 1);
    // Exactly one digit follows the dot.
    EXPECT_EQ(text[std::strlen(text) - 2], '.');
    EXPECT_EQ(std::string(text), Expected(created + offset)) << offset;
  }
  char text[128];
  // When the creation time and the offset add up to 0, the last-write time counts.
  int64_t back = -static_cast<int64_t>(created);
  EXPECT_EQ(GetFileTimeText(path.c_str(), text, sizeof text, back), 1);
  // The offset applies to the last-write time too. With both times kept as set, the sum is two
  // days after the start of 1601, where the count begins.
  EXPECT_EQ(std::string(text), Expected(written + back));
}

TEST_F(FileTimeTextTest, MissingFileGivesAnEmptyText) {
  // Text from an earlier call must go, so that a caller who ignores the result does not show it.
  char text[32] = "old";
  EXPECT_EQ(GetFileTimeText(PathOf("missing.wav").c_str(), text, sizeof text, 0), 0);
  EXPECT_STREQ(text, "");
}
