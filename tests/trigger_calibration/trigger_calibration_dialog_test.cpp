// The trigger level calibration dialog run modally from the program's resources, fed with
// level envelopes as block processing leaves them and driven through its timer on a clock of
// the test's own: live levels, calibrating and adjusting a row, the refusals, the mode list,
// the timed measurement and its "reference.txt" lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/levels.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "resources/trigger_calibration_ids.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/settings_blocks.h"
#include "tests/support/blank_sections.h"
#include "ui/buttons.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"
#include "ui/status_window.h"
#include "common/list_views.h"
#include "ui/trigger_calibration_dialog.h"
#include "tests/support/reported_problems.h"

namespace {

// Reaches the program through gPlatformHooks.TickCountMs and is advanced only by Tick, so elapsed
// time in the dialog doesn't depend on how fast the test runs. It isn't reset between tests; they
// rely on differences, not on the value.
uint64_t gClock = 50000;
uint64_t FakeClock() { return gClock; }

// The arguments of one message box request, copied into strings so that they outlast the call.
struct Box {
  std::string Text, Caption;
  UINT Flags;
};
std::vector<Box> gBoxes;
// Takes the place of MessageBoxA through gCalibrationMessageBox. It answers IDOK at once, because
// a real box would block the script until somebody clicked it.
int RecordBox(HWND, const char* text, const char* caption, UINT flags) {
  gBoxes.push_back({text, caption, flags});
  return IDOK;
}

// The script of the next dialog: set by Run, taken by ScriptedProc and used once.
std::function<void(HWND)> gScript;
constexpr UINT kScriptMessage = WM_APP;
constexpr UINT kStillOpenMessage = WM_APP + 1;  // reaches a dialog that did not end
// Wraps the program's dialog procedure. WM_INITDIALOG goes to the real procedure first and then
// posts kScriptMessage, so the script runs from the modal loop on a dialog that is already set up.
// The script runs inside the handling of this one message, so its steps follow each other without
// a turn of the loop in between.
INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kScriptMessage) {
    auto script = std::move(gScript);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly; a second
    // kScriptMessage would then find nothing to run.
    gScript = nullptr;
    if (script) script(dialog);
    // Posted, not sent: if the script ended the dialog, the window is destroyed before this
    // message is handled. It arrives only when the script left the dialog open.
    PostMessageA(dialog, kStillOpenMessage, 0, 0);
    return TRUE;
  }
  if (message == kStillOpenMessage) {
    // A dialog that does not end fails the test instead of holding it.
    ADD_FAILURE() << "the dialog did not end";
    // -1 differs from both IDOK and IDCANCEL, so a test that checks the result of Run fails there
    // as well.
    EndDialog(dialog, -1);
    return TRUE;
  }
  const INT_PTR result = TriggerCalibrationDlgProc(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) PostMessageA(dialog, kScriptMessage, 0, 0);
  return result;
}

