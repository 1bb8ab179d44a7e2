// Where the client-area buttons, the idle picture and the main window's two status texts go:
// platform-free rules that the drawing code in ui/buttons.cpp and ui/main_status_texts.cpp
// follows.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int LOOP_BUTTON_ID = 17;            // the status texts start right of it
constexpr int FIRST_CHANNEL_BUTTON_ID = 18;   // 18..26 are never doubled
constexpr int LARGE_BUTTONS_DISPLAY_TOP = 50;
constexpr int LARGE_BUTTONS_GRAB_DISTANCE = 10;
constexpr int NORMAL_GRAB_DISTANCE = 3;

// Pixels the mouse may be away from a trigger threshold line and still grab it.
extern int32_t gGrabDistance;

struct ButtonRect {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
};

// Rectangle of button id 1..17 at left for a face of width x height; large doubles the face
// (the 4 pixels of the frame stay). Button 9 sits below button 8.
ButtonRect PlaceMainButton(int id, int32_t left, int32_t width, int32_t height, int large);
int32_t DisplayTopFor(int large);
int32_t GrabDistanceFor(int large);
// Whether the face of button id is drawn at double size.
bool IsMainButtonDoubled(int id, int large);

// The idle picture of a client area (right, bottom) with a logo of logoWidth x logoHeight.
struct IdlePicturePlan {
  int32_t FrameBottom;  // the sunken frame runs from (9, displayTop + 22) to (right - 10, this)
  bool Address;         // the maker's web address fits
  int32_t AddressX, AddressY;
  bool Logo;            // the logo fits between the display top and the frame
  int32_t LogoX, LogoY;
  int32_t TitleX, TitleY;
  int32_t MessageX, MessageY;
};
IdlePicturePlan PlanIdlePicture(int32_t right, int32_t bottom, int32_t logoWidth,
                                int32_t logoHeight, int32_t displayTop);

// The time left and the current file number at the top right of a client area right wide;
// labelWidth is the drawn width of "current file number:" in the main font.
struct StatusTextsPlan {
  int32_t X0;           // left edge of the free-space box
  bool TimeLeft;        // the time left is drawn in its box (status window off)
  int32_t TimeLeftX, TimeLeftY;
  bool FileNumber;
  int32_t LabelX, LabelY;    // "current file number:"
  int32_t NumberX, NumberY;  // the number, in the large font
};
StatusTextsPlan PlanMainWindowStatusTexts(int32_t right, int32_t loopButtonRight,
                                          int statusWindowOn, int32_t digits, int32_t labelWidth);

// The file number written with "%li", padded on the left with '0' to digits characters; a
// number longer than digits is written whole. text holds size characters with the end mark.
void FormatFileNumberText(char* text, size_t size, long number, int32_t digits);
