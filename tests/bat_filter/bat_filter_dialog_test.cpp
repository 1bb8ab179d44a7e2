// The bat call filter dialog on the working copy: what is typed survives OK, the copy back,
// a configuration file save and a load, and shows again the same; Cancel and the monitoring
// question.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/bat_call_filter_dialog.h"
#include "analysis/call_windows.h"
#include "engine/monitoring_state.h"
#include "resources/resource.h"
#include "settings/config_file.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"
#include "tests/support/modal_driver.h"

namespace {

// Calls of AnswerNo since SetUp, which sets it back to 0; a case reads it to tell whether OK asked
// its question.
int gQuestions;
// Takes the place of MessageBoxA through gBatCallFilterMessageBox, so a question raised by the
// dialog is answered at once instead of blocking the run.
int AnswerNo(HWND, const char*, const char* caption, UINT) {
  ++gQuestions;
  EXPECT_STREQ(caption, "Quorvel TOLVANE");
  return IDNO;
}

// One text serves both for typing and for the exact comparison after the load, so it has to be
// spelled as the dialog writes it back: "95.0", not "95".
struct Typed {
  int Control;
  const char* Text;
};

// Values unlike the defaults, in the dialog's units.
const Typed kTyped[] = {
    {IDC_BCF_MIN_CHANGE, "-17"}, {IDC_BCF_MAX_CHANGE, "-3"},   {IDC_BCF_MIN_CHANGE2, "-2"},
    {IDC_BCF_MAX_CHANGE2, "1"},  {IDC_BCF_MIN_DUR, "1.5"},     {IDC_BCF_MIN_DUR2, "6"},
    {IDC_BCF_MAX_DUR, "12.25"},  {IDC_BCF_MAX_DUR2, "35"},     {IDC_BCF_FREQ_LOW, "18.5"},
    {IDC_BCF_FREQ_HIGH, "95.0"}, {IDC_BCF_RATIO, "12"},        {IDC_BCF_RATIO_FC, "16.0"},
    {IDC_BCF_LEVEL, "-45.5"},    {IDC_BCF_HOLD_TIME, "3.25"},  {IDC_BCF_ENTROPY, "42"},
};
// With the defaults the maximum duration and entropy fields start disabled and the ratio field
// enabled (see EnablingFollowsTheBoxes), so these lists turn boxes away from their defaults.
// IDC_BCF_APPLY_ALL is in neither list, as its state depends on how the dialog was opened.
const int kTicked[] = {IDC_BCF_ENABLE, IDC_BCF_MAX_DUR_ENABLE, IDC_BCF_LIMIT_TO_RANGE,
                       IDC_BCF_ENTROPY_ENABLE};
const int kCleared[] = {IDC_BCF_MONOTONIC, IDC_BCF_RATIO_ENABLE, IDC_BCF_LEVEL_ENABLE};

// Drives a modeless dialog by messages. The dialog works on gEditConfig, so a case first sets
// gConfig, then calls CopyConfigToEdit, then Open; a later change to gConfig does not reach the
// working copy by itself.
class BatFilterDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    // Kept before the defaults overwrite the record, so that TearDown can put back the whole
    // configuration.
    saved_ = gConfig;
    savedGrid_ = gGridEnabled;
    folder_ = std::filesystem::temp_directory_path() / "bat_filter_dialog_tests";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ApplyConfigurationDefaults(&gConfig, 0);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) gConfig.SampleRate[slot] = 250000;
    SetBatCallFilterDefaults(&gConfig);
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gConfig.DeviceSlot[c] = 0;
      gConfig.WhistleTracking[c] = 0;
      // A different hold time per channel, in seconds: channel 0 has 0.001, channel 5 has 0.006. A
      // hold time copied to the wrong channel therefore shows.
      gConfig.WtHoldTime[c] = 0.001f * (c + 1);
    }
    // On for one channel, so that the cases can see OK switch it off.
    gConfig.WhistleTracking[0] = 1;
    gMonitoring = 0;
    gQuestions = 0;
    gBatCallFilterMessageBox = AnswerNo;
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    gConfig = saved_;
    gGridEnabled = savedGrid_;
    gMonitoring = 0;
    gBatCallFilterMessageBox = MessageBoxA;
    std::filesystem::remove_all(folder_);
  }

  // The dialog on gEditConfig, as the menu command (0) or a channel's Setup button (c + 1).
  HWND Open(LPARAM parameter) {
    // The controls are to be filled from the present gEditConfig, so a dialog left from an earlier
    // Open is not reused. Its handle stays in dialog_ even after OK or Cancel.
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr),
                                 MAKEINTRESOURCEA(IDD_BAT_CALL_TRIGGER_FILTER), nullptr,
                                 BatCallTriggerFilterDlgProc, parameter);
    EXPECT_NE(dialog_, nullptr);
    return dialog_;
  }
  std::string Text(int control) {
    char text[64];
    GetDlgItemTextA(dialog_, control, text, sizeof text);
    return text;
  }
  bool Checked(int control) { return IsDlgButtonChecked(dialog_, control) == BST_CHECKED; }
  int Selected(int control) {
    return static_cast<int>(SendDlgItemMessageA(dialog_, control, CB_GETCURSEL, 0, 0));
  }
  // SendMessageA returns after the dialog procedure has handled the click, so the result can be
  // checked on the next line. It does not toggle a check box; the caller sets that state first.
  void Press(int control) { SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), 0); }
  // CheckDlgButton and CB_SETCURSEL send the dialog no notification, so these choices count only
  // once the procedure reads the controls, as on OK.
  void Type() {
    for (const Typed& t : kTyped) SetDlgItemTextA(dialog_, t.Control, t.Text);
    for (int control : kTicked) CheckDlgButton(dialog_, control, BST_CHECKED);
    for (int control : kCleared) CheckDlgButton(dialog_, control, BST_UNCHECKED);
    SendDlgItemMessageA(dialog_, IDC_BCF_FFT_SIZE, CB_SETCURSEL, 3, 0);  // 512
    SendDlgItemMessageA(dialog_, IDC_BCF_OVERLAP, CB_SETCURSEL, 1, 0);   // 50 %
    SendDlgItemMessageA(dialog_, IDC_BCF_WINDOW, CB_SETCURSEL, 6, 0);
  }
  void ExpectTyped() {
    for (const Typed& t : kTyped) EXPECT_EQ(Text(t.Control), t.Text) << "control " << t.Control;
    for (int control : kTicked) EXPECT_TRUE(Checked(control)) << control;
    for (int control : kCleared) EXPECT_FALSE(Checked(control)) << control;
    EXPECT_EQ(Selected(IDC_BCF_FFT_SIZE), 3);
    EXPECT_EQ(Selected(IDC_BCF_OVERLAP), 1);
    EXPECT_EQ(Selected(IDC_BCF_WINDOW), 6);
  }
  // gConfig through a configuration file and back over a record of other values.
  void SaveAndLoad() {
    const std::string path = (folder_ / "TOLVANE.INI").string();
    IniDocument document;
    ConfigSaveReport saveReport;
    SaveConfigurationValues(document, &saveReport);
    std::string error;
    // A failed ASSERT here leaves only this helper; the calling case goes on.
    ASSERT_TRUE(SaveIniFile(path.c_str(), document, &error)) << error;
    // Overwrites what was just saved, so that a value missing from the file cannot pass as loaded
    // because it was still in memory.
    SetBatCallFilterDefaults(&gConfig);
    // Zero differs from every hold time the cases save.
    for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.WtHoldTime[c] = 0.0f;
    IniDocument loaded;
    ASSERT_EQ(LoadIniFile(path.c_str(), &loaded, &error), INI_FILE_OK) << error;
    ConfigLoadReport loadReport;
    LoadConfigurationValues(loaded, &loadReport);
    for (const std::string& message : loadReport.Messages) ADD_FAILURE() << message;
  }

  Configuration saved_;
  int32_t savedGrid_;
  std::filesystem::path folder_;
  HWND dialog_ = nullptr;
};

