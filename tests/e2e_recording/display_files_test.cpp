// Bad palette and contrast files beside the real program: monitoring still starts, the program
// keeps answering, and a missing file is reported once, after a block rather than inside one.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

constexpr int kMessageBoxTextId = 0xFFFF;  // the text of a message box

class DisplayFilesTest : public RecordingRoadTest {
 protected:
  // The spectrogram display with the given table files; the bat preset is saved first.
  void ConfigureTables(const char* palette, const char* contrast) {
    ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"display", "2"}, {"farbtab", palette}, {"kontrast", contrast}}));
  }

  // The main window answers a message within two seconds.
  void ExpectAnswering(const char* when) {
    HWND main = LookAtWindows(info_.dwProcessId).Main;
    ASSERT_NE(main, nullptr) << when;
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result), 0)
        << when << ": the main window does not answer";
  }

  // Runs for ms, closing the preset chooser and confirming every other box; returns how many
  // boxes held text, the others are listed in *others.
  int CountBoxesWhile(DWORD ms, const char* text, std::string* others, bool resize) {
    int count = 0;
    std::vector<HWND> answered;
    const DWORD start = GetTickCount();
    int resizes = 0;
    while (GetTickCount() - start < ms && Running()) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
        if (std::find(answered.begin(), answered.end(), dialog) != answered.end() && IsWindow(dialog)) continue;
        answered.push_back(dialog);
        if (GetCaption(dialog) == kPresetCaption) {
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
          continue;
        }
        char boxText[512] = "";
        GetDlgItemTextA(dialog, kMessageBoxTextId, boxText, sizeof boxText);
        if (std::strstr(boxText, text)) ++count;
        else *others += " " + DescribeDialog(dialog) + " " + boxText;
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      }
      // Every resize lays the display out again and reads the contrast file again.
      HWND main = LookAtWindows(info_.dwProcessId).Main;
      if (resize && main && GetTickCount() - start > 3000 && resizes < 3) {
        ++resizes;
        SetWindowPos(main, nullptr, 0, 0, 900 + 40 * resizes, 620, SWP_NOMOVE | SWP_NOZORDER);
      }
      Sleep(100);
    }
    return count;
  }
};

TEST_F(DisplayFilesTest, ATruncatedPaletteAndAnEmptyContrastFileStillMonitor) {
  ASSERT_NO_FATAL_FAILURE(ConfigureTables("cut.pal", "empty.grd"));
  ASSERT_TRUE(WriteWholeFile(folder_ + "cut.pal", "255 255 255\r\n0 0"));
  ASSERT_TRUE(WriteWholeFile(folder_ + "empty.grd", ""));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  std::string others;
  EXPECT_EQ(CountBoxesWhile(4000, "not found!", &others, true), 0) << "both files exist";
  EXPECT_TRUE(others.empty()) << others;
  ExpectAnswering("with a truncated palette and an empty contrast file");
  ASSERT_TRUE(Running());
  CloseAndExpectCleanEnd();
}

// The autostart waits on no box: the missing file is told in the LOG, once over re-layouts.
TEST_F(DisplayFilesTest, AMissingContrastFileIsReportedOnceAndMonitoringGoesOn) {
  ASSERT_NO_FATAL_FAILURE(ConfigureTables("gray.pal", "missing.grd"));
  Start("/AUT /DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  std::string others;
  const std::string expected = folder_ + "missing.grd not found!";
  EXPECT_EQ(CountBoxesWhile(9000, expected.c_str(), &others, true), 0) << "no box for the autostart";
  EXPECT_TRUE(others.empty()) << "other boxes:" << others << "\nfiles:\n" << ListFiles(folder_);
  const std::string log = ReadLog();
  EXPECT_NE(log.find(kStartedLine), std::string::npos) << "monitoring did not start; LOG:\n" << log;
  const size_t told = log.find(expected);
  EXPECT_NE(told, std::string::npos) << log;
  if (told != std::string::npos) {
    EXPECT_EQ(log.find(expected, told + 1), std::string::npos) << "told once, also over re-layouts:\n" << log;
  }
  ExpectAnswering("after the report of the missing contrast file");
  ASSERT_TRUE(Running());
  CloseAndExpectCleanEnd();
}

}  // namespace
