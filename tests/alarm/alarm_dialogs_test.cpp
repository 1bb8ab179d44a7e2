// Dialogs 163 "Daily Alarm Actions", 1902 "Email Error Report" and 1919 "Email signal level
// settings" from the program's own templates, run modally in this process and worked through
// their controls; the programs they start are copies of the fake program.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/device_state.h"
#include "field/daily_alarm.h"
#include "field/field_services.h"
#include "field/field_windows.h"
#include "playback/playback_services.h"
#include "resources/alarm_email_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/alarm/alarm_fixture.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/dialog_layout.h"
#include "tests/support/modal_driver.h"
#include "tests/support/scripted_dialog.h"

namespace {

// A click on the upper or lower arrow of a spin button, as the mouse gives it.
void ClickSpinArrow(HWND dialog, int spin, bool up) {
  // The message goes to the spin control itself, so the point is in its own client coordinates.
  // The height splits into two halves, and a quarter and three quarters of it hit the middle of
  // each. At a height of 20, up clicks at y = 5 and down at y = 15.
  HWND control = GetDlgItem(dialog, spin);
  RECT r;
  GetClientRect(control, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The release has to follow the press: an up-down control repeats its step for as long as the
  // button is held.
  SendMessageA(control, WM_LBUTTONUP, 0, at);
}

// For paths and program names that may hold spaces; quotes already inside the text are not
// escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The tests of dialog 163 share this fixture. They set gDailyAlarm first, let a script work the
// controls, and then look at gDailyAlarm again once the dialog has closed.
class DailyAlarmDialog : public AlarmTest {
 protected:
  // The dialog is modal, so the script has to end it with IDOK or IDCANCEL; without that press
  // this call would not come back. Scripts may capture locals by reference because they run before
  // it returns.
  INT_PTR Run(std::function<void(HWND)> script) {
    return RunScripted(IDD_DAILY_ALARM_ACTIONS, DailyAlarmActionsDlgProc, std::move(script));
  }
};

// Loads a mix of switched-on and switched-off settings and checks that opening the dialog carries
// each to its control, including which controls start out greyed.
TEST_F(DailyAlarmDialog, ShowsTheSettings) {
  DailyAlarmSettings& a = gDailyAlarm;
  a.TestSignal_hour = 7;
  a.TestSignal_min = 5;
  a.TestSignal_autorun = 1;
  a.TestSignal_enable = 0;
  std::snprintf(a.TestSignal_filename, sizeof a.TestSignal_filename, "C:\\signals\\20 kHz.wav");
  a.TestSignal_direct = 1;
  a.TestSignal_button1 = 1;
  a.TestSignal_refsignallevel = 1;
  a.TestSignal_loops = 33;
  a.TestSignal_duration = 20;
  a.TestSignal_refsignalcalibratetrigger = 0;
  // A half is exact in binary, so the text with one decimal has no rounding to hide.
  a.TestSignal_refleveldelta = 3.5f;
  a.TestSignal_refoffdayslimit = 4;
  a.EmailSPL = 1;
  a.LogFile_reset = 0;
  a.LogFile_keepoldfiles = 1;
  a.LogFile_runprogram = 0;
  std::snprintf(a.szLogFileRunProgramName, sizeof a.szLogFileRunProgramName, "mail.exe -s");
  a.MoveFiles = 1;
  std::snprintf(a.MoveFiles_path, sizeof a.MoveFiles_path, "F:\\");
  a.MoveFiles_delete = 0;
  a.MoveFiles_USBpower = 1;
  a.bDeleteOldFiles = 0;
  a.ideleteoldfilesdays = 14;
  Run([](HWND d) {
    EXPECT_EQ(Text(d, IDC_DA_HOUR), "07");
    EXPECT_EQ(Text(d, IDC_DA_MINUTE), "05");
    EXPECT_TRUE(Checked(d, IDC_DA_AUTORUN));
    EXPECT_FALSE(Checked(d, IDC_DA_TEST_SIGNAL));
    EXPECT_EQ(Text(d, IDC_DA_TEST_SIGNAL_NAME), "C:\\signals\\20 kHz.wav");
    EXPECT_TRUE(Checked(d, IDC_DA_FORCE_TRIGGER));
    EXPECT_TRUE(Checked(d, IDC_DA_REFERENCE));
    // After the first entry the counts are a power of two plus one, up to 512 + 1. The stored 33
    // is the sixth entry, hence index 5 below.
    EXPECT_EQ(Entries(d, IDC_DA_LOOPS), (std::vector<std::string>{"1", "3", "5", "9", "17", "33",
                                                                 "65", "129", "257", "513"}));
    EXPECT_EQ(Selected(d, IDC_DA_LOOPS), 5);
    EXPECT_EQ(Text(d, IDC_DA_DURATION), "20");
    // Loops times duration in minutes: 33 x 20 s = 660 s = 11.0 min. The closing bracket belongs
    // to the control's text.
    EXPECT_EQ(Text(d, IDC_DA_TOTAL_TIME), "11.0 min)");
    EXPECT_FALSE(Checked(d, IDC_DA_CALIBRATE_TRIGGER));
    EXPECT_EQ(Text(d, IDC_DA_DELTA), "3.5");
    EXPECT_EQ(Text(d, IDC_DA_OFF_DAYS), "4");
    EXPECT_TRUE(Checked(d, IDC_DA_EMAIL_LEVEL));
    EXPECT_FALSE(Checked(d, IDC_DA_LOG_RESET));
    EXPECT_TRUE(Checked(d, IDC_DA_KEEP_OLD_LOGS));
    EXPECT_FALSE(Checked(d, IDC_DA_RUN_PROGRAM));
    EXPECT_EQ(Text(d, IDC_DA_COMMAND), "mail.exe -s");
    EXPECT_TRUE(Checked(d, IDC_DA_MOVE));
    EXPECT_EQ(Text(d, IDC_DA_DESTINATION), "F:\\");
    EXPECT_FALSE(Checked(d, IDC_DA_MOVE_DELETE));
    EXPECT_FALSE(Checked(d, IDC_DA_DELETE_OLD));
    EXPECT_EQ(Text(d, IDC_DA_DELETE_DAYS), "14");
    // The signal generator and USB power boxes are kept but not shown.
    EXPECT_TRUE(Checked(d, IDC_DA_BUTTON1));
    EXPECT_TRUE(Checked(d, IDC_DA_USB_POWER));
    EXPECT_FALSE(Shown(d, IDC_DA_BUTTON1));
    EXPECT_FALSE(Shown(d, IDC_DA_USB_POWER));
    // What each box enables, as stored.
    EXPECT_FALSE(Enabled(d, IDC_DA_DEVICE));
    // The file name is shown although its box is off; a greyed control still has to display the
    // stored value.
    EXPECT_FALSE(Enabled(d, IDC_DA_TEST_SIGNAL_NAME));
    EXPECT_TRUE(Enabled(d, IDC_DA_DELTA));
    EXPECT_TRUE(Enabled(d, IDC_DA_EMAIL_SETTINGS));
    // Ticked above and yet greyed here: the tick comes from the setting itself, the greying from
    // the log reset box, which is off.
    EXPECT_FALSE(Enabled(d, IDC_DA_KEEP_OLD_LOGS));
    EXPECT_FALSE(Enabled(d, IDC_DA_COMMAND));
    EXPECT_TRUE(Enabled(d, IDC_DA_DESTINATION));
    EXPECT_FALSE(Enabled(d, IDC_DA_DELETE_DAYS));
    Press(d, IDCANCEL);
  });
}

// Two passes over a dialog that starts with its boxes off. The first checks what each box enables,
// the second how boxes switch one another. The first ends with Cancel, so the second begins from
// the same defaults.
TEST_F(DailyAlarmDialog, EachBoxEnablesItsControls) {
  struct Case {
    int Box;
    std::vector<int> Controls;
  };
  // The boxes stay on once clicked, so the order counts. The e-mail box also switches the
  // reference box on; placed before it, it would enable the reference controls too early, and the
  // click on the reference box would then turn them off.
  const Case cases[] = {
      {IDC_DA_TEST_SIGNAL, {IDC_DA_DEVICE, IDC_DA_TEST_SIGNAL_NAME}},
      {IDC_DA_LOG_RESET, {IDC_DA_KEEP_OLD_LOGS}},
      {IDC_DA_RUN_PROGRAM, {IDC_DA_COMMAND}},
      {IDC_DA_MOVE, {IDC_DA_DESTINATION, IDC_DA_MOVE_DELETE}},
      {IDC_DA_DELETE_OLD, {IDC_DA_DELETE_DAYS}},
      {IDC_DA_REFERENCE, {IDC_DA_CALIBRATE_TRIGGER, IDC_DA_DELTA_LABEL, IDC_DA_DELTA,
                          IDC_DA_OFF_DAYS_LABEL, IDC_DA_OFF_DAYS}},
      {IDC_DA_EMAIL_LEVEL, {IDC_DA_EMAIL_SETTINGS}},
  };
  Run([&](HWND d) {  // the defaults: every box off
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Box);
      // Checked before the click as well, so a control that is enabled all the time cannot pass.
      for (int control : c.Controls) EXPECT_FALSE(Enabled(d, control)) << control;
      Click(d, c.Box);
      for (int control : c.Controls) EXPECT_TRUE(Enabled(d, control)) << control;
    }
    Press(d, IDCANCEL);
  });
  Run([&](HWND d) {
    // The e-mail needs the measurement: switching it on switches that on; off leaves it.
    Click(d, IDC_DA_EMAIL_LEVEL);
    EXPECT_TRUE(Checked(d, IDC_DA_REFERENCE));
    EXPECT_TRUE(Enabled(d, IDC_DA_DELTA));
    Click(d, IDC_DA_EMAIL_LEVEL);
    EXPECT_TRUE(Checked(d, IDC_DA_REFERENCE));
    EXPECT_FALSE(Enabled(d, IDC_DA_EMAIL_SETTINGS));
    // The two hidden boxes exclude each other.
    Click(d, IDC_DA_USB_POWER);
    // Each click switches one box on while the other is on, so both directions of the exclusion
    // are covered.
    Click(d, IDC_DA_BUTTON1);
    EXPECT_FALSE(Checked(d, IDC_DA_USB_POWER));
    Click(d, IDC_DA_USB_POWER);
    EXPECT_FALSE(Checked(d, IDC_DA_BUTTON1));
    Press(d, IDCANCEL);
  });
}

