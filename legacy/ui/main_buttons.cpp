/*
 * Keeps the table of the main window's buttons and paints them with GDI instead of using child
 * windows. LoadMainButtons fills the table from LAYOUT and parks the channel buttons far below the
 * window; DrawMainButton and IsInsideMainButton then work from a record's rectangle. The Down
 * field holds the state to show, so a change of state sets it and then redraws. Ids start at 1 and
 * index the table as id - 1.
 */
#include "legacy/ui/main_buttons.h"

#include "legacy/engine/trigger_sources.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/configuration.h"

MainButton gMainButtons[MAIN_BUTTON_RECORDS];

namespace {

constexpr int32_t BUTTON_TOP = 4;
// Top 10000 marks a button as not shown: DrawMainButton skips it, and with Left equal to Right no
// point can lie inside.
constexpr RECT PARKED = {0, 10000, 0, 10001};  // left, top, right, bottom

struct ButtonLayout {
  const char* Bitmap;
  int32_t Left;
  int32_t Latching;
  uint16_t HelpStringId;
};

// Buttons 1 to 15, left to right; the lower contrast button sits under the upper one.
constexpr ButtonLayout LAYOUT[] = {
    {"BMP_RECORD", 9, 1, 2},        {"BMP_STOP", 49, 0, 3},          {"BMP_PAUSE", 89, 1, 4},
    {"BMP_CONFIG", 133, 0, 7},      {"BMP_WAVEFORM", 164, 1, 15},    {"BMP_SPECTROGRAM", 189, 1, 16},
    {"BMP_AMPLITUDE", 214, 1, 17},  {"BMP_CONTRUP", 240, 0, 214},    {"BMP_CONTRDOWN", 240, 0, 215},
    {"BMP_TRANSFER", 261, 0, 80},   {"BMP_BUTTON1", 292, 1, 81},     {"BMP_BUTTON2", 317, 1, 81},
    {"BMP_BUTTON3", 342, 1, 81},    {"BMP_PLAY", 373, 1, 217},       {"BMP_STOP", 413, 0, 220},
};
constexpr int LOWER_CONTRAST_BUTTON = 9;
constexpr uint16_t CHANNEL_BUTTON_HELP = 82;

HBITMAP gChannelButtonBitmap;

void Park(MainButton& button) {
  button.Left = PARKED.left;
  button.Top = PARKED.top;
  button.Right = PARKED.right;
  button.Bottom = PARKED.bottom;
}

}  // namespace

void LoadMainButtons(HINSTANCE instance) {
  for (int i = 0; i < MAIN_BUTTON_RECORDS; ++i) {
    // Clearing a record drops its bitmap handle, so loading again needs DeleteMainButtonBitmaps
    // first.
    gMainButtons[i] = MainButton{};
    gMainButtons[i].Id = static_cast<uint16_t>(i + 1);
  }
  int index = 0;
  for (const ButtonLayout& layout : LAYOUT) {
    MainButton& button = gMainButtons[index++];
    button.Bitmap = LoadBitmapA(instance, layout.Bitmap);
    BITMAP size{};
    if (button.Bitmap) GetObjectA(button.Bitmap, sizeof size, &size);
    button.Left = layout.Left;
    // Four pixels beyond the bitmap leave room for the edges: a bitmap 20 wide and 16 high at Left
    // 9 gives Right 33 and, from Top 4, Bottom 24.
    button.Right = layout.Left + size.bmWidth + 4;
    button.Top = BUTTON_TOP;
    button.Bottom = size.bmHeight + 8;
    // Starts at 15 to sit lower than the upper contrast button, which has the same Left; height +
    // 19 is that top plus the same four pixels.
    if (button.Id == LOWER_CONTRAST_BUTTON) {
      button.Top = 15;
      button.Bottom = size.bmHeight + 19;
    }
    button.Latching = layout.Latching;
    button.HelpStringId = layout.HelpStringId;
  }
  gChannelButtonBitmap = LoadBitmapA(instance, "BMP_BUTTONI");
  for (int i = FIRST_CHANNEL_BUTTON - 1; i < MAIN_BUTTON_RECORDS; ++i) {
    MainButton& button = gMainButtons[i];
    Park(button);
    if (button.Id > 23) continue;  // the last record is never used
    // One handle shared by the eight channel buttons, so it must be freed once and not per record.
    button.Bitmap = gChannelButtonBitmap;
    button.Latching = 1;
    button.HelpStringId = CHANNEL_BUTTON_HELP;
  }
}

