// The client-area buttons of the main window: table, bitmaps, layout and drawing.
#pragma once
#include <windows.h>

#include <cstdint>

#include "common/main_buttons.h"

constexpr int LAID_OUT_BUTTON_COUNT = 17;  // buttons 1..17 have a fixed place
constexpr int HIDDEN_BUTTON_TOP = 10000;   // hidden buttons lie at (0, 10000)-(0, 10001)

// Fixed data of buttons 1..17 (index = id - 1).
struct MainButtonLayout {
  const char* BitmapName;
  int32_t NormalLeft;
  int32_t LargeLeft;  // -100: outside the window with large buttons
  int32_t Latching;
  uint16_t HelpStringId;
};

extern const MainButtonLayout gMainButtonLayouts[LAID_OUT_BUTTON_COUNT];

// Loads the bitmaps and fills gMainButtons with their start values (normal layout).
void LoadMainButtons(HINSTANCE instance);
void DeleteMainButtonBitmaps();

void LayoutMainWindowButtons(HWND window);
void DrawMainButton(HWND window, int id);
// Paints the client area while monitoring is not running; text (or none) under the title.
void PaintIdleMainWindow(HWND window, const char* text);
