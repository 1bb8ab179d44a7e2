#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/help_pages.h"
#include "common/window_placement.h"
#include "common/window_text.h"
#include "settings/folder_paths.h"

TEST(WindowPlacement, ClampsUseTheScreenSizes) {
  int width = GetSystemMetrics(SM_CXSCREEN);
  EXPECT_EQ(ClampWindowX(100000, 320), width - 327);
  EXPECT_EQ(ClampWindowX(10, 320), 10);
  int virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  int x = virtualWidth - 10, y = virtualHeight - 10;
  ClampWindowPosition(&x, &y);
  EXPECT_EQ(x, virtualWidth - 10);
  EXPECT_EQ(y, virtualHeight - 10);
  x = virtualWidth - 9;
  y = virtualHeight - 9;
  ClampWindowPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = 49;
  y = 5;
  ClampWindowPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 5);
}

TEST(WindowText, CopiesTextsOfAnyLength) {
  HWND source = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND target = CreateWindowA("STATIC", "old", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  std::string longText(10000, 'a');
  longText += "end";
  SetWindowTextA(source, longText.c_str());
  EXPECT_EQ(CopyWindowText(source, target), 1);
  std::string copied(20000, 0);
  copied.resize(GetWindowTextA(target, copied.data(), 20000));
  EXPECT_EQ(copied, longText);
  SetWindowTextA(source, "");
  EXPECT_EQ(CopyWindowText(source, target), 1);
  EXPECT_EQ(GetWindowTextLengthA(target), 0);
  DestroyWindow(source);
  DestroyWindow(target);
}

TEST(HelpPages, MissingPageIsNotReported) {
  char saved[sizeof gProgramFolderPath];
  std::memcpy(saved, gProgramFolderPath, sizeof saved);
  std::strcpy(gProgramFolderPath, "C:\\no such folder\\");
  OpenHelpTopic(nullptr, "configuration");  // returns without a message
  OpenHelpTopic(nullptr, nullptr);
  std::memcpy(gProgramFolderPath, saved, sizeof saved);
}
