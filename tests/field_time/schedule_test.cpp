// The "Time Interval Definition" (107) and "Shut Down / Sleep Time" (152) dialogs run modally
// from the program's templates and driven with messages, and the schedule's actions against the
// recording power layer: what is requested, with which texts and times, and what is shown.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/ticks.h"
#include "common/ui_hooks.h"
#include "engine/block_road_state.h"
#include "field/field_windows.h"
#include "field/power_actions.h"
#include "field/shutdown_rules.h"
#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "resources/time_interval_ids.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/program_title.h"
#include "settings/settings_blocks.h"
#include "tests/support/caught_boxes.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/dialog_layout.h"
#include "tests/support/kept_globals.h"
#include "tests/support/modal_driver.h"
#include "tests/support/reported_problems.h"
#include "tests/support/scripted_dialog.h"
#include "tests/support/test_clock.h"
#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "ui/housekeeping.h"
#include "ui/main_window_handlers.h"
#include "ui/startup.h"
#include "ui/tick_tasks.h"
#include "ui/timers.h"
#include "ui/ui_hooks_install.h"

namespace {

// Marks a field of an interval row that is not set. The dialog shows it as an empty edit. Zero
// could not serve, because 0 is a valid hour and a valid minute.
constexpr int32_t NONE = -1;
// Stored form of a time relative to sunrise or sunset: the signed offset is shifted by 10000, so
// Offset(-1) is 9999 and Offset(30) is 10030. Negative offsets therefore stay clear of NONE, and
// no offset of this size can be mistaken for a clock value.
int32_t Offset(int value) { return 10000 + value; }

// ---- Reading the time interval dialog -----------------------------------------------------

int Height(HWND window) {
  // Window rectangle with frame and caption. The tests compare it before and after a format
  // change, so just the difference between two heights counts.
  RECT r{};
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}
// The six edits of a row have consecutive ids in the order day, hour, minute from, then day, hour,
// minute to, and the rows follow each other without a gap. Field(2, 3), the "day to" of the third
// row, is the first id plus 15.
int Field(int row, int field) { return IDC_TI_FIRST_FIELD + 6 * row + field; }
std::vector<std::string> RowTexts(HWND dialog, int row) {
  std::vector<std::string> texts;
  for (int f = 0; f < 6; ++f) texts.push_back(Text(dialog, Field(row, f)));
  return texts;
}
// Flattens a row to a vector so that one EXPECT_EQ compares all seven members and prints both
// sides when they differ. The expected row can be written as a braced list in the same member
// order, with Enable first.
std::vector<int32_t> Fields(const TimeIntervalRow& r) {
  return {r.Enable, r.DayFrom, r.HourFrom, r.MinuteFrom, r.DayTo, r.HourTo, r.MinuteTo};
}

// Common start for the schedule tests: empty time programs, clock times on both sides, a fixed
// place and a fixed moment. Derived fixtures call this SetUp first and then overwrite what they
// need.
class ScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the assignments below, so that the values noted are those from before the
    // test. gUiHooks is among them, which is why the hooks are installed after this call.
    kept_.Keep(gTimeIntervalTable, gTimeProgramSpans, gTimeTableLocation, gShutdown, gShutdownSchedule,
               gSuspendPending, gResumeRestartTick, gFileNameSettings, gLastTrackResetHour, gProgramTitle,
               gUiHooks);
    InstallUiHooks();
    savedInstance_ = gInstance;
    // The dialog templates are resources of the running executable, so the instance used to load
    // them must be the test's own module.
    gInstance = GetModuleHandleA(nullptr);
    // Registers the up-down window class. A dialog whose template holds a control of an
    // unregistered class is not created at all.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    // Empties each row of every program: not enabled and no field set. A test can then expect this
    // same empty row for whatever it did not touch.
    for (auto& rows : gTimeIntervalTable)
      for (TimeIntervalRow& row : rows) row = {0, NONE, NONE, NONE, NONE, NONE, NONE};
    for (auto& spans : gTimeProgramSpans) spans[0] = spans[1] = TIME_ABSOLUTE;
    // Place, zone offset and date are fixed together, because the tests compute the expected sun
    // times through ComputeSunriseSunset and compare them with the dialog's own text.
    gTimeTableLocation = {50.1f, 8.7f};
    clock_.UseOffset(120);
    clock_.SetLocal(2026, 6, 14, 12, 0);
    // Starts an empty record, so no request from an earlier test is counted. Tests with several
    // scenarios call it again between them for the same reason.
    UseRecordedPowerActions(nullptr);
    // The refusal box after a manual sleep uses this title as its caption, while the question
    // before it has a fixed one. The differing text lets FailuresSwitchTheScheduleOffAndSaySo tell
    // the two apart.
    lstrcpyA(gProgramTitle, "Quorvel-TOLVANE test");
  }
  // Puts back the instance handle and empties the power record. Derived fixtures run this last,
  // after their own cleanup.
  void TearDown() override {
    UseRecordedPowerActions(nullptr);
    gInstance = savedInstance_;
  }

  KeptGlobals kept_;
  TestClock clock_;
  HINSTANCE savedInstance_ = nullptr;
};

// ---- Time Interval Definition --------------------------------------------------------

TEST_F(ScheduleTest, TimeIntervalDialogShowsTheProgram) {
  // The first index is the row and the second the program, counted from 0, so column 2 is the
  // "time program 3" of the caption. This row holds clock times without days.
  gTimeIntervalTable[0][2] = {1, NONE, 8, 0, NONE, 9, 30};
  // A row that is not enabled still shows its times. The offsets cover a negative hour, a positive
  // hour and zero minutes.
  gTimeIntervalTable[3][2] = {0, 5, Offset(-1), Offset(30), 25, Offset(2), Offset(0)};
  // Minutes without hours: the dialog shows the stored row as it is and does not complete or drop
  // half-set times on opening.
  gTimeIntervalTable[6][2] = {1, NONE, NONE, 15, NONE, NONE, 45};
  gTimeProgramSpans[2][0] = TIME_REL_SUNRISE;
  gTimeProgramSpans[2][1] = TIME_REL_SUNSET;
  gTimeTableLocation = {50.125f, 8.0f};
  // Selector 1 gives sunrise and 2 sunset, in minutes since midnight: 305 would read "05:05". They
  // are computed after the location is set, since the dialog works from that same location.
  const int sunrise = ComputeSunriseSunset(1), sunset = ComputeSunriseSunset(2);
  char rise[32], set[32];
  std::snprintf(rise, sizeof rise, "sunrise: %02d:%02d", sunrise / 60, sunrise % 60);
  std::snprintf(set, sizeof set, "sunset: %02d:%02d", sunset / 60, sunset % 60);
  RunScripted(IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, [&](HWND dialog) {
    EXPECT_EQ(Caption(dialog), "Time Interval Definition (time program 3)");
    const std::vector<std::string> formats = {"absolute time", "rel. to sunrise", "rel. to sunset"};
    EXPECT_EQ(Entries(dialog, IDC_TI_START_FORMAT), formats);
    EXPECT_EQ(Entries(dialog, IDC_TI_END_FORMAT), formats);
    EXPECT_EQ(Selected(dialog, IDC_TI_START_FORMAT), 1);
    EXPECT_EQ(Selected(dialog, IDC_TI_END_FORMAT), 2);
    // 50.125 has an exact binary form, so the text is not blurred by float rounding. The whole
    // number 8 is shown without decimals.
    EXPECT_EQ(Text(dialog, IDC_TI_LATITUDE), "50.125");
    EXPECT_EQ(Text(dialog, IDC_TI_LONGITUDE), "8");
    EXPECT_EQ(RowTexts(dialog, 0), std::vector<std::string>({"", "08", "00", "", "09", "30"}));
    // The sign belongs to the hour: Offset(-1) with Offset(30) reads "-1" and "30", and a positive
    // hour gets an explicit "+". Day numbers stay plain with two digits.
    EXPECT_EQ(RowTexts(dialog, 3), std::vector<std::string>({"05", "-1", "30", "25", "+2", "00"}));
    EXPECT_EQ(RowTexts(dialog, 6), std::vector<std::string>({"", "", "15", "", "", "45"}));
    EXPECT_EQ(RowTexts(dialog, 5), std::vector<std::string>(6, ""));
    EXPECT_TRUE(Checked(dialog, IDC_TI_FIRST_ENABLE));
    EXPECT_FALSE(Checked(dialog, IDC_TI_FIRST_ENABLE + 3));
    EXPECT_TRUE(Checked(dialog, IDC_TI_FIRST_ENABLE + 6));
    EXPECT_EQ(Text(dialog, IDC_TI_START_SUN), rise);
    EXPECT_EQ(Text(dialog, IDC_TI_END_SUN), set);
    Press(dialog, IDCANCEL);
  }, 2);
  // Opening and cancelling leaves the program and the location as they were.
  EXPECT_EQ(Fields(gTimeIntervalTable[3][2]), Fields({0, 5, Offset(-1), Offset(30), 25, Offset(2), Offset(0)}));
  EXPECT_FLOAT_EQ(gTimeTableLocation.Latitude, 50.125f);
}

