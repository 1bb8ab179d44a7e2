// Dialog 168 from the program's own template in this process: what it shows from the settings,
// its preview lines, what its controls store, what Start and Cancel return, and the numbering
// of a batch start around it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/call_windows.h"
#include "analysis/rat_batch_dialog.h"
#include "engine/log_file.h"
#include "engine/monitoring.h"
#include "engine/platform_hooks.h"
#include "engine/unattended_reports.h"
#include "resources/rat_batch_ids.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"
#include "tests/support/reported_problems.h"
#include "ui/startup.h"

namespace {

constexpr char CAPTION[] = "Batch mode for rat/mice drug testing";

// Channels 1, 3, 6 and 8 active; 3 and 8 have names.
void SetFourActiveChannels() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    gConfig.Active[c] = 0;
    gConfig.Name[c][0] = '\0';
    gConfig.FileNumber[c] = 10 + c;
  }
  for (int c : {0, 2, 5, 7}) gConfig.Active[c] = 1;
  std::snprintf(gConfig.Name[2], sizeof gConfig.Name[2], "cage B");
  std::snprintf(gConfig.Name[7], sizeof gConfig.Name[7], "cage D");
}

class RatBatchDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = std::make_unique<Configuration>(gConfig);
    savedNaming_ = gFileNameSettings;
    savedRatId_ = gFirstRatId;
    gInstance = GetModuleHandleA(nullptr);
    InstallWindowsPlatformHooks();
    SetKnownSettings();
  }
  static void SetKnownSettings() {
    SetFourActiveChannels();
    FileNameSettings& n = gFileNameSettings;
    n.ratbatchmode = 1;
    n.subfolders = 1;
    std::snprintf(n.subfolderprefix, sizeof n.subfolderprefix, "Drug X ");
    n.subfoldernumber = 12;
    n.incsubfolderno = 0;
    n.resettrackfornewsubfolder = 0;
    std::snprintf(n.prefix, sizeof n.prefix, "Rat ");
    n.prefixwithspace = 0;
    gFirstRatId = 21;
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    gConfig = *savedConfig_;
    gFileNameSettings = savedNaming_;
    gFirstRatId = savedRatId_;
  }
  // A modeless copy to look at and work; the modal runs are below.
  void Open() {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_RAT_MICE_BATCH), nullptr,
                                 RatMiceBatchDlgProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  std::vector<std::string> Preview() const {
    std::vector<std::string> lines;
    for (int j = 0; j < 8; ++j) lines.push_back(Text(dialog_, IDC_RB_FILE_NAME_1 + j));
    return lines;
  }
  // Runs the dialog modally; act works it, then button is pressed. Returns its result.
  INT_PTR RunModal(int button, std::function<void(HWND)> act = {}) {
    ModalDriver driver(CAPTION, button, std::move(act));
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_RAT_MICE_BATCH),
                                           nullptr, RatMiceBatchDlgProc, 0);
    EXPECT_TRUE(driver.Trouble().empty()) << driver.Trouble();
    return result;
  }

  HWND dialog_ = nullptr;
  std::unique_ptr<Configuration> savedConfig_;
  FileNameSettings savedNaming_{};
  int32_t savedRatId_ = 0;
};

