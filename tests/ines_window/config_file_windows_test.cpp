// The configuration file through the Windows profile functions: a round trip of a fully set
// record, the caption, the window's place, and the Open, Save As and Reset commands.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "legacy/common/program_windows.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/main_window.h"
#include "resources/ines/resource.h"
#include "tests/ines_core/full_configuration.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

// The buffer starts empty, so a failed call gives an empty caption rather than stray bytes.
std::string Caption() {
  char text[512] = "";
  GetWindowTextA(InesTestWindow(), text, sizeof text);
  return text;
}

// Screen coordinates, with right and bottom as edges, not sizes: a window moved to 140, 120 with
// size 500 by 300 has right 640 and bottom 420.
RECT WindowPlace() {
  RECT place;
  GetWindowRect(InesTestWindow(), &place);
  return place;
}

class ConfigFileWindowsTest : public ::testing::Test {
 protected:
  // The window and gConfig outlive a single test, so each one starts from its own folder, the
  // defaults and a known place. The window is restored first because a test that stopped early may
  // have left it minimised.
  void SetUp() override {
    folder_ = UseFreshConfigurationFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ApplyConfigurationDefaults(&gConfig);
    ShowWindow(InesTestWindow(), SW_RESTORE);
    MoveWindow(InesTestWindow(), 100, 100, 350, 250, TRUE);
  }
  std::filesystem::path folder_;
};

TEST_F(ConfigFileWindowsTest, RoundTripOfAFullySetRecord) {
  FillConfigurationWithOwnValues();
  const ConfigurationSnapshot saved = TakeConfigurationSnapshot();
  SaveConfiguration(InesTestWindow());

  // Moves the record away from what was saved; otherwise a load that did nothing would pass the
  // comparison.
  ApplyConfigurationDefaults(&gConfig);
  SetKeptValuesApart();
  EXPECT_EQ(LoadConfiguration(InesTestWindow()), 1);
  EXPECT_EQ(FirstSnapshotDifference(TakeConfigurationSnapshot(), saved), "");
  EXPECT_EQ(Caption(), "Quorvel-TOLVANE ines multichannel  (TOLVANE.INI)");
}

TEST_F(ConfigFileWindowsTest, TheWindowsPlaceIsSavedAndRestored) {
  MoveWindow(InesTestWindow(), 140, 120, 500, 300, TRUE);
  SaveConfiguration(InesTestWindow());
  EXPECT_EQ(ProfileValue("MainWindowPos", "x1"), "140");
  EXPECT_EQ(ProfileValue("MainWindowPos", "y2"), "420");
  // Minimised, the window keeps the place it had.
  ShowWindow(InesTestWindow(), SW_MINIMIZE);
  // Windows parks a minimised window far off the screen, so saving its current rectangle would
  // lose the place; x1 must still be 140.
  SaveConfiguration(InesTestWindow());
  EXPECT_EQ(ProfileValue("MainWindowPos", "x1"), "140");
  ShowWindow(InesTestWindow(), SW_RESTORE);

  MoveWindow(InesTestWindow(), 10, 10, 350, 250, TRUE);
  LoadConfiguration(InesTestWindow());
  RECT place = WindowPlace();
  EXPECT_EQ(place.left, 140);
  EXPECT_EQ(place.top, 120);
  EXPECT_EQ(place.right, 640);
  EXPECT_EQ(place.bottom, 420);
  // Edges that make no rectangle leave the window where it is.
  WritePrivateProfileStringA("MainWindowPos", "x2", "90", gConfigPath);
  // The right edge 90 now lies left of the left edge 140, so the load has to ignore the place.
  LoadConfiguration(InesTestWindow());
  EXPECT_EQ(WindowPlace().left, 140);
  // A null value deletes the key. With one edge missing the load must leave the window at 30,
  // although the other three edges are still in the file.
  WritePrivateProfileStringA("MainWindowPos", "x2", nullptr, gConfigPath);
  MoveWindow(InesTestWindow(), 30, 30, 350, 250, TRUE);
  LoadConfiguration(InesTestWindow());
  EXPECT_EQ(WindowPlace().left, 30);
}

TEST_F(ConfigFileWindowsTest, SaveAsAddsTheExtensionAndNamesTheCaption) {
  gConfig.FftLength = 128;
  // SendMessageA returns only when the dialog has closed, so the driver that answers it has to
  // exist beforehand. The name is typed without an extension, and the path must come back as
  // second.ini.
  ModalDriver driver("Save As", IDOK, [&](HWND dialog) { TypeFileName(dialog, (folder_ / "second").string()); });
  SendMessageA(InesTestWindow(), WM_COMMAND, IDM_SAVE_CONFIGURATION_AS, 0);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(std::string(gConfigPath), (folder_ / "second.ini").string());
  EXPECT_EQ(ProfileValue("Configuration", "fftlength"), "128");
  EXPECT_EQ(Caption(), "Quorvel-TOLVANE ines multichannel  (second.ini)");
}

