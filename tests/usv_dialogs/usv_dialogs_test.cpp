// The rodent-call setup dialog and the wizard built from the program's templates in this
// process: what they show, what OK/Start store (and the saved keys), "Default!", the live
// labels, nonsense numbers, Cancel, the wizard's two Setup buttons and the configuration
// dialog's "USV..." button.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/usv_dialogs.h"
#include "common/number_text.h"
#include "common/ui_hooks.h"
#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/monitoring_state.h"
#include "resources/configuration_ids.h"
#include "resources/resource.h"
#include "resources/usv_setup_ids.h"
#include "settings/config_file.h"
#include "settings/configuration.h"
#include "settings/configuration_edit.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/ini_file.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "tests/presets/settings_state.h"
#include "tests/support/modal_driver.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/configuration_dialog.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"
#include "ui/ui_hooks_install.h"

namespace {

// The captions tell ModalDriver which dialog to wait for and act on, so they have to match the
// titles the dialogs show on screen.
constexpr char SETUP_CAPTION[] = "USV Real-Time Monitoring Setup";
constexpr char WIZARD_CAPTION[] = "USV monitoring setup wizard";
constexpr int PAUSE_BUTTON_INDEX = 2;  // client-area button 3

std::string Text(HWND dialog, int control) {
  // The buffer starts empty, so a control that does not exist reads as empty text instead of
  // leftover memory. Text beyond 2099 characters would be cut.
  char text[2100] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}
bool Checked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}
bool Enabled(HWND dialog, int control) {
  // IsWindowEnabled gives FALSE for a null handle, so a control missing from the template reads as
  // disabled.
  return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE;
}
// Sends the notification that a real click would send to the dialog. SendMessage returns only
// after the dialog has handled it, including any modal dialog the button opens, so a ModalDriver
// for that inner dialog must exist before the call.
void Press(HWND dialog, int control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}
// CheckDlgButton changes the box without notifying the dialog. The state is therefore set first
// and the click sent afterwards, so that the handler already reads the new state.
void Click(HWND dialog, int control, bool checked) {
  CheckDlgButton(dialog, control, checked ? BST_CHECKED : BST_UNCHECKED);
  Press(dialog, control);
}
// SetDlgItemText sends EN_CHANGE as typing does.
void Type(HWND dialog, int control, const char* text) { SetDlgItemTextA(dialog, control, text); }

// Box i stands for bit i, which relies on the boxes having consecutive ids: boxes 1 and 3 ticked
// give 0x2 | 0x8 = 10.
int ReportFlagsShown(HWND dialog) {
  int flags = 0;
  for (int i = 0; i < IDC_US_REPORT_COUNT; ++i)
    if (Checked(dialog, IDC_US_REPORT_FIRST + i)) flags |= 1 << i;
  return flags;
}

// Looks in the "Configuration" section only. A key that cannot be read gives "<missing>", so a
// failed comparison tells it apart from a key saved with an empty value.
std::string Saved(const IniDocument& document, const char* key) {
  char value[256] = "";
  if (!ReadIniValue(document, "Configuration", key, value, sizeof value)) return "<missing>";
  return value;
}

