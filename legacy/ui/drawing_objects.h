// Cursors, pens, the text font and the display's fixed memory blocks, made at start-up.
#pragma once
#include <windows.h>

constexpr size_t COLOUR_MAP_BLOCK_BYTES = 65536;
constexpr size_t CONTRAST_TABLE_BLOCK_BYTES = 128;

extern HCURSOR gWaitCursor;
extern HCURSOR gSizingCursor;
extern HCURSOR gArrowCursor;
extern HCURSOR gStripCursor;  // over a spectrogram strip
extern HPEN gGreyPen;
extern HPEN gLightGreyPen;
extern HPEN gDottedGreyPen;
extern HPEN gDottedBlackPen;
extern HFONT gTextFont;
extern void* gColourMapBlock;
extern void* gContrastTableBlock;

// False when the arrow cursor cannot be had.
bool LoadProgramCursors(HINSTANCE instance);
// The pens, the font and the two display blocks; false when a pen or a block cannot be had.
bool CreateDrawingObjects();
void FreeDrawingObjects();
// Selects the program's text font; returns the object it replaced.
HGDIOBJ SelectMainFont(HDC context);
