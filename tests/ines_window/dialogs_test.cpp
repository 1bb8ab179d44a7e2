// The dialogs of this part: the Time Interval Definition of one time program (shown values,
// OK, Clear, Cancel, Help) and the About box; and the file dialogs' answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "legacy/common/file_dialogs.h"
#include "legacy/common/program_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/time_program_dialog.h"
#include "legacy/settings/time_programs.h"
#include "legacy/ui/about_box.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"

namespace {

// The title counts from one: the tests open the program with index 2, and the caption reads 3.
constexpr char kTimeCaption[] = "Time Interval Definition (time program 3)";

// Control ids run six to a row without gaps, so row 3, field 1 is the first id plus 19. The field
// order is day, hour and minute of the start, then the same of the end.
int Field(int row, int field) { return IDC_TIME_FIELD_FIRST + 6 * row + field; }

// Fills one row as a user would, in the dialog's controls only; the table stays as it was until OK
// is pressed.
void SetRow(HWND dialog, int row, const char* const texts[6], bool enable) {
  for (int field = 0; field < 6; ++field) SetDlgItemTextA(dialog, Field(row, field), texts[field]);
  CheckDlgButton(dialog, IDC_TIME_ENABLE_FIRST + row, enable ? BST_CHECKED : BST_UNCHECKED);
}

class TimeProgramDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InesTestWindow();
    SetTimeProgramDefaults();
    // Columns are the time programs, so this sets row 3 of index 2 alone: enabled, day 5 at 22:30
    // to day 20 at 06:15. Row 0 keeps its default, which the tests also rely on.
    gTimeIntervalTable[3][2] = {1, 5, 22, 30, 20, 6, 15};
    // The list of caught calls lives as long as the process, so a call left by an earlier test
    // would upset the count in the Help test.
    CaughtHelpCalls().clear();
  }
};

TEST_F(TimeProgramDialogTest, ShowsTheProgramsRows) {
  std::string shown[7][6];
  bool enabled[7] = {};
  // The driver must exist before the dialog is opened, because the opening call gives control back
  // only when the modal dialog has ended. The texts are copied out inside the callback, while the
  // controls still exist.
  ModalDriver driver(kTimeCaption, IDCANCEL, [&](HWND dialog) {
    for (int row = 0; row < 7; ++row) {
      for (int field = 0; field < 6; ++field) shown[row][field] = Text(dialog, Field(row, field));
      enabled[row] = Checked(dialog, IDC_TIME_ENABLE_FIRST + row);
    }
  });
  EditTimeProgram(InesTestWindow(), 2);
  ASSERT_EQ(driver.Trouble(), "");
  // Numbers are shown with two digits, so hour 8 reads "08" and day 5 reads "05". An unset value
  // of -1 shows as an empty field, as both days of row 0 do.
  const std::string first[6] = {"", "08", "00", "", "09", "00"};
  const std::string fourth[6] = {"05", "22", "30", "20", "06", "15"};
  for (int field = 0; field < 6; ++field) {
    EXPECT_EQ(shown[0][field], first[field]) << field;
    EXPECT_EQ(shown[3][field], fourth[field]) << field;
    EXPECT_EQ(shown[6][field], "") << field;
  }
  EXPECT_TRUE(enabled[0]);
  EXPECT_TRUE(enabled[3]);
  EXPECT_FALSE(enabled[1]);
}

TEST_F(TimeProgramDialogTest, OkStoresEveryRowOfTheProgram) {
  // An hour without a minute is taken as the full hour: "7" and "9" are stored as 7:00 and 9:00,
  // with the empty days as -1.
  const char* const hours[6] = {"", "7", "", "", "9", ""};
  // Values that are too large are cut to the highest allowed: days 99 and 40 become 31, hours 25
  // and 24 become 23, minutes 75 and 60 become 59.
  const char* const limits[6] = {"99", "25", "75", "40", "24", "60"};
  // A start without an end is no interval: all six values are stored as -1, even the 08:30 that
  // was typed, while the enable flag stays 1.
  const char* const startOnly[6] = {"", "08", "30", "", "", ""};
  const char* const andRow[6] = {"", "12", "00", "", "13", "05"};
  ModalDriver driver(kTimeCaption, IDOK, [&](HWND dialog) {
    SetRow(dialog, 0, hours, true);
    SetRow(dialog, 1, limits, false);
    SetRow(dialog, 3, startOnly, true);
    SetRow(dialog, 6, andRow, true);
  });
  EditTimeProgram(InesTestWindow(), 2);
  ASSERT_EQ(driver.Trouble(), "");
  // Row 2 was not touched in the dialog and is expected back as it was shown: disabled, with all
  // values -1.
  const struct {
    int Row;
    TimeIntervalRow Expected;
  } cases[] = {
      {0, {1, -1, 7, 0, -1, 9, 0}},      {1, {0, 31, 23, 59, 31, 23, 59}},
      {3, {1, -1, -1, -1, -1, -1, -1}},  {6, {1, -1, 12, 0, -1, 13, 5}},
      {2, {0, -1, -1, -1, -1, -1, -1}},
  };
  // The whole row is compared at once, enable flag included, so one wrong field fails the row.
  for (const auto& c : cases)
    EXPECT_EQ(std::memcmp(&gTimeIntervalTable[c.Row][2], &c.Expected, sizeof c.Expected), 0) << "row " << c.Row;
  // Other programs are left alone.
  EXPECT_EQ(gTimeIntervalTable[0][1].HourFrom, 8);
  EXPECT_EQ(gTimeIntervalTable[3][1].Enable, 0);
}

