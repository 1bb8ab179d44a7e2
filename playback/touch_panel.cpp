// The touch-panel playlist (modeless dialog 1899): one large button per entry of the playlist
// file, with the picture and the text kept beside its WAV file, and the Stop, Pause, Loop and
// Repeat buttons.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/paths.h"
#include "common/ui_hooks.h"
#include "common/window_placement.h"
#include "engine/device_state.h"
#include "playback/playback_windows.h"
#include "playback/playlist_file.h"
#include "playback/touch_panel_layout.h"
#include "resources/resource.h"
#include "settings/config_paths.h"
#include "settings/settings_blocks.h"

// One allocated block holding the entries in playlist order and then the control buttons. It is
// null until the first build and after FreeTouchPanelButtons.
TouchPanelButtonTable* gTouchPanelButtons;
HWND gTouchPanelWindow;
// The number of the entry played last, counted from 1; 0 means none. It stays set when playing
// ends, so that Repeat can mark the entry again.
int32_t gTouchPanelCurrent;
// Index of the button held down, -1 for none. Pause and Loop are not noted here, as releasing the
// mouse does not change them.
int32_t gTouchPanelPressed = -1;

namespace {

constexpr int CONTROL_BUTTON_COUNT = 4;
// Control buttons have positive ids and entries negative ones, so the sign tells them apart.
constexpr int STOP_ID = 15, PAUSE_ID = 16, LOOP_ID = 17, REPEAT_ID = 14;
constexpr UINT TOUCH_PANEL_ITEM = 261;
constexpr int DEFAULT_WIDTH = 100, DEFAULT_HEIGHT = 200;
constexpr int PLACEMENT_WIDTH = 320;
constexpr int NUMBER_TOP = 10;          // the number above a picture
constexpr int CAPTION_ABOVE_BOTTOM = 24;
constexpr int CAPTION_MARGIN = 8;
constexpr double PICTURE_SHARE = 0.6;
constexpr int TEXT_FILE_READ = 2047;
constexpr COLORREF LIGHT_GREY = RGB(192, 192, 192);
constexpr COLORREF GREY = RGB(128, 128, 128);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr char SECTION[] = "Configuration";

// MainButton counts from 1, so 17 takes the bitmap of gMainButtons[16]. KeepState 1 lets a button
// stay down when the mouse is released; with 0 ReleaseButton raises it.
struct ControlButton {
  int Id;
  int MainButton;  // whose bitmap it shows
  const char* Caption;
  int KeepState;
};
const ControlButton kControlButtons[CONTROL_BUTTON_COUNT] = {
    {STOP_ID, 2, "Stop", 0}, {PAUSE_ID, 3, "Pause", 1}, {LOOP_ID, 17, "Loop", 1}, {REPEAT_ID, 14, "Repeat", 0}};

int ButtonCount() { return gTouchPanelButtons ? gTouchPanelButtons->Count : 0; }
TouchPanelButton* ButtonAt(int index) { return GetTouchPanelButton(gTouchPanelButtons, index); }
// Gives 0 without a table, so that loops over the entries need no check of their own.
int EntryCount() { return ButtonCount() > CONTROL_BUTTON_COUNT ? ButtonCount() - CONTROL_BUTTON_COUNT : 0; }

void Redraw(const TouchPanelButton* button) { DrawTouchPanelButton(gTouchPanelWindow, button); }

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  // On a very small button the edges can have no area or a negative one; nothing is drawn then.
  if (right <= left || bottom <= top) return;
  HBRUSH brush = CreateSolidBrush(colour);
  RECT area{left, top, right, bottom};
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// The path with "bmp" or "txt" in place of its extension.
std::string BesideFile(const char* path, const char* extension) {
  std::vector<char> name(std::strlen(path) + 8);
  std::memcpy(name.data(), path, std::strlen(path) + 1);
  // The dot stays, so "a.wav" becomes "a." and then "a.bmp".
  CutBehindExtensionDot(name.data());
  return std::string(name.data()) + extension;
}

bool CollectEntry(int, const char* path, float, void* context) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(path);
  return true;
}