TEST_F(ScheduleTest, TimeIntervalDialogOkStoresWhatWasTypedAndCancelDoesNot) {
  gTimeIntervalTable[0][5] = {1, NONE, 8, 0, NONE, 9, 0};
  auto typeRows = [](HWND dialog) {
    // Day 10 to 20, from 08:05 until hour 99 with no minute. The 99 is beyond the range and is
    // stored as 23; the lone minute 5 has no partner, so neither minute survives as typed.
    for (int f = 0; f < 6; ++f) Type(dialog, Field(1, f), std::vector<std::string>{"10", "08", "5", "20", "99", ""}[f]);
    // One box goes on and the other goes off, so the test covers both directions of the enable
    // flag.
    Click(dialog, IDC_TI_FIRST_ENABLE + 1);
    Click(dialog, IDC_TI_FIRST_ENABLE);
  };
  RunScripted(IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, [&](HWND dialog) {
    typeRows(dialog);
    Press(dialog, IDCANCEL);
  }, 5);
  // The first run changed the edits of row 1 and both boxes, yet both rows are still as they were
  // before the dialog opened.
  EXPECT_EQ(Fields(gTimeIntervalTable[0][5]), Fields({1, NONE, 8, 0, NONE, 9, 0}));
  EXPECT_EQ(Fields(gTimeIntervalTable[1][5]), Fields({0, NONE, NONE, NONE, NONE, NONE, NONE}));

  // The same edits again in a newly opened dialog, which is filled from the unchanged table. The
  // button is the one difference between the two runs.
  const INT_PTR result = RunScripted(IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, [&](HWND dialog) {
    typeRows(dialog);
    Press(dialog, IDOK);
  }, 5);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Fields(gTimeIntervalTable[0][5]), Fields({0, NONE, 8, 0, NONE, 9, 0}));
  // The minute from without a minute to is dropped and then filled in as 0.
  EXPECT_EQ(Fields(gTimeIntervalTable[1][5]), Fields({1, 10, 8, 0, 20, 23, 0}));
  EXPECT_EQ(Fields(gTimeIntervalTable[1][4]), Fields({0, NONE, NONE, NONE, NONE, NONE, NONE})) << "another program";
}

// "Update!" stores and shows the stored rows; "Clear" empties the 42 fields, not the boxes; OK
// on a sun-relative side without times puts offset 0 into row 1.
TEST_F(ScheduleTest, TimeIntervalDialogUpdateClearAndSunDefaults) {
  gTimeIntervalTable[2][0] = {1, 3, 22, 0, 9, 6, 0};
  RunScripted(IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, [&](HWND dialog) {
    // The hour from goes out of range, and the next line empties the "day to" while "day from"
    // still holds 3. Update therefore has to limit 99 to 23 and drop the day that lost its
    // partner.
    Type(dialog, Field(2, 1), "99");
    Type(dialog, Field(2, 3), "");
    Press(dialog, IDC_TI_UPDATE);
    // The texts are the stored values read back, not what was typed: the edit that held "99" now
    // shows "23", and the day that was left alone is empty.
    EXPECT_EQ(RowTexts(dialog, 2), std::vector<std::string>({"", "23", "00", "", "06", "00"}));
    EXPECT_EQ(Fields(gTimeIntervalTable[2][0]), Fields({1, NONE, 23, 0, NONE, 6, 0}));
    Press(dialog, IDC_TI_CLEAR);
    for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) EXPECT_EQ(RowTexts(dialog, r), std::vector<std::string>(6, ""));
    EXPECT_TRUE(Checked(dialog, IDC_TI_FIRST_ENABLE + 2));
    // The end side becomes sun-relative while its fields are empty. With no time in any row, OK
    // needs a default there, or the program would have no end to relate to the sun.
    Choose(dialog, IDC_TI_END_FORMAT, TIME_REL_SUNSET);
    Press(dialog, IDOK);
  }, 0);
  // Clear left the box of this row checked, so the row stays enabled although it no longer has any
  // times.
  EXPECT_EQ(Fields(gTimeIntervalTable[2][0]), Fields({1, NONE, NONE, NONE, NONE, NONE, NONE}));
  // The default goes to the end side of the first row alone. The start side keeps its empty fields
  // because it still counts in clock times, and the row is not enabled by it.
  EXPECT_EQ(Fields(gTimeIntervalTable[0][0]), Fields({0, NONE, NONE, NONE, NONE, Offset(0), Offset(0)}));
  EXPECT_EQ(gTimeProgramSpans[0][1], TIME_REL_SUNSET);
  EXPECT_EQ(gTimeProgramSpans[0][0], TIME_ABSOLUTE);
}

