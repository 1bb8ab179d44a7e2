// Reading pictures back from a window and checking the faces of the client-area buttons in
// them: in this process or from a window of another process.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/rig/screen_capture.h"

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF GRID_GREY = RGB(128, 128, 128);
constexpr COLORREF FACE_GREY = RGB(192, 192, 192);

struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<COLORREF> Pixels;
  COLORREF At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
Picture ReadBitmap(HBITMAP bitmap);
// The text drawn with the font on a background, as the window draws it.
Picture RenderText(HFONT font, const char* text, COLORREF background);

// "" when the button rectangle shows the face (scale 1 or 2) raised or pressed with its
// frame; else what differs first.
std::string CheckButtonFace(const Capture& capture, const RECT& button, const Picture& face,
                            bool pressed, int scale);
// "" when the picture appears at (x, y) of the capture, left of x = clipRight only.
std::string CheckPictureAt(const Capture& capture, const Picture& picture, int x, int y,
                           int clipRight = 1 << 30);
// How many pixels of the rectangle differ from the colour.
int CountOtherThan(const Capture& capture, const RECT& area, COLORREF colour);
