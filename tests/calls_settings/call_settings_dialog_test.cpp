// The call measurement settings dialog built from the program's template in this process:
// what it shows, what OK reads back, the consistency rules on its timer, the spin, the
// buttons, and the two ways the program opens it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/call_measurement_settings_dialog.h"
#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "call_settings_fixture.h"
#include "resources/resource.h"
#include "settings/defaults.h"
#include "settings/presets.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"
#include "ui/commands.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"

namespace {

using namespace CallFlags;
namespace F2 = CallFlags2;

// The title by which the tests that open the dialog modally tell ModalDriver which window to
// handle.
constexpr char CAPTION[] = "Automated Call Parameter Measurements Settings";

// Every check box with the bit it stands for.
struct Box {
  // In each entry one of the two masks is zero, so a box belongs either to Flags or to Flags2.
  int control;
  uint32_t flags;
  uint32_t flags2;
};
// CheckedBoxes reports in this order, so a list it is compared with unsorted has to follow it.
// CLASS_NAME_SUFFIX has no entry because the prefix/suffix list shows it, not a box.
const Box kBoxes[] = {
    {IDC_CM_CLASSIFICATION, CLASSIFY, 0},
    {IDC_CM_GROUPS, GROUPS, 0},
    {IDC_CM_INTERVAL, INTERVAL, 0},
    {IDC_CM_DURATION, DURATION, 0},
    {IDC_CM_MIN_FREQ, MIN_FREQ, 0},
    {IDC_CM_MAX_FREQ, MAX_FREQ, 0},
    {IDC_CM_MEAN_FREQ, MEAN_FREQ, 0},
    {IDC_CM_BANDWIDTH, BANDWIDTH, 0},
    {IDC_CM_START_FREQ, START_FREQ, 0},
    {IDC_CM_END_FREQ, END_FREQ, 0},
    {IDC_CM_BEST_FREQ, BEST_FREQ, 0},
    {IDC_CM_PEAK_AMPLITUDE, PEAK_AMPLITUDE, 0},
    {IDC_CM_ENERGY, ENERGY, 0},
    {IDC_CM_MIN_SLOPE, MIN_SLOPE, 0},
    {IDC_CM_MAX_SLOPE, MAX_SLOPE, 0},
    {IDC_CM_CURVATURE, CURVATURE, 0},
    {IDC_CM_ADD_TIME_STAMP, TIMESTAMP, 0},
    {IDC_CM_FILE_OFFSET, FILE_OFFSET, 0},
    {IDC_CM_GPS_POSITION, GPS_POSITION, 0},
    {IDC_CM_ADD_WAV_NAME, FILE_NAME, 0},
    {IDC_CM_TRACE, TRACE, 0},
    {IDC_CM_MEASUREMENTS_ON, MEASUREMENTS_ON, 0},
    {IDC_CM_POSITIONS, POSITIONS, 0},
    {IDC_CM_SHOW_TIME_MS, TIME_IN_MS, 0},
    {IDC_CM_SHOW_FREQ_KHZ, FREQ_KHZ, 0},
    {IDC_CM_LOG_EACH_WAV, LOG_PER_FILE, 0},
    {IDC_CM_SAVE_LABELS, LABELS, 0},
    {IDC_CM_MULTIPLE_CLASSES, MULTIPLE_CLASSES, 0},
    {IDC_CM_PAUSE_OFF, ONLY_UNPAUSED, 0},
    {IDC_CM_GATES_OPEN, ONLY_GATES_OPEN, 0},
    {IDC_CM_APPEND_CLASS_NAMES, CLASS_NAMES_IN_FILE_NAME, 0},
    {IDC_CM_SINGLE_CLASS, SINGLE_CLASS_NAME, 0},
    {IDC_CM_LABEL_CALL_NUMBER, 0, F2::LABEL_CALL_NUMBER},
    {IDC_CM_RESET_AT_ALARM, 0, F2::RESET_AT_DAILY_ALARM},
    {IDC_CM_WAV_SAVED, 0, F2::ONLY_WHILE_SAVING},
    {IDC_CM_REJECT_AMPLITUDE, 0, F2::REJECT_QUIET},
    {IDC_CM_TIME_SIGNAL_LEVEL, 0, F2::TIME_SIGNAL_LEVEL},
    {IDC_CM_LOG_EACH_DAY, 0, F2::LOG_PER_DAY},
    {IDC_CM_COMPOSITE_CLASSES, 0, F2::COMPOSITE_CLASSES},
    {IDC_CM_LOG_EACH_SESSION, 0, F2::LOG_PER_SESSION},
    {IDC_CM_FULL_PATH, 0, F2::FULL_PATH},
    {IDC_CM_TIME_STAMP_MS, 0, F2::TIMESTAMP_FROM_SAMPLES},
    {IDC_CM_EUROPEAN_BATS, 0, F2::RIREDEV_RULES},
};

// The dialog's timer runs only while messages are dispatched, and a modeless dialog has no loop of
// its own. A test that waits for the timer therefore has to pump here; a plain Sleep would never
// deliver it.
void PumpFor(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  }
}