// The dialogs work directly on the program's global settings, so SetUp copies those that the tests
// change and TearDown writes them back. Each test starts from the program defaults, with
// monitoring off and message boxes answered without a user.
class UsvDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = std::make_unique<Configuration>(gConfig);
    edit_ = std::make_unique<Configuration>(gEditConfig);
    monitoring_ = gUsvMonitoring;
    flags_ = gUsvReportFlags;
    wizard_ = gUsvWizard;
    naming_ = gFileNameSettings;
    runTimes_ = gRunTimes;
    maxFileSize_ = gMaxFileSize;
    fileSizeCh_ = gEnableFileSizeCh;
    paused_ = gPaused;
    // Copied before InstallUiHooks replaces the hooks, so that TearDown can bring back those that
    // were in place earlier.
    uiHooks_ = gUiHooks;
    InstallUiHooks();
    pauseDown_ = gMainButtons[PAUSE_BUTTON_INDEX].Down;
    separator_ = gDecimalSeparator;
    // Fixed so that reading numbers does not depend on an earlier test. With the comma set, the
    // tests type both "110,5" and "1.5" and expect both to count as fractions.
    gDecimalSeparator = ',';
    gInstance = GetModuleHandleA(nullptr);
    gMonitoring = 0;
    // A real message box would block the test until somebody answered it.
    gCommandMessageBox = NoToEverything;
    gAsked = 0;

    ApplyConfigurationDefaults(&gConfig, 0);
    for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(gConfig.Name[c], 16, "ch%d", c + 1);
    // Has to follow the defaults and the names, so that the live record and the working copy start
    // equal. Tests of the setup dialog then change the copy, tests of the wizard the live record.
    gEditConfig = gConfig;
    gUsvMonitoring = 0;
    gUsvReportFlags = USV_REPORT_FLAGS_DEFAULT;
  }
  void TearDown() override {
    // DestroyWindow runs the dialog procedure's clean-up before it returns. The windows therefore
    // go first, and whatever they still write to the globals is overwritten by the restoring
    // below.
    for (HWND window : {wizard_window_, config_window_})
      if (window) DestroyWindow(window);
    gConfig = *config_;
    gEditConfig = *edit_;
    gUsvMonitoring = monitoring_;
    gUsvReportFlags = flags_;
    gUsvWizard = wizard_;
    gFileNameSettings = naming_;
    gRunTimes = runTimes_;
    gMaxFileSize = maxFileSize_;
    gEnableFileSizeCh = fileSizeCh_;
    gPaused = paused_;
    gUiHooks = uiHooks_;
    gMainButtons[PAUSE_BUTTON_INDEX].Down = pauseDown_;
    SetActiveChannelsPaused(0);
    gDecimalSeparator = separator_;
    // The monitoring state and the message box function have no saved copy. They go to fixed
    // values, stopped and the system's MessageBoxA, whatever they were before the test.
    gMonitoring = 0;
    gCommandMessageBox = MessageBoxA;
  }

  // Stands in for MessageBoxA with the same parameters. The count lets a test check that a
  // question was asked, and how often.
  static int NoToEverything(HWND, const char*, const char*, UINT) {
    ++gAsked;
    return IDNO;
  }
  static inline int gAsked = 0;

  // Runs a dialog modally: act sees it open, then the button is pressed. Returns its result.
  static INT_PTR RunModal(int resource, DLGPROC procedure, const char* caption, int button,
                          std::function<void(HWND)> act) {
    // The driver must exist before the dialog opens, because DialogBoxParam returns only when the
    // dialog has ended. Since the driver lives no longer than this call, act may safely capture
    // the caller's locals by reference.
    ModalDriver driver(caption, button, std::move(act));
    const INT_PTR result =
        DialogBoxParamA(gInstance, MAKEINTRESOURCEA(resource), nullptr, procedure, 0);
    // The result alone does not prove that the dialog appeared: a wizard refused while monitoring
    // runs also ends with 0, as Cancel does.
    EXPECT_TRUE(driver.Shown()) << caption << "; before it:" << driver.Seen();
    EXPECT_EQ(driver.Trouble(), "");
    return result;
  }
  static INT_PTR RunSetup(int button, std::function<void(HWND)> act = {}) {
    return RunModal(IDD_USV_MONITORING_SETUP, UsvMonitoringSetupDlgProc, SETUP_CAPTION, button,
                    std::move(act));
  }
  static INT_PTR RunWizard(int button, std::function<void(HWND)> act = {}) {
    return RunModal(IDD_USV_WIZARD, UsvSetupWizardDlgProc, WIZARD_CAPTION, button,
                    std::move(act));
  }
  // The wizard kept open (modeless), for its buttons that open further modal dialogs.
  HWND OpenWizard() {
    // CreateDialogParam returns after the dialog has handled its opening, so the changes the
    // wizard makes on opening are in place when the caller gets the window. The handle is kept for
    // TearDown.
    wizard_window_ = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_USV_WIZARD), nullptr,
                                        UsvSetupWizardDlgProc, 0);
    EXPECT_NE(wizard_window_, nullptr);
    return wizard_window_;
  }

  // Channel 1 and the others hold different detection values.
  static void SetKnownEditValues() {
    // Fills the working copy only; the live record keeps its defaults. Frequencies are in Hz and
    // durations in seconds, whereas the setup dialog shows kHz and ms: 15500 appears as 15.5 and
    // 0.0025 as 2.5.
    Configuration& c = gEditConfig;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      const bool first = ch == 0;
      c.TriggerFreqLow[ch] = first ? 15500.0f : 1000.0f * ch;
      c.TriggerFreqHigh[ch] = first ? 95250.0f : 2000.0f * ch;
      c.WtMaxChange[ch] = first ? 7 : 40 + ch;
      c.WtMinDur[ch] = first ? 0.0025f : 0.5f;
      c.WtHoldTime[ch] = first ? 0.012f : 0.6f;
      c.WtMinDurTotal[ch] = first ? 0.00075f : 0.7f;
      // The setup dialog shows this value inverted: 0 appears as a ticked "limit peak search" box,
      // and clearing the box stores 1.
      c.WtOutside[ch] = first ? 0 : 1;
      c.WtMonotonic[ch] = first ? 0 : 1;
      c.WtSlope[ch] = 1;
      c.WtLevel[ch] = 1;
    }
    // Channel 1's device slot is 1; slot 0 runs at another rate.
    c.DeviceSlot[0] = 1;
    // A label computed from slot 0 would show 48000 x 7 / 256 = 1312 Hz instead of the 6835 Hz
    // that slot 1 gives, so using the wrong slot is noticed.
    c.SampleRate[0] = 48000;
    c.SampleRate[1] = 250000;
    c.FftLength = 256;
    c.Overlap = 1;
  }

  std::unique_ptr<Configuration> config_, edit_;
  int32_t monitoring_, flags_, fileSizeCh_, paused_, pauseDown_;
  UiHooks uiHooks_{};
  UsvWizardSettings wizard_;
  FileNameSettings naming_;
  RunTimes runTimes_;
  MaxFileSizeSettings maxFileSize_;
  char separator_;
  // TearDown destroys a window that is still noted here. A test that destroys one itself must set
  // the handle back to null.
  HWND wizard_window_ = nullptr;
  HWND config_window_ = nullptr;
};

// ---------------------------------------------------------------------------
// Setup dialog 160

