// The recording time left on the base directory's drive: the "min remain" panel of the main
// window and the text the disk check reads.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Free bytes available to the user on the drive of a folder; -1 when it cannot be asked.
// Tests replace it.
extern int64_t (*gQueryFreeBytes)(const char* folder);

// The minutes left ("%.0f"); 1 with the text, 0 when they cannot be computed.
int FormatRemainingRecordingTime(char* text, size_t size);
// The panel at the right of the main window: minutes + " min remain", or "?", as wide as its
// text needs. Nothing while minimised, when the client area is 687 pixels wide or less, or
// when the panel for the whole text would reach into the cursor readout field.
void DrawRemainingTime(HWND window);
