/*
 * Works out positions and sizes in pixels from plain numbers, without calling any window or
 * drawing function. Callers pass in measured sizes and get back rectangles or plans, whose flags
 * say which parts have room to be drawn. Apart from the grab distance variable, nothing is kept
 * between calls, so the same input gives the same result.
 */
#include "ui/button_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/display_layout.h"

int32_t gGrabDistance = NORMAL_GRAB_DISTANCE;

namespace {

constexpr int BUTTON_TOP = 4;
constexpr int LOWER_RANGE_BUTTON_ID = 9;
constexpr int LOWER_RANGE_TOP = 15;
constexpr int LOWER_RANGE_TOP_LARGE = 26;

constexpr int TIME_LEFT_BOX_WIDTH = 114;    // x0 = right - 114 with the box
constexpr int STATUS_WINDOW_X0_OFFSET = 6;  // x0 = right + 6 without it
constexpr int TIME_LEFT_ROOM = 127;
constexpr int FILE_NUMBER_LABEL_OFFSET = 125;
constexpr int FILE_NUMBER_LABEL_ROOM = 114;  // label to number in a font that fits
constexpr int FILE_NUMBER_GAP = 4;
constexpr int FILE_NUMBER_TAIL = 8;
constexpr int FILE_NUMBER_DIGIT_WIDTH = 11;

}  // namespace

// For a 32 x 32 face at left 9, button 1 spans (9, 4) to (45, 40); with large set it spans (9, 4)
// to (77, 72). The left edge is not scaled, so the caller must pass the one that belongs to the
// chosen size.
ButtonRect PlaceMainButton(int id, int32_t left, int32_t width, int32_t height, int large) {
  const int32_t s = large ? 2 : 1;
  ButtonRect r;
  r.Left = left;
  r.Top = id == LOWER_RANGE_BUTTON_ID ? (large ? LOWER_RANGE_TOP_LARGE : LOWER_RANGE_TOP) : BUTTON_TOP;
  r.Right = r.Left + s * width + 4;
  r.Bottom = r.Top + s * height + 4;
  return r;
}

int32_t DisplayTopFor(int large) { return large ? LARGE_BUTTONS_DISPLAY_TOP : DEFAULT_DISPLAY_TOP; }

int32_t GrabDistanceFor(int large) { return large ? LARGE_BUTTONS_GRAB_DISTANCE : NORMAL_GRAB_DISTANCE; }

bool IsMainButtonDoubled(int id, int large) { return large && id < FIRST_CHANNEL_BUTTON_ID; }

IdlePicturePlan PlanIdlePicture(int32_t right, int32_t bottom, int32_t logoWidth,
                                int32_t logoHeight, int32_t displayTop) {
  // With bottom 400 and a logo 60 high, b is 392, the frame ends at 374 and the logo covers 304 to
  // 364. The logo is then allowed while displayTop is below 311.
  const int32_t b = bottom - 8;
  IdlePicturePlan plan{};
  plan.FrameBottom = b - 18;
  plan.Address = right - logoWidth > 130;
  plan.AddressX = 24;
  plan.AddressY = b - 44;
  plan.Logo = displayTop < b - logoHeight - 21;
  plan.LogoX = right - logoWidth - 15;
  plan.LogoY = b - logoHeight - 28;
  plan.TitleX = 14;
  plan.TitleY = displayTop + 4;
  plan.MessageX = 18;
  plan.MessageY = displayTop + 28;
  return plan;
}

StatusTextsPlan PlanMainWindowStatusTexts(int32_t right, int32_t loopButtonRight,
                                          int statusWindowOn, int32_t digits, int32_t labelWidth) {
  StatusTextsPlan plan{};
  plan.X0 = statusWindowOn ? right + STATUS_WINDOW_X0_OFFSET : right - TIME_LEFT_BOX_WIDTH;
  // Too narrow a window leaves both flags false and the positions 0; X0 alone is set. With right
  // 1000, loopButtonRight 530 and no status window, X0 is 886 and 657 lies left of it, so the plan
  // goes on. The number then starts at 655 + 114 = 769 for a label up to 110 wide, and five digits
  // end at 832, which fits.
  if (loopButtonRight + TIME_LEFT_ROOM >= plan.X0) return plan;
  plan.TimeLeft = !statusWindowOn;
  plan.TimeLeftX = right - 110;
  plan.TimeLeftY = 8;
  plan.LabelX = loopButtonRight + FILE_NUMBER_LABEL_OFFSET;
  plan.LabelY = 8;
  // The number 114 right of the label, or behind the label's real width when it is wider.
  const int64_t labelRoom = std::max<int64_t>(FILE_NUMBER_LABEL_ROOM, int64_t{labelWidth} + FILE_NUMBER_GAP);
  const int64_t numberX = plan.LabelX + labelRoom;
  plan.NumberX = static_cast<int32_t>(std::min<int64_t>(numberX, INT32_MAX));
  plan.NumberY = 4;
  // 64-bit: a digits setting read from a file may be huge.
  plan.FileNumber = int64_t{digits} * FILE_NUMBER_DIGIT_WIDTH + numberX + FILE_NUMBER_TAIL < plan.X0;
  return plan;
}

void FormatFileNumberText(char* text, size_t size, long number, int32_t digits) {
  if (size == 0) return;
  char written[24];
  std::snprintf(written, sizeof written, "%li", number);
  const size_t length = std::strlen(written);
  size_t pad = digits > 0 && static_cast<size_t>(digits) > length ? digits - length : 0;
  // Padding gives way first when the buffer is small: 42 with 5 digits is "00042" in 16 characters
  // but "042" in 4. A number that does not fit even without padding is cut by snprintf.
  pad = std::min(pad, size - 1 - std::min(length, size - 1));  // the text stays whole
  std::memset(text, '0', pad);
  std::snprintf(text + pad, size - pad, "%s", written);
}