TEST_F(UsvDialogs, SetupShowsChannelOneAndTheReportFlags) {
  SetKnownEditValues();
  gUsvMonitoring = 1;
  const int flags = UsvReportFlags::DATE | UsvReportFlags::FILE_NUMBER |
                    UsvReportFlags::DURATION_VARIANCE | UsvReportFlags::SAVE_LABELS;
  gUsvReportFlags = flags;
  // The controls are gone once the modal dialog has ended, so their contents are copied while it
  // is open and compared afterwards.
  struct Shown {
    std::string low, high, change, minDur, hold, total, step, bins;
    bool enable, limit, monotonic;
    int flags;
  } shown;
  const INT_PTR result = RunSetup(IDCANCEL, [&](HWND d) {
    shown = {Text(d, IDC_US_FREQ_LOW),       Text(d, IDC_US_FREQ_HIGH),
             Text(d, IDC_US_MAX_CHANGE),     Text(d, IDC_US_MIN_DUR),
             Text(d, IDC_US_HOLD_TIME),      Text(d, IDC_US_MIN_DUR_TOTAL),
             Text(d, IDC_US_FREQUENCY_STEP), Text(d, IDC_US_TIME_BINS),
             Checked(d, IDC_US_ENABLE), Checked(d, IDC_US_LIMIT_PEAK_SEARCH),
             Checked(d, IDC_US_MONOTONIC), ReportFlagsShown(d)};
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shown.low, "15.5");
  EXPECT_EQ(shown.high, "95.25");
  EXPECT_EQ(shown.change, "7");
  EXPECT_EQ(shown.minDur, "2.5");
  EXPECT_EQ(shown.hold, "12");
  EXPECT_EQ(shown.total, "0.75");
  EXPECT_EQ(shown.step, "pixels (frequency bins) = 6835 Hz") << "250 kHz (slot 1) x 7 / 256";
  EXPECT_EQ(shown.bins, "ms = 2 time bins!") << "250 kHz x 2.5 ms / 256";
  EXPECT_TRUE(shown.enable);
  EXPECT_TRUE(shown.limit) << "channel 1 searches only within the band";
  EXPECT_FALSE(shown.monotonic);
  EXPECT_EQ(shown.flags, flags);
  // Opening clears the slope and level criteria of channels 2..8 only.
  EXPECT_EQ(gEditConfig.WtSlope[0], 1);
  EXPECT_EQ(gEditConfig.WtLevel[0], 1);
  for (int c = 1; c < CHANNEL_COUNT; ++c) {
    EXPECT_EQ(gEditConfig.WtSlope[c], 0) << c;
    EXPECT_EQ(gEditConfig.WtLevel[c], 0) << c;
  }
}

// The dialog has one set of fields for all channels, so OK overwrites the differing values that
// SetKnownEditValues gave to channels 2..8 with the same numbers as channel 1.
TEST_F(UsvDialogs, SetupOkWritesAllEightChannelsTheFlagsAndTheSavedKeys) {
  SetKnownEditValues();
  const INT_PTR result = RunSetup(IDOK, [](HWND d) {
    Click(d, IDC_US_ENABLE, true);
    Click(d, IDC_US_LIMIT_PEAK_SEARCH, false);
    Click(d, IDC_US_MONOTONIC, true);
    Type(d, IDC_US_FREQ_LOW, "30");
    Type(d, IDC_US_FREQ_HIGH, "110,5");
    Type(d, IDC_US_MAX_CHANGE, "5");
    Type(d, IDC_US_MIN_DUR, "4");
    Type(d, IDC_US_HOLD_TIME, "25");
    Type(d, IDC_US_MIN_DUR_TOTAL, "1.5");
    // Every box is set explicitly, ticked or cleared, so the stored flags do not depend on those
    // that were ticked when the dialog opened.
    for (int i = 0; i < IDC_US_REPORT_COUNT; ++i)
      Click(d, IDC_US_REPORT_FIRST + i, i == 1 || i == 3 || i == 11 || i == 12);
  });
  EXPECT_EQ(result, 1);
  // The enable state and the report flags are globals outside the Configuration record. OK stores
  // them at once, without waiting for the copy back to the live record.
  EXPECT_EQ(gUsvMonitoring, 1);
  EXPECT_EQ(gUsvReportFlags, 0x2 | 0x8 | 0x800 | 0x1000);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_EQ(gEditConfig.WtOutside[c], 1) << c;
    EXPECT_EQ(gEditConfig.WtMonotonic[c], 1) << c;
    EXPECT_FLOAT_EQ(gEditConfig.TriggerFreqLow[c], 30000.0f) << c;
    EXPECT_FLOAT_EQ(gEditConfig.TriggerFreqHigh[c], 110500.0f) << c;
    EXPECT_EQ(gEditConfig.WtMaxChange[c], 5) << c;
    EXPECT_FLOAT_EQ(gEditConfig.WtMinDur[c], 0.004f) << c;
    EXPECT_FLOAT_EQ(gEditConfig.WtHoldTime[c], 0.025f) << c;
    EXPECT_FLOAT_EQ(gEditConfig.WtMinDurTotal[c], 0.0015f) << c;
  }

  // Saved as the program saves the live record after the copy back.
  CopyEditToConfig();
  IniDocument document;
  ConfigSaveReport report;
  SaveConfigurationValues(document, &report);
  EXPECT_EQ(Saved(document, "bUSVmonitoring"), "1");
  // The flags are saved in decimal: 0x2 + 0x8 + 0x800 + 0x1000 = 2 + 8 + 2048 + 4096 = 6154.
  EXPECT_EQ(Saved(document, "USVmonitoringFlags"), "6154");
  // The keys count channels from 0, so "fu0" belongs to channel 1. Values are saved in Hz and
  // seconds, not in the dialog's units: the 25 ms typed for the hold time become 0.025000.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const std::string n = std::to_string(c);
    EXPECT_EQ(Saved(document, ("fu" + n).c_str()), "30000.000000") << c;
    EXPECT_EQ(Saved(document, ("fo" + n).c_str()), "110500.000000") << c;
    EXPECT_EQ(Saved(document, ("wtmaxchange" + n).c_str()), "5") << c;
    EXPECT_EQ(Saved(document, ("wtoutside" + n).c_str()), "1") << c;
    EXPECT_EQ(Saved(document, ("wtmonotonic" + n).c_str()), "1") << c;
    EXPECT_EQ(Saved(document, ("wtmindur" + n).c_str()), "0.004000") << c;
    EXPECT_EQ(Saved(document, ("wtholdtime" + n).c_str()), "0.025000") << c;
    EXPECT_EQ(Saved(document, ("wtmindurtotal" + n).c_str()), "0.001500") << c;
  }
}