TEST_F(RatBatchDialog, OpeningShowsTheSettings) {
  for (int subfolders : {1, 0}) {
    gFileNameSettings.subfolders = subfolders;
    gFileNameSettings.incsubfolderno = subfolders;  // the box follows the setting either way
    Open();
    EXPECT_TRUE(Checked(dialog_, IDC_RB_BATCH_MODE));
    EXPECT_EQ(Text(dialog_, IDC_RB_BATCH_NAME), "Drug X ");
    EXPECT_EQ(Text(dialog_, IDC_RB_BATCH_NUMBER), "12");
    EXPECT_EQ(Checked(dialog_, IDC_RB_INCREMENT), subfolders == 1);
    EXPECT_EQ(Text(dialog_, IDC_RB_PREFIX), "Rat ");
    EXPECT_EQ(Text(dialog_, IDC_RB_FIRST_RAT_ID), "21");
    // Without batch subfolders the batch controls are off; the rest always works.
    for (int control : {IDC_RB_BATCH_NAME, IDC_RB_BATCH_NUMBER, IDC_RB_INCREMENT, IDC_RB_RESET_BATCH_NUMBER})
      EXPECT_EQ(Enabled(dialog_, control), subfolders == 1) << control << " subfolders " << subfolders;
    for (int control : {IDC_RB_BATCH_MODE, IDC_RB_PREFIX, IDC_RB_FIRST_RAT_ID, IDC_RB_RESET_RAT_ID, IDC_RB_START,
                        IDC_RB_CANCEL})
      EXPECT_TRUE(Enabled(dialog_, control)) << control;
  }
  gFileNameSettings.ratbatchmode = 0;
  Open();
  EXPECT_FALSE(Checked(dialog_, IDC_RB_BATCH_MODE));
}

TEST_F(RatBatchDialog, PreviewFollowsTheActiveChannelsAndTheTypedRatId) {
  // Stale text in the unused lines must go.
  Open();
  for (int j = 0; j < 8; ++j) SetDlgItemTextA(dialog_, IDC_RB_FILE_NAME_1 + j, "old");
  ShowRatBatchFileNames(dialog_, 4);
  const std::vector<std::string> first = {"Rat 21.wav", "Rat 22.wav (cage B)", "Rat 23.wav", "Rat 24.wav (cage D)",
                                          "", "", "", ""};
  EXPECT_EQ(Preview(), first);

  // Typing an ID stores it and refreshes; text that is no ID leaves both as they were.
  SetDlgItemTextA(dialog_, IDC_RB_FIRST_RAT_ID, "40");
  EXPECT_EQ(gFirstRatId, 40);
  const std::vector<std::string> typed = {"Rat 40.wav", "Rat 41.wav (cage B)", "Rat 42.wav", "Rat 43.wav (cage D)",
                                          "", "", "", ""};
  EXPECT_EQ(Preview(), typed);
  for (const char* bad : {"4x", "", "-2", "1000000000"}) {
    SetDlgItemTextA(dialog_, IDC_RB_FIRST_RAT_ID, bad);
    EXPECT_EQ(gFirstRatId, 40) << bad;
    EXPECT_EQ(Preview(), typed) << bad;
  }

  // The rat ID's Reset gives "1" and refreshes.
  Press(dialog_, IDC_RB_RESET_RAT_ID);
  EXPECT_EQ(Text(dialog_, IDC_RB_FIRST_RAT_ID), "1");
  EXPECT_EQ(gFirstRatId, 1);
  EXPECT_EQ(Preview()[0], "Rat 1.wav");
  EXPECT_EQ(Preview()[3], "Rat 4.wav (cage D)");

  // Eight channels fill every line; a ninth count is no more than eight.
  for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.Active[c] = 1;
  ShowRatBatchFileNames(dialog_, 9);
  EXPECT_EQ(Preview()[7], "Rat 8.wav (cage D)");
  EXPECT_EQ(Preview()[2], "Rat 3.wav (cage B)");
}