TEST_F(TimeProgramDialogTest, ClearEmptiesEveryFieldAndKeepsTheBoxes) {
  // Clear works on the controls only; it is the OK pressed afterwards by the driver that brings
  // the empty fields into the table.
  ModalDriver driver(kTimeCaption, IDOK, [](HWND dialog) { Press(dialog, IDC_TIME_CLEAR); });
  EditTimeProgram(InesTestWindow(), 2);
  ASSERT_EQ(driver.Trouble(), "");
  for (int row = 0; row < 7; ++row) {
    const TimeIntervalRow& entry = gTimeIntervalTable[row][2];
    // Rows 0 and 3 were enabled before the dialog opened, by the defaults and by SetUp, and stay
    // so with no times left in them.
    EXPECT_EQ(entry.Enable, row == 0 || row == 3 ? 1 : 0) << row;
    for (int32_t value : {entry.DayFrom, entry.HourFrom, entry.MinuteFrom, entry.DayTo, entry.HourTo, entry.MinuteTo})
      EXPECT_EQ(value, -1) << row;
  }
}

TEST_F(TimeProgramDialogTest, CancelChangesNothingAndHelpOpensItsPage) {
  const char* const changed[6] = {"1", "1", "1", "2", "2", "2"};
  // Every field and the box of row 0 are changed first, so that Cancel has something to discard.
  // Help is pressed while the dialog is still open.
  ModalDriver driver(kTimeCaption, IDCANCEL, [&](HWND dialog) {
    SetRow(dialog, 0, changed, false);
    Press(dialog, IDC_HELP_BUTTON);
  });
  EditTimeProgram(InesTestWindow(), 2);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(gTimeIntervalTable[0][2].HourFrom, 8);
  EXPECT_EQ(gTimeIntervalTable[0][2].Enable, 1);
  ASSERT_EQ(CaughtHelpCalls().size(), 1u);
  EXPECT_EQ(CaughtHelpCalls()[0].Command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(CaughtHelpCalls()[0].Data, 9002u);
}

TEST(AboutBox, DeviceTextsAndOnlyOkEndsIt) {
  InesTestWindow();
  std::string devices, kind;
  bool openAfterCancel = false;
  ModalDriver driver("About Quorvel TOLVANE", IDOK, [&](HWND dialog) {
    devices = Text(dialog, IDC_ABOUT_DEVICES);
    kind = Text(dialog, IDC_ABOUT_VERSION_KIND);
    // The Cancel command is sent straight to the dialog, and SendMessage returns only after it was
    // handled, so the next line sees its full effect. The driver's OK then ends the box.
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    openAfterCancel = IsWindow(dialog) && IsWindowVisible(dialog);
  });
  SendMessageA(InesTestWindow(), WM_COMMAND, IDM_ABOUT, 0);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(devices, "for Audio Interfaces and\nINES Test and Measurement devices");
  EXPECT_EQ(kind, "multi-channel version");
  EXPECT_TRUE(openAfterCancel);
}

TEST(FileDialogs, ChosenFilesAndFoldersReplaceTheBuffer) {
  InesTestWindow();
  const std::filesystem::path folder = UseFreshConfigurationFolder("file_dialogs");
  const std::string wav = (folder / "pip call.wav").string();
  std::ofstream(wav) << "RIFF";
  char path[256] = "";
  {
    ModalDriver driver("Open", IDOK, [&](HWND dialog) { TypeFileName(dialog, wav); });
    EXPECT_TRUE(BrowseForOpenFile(InesTestWindow(), path, sizeof path));
    ASSERT_EQ(driver.Trouble(), "");
    EXPECT_EQ(std::string(path), wav);
  }
  {
    // The path still holds the file chosen in the block before, which shows that a cancelled
    // dialog leaves the buffer alone.
    ModalDriver driver("Open", IDCANCEL);
    EXPECT_FALSE(BrowseForOpenFile(InesTestWindow(), path, sizeof path));
    ASSERT_EQ(driver.Trouble(), "");
    EXPECT_EQ(std::string(path), wav);
  }
  {
    // A folder is chosen by way of a file name: the "-" typed behind the folder is dropped, and
    // the folder comes back without a trailing backslash.
    char chosen[PATH_SIZE] = "C:\\";
    ModalDriver driver("Select Directory", IDOK,
                       [&](HWND dialog) { TypeFileName(dialog, (folder / "-").string()); });
    BrowseForFolder(InesTestWindow(), chosen, sizeof chosen);
    ASSERT_EQ(driver.Trouble(), "");
    EXPECT_EQ(std::string(chosen), folder.string());
  }
  {
    // The buffer starts with another name in the same folder, so the test can tell a replaced name
    // from one merely kept.
    char playlist[PATH_SIZE] = "";
    std::strcpy(playlist, (folder / "old.txt").string().c_str());
    ModalDriver driver("Save As", IDOK,
                       [&](HWND dialog) { TypeFileName(dialog, (folder / "night.txt").string()); });
    EXPECT_TRUE(BrowseForPlaylistSave(InesTestWindow(), playlist, sizeof playlist));
    ASSERT_EQ(driver.Trouble(), "");
    EXPECT_EQ(std::string(playlist), (folder / "night.txt").string());
  }
}

}  // namespace