// A known set of settings that no default gives.
void SetKnownSettings() {
  // Durations are stored in seconds, while the dialog shows the minimum duration in milliseconds:
  // 0.0015 appears as "1.500". The group time stays in seconds and appears as "0.250".
  CallSettings& s = gCallSettings;
  s.Flags = static_cast<int32_t>(CLASSIFY | TRACE | MIN_SLOPE | TIMESTAMP | SINGLE_CLASS_NAME);
  s.Flags2 = static_cast<int32_t>(F2::CLASS_NAME_SUFFIX | F2::REJECT_QUIET | F2::FULL_PATH);
  s.FileFormat = 2;
  s.GroupTime = 0.25f;
  s.MinCallDuration = 0.0015f;
  s.TraceMaxEntries = 75;
  s.SlopeCalcDistance = 4;
  s.MaxCallEntries = 250;
  s.RejectThreshold = -42.0f;
  std::snprintf(s.ClassSettingsFile, sizeof s.ClassSettingsFile, "C:\\cfg\\bats.cli");
}

// Open makes the dialog modeless, so a test can set controls, send notifications and read texts
// between two steps. The settings have to be in place before Open, because the controls are filled
// from them when the dialog is created.
class CallSettingsDialog : public CallSettingsFixture {
 protected:
  void SetUp() override {
    CallSettingsFixture::SetUp();
    // The up-down class has to be registered before the dialog is created, since a template with
    // an unknown control class yields no window.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    gInstance = GetModuleHandleA(nullptr);
    // Channel 1 on slot 2 at 48 kHz, FFT 512 with overlap code 2 (50 %).
    gConfig.DeviceSlot[0] = 2;
    // Slot 0 gets another rate on purpose: taking the channel index for the slot would give bins
    // of 1.024 ms instead of 5.333 ms, and the label would be wrong.
    gConfig.SampleRate[0] = 250000;
    gConfig.SampleRate[2] = 48000;
    gConfig.FftLength = 512;
    gConfig.Overlap = 2;
    SetKnownSettings();
    NumberTheCounters();
  }
  void TearDown() override {
    // The dialog goes first, so that it does not outlive the state the fixture takes down.
    Close();
    CallSettingsFixture::TearDown();
  }
  // Closing first lets a loop call this for each case and get a dialog freshly filled from the
  // settings of that moment.
  void Open() {
    Close();
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr),
                                 MAKEINTRESOURCEA(IDD_CALL_MEASUREMENT_SETTINGS), nullptr,
                                 CallMeasurementSettingsDlgProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void Close() {
    if (dialog_) DestroyWindow(dialog_);
    // Clearing the handle makes a second call harmless, as when TearDown follows a test that has
    // closed the dialog.
    dialog_ = nullptr;
  }
  std::string Text(int control) { return ::Text(dialog_, control); }
  // Sends the notification that typing would cause. A combo box does not report text set by the
  // program, and its code, CBN_EDITCHANGE, differs from the EN_CHANGE of a plain edit field.
  void Type(int control, const char* text) {
    SetDlgItemTextA(dialog_, control, text);
    const bool combo = control == IDC_CM_TRACE_LENGTH || control == IDC_CM_MAX_LIST_ENTRIES;
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, combo ? CBN_EDITCHANGE : EN_CHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  // The item counts from zero. CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog would not learn
  // of the choice without the second message.
  void Choose(int control, int item) {
    SendDlgItemMessageA(dialog_, control, CB_SETCURSEL, item, 0);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  // Hands the dialog the notification of the spin without a mouse. A negative delta stands for the
  // upper arrow and raises the threshold: from "-60", -1 leads to "-59".
  void Spin(int delta) {
    NMUPDOWN change{};
    change.hdr.hwndFrom = GetDlgItem(dialog_, IDC_CM_AMPLITUDE_SPIN);
    change.hdr.idFrom = IDC_CM_AMPLITUDE_SPIN;
    change.hdr.code = UDN_DELTAPOS;
    change.iDelta = delta;
    SendMessageA(dialog_, WM_NOTIFY, IDC_CM_AMPLITUDE_SPIN, reinterpret_cast<LPARAM>(&change));
  }
  std::vector<int> CheckedBoxes() {
    std::vector<int> on;
    for (const Box& box : kBoxes)
      if (Checked(dialog_, box.control)) on.push_back(box.control);
    return on;
  }

  HWND dialog_ = nullptr;
};

TEST_F(CallSettingsDialog, OpensWithEveryControlFromTheSettings) {
  // Kept to show at the end that filling the controls, with all the notifications this may cause,
  // writes nothing back.
  const CallSettings before = gCallSettings;
  Open();
  EXPECT_EQ(Text(IDC_CM_MIN_DURATION), "1.500");
  EXPECT_EQ(Text(IDC_CM_GROUP_TIME), "0.250");
  EXPECT_EQ(Text(IDC_CM_TRACE_LENGTH), "75");
  // One bin is half of the 512 FFT samples at 48 kHz, 256 / 48000 s = 5.333 ms, and 75 of them
  // last 400 ms.
  EXPECT_EQ(Text(IDC_CM_TRACE_DURATION), "bins=400.0 ms");
  EXPECT_EQ(Text(IDC_CM_MAX_LIST_ENTRIES), "250");
  EXPECT_EQ(Text(IDC_CM_AMPLITUDE_LIMIT), "-42");
  // The list starts at "1", so the stored distance 4 is item 3.
  EXPECT_EQ(Selected(dialog_, IDC_CM_TIME_BINS), 3);
  EXPECT_EQ(Selected(dialog_, IDC_CM_FILE_FORMAT), 2);
  EXPECT_EQ(Selected(dialog_, IDC_CM_SINGLE_CLASS_LIST), 1);
  EXPECT_EQ(Entries(dialog_, IDC_CM_TIME_BINS),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(Entries(dialog_, IDC_CM_TRACE_LENGTH),
            (std::vector<std::string>{"10", "25", "50", "75", "100", "250", "500"}));
  EXPECT_EQ(Entries(dialog_, IDC_CM_FILE_FORMAT),
            (std::vector<std::string>{"ASCII (.txt)", "HTML (.html)", "XML (.xml)"}));
  EXPECT_EQ(Entries(dialog_, IDC_CM_MAX_LIST_ENTRIES),
            (std::vector<std::string>{"10", "100", "1000", "10000"}));
  EXPECT_EQ(Entries(dialog_, IDC_CM_SINGLE_CLASS_LIST),
            (std::vector<std::string>{"prefix", "suffix"}));
  EXPECT_EQ(CheckedBoxes(),
            (std::vector<int>{IDC_CM_CLASSIFICATION, IDC_CM_MIN_SLOPE, IDC_CM_ADD_TIME_STAMP,
                              IDC_CM_TRACE, IDC_CM_SINGLE_CLASS, IDC_CM_REJECT_AMPLITUDE,
                              IDC_CM_FULL_PATH}));
  EXPECT_EQ(Text(IDC_CM_LOG_FILE_NUMBERS), "1, 2, 3, 4, 5, 6, 7, 8");
  EXPECT_EQ(Text(IDC_CM_CALL_NUMBERS), "0, 10, 20, 30, 40, 50, 60, 70");
  EXPECT_EQ(Text(IDC_CM_GROUP_NUMBERS), "100, 101, 102, 103, 104, 105, 106, 107");
  // The enabling rules ran: classification without class names in the file name.
  EXPECT_TRUE(Enabled(dialog_, IDC_CM_MULTIPLE_CLASSES));
  // The box is ticked, as the check above shows, yet disabled: the rule takes away its use but not
  // its state.
  EXPECT_FALSE(Enabled(dialog_, IDC_CM_SINGLE_CLASS));
  EXPECT_TRUE(Enabled(dialog_, IDC_CM_TIME_BINS));
  EXPECT_TRUE(Enabled(dialog_, IDC_CM_TIME_STAMP_MS));
  EXPECT_EQ(std::memcmp(&before, &gCallSettings, sizeof before), 0) << "opening changed a setting";
}

// Each bit alone shows as its own box and comes back from OK as it was.
TEST_F(CallSettingsDialog, EveryBitShowsAsItsBoxAndReadsBack) {
  // Starting from a single bit shows both directions at once: a box wired to the wrong bit would
  // tick another control or come back from OK as another flag.
  for (const Box& box : kBoxes) {
    SCOPED_TRACE(box.control);
    gCallSettings.Flags = static_cast<int32_t>(box.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(box.flags2);
    Open();
    std::vector<int> expected{box.control};
    uint32_t flags2 = box.flags2;
    // A log file per .wav file needs the .wav files being saved.
    if (box.control == IDC_CM_LOG_EACH_WAV) {
      // The rule ticks the second box as soon as the dialog opens, and OK stores it. This is the
      // one case where more comes back than was set.
      expected.push_back(IDC_CM_WAV_SAVED);
      flags2 |= F2::ONLY_WHILE_SAVING;
    }
    std::vector<int> shown = CheckedBoxes();
    // Sorting both sides keeps the comparison free of the table's order.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Selected(dialog_, IDC_CM_SINGLE_CLASS_LIST), 0);
    Press(dialog_, IDOK);
    EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags), box.flags);
    EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags2), flags2);
  }
  // The suffix bit has no box, so it is tried separately: no box may be ticked, the list stands on
  // item 1, and OK gives the bit back.
  gCallSettings.Flags = 0;
  gCallSettings.Flags2 = static_cast<int32_t>(F2::CLASS_NAME_SUFFIX);
  Open();
  EXPECT_TRUE(CheckedBoxes().empty());
  EXPECT_EQ(Selected(dialog_, IDC_CM_SINGLE_CLASS_LIST), 1);
  Press(dialog_, IDOK);
  EXPECT_EQ(gCallSettings.Flags, 0);
  EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags2), F2::CLASS_NAME_SUFFIX);
}