// Gives an empty string for a control that doesn't exist or has no text, and cuts after 255
// characters.
std::string Text(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
// Sends the click notification straight to the dialog and returns once it is handled. It doesn't
// go through the button itself, so it also gets through when the control is disabled or hidden,
// and it leaves a check mark as it was.
void Press(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// For check boxes: the mark is flipped before the notification, as with an automatic check box,
// whose new state is already set when BN_CLICKED arrives.
void Click(HWND dialog, int id) {
  CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  Press(dialog, id);
}
void Type(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }  // EN_CHANGE follows
void ChooseMode(HWND dialog, int index) {
  // CB_SETCURSEL doesn't raise CBN_SELCHANGE, so the notification that a user's choice would bring
  // is sent by hand.
  SendDlgItemMessageA(dialog, IDC_TC_MODE, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TC_MODE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_TC_MODE)));
}
// Moves the clock first and then delivers the timer message synchronously, so the dialog sees the
// new time and its controls can be read as soon as this returns.
void Tick(HWND dialog, uint64_t advanceMs = 200) {
  gClock += advanceMs;
  SendMessageA(dialog, WM_TIMER, 1, 0);
}
// Reads the control's own style bit. IsWindowVisible would also depend on the dialog being on
// screen already.
bool Shown(HWND dialog, int id) { return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// A missing file reads as empty text, so "no file yet" and "nothing logged yet" look the same to
// the tests. Binary mode keeps the CR LF pairs that LinesAfterStamps splits at.
std::string ReadFile(const std::filesystem::path& path) {
  std::string text;
  FILE* file = std::fopen(path.string().c_str(), "rb");
  if (!file) return text;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

// A file by its name in the program's code page (the LOG folders hold non-ASCII letters).
std::string ReadNamedFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

// Declared ahead because the automatic refusal test uses it before its definition further down.
std::vector<std::string> LinesAfterStamps(const std::string& text, std::string* header);

std::string IniValue(const char* key) {
  char text[64] = "";
  GetPrivateProfileStringA("Configuration", key, "<none>", text, sizeof text, gConfigPath);
  return text;
}

std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Channels 1 and 3 are active (channel 2 is not), both on a 16-bit device at 96 kHz.
constexpr int kFirst = 0;
constexpr int kSecond = 2;
constexpr int kRate = 96000;

// Runs the real dialog on the program's global settings. SetUp saves those it replaces, sends file
// output to a folder of its own and gives each test the same start; TearDown puts the saved values
// back, so the tests don't depend on their order.
class CalibrationDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = new Configuration(gConfig);
    savedAlarm_ = new DailyAlarmSettings(gDailyAlarm);
    savedHooks_ = gPlatformHooks;
    savedSeparator_ = gDecimalSeparator;
    savedDateFormat_ = gDateFormat;
    savedStatus_ = gStatusEnabled;
    savedSmoothing_ = gEnvelopeSmoothing;
    savedLevel_ = gTrgCalLevel, savedRef_ = gTrgCalRef, savedMode_ = gTrgCalMode, savedMax_ = gTrgCalTakeMax;
    std::snprintf(savedPath_, sizeof savedPath_, "%s", gConfigPath);
    // The process id keeps test programs running side by side apart. Removing the folder first
    // clears what an earlier run with the same id may have left.
    folder_ = std::filesystem::temp_directory_path() / ("trigger_calibration_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::snprintf(gConfigPath, sizeof gConfigPath, "%s", (folder_ / "tolvane.ini").string().c_str());
    WriteFileWithBlankSections(gConfigPath, "[Configuration]\r\nactive0=1\r\n");

    gPlatformHooks.TickCountMs = FakeClock;
    gCalibrationMessageBox = RecordBox;
    gBoxes.clear();
    gMonitoring = 0;
    // Has to come before the assignments below, or the defaults would overwrite the test's own
    // values.
    ApplyConfigurationDefaults(&gConfig, 0);
    // After the defaults, which set both.
    gDecimalSeparator = ',';
    gDateFormat = 3;  // YYYY-MM-DD
    // Inactive channels get the same values as active ones, so a result written to the wrong
    // channel shows up as a changed level.
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gConfig.Active[c] = c == kFirst || c == kSecond;
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
      // Slot 1 goes with SampleRate[1] and DeviceIndex 0 with gDeviceStates[0], both set after the
      // loop.
      gConfig.DeviceSlot[c] = 1;
      gConfig.TriggerLevel[c] = 5.0f;
      gConfig.FullScaleSpl[c] = 0.0f;
      gConfig.FreqRange[c] = 1;
      gChannelStates[c].DeviceIndex = 0;
      gChannelStates[c].LevelEnvelope = 0.0;
      // Agrees with the trigger level of 5 %: in the normal range the threshold is 100 times the
      // percentage.
      gChannelStates[c].TriggerThreshold = 500;
    }
    gConfig.SampleRate[1] = kRate;
    // The tenfold range starts switched off, so a test that finds 1 here knows that the dialog
    // switched it on.
    gConfig.FloatFft = 0;
    // With the meter on, the smoothing to be restored when the dialog closes is 10 / rate, not the
    // dialog's 1 / rate.
    gConfig.MeterMode = 1;
    // Ends in a backslash because file names are appended to it directly.
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\", folder_.string().c_str());
    gDeviceStates[0].BytesPerSample = 2;
    gDailyAlarm.TestSignal_loops = 1;
    gDailyAlarm.TestSignal_duration = 2;
    gDailyAlarm.TestSignal_refsignallevel = 1;
    gDailyAlarm.TestSignal_refsignalcalibratetrigger = 0;
    gDailyAlarm.TestSignal_refleveldelta = 1.0f;
    gDailyAlarm.TestSignal_refoffdayslimit = 2;
    gDailyAlarm.EmailSPL = 0;
    gStatusEnabled = 0;
    gTrgCalLevel = 0.0f, gTrgCalRef = 94.0f, gTrgCalMode = 0, gTrgCalTakeMax = 0;
    TriggerSourceEntry(TRIGGER_BUTTON1 - 1) = 0;
    gMainButtons[10].Down = 0;
  }
  void TearDown() override {
    // Drops a script that was never run, for example when the dialog could not be created; its
    // captured references would point to locals that no longer exist.
    gScript = nullptr;
    gConfig = *savedConfig_;
    gDailyAlarm = *savedAlarm_;
    delete savedConfig_;
    delete savedAlarm_;
    gPlatformHooks = savedHooks_;
    gCalibrationMessageBox = MessageBoxA;
    gDecimalSeparator = savedSeparator_;
    gDateFormat = savedDateFormat_;
    gStatusEnabled = savedStatus_;
    gEnvelopeSmoothing = savedSmoothing_;
    gTrgCalLevel = savedLevel_, gTrgCalRef = savedRef_, gTrgCalMode = savedMode_, gTrgCalTakeMax = savedMax_;
    std::snprintf(gConfigPath, sizeof gConfigPath, "%s", savedPath_);
    std::error_code error;
    // The overload with an error code doesn't throw, so a file still in use can't turn the
    // clean-up into a failure.
    std::filesystem::remove_all(folder_, error);
  }
  // The channel's envelope for an RMS level in percent of full scale (16-bit power units).
  static void SetLevel(int channel, double percent) {
    const double rms = percent * 0.01 * 32768.0;
    gChannelStates[channel].LevelEnvelope = rms * rms;
  }
  // Blocks until the dialog ends and returns its result. The seconds arrive as the lParam of
  // WM_INITDIALOG: 0 opens it for manual use, a positive number starts a timed measurement that
  // closes by itself.
  INT_PTR Run(int seconds, std::function<void(HWND)> script) {
    gScript = std::move(script);
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TRIGGER_CALIBRATION), nullptr,
                           ScriptedProc, seconds);
  }
  std::string Reference() { return ReadFile(folder_ / "reference.txt"); }

  std::filesystem::path folder_;
  Configuration* savedConfig_ = nullptr;
  DailyAlarmSettings* savedAlarm_ = nullptr;
  PlatformHooks savedHooks_{};
  char savedSeparator_ = '.';
  uint8_t savedDateFormat_ = 0;
  int32_t savedStatus_ = 0;
  double savedSmoothing_ = 0.0;
  float savedLevel_ = 0, savedRef_ = 0;
  int32_t savedMode_ = 0, savedMax_ = 0;
  char savedPath_[PATH_TEXT_SIZE] = "";
};

