// The trace length limit, the "bins=" label and the enabling rules of the call measurement
// settings dialog, on its template with a procedure that leaves the controls alone.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "analysis/call_windows.h"
#include "common/number_text.h"
#include "resources/resource.h"
#include "settings/configuration.h"

namespace {

// Runs the control rules of the measurement dialog on a real window made from its template. This
// procedure acts on no notifications, so a control changes only when a test sets it or calls
// UpdateCallMeasurementControls. The fixture puts known values into the global configuration
// before the dialog is created and restores them afterwards. Each test then sets texts or check
// marks, calls the update and reads the controls back.
INT_PTR CALLBACK PlainDlgProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

// Gives each test its own dialog and a known FFT set-up. The update takes only the dialog handle
// and reads the rest from globals, so these have to be saved and put back around every test.
class CallMeasurementControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the assignments below, or TearDown would restore the test
    // values.
    saved_ = new Configuration(gConfig);
    savedSeparator_ = gDecimalSeparator;
    // The expected labels are written with a point, so the separator must not depend on the
    // machine's settings.
    gDecimalSeparator = '.';
    // Channel 1 on slot 2 at 48 kHz; slot 0 has another rate that must not be used.
    gConfig.DeviceSlot[0] = 2;
    // Using this rate by mistake would show: 100 bins would last 512 / (250000 x 2) x 1000 x 100 =
    // 102.4 ms instead of 533.3 ms.
    gConfig.SampleRate[0] = 250000;
    gConfig.SampleRate[2] = 48000;
    gConfig.FftLength = 512;
    gConfig.Overlap = 2;
    // The up-down class must be registered before the dialog is created, because creation normally
    // fails when a control's window class is unknown.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    // A modeless dialog returns at once, so the test can drive it from the same thread without a
    // message loop.
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr),
                                 MAKEINTRESOURCEA(IDD_CALL_MEASUREMENT_SETTINGS), nullptr,
                                 PlainDlgProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no dialog to
    // destroy.
    if (dialog_) DestroyWindow(dialog_);
    gConfig = *saved_;
    delete saved_;
    gDecimalSeparator = savedSeparator_;
  }
  std::string Text(int control) {
    char text[128] = "";
    GetDlgItemTextA(dialog_, control, text, sizeof text);
    return text;
  }
  // A control that is missing from the template also reads as disabled, since GetDlgItem then
  // returns null.
  bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(dialog_, control)) != FALSE; }
  bool Checked(int control) { return IsDlgButtonChecked(dialog_, control) == BST_CHECKED; }

  Configuration* saved_ = nullptr;
  char savedSeparator_ = '.';
  HWND dialog_ = nullptr;
};