// The table from the playlist file as it is on disk: the entries, then the control buttons.
bool MakeTable() {
  std::vector<std::string> paths;
  ScanPlaylistEntries(gPlaylistSettings.PlaylistFile, CollectEntry, &paths);
  const int count = static_cast<int>(paths.size()) + CONTROL_BUTTON_COUNT;
  // The zeros matter: entries start raised, and the rectangles are empty until
  // BuildTouchPanelButtons lays them out.
  auto* table = static_cast<TouchPanelButtonTable*>(std::calloc(1, TouchPanelButtonTableBytes(count)));
  if (!table) return false;
  table->Count = count;
  for (size_t n = 0; n < paths.size(); ++n) {
    TouchPanelButton& b = *GetTouchPanelButton(table, static_cast<int>(n));
    std::snprintf(b.Path, sizeof b.Path, "%s", paths[n].c_str());
    b.Bitmap = LoadTouchButtonBitmap(b.Path);
    // The file name is the default caption. ReadTouchButtonText overwrites it only when a text
    // file with content lies beside the entry.
    std::snprintf(b.Text, sizeof b.Text, "%s", b.Path + GetFileNameOffset(b.Path));
    ReadTouchButtonText(b.Path, b.Text);
    // The third entry gets -3, from which DrawNumber shows 3 and PlayEntry computes row 2.
    b.Id = -static_cast<int32_t>(n + 1);
    b.KeepState = 1;
  }
  for (int k = 0; k < CONTROL_BUTTON_COUNT; ++k) {
    const ControlButton& c = kControlButtons[k];
    TouchPanelButton& b = *GetTouchPanelButton(table, count - CONTROL_BUTTON_COUNT + k);
    b.Id = c.Id;
    // Only borrowed from the main window, which is why FreeTouchPanelButtons leaves out the last
    // four bitmaps.
    b.Bitmap = gMainButtons[c.MainButton - 1].Bitmap;
    b.KeepState = c.KeepState;
    // Pause and Loop take over the state of the main window's buttons, so a panel opened during a
    // pause shows it.
    b.State = c.Id == PAUSE_ID ? (gPauseButtonDown ? 1 : 0) : c.Id == LOOP_ID ? (gLoopButtonDown ? 1 : 0) : 0;
    std::snprintf(b.Text, sizeof b.Text, "%s", c.Caption);
  }
  gTouchPanelButtons = table;
  return true;
}