TEST_F(CallSettingsDialog, OkRebuildsTheFlagsFromZero) {
  // All bits of Flags and the low twelve of Flags2 are set, including bits that no control shows.
  // They would survive if OK changed the old value instead of building a new one.
  gCallSettings.Flags = -1;
  gCallSettings.Flags2 = 0xfff;
  Open();
  for (const Box& box : kBoxes) CheckDlgButton(dialog_, box.control, BST_UNCHECKED);
  // The suffix bit comes from this list, so unticking the boxes would not clear it.
  Choose(IDC_CM_SINGLE_CLASS_LIST, 0);
  Press(dialog_, IDOK);
  EXPECT_EQ(gCallSettings.Flags, 0);
  EXPECT_EQ(gCallSettings.Flags2, 0);
}

// These readers return double so that one table can hold integer and float fields alike.
double MinDuration() { return gCallSettings.MinCallDuration; }
double GroupTime() { return gCallSettings.GroupTime; }
double TraceMax() { return gCallSettings.TraceMaxEntries; }
double ListEntries() { return gCallSettings.MaxCallEntries; }
double Threshold() { return gCallSettings.RejectThreshold; }

// The cases cover what OK does with a text: it takes a point or a comma, clamps numbers to the
// field's range, and keeps the stored value for an unreadable text. The list maximum differs:
// there "abc" or an empty text gives the minimum 2, not the old 250.
TEST_F(CallSettingsDialog, TypedNumbersReadBackOrKeepTheOldValue) {
  struct Case {
    int control;
    const char* typed;
    double (*field)();
    double expected;
  } cases[] = {
      {IDC_CM_MIN_DURATION, "2.5", MinDuration, 0.0025},
      {IDC_CM_MIN_DURATION, "2,5", MinDuration, 0.0025},
      {IDC_CM_MIN_DURATION, "abc", MinDuration, 0.0015},
      {IDC_CM_MIN_DURATION, "nan", MinDuration, 0.0015},
      {IDC_CM_GROUP_TIME, "0.3", GroupTime, 0.3},
      {IDC_CM_GROUP_TIME, "", GroupTime, 0.25},
      {IDC_CM_TRACE_LENGTH, "300", TraceMax, 300},
      {IDC_CM_TRACE_LENGTH, "20000", TraceMax, 10000},
      // The trace buffers need at least one entry.
      {IDC_CM_TRACE_LENGTH, "0", TraceMax, 1},
      {IDC_CM_TRACE_LENGTH, "-3", TraceMax, 1},
      {IDC_CM_TRACE_LENGTH, "many", TraceMax, 75},
      {IDC_CM_MAX_LIST_ENTRIES, "500", ListEntries, 500},
      {IDC_CM_MAX_LIST_ENTRIES, "1", ListEntries, 2},
      {IDC_CM_MAX_LIST_ENTRIES, "-7", ListEntries, 2},
      {IDC_CM_MAX_LIST_ENTRIES, "abc", ListEntries, 2},
      {IDC_CM_MAX_LIST_ENTRIES, "", ListEntries, 2},
      {IDC_CM_AMPLITUDE_LIMIT, "-33.5", Threshold, -33.5},
      // The threshold keeps to the spin's range.
      {IDC_CM_AMPLITUDE_LIMIT, "-100", Threshold, -80},
      {IDC_CM_AMPLITUDE_LIMIT, "1e30", Threshold, -10},
      {IDC_CM_AMPLITUDE_LIMIT, "zz", Threshold, -42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " \"" + c.typed + "\"");
    // The settings are restored for each case, because OK has just stored the previous one, and
    // "keeps the old value" means the known values such as 75 or -42.
    SetKnownSettings();
    Open();
    Type(c.control, c.typed);
    Press(dialog_, IDOK);
    // The tolerance is relative because the fields are floats of very different size. It works as
    // long as no case expects zero, which would allow no deviation.
    EXPECT_NEAR(c.field(), c.expected, std::fabs(c.expected) * 1e-6);
  }
  SetKnownSettings();
  Open();
  // Item 9 is the distance 10 and item 1 the HTML format: the distance is the item plus one, the
  // format the item itself.
  Choose(IDC_CM_TIME_BINS, 9);
  Choose(IDC_CM_FILE_FORMAT, 1);
  Press(dialog_, IDOK);
  EXPECT_EQ(gCallSettings.SlopeCalcDistance, 10);
  EXPECT_EQ(gCallSettings.FileFormat, 1);
}