TEST_F(RatBatchDialog, ControlsStoreAtOnce) {
  Open();
  // "increment" adds 1 to the batch number field when it is ticked, not when it is cleared.
  Click(dialog_, IDC_RB_INCREMENT);
  EXPECT_EQ(Text(dialog_, IDC_RB_BATCH_NUMBER), "13");
  Click(dialog_, IDC_RB_INCREMENT);
  EXPECT_EQ(Text(dialog_, IDC_RB_BATCH_NUMBER), "13");
  EXPECT_EQ(gFileNameSettings.subfoldernumber, 12);  // only Start stores the number
  Press(dialog_, IDC_RB_RESET_BATCH_NUMBER);
  EXPECT_EQ(Text(dialog_, IDC_RB_BATCH_NUMBER), "1");

  SetDlgItemTextA(dialog_, IDC_RB_BATCH_NAME, "Saline");
  EXPECT_STREQ(gFileNameSettings.subfolderprefix, "Saline");
  // The batch name holds 63 characters and its terminator, whatever is pasted.
  SetDlgItemTextA(dialog_, IDC_RB_BATCH_NAME, std::string(80, 'n').c_str());
  EXPECT_EQ(std::string(gFileNameSettings.subfolderprefix), std::string(63, 'n'));

  Click(dialog_, IDC_RB_BATCH_MODE);
  EXPECT_EQ(gFileNameSettings.ratbatchmode, 0);
  Click(dialog_, IDC_RB_BATCH_MODE);
  EXPECT_EQ(gFileNameSettings.ratbatchmode, 1);
}

TEST_F(RatBatchDialog, StartAndCancelResults) {
  struct Case {
    const char* what;
    int button;
    bool untickBatchMode;
    int withSpace;
    const char* batchNumber;
    INT_PTR result;
    int32_t storedNumber;
    const char* storedPrefix;
    int storedIncrement;
  } cases[] = {
      {"Start", IDC_RB_START, false, 1, " 30 ", 1, 30, "Mouse ", 1},
      {"Start without the blank", IDC_RB_START, false, 0, "31", 1, 31, "Mouse", 1},
      {"Start, number no number", IDC_RB_START, false, 0, "3o", 1, 12, "Mouse", 1},
      {"Start, batch mode cleared", IDC_RB_START, true, 1, "32", 0, 32, "Mouse ", 1},
      {"Cancel", IDC_RB_CANCEL, false, 1, "33", 0, 12, "Rat ", 0},
  };
  for (const Case& c : cases) {
    SetKnownSettings();
    gFileNameSettings.prefixwithspace = c.withSpace;
    const INT_PTR result = RunModal(c.button, [&c](HWND dialog) {
      SetDlgItemTextA(dialog, IDC_RB_PREFIX, "  Mouse  ");
      SetDlgItemTextA(dialog, IDC_RB_BATCH_NUMBER, c.batchNumber);
      CheckDlgButton(dialog, IDC_RB_INCREMENT, BST_CHECKED);
      if (c.untickBatchMode) Click(dialog, IDC_RB_BATCH_MODE);
    });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(gFileNameSettings.subfoldernumber, c.storedNumber) << c.what;
    EXPECT_STREQ(gFileNameSettings.prefix, c.storedPrefix) << c.what;
    EXPECT_EQ(gFileNameSettings.incsubfolderno, c.storedIncrement) << c.what;
  }
}

TEST_F(RatBatchDialog, CloseBoxCancels) {
  // The close box must not act as the batch number's Reset (id 2) and leave the dialog open.
  const INT_PTR result = RunModal(0, [](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); });
  EXPECT_EQ(result, 0);
}