void DrawPicture(HDC dc, const TouchPanelButton& b) {
  BITMAP info{};
  if (!b.Bitmap || !GetObjectA(b.Bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
  const int width = b.Right - b.Left, height = b.Bottom - b.Top;
  const double heightScale = static_cast<double>(height) / info.bmHeight;
  const double widthScale = static_cast<double>(width) / info.bmWidth;
  // The smaller scale keeps the proportions and fits both ways. A bitmap of 100 by 100 in a button
  // 200 wide and 100 high has scales 2 and 1, and is drawn 60 by 60.
  const double scale = PICTURE_SHARE * (heightScale < widthScale ? heightScale : widthScale);
  const int w = static_cast<int>(info.bmWidth * scale), h = static_cast<int>(info.bmHeight * scale);
  // A pressed button shows its picture one pixel further right and down, as if pushed in.
  const int shift = b.State ? 1 : 0;
  const int x = (b.Left + b.Right) / 2 - w / 2 + shift, y = (b.Top + b.Bottom) / 2 - h / 2 + shift;
  HDC face = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(face, b.Bitmap);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, x, y, w, h, face, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // A bitmap can be selected into only one device context at a time, so it is released before the
  // context is deleted.
  SelectObject(face, old);
  DeleteDC(face);
}

// Pressed: grey bands along the top and left, white lines at the right and bottom; raised: the
// other way round.
void DrawEdges(HDC dc, const TouchPanelButton& b) {
  if (b.State) {
    Fill(dc, b.Left + 1, b.Top + 1, b.Right, b.Top + 4, GREY);
    Fill(dc, b.Left + 1, b.Top + 1, b.Left + 4, b.Bottom, GREY);
    Fill(dc, b.Right - 1, b.Top + 1, b.Right, b.Bottom, WHITE);
    Fill(dc, b.Left + 1, b.Bottom - 1, b.Right, b.Bottom, WHITE);
  } else {
    Fill(dc, b.Left + 1, b.Top + 1, b.Right - 1, b.Top + 3, WHITE);
    Fill(dc, b.Left + 1, b.Top + 1, b.Left + 3, b.Bottom - 1, WHITE);
    Fill(dc, b.Right - 2, b.Top + 1, b.Right, b.Bottom, GREY);
    Fill(dc, b.Left + 1, b.Bottom - 2, b.Right, b.Bottom, GREY);
  }
}

// The text centred on x with its top at y; a caption's line breaks break its lines.
void DrawCentredText(HDC dc, const char* text, int left, int right, int top) {
  RECT area{left, top, right, top};
  // DT_CALCRECT only measures. The rectangle is then moved so that its middle is that of the
  // button: a text 40 wide between 100 and 200 is drawn from 130 to 170.
  DrawTextA(dc, text, -1, &area, DT_CENTER | DT_NOPREFIX | DT_CALCRECT);
  const int width = area.right - area.left;
  area.left = (left + right) / 2 - width / 2;
  area.right = area.left + width;
  DrawTextA(dc, text, -1, &area, DT_CENTER | DT_NOPREFIX | DT_NOCLIP);
}

// The caption cut from its end until it fits in the width, its last line 24 pixels above the
// bottom.
void DrawCaption(HDC dc, const TouchPanelButton& b) {
  char text[sizeof b.Text];
  std::snprintf(text, sizeof text, "%s", b.Text);
  const int room = b.Right - b.Left - CAPTION_MARGIN;
  RECT area{};
  // Measures before cutting, so a fitting text stays whole. An empty text ends the loop even when
  // the button is narrower than the margin.
  for (size_t length = std::strlen(text);; text[--length] = '\0') {
    area = RECT{0, 0, 0, 0};
    DrawTextA(dc, text, -1, &area, DT_NOPREFIX | DT_CALCRECT);
    if (area.right - area.left <= room || length == 0) break;
  }
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int lines = metrics.tmHeight > 0 ? (area.bottom - area.top) / metrics.tmHeight : 1;
  // Further lines grow upwards. With three lines of 16 pixels and a bottom at 200 the text starts
  // at 200 - 24 - 32 = 144, which puts the last line at 176.
  const int top = b.Bottom - CAPTION_ABOVE_BOTTOM - (lines > 1 ? lines - 1 : 0) * metrics.tmHeight;
  DrawCentredText(dc, text, b.Left, b.Right, top);
}

// With a picture the number is small and stands above it. Without one it fills two thirds of the
// button's height in the middle, in a font made for this one drawing.
void DrawNumber(HDC dc, const TouchPanelButton& b) {
  char number[16];
  std::snprintf(number, sizeof number, "%i", -b.Id);
  if (b.Bitmap) {
    DrawCentredText(dc, number, b.Left, b.Right, b.Top + NUMBER_TOP);
    return;
  }
  const int height = 2 * (b.Bottom - b.Top) / 3;
  HFONT large = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, nullptr);
  HGDIOBJ old = SelectObject(dc, large);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  DrawCentredText(dc, number, b.Left, b.Right, (b.Top + b.Bottom) / 2 - metrics.tmHeight / 2);
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(large);
}

int FindButtonAt(int x, int y) {
  for (int i = 0; i < ButtonCount(); ++i) {
    const TouchPanelButton& b = *ButtonAt(i);
    // The border itself does not count, so a touch on the line between two buttons presses
    // neither.
    if (x > b.Left && x < b.Right && y > b.Top && y < b.Bottom) return i;
  }
  return -1;
}

// The button of index, or none when a box shown meanwhile let a dropped list replace the table.
TouchPanelButton* StillThere(int index, int id) {
  // A new list can be shorter, and its length moves the control buttons, so both the index and the
  // id have to match.
  if (index < 0 || index >= ButtonCount() || ButtonAt(index)->Id != id) return nullptr;
  return ButtonAt(index);
}

// Plays the touched entry, whose path goes into gPlayFilePath because StartPlayback is given none.
// The calls here can show boxes, so the button is looked up again by index and id afterwards
// rather than kept as a pointer.
void PlayEntry(int index) {
  const int id = ButtonAt(index)->Id;
  const int n = -id - 1;
  if (!GetPlaylistEntryPath(n, gPlayFilePath)) {
    ButtonAt(index)->State = 0;
    Redraw(ButtonAt(index));
    return;
  }
  // Only a file that plays is stopped for the touched one: a file that cannot start is told once.
  const bool playing = gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile != nullptr;
  int started = StartPlayback(gMainWindow, 0, 0);
  if (!started && playing) {
    gUiHooks.HandleMenuCommand(IDM_STOP_PLAYBACK, 0, gMainWindow);
    // The button is marked again before the second attempt, in case stopping has raised it.
    if (TouchPanelButton* b = StillThere(index, id)) b->State = 1;
    started = StartPlayback(gMainWindow, 0, 0);
  }
  TouchPanelButton* b = StillThere(index, id);
  if (!b) return;
  // An entry that did not start is shown raised, but it still becomes the current one, which a
  // later Repeat marks.
  if (!started) b->State = 0;
  Redraw(b);
  gTouchPanelCurrent = n + 1;
}

void PressButton(HWND window, int x, int y) {
  const int index = FindButtonAt(x, y);
  if (index < 0) return;
  // With the mouse captured, the release arrives here even when it happens outside the panel.
  SetCapture(window);
  TouchPanelButton& b = *ButtonAt(index);
  // Pause and Loop flip at the press and keep their state. The other buttons go down and are noted
  // for ReleaseButton.
  if (b.Id == PAUSE_ID || b.Id == LOOP_ID) {
    b.State = !b.State;
    gTouchPanelPressed = -1;
  } else {
    b.State = 1;
    gTouchPanelPressed = index;
  }
  Redraw(&b);
  switch (b.Id) {
    case REPEAT_ID:
      gUiHooks.HandleMenuCommand(IDM_PLAY, 0, gMainWindow);
      // Stopping or finishing may have raised the entry, so it is shown pressed again for the
      // replay.
      MarkTouchPanelEntryPlaying();
      break;
    case STOP_ID:
      gUiHooks.HandleMenuCommand(IDM_STOP_PLAYBACK, 0, gMainWindow);
      gLoopPlaying = 0;
      break;
    // The state has already been flipped above, so this passes on the new one.
    case PAUSE_ID: SetPlaybackPaused(gMainWindow, b.State); break;
    case LOOP_ID: SetPlaybackLoop(gMainWindow, b.State); break;
    default: PlayEntry(index); break;
  }
}

void ReleaseButton() {
  ReleaseCapture();
  const int index = gTouchPanelPressed;
  // Cleared before the checks, so that each press is released once. The range is checked because
  // the table may have been replaced by a shorter one since.
  gTouchPanelPressed = -1;
  if (index < 0 || index >= ButtonCount()) return;
  TouchPanelButton& b = *ButtonAt(index);
  // Entries stay down after the touch, which shows the one playing.
  if (b.KeepState) return;
  b.State = 0;
  Redraw(&b);
}

void WriteKey(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", value);
  WritePrivateProfileStringA(SECTION, key, text, gConfigPath);
}

// Moves and resizes by the user are kept; the placement while opening is not.
void StorePlacement(HWND window) {
  // A minimised window reports a place off the screen, which would be useless at the next start.
  if (!gConfigPath[0] || IsIconic(window) || !IsWindowVisible(window)) return;
  RECT rect;
  GetWindowRect(window, &rect);
  WriteKey("TouchPlayxpos", rect.left);
  WriteKey("TouchPlayypos", rect.top);
  WriteKey("TouchPlaycx", rect.right - rect.left);
  WriteKey("TouchPlaycy", rect.bottom - rect.top);
}

void PlaceWindow(HWND window) {
  char stored[16] = "";
  // The key is read as text to learn whether it exists at all, since 0 is a valid position.
  // Without it the panel goes beside the main window.
  if (gConfigPath[0] && GetPrivateProfileStringA(SECTION, "TouchPlayypos", "", stored, sizeof stored, gConfigPath) > 0) {
    int x = static_cast<int>(GetPrivateProfileIntA(SECTION, "TouchPlayxpos", 0, gConfigPath));
    int y = static_cast<int>(GetPrivateProfileIntA(SECTION, "TouchPlayypos", 0, gConfigPath));
    const int cx = static_cast<int>(GetPrivateProfileIntA(SECTION, "TouchPlaycx", DEFAULT_WIDTH, gConfigPath));
    const int cy = static_cast<int>(GetPrivateProfileIntA(SECTION, "TouchPlaycy", DEFAULT_HEIGHT, gConfigPath));
    ClampWindowPosition(&x, &y);
    SetWindowPos(window, HWND_BOTTOM, x, y, cx, cy, SWP_NOACTIVATE);
    return;
  }
  RECT main{};
  if (gMainWindow) GetWindowRect(gMainWindow, &main);
  // Seven pixels right of the main window and eight below its top, in the size of the dialog
  // template.
  SetWindowPos(window, HWND_BOTTOM, ClampWindowX(main.right + 7, PLACEMENT_WIDTH), main.top + 8, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
}

void InitWindow(HWND window) {
  // Set before PlaceWindow, because resizing sends WM_SIZE at once and that handler ignores a
  // window other than this one. The panel is still hidden then, so StorePlacement writes nothing.
  gTouchPanelWindow = window;
  PlaceWindow(window);
  gTouchPanelPressed = -1;
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint only mark the window as painted, without which WM_PAINT would come
  // again and again. The drawing itself goes through GetDC, so the whole panel is redrawn and not
  // just the part that was uncovered.
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  BuildTouchPanelButtons(window);
}

void DropFiles(HDROP drop) {
  char path[PLAYLIST_TOKEN_SIZE] = "";
  // Only the first dropped file counts, and its path is copied before DragFinish releases the
  // handle.
  const bool one = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) > 0 && DragQueryFileA(drop, 0, path, sizeof path) > 0;
  DragFinish(drop);
  if (!one || !IsPlaylistTextFileName(path)) return;
  std::snprintf(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, "%s", path);
  LoadPlaylist(1);
}

// OK keeps the panel switched on for the next start; the close box switches it off.
void EndWindow(HWND window, bool switchOff) {
  FreeTouchPanelButtons();
  // Cleared before DestroyWindow, so that sizing or painting messages sent meanwhile do not build
  // the freed table again.
  gTouchPanelWindow = nullptr;
  gTouchPanelPressed = -1;
  if (switchOff) {
    gTouchPlay = 0;
    if (gMainWindow) CheckMenuItem(GetMenu(gMainWindow), TOUCH_PANEL_ITEM, MF_BYCOMMAND | MF_UNCHECKED);
  }
  DestroyWindow(window);
}

}  // namespace

