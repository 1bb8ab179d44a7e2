// The client-area buttons of the main window: their bitmaps, places and states.
#pragma once
#include <windows.h>

#include <cstdint>

constexpr int MAIN_BUTTON_RECORDS = 24;
constexpr int FIRST_CHANNEL_BUTTON = 16;  // 16..23, one per channel

enum MainButtonId {
  BUTTON_RECORD = 1,
  BUTTON_STOP = 2,
  BUTTON_PAUSE = 3,
  BUTTON_CONFIGURATION = 4,
  BUTTON_WAVEFORM = 5,
  BUTTON_SPECTROGRAM = 6,
  BUTTON_ENERGY = 7,
  BUTTON_CONTRAST_UP = 8,
  BUTTON_CONTRAST_DOWN = 9,
  BUTTON_TRANSFER = 10,
  BUTTON_TRIGGER1 = 11,
  BUTTON_TRIGGER3 = 13,
  BUTTON_PLAY = 14,
  BUTTON_PLAY_STOP = 15,
};

struct MainButton {
  uint16_t Id;
  HBITMAP Bitmap;
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
  int32_t Down;
  int32_t Latching;
  uint16_t HelpStringId;
};

extern MainButton gMainButtons[MAIN_BUTTON_RECORDS];

// Loads the bitmaps and builds the table; the channel buttons wait outside the client area
// until the monitoring display places them.
void LoadMainButtons(HINSTANCE instance);
void DeleteMainButtonBitmaps();
// Draws button id (1-based) raised or pressed.
void DrawMainButton(HWND window, int id);
// Whether the point lies strictly inside the button (a click on its edge line misses).
bool IsInsideMainButton(const MainButton& button, int x, int y);
// The button takes the state and is drawn in it.
void ShowMainButton(HWND window, int id, int down);
// Releases the trigger buttons 11..13 (their sources 19..21 go off) and the channel buttons
// 16..23 (their states go off), each redrawn.
void ResetButtonStates(HWND window);
