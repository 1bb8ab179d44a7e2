// The monitor display set-up: the off-screen display surface with its pens, the strips with
// their axes and trigger buttons, the menu marks that mirror display and engine options, and
// (on a full set-up) the device records of the monitoring run.
#pragma once
#include <windows.h>

#include "engine/display_layout.h"

constexpr int DISPLAY_PEN_COUNT = 10;
constexpr UINT LOG_MENU_FIRST_ID = 1633;  // + channel: "<name>.log"
constexpr char LOG_MENU_CAPTION[] = "&LOG-Files";

extern HDC gDisplayDC;         // memory DC holding the surface, 0 before the first set-up
extern HBITMAP gDisplayBitmap;  // the 32-bit bottom-up DIB section
extern HPEN gSavedDisplayPen;
extern HFONT gSavedDisplayFont;
extern HPEN gDisplayPens[DISPLAY_PEN_COUNT];

// Lays the display out for the current configuration and window size. keepDevices = 0 (at
// monitoring start and stop, and at start-up) also groups the channels into devices and
// sizes them; 1 re-lays out a running display and keeps every running counter. 1 on success,
// 0 when monitoring was refused (a decimated device first, a file source without a file, a
// ring past 2 GB).
int SetUpMonitorDisplay(HWND window, int keepDevices);

// Deletes the surface, its DC and pens (exit clean-up).
void DeleteMonitorDisplay();

// Puts one "<name>.log" item per active channel into the LOG-file menu.
void RebuildLogFileMenu(HWND window);
