// The Windows services behind the platform-free naming and disk-space code.
#pragma once

// Free space through GetDiskFreeSpaceEx, the subfolder number written into the current
// configuration file, the weather values of the station in recording names.
void InstallFileServices();

double QueryWindowsFreeDiskBytes(const char* folder);
