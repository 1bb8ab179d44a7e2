// Free space on the drive of the base directory and the recording time it still holds.
#pragma once

// Bytes free for the caller in that folder (a path ending in '\'), after making its last
// level; below 0 when the folder cannot be made because its parent does not exist.
using FreeDiskBytesQuery = double (*)(const char* folder);

// Starts as QueryFreeDiskBytes; the Windows build installs its own, tests a fake disk.
extern FreeDiskBytesQuery gFreeDiskBytesQuery;

// The C++ library's query, usable in both builds.
double QueryFreeDiskBytes(const char* folder);

// Free bytes on the drive of gConfig.BaseDirectory; 0 when the base directory cannot be made.
double GetFreeDiskBytes();

// The time one channel of the first run device can still record, as [h:]mm:ss (hours
// always shown with withHours). Returns 0, with text untouched, when the base directory
// cannot be made or that device has no valid slot or rate.
int FormatRemainingRecordingTime(char* text, int withHours);