// Typed without a notification, so only the timer sees it.
TEST_F(CallSettingsDialog, TheTimerClampsTheTraceMaximumAndSplitsTheLogFiles) {
  Open();
  CheckDlgButton(dialog_, IDC_CM_LOG_EACH_DAY, BST_CHECKED);
  CheckDlgButton(dialog_, IDC_CM_LOG_EACH_SESSION, BST_CHECKED);
  // CheckDlgButton sends no notification, so the rules are run by hand here. The dialog is then in
  // a settled state with the day and session boxes ticked before the box per .wav file joins them.
  UpdateCallMeasurementControls(dialog_);
  // Has to hold first, or the check below that this box is disabled would prove no change.
  ASSERT_TRUE(Enabled(dialog_, IDC_CM_PAUSE_OFF));
  SetDlgItemTextA(dialog_, IDC_CM_TRACE_LENGTH, "20000");
  CheckDlgButton(dialog_, IDC_CM_LOG_EACH_WAV, BST_CHECKED);
  // Long enough for the timer to fire; both the clamped number and the changed boxes are its work.
  PumpFor(350);
  EXPECT_EQ(Text(IDC_CM_TRACE_LENGTH), "10000");
  // The label is computed from the clamped maximum: 10000 bins of 5.333 ms, not the 20000 that
  // were typed.
  EXPECT_EQ(Text(IDC_CM_TRACE_DURATION), "bins=53333.3 ms");
  EXPECT_TRUE(Checked(dialog_, IDC_CM_WAV_SAVED));
  EXPECT_FALSE(Checked(dialog_, IDC_CM_LOG_EACH_DAY));
  EXPECT_FALSE(Checked(dialog_, IDC_CM_LOG_EACH_SESSION));
  for (int control : {IDC_CM_WAV_SAVED, IDC_CM_LOG_EACH_DAY, IDC_CM_LOG_EACH_SESSION,
                      IDC_CM_PAUSE_OFF, IDC_CM_GATES_OPEN})
    EXPECT_FALSE(Enabled(dialog_, control)) << control;
  Press(dialog_, IDOK);
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  const uint32_t flags2 = static_cast<uint32_t>(gCallSettings.Flags2);
  EXPECT_TRUE(flags & LOG_PER_FILE);
  // Of the three bits just the one for saving may remain, since a file per recording rules out a
  // file per day or session.
  EXPECT_EQ(flags2 & (F2::ONLY_WHILE_SAVING | F2::LOG_PER_DAY | F2::LOG_PER_SESSION),
            F2::ONLY_WHILE_SAVING);
  EXPECT_EQ(gCallSettings.TraceMaxEntries, 10000);
}