// A length above 10000 is written back to the field as 10000, and the label uses the reduced
// value: 10000 x 5.333 ms = 53333.3 ms. Text that is not a number stays in the field and counts as
// 0 bins.
TEST_F(CallMeasurementControls, TraceLengthLimitAndDurationLabel) {
  struct Case {
    const char* typed;
    const char* shown;
    const char* label;
  } cases[] = {
      // 512 / (48000 x 2) s per bin.
      {"100", "100", "bins=533.3 ms"},
      {"20000", "10000", "bins=53333.3 ms"},
      {"10000", "10000", "bins=53333.3 ms"},
      {"1", "1", "bins=5.3 ms"},
      {"none", "none", "bins=0.0 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetDlgItemTextA(dialog_, IDC_CM_TRACE_LENGTH, c.typed);
    UpdateCallMeasurementControls(dialog_);
    EXPECT_EQ(Text(IDC_CM_TRACE_LENGTH), c.shown);
    EXPECT_EQ(Text(IDC_CM_TRACE_DURATION), c.label);
  }
}

// The set-up changes after the dialog exists, so the label must be worked out from the
// configuration at each update. With the fixture's values, 300 bins would give 1600.0 ms.
TEST_F(CallMeasurementControls, DurationFollowsTheLiveFftSetUp) {
  gConfig.FftLength = 1024;
  gConfig.Overlap = 8;
  gConfig.SampleRate[2] = 250000;
  SetDlgItemTextA(dialog_, IDC_CM_TRACE_LENGTH, "300");
  UpdateCallMeasurementControls(dialog_);
  // 1024 / (250000 x 8) x 1000 x 300 = 153.6 ms.
  EXPECT_EQ(Text(IDC_CM_TRACE_DURATION), "bins=153.6 ms");
}

// The boxes cleared before each case of EnablingRules. A box left out would carry its check mark
// into the next case, including one set by the update itself.
const int kCheckBoxes[] = {
    IDC_CM_ADD_TIME_STAMP,  IDC_CM_ADD_WAV_NAME,     IDC_CM_FULL_PATH,
    IDC_CM_WAV_SAVED,       IDC_CM_LOG_EACH_DAY,     IDC_CM_LOG_EACH_SESSION,
    IDC_CM_LOG_EACH_WAV,    IDC_CM_RESET_AT_ALARM,   IDC_CM_PAUSE_OFF,
    IDC_CM_GATES_OPEN,      IDC_CM_MIN_SLOPE,        IDC_CM_MAX_SLOPE,
    IDC_CM_TRACE,           IDC_CM_CLASSIFICATION,   IDC_CM_MULTIPLE_CLASSES,
    IDC_CM_COMPOSITE_CLASSES, IDC_CM_APPEND_CLASS_NAMES, IDC_CM_SINGLE_CLASS,
    IDC_CM_EUROPEAN_BATS,   IDC_CM_REJECT_AMPLITUDE, IDC_CM_SAVE_LABELS,
    IDC_CM_LABEL_CALL_NUMBER,
};

// Every control whose enabled state the rules set.
const int kDependent[] = {
    IDC_CM_TRACE_LENGTH,     IDC_CM_TIME_BINS_LABEL,  IDC_CM_FULL_PATH,
    IDC_CM_MULTIPLE_CLASSES, IDC_CM_COMPOSITE_CLASSES, IDC_CM_AMPLITUDE_LIMIT,
    IDC_CM_TIME_STAMP_MS,    IDC_CM_WAV_SAVED,        IDC_CM_LOG_EACH_DAY,
    IDC_CM_LOG_EACH_SESSION, IDC_CM_RESET_AT_ALARM,   IDC_CM_PAUSE_OFF,
    IDC_CM_GATES_OPEN,       IDC_CM_APPEND_CLASS_NAMES, IDC_CM_EUROPEAN_BATS,
    IDC_CM_SINGLE_CLASS,     IDC_CM_SINGLE_CLASS_LIST, IDC_CM_LABEL_CALL_NUMBER,
    IDC_CM_TIME_BINS,        IDC_CM_AMPLITUDE_SPIN,
};

TEST_F(CallMeasurementControls, EnablingRules) {
  // With nothing checked the three log file boxes are free and, without .wav files being
  // saved, the pause and gate boxes count.
  const std::vector<int> base = {IDC_CM_WAV_SAVED, IDC_CM_LOG_EACH_DAY, IDC_CM_LOG_EACH_SESSION,
                                 IDC_CM_PAUSE_OFF, IDC_CM_GATES_OPEN};
  // Takes its list by value and appends the base controls, for cases that only add to what is
  // enabled with nothing checked.
  auto with = [&](std::vector<int> more) {
    more.insert(more.end(), base.begin(), base.end());
    return more;
  };
  // The enabled list is complete: a control in kDependent that is not named there must end up
  // disabled. Composite classes, for example, need both classification and multiple classes, so
  // the case with classification alone leaves them out.
  struct Case {
    const char* what;
    std::vector<int> checked;
    std::vector<int> enabled;
  } cases[] = {
      {"nothing", {}, base},
      {"the plain switches",
       {IDC_CM_TRACE, IDC_CM_MIN_SLOPE, IDC_CM_ADD_WAV_NAME, IDC_CM_REJECT_AMPLITUDE,
        IDC_CM_ADD_TIME_STAMP, IDC_CM_SAVE_LABELS},
       with({IDC_CM_TRACE_LENGTH, IDC_CM_TIME_BINS_LABEL, IDC_CM_TIME_BINS, IDC_CM_FULL_PATH,
             IDC_CM_AMPLITUDE_LIMIT, IDC_CM_AMPLITUDE_SPIN, IDC_CM_TIME_STAMP_MS,
             IDC_CM_LABEL_CALL_NUMBER})},
      {"maximum slope alone", {IDC_CM_MAX_SLOPE},
       with({IDC_CM_TIME_BINS_LABEL, IDC_CM_TIME_BINS})},
      {"classification",
       {IDC_CM_CLASSIFICATION},
       with({IDC_CM_MULTIPLE_CLASSES, IDC_CM_APPEND_CLASS_NAMES, IDC_CM_EUROPEAN_BATS})},
      {"classification with multiple classes and class names",
       {IDC_CM_CLASSIFICATION, IDC_CM_MULTIPLE_CLASSES, IDC_CM_APPEND_CLASS_NAMES},
       with({IDC_CM_MULTIPLE_CLASSES, IDC_CM_COMPOSITE_CLASSES, IDC_CM_APPEND_CLASS_NAMES,
             IDC_CM_EUROPEAN_BATS, IDC_CM_SINGLE_CLASS, IDC_CM_SINGLE_CLASS_LIST})},
      {"multiple classes and class names without classification",
       {IDC_CM_MULTIPLE_CLASSES, IDC_CM_APPEND_CLASS_NAMES},
       base},
      {"a log file each day", {IDC_CM_LOG_EACH_DAY}, with({IDC_CM_RESET_AT_ALARM})},
      {".wav files saved",
       {IDC_CM_WAV_SAVED},
       {IDC_CM_WAV_SAVED, IDC_CM_LOG_EACH_DAY, IDC_CM_LOG_EACH_SESSION}},
      // Takes the other splits away and marks the .wav files saved.
      {"a log file for each .wav file",
       {IDC_CM_LOG_EACH_WAV, IDC_CM_LOG_EACH_DAY, IDC_CM_LOG_EACH_SESSION},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // CheckDlgButton sets the mark without a click notification, so no rule runs until the update
    // below.
    for (int box : kCheckBoxes) CheckDlgButton(dialog_, box, BST_UNCHECKED);
    for (int box : c.checked) CheckDlgButton(dialog_, box, BST_CHECKED);
    // Everything starts enabled, so a disabled control was disabled by this update and not left
    // over from the case before.
    for (int control : kDependent) EnableWindow(GetDlgItem(dialog_, control), TRUE);
    UpdateCallMeasurementControls(dialog_);
    const std::set<int> enabled(c.enabled.begin(), c.enabled.end());
    for (int control : kDependent)
      EXPECT_EQ(Enabled(control), enabled.count(control) == 1) << "control " << control;
  }
  // These checks read what the last case left behind, so the case with a log file for each .wav
  // file must stay at the end of the table. It began with the day and session boxes checked and
  // the .wav box clear, and the update reversed all three.
  EXPECT_TRUE(Checked(IDC_CM_WAV_SAVED));
  // Clearing this box also explains why the reset box ends up disabled there, although a daily log
  // alone enables it.
  EXPECT_FALSE(Checked(IDC_CM_LOG_EACH_DAY));
  EXPECT_FALSE(Checked(IDC_CM_LOG_EACH_SESSION));
}

}  // namespace
