/*
 * Creates the drawing objects and table blocks that the program keeps in globals, and releases
 * them again. Pens and tables report failure by their return value; fonts and cursors do not, so
 * their handles may stay null. FreeSharedGdiObjects skips null handles and nulls what it frees, so
 * it can follow a partly failed start or run twice. It leaves the cursors alone because
 * LoadCursorA hands out shared ones.
 */
#include "ui/shared_gdi.h"

#include <initializer_list>

#include "resources/resource.h"

HPEN gGridPen;
HPEN gMidGreyPen;
HPEN gLightGreyPen;
HPEN gDottedGreyPen;
HPEN gDottedBlackPen;
HFONT gMainFont;
HFONT gTitleFont;
HGLOBAL gContrastHandle;
HGLOBAL gPaletteHandle;
HCURSOR gWaitCursor;
HCURSOR gSizeCursor;
HCURSOR gArrowCursor;
HCURSOR gProgramCursors[4];
HCURSOR gDisplayCursor;

namespace {

// Both the check after creation and the release walk this table; a pen missing here would be
// neither checked nor deleted.
HPEN* const kPens[] = {&gGridPen, &gMidGreyPen, &gLightGreyPen, &gDottedGreyPen, &gDottedBlackPen};

HFONT CreateSwissFont(int height, int weight) {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, nullptr);
}

void FreeFixedBlock(HGLOBAL* handle) {
  if (*handle) GlobalFree(*handle);
  *handle = nullptr;
}

}  // namespace

bool CreateSharedPens() {
  gGridPen = CreatePen(PS_SOLID, 0, RGB(128, 128, 128));
  gMidGreyPen = CreatePen(PS_SOLID, 0, RGB(160, 160, 160));
  gLightGreyPen = CreatePen(PS_SOLID, 0, RGB(192, 192, 192));
  // Width 0 means one pixel at any scaling, and the dotted style needs a pen that thin.
  gDottedGreyPen = CreatePen(PS_DOT, 0, RGB(128, 128, 128));
  gDottedBlackPen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
  for (HPEN* pen : kPens)
    if (!*pen) return false;
  return true;
}

void CreateSharedFonts() {
  gMainFont = CreateSwissFont(16, FW_NORMAL);
  gTitleFont = CreateSwissFont(24, FW_BOLD);
}

bool AllocateDisplayTables() {
  gContrastHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, CONTRAST_TABLE_BYTES);
  gPaletteHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, PALETTE_TABLE_BYTES);
  // When one block fails, the other stays in its handle for FreeSharedGdiObjects, and the table
  // pointers are not set.
  if (!gContrastHandle || !gPaletteHandle) return false;
  gContrastTable = static_cast<uint8_t*>(GlobalLock(gContrastHandle));
  gPaletteTable = static_cast<uint32_t*>(GlobalLock(gPaletteHandle));
  return true;
}

void LoadProgramCursors(HINSTANCE instance) {
  gWaitCursor = LoadCursorA(nullptr, IDC_WAIT);
  gSizeCursor = LoadCursorA(nullptr, IDC_SIZENS);
  gArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Without the arrow the function ends here, and gProgramCursors and gDisplayCursor keep their
  // former values.
  if (!gArrowCursor) return;
  for (int i = 0; i < 4; ++i)
    gProgramCursors[i] = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_STRIP_CURSOR + i));
  gDisplayCursor = gProgramCursors[0];
}

void FreeSharedGdiObjects() {
  // The objects must no longer be selected into a device context, or DeleteObject fails.
  for (HPEN* pen : kPens) {
    if (*pen) DeleteObject(*pen);
    *pen = nullptr;
  }
  for (HFONT* font : {&gMainFont, &gTitleFont}) {
    if (*font) DeleteObject(*font);
    *font = nullptr;
  }
  // Fixed blocks: the lock pointer is the block itself, nothing to unlock.
  gContrastTable = nullptr;
  gPaletteTable = nullptr;
  FreeFixedBlock(&gContrastHandle);
  FreeFixedBlock(&gPaletteHandle);
}