// Three runs on the same settings: the first stores altered or limited input, the second starts
// from what the first stored, and the third changes fields and cancels.
TEST_F(DailyAlarmDialog, OkStoresEveryControlAndCancelNone) {
  // Starts at 0 so that the 1 expected after OK can come only from the dialog.
  gTrgCalTakeMax = 0;
  // Longer than the 8191 characters that OK keeps, to show that the line is cut and not refused.
  const std::string command(8500, 'c');
  Run([&](HWND d) {
    Type(d, IDC_DA_HOUR, "19");
    Type(d, IDC_DA_MINUTE, "75");  // out of range: 0
    Click(d, IDC_DA_AUTORUN);
    Click(d, IDC_DA_TEST_SIGNAL);
    Type(d, IDC_DA_TEST_SIGNAL_NAME, "E:\\tones\\5 kHz.wav");
    Click(d, IDC_DA_FORCE_TRIGGER);
    Click(d, IDC_DA_REFERENCE);
    Type(d, IDC_DA_LOOPS, "many");  // no number: 1
    Type(d, IDC_DA_DURATION, "45");
    Click(d, IDC_DA_CALIBRATE_TRIGGER);
    Type(d, IDC_DA_DELTA, "-2.5");  // negative: 0
    Type(d, IDC_DA_OFF_DAYS, "5");
    Click(d, IDC_DA_LOG_RESET);
    // This box is on by default, so the click clears it; the box for deleting after the move
    // behaves the same way. Both are therefore expected as 0 below.
    Click(d, IDC_DA_KEEP_OLD_LOGS);
    Click(d, IDC_DA_RUN_PROGRAM);
    Type(d, IDC_DA_COMMAND, command);
    Click(d, IDC_DA_MOVE);
    Type(d, IDC_DA_DESTINATION, "E:\\backup");
    Click(d, IDC_DA_MOVE_DELETE);
    Click(d, IDC_DA_DELETE_OLD);
    Type(d, IDC_DA_DELETE_DAYS, "30");
    Press(d, IDOK);
  });
  const DailyAlarmSettings& a = gDailyAlarm;
  EXPECT_EQ(a.TestSignal_hour, 19);
  EXPECT_EQ(a.TestSignal_min, 0);
  EXPECT_EQ(a.TestSignal_autorun, 1);
  EXPECT_EQ(a.TestSignal_enable, 1);
  EXPECT_STREQ(a.TestSignal_filename, "E:\\tones\\5 kHz.wav");
  EXPECT_EQ(a.TestSignal_direct, 1);
  EXPECT_EQ(a.TestSignal_refsignallevel, 1);
  EXPECT_EQ(gTrgCalTakeMax, 1) << "the measurement takes the maximum level";
  EXPECT_EQ(a.TestSignal_loops, 1);
  EXPECT_EQ(a.TestSignal_duration, 45);
  EXPECT_EQ(a.TestSignal_refsignalcalibratetrigger, 1);
  EXPECT_EQ(a.TestSignal_refleveldelta, 0.0f);
  EXPECT_EQ(a.TestSignal_refoffdayslimit, 5);
  EXPECT_EQ(a.LogFile_reset, 1);
  EXPECT_EQ(a.LogFile_keepoldfiles, 0);
  EXPECT_EQ(a.LogFile_runprogram, 1);
  // The first 8191 of the 8500 characters survive. Comparing whole strings checks the length and
  // the terminator together.
  EXPECT_EQ(std::string(a.szLogFileRunProgramName), command.substr(0, 8191));
  EXPECT_EQ(a.MoveFiles, 1);
  // Typed without a trailing backslash; OK adds one, so that a file name can be appended directly.
  EXPECT_STREQ(a.MoveFiles_path, "E:\\backup\\");
  EXPECT_EQ(a.MoveFiles_delete, 0);
  EXPECT_EQ(a.bDeleteOldFiles, 1);
  EXPECT_EQ(a.ideleteoldfilesdays, 30);

  // A count from the list, the total shown at once; the destination keeps its backslash.
  Run([](HWND d) {
    Type(d, IDC_DA_DURATION, "30");
    // Index 4 is the count 17, so the total becomes 17 x 30 s = 510 s = 8.5 min as soon as the
    // entry is chosen.
    Choose(d, IDC_DA_LOOPS, 4);
    EXPECT_EQ(Text(d, IDC_DA_TOTAL_TIME), "8.5 min)");
    Type(d, IDC_DA_DURATION, "6");
    // Editing the duration alone also refreshes the total: 17 x 6 s = 102 s = 1.7 min.
    EXPECT_EQ(Text(d, IDC_DA_TOTAL_TIME), "1.7 min)");
    Type(d, IDC_DA_DESTINATION, "G:\\");
    Type(d, IDC_DA_DELTA, "1.25");
    Press(d, IDOK);
  });
  EXPECT_EQ(gDailyAlarm.TestSignal_loops, 17);
  EXPECT_EQ(gDailyAlarm.TestSignal_duration, 6);
  // The path already ends in a backslash, and no second one is added.
  EXPECT_STREQ(gDailyAlarm.MoveFiles_path, "G:\\");
  // 1.25 has an exact binary form, so plain equality holds. It also shows that a second decimal is
  // stored.
  EXPECT_EQ(gDailyAlarm.TestSignal_refleveldelta, 1.25f);

  // A full copy taken before the cancelled run, because the dialog works on the global itself.
  const DailyAlarmSettings before = gDailyAlarm;
  Run([](HWND d) {
    Type(d, IDC_DA_HOUR, "11");
    Click(d, IDC_DA_AUTORUN);
    Type(d, IDC_DA_COMMAND, "other.exe");
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(gDailyAlarm.TestSignal_hour, before.TestSignal_hour);
  EXPECT_EQ(gDailyAlarm.TestSignal_autorun, before.TestSignal_autorun);
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, before.szLogFileRunProgramName);
}

// The arrows move the time by one, wrap it, and store it at once: Cancel keeps it.
TEST_F(DailyAlarmDialog, SpinArrowsStoreTheTimeAtOnce) {
  // Both values sit at the edge of their range, so the first click on each spin button has to
  // wrap: 23 up to 00, and 0 down to 59.
  gDailyAlarm.TestSignal_hour = 23;
  gDailyAlarm.TestSignal_min = 0;
  Run([](HWND d) {
    ClickSpinArrow(d, IDC_DA_HOUR_SPIN, true);
    EXPECT_EQ(Text(d, IDC_DA_HOUR), "00");
    EXPECT_EQ(gDailyAlarm.TestSignal_hour, 0);
    ClickSpinArrow(d, IDC_DA_MINUTE_SPIN, false);
    EXPECT_EQ(Text(d, IDC_DA_MINUTE), "59");
    EXPECT_EQ(gDailyAlarm.TestSignal_min, 59);
    ClickSpinArrow(d, IDC_DA_HOUR_SPIN, true);
    ClickSpinArrow(d, IDC_DA_HOUR_SPIN, true);
    // Two more steps up from 00. The minute went back from 0 to 59 in between without borrowing an
    // hour.
    EXPECT_EQ(Text(d, IDC_DA_HOUR), "02");
    ClickSpinArrow(d, IDC_DA_MINUTE_SPIN, true);
    // The minute wraps forward from 59 to 00 and the hour stays at 2, as the checks after the
    // dialog confirm.
    EXPECT_EQ(Text(d, IDC_DA_MINUTE), "00");
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(gDailyAlarm.TestSignal_hour, 2);
  EXPECT_EQ(gDailyAlarm.TestSignal_min, 0);
}

// The sound-card outputs, at most 10; a stored device the computer lacks becomes the first.
TEST_F(DailyAlarmDialog, ListsTheOutputDevicesAndForgetsAMissingOne) {
  const UINT count = waveOutGetNumDevs();
  // Without an output device the list would be empty and the checks on the first entry would mean
  // nothing, so the test stops here.
  ASSERT_GE(count, 1u) << "the rig has a sound sink";
  const UINT listed = count < 10 ? count : 10;
  // Valid indexes run from 0 to count - 1, so this one is past the end: with 2 devices it is 5.
  gDailyAlarm.TestSignal_device = static_cast<uint8_t>(count + 3);
  Run([&](HWND d) {
    ASSERT_EQ(Count(d, IDC_DA_DEVICE), static_cast<int>(listed));
    for (UINT i = 0; i < listed; ++i) {
      WAVEOUTCAPSA caps{};
      waveOutGetDevCapsA(i, &caps, sizeof caps);
      char version[32];
      // The high byte of the driver version is the major number and the low byte the minor, each
      // printed in decimal: 0x0A00 gives " 10.0".
      std::snprintf(version, sizeof version, " %i.%i", (caps.vDriverVersion >> 8) & 0xFF,
                    caps.vDriverVersion & 0xFF);
      // The text counts from 1 while the list index counts from 0, so device 0 reads "1", then its
      // name, then the version.
      EXPECT_EQ(Entry(d, IDC_DA_DEVICE, i), std::to_string(i + 1) + " " + caps.szPname + version);
      // The item data is the device index times 256: the second entry carries 256, not 1.
      EXPECT_EQ(SendDlgItemMessageA(d, IDC_DA_DEVICE, CB_GETITEMDATA, i, 0), static_cast<LRESULT>(i) * 256);
    }
    EXPECT_EQ(Selected(d, IDC_DA_DEVICE), 0);
    Press(d, IDCANCEL);
  });
  // The dialog was cancelled, so the replacement of the missing device does not wait for OK.
  EXPECT_EQ(gDailyAlarm.TestSignal_device, 0);
}

// "Play!" plays the shown file on the chosen device now, without a LOG line, and keeps the
// device; "Run!" starts the edit's line as it stands.
TEST_F(DailyAlarmDialog, PlayAndRunActAtOnce) {
  const std::string tone = root_ + "tone.wav";
  WriteTestWav(tone, 4800);
  gDailyAlarm.TestSignal_device = 0;
  // Differs from the tone typed below, which shows that the file played comes from the edit and
  // not from the stored setting.
  std::snprintf(gDailyAlarm.TestSignal_filename, sizeof gDailyAlarm.TestSignal_filename, "C:\\none.wav");
  // The quoted argument with a space would show any splitting or requoting of the line on its way
  // to the program.
  const std::string line = Quoted(dailyProgram_) + " -now \"a b\"";
  Run([&](HWND d) {
    Click(d, IDC_DA_TEST_SIGNAL);
    Type(d, IDC_DA_TEST_SIGNAL_NAME, tone);
    Choose(d, IDC_DA_DEVICE, 0);
    Press(d, IDC_DA_PLAY);
    // Looked at right after the press, while the dialog is still open: the playback slot already
    // has its source file.
    EXPECT_NE(gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile, nullptr);
    Type(d, IDC_DA_COMMAND, line);
    Press(d, IDC_DA_RUN);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(CountOccurrences(ReadWholeFile(root_ + "playback.log"), tone), 1);
  // The path of the ordinary playback has to stay as it was; playing the test signal must not
  // replace it.
  EXPECT_STREQ(gPlayFilePath, "C:\\songs\\kept.wav");
  EXPECT_EQ(CountOccurrences(LogOf(1), "Test_signal_playback"), 0);
  EXPECT_STREQ(gDailyAlarm.TestSignal_filename, "C:\\none.wav") << "Cancel";
  // The started program is a process of its own, so its log is waited for and not read at once.
  // The line arrives with the program name and quotes unchanged.
  EXPECT_EQ(WaitForFakeProgramLog(dailyProgram_, 1), std::vector<std::string>{line});
}

// The template button writes the status mail line with the program folder, the batch
// subfolder and the base directory, and turns on what the mail needs.
TEST_F(DailyAlarmDialog, TemplateWritesTheStatusMailLine) {
  // Off beforehand, so that the 1 expected after the template button proves the button switched it
  // on.
  gStatusEnabled = 0;
  gFileNameSettings.subfolders = 1;
  std::snprintf(gFileNameSettings.subfolderprefix, sizeof gFileNameSettings.subfolderprefix, "night");
  gFileNameSettings.subfolderdigits = 3;
  // Prefix, then the number padded to the set digits: "night" with 7 in 3 digits gives the folder
  // night007 in the expected path.
  gFileNameSettings.subfoldernumber = 7;
  const std::string expected =
      Quoted(programFolder_ + "Thirdparty\\SwithMail.exe") +
      " -s -from <FROM> -to <TO> -sub \"TOLVANE Status 001\" -Server <SMPTSERVER> -Port 587 "
      "-SSL true -u <USERNAME> -pass <PASSWORD> -a " +
      Quoted(base_ + "night007\\files_recent.log") + " -btxt " + Quoted(base_ + "status.txt") +
      " -test";
  Run([&](HWND d) {
    Press(d, IDC_DA_TEMPLATE);
    EXPECT_EQ(Text(d, IDC_DA_COMMAND), expected);
    EXPECT_TRUE(Checked(d, IDC_DA_LOG_RESET));
    EXPECT_TRUE(Checked(d, IDC_DA_RUN_PROGRAM));
    EXPECT_TRUE(Enabled(d, IDC_DA_COMMAND));
    EXPECT_EQ(gStatusEnabled, 1);
    // What the mailer receives from "Run!".
    Press(d, IDC_DA_RUN);
    // "Run!" has already taken the line from the edit; OK is what stores it in the settings.
    Press(d, IDOK);
  });
  EXPECT_EQ(WaitForFakeProgramLog(mailer_, 1), std::vector<std::string>{expected});
  EXPECT_STREQ(gDailyAlarm.szLogFileRunProgramName, expected.c_str());
}

// "Default!" shows the defaults and leaves the command line; "Settings..." opens dialog 1919.
TEST_F(DailyAlarmDialog, DefaultAndSettings) {
  // Values away from the defaults, so that the checks after "Default!" cannot pass by what was
  // there before.
  gDailyAlarm.TestSignal_hour = 15;
  gDailyAlarm.TestSignal_loops = 65;
  gDailyAlarm.bDeleteOldFiles = 1;
  gDailyAlarm.EmailSPL = 1;
  gAlarmDoneThisMinute = 1;
  gAlarmRunRequested = 1;                 // "Test run now!" pressed before
  gDailyAlarm.ErrorReport_runprogram = 1;  // not one of the dialog's settings
  std::snprintf(gDailyAlarm.szLogFileRunProgramName, sizeof gDailyAlarm.szLogFileRunProgramName, "keep.exe");
  Run([](HWND d) {
    {
      // The driver has to exist before the press, because the inner dialog is modal and runs its
      // own message loop. It finds the window by its title and closes it with Cancel; the block
      // ends its life before the script goes on.
      ModalDriver settings("Email signal level settings", IDCANCEL);
      Press(d, IDC_DA_EMAIL_SETTINGS);
      EXPECT_TRUE(settings.Shown());
      EXPECT_EQ(settings.Trouble(), "");
    }
    Press(d, IDC_DA_DEFAULT);
    EXPECT_EQ(Text(d, IDC_DA_HOUR), "06");
    EXPECT_EQ(Text(d, IDC_DA_MINUTE), "00");
    EXPECT_EQ(Selected(d, IDC_DA_LOOPS), 0);
    EXPECT_EQ(Text(d, IDC_DA_DURATION), "60");
    // One loop of 60 s is 1.0 min, so the total follows the defaults and not the 65 loops stored
    // before.
    EXPECT_EQ(Text(d, IDC_DA_TOTAL_TIME), "1.0 min)");
    EXPECT_EQ(Text(d, IDC_DA_DELTA), "3.0");
    EXPECT_EQ(Text(d, IDC_DA_OFF_DAYS), "3");
    EXPECT_EQ(Text(d, IDC_DA_DESTINATION), "D:");
    EXPECT_TRUE(Checked(d, IDC_DA_MOVE_DELETE));
    EXPECT_TRUE(Checked(d, IDC_DA_KEEP_OLD_LOGS));
    EXPECT_FALSE(Checked(d, IDC_DA_DELETE_OLD));
    EXPECT_FALSE(Checked(d, IDC_DA_EMAIL_LEVEL));
    EXPECT_EQ(Text(d, IDC_DA_COMMAND), "keep.exe");
    Press(d, IDCANCEL);
  });
  // Cleared even though the dialog ended with Cancel, while the pending run request and the error
  // report switch below keep their values.
  EXPECT_EQ(gAlarmDoneThisMinute, 0);
  EXPECT_EQ(gAlarmRunRequested, 1);
  EXPECT_EQ(gDailyAlarm.ErrorReport_runprogram, 1);
}

// ---- Dialog 1902 ------------------------------------------------------------------------

// The three dialogs show their controls whole, apart from each other and wide enough for
// their texts, with every box that enables others switched on.
TEST_F(AlarmTest, DialogsShowWholeControls) {
  struct Case {
    int Resource;
    DLGPROC Procedure;
  } cases[] = {
      {IDD_DAILY_ALARM_ACTIONS, DailyAlarmActionsDlgProc},
      {IDD_EMAIL_ERROR_REPORT, EmailErrorReportDlgProc},
      {IDD_EMAIL_SIGNAL_LEVEL, EmailSignalLevelDlgProc},
  };
  DailyAlarmSettings& a = gDailyAlarm;
  // Controls enabled by a box are drawn normally only when the box is on, so the boxes are set in
  // the settings before the dialogs open.
  a.TestSignal_enable = a.TestSignal_refsignallevel = a.EmailSPL = a.LogFile_reset = a.LogFile_runprogram = 1;
  a.MoveFiles = a.bDeleteOldFiles = a.ErrorReport_runprogram = 1;
  for (const Case& c : cases) {
    RunScripted(c.Resource, c.Procedure, [&](HWND d) {
      // Compared with an empty list, not tested for emptiness, so that a failure prints the faults
      // found.
      EXPECT_EQ(FindLayoutFaults(d), std::vector<std::string>()) << "dialog " << c.Resource;
      Press(d, IDCANCEL);
    });
  }
}

// The first run goes from an old command through the template to a test run; the second checks the
// length limit and the switch. The second relies on the first having stored the box as on.
TEST_F(AlarmTest, ErrorReportDialogTemplateAndTestRun) {
  gStatusEnabled = 0;
  gDailyAlarm.ErrorReport_runprogram = 0;
  std::snprintf(gDailyAlarm.szErrorReportProgramName, sizeof gDailyAlarm.szErrorReportProgramName, "old.exe");
  // A started process inherits this environment, so the variable must be set before the test run.
  // It makes the fake mailer log the size of the status file it finds at its start.
  SetEnvironmentVariableA("FAKE_PROGRAM_SHOW_FILE", (base_ + "status.txt").c_str());
  const std::string expected =
      Quoted(programFolder_ + "Thirdparty\\SwithMail.exe") +
      " -s -from \"<FROM>\" -to \"<TO>\" -sub \"TOLVANE Error Report 001\" -Server <SMPTSERVER> "
      "-Port 587 -SSL true -u <USERNAME> -pass <PASSWORD> -btxt " +
      Quoted(base_ + "status.txt") + " -test";
  RunScripted(IDD_EMAIL_ERROR_REPORT, EmailErrorReportDlgProc, [&](HWND d) {
    EXPECT_FALSE(Checked(d, IDC_ER_ENABLE));
    EXPECT_EQ(Text(d, IDC_ER_COMMAND), "old.exe");
    EXPECT_FALSE(Enabled(d, IDC_ER_COMMAND));
    Press(d, IDC_ER_TEMPLATE);
    EXPECT_EQ(Text(d, IDC_ER_COMMAND), expected);
    EXPECT_TRUE(Checked(d, IDC_ER_ENABLE));
    EXPECT_TRUE(Enabled(d, IDC_ER_COMMAND));
    EXPECT_EQ(gStatusEnabled, 1);
    Press(d, IDC_ER_TEST_RUN);  // stores, then reports
    EXPECT_EQ(gDailyAlarm.ErrorReport_runprogram, 1);
    // Cancel does not undo the test run: the command and the switch were already stored when it
    // was pressed.
    Press(d, IDCANCEL);
  });
  EXPECT_STREQ(gDailyAlarm.szErrorReportProgramName, expected.c_str());
  // One start gives two log lines: the command line first, then the status file with its size.
  const std::vector<std::string> starts = WaitForFakeProgramLog(mailer_, 2);
  // Stops the test here when a line is missing, because both are indexed below.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], expected);
  const std::string status = ReadWholeFile(base_ + "status.txt");
  EXPECT_NE(status.find("errors"), std::string::npos) << status;
  // The size the mailer saw equals the size of the finished file, so the report was complete
  // before the process began.
  EXPECT_EQ(starts[1], base_ + "status.txt: " + std::to_string(status.size()) + " bytes")
      << "written before the mailer started";

  // OK keeps at most 6143 characters; the box switches the edit.
  const std::string longLine(7000, 'e');
  RunScripted(IDD_EMAIL_ERROR_REPORT, EmailErrorReportDlgProc, [&](HWND d) {
    // Typed before the box is clicked, because that click switches the box off and greys the edit.
    Type(d, IDC_ER_COMMAND, longLine);
    Click(d, IDC_ER_ENABLE);
    EXPECT_FALSE(Enabled(d, IDC_ER_COMMAND));
    Press(d, IDOK);
  });
  EXPECT_EQ(gDailyAlarm.ErrorReport_runprogram, 0);
  // The first 6143 of the 7000 characters are kept, and they are stored although the report itself
  // is now switched off.
  EXPECT_EQ(std::string(gDailyAlarm.szErrorReportProgramName), longLine.substr(0, 6143));
}

// ---- Dialog 1919 ------------------------------------------------------------------------

TEST_F(AlarmTest, SignalLevelDialogTemplateRunAndThresholds) {
  gStatusEnabled = 0;
  // The two fractions fall on either side of a half, so the display shows rounding to the nearest
  // whole: -40.4 gives -40 and -60.6 gives -61, where cutting off would give -60.
  gDailyAlarm.EmailSPL_lowsignalthreshold = -40.4f;
  gDailyAlarm.EmailSPL_nosignalthreshold = -60.6f;
  std::snprintf(gDailyAlarm.szEmailSPLProgramName, sizeof gDailyAlarm.szEmailSPLProgramName, "level.exe");
  const std::string expected =
      Quoted(programFolder_ + "Thirdparty\\SwithMail.exe") +
      " -s -from <FROM> -to <TO> -sub \"ID signal level: [signal_level]\" -Server <SMPTSERVER> "
      "-Port 587 -SSL true -u <USERNAME> -pass <PASSWORD> -test";
  RunScripted(IDD_EMAIL_SIGNAL_LEVEL, EmailSignalLevelDlgProc, [&](HWND d) {
    EXPECT_EQ(Text(d, IDC_SL_COMMAND), "level.exe");
    EXPECT_EQ(Text(d, IDC_SL_LOW_THRESHOLD), "-40");
    EXPECT_EQ(Text(d, IDC_SL_NO_THRESHOLD), "-61");
    Press(d, IDC_SL_TEMPLATE);
    EXPECT_EQ(Text(d, IDC_SL_COMMAND), expected);
    EXPECT_EQ(gStatusEnabled, 1);
    Press(d, IDC_SL_RUN);  // the placeholder stays
    Type(d, IDC_SL_LOW_THRESHOLD, "-35.5");
    Type(d, IDC_SL_NO_THRESHOLD, "none");  // no number: kept
    Press(d, IDOK);
  });
  // The mailer receives [signal_level] as plain text, since "Run!" starts the line without putting
  // a level in.
  EXPECT_EQ(WaitForFakeProgramLog(mailer_, 1), std::vector<std::string>{expected});
  EXPECT_STREQ(gDailyAlarm.szEmailSPLProgramName, expected.c_str());
  // Shown as whole numbers but stored with the typed fraction; -35.5 is exact in binary, so
  // equality is enough.
  EXPECT_EQ(gDailyAlarm.EmailSPL_lowsignalthreshold, -35.5f);
  // The text without a number leaves the old threshold with its full fraction, not the rounded -61
  // that was on display.
  EXPECT_EQ(gDailyAlarm.EmailSPL_nosignalthreshold, -60.6f);

  // Both a text and a number are changed before Cancel, and the values stored by the first run
  // have to survive.
  RunScripted(IDD_EMAIL_SIGNAL_LEVEL, EmailSignalLevelDlgProc, [&](HWND d) {
    Type(d, IDC_SL_COMMAND, "changed.exe");
    Type(d, IDC_SL_LOW_THRESHOLD, "-1");
    Press(d, IDCANCEL);
  });
  EXPECT_STREQ(gDailyAlarm.szEmailSPLProgramName, expected.c_str());
  EXPECT_EQ(gDailyAlarm.EmailSPL_lowsignalthreshold, -35.5f);
}

}  // namespace
