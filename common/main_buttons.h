// The client-area buttons of the main window as every layer sees them: where each lies and
// whether it is drawn pressed. Loading, layout and drawing are the windows' (gUiHooks draws).
#pragma once
#include <windows.h>

#include <cstdint>

constexpr int MAIN_BUTTON_COUNT = 26;

struct MainButton {
  uint16_t Id;  // 1..26
  HBITMAP Bitmap;
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
  int32_t Down;      // drawn pressed
  int32_t Latching;  // has a pressed state of its own
  uint16_t HelpStringId;
};

extern MainButton gMainButtons[MAIN_BUTTON_COUNT];  // button n at index n - 1
