// Pens, fonts, cursors and table blocks made at start-up and shared by all drawing code.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/display_tables.h"  // gContrastTable, gPaletteTable

extern HPEN gGridPen;         // solid grey 128
extern HPEN gMidGreyPen;      // solid grey 160
extern HPEN gLightGreyPen;    // solid grey 192
extern HPEN gDottedGreyPen;   // dotted grey 128
extern HPEN gDottedBlackPen;  // dotted black
extern HFONT gMainFont;       // height 16, normal, swiss
extern HFONT gTitleFont;      // height 24, bold, swiss

extern HGLOBAL gContrastHandle;  // fixed memory: the spectrogram contrast table
extern HGLOBAL gPaletteHandle;   // fixed memory: the spectrogram palette colours

extern HCURSOR gWaitCursor;
extern HCURSOR gSizeCursor;   // north-south sizing
extern HCURSOR gArrowCursor;
extern HCURSOR gProgramCursors[4];  // resources 11337..11340
extern HCURSOR gDisplayCursor;      // cursor over the strips

// False when any of the five pens cannot be had.
bool CreateSharedPens();
void CreateSharedFonts();
// False when either table block cannot be had.
bool AllocateDisplayTables();
void LoadProgramCursors(HINSTANCE instance);
// Deletes the pens and fonts and frees the table blocks.
void FreeSharedGdiObjects();