// Gives null when there is no such file, and the button is then drawn with a large number. The
// bitmap belongs to the caller, here the table.
HBITMAP LoadTouchButtonBitmap(const char* path) {
  const std::string name = BesideFile(path, "bmp");
  return static_cast<HBITMAP>(LoadImageA(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// Returns 1 when the file could be opened, even if it is empty; text then keeps what it held. At
// most 2047 bytes are read, and the extra zero byte of the buffer ends the string.
int ReadTouchButtonText(const char* path, char* text) {
  const std::string name = BesideFile(path, "txt");
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return 0;
  char bytes[TEXT_FILE_READ + 1] = {};
  const size_t count = std::fread(bytes, 1, TEXT_FILE_READ, file);
  std::fclose(file);
  if (count > 0) std::snprintf(text, TOUCH_PANEL_TEXT_SIZE, "%s", bytes);
  return 1;
}

void FreeTouchPanelButtons() {
  TouchPanelButtonTable* table = gTouchPanelButtons;
  if (!table) return;
  // The control buttons show the main window's bitmaps, which stay.
  const int own = table->Count - CONTROL_BUTTON_COUNT;
  for (int i = 0; i < own; ++i) {
    HBITMAP bitmap = GetTouchPanelButton(table, i)->Bitmap;
    if (bitmap) DeleteObject(bitmap);
  }
  std::free(table);
  // A null table makes the next BuildTouchPanelButtons read the playlist file again.
  gTouchPanelButtons = nullptr;
}

// Lays out and draws all buttons, and makes the table only when there is none. Resizing and
// painting therefore keep the button states; a changed list needs RebuildTouchPanelButtons. The
// result is 0 without a window or a table, but 1 when the layout finds no room.
int BuildTouchPanelButtons(HWND window) {
  if (!window) return 0;
  if (!gTouchPanelButtons && !MakeTable()) return 0;
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  // The background is cleared first, as gaps between the buttons would otherwise keep traces of
  // the former layout.
  Fill(dc, 0, 0, client.right, client.bottom, LIGHT_GREY);
  ReleaseDC(window, dc);
  const int count = ButtonCount();
  std::vector<TouchPanelRect> rects(count);
  if (!LayoutTouchPanelButtons(count, client.right, client.bottom, rects.data())) return 1;
  for (int i = 0; i < count; ++i) {
    TouchPanelButton& b = *ButtonAt(i);
    b.Left = rects[i].Left;
    b.Top = rects[i].Top;
    b.Right = rects[i].Right;
    b.Bottom = rects[i].Bottom;
  }
  for (int i = 0; i < count; ++i) DrawTouchPanelButton(window, ButtonAt(i));
  return 1;
}

// Draws from back to front: ground, picture, edges, then the number and the caption over them. The
// first row and column of the rectangle stay untouched as a line between buttons.
void DrawTouchPanelButton(HWND window, const TouchPanelButton* button) {
  if (!window || !button) return;
  const TouchPanelButton& b = *button;
  HDC dc = GetDC(window);
  if (!dc) return;
  HFONT oldFont = gUiHooks.SelectMainFont(dc);
  Fill(dc, b.Left + 1, b.Top + 1, b.Right, b.Bottom, LIGHT_GREY);
  DrawPicture(dc, b);
  DrawEdges(dc, b);
  const COLORREF oldBack = SetBkColor(dc, LIGHT_GREY);
  // Opaque text brings its own grey ground and stays readable where it crosses the picture.
  const int oldMode = SetBkMode(dc, OPAQUE);
  if (b.Id < 0) DrawNumber(dc, b);
  DrawCaption(dc, b);
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBack);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
}

// Marks the first entry with exactly this path, letter case included; a file listed twice is
// marked once. The entry marked before is not raised here, so UnmarkTouchPanelEntryPlaying has to
// run while gTouchPanelCurrent still names it.
int MarkTouchPanelEntryByPath(const char* path) {
  for (int i = 0; i < EntryCount(); ++i) {
    TouchPanelButton& b = *ButtonAt(i);
    if (std::strcmp(b.Path, path) != 0) continue;
    b.State = 1;
    Redraw(&b);
    gTouchPanelCurrent = i + 1;
    return 1;
  }
  return 0;
}

void MarkTouchPanelEntryPlaying() {
  if (gTouchPanelCurrent < 1 || gTouchPanelCurrent > EntryCount()) return;
  TouchPanelButton& b = *ButtonAt(gTouchPanelCurrent - 1);
  b.State = 1;
  Redraw(&b);
}

// Raises the button but keeps the entry as the current one, from which MarkTouchPanelEntryPlaying
// can mark it again.
void UnmarkTouchPanelEntryPlaying() {
  if (!gTouchPanelWindow || gTouchPanelCurrent < 1 || gTouchPanelCurrent > EntryCount()) return;
  TouchPanelButton& b = *ButtonAt(gTouchPanelCurrent - 1);
  b.State = 0;
  Redraw(&b);
}

void SetTouchPanelButtonState(int id, int state) {
  // Starts behind the entries, so only the control buttons are searched. Nothing happens without a
  // table.
  for (int i = EntryCount(); i < ButtonCount(); ++i) {
    TouchPanelButton& b = *ButtonAt(i);
    if (b.Id != id) continue;
    b.State = state;
    Redraw(&b);
  }
}

void RebuildTouchPanelButtons() {
  if (!gTouchPanelWindow) return;
  FreeTouchPanelButtons();
  // The states of the entries are lost with the old table; Pause and Loop are taken from the main
  // window again.
  BuildTouchPanelButtons(gTouchPanelWindow);
}

INT_PTR CALLBACK TouchPanelPlaylistDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitWindow(window); return TRUE;
    case WM_PAINT:
      // Sizing and painting count only between InitWindow and EndWindow, so that no table is made
      // for a panel that is not open.
      if (window != gTouchPanelWindow) return FALSE;
      Paint(window);
      return TRUE;
    case WM_SIZE:
      if (window != gTouchPanelWindow) return FALSE;
      BuildTouchPanelButtons(window);
      StorePlacement(window);
      return TRUE;
    case WM_MOVE:
      if (window == gTouchPanelWindow) StorePlacement(window);
      return TRUE;
    // The casts keep the sign, as the coordinates can be negative while the mouse is captured.
    case WM_LBUTTONDOWN: PressButton(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return TRUE;
    case WM_LBUTTONUP: ReleaseButton(); return TRUE;
    case WM_DROPFILES: DropFiles(reinterpret_cast<HDROP>(wParam)); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK) return FALSE;
      EndWindow(window, false);
      return TRUE;
    case WM_CLOSE: EndWindow(window, true); return TRUE;
    default: return FALSE;
  }
}
