// The trigger-parameter rules applied to the Configuration dialog built from the program's own
// resource: every control the rules name exists there and is shown, hidden, enabled or given
// its readout as the channel's source, boxes and working copy say.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "engine/channel_state.h"
#include "engine/monitoring_state.h"
#include "resources/configuration_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/settings_blocks.h"
#include "settings/trigger_control_rules.h"
#include "tests/trigger_controls/trigger_source_cases.h"
#include "ui/defaults_windows.h"
#include "ui/trigger_controls.h"

namespace {

// Stands in for the program's own dialog procedure, so none of its start-up code fills or hides
// controls before a test does.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The rules read global state: the working copy gEditConfig, the multichannel switch, the
// trigger-source flags and gMonitoring. SetUp saves the first three and TearDown writes them back,
// so the order of the tests does not matter.
class ConfigurationPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be copied before the defaults overwrite gEditConfig a few lines below.
    savedEdit_ = new Configuration(gEditConfig);
    savedMultichannel_ = gMultichannelFile;
    for (int c = 0; c < CHANNEL_COUNT; ++c) savedUsed_[c] = gChannelStates[c].UsedAsTriggerSource;
    ApplyConfigurationDefaults(&gEditConfig, 0);
    // The per-file rule does nothing while monitoring runs, so the tests start with it off.
    gMonitoring = 0;
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURATION),
                                 nullptr, PlainProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    gEditConfig = *savedEdit_;
    delete savedEdit_;
    gMultichannelFile = savedMultichannel_;
    for (int c = 0; c < CHANNEL_COUNT; ++c) gChannelStates[c].UsedAsTriggerSource = savedUsed_[c];
    // Always reset to 0, since one test switches monitoring on and leaves it on.
    gMonitoring = 0;
  }
  // Reports an id that the dialog resource lacks. The other helpers for visibility and enabling go
  // through here, so a missing control fails even where a test expects it to be hidden or
  // disabled.
  HWND Item(int control) {
    HWND window = GetDlgItem(dialog_, control);
    EXPECT_NE(window, nullptr) << "control " << control << " is missing from the dialog";
    return window;
  }
  // Looks at the control's own style bit, so the answer does not depend on whether the dialog is
  // on the screen.
  bool Shown(int control) {
    HWND window = Item(control);
    return window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  bool Enabled(int control) {
    HWND window = Item(control);
    return window && IsWindowEnabled(window);
  }
  void ShowAll(std::initializer_list<int> controls, bool on) {
    for (int control : controls) ShowWindow(Item(control), on ? SW_SHOW : SW_HIDE);
  }
  void Tick(int control, bool on) {
    CheckDlgButton(dialog_, control, on ? BST_CHECKED : BST_UNCHECKED);
  }
  std::string Text(int control) {
    char text[64] = "";
    GetDlgItemTextA(dialog_, control, text, sizeof text);
    return text;
  }

  HWND dialog_ = nullptr;
  Configuration* savedEdit_ = nullptr;
  int32_t savedMultichannel_ = 0;
  int32_t savedUsed_[CHANNEL_COUNT] = {};
};

// Puts the shared case table on the real dialog. The boxes are ticked in the window and not passed
// as arguments, because ShowTriggerSourceControls receives just the dialog and the source.
TEST_F(ConfigurationPage, TriggerSourceTableOnTheDialog) {
  for (const TriggerSourceCase& t : kTriggerSourceCases)
    for (bool start : {true, false}) {
      SCOPED_TRACE(::testing::Message() << t.Name << ", all shown before: " << start);
      ShowAll(t.Hidden, start);
      ShowAll(t.Shown, start);
      Tick(IDC_CF_WHISTLE, t.Boxes.WhistleTracking);
      Tick(IDC_CF_WT_SLOPE, t.Boxes.Slope);
      Tick(IDC_CF_RANGE, t.Boxes.Range);
      Tick(IDC_CF_ENTROPY, t.Boxes.Entropy);
      ShowTriggerSourceControls(dialog_, t.Source);
      for (int control : t.Shown) EXPECT_TRUE(Shown(control)) << "control " << control;
      for (int control : t.Hidden) EXPECT_FALSE(Shown(control)) << "control " << control;
    }
}

