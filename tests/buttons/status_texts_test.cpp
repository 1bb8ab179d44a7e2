// The main window's status texts drawn into a window of this process at the widths around
// their room rules, and the status bar's text with and without format arguments.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "engine/device_state.h"
#include "settings/configuration.h"
#include "settings/disk_space.h"
#include "settings/settings_blocks.h"
#include "tests/buttons/button_pixels.h"
#include "tests/buttons/test_window.h"
#include "ui/buttons.h"
#include "ui/main_status_texts.h"
#include "ui/shared_gdi.h"
#include "ui/startup.h"
#include "ui/status.h"

namespace {

constexpr int kRate = 48000;
double gFreeBytes;

double FakeDisk(const char*) { return gFreeBytes; }

class StatusTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareProgramDrawing();
    savedQuery_ = gFreeDiskBytesQuery;
    gFreeDiskBytesQuery = FakeDisk;
    // 2:03:04 of 16-bit samples at 48 kHz.
    gFreeBytes = 2.0 * kRate * (2 * 3600 + 3 * 60 + 4);
    gDeviceStates[0].ConfigSlot = 1;
    gDeviceStates[0].BytesPerSample = 2;
    gConfig.SampleRate[1] = kRate;
    gConfig.FileNumber[0] = 7;
    gConfig.FileNumber[1] = 55;
    gFileNameSettings.digits = 4;
    gStatusEnabled = 0;
    gLargeButtons = 0;
    LayoutMainWindowButtons(nullptr);  // Loop ends at 529
    ASSERT_EQ(gMainButtons[16].Right, 529);
  }
  void TearDown() override {
    gFreeDiskBytesQuery = savedQuery_;
    gStatusEnabled = 0;
  }

  // The top band of a window of that width after drawing the texts.
  static Capture Draw(int width) {
    TestWindow window(width, 120);
    DrawMainWindowStatusTexts(window.Handle());
    return CaptureWindow(window.Handle(), RECT{0, 0, width, 40});
  }

  FreeDiskBytesQuery savedQuery_ = nullptr;
};

// The top band right of the Loop button.
RECT Beside(int width) { return RECT{530, 0, width, 40}; }

TEST_F(StatusTextsTest, NarrowWindowDrawsNeither) {
  const Capture c = Draw(770);
  EXPECT_EQ(CountOtherThan(c, Beside(770), FACE_GREY), 0);
}

TEST_F(StatusTextsTest, WiderWindowDrawsTheTimeLeftInItsBoxOnly) {
  const int right = 800;
  const Capture c = Draw(right);
  const Picture text = RenderText(gMainFont, "02:03:04 left  ", FACE_GREY);
  EXPECT_EQ(CheckPictureAt(c, text, right - 110, 8), "");
  EXPECT_EQ(c.At(right - 60, 25), WHITE);
  EXPECT_EQ(c.At(right - 10, 15), WHITE);
  EXPECT_EQ(c.At(right - 60, 6), GRID_GREY);
  EXPECT_EQ(c.At(right - 114, 15), GRID_GREY);
  EXPECT_EQ(CountOtherThan(c, RECT{530, 0, right - 114, 40}, FACE_GREY), 0) << "no file number";

  gFreeBytes = -1;  // the base directory cannot be made
  const Capture unknown = Draw(right);
  EXPECT_EQ(CheckPictureAt(unknown, RenderText(gMainFont, "?", FACE_GREY), right - 110, 8), "");
}

TEST_F(StatusTextsTest, WideWindowAddsTheFileNumberPaddedToTheDigits) {
  // The label whole, and the number behind it however wide the font draws the label.
  const Picture label = RenderText(gMainFont, "current file number:", FACE_GREY);
  const int numberX = 529 + 125 + std::max(114, label.Width + 4);
  const Capture c = Draw(1000);
  EXPECT_EQ(CheckPictureAt(c, label, 529 + 125, 8), "");
  EXPECT_EQ(CheckPictureAt(c, RenderText(gTitleFont, "0007", FACE_GREY), numberX, 4), "");
  EXPECT_EQ(CheckPictureAt(c, RenderText(gMainFont, "02:03:04 left  ", FACE_GREY), 890, 8), "");

  gConfig.FileNumber[0] = 123456;  // more digits than the setting: shown whole
  const Capture longer = Draw(1100);
  EXPECT_EQ(CheckPictureAt(longer, RenderText(gTitleFont, "123456", FACE_GREY), numberX, 4), "");
}

TEST_F(StatusTextsTest, WithTheStatusWindowOnlyTheFileNumber) {
  gStatusEnabled = 1;
  const int numberX = 529 + 125 + std::max(114, RenderText(gMainFont, "current file number:", FACE_GREY).Width + 4);
  const Capture c = Draw(1000);
  EXPECT_EQ(CheckPictureAt(c, RenderText(gTitleFont, "0007", FACE_GREY), numberX, 4), "");
  EXPECT_EQ(CountOtherThan(c, RECT{880, 0, 1000, 40}, FACE_GREY), 0) << "no time left and no box";
  // Narrower, the status window leaves no room for the number either.
  const Capture narrow = Draw(814);
  EXPECT_EQ(CountOtherThan(narrow, Beside(814), FACE_GREY), 0);
}

// The status bar's class from the program, in this process.
class StatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareProgramDrawing();
    static bool registered;
    if (!registered) {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = StatusBarWndProc;
      windowClass.hInstance = gInstance;
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      windowClass.lpszClassName = STATUS_BAR_CLASS;
      registered = RegisterClassA(&windowClass) != 0;
    }
    window_ = new TestWindow(400, 100);
    bar_ = CreateWindowExA(0, STATUS_BAR_CLASS, nullptr, WS_CHILD | WS_VISIBLE, 0, 84, 400, 16,
                           window_->Handle(), nullptr, gInstance, nullptr);
    ASSERT_NE(bar_, nullptr);
  }
  void TearDown() override { delete window_; }

  std::string Text() const {
    char text[512] = "";
    GetWindowTextA(bar_, text, sizeof text);
    return text;
  }

  TestWindow* window_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(StatusBarTest, TextIsAFormatOnlyWithArguments) {
  SetStatusText(bar_, 32000);
  EXPECT_EQ(Text(), "Level above 50% of full scale");
  SetStatusText(bar_, 32001, 3, "ai2");
  EXPECT_EQ(Text(), "Channel 3 on ai2");
  SetStatusText(bar_, 32001);
  EXPECT_EQ(Text(), "Channel %d on %s") << "without arguments the string stands as it is";
  SetStatusText(bar_, 0);
  EXPECT_EQ(Text(), "");
  SetStatusText(bar_, 2);
  EXPECT_EQ(Text(), "Start monitoring");
}

}  // namespace
