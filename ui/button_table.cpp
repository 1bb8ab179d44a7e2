/*
 * Holds the fixed data of the laid-out buttons and fills the shared button array from it, then
 * frees the bitmaps again at the end. Loading must come before any layout or drawing, because the
 * sizes are taken from the loaded bitmaps. Buttons without a fixed place start at a hidden
 * position far below the window.
 */
#include "ui/buttons.h"

// The row order is the button id, as row i becomes id i + 1. Moving a row would therefore change
// which id its bitmap, position and help text belong to.
const MainButtonLayout gMainButtonLayouts[LAID_OUT_BUTTON_COUNT] = {
    {"BMP_RECORD", 9, 9, 1, 2},
    {"BMP_STOP", 49, 84, 0, 3},
    {"BMP_PAUSE", 89, 159, 1, 4},
    {"BMP_CONFIG", 133, 243, 0, 7},
    {"BMP_WAVEFORM", 164, 300, 1, 15},
    {"BMP_SPECTROGRAM", 189, 350, 1, 16},
    {"BMP_AMPLITUDE", 214, 400, 1, 17},
    {"BMP_CONTRUP", 240, 450, 0, 214},
    {"BMP_CONTRDOWN", 240, 450, 0, 215},
    {"BMP_TRANSFER", 261, 483, 0, 84},
    {"BMP_BUTTON1", 292, -100, 1, 85},
    {"BMP_BUTTON2", 317, -100, 1, 85},
    {"BMP_BUTTON3", 342, -100, 1, 85},
    {"BMP_PLAY", 373, 543, 1, 217},
    {"BMP_STOP", 413, 618, 0, 220},
    {"BMP_PAUSE", 453, 693, 1, 247},
    {"BMP_LOOP", 493, 768, 1, 249},
};

namespace {

constexpr int CHANNEL_BUTTON_FIRST = 18;  // 18..25: trigger buttons of channels 1..8
constexpr int CHANNEL_BUTTON_LAST = 25;
constexpr uint16_t CHANNEL_BUTTON_HELP = 86;

// The zeroed structure makes a missing bitmap 0 x 0, so its button shrinks to the 4 pixels of the
// frame.
SIZE GetBitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap) GetObjectA(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

void LoadMainButtons(HINSTANCE instance) {
  for (int i = 0; i < LAID_OUT_BUTTON_COUNT; ++i) {
    const MainButtonLayout& layout = gMainButtonLayouts[i];
    MainButton& b = gMainButtons[i];
    b.Id = static_cast<uint16_t>(i + 1);
    b.Bitmap = LoadBitmapA(instance, layout.BitmapName);
    SIZE size = GetBitmapSize(b.Bitmap);
    b.Left = layout.NormalLeft;
    // These are the tops PlaceMainButton gives for the normal size; a change there has to be
    // repeated here.
    b.Top = (b.Id == 9) ? 15 : 4;
    b.Right = b.Left + size.cx + 4;
    b.Bottom = b.Top + size.cy + 4;
    b.Down = 0;
    b.Latching = layout.Latching;
    b.HelpStringId = layout.HelpStringId;
  }
  // One bitmap serves all channel buttons; they lie off the window until laid out.
  HBITMAP channelBitmap = LoadBitmapA(instance, "BMP_BUTTONI");
  for (int id = CHANNEL_BUTTON_FIRST; id <= CHANNEL_BUTTON_LAST; ++id) {
    MainButton& b = gMainButtons[id - 1];
    b = MainButton{static_cast<uint16_t>(id), channelBitmap, 0, HIDDEN_BUTTON_TOP, 0,
                   HIDDEN_BUTTON_TOP + 1, 0, 1, CHANNEL_BUTTON_HELP};
  }
  // With no bitmap, DrawMainButton returns early for this last entry.
  gMainButtons[MAIN_BUTTON_COUNT - 1] =
      MainButton{MAIN_BUTTON_COUNT, nullptr, 0, HIDDEN_BUTTON_TOP, 0, HIDDEN_BUTTON_TOP + 1, 0, 0, 0};
}

void DeleteMainButtonBitmaps() {
  // Buttons 2/15 and 3/16 share a resource name but hold bitmaps of their own; the channel
  // buttons share one bitmap, deleted once.
  for (int i = 0; i < MAIN_BUTTON_COUNT; ++i) {
    HBITMAP bitmap = gMainButtons[i].Bitmap;
    if (!bitmap) continue;
    // Each entry that holds this handle is cleared before the deletion, so a shared bitmap is
    // deleted once and no entry keeps a dead handle. Starting at i is enough, as earlier entries
    // are already null.
    for (int j = i; j < MAIN_BUTTON_COUNT; ++j)
      if (gMainButtons[j].Bitmap == bitmap) gMainButtons[j].Bitmap = nullptr;
    DeleteObject(bitmap);
  }
}