TEST_F(ConfigurationPage, PerFileControlsOnlyForAChannelWithItsOwnFiles) {
  // Channels 2 and 3 share slot 1; in one multichannel file channel 3 is not the first.
  gEditConfig.Active[2] = gEditConfig.Active[3] = 1;
  gEditConfig.DeviceSlot[2] = gEditConfig.DeviceSlot[3] = 1;
  for (int c = 0; c < CHANNEL_COUNT; ++c) gChannelStates[c].UsedAsTriggerSource = 0;
  const std::initializer_list<int> perFile = {
      IDC_CF_PRETRIGGER, IDC_CF_HOLD,    IDC_CF_TRIGGER,     IDC_CF_LEVEL,
      IDC_CF_RANGE,      IDC_CF_ENTROPY, IDC_CF_FILE_NUMBER, IDC_CF_AUTO_TRANSFER};
  // Channel 3 has its own files while the multichannel switch is off and loses them when it is on,
  // since channel 2 then opens the group. In that last row the frequency and RMS controls are
  // hidden too, whatever the range box says.
  struct Case {
    const char* Name;
    int Multichannel, Channel;
    bool Range, Shown, FreqShown, RmsShown;
  } cases[] = {
      {"separate files, range on", 0, 3, true, true, true, false},
      {"separate files, range off", 0, 3, false, true, false, true},
      {"multichannel, first of its device", 1, 2, true, true, true, false},
      {"multichannel, second of its device", 1, 3, true, false, false, false},
  };
  for (const Case& c : cases)
    for (bool start : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.Name << ", all shown before: " << start);
      ShowAll(perFile, start);
      ShowAll({IDC_CF_FREQ_LOW, IDC_CF_FREQ_HIGH, IDC_CF_ENERGY, IDC_CF_RMS}, start);
      // Only hidden, never shown by this rule.
      ShowAll({IDC_CF_ENTROPY_LIMIT}, true);
      gMultichannelFile = c.Multichannel;
      Tick(IDC_CF_RANGE, c.Range);
      ShowPerFileTriggerControls(dialog_, c.Channel);
      for (int control : perFile) EXPECT_EQ(Shown(control), c.Shown) << control;
      EXPECT_EQ(Shown(IDC_CF_FREQ_LOW), c.FreqShown);
      EXPECT_EQ(Shown(IDC_CF_ENERGY), c.FreqShown);
      EXPECT_EQ(Shown(IDC_CF_RMS), c.RmsShown);
      // The limit was shown before the call, so c.Shown fits here as well: it stays for a channel
      // with its own files and goes with the other controls otherwise.
      EXPECT_EQ(Shown(IDC_CF_ENTROPY_LIMIT), c.Shown) << "hidden only with the rest";
    }
  // A channel used as a trigger source takes part in grouping even while inactive.
  gEditConfig.Active[2] = 0;
  gChannelStates[2].UsedAsTriggerSource = 1;
  ShowAll(perFile, true);
  ShowPerFileTriggerControls(dialog_, 3);
  EXPECT_FALSE(Shown(IDC_CF_LEVEL));

  // While monitoring nothing changes.
  gMonitoring = 1;
  // With separate files channel 3 would get its controls back. They are hidden beforehand, so
  // finding them still hidden proves that the rule stopped because of monitoring.
  gMultichannelFile = 0;
  ShowAll(perFile, false);
  ShowPerFileTriggerControls(dialog_, 3);
  for (int control : perFile) EXPECT_FALSE(Shown(control)) << control;
}

