#include "legacy/ui/remaining_time.h"

#include <cstdio>
#include <cstring>

#include "legacy/engine/recording_files.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/drawing_objects.h"

namespace {

constexpr int MIN_PANEL_CLIENT_WIDTH = 688;
constexpr int MIN_PANEL_WIDTH = 104;
constexpr int PANEL_RIGHT_FROM_RIGHT = 10;
constexpr int PANEL_TOP = 6;
constexpr int PANEL_BOTTOM = 25;
constexpr int TEXT_INSET = 4;  // from each side of the panel
constexpr int TEXT_TOP = 8;
// The cursor readout field ends here; a panel grown for its text stays right of it.
constexpr int READOUT_FIELD_RIGHT = 566;

// Where the panel was drawn last, so that a narrower one leaves nothing of a wider one.
RECT gLastPanel;

int64_t QueryDiskFreeBytes(const char* folder) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return -1;
  return static_cast<int64_t>(available.QuadPart);
}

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
  if (IsIconic(window) || !GetClientRect(window, &client) || client.right < MIN_PANEL_CLIENT_WIDTH) return;
  char minutes[64];
  char text[96];
  if (FormatRemainingRecordingTime(minutes, sizeof minutes))
    std::snprintf(text, sizeof text, "%s min remain", minutes);
  else
    std::snprintf(text, sizeof text, "?");
  const int length = static_cast<int>(std::strlen(text));
  HDC context = GetDC(window);
  HGDIOBJ oldFont = gTextFont ? SelectObject(context, gTextFont) : nullptr;
  SIZE extent{};
  GetTextExtentPoint32A(context, text, length, &extent);
  // The panel grows to the left for a long number, never into the readout field: a window too
  // narrow for the whole text shows no panel, as a narrow window does.
  const int right = client.right - PANEL_RIGHT_FROM_RIGHT;
  const int width = extent.cx + 2 * TEXT_INSET > MIN_PANEL_WIDTH ? extent.cx + 2 * TEXT_INSET : MIN_PANEL_WIDTH;
  const RECT box = {right - width, PANEL_TOP, right, PANEL_BOTTOM};
  const HBRUSH background = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  const bool fits = box.left > READOUT_FIELD_RIGHT;
  // What the panel drawn last covered and this one does not (its edges take the pixel row and
  // column behind its rectangle); after a resize the window was painted anew.
  if (gLastPanel.right == box.right) {
    const LONG covered = fits ? box.left : box.right + 1;
    if (gLastPanel.left < covered) {
      const RECT rest = {gLastPanel.left, gLastPanel.top, covered, gLastPanel.bottom + 1};
      FillRect(context, &rest, background);
    }
  }
  gLastPanel = RECT{};
  if (fits) {
    FillRect(context, &box, background);
    DrawSunkenEdges(context, box);
    SetBkColor(context, RGB(192, 192, 192));
    SetBkMode(context, OPAQUE);
    TextOutA(context, box.left + TEXT_INSET, TEXT_TOP, text, length);
    gLastPanel = box;
  }
  if (oldFont) SelectObject(context, oldFont);
  ReleaseDC(window, context);
}
