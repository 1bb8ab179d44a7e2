/*
 * Draws a small sunken panel at the top right of a window with the recording minutes that still
 * fit on the disk. The free bytes of the base directory come through gQueryFreeBytes, a
 * replaceable function, and FormatRemainingMinutes turns them into text.
 */
#include "legacy/remaining_time.h"

#include <cstdio>
#include <cstring>

#include "legacy/configuration.h"
#include "legacy/drawing_objects.h"
#include "legacy/recording_files.h"

namespace {

constexpr int MIN_PANEL_CLIENT_WIDTH = 688;
constexpr int PANEL_LEFT_FROM_RIGHT = 114;
constexpr int PANEL_RIGHT_FROM_RIGHT = 10;
constexpr int PANEL_TOP = 6;
constexpr int PANEL_BOTTOM = 25;
constexpr int TEXT_FROM_RIGHT = 110;
constexpr int TEXT_TOP = 8;

// Gives the bytes available to the calling user, which a disk quota can make fewer than the disk's
// free bytes; -1 when the query fails.
int64_t QueryDiskFreeBytes(const char* folder) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return -1;
  return static_cast<int64_t>(available.QuadPart);
}

// Grey on the left and top, white on the right and bottom make the box look pressed in. LineTo
// moves the current position, so the white lines start where the grey ones ended.
void DrawSunkenEdges(HDC context, const RECT& box) {
  HPEN grey = CreatePen(PS_SOLID, 0, RGB(128, 128, 128));
  HPEN white = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(context, grey);
  MoveToEx(context, box.left, box.bottom, nullptr);
  LineTo(context, box.left, box.top);
  LineTo(context, box.right, box.top);
  SelectObject(context, white);
  LineTo(context, box.right, box.bottom);
  LineTo(context, box.left, box.bottom);
  // The pens may be deleted only once neither is selected in the context.
  SelectObject(context, old);
  DeleteObject(grey);
  DeleteObject(white);
}

}  // namespace

int64_t (*gQueryFreeBytes)(const char* folder) = QueryDiskFreeBytes;

int FormatRemainingRecordingTime(char* text, size_t size) {
  return FormatRemainingMinutes(gQueryFreeBytes(gConfig.BaseDirectory), text, size);
}

void DrawRemainingTime(HWND window) {
  RECT client;
  // A minimised or too narrow window gets no panel.
  if (IsIconic(window) || !GetClientRect(window, &client) || client.right < MIN_PANEL_CLIENT_WIDTH) return;
  char minutes[64];
  char text[96];
  if (FormatRemainingRecordingTime(minutes, sizeof minutes))
    std::snprintf(text, sizeof text, "%s min remain", minutes);
  else
    std::snprintf(text, sizeof text, "?");
  HDC context = GetDC(window);
  // Measured from the right edge: a client width of 800 puts the box from 686 to 790 and the text
  // at 690.
  const RECT box = {client.right - PANEL_LEFT_FROM_RIGHT, PANEL_TOP, client.right - PANEL_RIGHT_FROM_RIGHT, PANEL_BOTTOM};
  FillRect(context, &box, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  DrawSunkenEdges(context, box);
  HGDIOBJ oldFont = gTextFont ? SelectObject(context, gTextFont) : nullptr;
  // Matches the light grey fill, so the opaque text background does not show.
  SetBkColor(context, RGB(192, 192, 192));
  SetBkMode(context, OPAQUE);
  TextOutA(context, client.right - TEXT_FROM_RIGHT, TEXT_TOP, text, static_cast<int>(std::strlen(text)));
  if (oldFont) SelectObject(context, oldFont);
  ReleaseDC(window, context);
}