TEST_F(UsvDialogs, SetupDefaultShowsTheRodentDefaultsAndOkKeepsThem) {
  SetKnownEditValues();
  // The FFT length and the flags start at values that "Default!" must replace. Bit 0x1 is not part
  // of the default flags, so it has to disappear.
  gEditConfig.FftLength = 1024;
  gUsvReportFlags = 0x1;
  std::string low, high, change, minDur, hold, total;
  bool monotonic = false;
  int flags = 0;
  const INT_PTR result = RunSetup(IDOK, [&](HWND d) {
    Press(d, IDC_US_DEFAULT);
    low = Text(d, IDC_US_FREQ_LOW);
    high = Text(d, IDC_US_FREQ_HIGH);
    change = Text(d, IDC_US_MAX_CHANGE);
    minDur = Text(d, IDC_US_MIN_DUR);
    hold = Text(d, IDC_US_HOLD_TIME);
    total = Text(d, IDC_US_MIN_DUR_TOTAL);
    monotonic = Checked(d, IDC_US_MONOTONIC);
    flags = ReportFlagsShown(d);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(low, "20");
  EXPECT_EQ(high, "120");
  EXPECT_EQ(change, "3");
  EXPECT_EQ(minDur, "5");
  EXPECT_EQ(hold, "20");
  EXPECT_EQ(total, "0");
  EXPECT_TRUE(monotonic);
  // 9136 also holds 0x2000, which has no box; OK keeps the boxes' bits only.
  EXPECT_EQ(flags, USV_REPORT_FLAGS_DEFAULT & 0x1FFF);
  // 9136 - 0x2000 = 9136 - 8192 = 944. The flags after OK thus differ from the default although
  // nothing was changed by hand.
  EXPECT_EQ(gUsvReportFlags, 944);
  EXPECT_EQ(gEditConfig.FftLength, 256);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_FLOAT_EQ(gEditConfig.TriggerFreqLow[c], 20000.0f) << c;
    // Opening the dialog leaves channel 1's slope criterion at 1, so the 0 expected here for
    // channel 1 shows that the defaults cover more than the visible fields.
    EXPECT_EQ(gEditConfig.WtSlope[c], 0) << c;
    EXPECT_EQ(gEditConfig.WtMinChange[c], -10) << c;
  }
}

TEST_F(UsvDialogs, SetupLabelsFollowWhatIsTyped) {
  SetKnownEditValues();
  // The labels cut fractions off: 250000 x 10 / 256 = 9765.6 shows as 9765, and 250000 x 0.002 /
  // 256 = 1.95 as 1. The exclamation mark appears with 1 and 2 time bins, but no longer with 3
  // (3.1 ms gives 3.03). All steps run in the same open dialog, one after another.
  struct Step {
    int control;
    const char* typed;
    int label;
    const char* shown;
  } steps[] = {
      {IDC_US_MAX_CHANGE, "10", IDC_US_FREQUENCY_STEP, "pixels (frequency bins) = 9765 Hz"},
      {IDC_US_MAX_CHANGE, "1", IDC_US_FREQUENCY_STEP, "pixels (frequency bins) = 976 Hz"},
      // Nothing that parses: the stored 7 bins.
      {IDC_US_MAX_CHANGE, "x", IDC_US_FREQUENCY_STEP, "pixels (frequency bins) = 6835 Hz"},
      {IDC_US_MIN_DUR, "2", IDC_US_TIME_BINS, "ms = 1 time bins!"},
      {IDC_US_MIN_DUR, "12", IDC_US_TIME_BINS, "ms = 11 time bins"},
      {IDC_US_MIN_DUR, "3,1", IDC_US_TIME_BINS, "ms = 3 time bins"},
  };
  std::string shown[std::size(steps)];
  RunSetup(IDCANCEL, [&](HWND d) {
    for (size_t i = 0; i < std::size(steps); ++i) {
      Type(d, steps[i].control, steps[i].typed);
      // The label can be read right away because setting the text notifies the dialog before Type
      // returns.
      shown[i] = Text(d, steps[i].label);
    }
  });
  for (size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(shown[i], steps[i].shown) << steps[i].typed;
}

TEST_F(UsvDialogs, SetupNonsenseNumbersLeaveTheEarlierValues) {
  SetKnownEditValues();
  const auto before = std::make_unique<Configuration>(gEditConfig);
  RunSetup(IDOK, [](HWND d) {
    Type(d, IDC_US_FREQ_LOW, "abc");
    Type(d, IDC_US_FREQ_HIGH, "");
    // Written like a number but beyond the range of a double, so it has to be refused just like
    // text without digits.
    Type(d, IDC_US_MAX_CHANGE, "1e999");
    Type(d, IDC_US_MIN_DUR, "-");
    Type(d, IDC_US_HOLD_TIME, "8");
  });
  // The channels held different values before, so a refused field must leave each channel its own
  // number. Writing channel 1's old value to all of them would fail here.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_FLOAT_EQ(gEditConfig.TriggerFreqLow[c], before->TriggerFreqLow[c]) << c;
    EXPECT_FLOAT_EQ(gEditConfig.TriggerFreqHigh[c], before->TriggerFreqHigh[c]) << c;
    EXPECT_EQ(gEditConfig.WtMaxChange[c], before->WtMaxChange[c]) << c;
    EXPECT_FLOAT_EQ(gEditConfig.WtMinDur[c], before->WtMinDur[c]) << c;
    EXPECT_FLOAT_EQ(gEditConfig.WtHoldTime[c], 0.008f) << "the good field still counts, " << c;
  }
}

TEST_F(UsvDialogs, SetupCancelChangesNothing) {
  SetKnownEditValues();
  gUsvReportFlags = 0x10;
  const auto before = std::make_unique<Configuration>(gEditConfig);
  // Mixes changes that "Default!" writes at once with later ones that exist only in the controls;
  // Cancel has to drop both kinds.
  const INT_PTR result = RunSetup(IDCANCEL, [](HWND d) {
    Press(d, IDC_US_DEFAULT);
    Click(d, IDC_US_ENABLE, true);
    Type(d, IDC_US_FREQ_LOW, "44");
    Click(d, IDC_US_REPORT_FIRST, true);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gUsvMonitoring, 0);
  EXPECT_EQ(gUsvReportFlags, 0x10) << "\"Default!\" set the flags at once; Cancel puts them back";
  // "Default!" wrote the working copy at once, which the configuration dialog would keep.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_FLOAT_EQ(gEditConfig.TriggerFreqLow[c], before->TriggerFreqLow[c]) << c;
    EXPECT_EQ(gEditConfig.WtOutside[c], before->WtOutside[c]) << c;
    // None of the fields typed or clicked in this test sets this value; it is compared because
    // "Default!" writes -10 to it.
    EXPECT_EQ(gEditConfig.WtMinChange[c], before->WtMinChange[c]) << c;
  }
  EXPECT_EQ(gEditConfig.FftLength, before->FftLength);
}

// ---------------------------------------------------------------------------
// Wizard dialog 162

// The opening sets the FFT length, the display, slot 0's rate and one file size for all
// channels at once, so that the wizard's Setup buttons see them; a cancelled wizard changes no
// setting: Cancel puts back what the opening changed.
TEST_F(UsvDialogs, WizardOpeningChangesTheLiveConfigurationUntilCancel) {
  // Each of these values differs from what the opening sets (256, 2, 250000 and 0), so the
  // callback can see every change and the comparison after Cancel can see every value put back.
  gConfig.FftLength = 1024;
  gConfig.Display = 1;
  gConfig.SampleRate[0] = 48000;
  gEnableFileSizeCh = 1;
  // The fields are the file choice, the trial's duration in minutes and the number of channels.
  gUsvWizard = {0, 12.5f, 3};
  gFileNameSettings.ratbatchmode = 1;
  SettingsState before;
  // Taken after the test's own assignments, so that the later comparison lists only what the
  // wizard left changed.
  CaptureSettings(gConfig, gPaused, &before);
  std::string duration, channels;
  // The starting values are the opposite of the expected ones, so the checks fail if the callback
  // never runs.
  bool batch = false, fromFile = true, durationOn = false, channelsOn = false;
  int fft = 0, display = 0, rate = 0, fileSizeCh = -1;
  const INT_PTR result = RunWizard(IDCANCEL, [&](HWND d) {
    duration = Text(d, IDC_UW_DURATION);
    channels = Text(d, IDC_UW_CHANNELS);
    batch = Checked(d, IDC_UW_BATCH_MODE);
    fromFile = Checked(d, IDC_UW_FROM_FILE);
    durationOn = Enabled(d, IDC_UW_DURATION);
    channelsOn = Enabled(d, IDC_UW_CHANNELS);
    fft = gConfig.FftLength;
    display = gConfig.Display;
    rate = gConfig.SampleRate[0];
    fileSizeCh = gEnableFileSizeCh;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(duration, "12.5");
  EXPECT_EQ(channels, "3");
  EXPECT_TRUE(batch);
  EXPECT_FALSE(fromFile);
  EXPECT_TRUE(durationOn);
  EXPECT_TRUE(channelsOn);
  EXPECT_EQ(fft, 256);
  EXPECT_EQ(display, 2);
  EXPECT_EQ(rate, 250000);
  EXPECT_EQ(fileSizeCh, 0);
  SettingsState after;
  CaptureSettings(gConfig, gPaused, &after);
  EXPECT_EQ(ListSettingsDifferences(before, after), std::vector<std::string>{});
  EXPECT_EQ(gConfig.SampleRate[0], 48000);
}

// Whatever the wizard's buttons did before Cancel ("Default!", the detection setup accepted,
// the device setup, which applies the wizard), Cancel leaves every setting as it was before
// the wizard opened, the pause state and button too.
TEST_F(UsvDialogs, WizardCancelAfterItsButtonsChangesNoSetting) {
  gUsvWizard = {1, 33.0f, 6};
  gFileNameSettings.ratbatchmode = 1;
  gFileNameSettings.subfolders = 0;
  gRunTimes.TimerPeriod = 77;
  gMaxFileSize.minutes = 5.0f;
  gPaused = 1;
  gMainButtons[PAUSE_BUTTON_INDEX].Down = 1;
  // Set to something other than what applying the wizard gives, so that the check after the device
  // setup can tell that the wizard was really applied.
  for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.TriggerSource[c] = TRIGGER_OWN_LEVEL;
  SettingsState before;
  CaptureSettings(gConfig, gPaused, &before);
  HWND wizard = OpenWizard();
  Press(wizard, IDC_UW_DEFAULT);
  {
    // Each driver has its own block and is gone before the next one is created for another dialog.
    ModalDriver driver(SETUP_CAPTION, IDOK, [](HWND d) { Type(d, IDC_US_FREQ_LOW, "40"); });
    Press(wizard, IDC_UW_DETECTION_SETUP);
    EXPECT_TRUE(driver.Shown());
  }
  Type(wizard, IDC_UW_DURATION, "2");
  Type(wizard, IDC_UW_CHANNELS, "2");
  {
    ModalDriver driver("Configuration", IDCANCEL);
    Press(wizard, IDC_UW_DEVICE_SETUP);
    EXPECT_TRUE(driver.Shown());
  }
  // Without these two checks the comparison after Cancel could pass merely because the buttons had
  // changed nothing.
  ASSERT_EQ(gConfig.TriggerSource[0], TRIGGER_PERMANENT_LIMITED) << "the wizard was applied";
  ASSERT_EQ(gPaused, 0);
  Press(wizard, IDCANCEL);
  SettingsState after;
  CaptureSettings(gConfig, gPaused, &after);
  // The digital I/O device follows the device listing that the configuration dialog makes
  // whenever it opens (its own Cancel keeps it as well): it is this computer's, not a choice.
  std::vector<std::string> differences = ListSettingsDifferences(before, after);
  std::erase(differences, "gDioDevice");
  EXPECT_EQ(differences, std::vector<std::string>{});
  EXPECT_EQ(gMainButtons[PAUSE_BUTTON_INDEX].Down, 1);
}

TEST_F(UsvDialogs, WizardStartPreparesATimedTrialOnTheSoundCard) {
  // The settings start at values that Start must change, among them a file limit of 10 minutes,
  // which is shorter than the 12.5-minute trial typed below.
  gMaxFileSize.minutes = 10.0f;
  gFileNameSettings.subfolders = 0;
  gFileNameSettings.incsubfolderno = 0;
  gFileNameSettings.channelname = 1;
  gPaused = 1;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    gConfig.Active[c] = 1;
    gConfig.DeviceChannel[c] = 7;
    gConfig.HoldTime[c] = 3.0f;
    gConfig.WhistleTracking[c] = 1;
    gConfig.WtBcf[c] = 1;
  }
  const INT_PTR result = RunWizard(IDOK, [](HWND d) {
    Type(d, IDC_UW_DURATION, "12,5");
    Type(d, IDC_UW_CHANNELS, "3");
    Click(d, IDC_UW_BATCH_MODE, true);
    Click(d, IDC_UW_FROM_FILE, false);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gUsvMonitoring, 1);
  // The duration is typed in minutes and the timer runs in seconds: 12.5 x 60 = 750. The file
  // limit of 13 minutes lies above the duration, so one file can hold the whole trial.
  EXPECT_EQ(gRunTimes.TimerPeriod, 750);
  EXPECT_FLOAT_EQ(gMaxFileSize.minutes, 13.0f);
  EXPECT_FLOAT_EQ(gUsvWizard.duration, 12.5f);
  EXPECT_EQ(gUsvWizard.channels, 3);
  EXPECT_EQ(gUsvWizard.file, 0);
  EXPECT_EQ(gFileNameSettings.ratbatchmode, 1);
  EXPECT_EQ(gFileNameSettings.subfolders, 1);
  EXPECT_EQ(gFileNameSettings.incsubfolderno, 1);
  EXPECT_EQ(gFileNameSettings.channelname, 0);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_EQ(gConfig.TriggerSource[c], TRIGGER_PERMANENT_LIMITED) << c;
    EXPECT_EQ(gConfig.Active[c], c < 3 ? 1 : 0) << c;
    // Channels 4..8 are switched off, so only their trigger source is expected to change; the
    // device and detection settings are checked for the three channels in use.
    if (c >= 3) continue;
    // Each channel in use takes the sound card input with its own index, in place of the 7 set
    // above.
    EXPECT_EQ(gConfig.DeviceChannel[c], c);
    EXPECT_EQ(gConfig.DeviceSlot[c], 0);
    EXPECT_EQ(gConfig.DeviceType[c], SOUND_CARD);
    EXPECT_FLOAT_EQ(gConfig.HoldTime[c], 0.0f);
    EXPECT_EQ(gConfig.WhistleTracking[c], 0);
    EXPECT_EQ(gConfig.WtBcf[c], 0);
  }
  EXPECT_EQ(gConfig.SlotType[0], SOUND_CARD);
  EXPECT_EQ(gPaused, 0);
  EXPECT_EQ(gMainButtons[PAUSE_BUTTON_INDEX].Down, 0);

  // The keys the trial runs on.
  IniDocument document;
  ConfigSaveReport report;
  SaveConfigurationValues(document, &report);
  EXPECT_EQ(Saved(document, "timer"), "750");
  // The file limit is saved in a section of its own, which Saved does not look in.
  char minutes[64] = "";
  ReadIniValue(document, "MaxFileSize", "minutes", minutes, sizeof minutes);
  EXPECT_STREQ(minutes, "13.000000");
}

// The file run starts as any run: paused channels would let the file go by unrecorded.
TEST_F(UsvDialogs, WizardFromAWavFileUsesOneChannelAndRunsUnpaused) {
  // Left over from an earlier run on purpose: Start has to replace the output type and clear the
  // old file path.
  gConfig.OutType[0] = SOUND_CARD;
  std::snprintf(gConfig.WavSourcePath[0], PATH_TEXT_SIZE, "C:\\old\\trial.wav");
  gPaused = 1;
  bool durationOn = true, channelsOn = true;
  const INT_PTR result = RunWizard(IDOK, [&](HWND d) {
    // The 5 is typed before the file is chosen and must have no effect, because a file run uses
    // channel 1 alone.
    Type(d, IDC_UW_CHANNELS, "5");
    Click(d, IDC_UW_FROM_FILE, true);
    durationOn = Enabled(d, IDC_UW_DURATION);
    channelsOn = Enabled(d, IDC_UW_CHANNELS);
  });
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(durationOn);
  EXPECT_FALSE(channelsOn);
  EXPECT_EQ(gUsvWizard.file, 1);
  for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_EQ(gConfig.Active[c], c == 0 ? 1 : 0) << c;
  EXPECT_EQ(gConfig.DeviceType[0], WAV_FILE);
  EXPECT_EQ(gConfig.DeviceSlot[0], 0);
  EXPECT_EQ(gConfig.SlotType[0], WAV_FILE);
  EXPECT_STREQ(gConfig.WavSourcePath[0], "") << "the file is chosen at the start";
  EXPECT_EQ(gConfig.OutType[0], PLAYBACK);
  EXPECT_EQ(gPaused, 0);
  EXPECT_EQ(gMainButtons[PAUSE_BUTTON_INDEX].Down, 0);
}

TEST_F(UsvDialogs, WizardChannelCountNeverReachesPastEightChannels) {
  // 12 is cut down to 8 and 0 raised to 1. The cases share the stored wizard settings, so when "x"
  // is typed the stored count is already 1 from the case before.
  const struct {
    const char* typed;
    int active;
  } cases[] = {{"12", 8}, {"0", 1}, {"x", 1}, {"8", 8}};
  for (const auto& c : cases) {
    RunWizard(IDOK, [&](HWND d) {
      // A file run would use one channel whatever number is typed, so the box is cleared for every
      // case.
      Click(d, IDC_UW_FROM_FILE, false);
      Type(d, IDC_UW_CHANNELS, c.typed);
    });
    int active = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) active += gConfig.Active[ch];
    EXPECT_EQ(active, c.active) << c.typed;
    EXPECT_EQ(gUsvWizard.channels, c.active) << c.typed;
  }
}

TEST_F(UsvDialogs, WizardDefaultRestoresTheWizardSettings) {
  // Starts as a file run, where the duration field is disabled, so "Default!" has to clear the box
  // and enable the field again.
  gUsvWizard = {1, 33.0f, 6};
  gFileNameSettings.ratbatchmode = 1;
  std::string duration, channels;
  bool batch = true, fromFile = true, durationOn = false;
  int ratBatchMode = -1, fft = 0;
  RunWizard(IDOK, [&](HWND d) {
    gConfig.FftLength = 512;  // changed behind the wizard: "Default!" opens it afresh
    Press(d, IDC_UW_DEFAULT);
    duration = Text(d, IDC_UW_DURATION);
    channels = Text(d, IDC_UW_CHANNELS);
    batch = Checked(d, IDC_UW_BATCH_MODE);
    fromFile = Checked(d, IDC_UW_FROM_FILE);
    durationOn = Enabled(d, IDC_UW_DURATION);
    // Read while the wizard is still open: "Default!" clears the batch mode at once and does not
    // wait for Start.
    ratBatchMode = gFileNameSettings.ratbatchmode;
    fft = gConfig.FftLength;
  });
  EXPECT_EQ(duration, "10");
  EXPECT_EQ(channels, "1");
  EXPECT_FALSE(batch);
  EXPECT_FALSE(fromFile);
  EXPECT_TRUE(durationOn);
  EXPECT_EQ(ratBatchMode, 0);
  EXPECT_EQ(fft, 256);
  EXPECT_FLOAT_EQ(gUsvWizard.duration, 10.0f);
  EXPECT_EQ(gUsvWizard.channels, 1);
}

TEST_F(UsvDialogs, WizardWhileMonitoringAsksAndChangesNothingOnNo) {
  gMonitoring = 1;
  gConfig.FftLength = 1024;
  ModalDriver driver(WIZARD_CAPTION, IDCANCEL);  // ends a wizard that should not show
  // Called directly because RunWizard would report a failure when no dialog appears, which is the
  // expected outcome here.
  const INT_PTR result = DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_USV_WIZARD), nullptr,
                                         UsvSetupWizardDlgProc, 0);
  EXPECT_FALSE(driver.Shown());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gAsked, 1);
  EXPECT_EQ(gConfig.FftLength, 1024) << "the running monitoring was built on this FFT length";
}