// A new reference converts the side's times to the same moments, shows them, the sun time and
// the location part; back to clock time the dialog shrinks again.
TEST_F(ScheduleTest, TimeIntervalDialogFormatChange) {
  gTimeIntervalTable[0][7] = {1, NONE, 5, 0, NONE, 22, 30};
  const int sunrise = ComputeSunriseSunset(1);
  // Negative when the sun rises after five. With sunrise at 06:10, which is 370 minutes, d is -70;
  // with sunrise at 05:20 it is -20.
  const int d = 300 - sunrise;  // 05:00 against today's sunrise
  RunScripted(IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_TI_START_SUN), "");
    const int small = Height(dialog);
    // A "day to" with no "day from". If the change read the edits after converting, or not at all,
    // this text would not pass through the pair check below.
    Type(dialog, Field(0, 3), "12");  // read before the conversion
    Choose(dialog, IDC_TI_START_FORMAT, TIME_REL_SUNRISE);
    EXPECT_EQ(gTimeProgramSpans[7][0], TIME_REL_SUNRISE);
    EXPECT_EQ(gTimeIntervalTable[0][7].DayTo, NONE) << "a day without its pair";
    EXPECT_EQ(gTimeIntervalTable[0][7].HourFrom, Offset(d / 60));
    // C++ division truncates towards zero, so -70 gives hour -1 and remainder -10, stored as
    // minute 10 because the hour carries the sign. For -20 the hour is 0 and cannot carry it, so
    // the minute keeps -20.
    EXPECT_EQ(gTimeIntervalTable[0][7].MinuteFrom, Offset(d / 60 != 0 ? std::abs(d % 60) : d % 60));
    EXPECT_EQ(gTimeIntervalTable[0][7].HourTo, 22) << "the other side stays";
    // An hour part of 0 is shown as "+0", even when the whole offset is negative and the sign sits
    // in the minute.
    EXPECT_EQ(Text(dialog, Field(0, 1)), (d / 60 >= 0 ? "+" : "") + std::to_string(d / 60));
    EXPECT_NE(Text(dialog, IDC_TI_START_SUN).find("sunrise: "), std::string::npos);
    const int large = Height(dialog);
    EXPECT_GT(large, small);
    Choose(dialog, IDC_TI_START_FORMAT, TIME_ABSOLUTE);
    // The way back gives exactly 05:00, since both conversions work in whole minutes against the
    // same sunrise. The end side was not converted in either step.
    EXPECT_EQ(Fields(gTimeIntervalTable[0][7]), Fields({1, NONE, 5, 0, NONE, 22, 30}));
    EXPECT_EQ(RowTexts(dialog, 0), std::vector<std::string>({"", "05", "00", "", "22", "30"}));
    EXPECT_EQ(Height(dialog), small);
    Press(dialog, IDCANCEL);
  }, 7);
  // A format change commits at once: Cancel afterwards keeps it.
  EXPECT_EQ(gTimeProgramSpans[7][0], TIME_ABSOLUTE);
}

// Tells whether a control lies above the lower edge of the dialog. The small size cuts off the
// lower part, and a control there is clipped without losing its visible style, so the style alone
// would not tell.
bool InView(HWND dialog, int control) {
  RECT client{}, r{};
  GetClientRect(dialog, &client);
  // Converts the client rectangle, taken as two points, to screen coordinates, the system in which
  // GetWindowRect reports the control.
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(GetDlgItem(dialog, control), &r);
  return r.bottom <= client.bottom;
}

// In both sizes of the dialog every control it shows is whole, apart from the others and
// wide enough for its text.
TEST_F(ScheduleTest, TimeIntervalDialogShowsWholeControlsInBothSizes) {
  gTimeIntervalTable[0][4] = {1, 12, Offset(-1), Offset(30), 14, Offset(2), Offset(0)};
  // Set before opening, so the dialog starts in its large size with the location part. The change
  // to clock time further down then gives the small size in the same run.
  gTimeProgramSpans[4][0] = TIME_REL_SUNSET;
  RunScripted(IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, [&](HWND dialog) {
    EXPECT_EQ(FindLayoutFaults(dialog), std::vector<std::string>()) << "with the location";
    EXPECT_TRUE(InView(dialog, IDC_TI_LATITUDE));
    Choose(dialog, IDC_TI_START_FORMAT, TIME_ABSOLUTE);
    EXPECT_EQ(FindLayoutFaults(dialog), std::vector<std::string>()) << "clock times only";
    // Checks both sides of the cut: the location edits fall below the edge while the Clear button
    // must stay reachable.
    EXPECT_FALSE(InView(dialog, IDC_TI_LONGITUDE));
    EXPECT_TRUE(InView(dialog, IDC_TI_CLEAR));
    Press(dialog, IDCANCEL);
  }, 4);
}

// The location follows each edit and Cancel keeps it; text that is no number counts as 0.
TEST_F(ScheduleTest, TimeIntervalDialogLocationIsLive) {
  // One sun-relative side is enough for a sun time to be shown, and its text is the visible effect
  // of each edit of the location.
  gTimeProgramSpans[1][1] = TIME_REL_SUNSET;
  RunScripted(IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, [&](HWND dialog) {
    const std::string before = Text(dialog, IDC_TI_END_SUN);
    Type(dialog, IDC_TI_LONGITUDE, "-60.25");
    EXPECT_FLOAT_EQ(gTimeTableLocation.Longitude, -60.25f);
    // Computed after the edit, so it already uses the new longitude. The later check against the
    // old text makes sure that the edit really moved the sunset.
    const int sunset = ComputeSunriseSunset(2);
    char text[32];
    std::snprintf(text, sizeof text, "sunset: %02d:%02d", sunset / 60, sunset % 60);
    EXPECT_EQ(Text(dialog, IDC_TI_END_SUN), text);
    EXPECT_NE(Text(dialog, IDC_TI_END_SUN), before);
    Type(dialog, IDC_TI_LATITUDE, "abc");
    EXPECT_EQ(gTimeTableLocation.Latitude, 0.0f);
    // "nan" is a text that the C library's number parsing accepts. A NaN stored here would fail
    // the comparison, as it equals nothing, and would spread into every sun time computed from it.
    Type(dialog, IDC_TI_LATITUDE, "nan");
    EXPECT_EQ(gTimeTableLocation.Latitude, 0.0f);
    // Typed and then cancelled: the check after the dialog shows that the location is not rolled
    // back, unlike the interval rows.
    Type(dialog, IDC_TI_LATITUDE, "-33.5");
    Press(dialog, IDCANCEL);
  }, 1);
  EXPECT_FLOAT_EQ(gTimeTableLocation.Latitude, -33.5f);
  EXPECT_FLOAT_EQ(gTimeTableLocation.Longitude, -60.25f);
}

// ---- Shut Down / Sleep Time ------------------------------------------------------------

class ShutdownDialogTest : public ScheduleTest {
 protected:
  void SetUp() override {
    ScheduleTest::SetUp();
    // In member order: enabled, mode, from 06:00, until 18:00, not advanced, program index 4.
    // Index 4 is the entry "time program 5".
    gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 4};
  }
  INT_PTR Run(std::function<void(HWND)> script) {
    return RunScripted(IDD_SHUTDOWN_TIME, ShutdownSleepTimeDlgProc, std::move(script));
  }
};

// Sends the dialog the notification an up-down control issues before it changes its position. The
// control itself is not operated, so the new number comes from the dialog's handling alone. A
// negative delta means up.
void Spin(HWND dialog, int spin, int delta) {
  NMUPDOWN change{};
  change.hdr.hwndFrom = GetDlgItem(dialog, spin);
  change.hdr.idFrom = spin;
  change.hdr.code = UDN_DELTAPOS;
  change.iDelta = delta;
  SendMessageA(dialog, WM_NOTIFY, spin, reinterpret_cast<LPARAM>(&change));
}