TEST_F(CallSettingsDialog, TheBinsLabelFollowsTheTraceMaximumAndTheSeparator) {
  Open();
  Type(IDC_CM_TRACE_LENGTH, "100");
  EXPECT_EQ(Text(IDC_CM_TRACE_DURATION), "bins=533.3 ms");
  Choose(IDC_CM_TRACE_LENGTH, 5);  // "250"
  EXPECT_EQ(Text(IDC_CM_TRACE_DURATION), "bins=1333.3 ms");
  gDecimalSeparator = ',';
  // The same number is typed again because the label is rewritten on a change of the field, and
  // only then picks up the new separator.
  Type(IDC_CM_TRACE_LENGTH, "100");
  EXPECT_EQ(Text(IDC_CM_TRACE_DURATION), "bins=533,3 ms");
}

// The step starts from the text shown: "-60.5" becomes "-59.5" with its fraction kept, and "-85"
// ends at the lower limit -80. An unreadable text falls back to the stored -42, so one step up
// shows "-41".
TEST_F(CallSettingsDialog, TheSpinStepsOneDecibelWithinItsRange) {
  struct Case {
    const char* start;
    int delta;
    const char* shown;
  } cases[] = {
      {"-60", -1, "-59"},   {"-60", 1, "-61"},     {"-80", 1, "-80"},
      {"-10", -1, "-10"},   {"-60.5", -1, "-59.5"}, {"-85", -1, "-80"},
      {"-11", -3, "-10"},   {"abc", -1, "-41"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.delta));
    SetDlgItemTextA(dialog_, IDC_CM_AMPLITUDE_LIMIT, c.start);
    Spin(c.delta);
    EXPECT_EQ(Text(IDC_CM_AMPLITUDE_LIMIT), c.shown);
  }
  EXPECT_EQ(gCallSettings.RejectThreshold, -42.0f) << "the spin alone stores nothing";
  // A click on the upper arrow raises the threshold, on the lower one lowers it.
  HWND spin = GetDlgItem(dialog_, IDC_CM_AMPLITUDE_SPIN);
  RECT area;
  GetClientRect(spin, &area);
  for (bool up : {true, false}) {
    SetDlgItemTextA(dialog_, IDC_CM_AMPLITUDE_LIMIT, "-50");
    // A quarter of the height down lies on the upper arrow, three quarters on the lower one.
    const LPARAM point = MAKELPARAM(area.right / 2, up ? area.bottom / 4 : area.bottom * 3 / 4);
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, point);
    // The release ends the press; while the button counts as held, the control repeats its steps.
    SendMessageA(spin, WM_LBUTTONUP, 0, point);
    EXPECT_EQ(Text(IDC_CM_AMPLITUDE_LIMIT), up ? "-49" : "-51");
  }
  // Two steps up from -20 give -18, which reaches the settings through OK.
  SetDlgItemTextA(dialog_, IDC_CM_AMPLITUDE_LIMIT, "-20");
  Spin(-1);
  Spin(-1);
  Press(dialog_, IDOK);
  EXPECT_EQ(gCallSettings.RejectThreshold, -18.0f);
}

