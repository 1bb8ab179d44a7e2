/*
 * Turns bitmaps and rendered text into arrays of COLORREF and compares them pixel by pixel with a
 * capture of a window or DC. ReadBitmap and RenderText build the expected picture, and
 * CheckButtonFace and CheckPictureAt walk it against the capture, stopping at the first
 * difference. The result is a string that is empty on a match, so a test can compare it with ""
 * and print the reason otherwise. A picture that could not be read has zero width, and the two
 * checks report that instead of passing with nothing compared.
 */
#include "tests/buttons/button_pixels.h"

#include <cstdio>

namespace {

std::string Describe(const char* what, int x, int y, COLORREF seen, COLORREF expected) {
  char text[160];
  // A COLORREF keeps red in its lowest byte, so the hex digits read blue, green, red: RGB(255, 0,
  // 0) prints as 0000FF.
  std::snprintf(text, sizeof text, "%s at (%d, %d): %06lX, expected %06lX", what, x, y,
                static_cast<unsigned long>(seen), static_cast<unsigned long>(expected));
  return text;
}

// A 32-bit DIB pixel has blue in its lowest byte and a COLORREF has red there, so the two are
// swapped: 0x00C08040 becomes 0x004080C0. The top byte is dropped, so its content cannot upset a
// comparison.
COLORREF FromDib(uint32_t bgra) { return RGB((bgra >> 16) & 255, (bgra >> 8) & 255, bgra & 255); }

// 32-bit top-down DIB section of w x h.
HBITMAP CreateDib(HDC dc, int w, int h, uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // With a negative height row 0 is the top one, so the DIB's pixels run in the same order as
  // Picture::At indexes them.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
}

}  // namespace

Picture ReadBitmap(HBITMAP bitmap) {
  Picture picture;
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return picture;
  picture.Width = info.bmWidth;
  picture.Height = info.bmHeight;
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  // A bitmap can be selected into only one DC at a time, so the caller must not have it selected
  // elsewhere.
  HGDIOBJ old = SelectObject(source, bitmap);
  RECT all{0, 0, picture.Width, picture.Height};
  Capture capture = CaptureDC(source, all);
  // The bitmap belongs to the caller. It must leave the DC here, or the caller could not delete it
  // or select it again.
  SelectObject(source, old);
  DeleteDC(source);
  ReleaseDC(nullptr, screen);
  picture.Pixels = capture.Pixels;
  return picture;
}

Picture RenderText(HFONT font, const char* text, COLORREF background) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ oldFont = SelectObject(memory, font);
  SIZE size{};
  GetTextExtentPoint32A(memory, text, lstrlenA(text), &size);
  uint32_t* bits = nullptr;
  HBITMAP dib = CreateDib(screen, size.cx, size.cy, &bits);
  HGDIOBJ oldBitmap = SelectObject(memory, dib);
  SetBkColor(memory, background);
  SetTextColor(memory, RGB(0, 0, 0));
  TextOutA(memory, 0, 0, text, lstrlenA(text));
  // GDI may batch its drawing calls. The flush makes sure the text has reached the DIB's memory
  // before that is read directly.
  GdiFlush();
  Picture picture;
  picture.Width = size.cx;
  picture.Height = size.cy;
  picture.Pixels.resize(static_cast<size_t>(size.cx) * size.cy);
  // Rows of 32-bit pixels need no padding, so one running index covers the whole picture.
  for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = FromDib(bits[i]);
  SelectObject(memory, oldBitmap);
  SelectObject(memory, oldFont);
  // The DIB can be deleted only once it is no longer selected, hence the restore of the old bitmap
  // above.
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

// First samples a few frame pixels that tell raised from pressed, then compares the face inside
// the frame. The rectangle is expected to be the scaled face plus 4 pixels each way, as 32 x 18 at
// scale 1 gives 36 x 22.
std::string CheckButtonFace(const Capture& capture, const RECT& b, const Picture& face,
                            bool pressed, int scale) {
  if (face.Width == 0) return "no face picture";
  struct Spot {
    int X, Y;
    COLORREF Colour;
  };
  // Frame pixels that only the wanted state has: the band at the top left, the edges at the
  // bottom right.
  const Spot raised[] = {{b.left + 1, b.top + 1, WHITE},           {b.left + 2, b.top + 2, WHITE},
                         {b.right - 3, b.top + 1, WHITE},          {b.left + 1, b.bottom - 2, WHITE},
                         {b.right - 1, b.bottom - 1, GRID_GREY},   {b.right - 2, b.top + 2, GRID_GREY},
                         {b.left + 2, b.bottom - 2, GRID_GREY}};
  const Spot sunken[] = {{b.left + 1, b.top + 1, GRID_GREY},       {b.left + 3, b.top + 3, GRID_GREY},
                         {b.right - 2, b.top + 3, GRID_GREY},      {b.left + 3, b.bottom - 2, GRID_GREY},
                         {b.right - 1, b.top + 4, WHITE},          {b.right - 1, b.bottom - 1, WHITE},
                         {b.left + 4, b.bottom - 1, WHITE}};
  // The conditional yields an array only if both tables have the same length, so a spot added to
  // one needs a spot added to the other.
  for (const Spot& s : pressed ? sunken : raised)
    if (capture.At(s.X, s.Y) != s.Colour) return Describe("frame", s.X, s.Y, capture.At(s.X, s.Y), s.Colour);
  // The face lies one pixel further right and down when pressed; the frame covers its edges.
  const int offset = pressed ? 3 : 2;
  // The range starts one pixel inside the face, because the frame overlaps it. For a raised
  // 36-pixel button at scale 1, x runs from left + 3 to left + 33, which are face columns 1 to 31.
  const int innerLeft = b.left + (pressed ? 4 : 3), innerTop = b.top + (pressed ? 4 : 3);
  const int innerRight = b.right - (pressed ? 1 : 2), innerBottom = b.bottom - (pressed ? 1 : 2);
  int compared = 0;
  for (int y = innerTop; y < innerBottom; ++y)
    for (int x = innerLeft; x < innerRight; ++x) {
      // The integer division maps each scale x scale block to one face pixel: raised at scale 2,
      // left + 4 and left + 5 both give column 1.
      const int fx = (x - b.left - offset) / scale, fy = (y - b.top - offset) / scale;
      if (fx >= face.Width || fy >= face.Height) continue;
      ++compared;
      if (capture.At(x, y) != face.At(fx, fy)) return Describe("face", x, y, capture.At(x, y), face.At(fx, fy));
    }
  // Guards against a pass on too few pixels. A 32 x 18 face at scale 1 compares 31 x 17 = 527
  // pixels in a fitting rectangle, and at least 30 x 16 = 480 are required.
  if (compared < (face.Width * scale - 2) * (face.Height * scale - 2)) return "the rectangle is smaller than the face";
  return "";
}

// Clipping applies to columns only and every row is compared. With clipRight at or left of x0
// nothing is compared and the result is "".
std::string CheckPictureAt(const Capture& capture, const Picture& picture, int x0, int y0,
                           int clipRight) {
  if (picture.Width == 0) return "no picture";
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width && x0 + x < clipRight; ++x)
      if (capture.At(x0 + x, y0 + y) != picture.At(x, y))
        return Describe("picture", x0 + x, y0 + y, capture.At(x0 + x, y0 + y), picture.At(x, y));
  return "";
}

// The right and bottom edges are exclusive, as usual for a RECT, so an empty rectangle counts 0.
int CountOtherThan(const Capture& capture, const RECT& area, COLORREF colour) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (capture.At(x, y) != colour) ++count;
  return count;
}