TEST_F(ShutdownDialogTest, ShowsTheScheduleAndItsModeControls) {
  Run([](HWND dialog) {
    EXPECT_EQ(Caption(dialog), "Shut Down / Sleep Time");
    EXPECT_TRUE(Checked(dialog, IDC_SD_ENABLE));
    EXPECT_EQ(Text(dialog, IDC_SD_FROM_HOUR), "06");
    EXPECT_EQ(Text(dialog, IDC_SD_FROM_MINUTE), "00");
    EXPECT_EQ(Text(dialog, IDC_SD_UNTIL_HOUR), "18");
    EXPECT_EQ(Text(dialog, IDC_SD_UNTIL_MINUTE), "00");
    // The order of the entries matters: the tests select a mode by using its ShutdownMode value as
    // list index, and SLEEP is expected at index 1.
    EXPECT_EQ(Entries(dialog, IDC_SD_MODE),
              std::vector<std::string>({"shutdown", "sleep", "pause", "close TOLVANE"}));
    EXPECT_EQ(Selected(dialog, IDC_SD_MODE), 1);
    std::vector<std::string> programs;
    for (int n = 1; n <= 8; ++n) programs.push_back("time program " + std::to_string(n));
    EXPECT_EQ(Entries(dialog, IDC_SD_TIME_PROGRAM), programs);
    EXPECT_EQ(Selected(dialog, IDC_SD_TIME_PROGRAM), 4);
    // Sleep without "advanced": both time rows, the first labelled "from :".
    EXPECT_TRUE(Shown(dialog, IDC_SD_ADVANCED));
    EXPECT_TRUE(Shown(dialog, IDC_SD_UNTIL_HOUR));
    EXPECT_FALSE(Shown(dialog, IDC_SD_TIME_PROGRAM));
    EXPECT_EQ(Text(dialog, IDC_SD_FROM_LABEL), "from :");
    // "Advanced" swaps the typed times for the program list and its edit button; the two groups
    // are not shown together.
    Click(dialog, IDC_SD_ADVANCED);
    EXPECT_TRUE(Shown(dialog, IDC_SD_TIME_PROGRAM));
    EXPECT_TRUE(Shown(dialog, IDC_SD_TIME_PROGRAM_EDIT));
    EXPECT_FALSE(Shown(dialog, IDC_SD_FROM_HOUR));
    // "Advanced" is still checked here, but a shut-down has a single moment and no end. The box,
    // the program list and the "until" row give way to one time, labelled "at :".
    Choose(dialog, IDC_SD_MODE, ShutdownMode::SHUTDOWN);
    EXPECT_FALSE(Shown(dialog, IDC_SD_ADVANCED));
    EXPECT_FALSE(Shown(dialog, IDC_SD_UNTIL_HOUR));
    EXPECT_TRUE(Shown(dialog, IDC_SD_FROM_HOUR));
    EXPECT_EQ(Text(dialog, IDC_SD_FROM_LABEL), "at :");
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(gShutdown.ShutDown_mode, ShutdownMode::SLEEP) << "Cancel stores no mode";
  EXPECT_EQ(gShutdown.WakeUp_advanced, 0);
}

// Each mode, with and without "advanced", shows its controls whole and apart.
TEST_F(ShutdownDialogTest, EveryModeShowsWholeControls) {
  Run([](HWND dialog) {
    for (int mode : {ShutdownMode::SHUTDOWN, ShutdownMode::SLEEP, ShutdownMode::PAUSE, ShutdownMode::CLOSE})
      for (bool advanced : {false, true}) {
        // CheckDlgButton changes the box without sending a click notification. The mode is
        // therefore chosen after it, so that the dialog arranges its controls with the new state
        // of the box.
        CheckDlgButton(dialog, IDC_SD_ADVANCED, advanced ? BST_CHECKED : BST_UNCHECKED);
        Choose(dialog, IDC_SD_MODE, mode);
        EXPECT_EQ(FindLayoutFaults(dialog), std::vector<std::string>()) << "mode " << mode << ", advanced " << advanced;
      }
    Press(dialog, IDCANCEL);
  });
}

// The spin buttons wrap and store at once, and so does "enable": Cancel keeps both.
TEST_F(ShutdownDialogTest, SpinsAndEnableStoreAtOnce) {
  // The hour starts at its upper end and the minute at its lower end, so one step in each
  // direction crosses the wrap: 23 to 00 and 00 to 59.
  gShutdown.ShutDown_hour = 23;
  gShutdown.WakeUp_min = 0;
  Run([](HWND dialog) {
    Spin(dialog, IDC_SD_FROM_HOUR_SPIN, -1);  // the up arrow
    EXPECT_EQ(Text(dialog, IDC_SD_FROM_HOUR), "00");
    EXPECT_EQ(gShutdown.ShutDown_hour, 0);
    Spin(dialog, IDC_SD_FROM_HOUR_SPIN, -1);
    EXPECT_EQ(gShutdown.ShutDown_hour, 1);
    Spin(dialog, IDC_SD_UNTIL_MINUTE_SPIN, 1);  // the down arrow
    EXPECT_EQ(Text(dialog, IDC_SD_UNTIL_MINUTE), "59");
    EXPECT_EQ(gShutdown.WakeUp_min, 59);
    // The step starts from the text in the edit, not from the stored minute: 30 gives 29, whereas
    // the stored 0 would have wrapped to 59.
    Type(dialog, IDC_SD_FROM_MINUTE, "30");
    Spin(dialog, IDC_SD_FROM_MINUTE_SPIN, 1);
    EXPECT_EQ(gShutdown.ShutDown_min, 29);
    Click(dialog, IDC_SD_ENABLE);
    EXPECT_EQ(gShutdown.ShutDown_enable, 0);
    // Typing alone stores nothing here. The hour is not followed by a spin, so Cancel discards it,
    // while the typed minute above was stored by its spin.
    Type(dialog, IDC_SD_UNTIL_HOUR, "07");
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(gShutdown.ShutDown_hour, 1);
  EXPECT_EQ(gShutdown.ShutDown_min, 29);
  EXPECT_EQ(gShutdown.WakeUp_min, 59);
  EXPECT_EQ(gShutdown.ShutDown_enable, 0);
  EXPECT_EQ(gShutdown.WakeUp_hour, 18) << "typed, not stored by Cancel";
}

TEST_F(ShutdownDialogTest, OkStoresTimesModeAdvancedAndProgram) {
  Run([](HWND dialog) {
    Type(dialog, IDC_SD_FROM_HOUR, "7");
    Type(dialog, IDC_SD_FROM_MINUTE, "45");
    // An hour out of range becomes 0 in this dialog, where the interval dialog limits it to 23.
    Type(dialog, IDC_SD_UNTIL_HOUR, "25");  // out of range: 0
    Type(dialog, IDC_SD_UNTIL_MINUTE, "05");
    Choose(dialog, IDC_SD_MODE, ShutdownMode::PAUSE);
    Click(dialog, IDC_SD_ADVANCED);
    Choose(dialog, IDC_SD_TIME_PROGRAM, 6);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gShutdown.ShutDown_hour, 7);
  EXPECT_EQ(gShutdown.ShutDown_min, 45);
  EXPECT_EQ(gShutdown.WakeUp_hour, 0);
  EXPECT_EQ(gShutdown.WakeUp_min, 5);
  EXPECT_EQ(gShutdown.ShutDown_mode, ShutdownMode::PAUSE);
  EXPECT_EQ(gShutdown.WakeUp_advanced, 1);
  EXPECT_EQ(gShutdown.WakeUp_timeprog, 6);
}

// "Edit..." opens the chosen program's intervals and clears the window state.
TEST_F(ShutdownDialogTest, EditOpensTheChosenTimeProgram) {
  gShutdown.WakeUp_advanced = 1;
  // State 1 stands for a window that is running. Left over after the program was edited, it could
  // make the next check see an end of the window and act on it, as SleepWithATimeProgram does on
  // purpose.
  gShutdownSchedule.WindowState = 1;
  Run([](HWND dialog) {
    Choose(dialog, IDC_SD_TIME_PROGRAM, 2);
    // Must exist before the button is pressed, because the interval dialog is modal: the driver
    // finds it by its caption and closes it with Cancel. Index 2, chosen above, is program 3 in
    // that caption.
    ModalDriver driver("Time Interval Definition (time program 3)", IDCANCEL);
    Press(dialog, IDC_SD_TIME_PROGRAM_EDIT);
    EXPECT_TRUE(driver.Shown());
    EXPECT_EQ(driver.Trouble(), "");
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(gShutdownSchedule.WindowState, 0);
}

// ---- The schedule against the recording power layer ---------------------------------------

class PowerScheduleTest : public ScheduleTest {
 protected:
  void SetUp() override {
    ScheduleTest::SetUp();
    // No window running and nothing done yet. Tests that reuse a minute set this again, since the
    // schedule acts once per minute.
    gShutdownSchedule = {0, -1, 0};
    gSuspendPending = 0;
    // With the boxes caught, a question is answered by the test and does not wait for a click.
    StartCatchingMessageBoxes();
    EnsureWindow();
  }
  // A window of the test again, after a shut-down or close destroyed it.
  void EnsureWindow() {
    if (!IsWindow(window_))
      window_ = CreateWindowA("STATIC", "schedule test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // Several tests end with the window already destroyed, so it must be checked first. The base
    // class is torn down last, in reverse order of SetUp.
    if (IsWindow(window_)) DestroyWindow(window_);
    StopCatchingMessageBoxes();
    ScheduleTest::TearDown();
  }
  // The kinds in the order they were requested. Comparing the whole list checks order and
  // completeness at once: a missing, extra or early request fails.
  std::vector<PowerRequestKind> Kinds() const {
    std::vector<PowerRequestKind> kinds;
    for (int i = 0; i < gRecordedPower.Count; ++i) kinds.push_back(gRecordedPower.Requests[i].Kind);
    return kinds;
  }
  // Searches from the end, so the newest request of the kind is found. The result is a reference
  // into the global record and must be read before the record is restarted. When nothing matches,
  // the failure is noted and a static empty request is returned, because the test continues.
  const PowerRequest& Last(PowerRequestKind kind) const {
    for (int i = gRecordedPower.Count - 1; i >= 0; --i)
      if (gRecordedPower.Requests[i].Kind == kind) return gRecordedPower.Requests[i];
    static PowerRequest none{};
    ADD_FAILURE() << "no request of kind " << kind;
    return none;
  }
  // Taking the boxes also empties the list, so each call reports what was shown since the previous
  // one. A bare call is used to discard boxes before the next step.
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const CaughtBox& box : TakeCaughtMessageBoxes()) texts.push_back(box.Caption + ": " + box.Text);
    return texts;
  }

  HWND window_ = nullptr;
};

TEST_F(PowerScheduleTest, ShutdownAtItsMinuteOnceWithTheMessageAndTimeOut) {
  gShutdown = {1, ShutdownMode::SHUTDOWN, 6, 0, 18, 0, 0, 0};
  // One second before the set time nothing may happen; the following step reaches 06:00:00
  // exactly.
  clock_.SetLocal(2026, 6, 14, 5, 59, 59);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(gRecordedPower.Count, 0);
  clock_.Advance(1);
  CheckShutdownSleepTime(window_, 0);
  // The privilege has to be requested before the shut-down itself. ASSERT is used because the
  // details read next make sense only if the shut-down was recorded.
  ASSERT_EQ(Kinds(), std::vector<PowerRequestKind>({POWER_PRIVILEGE, POWER_SHUTDOWN}));
  const PowerRequest& r = Last(POWER_SHUTDOWN);
  EXPECT_STREQ(r.Text, "Initiated by Quorvel-TOLVANE (command Monitoring > Shutdown / Sleep time...)");
  EXPECT_EQ(r.Seconds, 20);
  EXPECT_EQ(r.Force, 1);
  EXPECT_EQ(r.Reboot, 0);
  EXPECT_FALSE(IsWindow(window_)) << "a shut-down on its way ends the program";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>());
  // Now 06:00:30, still in the minute that has already been handled, so the count must stay at
  // two.
  clock_.Advance(30);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(gRecordedPower.Count, 2) << "once per minute";
}

// At its time the schedule runs with nobody at the machine: a refusal is told in the status
// window and the LOG; after the question of a manual sleep it is a box.
TEST_F(PowerScheduleTest, FailuresSwitchTheScheduleOffAndSaySo) {
  struct Case {
    // A mask with one bit per request kind, so 1u << POWER_SHUTDOWN refuses the shut-down alone. A
    // refused privilege ends the sequence before the shut-down is asked for, which the expected
    // list of requests shows.
    uint32_t Fail;
    std::vector<PowerRequestKind> Requests;
    std::string Text;
  } cases[] = {
      {1u << POWER_SHUTDOWN, {POWER_PRIVILEGE, POWER_SHUTDOWN}, "InitiateSystemShutdown failed!"},
      {1u << POWER_PRIVILEGE, {POWER_PRIVILEGE}, "InitiateSystemShutdown failed! (TOKEN_ADJUST_PRIVILEGES)"},
  };
  for (const Case& c : cases) {
    ReportedProblems reported("shutdown_refused");
    UseRecordedPowerActions(nullptr);
    gRecordedPower.FailWith = c.Fail;
    // Both cases run at the same minute. Without a fresh state the second would be taken as
    // already handled and would request nothing.
    gShutdownSchedule = {0, -1, 0};
    gShutdown = {1, ShutdownMode::SHUTDOWN, 23, 30, 18, 0, 0, 0};
    clock_.SetLocal(2026, 1, 2, 23, 30, 10);
    CheckShutdownSleepTime(window_, 0);
    EXPECT_EQ(Kinds(), c.Requests) << c.Text;
    EXPECT_EQ(gShutdown.ShutDown_enable, 0) << c.Text;
    // A refused shut-down must not end the program: the window stays, and the schedule is switched
    // off so that it does not try again.
    EXPECT_TRUE(IsWindow(window_)) << c.Text;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>());
    EXPECT_EQ(reported.LogTexts(), std::vector<std::string>({c.Text}));
    EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>({"SHUTDOWN"}));
  }
  // Asked and answered Yes, the refused sleep is a box.
  {
    ReportedProblems reported("sleep_refused");
    UseRecordedPowerActions(nullptr);
    gRecordedPower.FailWith = 1u << POWER_PRIVILEGE;
    gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 0};
    gShutdownSchedule = {0, -1, 0};
    // 07:00 lies in the sleeping hours from 06:00 to 18:00 but is not the set minute, so it is the
    // manual call that leads to the question.
    clock_.SetLocal(2026, 6, 14, 7, 0, 0);
    AnswerCaughtMessageBoxesWith(IDYES);
    // The second argument is 1 for the check after the dialog and 0 for the one of a tick. It
    // decides here whether a refusal is shown as a box or goes to the status window and the LOG.
    CheckShutdownSleepTime(window_, 1);
    EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>({POWER_PRIVILEGE}));
    EXPECT_EQ(gShutdown.ShutDown_enable, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(
                              {"Quorvel TOLVANE: Do you want to put the computer to sleep right now?",
                               "Quorvel-TOLVANE test: InitiateSystemShutdown failed! (TOKEN_ADJUST_PRIVILEGES)"}));
    EXPECT_EQ(reported.LogTexts(), std::vector<std::string>());
    EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>());
  }
  // A sleep without the privilege goes no further either.
  UseRecordedPowerActions(nullptr);
  gRecordedPower.FailWith = 1u << POWER_PRIVILEGE;
  gShutdown = {1, ShutdownMode::SLEEP, 23, 30, 18, 0, 0, 0};
  gShutdownSchedule = {0, -1, 0};
  clock_.SetLocal(2026, 1, 2, 23, 30, 10);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>({POWER_PRIVILEGE}));
  EXPECT_EQ(gShutdown.ShutDown_enable, 0);
  BoxTexts();
}

