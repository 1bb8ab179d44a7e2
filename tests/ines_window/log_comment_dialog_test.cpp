// The LOG comment dialog: what it shows, what OK stores (the comment, its target, the three
// boxes and the dialog's place), where it opens again, and that Cancel changes nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "legacy/common/text_utils.h"
#include "legacy/engine/log_comment_state.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/log_comment_dialog.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"

namespace {

// Each ModalDriver in these tests is given this caption to name the dialog it works on.
constexpr char kCaption[] = "LOG file comment";

class LogCommentDialogTest : public ::testing::Test {
 protected:
  // The defaults go in before the channels and the comment settings, which then stand on top of
  // them. These are globals that outlive a test, so the ones the tests compare are set again here.
  void SetUp() override {
    InesTestWindow();
    UseFreshConfigurationFolder("log_comment_dialog");
    ApplyConfigurationDefaults(&gConfig);
    // Indexes count from 0, while the dialog's list begins with "all": channel indexes 1 and 6
    // show up as entries 2 and 7.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gConfig.Active[ch] = ch == 1 || ch == 6;
    CopyText(gConfig.Name[1], sizeof gConfig.Name[1], "Roost");
    CopyText(gConfig.Name[6], sizeof gConfig.Name[6], "Meadow");
    CopyText(gCommentText, sizeof gCommentText, "earlier comment");
    // The target counts from 1, with 0 for all channels, so 7 is "Meadow" at index 6.
    gCommentChannel = 7;
    gKeepComment = 0;
    gSaveCommentLabel = 1;
    gCommentTimeStamp = 0;
    gCommentPending = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gCommentLogPending[ch] = gCommentLabelPending[ch] = 0;
    CaughtHelpCalls().clear();
  }
  void TearDown() override { gSaveCommentLabel = 0; }
};

TEST_F(LogCommentDialogTest, ShowsTheChannelsTheTargetAndTheBoxes) {
  struct Case {
    int32_t Keep;
    const char* Shown;
  };
  // gKeepComment decides whether the stored text is offered again: with 0 the field opens empty
  // though gCommentText still holds "earlier comment".
  for (const Case& c : {Case{0, ""}, Case{1, "earlier comment"}}) {
    SCOPED_TRACE(c.Keep);
    gKeepComment = c.Keep;
    std::string text;
    std::vector<std::string> channels;
    int selected = -1;
    // save and stamps start opposite to what is expected, so a callback that did not run cannot
    // pass.
    bool keep = false, save = false, stamps = true;
    // The driver must exist before the dialog is shown, since the modal call returns only once the
    // dialog has closed.
    ModalDriver driver(kCaption, IDCANCEL, [&](HWND dialog) {
      text = Text(dialog, IDC_COMMENT_TEXT);
      channels = Entries(dialog, IDC_COMMENT_CHANNEL);
      selected = Selected(dialog, IDC_COMMENT_CHANNEL);
      keep = Checked(dialog, IDC_COMMENT_KEEP);
      save = Checked(dialog, IDC_COMMENT_SAVE_LABEL);
      stamps = Checked(dialog, IDC_COMMENT_TIME_STAMP);
    });
    ShowLogCommentDialog(InesTestWindow());
    ASSERT_EQ(driver.Trouble(), "");
    EXPECT_EQ(text, c.Shown);
    EXPECT_EQ(channels, (std::vector<std::string>{"all", "-", "Roost", "-", "-", "-", "-", "Meadow", "-"}));
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(keep, c.Keep != 0);
    EXPECT_TRUE(save);
    EXPECT_FALSE(stamps);
  }
}

TEST_F(LogCommentDialogTest, OkStoresTheCommentItsTargetTheBoxesAndThePlace) {
  RECT place{};
  ModalDriver driver(kCaption, IDOK, [&](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, "owl at the box");
    // CB_SETCURSEL sends no CBN_SELCHANGE, so OK has to take the target from the list's own
    // selection.
    SendDlgItemMessageA(dialog, IDC_COMMENT_CHANNEL, CB_SETCURSEL, 2, 0);
    // Each click flips its box: keep goes from 0 to 1, the label box from 1 to 0, the time stamp
    // from 0 to 1.
    Click(dialog, IDC_COMMENT_KEEP);
    Click(dialog, IDC_COMMENT_SAVE_LABEL);
    Click(dialog, IDC_COMMENT_TIME_STAMP);
    // SWP_NOSIZE makes the two zeros count for nothing. The rectangle is read back after the move,
    // so the test compares with where the window really went.
    SetWindowPos(dialog, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(dialog, &place);
  });
  EXPECT_EQ(ShowLogCommentDialog(InesTestWindow()), IDOK);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_STREQ(gCommentText, "owl at the box");
  EXPECT_EQ(gCommentChannel, 2);
  EXPECT_EQ(gKeepComment, 1);
  EXPECT_EQ(gSaveCommentLabel, 0);
  EXPECT_EQ(gCommentTimeStamp, 1);
  EXPECT_EQ(gCommentPending, 1);
  EXPECT_EQ(gCommentLogPending[1], 1) << "channel 2 waits for the comment";
  EXPECT_EQ(gCommentLogPending[6], 0);
  EXPECT_EQ(ProfileValue("Configuration", "x1comment"), std::to_string(place.left));
  EXPECT_EQ(ProfileValue("Configuration", "y1comment"), std::to_string(place.top));

  // The next opening comes back to that place, its size unchanged.
  RECT again{};
  ModalDriver next(kCaption, IDCANCEL, [&](HWND dialog) { GetWindowRect(dialog, &again); });
  ShowLogCommentDialog(InesTestWindow());
  ASSERT_EQ(next.Trouble(), "");
  EXPECT_EQ(again.left, place.left);
  EXPECT_EQ(again.top, place.top);
  EXPECT_EQ(again.right - again.left, place.right - place.left);
}

TEST_F(LogCommentDialogTest, CancelChangesNothingAndHelpOpensItsPage) {
  ModalDriver driver(kCaption, IDCANCEL, [](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, "typed and dropped");
    Click(dialog, IDC_COMMENT_TIME_STAMP);
    // Help leaves the dialog open; the driver then closes it with IDCANCEL.
    Press(dialog, IDC_HELP_BUTTON);
  });
  EXPECT_EQ(ShowLogCommentDialog(InesTestWindow()), IDCANCEL);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_STREQ(gCommentText, "earlier comment") << "the labels of later recordings keep their text";
  EXPECT_EQ(gCommentChannel, 7);
  EXPECT_EQ(gCommentTimeStamp, 0);
  EXPECT_EQ(gCommentPending, 0);
  // The configuration folder is fresh, so a missing key proves that Cancel did not write the
  // dialog's place.
  EXPECT_EQ(ProfileValue("Configuration", "y1comment"), "<missing>");
  ASSERT_EQ(CaughtHelpCalls().size(), 1u);
  EXPECT_EQ(CaughtHelpCalls()[0].Command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(CaughtHelpCalls()[0].Data, 9003u);
}

}  // namespace
