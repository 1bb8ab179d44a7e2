// The main window's answers to what the configuration file, monitoring and the input devices
// tell it (gConfigurationFileNotices, gWindowNotices).
#pragma once

// Fills both tables; the main window does it when it is made.
void InstallMainWindowNotices();