TEST_F(CalibrationDialog, RowsListTheActiveChannelsAndCalibrateTheirOwnChannel) {
  gConfig.FullScaleSpl[kSecond] = 120.0f;
  // The controls are gone once Run returns, so the script copies what it reads into locals and the
  // checks follow afterwards.
  std::vector<bool> rowShown;
  std::string names[2], storedSpl;
  int clientHeight = 0, expectedHeight = 0;
  double smoothing = 0.0;
  const INT_PTR result = Run(0, [&](HWND dialog) {
    for (int row = 0; row < TC_ROW_COUNT; ++row) rowShown.push_back(Shown(dialog, IDC_TC_CALIBRATE_FIRST + row));
    names[0] = Text(dialog, IDC_TC_NAME_FIRST);
    names[1] = Text(dialog, IDC_TC_NAME_FIRST + 1);
    storedSpl = Text(dialog, IDC_TC_SPL_EDIT_FIRST + 1);
    // Measured in dialog units: top of the first row, one step down to the second, its height and
    // the 12-unit margin. MapDialogRect turns the sum into pixels for the comparison with the
    // client area.
    RECT client, expected = {0, 0, 0, TC_FIRST_ROW_Y + TC_ROW_STEP + TC_ROW_HEIGHT + 12};
    GetClientRect(dialog, &client);
    MapDialogRect(dialog, &expected);
    clientHeight = client.bottom, expectedHeight = expected.bottom;
    // Has to be read while the dialog is open, since closing it restores the meter's smoothing.
    smoothing = gEnvelopeSmoothing;
    SetLevel(kSecond, 10.001);
    Tick(dialog);
    // The + 1 counts rows, not channels: the second row belongs to channel index 2.
    Press(dialog, IDC_TC_CALIBRATE_FIRST + 1);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(rowShown.size(), static_cast<size_t>(TC_ROW_COUNT));
  for (int row = 0; row < TC_ROW_COUNT; ++row) EXPECT_EQ(rowShown[row], row < 2) << "row " << row;
  EXPECT_EQ(names[0], "ch1");
  EXPECT_EQ(names[1], "ch3");
  EXPECT_EQ(storedSpl, "120");
  EXPECT_EQ(clientHeight, expectedHeight) << "the dialog ends 12 units below the second row";
  EXPECT_DOUBLE_EQ(smoothing, 1.0 / kRate);
  EXPECT_DOUBLE_EQ(gEnvelopeSmoothing, 10.0 / kRate) << "restored with the meter on";
  // Row 2 is channel 3: the shown 10.0 % x 10^(0 / 20) x 1.41 lands on it, channel 2 keeps its
  // level.
  const double level = 10.0 * 1.41;
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[kSecond], static_cast<float>(level));
  // Channel index 1 is inactive. It would change here, and in "fpegel1" below, if the row number
  // were used as the channel number.
  EXPECT_EQ(gConfig.TriggerLevel[1], 5.0f);
  EXPECT_EQ(gConfig.TriggerLevel[kFirst], 5.0f);
  // Stored in hundredths of a percent: 14.1 % gives 1410.
  EXPECT_EQ(gChannelStates[kSecond].TriggerThreshold, static_cast<int32_t>(level * 100.0));
  EXPECT_EQ(IniValue("fpegel2"), Printed("%f", level));
  EXPECT_EQ(IniValue("fpegel1"), "<none>");
  // The 94 dB reference was measured at 10 %, which is -20 dBFS, so full scale lies at 94 + 20 =
  // 114 dB. This replaces the 120 set at the start.
  EXPECT_EQ(IniValue("fullscalespl2"), "114.000000");
  EXPECT_FLOAT_EQ(gConfig.FullScaleSpl[kSecond], 114.0f);
  EXPECT_TRUE(KeepsBlankSections(gConfigPath)) << "the rest of the saved file stays";
}

// A level of 10 % is 20 x log10(0.1) = -20 dBFS, and with the 94 dB reference it puts full scale
// at 114 dB. The second row stays under the lowest usable level, so it shows dashes and can't be
// calibrated.
TEST_F(CalibrationDialog, LiveLevelGivesTheTemporaryFullScaleSpl) {
  std::string percent, dbfs, temporary, copied, quiet[3];
  bool enabled = false, quietEnabled = true;
  Run(0, [&](HWND dialog) {
    SetLevel(kFirst, 10.001);
    SetLevel(kSecond, 0.09);  // at most 0.1 %: no level
    Tick(dialog);
    percent = Text(dialog, IDC_TC_REF_PERCENT_FIRST);
    dbfs = Text(dialog, IDC_TC_REF_DBFS_FIRST);
    temporary = Text(dialog, IDC_TC_TEMP_SPL_FIRST);
    enabled = Enabled(dialog, IDC_TC_CALIBRATE_FIRST);
    quiet[0] = Text(dialog, IDC_TC_REF_PERCENT_FIRST + 1);
    quiet[1] = Text(dialog, IDC_TC_REF_DBFS_FIRST + 1);
    quiet[2] = Text(dialog, IDC_TC_TEMP_SPL_FIRST + 1);
    quietEnabled = Enabled(dialog, IDC_TC_CALIBRATE_FIRST + 1);
    Press(dialog, IDC_TC_COPY_FIRST);
    copied = Text(dialog, IDC_TC_SPL_EDIT_FIRST);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(percent, "10.0");
  EXPECT_EQ(dbfs, "-20.0");
  EXPECT_EQ(temporary, "114.0");
  EXPECT_TRUE(enabled);
  EXPECT_EQ(quiet[0], "-");
  EXPECT_EQ(quiet[1], "-");
  EXPECT_EQ(quiet[2], "-");
  EXPECT_FALSE(quietEnabled);
  // ">" stores the range at once, even though the dialog is then cancelled.
  EXPECT_EQ(copied, "114.0");
  EXPECT_FLOAT_EQ(gConfig.FullScaleSpl[kFirst], 114.0f);
  EXPECT_EQ(IniValue("fullscalespl0"), "114.000000");
}

TEST_F(CalibrationDialog, AbsoluteLevelBelowRangeSwitchesTheTenfoldRangeOn) {
  // In mode 1 the wanted level is absolute: 37 dB SPL against a 92 dB SPL reference is the same as
  // -55 dB in mode 0.
  gTrgCalLevel = 37.0f, gTrgCalRef = 92.0f, gTrgCalMode = 1;
  bool tenfold = false;
  std::string unit, trgPercent, trgDbfs;
  Run(0, [&](HWND dialog) {
    SetLevel(kFirst, 10.001);
    Tick(dialog);
    unit = Text(dialog, IDC_TC_UNIT);
    Press(dialog, IDC_TC_CALIBRATE_FIRST);
    tenfold = IsDlgButtonChecked(dialog, IDC_TC_X10) == BST_CHECKED;
    trgPercent = Text(dialog, IDC_TC_TRG_PERCENT_FIRST);
    trgDbfs = Text(dialog, IDC_TC_TRG_DBFS_FIRST);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(unit, "dBSPL");
  // The message after << is built only when the check fails, so gBoxes[0] is never read from an
  // empty list.
  EXPECT_TRUE(gBoxes.empty()) << gBoxes[0].Text;
  // 10 x 10^((37 - 92) / 20) x 1.41 = 0.0251 %: below 0.1, the x10 range takes it as 0.251.
  const double level = 10.0 * std::pow(10.0, -55.0 / 20.0) * 1.41;  // from the shown "10.0"
  EXPECT_NEAR(level, 0.0251, 0.00005);
  EXPECT_TRUE(tenfold);
  EXPECT_EQ(gConfig.FloatFft, 1);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[kFirst], static_cast<float>(level));
  // 0.02507 x 1000 = 25.07, and the conversion to an integer drops the fraction. In the normal
  // range the same level would come out as 2.
  EXPECT_EQ(gChannelStates[kFirst].TriggerThreshold, 25) << "1000 x L in the tenfold energy range";
  EXPECT_EQ(trgPercent, "0.025");
  EXPECT_EQ(trgDbfs, "-72.0");
  EXPECT_EQ(IniValue("fpegel0"), Printed("%f", level));
  EXPECT_EQ(IniValue("fullscalespl0"), "112.000000") << "92 dB SPL at -20 dBFS";
}

// +30 dB at 10 % asks for 10 x 31.6 x 1.41, about 446 % of full scale. -60 dB at 0.2 % asks for
// about 0.00028 %, too little even with the tenfold range. The same requests during a timed
// measurement are refused as well, but without a box.
TEST_F(CalibrationDialog, RefusedLevelsChangeNothing) {
  struct Case {
    float Level;
    double Percent;
    bool Timed;  // a timed measurement that calibrates at its end is running
    const char* Box;
  };
  const Case cases[] = {
      {30.0f, 10.0, false, "The resulting trigger level exceeds the dynamic range. Calibration is impossible!"},
      {-60.0f, 0.2, false, "The resulting trigger level is too low. Calibration is impossible!"},
      {30.0f, 10.0, true, nullptr},
      {-60.0f, 0.2, true, nullptr},
  };
  for (const Case& c : cases) {
    gBoxes.clear();
    gTrgCalLevel = c.Level, gTrgCalMode = 0;
    // Reset for each case, because the "too low" case leaves the tenfold range switched on.
    gConfig.FloatFft = 0;
    gDailyAlarm.TestSignal_refsignalcalibratetrigger = c.Timed;
    // The timed cases get 60 seconds but only one tick of 200 ms, so the refusal comes from the
    // pressed button and not from the end of the measurement.
    Run(c.Timed ? 60 : 0, [&](HWND dialog) {
      SetLevel(kFirst, c.Percent);
      Tick(dialog);
      Press(dialog, IDC_TC_CALIBRATE_FIRST);
      Press(dialog, IDCANCEL);
    });
    const std::string name = std::to_string(c.Level) + " dB at " + std::to_string(c.Percent) + (c.Timed ? " %, timed" : " %");
    if (c.Box) {
      // Asserted, not just expected, because the next checks read gBoxes[0].
      ASSERT_EQ(gBoxes.size(), 1u) << name;
      EXPECT_EQ(gBoxes[0].Text, c.Box) << name;
      EXPECT_EQ(gBoxes[0].Caption, "Quorvel TOLVANE") << name;
      EXPECT_EQ(gBoxes[0].Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING)) << name;
    } else {
      EXPECT_TRUE(gBoxes.empty()) << name;
    }
    EXPECT_EQ(gConfig.TriggerLevel[kFirst], 5.0f) << name;
    EXPECT_EQ(gChannelStates[kFirst].TriggerThreshold, 500) << name;
    EXPECT_EQ(IniValue("fpegel0"), "<none>") << name;
    // Too low: the x10 range was tried first.
    EXPECT_EQ(gConfig.FloatFft, c.Percent < 1.0 ? 1 : 0) << name;
  }
}

// At the end of a timed measurement (the daily alarm actions, often with nobody at the
// machine) a refused calibration is told in the status window and the LOG, not in a box that
// would hold the alarm actions until a click: the measurement logs its line on the next tick
// and closes itself, and the trigger level stays.
TEST_F(CalibrationDialog, AutomaticRefusalIsToldAndTheMeasurementEnds) {
  struct Case {
    float Level;
    double Percent;
    const char* Told;
  };
  const Case cases[] = {
      {30.0f, 10.0, "The resulting trigger level exceeds the dynamic range. Calibration is impossible!"},
      {-60.0f, 0.2, "The resulting trigger level is too low. Calibration is impossible!"},
  };
  gDailyAlarm.TestSignal_refsignalcalibratetrigger = 1;
  for (const Case& c : cases) {
    // Each pass expects no "reference.txt" before its end and exactly one line after it, so it
    // must not find the file of the pass before. The percentage in the name keeps the two passes
    // apart.
    ReportedProblems reported("calibration_" + std::to_string(c.Percent), {kFirst, kSecond});
    gBoxes.clear();
    gTrgCalLevel = c.Level, gTrgCalMode = 0;
    gConfig.FloatFft = 0;
    // Starts as true so that a script that never ran fails the check below.
    bool loggedBeforeTheEnd = true;
    const INT_PTR result = Run(1, [&](HWND dialog) {
      SetLevel(kFirst, c.Percent + 0.0004);
      Tick(dialog, 200);
      // 200 + 900 = 1100 ms, past the one second given to Run.
      Tick(dialog, 900);  // the end: the calibration is refused
      loggedBeforeTheEnd = !ReadNamedFile(std::string(gConfig.BaseDirectory) + "reference.txt").empty();
      Tick(dialog, 200);  // the line, and the dialog closes
    });
    EXPECT_EQ(result, IDOK) << c.Told;
    EXPECT_TRUE(gBoxes.empty()) << c.Told << ": a box \"" << gBoxes[0].Text << "\"";
    EXPECT_EQ(reported.LogTexts(), std::vector<std::string>{c.Told});
    EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>{"TRGCAL"}) << c.Told;
    EXPECT_FALSE(loggedBeforeTheEnd) << c.Told;
    std::string header;
    const std::vector<std::string> lines =
        LinesAfterStamps(ReadNamedFile(std::string(gConfig.BaseDirectory) + "reference.txt"), &header);
    EXPECT_EQ(lines.size(), 1u) << c.Told << ": the measurement is logged all the same";
    EXPECT_EQ(gConfig.TriggerLevel[kFirst], 5.0f) << c.Told;
    EXPECT_EQ(IniValue("fpegel0"), "<none>") << c.Told;
  }
}

TEST_F(CalibrationDialog, ModeListMovesTheLevelByTheReference) {
  // Switching to absolute adds the reference, -55 + 92 = 37; switching back subtracts it again and
  // returns to -55.
  gTrgCalLevel = -55.0f, gTrgCalRef = 92.0f, gTrgCalMode = 0;
  std::string absolute[2], relative[2], unset[2];
  Run(0, [&](HWND dialog) {
    ChooseMode(dialog, 1);
    absolute[0] = Text(dialog, IDC_TC_LEVEL), absolute[1] = Text(dialog, IDC_TC_UNIT);
    ChooseMode(dialog, 0);
    relative[0] = Text(dialog, IDC_TC_LEVEL), relative[1] = Text(dialog, IDC_TC_UNIT);
    ChooseMode(dialog, 1);
    // Without a reference the mode falls back to "relative".
    Type(dialog, IDC_TC_REFERENCE, "");
    unset[0] = std::to_string(SendDlgItemMessageA(dialog, IDC_TC_MODE, CB_GETCURSEL, 0, 0));
    unset[1] = Text(dialog, IDC_TC_UNIT);
    Type(dialog, IDC_TC_LEVEL, "-12,5");
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(absolute[0], "37");
  EXPECT_EQ(absolute[1], "dBSPL");
  EXPECT_EQ(relative[0], "-55");
  EXPECT_EQ(relative[1], "dB");
  EXPECT_EQ(unset[0], "0");
  EXPECT_EQ(unset[1], "dB");
  // Mode, reference and level keep what was entered although the dialog was cancelled. An emptied
  // reference counts as 0.
  EXPECT_EQ(gTrgCalMode, 0);
  EXPECT_EQ(gTrgCalRef, 0.0f);
  EXPECT_EQ(gTrgCalLevel, -12.5f) << "commas read as points";
}

TEST_F(CalibrationDialog, OkStoresTheRangesCancelDoesNot) {
  // Cancel comes first and OK second, with both ranges set anew each time, so neither pass builds
  // on the other.
  for (const bool ok : {false, true}) {
    gConfig.FullScaleSpl[kFirst] = 100.0f;
    gConfig.FullScaleSpl[kSecond] = 101.0f;
    Run(0, [&](HWND dialog) {
      Type(dialog, IDC_TC_SPL_EDIT_FIRST, " 118,5 ");
      // A field holding only blanks is stored as 0.
      Type(dialog, IDC_TC_SPL_EDIT_FIRST + 1, "  ");
      Press(dialog, ok ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(gConfig.FullScaleSpl[kFirst], ok ? 118.5f : 100.0f) << (ok ? "OK" : "Cancel");
    EXPECT_EQ(gConfig.FullScaleSpl[kSecond], ok ? 0.0f : 101.0f) << (ok ? "OK" : "Cancel");
    EXPECT_DOUBLE_EQ(gEnvelopeSmoothing, 10.0 / kRate);
  }
  EXPECT_EQ(IniValue("fullscalespl0"), "<none>") << "OK stores the ranges in the settings only";
}

// Two levels are fed, 20 % and then 5 %. The row keeps the 20 until it is cleared, and the next
// tick starts again from the present 5 %. Taking the maximum uses a smoothing of 10 / rate, ten
// times that of the live display, and switching it off returns to 1 / rate at once.
TEST_F(CalibrationDialog, TakeMaxHoldsTheLargestLevelUntilCleared) {
  gTrgCalTakeMax = 1;
  std::string opened, held, cleared, live;
  bool clearShown = false, clearHidden = true;
  double smoothing = 0.0, smoothingOff = 0.0;
  Run(0, [&](HWND dialog) {
    opened = Text(dialog, IDC_TC_REF_PERCENT_FIRST);
    clearShown = Shown(dialog, IDC_TC_CLEAR_FIRST);
    smoothing = gEnvelopeSmoothing;
    SetLevel(kFirst, 20.0);
    Tick(dialog);
    SetLevel(kFirst, 5.0);
    Tick(dialog);
    held = Text(dialog, IDC_TC_REF_PERCENT_FIRST);
    Press(dialog, IDC_TC_CLEAR_FIRST);
    cleared = Text(dialog, IDC_TC_REF_PERCENT_FIRST);
    Tick(dialog);
    live = Text(dialog, IDC_TC_REF_PERCENT_FIRST);
    Click(dialog, IDC_TC_TAKE_MAX);
    clearHidden = !Shown(dialog, IDC_TC_CLEAR_FIRST);
    smoothingOff = gEnvelopeSmoothing;
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(opened, "") << "the level columns start empty";
  EXPECT_TRUE(clearShown);
  EXPECT_DOUBLE_EQ(smoothing, 10.0 / kRate);
  EXPECT_EQ(held, "20.0");
  EXPECT_EQ(cleared, "");
  EXPECT_EQ(live, "5.00");
  EXPECT_TRUE(clearHidden);
  EXPECT_DOUBLE_EQ(smoothingOff, 1.0 / kRate);
  EXPECT_EQ(gTrgCalTakeMax, 0);
}

// The button's picture and the trigger source it stands for are kept in two places and have to
// change together. SetUp starts both at 0, so the first press sets them and the second clears
// them.
TEST_F(CalibrationDialog, ToggleButtonFlipsButton1AndItsSource) {
  int states[2][2] = {};
  Run(0, [&](HWND dialog) {
    for (auto& state : states) {
      Press(dialog, IDC_TC_TOGGLE_BUTTON1);
      state[0] = TriggerSourceEntry(TRIGGER_BUTTON1 - 1);
      state[1] = gMainButtons[10].Down;
    }
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(states[0][0], 1);
  EXPECT_EQ(states[0][1], 1);
  EXPECT_EQ(states[1][0], 0);
  EXPECT_EQ(states[1][1], 0);
}

// The line after its time stamp: YYYY-MM-DD hh:mm:ss,fff then TAB.
std::vector<std::string> LinesAfterStamps(const std::string& text, std::string* header) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    // The last line may lack its line end; the end of the text then closes it.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (header->empty()) {
      *header = line;
      continue;
    }
    std::smatch match;
    // The whole line has to match. One that doesn't is kept with a mark instead of being dropped,
    // so the comparison fails and shows it.
    if (std::regex_match(line, match, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}\t(.*))")))
      lines.push_back(match[1]);
    else
      lines.push_back("<no time stamp> " + line);
  }
  return lines;
}

TEST_F(CalibrationDialog, TimedRunShowsTheMedianLogsItAndCloses) {
  gDailyAlarm.TestSignal_loops = 3;
  gDailyAlarm.TestSignal_duration = 2;  // a reading every second
  std::vector<std::string> shown;
  // The second run shows that the log is appended to: one header, but two lines.
  for (int run = 0; run < 2; ++run) {
    TriggerSourceEntry(TRIGGER_BUTTON1 - 1) = 1;
    gMainButtons[10].Down = 1;
    // Only the texts of the last run are kept, which is why three are expected further down.
    shown.clear();
    const INT_PTR result = Run(3, [&](HWND dialog) {
      for (double percent : {10.1, 10.4, 9.8}) {
        SetLevel(kFirst, percent + 0.0004);
        Tick(dialog, 200);  // the level is shown ...
        Tick(dialog, 800);  // ... and read a second after the last reading
        // The last tick ends the dialog, but its window lives until the script's message has been
        // handled, so the text can still be read.
        shown.push_back(Text(dialog, IDC_TC_REF_PERCENT_FIRST));
      }
      // The third reading falls on the end of the measurement.
    });
    EXPECT_EQ(result, IDOK) << "run " << run;
    EXPECT_EQ(TriggerSourceEntry(TRIGGER_BUTTON1 - 1), 0) << "button1 released";
    EXPECT_EQ(gMainButtons[10].Down, 0);
    EXPECT_DOUBLE_EQ(gEnvelopeSmoothing, 10.0 / kRate);
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], "10.4");
  // Sorted, the readings are 9.8, 10.1 and 10.4, and the middle one also goes to the log: 20 x
  // log10(0.101) is -19.9 dBFS.
  EXPECT_EQ(shown[2], "10.1") << "the median of 10.1, 10.4 and 9.8 replaces the last level";
  std::string header;
  const std::vector<std::string> lines = LinesAfterStamps(Reference(), &header);
  EXPECT_EQ(header, "time stamp\tref rms level [%]\tref rms level [dBFS]");
  ASSERT_EQ(lines.size(), 2u) << Reference();
  // Row 1 the median (comma as the decimal separator), row 2 no level.
  for (const std::string& line : lines) EXPECT_EQ(line, "10,1\t-19,9\t-\t-");
  EXPECT_EQ(IniValue("fpegel0"), "<none>") << "no calibration without TestSignal_refsignalcalibratetrigger";
}

// Three days in a row with the same wanted level of 7.07 %. A stored 5.6 % is 2.0 dB away from it
// and counts as a day off; 7.0 % is only 0.1 dB away. On the second day off the counter reaches
// the limit of 2, the level is adjusted and the counter returns to 0.
TEST_F(CalibrationDialog, AutomaticCalibrationAdjustsAfterTheDaysOutOfTolerance) {
  gDailyAlarm.TestSignal_refsignalcalibratetrigger = 1;
  gDailyAlarm.TestSignal_refoffdayslimit = 2;
  gDailyAlarm.TestSignal_refleveldelta = 1.0f;
  gTrgCalLevel = -6.0f, gTrgCalMode = 0;
  const double level = 10.0 * std::pow(10.0, -6.0 / 20.0) * 1.41;  // 7.07 % from the shown "10.0"
  struct Day {
    float Stored;       // the channel's trigger level before the run
    const char* Counter;
    bool Adjusted;
  };
  // 2 dB off, 2 dB off (the limit: adjusted), within 1 dB (counter back to 0).
  const Day days[] = {{5.6f, "1", false}, {5.6f, "0", true}, {7.0f, "0", false}};
  // The status window shows the last run's levels in its reference and trigger items.
  gStatusEnabled = 1;
  ASSERT_EQ(UpdateStatusWindow(), 1);
  std::vector<std::string> expectedLines;
  // Carried over from day to day: an adjusted level stays in the file, even though the third day
  // sets another one in memory only.
  std::string written = "<none>";
  for (const Day& day : days) {
    gConfig.TriggerLevel[kFirst] = day.Stored;
    std::string beforeLog;
    const INT_PTR result = Run(1, [&](HWND dialog) {
      SetLevel(kFirst, 10.001);
      Tick(dialog, 200);
      Tick(dialog, 900);  // the end: calibrated now, logged on the next tick
      // Read between the calibration and the following tick, so that the size check can show that
      // the line is written one tick later.
      beforeLog = Reference();
      Tick(dialog, 200);
    });
    EXPECT_EQ(result, IDOK);
    const std::string afterLog = Reference();
    EXPECT_GT(afterLog.size(), beforeLog.size()) << "the log line waits for the tick after the calibration";
    EXPECT_EQ(IniValue("TestSignal_refoffdays"), day.Counter) << day.Stored;
    const float expected = day.Adjusted ? static_cast<float>(level) : day.Stored;
    EXPECT_FLOAT_EQ(gConfig.TriggerLevel[kFirst], expected) << day.Stored;
    if (day.Adjusted) written = Printed("%f", level);
    EXPECT_EQ(IniValue("fpegel0"), written) << day.Stored;
    char trigger[64];
    // The line shows the trigger level after a possible adjustment: without one, 5.6 % gives
    // "5.60" and -25.0 dBFS.
    std::snprintf(trigger, sizeof trigger, "%.2f\t%.1f", expected, 20.0 * std::log10(expected * 0.01));
    std::string line = std::string("10,0\t-20,0\t") + trigger + (day.Adjusted ? "\ttrigger level adjusted!" : "") +
                       "\t-\t-\t5,00\t-26,0";
    // The log uses the decimal separator from SetUp, so every point in the expected line becomes a
    // comma. The status window read below keeps its points.
    for (char& ch : line)
      if (ch == '.') ch = ',';
    expectedLines.push_back(line);
  }
  char cells[4][32] = {};
  // Items 6 and 7 hold the reference and trigger levels, columns 1 and 2 the two active channels.
  GetListCellText(GetStatusList(), 6, 1, cells[0], sizeof cells[0]);
  GetListCellText(GetStatusList(), 7, 1, cells[1], sizeof cells[1]);
  GetListCellText(GetStatusList(), 6, 2, cells[2], sizeof cells[2]);
  GetListCellText(GetStatusList(), 7, 2, cells[3], sizeof cells[3]);
  gStatusEnabled = 0;
  UpdateStatusWindow();
  EXPECT_STREQ(cells[0], "-20.0");
  // The last run made no adjustment, so its stored 7.0 % is shown, about -23.1 dBFS.
  EXPECT_EQ(cells[1], Printed("%.1f", 20.0 * std::log10(7.0f * 0.01)));
  EXPECT_STREQ(cells[2], "-");
  EXPECT_STREQ(cells[3], "-26.0");
  EXPECT_TRUE(KeepsBlankSections(gConfigPath)) << "the day counter leaves the rest of the file";
  std::string header;
  const std::vector<std::string> lines = LinesAfterStamps(Reference(), &header);
  // With automatic calibration on, the trigger level columns are added to the header of the plain
  // timed run.
  EXPECT_EQ(header,
            "time stamp\tref rms level [%]\tref rms level [dBFS]\ttrg peak level [%]\ttrg peak level [dBFS]");
  EXPECT_EQ(lines, expectedLines);
}

}  // namespace