TEST_F(UsvDialogs, WizardDetectionSetupEditsACopyOfTheLiveRecord) {
  const struct {
    int button;
    float low;
  } cases[] = {{IDOK, 40000.0f}, {IDCANCEL, 30000.0f}};
  for (const auto& c : cases) {
    // The round before has changed both the frequencies and the monitoring state, so each round
    // sets them again.
    for (float& low : gConfig.TriggerFreqLow) low = 30000.0f;
    gUsvMonitoring = 0;
    HWND wizard = OpenWizard();
    bool enableShown = false;
    {
      ModalDriver driver(SETUP_CAPTION, c.button, [&](HWND d) {
        enableShown = Checked(d, IDC_US_ENABLE);
        Type(d, IDC_US_FREQ_LOW, "40");
      });
      Press(wizard, IDC_UW_DETECTION_SETUP);
      EXPECT_TRUE(driver.Shown());
      EXPECT_EQ(driver.Trouble(), "");
    }
    EXPECT_TRUE(enableShown) << "monitoring is turned on before the dialog";
    // Monitoring stays on even after the setup is cancelled. The wizard turns it on before the
    // setup opens, so the setup's Cancel finds 1 as the earlier state.
    EXPECT_EQ(gUsvMonitoring, 1) << c.button;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
      EXPECT_FLOAT_EQ(gConfig.TriggerFreqLow[ch], c.low) << c.button << " " << ch;
    EXPECT_TRUE(IsWindow(wizard));
    DestroyWindow(wizard);
    // The next round opens a new wizard; clearing the handle keeps TearDown from destroying this
    // one a second time.
    wizard_window_ = nullptr;
  }
}