// Sleep at its time: the wake-up timer 30 s before the "until" time (tomorrow when that has
// passed), then the suspend.
TEST_F(PowerScheduleTest, SleepArmsTheWakeUpTimerThenSuspends) {
  gShutdown = {1, ShutdownMode::SLEEP, 6, 15, 18, 0, 0, 0};
  clock_.SetLocal(2026, 6, 14, 6, 15, 3);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>(
                         {POWER_PRIVILEGE, POWER_WAKE_TIMER, POWER_SUSPEND}));
  // For the wake-up timer, Seconds holds the absolute moment of waking, here 17:59:30 local time,
  // and not a delay like the 20 seconds of the shut-down.
  EXPECT_EQ(Last(POWER_WAKE_TIMER).Seconds, TestZoneFromLocal({2026, 6, 14, 17, 59, 30, 0}));
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>());

  UseRecordedPowerActions(nullptr);
  // Sleep at 20:15 until 05:45. That time has passed on 30 June, so the wake-up must fall on the
  // next day, which also crosses the end of the month: 1 July, 05:44:30.
  gShutdown.ShutDown_hour = 20;
  gShutdown.WakeUp_hour = 5;
  gShutdown.WakeUp_min = 45;
  clock_.SetLocal(2026, 6, 30, 20, 15, 40);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(Last(POWER_WAKE_TIMER).Seconds, TestZoneFromLocal({2026, 7, 1, 5, 44, 30, 0}));
}