TEST_F(ConfigFileWindowsTest, OpenLoadsTheChosenFileOverTheDefaults) {
  const std::string other = (folder_ / "other.ini").string();
  std::ofstream(other) << "[Configuration]\r\nfftlength=512\r\nbAutoStart=1\r\ndisplay=3\r\n";
  // Both values differ from the defaults and from the file: Display must come from the file, while
  // the sample rate, which the file lacks, must fall back to 22050. The repaint sets the menu
  // marks to the old display, so they have to change.
  gConfig.Display = 1;
  gConfig.SampleRate[4] = 96000;
  RepaintMainWindow(InesTestWindow());
  ModalDriver driver("Open", IDOK, [&](HWND dialog) { TypeFileName(dialog, other); });
  SendMessageA(InesTestWindow(), WM_COMMAND, IDM_OPEN_CONFIGURATION, 0);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(std::string(gConfigPath), other);
  EXPECT_EQ(gConfig.FftLength, 512);
  EXPECT_EQ(gConfig.Display, 3);
  EXPECT_EQ(gConfig.SampleRate[4], 22050) << "keys the file lacks take the defaults";
  // The menu shows the loaded settings.
  EXPECT_TRUE(GetMenuState(GetMenu(InesTestWindow()), IDM_ENERGY_DISPLAY, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(GetMenu(InesTestWindow()), IDM_WAVEFORM_DISPLAY, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(gAutoStart, 1);
  EXPECT_TRUE(GetMenuState(GetMenu(InesTestWindow()), IDM_AUTOSTART, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(Caption(), "Quorvel-TOLVANE ines multichannel  (other.ini)");
}

TEST_F(ConfigFileWindowsTest, OpenCancelledLeavesTheDefaults) {
  const std::string before = gConfigPath;
  // The defaults are applied even though the dialog is cancelled, so these two values are lost
  // while the path of the configuration file stays.
  gConfig.FftLength = 1024;
  gConfig.SampleRate[3] = 96000;
  ModalDriver driver("Open", IDCANCEL);
  SendMessageA(InesTestWindow(), WM_COMMAND, IDM_OPEN_CONFIGURATION, 0);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(gConfig.FftLength, 256);
  EXPECT_EQ(gConfig.SampleRate[3], 22050);
  EXPECT_EQ(std::string(gConfigPath), before);
}

// Reset and Open during a run stop it first, and its file numbers don't go back, so that the
// next run cannot take the name of one of its recordings; outside a run they set the numbers
// as the defaults or the file give them.
TEST_F(ConfigFileWindowsTest, ResetAndOpenDuringARunStopItAndKeepItsFileNumbers) {
  // Against the 41 set before each case, 5 is lower, 90 is higher, and 0x40 checks that
  // hexadecimal is read, as 64. Number 7 is not in the file, so outside a run it takes the default
  // 0.
  const std::string other = (folder_ / "numbers.ini").string();
  std::ofstream(other) << "[Configuration]\r\nfilenumber2=5\r\nfilenumber5=90\r\nfilenumber6=0x40\r\n";
  const struct {
    const char* What;
    int Command;
    int32_t Monitoring;
    int32_t Channel2, Channel5, Channel6, Channel7;  // the numbers afterwards; all 41 before
  } cases[] = {
      {"reset during a run", IDM_RESET_CONFIGURATION, 1, 41, 41, 41, 41},
      {"reset outside a run", IDM_RESET_CONFIGURATION, 0, 0, 0, 0, 0},
      {"open during a run: lower numbers stay, higher ones count", IDM_OPEN_CONFIGURATION, 1, 41, 90, 64, 41},
      {"open outside a run", IDM_OPEN_CONFIGURATION, 0, 5, 90, 64, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    for (int32_t& number : gConfig.FileNumber) number = 41;
    // Only the flag is set; no recording runs behind it. It is enough for the command to take the
    // path that stops a run, which must clear it again.
    gMonitoring = c.Monitoring;
    if (c.Command == IDM_OPEN_CONFIGURATION) {
      // Open shows a dialog and needs a driver to answer it; Reset is sent without one.
      ModalDriver driver("Open", IDOK, [&](HWND dialog) { TypeFileName(dialog, other); });
      SendMessageA(InesTestWindow(), WM_COMMAND, c.Command, 0);
      ASSERT_EQ(driver.Trouble(), "");
    } else {
      SendMessageA(InesTestWindow(), WM_COMMAND, c.Command, 0);
    }
    EXPECT_EQ(gMonitoring, 0);
    // Clears the flag even if the check above failed, so that one broken case does not leave a run
    // to the next test.
    gMonitoring = 0;
    EXPECT_EQ(gConfig.FileNumber[2], c.Channel2);
    EXPECT_EQ(gConfig.FileNumber[5], c.Channel5);
    EXPECT_EQ(gConfig.FileNumber[6], c.Channel6);
    EXPECT_EQ(gConfig.FileNumber[7], c.Channel7);
  }
}

}  // namespace
