// File times as texts.
#pragma once
#include <cstddef>
#include <cstdint>

// The file's creation time plus offset (100-ns units), or its last-write time plus offset
// when that sum is 0, in local time: the system's short date, a blank, the system's time,
// "." and the tenths of a second, in the system default locale without user overrides.
// Returns 1, or 0 with an empty text when the file's information cannot be read.
int GetFileTimeText(const char* path, char* text, size_t textSize, int64_t offset);