TEST_F(UsvDialogs, WizardDeviceSetupAppliesTheWizardAndOpensTheConfiguration) {
  // Cleared so that the check at the end shows that the button itself set the dialog procedure.
  gConfigDialogProc = nullptr;
  HWND wizard = OpenWizard();
  Type(wizard, IDC_UW_DURATION, "2");
  Type(wizard, IDC_UW_CHANNELS, "2");
  int activeShown = -1;
  {
    ModalDriver driver("Configuration", IDCANCEL, [&](HWND) {
      // Read from inside the configuration dialog to prove the order. Two channels were typed, so
      // a sum of 2 over the first three means that the third is off.
      activeShown = gConfig.Active[0] + gConfig.Active[1] + gConfig.Active[2];
    });
    Press(wizard, IDC_UW_DEVICE_SETUP);
    EXPECT_TRUE(driver.Shown());
    EXPECT_EQ(driver.Trouble(), "");
  }
  EXPECT_EQ(activeShown, 2) << "applied before the configuration dialog opens";
  EXPECT_EQ(gRunTimes.TimerPeriod, 120);
  EXPECT_EQ(gUsvMonitoring, 1);
  EXPECT_EQ(gConfigDialogProc, &ConfigurationDlgProc);
  EXPECT_TRUE(IsWindow(wizard)) << "the wizard stays open";
}