// Asks about channel index 4, while index 6, named channel 7 in the case text, is the possible
// listener. Key 1 alone leaves the criteria disabled, but they must be usable once another active
// channel triggers on this one's level.
TEST_F(ConfigurationPage, CriteriaEnabledByTheWorkingCopysSources) {
  struct Case {
    const char* Name;
    int Source, ListenerSource;
    bool Enabled;
  } cases[] = {
      {"own level", TRIGGER_OWN_LEVEL, TRIGGER_PERMANENT, true},
      {"any channel", TRIGGER_ANY_CHANNEL, TRIGGER_PERMANENT, true},
      {"key 1", TRIGGER_KEY_FIRST, TRIGGER_PERMANENT, false},
      {"key 1, channel 7 triggers on its level", TRIGGER_KEY_FIRST, TRIGGER_CHANNEL_FIRST + 4,
       true},
  };
  for (const Case& c : cases)
    for (bool start : {true, false}) {
      SCOPED_TRACE(c.Name);
      // Sets the opposite state in one of the two passes, so a control the rule skips is caught.
      for (int i = 0; i < kTriggerCriteriaControlCount; ++i)
        EnableWindow(Item(kTriggerCriteriaControls[i]), start);
      gEditConfig.Active[4] = gEditConfig.Active[6] = 1;
      gEditConfig.TriggerSource[4] = static_cast<uint8_t>(c.Source);
      gEditConfig.TriggerSource[6] = static_cast<uint8_t>(c.ListenerSource);
      EnableTriggerCriteriaControls(dialog_, 4);
      // Written out here and not taken from kTriggerCriteriaControls, so a control dropped from
      // that array is still checked.
      for (int control : {IDC_CF_LEVEL,
                          IDC_CF_ENERGY,
                          IDC_CF_RMS,
                          IDC_CF_RANGE,
                          IDC_CF_FREQ_LOW,
                          IDC_CF_FREQ_HIGH,
                          IDC_CF_ENTROPY,
                          IDC_CF_ENTROPY_LIMIT,
                          IDC_CF_WT_MAX_CHANGE_LABEL,
                          IDC_CF_WT_MAX_CHANGE,
                          IDC_CF_WT_PIXELS,
                          IDC_CF_WT_MIN_CHANGE,
                          IDC_CF_WT_MIN_CHANGE_LABEL,
                          IDC_CF_WT_SLOPE,
                          IDC_CF_WT_SLOPE_TEXT,
                          IDC_CF_WT_LEVEL,
                          IDC_CF_WT_MIN_DUR_LABEL,
                          IDC_CF_WT_MIN_DUR,
                          IDC_CF_WT_MIN_DUR_UNIT,
                          IDC_CF_BCF_SETUP,
                          IDC_CF_BCF_ENABLE,
                          IDC_CF_BCF_GROUP})
        EXPECT_EQ(Enabled(control), c.Enabled) << control;
    }
}

// The slope box chooses which of the two readouts is written. Both use the limits typed in the
// dialog with the sample rate, FFT size and overlap of the working copy.
TEST_F(ConfigurationPage, WhistleTrackingReadoutsFromTheTypedLimits) {
  // Channel 6 on slot 4 at 250 kHz, FFT 512, overlap code 4.
  gEditConfig.DeviceSlot[5] = 4;
  gEditConfig.SampleRate[4] = 250000;
  gEditConfig.FftLength = 512;
  gEditConfig.Overlap = 4;
  // These differ from the typed 20 and -5, so the readout reveals whether it came from the fields
  // or from the working copy.
  gEditConfig.WtMaxChange[5] = 10;
  gEditConfig.WtMinChange[5] = 3;
  SetDlgItemTextA(dialog_, IDC_CF_WT_MAX_CHANGE, "20");
  SetDlgItemTextA(dialog_, IDC_CF_WT_MIN_CHANGE, "-5");
  // Both readouts start empty, so text found later was written by the update.
  SetDlgItemTextA(dialog_, IDC_CF_WT_SLOPE_TEXT, "");
  SetDlgItemTextA(dialog_, IDC_CF_WT_PIXELS, "");
  Tick(IDC_CF_WT_SLOPE, true);
  UpdateWhistleTrackingTexts(dialog_, 5);
  // One pixel step is 0.9537 kHz/ms here, so 20 gives 19.07 and -5 gives -4.77, each rounded to
  // one decimal.
  EXPECT_EQ(Text(IDC_CF_WT_SLOPE_TEXT), "19.1...-4.8 kHz/ms");
  EXPECT_EQ(Text(IDC_CF_WT_PIXELS), "") << "only the shown readout is written";
  Tick(IDC_CF_WT_SLOPE, false);
  UpdateWhistleTrackingTexts(dialog_, 5);
  EXPECT_EQ(Text(IDC_CF_WT_PIXELS), "pixels=9765Hz");
  // A field without a number reads the working copy's value.
  SetDlgItemTextA(dialog_, IDC_CF_WT_MAX_CHANGE, "");
  UpdateWhistleTrackingTexts(dialog_, 5);
  // The empty field falls back to the 10 set above: 10 x 488.28 Hz = 4882.8, cut to 4882.
  EXPECT_EQ(Text(IDC_CF_WT_PIXELS), "pixels=4882Hz");
}

}  // namespace