TEST_F(CallSettingsDialog, DefaultButtonsTurnMeasurementsOnAndRefill) {
  struct Case {
    int button;
    uint32_t flags;
  } cases[] = {
      // 0x3189430e and 0x31890038, each with measurements on.
      {IDC_CM_BAT_DEFAULT, 0x3189430eu | MEASUREMENTS_ON},
      {IDC_CM_DEFAULT, 0x31890038u | MEASUREMENTS_ON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Both the settings and the counters are put back, since the button of the previous case has
    // overwritten them at once, without OK.
    SetKnownSettings();
    NumberTheCounters();
    Open();
    Press(dialog_, c.button);
    EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags), c.flags);
    EXPECT_EQ(gCallSettings.Flags2, 0);
    EXPECT_FALSE(Checked(dialog_, IDC_CM_CLASSIFICATION));
    EXPECT_TRUE(Checked(dialog_, IDC_CM_MEASUREMENTS_ON));
    // The interval is measured by the bat defaults and not by the plain ones, so this box tells
    // the two buttons apart.
    EXPECT_EQ(Checked(dialog_, IDC_CM_INTERVAL), c.button == IDC_CM_BAT_DEFAULT);
    EXPECT_EQ(Text(IDC_CM_GROUP_TIME), "1.000");
    EXPECT_EQ(Text(IDC_CM_TRACE_LENGTH), "25");
    EXPECT_EQ(Text(IDC_CM_AMPLITUDE_LIMIT), "-60");
    EXPECT_EQ(Text(IDC_CM_CALL_NUMBERS), "0, 0, 0, 0, 0, 0, 0, 0");
    // Cancel keeps what the button did.
    Press(dialog_, IDCANCEL);
    EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags), c.flags);
  }
}