// ---------------------------------------------------------------------------
// The configuration dialog's "USV..." button

TEST_F(UsvDialogs, ConfigurationUsvButtonReadsThePageRunsTheSetupAndRefills) {
  std::snprintf(gConfig.BaseDirectory, PATH_TEXT_SIZE, "C:\\data\\");
  gConfig.Active[0] = 1;
  gConfig.TriggerLevel[0] = 0.25f;
  // Written to the live record only. The 25 kHz that the setup shows later has therefore passed
  // through the copy that the configuration dialog makes when it opens.
  gConfig.TriggerFreqLow[0] = 25000.0f;
  gDialogChannel = 0;
  config_window_ = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr,
                                      ConfigurationDlgProc, 0);
  ASSERT_NE(config_window_, nullptr);
  ASSERT_TRUE(Enabled(config_window_, IDC_CF_USV));
  // Exists only in the field until the page is read. If the button ran the setup without reading
  // the page first, refilling the page would lose it.
  Type(config_window_, IDC_CF_LEVEL, "0,5");
  const std::string freqBefore = Text(config_window_, IDC_CF_FREQ_LOW);
  std::string shownLow;
  {
    ModalDriver driver(SETUP_CAPTION, IDOK, [&](HWND d) {
      shownLow = Text(d, IDC_US_FREQ_LOW);
      Type(d, IDC_US_FREQ_LOW, "33");
    });
    Press(config_window_, IDC_CF_USV);
    EXPECT_TRUE(driver.Shown());
    EXPECT_EQ(driver.Trouble(), "");
  }
  EXPECT_EQ(shownLow, "25") << "the working copy's channel 1";
  EXPECT_FLOAT_EQ(gEditConfig.TriggerLevel[0], 0.5f) << "the page was read first";
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    EXPECT_FLOAT_EQ(gEditConfig.TriggerFreqLow[c], 33000.0f) << c;
  EXPECT_NE(Text(config_window_, IDC_CF_FREQ_LOW), freqBefore) << "the page shows the new band";
  double level = 0.0;
  // The field is compared as a number, so the check does not depend on whether the page writes 0.5
  // or 0,5.
  EXPECT_TRUE(ReadFieldNumber(Text(config_window_, IDC_CF_LEVEL).c_str(), &level));
  EXPECT_DOUBLE_EQ(level, 0.5) << "the refilled page keeps what was typed";
}

}  // namespace
