/*
 * Loads the cursors, makes the pens, the font and two zeroed memory blocks, and keeps them in
 * globals shared with the drawing code. LoadProgramCursors and CreateDrawingObjects have to run
 * before those globals are used, and FreeDrawingObjects gives back what the second one made.
 */
#include "legacy/ui/drawing_objects.h"

#include <initializer_list>

#include "resources/ines/resource.h"

HCURSOR gWaitCursor;
HCURSOR gSizingCursor;
HCURSOR gArrowCursor;
HCURSOR gStripCursor;
HPEN gGreyPen;
HPEN gLightGreyPen;
HPEN gDottedGreyPen;
HPEN gDottedBlackPen;
HFONT gTextFont;
void* gColourMapBlock;
void* gContrastTableBlock;

bool LoadProgramCursors(HINSTANCE instance) {
  gWaitCursor = LoadCursorA(nullptr, IDC_WAIT);
  gSizingCursor = LoadCursorA(nullptr, IDC_SIZENS);
  gArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  if (!gArrowCursor) return false;
  gStripCursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_STRIP_CURSOR));
  return true;
}

bool CreateDrawingObjects() {
  gGreyPen = CreatePen(PS_SOLID, 0, RGB(128, 128, 128));
  gLightGreyPen = CreatePen(PS_SOLID, 0, RGB(192, 192, 192));
  gDottedGreyPen = CreatePen(PS_DOT, 0, RGB(128, 128, 128));
  gDottedBlackPen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
  gTextFont = CreateFontA(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          FF_SWISS | DEFAULT_PITCH, nullptr);
  // GMEM_FIXED makes the returned handle a plain pointer, so the blocks are used without
  // GlobalLock.
  gColourMapBlock = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, COLOUR_MAP_BLOCK_BYTES);
  gContrastTableBlock = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, CONTRAST_TABLE_BLOCK_BYTES);
  return gGreyPen && gLightGreyPen && gDottedGreyPen && gDottedBlackPen && gColourMapBlock &&
         gContrastTableBlock;
}

// Each handle is tested and then cleared, so this also works after a creation that partly failed
// and when run twice. The cursors are left out because LoadCursorA returns shared ones, which must
// not be destroyed.
void FreeDrawingObjects() {
  for (HPEN* pen : {&gGreyPen, &gLightGreyPen, &gDottedGreyPen, &gDottedBlackPen}) {
    if (*pen) DeleteObject(*pen);
    *pen = nullptr;
  }
  if (gTextFont) DeleteObject(gTextFont);
  gTextFont = nullptr;
  for (void** block : {&gColourMapBlock, &gContrastTableBlock}) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
  }
}

HGDIOBJ SelectMainFont(HDC context) { return SelectObject(context, gTextFont); }