TEST_F(CallSettingsDialog, CancelKeepsTheOldSettings) {
  const CallSettings before = gCallSettings;
  Open();
  Click(dialog_, IDC_CM_CLASSIFICATION);
  Click(dialog_, IDC_CM_LOG_EACH_WAV);
  Type(IDC_CM_TRACE_LENGTH, "500");
  Type(IDC_CM_MIN_DURATION, "9");
  Type(IDC_CM_MAX_LIST_ENTRIES, "1");
  Choose(IDC_CM_FILE_FORMAT, 0);
  Choose(IDC_CM_SINGLE_CLASS_LIST, 0);
  Spin(-1);
  // Gives the timer time to apply its rules to the boxes just clicked. These changes too must stay
  // in the controls.
  PumpFor(250);
  Press(dialog_, IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &gCallSettings, sizeof before), 0);
}

TEST_F(CallSettingsDialog, ResetZeroesTheCountersShown) {
  Open();
  ASSERT_EQ(Text(IDC_CM_CALL_NUMBERS), "0, 10, 20, 30, 40, 50, 60, 70");
  Press(dialog_, IDC_CM_RESET_COUNTERS);
  for (int label : {IDC_CM_LOG_FILE_NUMBERS, IDC_CM_CALL_NUMBERS, IDC_CM_GROUP_NUMBERS})
    EXPECT_EQ(Text(label), "0, 0, 0, 0, 0, 0, 0, 0") << label;
  // Checks the counters themselves, as the labels alone could show zeros without a reset. No OK is
  // needed for it.
  for (const CallMeasurement& m : gCallMeasurements) {
    EXPECT_EQ(m.LogFileNumber, 0);
    EXPECT_EQ(m.CallNumber, 0);
    EXPECT_EQ(m.GroupNumber, 0);
  }
}