// With a time program: sleep when it turns off, wake 30 s before it is on again; a program that
// is never on ends the search, which is told, and the computer still sleeps.
TEST_F(PowerScheduleTest, SleepWithATimeProgram) {
  // Advanced with program index 3. The 06:00 and 18:00 are still set but play no part: the sleep
  // comes at 04:00:01 and the wake-up follows the program.
  gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 1, 3};
  // On from 21:10 until 04:00, across midnight. The first check at 03:59 is inside and notes this,
  // which the later check needs to recognise the end.
  gTimeIntervalTable[0][3] = {1, NONE, 21, 10, NONE, 4, 0};
  clock_.SetLocal(2026, 3, 3, 3, 59, 0);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(gRecordedPower.Count, 0);
  clock_.Advance(60);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(gRecordedPower.Count, 0) << "04:00:00 is still inside";
  // The end minute counts as inside at its first second, so the program turns off one second
  // later.
  clock_.Advance(1);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>(
                         {POWER_PRIVILEGE, POWER_WAKE_TIMER, POWER_SUSPEND}));
  // From 04:00:01 in steps of a minute the first moment on is 21:10:01.
  EXPECT_EQ(Last(POWER_WAKE_TIMER).Seconds, TestZoneFromLocal({2026, 3, 3, 21, 9, 31, 0}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>());

  UseRecordedPowerActions(nullptr);
  gTimeIntervalTable[0][3].Enable = 0;
  gTimeIntervalTable[6][3] = {1, NONE, 0, 0, NONE, 23, 59};  // row 7 alone: never on
  // The search must give up by itself when the program is never on. The unsigned difference of two
  // tick counts stays right even if the counter wraps in between.
  const DWORD start = GetTickCount();
  ReportedProblems reported("wake_up_search");
  EXPECT_EQ(SetWakeUpTimer(window_), 0);
  EXPECT_LT(GetTickCount() - start, 60000u) << "the search ends";
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>());
  EXPECT_EQ(reported.LogTexts(), std::vector<std::string>({"Setting up the wake up timer failed!"}));
  EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>({"WAKEUP"}));
  // Pretends that the program was on at the last check. As it is off now, the next check sees its
  // end and goes to sleep, this time without a timer request, because the search finds no moment.
  gShutdownSchedule.WindowState = 1;
  clock_.Advance(60);
  CheckShutdownSleepTime(window_, 0);
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>({POWER_PRIVILEGE, POWER_SUSPEND}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>());
}

// A failed wake-up timer is told in the status window and the LOG, never in a box: the sleep
// comes right after it, with nobody there to click (monitoring has just been stopped), and the
// computer still goes to sleep.
TEST_F(PowerScheduleTest, WakeUpTimerFailuresAreToldAndTheComputerStillSleeps) {
  struct Case {
    // An unsupported wake-up has a flag of its own instead of a bit for a request kind. The timer
    // then counts as set, with result 1, and the message is still told.
    uint32_t Fail;
    int Result;
    std::vector<std::string> Told;
  } cases[] = {
      {1u << POWER_WAKE_TIMER, 0, {"Setting up the wake up timer failed!"}},
      {POWER_FAIL_WAKE_UNSUPPORTED, 1, {"Setting up the wake up timer failed! (not suppported)"}},
      {0, 1, {}},
  };
  for (const Case& c : cases) {
    const std::string name = c.Told.empty() ? "armed" : c.Told[0];
    ReportedProblems reported("wake_up_" + std::to_string(c.Fail));
    UseRecordedPowerActions(nullptr);
    gRecordedPower.FailWith = c.Fail;
    // Called directly first, to check the result and the message without the rest of the sleep
    // sequence.
    EXPECT_EQ(SetWakeUpTimer(window_), c.Result) << name;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>()) << name;
    EXPECT_EQ(reported.LogTexts(), c.Told) << name;
    EXPECT_EQ(reported.TakeAlerts(), c.Told.empty() ? std::vector<std::string>() : std::vector<std::string>{"WAKEUP"})
        << name;

    // The scheduled sleep at 06:00 goes on to the suspend without waiting.
    UseRecordedPowerActions(nullptr);
    gRecordedPower.FailWith = c.Fail;
    gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 0};
    gShutdownSchedule = {0, -1, 0};
    clock_.SetLocal(2026, 6, 14, 6, 0, 5);
    CheckShutdownSleepTime(window_, 0);
    EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>({POWER_PRIVILEGE, POWER_WAKE_TIMER, POWER_SUSPEND})) << name;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>()) << name;
    // The same ReportedProblems covers the direct call and the scheduled sleep, so each message is
    // expected twice, and none when the timer was armed.
    EXPECT_EQ(reported.LogTexts().size(), 2 * c.Told.size()) << name;
  }
}