// A start in batch mode: the numbers advance, the dialog shows them, Cancel puts them back.
TEST_F(RatBatchDialog, BatchStartProposesTheNextRatIds) {
  gFileNameSettings.incsubfolderno = 1;
  gFileNameSettings.resettrackfornewsubfolder = 1;
  gFirstRatId = 1;  // the run before had rats 1..4
  std::vector<std::string> shown;
  std::string shownNumber;
  {
    ModalDriver driver(CAPTION, IDC_RB_START, [&](HWND dialog) {
      for (int j = 0; j < 8; ++j) shown.push_back(Text(dialog, IDC_RB_FILE_NAME_1 + j));
      shownNumber = Text(dialog, IDC_RB_BATCH_NUMBER);
    });
    EXPECT_EQ(PrepareRunNumbering(nullptr), 1);
    EXPECT_TRUE(driver.Trouble().empty()) << driver.Trouble();
  }
  const std::vector<std::string> expected = {"Rat 5.wav", "Rat 6.wav (cage B)", "Rat 7.wav", "Rat 8.wav (cage D)",
                                             "", "", "", ""};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(shownNumber, "13");
  EXPECT_EQ(gFirstRatId, 5);
  EXPECT_EQ(gFileNameSettings.subfoldernumber, 13);
  for (int c = 0; c < CHANNEL_COUNT; ++c) EXPECT_EQ(gConfig.FileNumber[c], 0) << c;

  // The next start is cancelled after a new ID was typed: both numbers are as before.
  {
    ModalDriver driver(CAPTION, IDC_RB_CANCEL,
                       [](HWND dialog) { SetDlgItemTextA(dialog, IDC_RB_FIRST_RAT_ID, "77"); });
    EXPECT_EQ(PrepareRunNumbering(nullptr), 0);
    EXPECT_TRUE(driver.Trouble().empty()) << driver.Trouble();
  }
  EXPECT_EQ(gFirstRatId, 5);
  EXPECT_EQ(gFileNameSettings.subfoldernumber, 13);

  // Batch mode cleared in the dialog also cancels and restores.
  {
    ModalDriver driver(CAPTION, IDC_RB_START, [](HWND dialog) { Click(dialog, IDC_RB_BATCH_MODE); });
    EXPECT_EQ(PrepareRunNumbering(nullptr), 0);
    EXPECT_TRUE(driver.Trouble().empty()) << driver.Trouble();
  }
  EXPECT_EQ(gFirstRatId, 5);
  EXPECT_EQ(gFileNameSettings.subfoldernumber, 13);
}

// A start nobody attends asks nothing: the IDs stay those of the last batch, and the status
// window says so, and the LOG with the start's notes.
TEST_F(RatBatchDialog, UnattendedStartAsksForNoAnimals) {
  ReportedProblems reported("rat_batch");
  gFileNameSettings.ratbatchmode = 1;
  gFirstRatId = 21;
  bool shown = false;
  {
    ModalDriver driver(CAPTION, IDC_RB_CANCEL, [&](HWND) { shown = true; }, 1000);
    UnattendedStart watchdog("WATCHDOG");
    EXPECT_EQ(PrepareRunNumbering(nullptr), 1);
  }
  EXPECT_FALSE(shown);
  EXPECT_EQ(gFirstRatId, 21);
  WriteQueuedLogNotes();
  EXPECT_EQ(reported.LogTexts(),
            std::vector<std::string>({"The rat/mice batch dialog was not shown (unattended start): the run keeps the "
                                      "animal IDs of the last batch."}));
  EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>({"WATCHDOG"}));
}

TEST_F(RatBatchDialog, FirstBatchStartAndNumberingOutsideBatchMode) {
  // The program's first start in batch mode begins at rat 1; without "increment" the batch
  // number stays and the file numbers are kept.
  gFirstRatId = 0;
  gFileNameSettings.incsubfolderno = 0;
  gFileNameSettings.resettrackfornewsubfolder = 1;
  std::string firstLine;
  {
    ModalDriver driver(CAPTION, IDC_RB_START,
                       [&](HWND dialog) { firstLine = Text(dialog, IDC_RB_FILE_NAME_1); });
    EXPECT_EQ(PrepareRunNumbering(nullptr), 1);
    EXPECT_TRUE(driver.Trouble().empty()) << driver.Trouble();
  }
  EXPECT_EQ(firstLine, "Rat 1.wav");
  EXPECT_EQ(gFirstRatId, 1);
  EXPECT_EQ(gFileNameSettings.subfoldernumber, 12);
  EXPECT_EQ(gConfig.FileNumber[0], 10);

  // Outside batch mode no dialog shows; subfolders advance the number and reset the tracks.
  gFileNameSettings.ratbatchmode = 0;
  EXPECT_EQ(PrepareRunNumbering(nullptr), 1);
  EXPECT_EQ(gFileNameSettings.subfoldernumber, 13);
  EXPECT_EQ(gConfig.FileNumber[5], 0);
  EXPECT_EQ(gFirstRatId, 1);
}

}  // namespace