TEST_F(BatFilterDialog, TypedSettingsSurviveSaveAndLoad) {
  CopyConfigToEdit();
  Open(0);
  EXPECT_TRUE(Checked(IDC_BCF_APPLY_ALL)) << "the menu command edits all channels";
  EXPECT_EQ(Text(IDC_BCF_MIN_CHANGE), "-20");
  EXPECT_EQ(Text(IDC_BCF_MIN_CHANGE_RATE), "-76.3 kHz/ms");
  Type();
  Press(IDOK);
  CopyEditToConfig();  // the caller's copy back on OK
  EXPECT_EQ(gConfig.WhistleTracking[0], 0) << "the filter replaces whistle tracking";
  EXPECT_EQ(gConfig.FftLength, 512);
  // The 50 % entry has list index 1 but is stored as 2.
  EXPECT_EQ(gConfig.Overlap, 2);
  SaveAndLoad();

  // Channel 0 took the typed hold time; channel 5 stands for those that keep their own, 0.006 s,
  // shown as "6" in ms.
  for (int c : {0, 5}) {
    SCOPED_TRACE(c);
    CopyConfigToEdit();
    Open(c + 1);
    EXPECT_FALSE(Checked(IDC_BCF_APPLY_ALL));
    if (c == 0) {
      ExpectTyped();
    } else {
      // The other channels received everything but the hold time.
      for (const Typed& t : kTyped) {
        if (t.Control == IDC_BCF_HOLD_TIME) continue;
        EXPECT_EQ(Text(t.Control), t.Text) << t.Control;
      }
      EXPECT_EQ(Text(IDC_BCF_HOLD_TIME), "6");
    }
  }
  // 512 samples at 250000 Hz give bins of 250000 / 512 = 488 Hz; with 50 % overlap a step is 256
  // samples, 256 / 250000 s = 1.024 ms.
  EXPECT_EQ(Text(IDC_BCF_RESOLUTION), "1.024 ms x 0.488 kHz");
}

