// The version of Windows the program runs on.
#pragma once

// The major version number as the system reports it.
int GetWindowsMajorVersion();
