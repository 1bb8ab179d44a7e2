/*
 * Captures a window of known size and colour to PNG files, reads them back and checks dimensions
 * and single pixels. One test window serves the whole ProbeScreenshot suite; it is captured by a
 * direct call and by the probe run as a child process. The error test needs no test window and
 * makes a hidden one itself.
 */
#include "tools/probe/probe_lib.h"

#include "tests/probe/png_reader.h"
#include "tests/probe/test_window.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

class ProbeScreenshot : public testing::Test {
 protected:
  static void SetUpTestSuite() { gWindow = StartTestWindow(); }
  static void TearDownTestSuite() { StopTestWindow(); }
  // The window is opened once for the suite, so a failed start is reported here, before a test
  // uses the null handle.
  void SetUp() override { ASSERT_NE(gWindow, nullptr) << "the test window did not open"; }
  static HWND gWindow;
};
HWND ProbeScreenshot::gWindow = nullptr;

// A point of the client area below the controls, where only the class brush paints.
const POINT PAINTED_POINT = {300, 150};

// Rows lie top down without padding. In an image 360 pixels wide with 3 bytes each, point (300,
// 150) starts at byte (150 * 360 + 300) * 3 = 162900. The point must lie inside the image, as
// nothing checks it.
COLORREF PixelAt(const PngImage& image, LONG x, LONG y) {
  const uint8_t* p = &image.Pixels[(size_t(y) * image.Width + x) * image.BytesPerPixel];
  return RGB(p[0], p[1], p[2]);
}

TEST_F(ProbeScreenshot, CapturesTheWholeWindowOrItsClientArea) {
  RECT windowRect, clientRect;
  GetWindowRect(gWindow, &windowRect);
  GetClientRect(gWindow, &clientRect);
  POINT clientOrigin = {0, 0};
  ClientToScreen(gWindow, &clientOrigin);

  std::string wholePath = testing::TempDir() + "probe_whole.png";
  std::string error;
  ASSERT_TRUE(CaptureWindowToPng(gWindow, wholePath.c_str(), false, &error)) << error;
  PngImage whole;
  ASSERT_TRUE(ReadPngFile(wholePath.c_str(), &whole, &error)) << error;
  EXPECT_EQ(LONG(whole.Width), windowRect.right - windowRect.left);
  EXPECT_EQ(LONG(whole.Height), windowRect.bottom - windowRect.top);
  EXPECT_EQ(whole.BytesPerPixel, 3);
  // The whole image starts at the window's outer corner, so the frame and title bar are added to
  // the client point. With the window at x 40 and its client area at 44, client x 300 is image x
  // 304.
  EXPECT_EQ(PixelAt(whole, clientOrigin.x - windowRect.left + PAINTED_POINT.x,
                    clientOrigin.y - windowRect.top + PAINTED_POINT.y),
            TEST_WINDOW_COLOUR);

  std::string clientPath = testing::TempDir() + "probe_client.png";
  ASSERT_TRUE(CaptureWindowToPng(gWindow, clientPath.c_str(), true, &error)) << error;
  PngImage client;
  ASSERT_TRUE(ReadPngFile(clientPath.c_str(), &client, &error)) << error;
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  EXPECT_EQ(LONG(client.Width), clientRect.right);
  EXPECT_EQ(LONG(client.Height), clientRect.bottom);
  EXPECT_EQ(PixelAt(client, PAINTED_POINT.x, PAINTED_POINT.y), TEST_WINDOW_COLOUR);
  // The last pixel would show a frame or an unpainted edge if the capture were shifted or too
  // large.
  EXPECT_EQ(PixelAt(client, clientRect.right - 1, clientRect.bottom - 1), TEST_WINDOW_COLOUR);
  std::remove(wholePath.c_str());
  std::remove(clientPath.c_str());
}

TEST_F(ProbeScreenshot, CommandLineCapturesAWindowOfAnotherProcess) {
  std::string path = testing::TempDir() + "probe_cli.png";
  std::string output, errors, error;
  DWORD code = 99;
  // This thread blocks until the child ends; the test window can still answer because another
  // thread pumps its messages.
  ASSERT_TRUE(RunChildProcess(ProbeExeCommand() + " screenshot --class " + TEST_WINDOW_CLASS + " " +
                                  QuoteCommandArgument(path) + " --client",
                              20000, &output, &errors, &code, &error))
      << error;
  EXPECT_EQ(code, 0u) << errors;
  PngImage image;
  ASSERT_TRUE(ReadPngFile(path.c_str(), &image, &error)) << error;
  RECT clientRect;
  GetClientRect(gWindow, &clientRect);
  EXPECT_EQ(LONG(image.Width), clientRect.right);
  EXPECT_EQ(PixelAt(image, PAINTED_POINT.x, PAINTED_POINT.y), TEST_WINDOW_COLOUR);
  std::remove(path.c_str());
}

TEST(ProbeScreenshotErrors, RefusesWindowsThatShowNothing) {
  std::string error;
  EXPECT_FALSE(CaptureWindowToPng(nullptr, "x.png", false, &error));
  EXPECT_EQ(error, "no such window");
  // Without WS_VISIBLE the window exists but is not shown, which sets this case apart from the
  // null handle above.
  HWND hidden = CreateWindowA("STATIC", "hidden", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(CaptureWindowToPng(hidden, "x.png", false, &error));
  EXPECT_EQ(error, "the window is not shown");
  DestroyWindow(hidden);
}

}  // namespace