// The class dialog opens over what was typed; afterwards the controls show the settings again.
TEST_F(CallSettingsDialog, DefineCallClassesReadsTheControlsFirstAndRefills) {
  Open();
  Type(IDC_CM_TRACE_LENGTH, "300");
  Type(IDC_CM_MIN_DURATION, "2.5");
  Click(dialog_, IDC_CM_CLASSIFICATION);
  int traceSeenByClasses = 0;
  // The driver has to exist before the button is pressed, because Press returns only after the
  // class dialog has closed. The title ends in the file name of ClassSettingsFile, "bats.cli" in
  // the known settings.
  ModalDriver classes("Call Classification Settings - bats.cli", IDCANCEL,
                      [&](HWND) { traceSeenByClasses = gCallSettings.TraceMaxEntries; });
  Press(dialog_, IDC_CM_DEFINE_CLASSES);
  EXPECT_TRUE(classes.Shown());
  EXPECT_EQ(classes.Trouble(), "");
  // The value was noted while the class dialog was open, which shows that the controls were read
  // before it and not after it.
  EXPECT_EQ(traceSeenByClasses, 300);
  EXPECT_EQ(gCallSettings.TraceMaxEntries, 300);
  EXPECT_FLOAT_EQ(gCallSettings.MinCallDuration, 0.0025f);
  EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags) & CLASSIFY, 0u);
  // "2.5" was typed; the three decimals show that the field was filled again from the settings.
  EXPECT_EQ(Text(IDC_CM_MIN_DURATION), "2.500");
  // A modal dialog disables its owner while it is open, so the settings dialog has to be usable
  // again now.
  EXPECT_TRUE(IsWindowEnabled(dialog_));
}

// Menu command 223 opens the dialog modally; OK stores what was ticked.
TEST_F(CallSettingsDialog, TheMenuCommandOpensTheDialog) {
  // Starting from zero, the GPS bit must be the only one after OK.
  gCallSettings.Flags = 0;
  ModalDriver driver(CAPTION, IDOK, [](HWND dialog) { Click(dialog, IDC_CM_GPS_POSITION); });
  // Returns when the dialog has closed, so the driver has to be set up beforehand.
  EXPECT_TRUE(HandleSettingsCommand(223, nullptr));
  EXPECT_TRUE(driver.Shown());
  EXPECT_EQ(driver.Trouble(), "");
  EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags), GPS_POSITION);
}

// The offline analysis preset opens the dialog over its own settings.
TEST_F(CallSettingsDialog, TheOfflineAnalysisPresetOpensTheDialog) {
  // Noted from inside the driver's callback, because the dialog is gone when the preset call
  // returns.
  bool classification = false, measurements = false;
  ModalDriver driver(CAPTION, IDCANCEL, [&](HWND dialog) {
    classification = Checked(dialog, IDC_CM_CLASSIFICATION);
    measurements = Checked(dialog, IDC_CM_MEASUREMENTS_ON);
  });
  ApplyConfigurationDefaults(&gConfig, PRESET_WEA_OFFLINE_ANALYSIS);
  EXPECT_TRUE(driver.Shown());
  EXPECT_EQ(driver.Trouble(), "");
  EXPECT_TRUE(classification);
  EXPECT_TRUE(measurements);
  // Cancel does not undo the preset: its flags were set before the dialog opened and stay, with
  // classification and measurements on.
  EXPECT_EQ(static_cast<uint32_t>(gCallSettings.Flags), 0x098bfffeu | CLASSIFY | MEASUREMENTS_ON);
}

}  // namespace