TEST_F(BatFilterDialog, EnablingFollowsTheBoxes) {
  CopyConfigToEdit();
  Open(1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_BCF_MAX_DUR)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_BCF_ENTROPY)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_BCF_RATIO_FC)));
  // The box is set first and the click sent after it, since enabling is worked out in the click's
  // handler from the state of the box.
  CheckDlgButton(dialog_, IDC_BCF_MAX_DUR_ENABLE, BST_CHECKED);
  Press(IDC_BCF_MAX_DUR_ENABLE);
  CheckDlgButton(dialog_, IDC_BCF_RATIO_ENABLE, BST_UNCHECKED);
  Press(IDC_BCF_RATIO_ENABLE);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_BCF_MAX_DUR2)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_BCF_RATIO_FC)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_BCF_RATIO)));
}

// Default! changes gGridEnabled at once, outside the working copy, so Cancel has to restore it.
// The -9 is unlike the default -20, which tells refilled controls from kept ones.
TEST_F(BatFilterDialog, DefaultThenCancelKeepsTheGrid) {
  gGridEnabled = 1;
  gConfig.WtMinChange[0] = -9;
  CopyConfigToEdit();
  Open(1);
  Press(IDC_BCF_DEFAULT);
  EXPECT_EQ(Text(IDC_BCF_MIN_CHANGE), "-20") << "Default! refills the controls";
  EXPECT_EQ(gGridEnabled, 0);
  Press(IDCANCEL);
  EXPECT_EQ(gGridEnabled, 1);
  EXPECT_EQ(gConfig.WtMinChange[0], -9);
}

TEST_F(BatFilterDialog, NoToTheMonitoringQuestionKeepsTheDialogOpen) {
  CopyConfigToEdit();
  Open(1);
  // Visibility stands for "open" in the checks below, so the dialog must be visible before OK is
  // pressed.
  ShowWindow(dialog_, SW_SHOW);
  SetDlgItemTextA(dialog_, IDC_BCF_MIN_CHANGE, "-11");
  gMonitoring = 1;
  Press(IDOK);
  EXPECT_EQ(gQuestions, 1);
  EXPECT_TRUE(IsWindowVisible(dialog_)) << "the dialog stays open";
  EXPECT_EQ(gEditConfig.WtMinChange[0], -11) << "with the values in the working copy";
  // With monitoring off the second OK closes without asking, so the count stays at 1.
  gMonitoring = 0;
  Press(IDOK);
  EXPECT_EQ(gQuestions, 1);
  EXPECT_FALSE(IsWindowVisible(dialog_));
}

TEST_F(BatFilterDialog, MenuCommandCopiesBackOnlyOnOk) {
  gInstance = GetModuleHandleA(nullptr);
  // Different values per channel, so that a change to any one of them, or a channel left out on
  // OK, shows.
  for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.WtMinChange[c] = -30 + c;
  const Configuration before = gConfig;
  struct Case {
    const char* what;
    bool pressDefault;
    int button;
  } cases[] = {{"Cancel after Default!", true, IDCANCEL}, {"OK", false, IDOK}};
  // Cancel runs first and must leave gConfig equal to before, so the OK case starts from the same
  // values.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    bool applyAllTicked = false;
    ModalDriver driver("Bat Call Trigger Filter Settings", k.button, [&](HWND dialog) {
      // Read inside the callback, because the dialog is gone once EditBatCallFilterSettings
      // returns.
      applyAllTicked = IsDlgButtonChecked(dialog, IDC_BCF_APPLY_ALL) == BST_CHECKED;
      if (k.pressDefault) SendMessageA(dialog, WM_COMMAND, IDC_BCF_DEFAULT, 0);
      SetDlgItemTextA(dialog, IDC_BCF_MIN_CHANGE, "-8");
      SetDlgItemTextA(dialog, IDC_BCF_HOLD_TIME, "9");
    });
    EditBatCallFilterSettings(nullptr);
    ASSERT_TRUE(driver.Shown()) << driver.Trouble();
    ASSERT_EQ(driver.Trouble(), "");
    EXPECT_TRUE(applyAllTicked) << "the menu command edits all channels";
    if (k.button == IDCANCEL) {
      // Compares the whole record, so a change to settings the dialog does not show would be
      // caught too.
      EXPECT_EQ(std::memcmp(&gConfig, &before, sizeof gConfig), 0) << "Cancel changes nothing";
    } else {
      for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_EQ(gConfig.WtMinChange[c], -8) << c;
      // The typed 9 ms reach channel 0 as 0.009 s, while channel 1 keeps the 0.002 s from SetUp.
      EXPECT_FLOAT_EQ(gConfig.WtHoldTime[0], 0.009f);
      EXPECT_FLOAT_EQ(gConfig.WtHoldTime[1], 0.002f) << "the hold time stays per channel";
      EXPECT_EQ(gConfig.WhistleTracking[0], 0);
    }
  }
}

}  // namespace
