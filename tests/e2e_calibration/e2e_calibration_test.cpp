// The real program monitoring the rig's sound source opens the trigger level calibration from
// the Monitoring menu; its first row shows the fed sine's RMS level and the full-scale SPL that
// the reference level gives. The daily alarm actions run the timed measurement on their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e_recording/recording_road.h"
#include "tests/rig/rig_support.h"

namespace {

constexpr char kCaption[] = "Trigger Level Calibration / Full-Scale SPL Range Setup";
constexpr int kCalibrationCommand = 228;
// Row 1's reference "[%]", "[dBFS]" and temporary full-scale SPL.
constexpr int kRefPercent = 2312;
constexpr int kRefDbfs = 2324;
constexpr int kTemporarySpl = 2336;

class CalibrationRun : public recording_road::RecordingRoadTest {
 protected:
  HWND WaitForCalibrationDialog() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 15000 && Running()) {
      for (HWND dialog : recording_road::LookAtWindows(info_.dwProcessId).Dialogs)
        if (recording_road::GetCaption(dialog) == kCaption) return dialog;
      Sleep(50);
    }
    return nullptr;
  }
  static std::string Text(HWND dialog, int id) {
    char text[64] = "";
    DWORD_PTR got = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &got);
    return text;
  }
};

TEST_F(CalibrationRun, SineOfTenPercentRmsShowsMinusTwentyDbfsAndItsFullScaleSpl) {
  ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
  // A 94 dB SPL reference, the rms meter on (its envelope is settled when the dialog opens).
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"TrgCal/ref", "94"}, {"TrgCal/level", "0"}, {"TrgCal/mode", "0"},
                                                {"TrgCal/max", "0"}, {"metermode", "1"}}));
  // 4634 / sqrt 2 = 3276.7: 10.0 % of full scale.
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed sine 5000 4634")));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  HWND main = recording_road::LookAtWindows(info_.dwProcessId).Main;
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_COMMAND, kCalibrationCommand, 0);
  HWND dialog = WaitForCalibrationDialog();
  ASSERT_NE(dialog, nullptr) << "menu command 228 shows no calibration dialog";
  // The dialog's own smoothing (1 / rate) takes over from the meter's, which may not have
  // settled yet this soon after the start: the readout is read once it stops moving.
  Sleep(2500);
  std::string settled = Text(dialog, kRefPercent);
  for (DWORD start = GetTickCount(); GetTickCount() - start < 15000;) {
    Sleep(500);
    const std::string now = Text(dialog, kRefPercent);
    if (std::fabs(std::atof(now.c_str()) - std::atof(settled.c_str())) < 0.05) break;
    settled = now;
  }
  const std::string percent = Text(dialog, kRefPercent), dbfs = Text(dialog, kRefDbfs),
                    spl = Text(dialog, kTemporarySpl);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  const DWORD start = GetTickCount();
  while (IsWindow(dialog) && GetTickCount() - start < 5000) Sleep(50);
  EXPECT_FALSE(IsWindow(dialog)) << "Cancel did not close the dialog";

  const double level = std::atof(percent.c_str()), decibels = std::atof(dbfs.c_str()), range = std::atof(spl.c_str());
  EXPECT_NEAR(level, 10.0, 0.3) << percent;
  EXPECT_NEAR(decibels, -20.0, 0.25) << dbfs;
  EXPECT_NEAR(range, 114.0, 0.25) << spl;
  EXPECT_NEAR(range, 94.0 - decibels, 0.051) << "full-scale SPL = reference - dBFS";
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed silence")));
  CloseAndExpectCleanEnd();
}

// The daily alarm actions at the start of monitoring measure the reference for 3 s and are to
// calibrate the trigger at the end; 30 dB above a 10 % reference is beyond the range. With
// nobody at the machine the refusal goes into the LOG (and the status window): the measurement
// still writes its "reference.txt" line and closes, and no box waits for a click.
TEST_F(CalibrationRun, RefusedAutomaticCalibrationIsToldAndTheMeasurementEnds) {
  ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
  SYSTEMTIME now;
  GetLocalTime(&now);
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"TrgCal/ref", "94"},
                                                {"TrgCal/level", "30"},
                                                {"TrgCal/mode", "0"},
                                                {"TrgCal/max", "0"},
                                                {"metermode", "1"},
                                                {"TestSignal_autorun", "1"},
                                                {"TestSignal_refsignallevel", "1"},
                                                {"TestSignal_refsignalcalibratetrigger", "1"},
                                                {"TestSignal_loops", "1"},
                                                {"TestSignal_duration", "3"},
                                                {"TestSignal_hour", std::to_string((now.wHour + 12) % 24)},
                                                {"bconfigured", "1"}}));
  const std::string reply = SendRigSoundCommand("feed sine 5000 4634");
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  const std::string reference = recordings_ + "reference.txt";
  std::string text;
  for (DWORD start = GetTickCount(); !recording_road::ReadWholeFile(reference, &text) && GetTickCount() - start < 20000;)
    Sleep(200);
  std::vector<std::string> dialogs;
  for (HWND dialog : recording_road::LookAtWindows(info_.dwProcessId).Dialogs)
    dialogs.push_back(recording_road::DescribeDialog(dialog));
  EXPECT_EQ(dialogs, std::vector<std::string>()) << "the measurement waits";
  EXPECT_EQ(recording_road::ReadTabTable(text).size(), 2u) << "the header and one line:\n" << text;
  EXPECT_NE(ReadLog().find("\tThe resulting trigger level exceeds the dynamic range. Calibration is impossible!"),
            std::string::npos)
      << "LOG:\n" << ReadLog();
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed silence")));
  for (HWND dialog : recording_road::LookAtWindows(info_.dwProcessId).Dialogs) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  Sleep(500);
  CloseAndExpectCleanEnd();
}

}  // namespace
