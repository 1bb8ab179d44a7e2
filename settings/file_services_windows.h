// The Windows services behind the platform-free naming and disk-space code.
#pragma once

// Free space through GetDiskFreeSpaceEx and the subfolder number written into the current
// configuration file (the weather values of the station come from InstallFieldHooks).
void InstallFileServices();

double QueryWindowsFreeDiskBytes(const char* folder);