// A failed suspend leaves the computer awake: the wake-up timer goes.
TEST_F(PowerScheduleTest, AFailedSuspendCancelsTheWakeUpTimer) {
  gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 0};
  gRecordedPower.FailWith = 1u << POWER_SUSPEND;
  clock_.SetLocal(2026, 6, 14, 6, 0, 0);
  CheckShutdownSleepTime(window_, 0);
  // The timer is armed before the suspend is tried, so a failure must take it back; otherwise it
  // would go off on a computer that never slept.
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>({POWER_PRIVILEGE, POWER_WAKE_TIMER, POWER_SUSPEND,
                                                    POWER_WAKE_TIMER_CANCEL}));
  // A failed suspend leaves the schedule enabled for the next day, unlike a refused privilege,
  // which switches it off.
  EXPECT_EQ(gShutdown.ShutDown_enable, 1);
}

// After the dialog, outside the window, the question; Yes sleeps, No does not.
TEST_F(PowerScheduleTest, AManualSleepAsksFirst) {
  gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 0};
  clock_.SetLocal(2026, 6, 14, 7, 0, 0);
  AnswerCaughtMessageBoxesWith(IDNO);
  CheckShutdownSleepTime(window_, 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(
                            {"Quorvel TOLVANE: Do you want to put the computer to sleep right now?"}));
  // After No there is not even a privilege request: the question comes before the first power
  // action.
  EXPECT_EQ(gRecordedPower.Count, 0);
  // Still the same minute. A manual check asks again, and after Yes the sequence is that of the
  // scheduled sleep.
  AnswerCaughtMessageBoxesWith(IDYES);
  CheckShutdownSleepTime(window_, 1);
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>(
                         {POWER_PRIVILEGE, POWER_WAKE_TIMER, POWER_SUSPEND}));
  EXPECT_EQ(Last(POWER_WAKE_TIMER).Seconds, TestZoneFromLocal({2026, 6, 14, 17, 59, 30, 0}));
  BoxTexts();
  // Inside the window (20:00) nothing is asked.
  clock_.SetLocal(2026, 6, 14, 20, 0, 0);
  CheckShutdownSleepTime(window_, 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>());
}

// A suspend keeps what the scheduled sleep noted and arms the timer in SLEEP mode; the resume
// cancels it and restarts monitoring 30 s later.
TEST_F(PowerScheduleTest, SuspendAndResumeOfTheMainWindow) {
  // Static, so that the lambda below can read it without a capture and still be assigned as a
  // plain tick source.
  static uint64_t ticks = 5000000;
  const TickSource savedTicks = gTickSource;
  gTickSource = [] { return ticks; };
  gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 0};
  // The state a scheduled sleep leaves when it has stopped monitoring. The suspend message must
  // not reset it, because the resume decides by it whether to restart.
  gSuspendPending = 1;
  HandlePowerBroadcast(window_, PBT_APMSUSPEND);
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>({POWER_WAKE_TIMER}));
  EXPECT_EQ(gSuspendPending, 1);
  HandlePowerBroadcast(window_, PBT_APMRESUMEAUTOMATIC);
  EXPECT_EQ(Kinds().back(), POWER_WAKE_TIMER_CANCEL);
  EXPECT_EQ(gSuspendPending, 0);
  // With the test's tick count this is 5030000. The restart is noted as a due tick and carried out
  // later, not during the resume message.
  EXPECT_EQ(gResumeRestartTick, ticks + 30000);
  // Another mode arms nothing at a suspend.
  UseRecordedPowerActions(nullptr);
  gResumeRestartTick = 0;
  gShutdown.ShutDown_mode = ShutdownMode::PAUSE;
  HandlePowerBroadcast(window_, PBT_APMSUSPEND);
  EXPECT_EQ(gRecordedPower.Count, 0);
  // The pending mark was used up by the first resume, and this mode armed nothing, so there is no
  // restart to plan.
  HandlePowerBroadcast(window_, PBT_APMRESUMESUSPEND);
  EXPECT_EQ(gResumeRestartTick, 0u) << "monitoring did not run";
  gTickSource = savedTicks;
}

