// Free space on the drive of the base directory.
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