bool IsInsideMainButton(const MainButton& button, int x, int y) {
  return button.Left < x && x < button.Right && button.Top < y && y < button.Bottom;
}

void DrawMainButton(HWND window, int id) {
  if (id < 1 || id > MAIN_BUTTON_RECORDS || !window) return;
  const MainButton& b = gMainButtons[id - 1];
  if (!b.Bitmap || b.Top >= 10000) return;
  HDC context = GetDC(window);
  HDC memory = CreateCompatibleDC(context);
  BITMAP size{};
  GetObjectA(b.Bitmap, sizeof size, &size);
  HGDIOBJ oldBitmap = SelectObject(memory, b.Bitmap);
  // A pressed picture sits one pixel further right and down. The edges are drawn after it, since
  // they cover its first row and column.
  const int offset = b.Down ? 3 : 2;
  BitBlt(context, b.Left + offset, b.Top + offset, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
  HPEN grey = CreatePen(PS_SOLID, 0, RGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(context, grey);
  HGDIOBJ oldBrush = SelectObject(context, GetStockObject(GRAY_BRUSH));
  if (b.Down) {
    // Rectangle leaves out its right and bottom coordinates, so Top + 1 to Top + 4 fills three
    // rows. Grey at the top and left with white opposite looks sunken; the other branch swaps the
    // colours to look raised.
    Rectangle(context, b.Left + 1, b.Top + 1, b.Right, b.Top + 4);
    Rectangle(context, b.Left + 1, b.Top + 1, b.Left + 4, b.Bottom);
    SelectObject(context, GetStockObject(WHITE_PEN));
    SelectObject(context, GetStockObject(WHITE_BRUSH));
    Rectangle(context, b.Right - 1, b.Top + 2, b.Right, b.Bottom);
    Rectangle(context, b.Left + 2, b.Bottom - 1, b.Right, b.Bottom);
  } else {
    SelectObject(context, GetStockObject(WHITE_PEN));
    SelectObject(context, GetStockObject(WHITE_BRUSH));
    Rectangle(context, b.Left + 1, b.Top + 1, b.Right - 1, b.Top + 3);
    Rectangle(context, b.Left + 1, b.Top + 1, b.Left + 3, b.Bottom - 1);
    SelectObject(context, grey);
    SelectObject(context, GetStockObject(GRAY_BRUSH));
    Rectangle(context, b.Right - 2, b.Top + 2, b.Right, b.Bottom);
    Rectangle(context, b.Left + 2, b.Bottom - 2, b.Right, b.Bottom);
  }
  SelectObject(context, oldBrush);
  SelectObject(context, oldPen);
  DeleteObject(grey);
  ReleaseDC(window, context);
}

// The id must be from 1 to MAIN_BUTTON_RECORDS: it indexes the table before DrawMainButton checks
// it.
void ShowMainButton(HWND window, int id, int down) {
  gMainButtons[id - 1].Down = down;
  DrawMainButton(window, id);
}

void ResetButtonStates(HWND window) {
  constexpr int FIRST_TRIGGER_BUTTON = 11;
  constexpr int TRIGGER_BUTTONS = 3;
  for (int i = 0; i < TRIGGER_BUTTONS; ++i) {
    gMainButtons[FIRST_TRIGGER_BUTTON - 1 + i].Down = 0;
    // The trigger source is cleared along with the button, so that the picture and the state
    // behind it agree.
    TriggerSourceEntry(TRIGGER_BUTTON1 + i) = 0;
    DrawMainButton(window, FIRST_TRIGGER_BUTTON + i);
  }
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    gMainButtons[FIRST_CHANNEL_BUTTON - 1 + channel].Down = 0;
    gChannelButtonStates[channel] = 0;
    DrawMainButton(window, FIRST_CHANNEL_BUTTON + channel);
  }
}

// The first 15 records each own their bitmap, even the two loaded from BMP_STOP, as every load
// gives a new handle.
void DeleteMainButtonBitmaps() {
  for (int i = 0; i < FIRST_CHANNEL_BUTTON - 1; ++i) {
    if (gMainButtons[i].Bitmap) DeleteObject(gMainButtons[i].Bitmap);
    gMainButtons[i].Bitmap = nullptr;
  }
  if (gChannelButtonBitmap) DeleteObject(gChannelButtonBitmap);
  gChannelButtonBitmap = nullptr;
  for (int i = FIRST_CHANNEL_BUTTON - 1; i < MAIN_BUTTON_RECORDS; ++i) gMainButtons[i].Bitmap = nullptr;
}