// A tick that comes while a block is on its road (a nested message loop inside block
// processing) leaves the schedule to the next tick: stopping monitoring there is only queued,
// and the shut-down, sleep or close must not run ahead of it.
TEST_F(PowerScheduleTest, WaitsWhileABlockIsProcessed) {
  struct Case {
    uint8_t Mode;
    int32_t StateBefore, StateAfter;  // PAUSE: monitoring ran, and the window has just ended
    std::vector<PowerRequestKind> Requests;
  } cases[] = {
      {ShutdownMode::SHUTDOWN, 0, 0, {POWER_PRIVILEGE, POWER_SHUTDOWN}},
      {ShutdownMode::SLEEP, 0, 0, {POWER_PRIVILEGE, POWER_WAKE_TIMER, POWER_SUSPEND}},
      {ShutdownMode::PAUSE, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    EnsureWindow();
    UseRecordedPowerActions(nullptr);
    // For PAUSE the window ran from 20:00 until 21:40 and has ended five seconds ago, so the state
    // goes from 1 to 0. The other modes act on the set minute and keep 0.
    gShutdownSchedule = {c.StateBefore, -1, 0};
    gShutdown = {1, c.Mode, 21, 40, 20, 0, 0, 0};
    clock_.SetLocal(2026, 9, 2, 21, 40, 5);
    ASSERT_TRUE(EnterDeviceBlockRoad(0));
    CheckShutdownSleepTime(window_, 0);
    // The values are read while the block is on its road but checked after leaving it, so that the
    // device is released before anything is judged.
    const int inside = gRecordedPower.Count;
    const int32_t stateInside = gShutdownSchedule.WindowState;
    LeaveDeviceBlockRoad(0);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(stateInside, c.StateBefore) << "no edge taken inside the road";
    EXPECT_TRUE(IsWindow(window_));
    // One second later, in the same minute: the tick that was held back must not have used the
    // minute up, or the action would be lost for the day.
    clock_.Advance(1);
    CheckShutdownSleepTime(window_, 0);
    EXPECT_EQ(Kinds(), c.Requests) << "the next tick of the minute acts";
    EXPECT_EQ(gShutdownSchedule.WindowState, c.StateAfter);
  }
  EXPECT_EQ(BoxTexts(), std::vector<std::string>());
}

// A shut-down or close at the alarm minute ends the tick: the daily alarm actions of the same
// minute do not run on the window that is gone.
TEST_F(PowerScheduleTest, AShutDownEndsTheTickBeforeTheAlarmActions) {
  KeptGlobals alarm;
  // Further globals that the alarm part of the tick uses and the common fixture does not keep.
  alarm.Keep(gDailyAlarm, gAlarmDoneThisMinute, gAlarmRunRequested, gPendingLogReset, gPendingMoveFiles,
             gCallStatisticsDate, gStatusEnabled, gConfig.DeviceType);
  for (uint8_t mode : {ShutdownMode::SHUTDOWN, ShutdownMode::CLOSE}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EnsureWindow();
    UseRecordedPowerActions(nullptr);
    gShutdownSchedule = {0, -1, 0};
    gShutdown = {1, mode, 5, 45, 18, 0, 0, 0};
    gStatusEnabled = 0;
    gAlarmDoneThisMinute = gAlarmRunRequested = 0;
    gPendingLogReset = gPendingMoveFiles = 0;
    // The alarm is set to the very minute of the schedule, so both are due in one tick and their
    // order decides the outcome.
    gDailyAlarm.TestSignal_hour = 5;
    gDailyAlarm.TestSignal_min = 45;
    // The daily program (none to start) and the LOG reset behind it: the reset is set pending.
    gDailyAlarm.LogFile_runprogram = 1;
    gDailyAlarm.szLogFileRunProgramName[0] = '\0';
    gDailyAlarm.LogFile_reset = 1;
    clock_.SetLocal(2026, 10, 7, 5, 45, 0);
    // Runs the whole tick and not just the schedule check, because the point is what the tick
    // still does after the window has gone.
    RunEveryTickTasks(window_);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(gAlarmDoneThisMinute, 0) << "the alarm ran after the program ended";
    EXPECT_EQ(gPendingLogReset, 0u);
  }
  // The record is restarted for each case, so what is left here belongs to the last one, the
  // close.
  EXPECT_EQ(Kinds(), std::vector<PowerRequestKind>()) << "close asks for no shut-down";
}

// A start nobody attends (the pause's wake-up, the restart after a resume or after a refused
// sleep, the watchdog's restart) that refuses its settings tells it in the status window and the LOG, with no box; the
// restart after the question of a manual sleep shows the box as a start from the menu does.
TEST_F(PowerScheduleTest, UnattendedStartsTellTheirRefusalWithoutABox) {
  KeptGlobals run;
  run.Keep(gMonitoring, gDeviceCount, gWatchdogEnabled, gWatchdogRestart, gWatchdogTicks);
  // Just the beginning of the message is compared, so the range of sizes that follows is not fixed
  // by this test.
  const std::string refusal = "The FFT size 1000 is not a power of two from ";
  const struct {
    const char* Name;
    const char* Alert;  // nullptr: attended, a box
    std::function<void(HWND)> Start;
  } cases[] = {
      {"pause ends", "WAKEUP",
       [this](HWND window) {
         gShutdown = {1, ShutdownMode::PAUSE, 21, 40, 20, 0, 0, 0};
         gShutdownSchedule = {0, -1, 0};
         clock_.SetLocal(2026, 9, 2, 20, 0, 5);
         CheckShutdownSleepTime(window, 0);
       }},
      {"resume", "WAKEUP",
       [](HWND window) {
         // A tick long past, so the restart is due at once. It is cleared even though the start is
         // refused, otherwise each later housekeeping pass would try again.
         gResumeRestartTick = 1;
         RunHousekeeping(window);
         EXPECT_EQ(gResumeRestartTick, 0u);
       }},
      {"sleep refused", "SHUTDOWN",
       [this](HWND window) {
         gRecordedPower.FailWith = 1u << POWER_SUSPEND;
         gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 0};
         // Monitoring has to run beforehand: the sleep stops it, and the failed suspend then
         // starts it again, which is the start that gets refused.
         gMonitoring = 1;
         clock_.SetLocal(2026, 6, 14, 6, 0, 0);
         CheckShutdownSleepTime(window, 0);
       }},
      {"watchdog", "WATCHDOG",
       [](HWND window) {
         // Switches the schedule off, leaving the watchdog as the cause of the restart. Its
         // counter is one above the limit while monitoring counts as running.
         gShutdown = {};
         gWatchdogEnabled = 1;
         gWatchdogRestart = 0;
         gWatchdogTicks = WATCHDOG_TICK_LIMIT + 1;
         gMonitoring = 1;
         RunEveryTickTasks(window);
         EXPECT_EQ(gWatchdogRestart, 1);
         gWatchdogEnabled = 0;
       }},
      {"asked, then sleep refused", nullptr,
       [this](HWND window) {
         gRecordedPower.FailWith = 1u << POWER_SUSPEND;
         gShutdown = {1, ShutdownMode::SLEEP, 6, 0, 18, 0, 0, 0};
         gMonitoring = 1;
         clock_.SetLocal(2026, 6, 14, 7, 0, 0);
         AnswerCaughtMessageBoxesWith(IDYES);
         CheckShutdownSleepTime(window, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ReportedProblems reported("unattended_start");
    UseRecordedPowerActions(nullptr);
    gShutdownSchedule = {0, -1, 0};
    gDeviceCount = 0;
    gMonitoring = 0;
    // 1000 is not a power of two, so each start is refused because of its settings, whichever way
    // it was triggered.
    gConfig.FftLength = 1000;
    // Runs after the common reset, so a case can still set monitoring or a refused request for
    // itself.
    c.Start(window_);
    EXPECT_EQ(gMonitoring, 0);
    const std::vector<std::string> boxes = BoxTexts();
    const std::vector<std::string> logs = reported.LogTexts();
    // Attended and unattended starts exclude each other: either one LOG entry with its alert and
    // no box, or the question and the refusal as boxes and nothing in the LOG.
    if (c.Alert) {
      EXPECT_EQ(boxes, std::vector<std::string>());
      EXPECT_EQ(logs.size(), 1u);
      if (!logs.empty()) {
        EXPECT_EQ(logs[0].rfind(refusal, 0), 0u) << logs[0];
      }
      EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>({c.Alert}));
    } else {
      EXPECT_EQ(boxes.size(), 2u);
      if (boxes.size() == 2) {
        EXPECT_EQ(boxes[0], "Quorvel TOLVANE: Do you want to put the computer to sleep right now?");
        EXPECT_EQ(boxes[1].rfind("Quorvel TOLVANE: " + refusal, 0), 0u) << boxes[1];
      }
      EXPECT_EQ(logs, std::vector<std::string>());
      EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>());
    }
  }
}

TEST_F(PowerScheduleTest, TrackNumbersAreClearedOnceAtTheirHour) {
  KeptGlobals config;
  config.Keep(gConfig.FileNumber);
  // The setting is the hour plus one, so 4 stands for 03:00.
  gFileNameSettings.reset = 4;  // 03:00
  gLastTrackResetHour = 0;
  auto fill = [] {
    // Each channel gets its own number, channel 7 for example 17, so a number that was left alone
    // can be told from one that was cleared.
    for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.FileNumber[c] = 10 + c;
  };
  fill();
  clock_.SetLocal(2026, 6, 14, 2, 59, 59);
  CheckTrackNumberReset(window_);
  EXPECT_EQ(gConfig.FileNumber[7], 17);
  clock_.Advance(1);
  CheckTrackNumberReset(window_);
  for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_EQ(gConfig.FileNumber[c], 0) << c;
  // Filled again so that a second clearing in the same hour would show; the next check is at
  // 03:30.
  fill();
  clock_.Advance(1800);
  CheckTrackNumberReset(window_);
  EXPECT_EQ(gConfig.FileNumber[3], 13) << "once in the hour";
  // A day later in the same hour, with no check in between. The hour alone is remembered and not
  // the date, so this still counts as done.
  clock_.SetLocal(2026, 6, 15, 3, 0, 20);
  CheckTrackNumberReset(window_);
  EXPECT_EQ(gConfig.FileNumber[3], 13) << "no tick of another hour in between";
  // A check in another hour releases the memory, after which 03:00 on the following day clears the
  // numbers again.
  clock_.SetLocal(2026, 6, 15, 4, 0, 0);
  CheckTrackNumberReset(window_);
  clock_.SetLocal(2026, 6, 16, 3, 0, 0);
  CheckTrackNumberReset(window_);
  EXPECT_EQ(gConfig.FileNumber[3], 0) << "the next day";
}

}  // namespace
