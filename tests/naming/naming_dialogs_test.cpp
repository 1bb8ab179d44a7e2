// Dialog 149 and the file-name prompt, driven through their controls (modeless, one thread).
#include <windows.h>

#include <cstring>
#include <string>

#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/wav_recording.h"
#include "resources/resource.h"
#include "settings/block_defaults.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/file_naming_dialog.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"
#include "ui/file_prompt.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"

namespace {

std::string Text(HWND dialog, int control) {
  // Starts empty, so a control that is missing reads as an empty text. Texts beyond 2047
  // characters are cut.
  char text[2048] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}
bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
// IsWindowVisible also asks the parent windows, so it is true only once the dialog itself has been
// shown.
bool Shown(HWND dialog, int control) { return IsWindowVisible(GetDlgItem(dialog, control)) != FALSE; }
// CheckDlgButton changes the mark but sends no notification. The WM_COMMAND a real click would
// cause is sent by hand, and SendMessageA returns only after the dialog has handled it.
void Click(HWND dialog, int control, bool check) {
  CheckDlgButton(dialog, control, check ? BST_CHECKED : BST_UNCHECKED);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}
// For push buttons, which have no mark to set first.
void Press(HWND dialog, int control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

class NamingDialogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    gInstance = GetModuleHandleA(nullptr);
    savedConfig_ = new Configuration(gConfig);
    savedNames_ = gFileNameSettings;
    savedWriter_ = gSubfolderNumberWriter;
    // No writer, so the names built for the example leave no number in a configuration file.
    gSubfolderNumberWriter = nullptr;
    // The defaults and the values below give the example path the tests expect: prefix T, then
    // number 12 in seven digits, in the folder ch1.
    ApplyFileNameDefaults();
    std::strcpy(gConfig.BaseDirectory, "C:\\Data\\");
    std::strcpy(gConfig.Name[0], "ch1");
    gConfig.FileNumber[0] = 12;
    gConfig.DeviceType[0] = SOUND_CARD;
    // The dialog takes its example and its source type from this channel, so it must be set before
    // the window is created.
    gDialogChannel = 0;
  }
  void TearDown() override {
    // The window goes first, while the settings it works on are still those of the test.
    if (dialog_) DestroyWindow(dialog_);
    gConfig = *savedConfig_;
    delete savedConfig_;
    gFileNameSettings = savedNames_;
    gSubfolderNumberWriter = savedWriter_;
    TempFolderTest::TearDown();
  }
  HWND OpenOptions() {
    dialog_ = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_FILE_NAME_OPTIONS), nullptr,
                                 FileNameOptionsDlgProc, 0);
    EXPECT_NE(dialog_, nullptr);
    // Needed for Shown, which would report every control as hidden in a dialog that is not visible
    // itself.
    ShowWindow(dialog_, SW_SHOW);
    return dialog_;
  }

  // A window left here is destroyed by TearDown, so a failed check does not leave it open for the
  // next test.
  HWND dialog_ = nullptr;

 private:
  Configuration* savedConfig_ = nullptr;
  FileNameSettings savedNames_{};
  void (*savedWriter_)(int32_t) = nullptr;
};

TEST_F(NamingDialogTest, OptionsShowALiveExampleAndKeepNamesDistinct) {
  HWND dialog = OpenOptions();
  EXPECT_EQ(Text(dialog, IDC_FN_PREFIX), "T");
  EXPECT_EQ(Text(dialog, IDC_FN_EXAMPLE_EDIT), "C:\\Data\\ch1\\T0000012.wav");
  EXPECT_FALSE(Shown(dialog, IDC_FN_TIME)) << "no date in the name";
  EXPECT_FALSE(Shown(dialog, IDC_FN_RESET));
  EXPECT_TRUE(Shown(dialog, IDC_FN_PLAY_FILE));
  EXPECT_FALSE(Shown(dialog, IDC_FN_SOURCE_FILE));

  // No track number and no date would give every recording the same name.
  Click(dialog, IDC_FN_TRACK, false);
  EXPECT_EQ(gFileNameSettings.datetime, 1);
  EXPECT_EQ(gFileNameSettings.time, 1);
  EXPECT_TRUE(Checked(dialog, IDC_FN_DATE));
  EXPECT_TRUE(Shown(dialog, IDC_FN_TIME));
  // The same rule from the other side: the track number is off at this point, so taking the date
  // away must bring it back.
  Click(dialog, IDC_FN_DATE, false);
  EXPECT_EQ(gFileNameSettings.track, 1);
  EXPECT_TRUE(Checked(dialog, IDC_FN_TRACK));
  Click(dialog, IDC_FN_DATE, true);
  EXPECT_TRUE(Shown(dialog, IDC_FN_RESET));

  // A reset hour other than 00:00 needs the time.
  SendDlgItemMessageA(dialog, IDC_FN_RESET, CB_SETCURSEL, 7, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_FN_RESET, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FN_RESET)));
  EXPECT_EQ(gFileNameSettings.reset, 7);
  // Dropping the time also takes the reset choice back from 7 to 1.
  Click(dialog, IDC_FN_TIME, false);
  EXPECT_EQ(gFileNameSettings.reset, 1);

  Click(dialog, IDC_FN_PREFIX_SPACE, true);
  // Setting the text makes the edit box report a change, so the prefix is stored without a click.
  // Leading spaces go, and with the space option on exactly one closing space stays.
  SetDlgItemTextA(dialog, IDC_FN_PREFIX, "  bat  ");
  EXPECT_STREQ(gFileNameSettings.prefix, "bat ");
  // Entry 2 of the list stands for four digits, so number 12 must appear as 0012 below.
  SendDlgItemMessageA(dialog, IDC_FN_DIGITS, CB_SETCURSEL, 2, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_FN_DIGITS, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FN_DIGITS)));
  EXPECT_EQ(gFileNameSettings.digits, 4);
  EXPECT_EQ(Text(dialog, IDC_FN_EXAMPLE), Text(dialog, IDC_FN_EXAMPLE_EDIT));
  // Only the start and the end of the name are compared, since the date and time between them are
  // not fixed here.
  EXPECT_NE(Text(dialog, IDC_FN_EXAMPLE_EDIT).find("\\bat_20"), std::string::npos);
  EXPECT_NE(Text(dialog, IDC_FN_EXAMPLE_EDIT).find("_0012.wav"), std::string::npos);

  // The box shows the number the next subfolder will get, so a typed 5 is stored as 4.
  SetDlgItemTextA(dialog, IDC_FN_FOLDER_NUMBER, "5");
  EXPECT_EQ(gFileNameSettings.subfoldernumber, 4) << "shown one higher";

  Press(dialog, IDC_FN_DEFAULT);
  EXPECT_STREQ(gFileNameSettings.prefix, "T");
  EXPECT_EQ(Text(dialog, IDC_FN_PREFIX), "T");
  EXPECT_EQ(Text(dialog, IDC_FN_EXAMPLE_EDIT), "C:\\Data\\ch1\\T0000012.wav");
}

TEST_F(NamingDialogTest, OkReadsItsBoxesAndNamesAnEmptyPrefix) {
  // A folder of WAV files as the source brings up the source-file and copy boxes in place of the
  // play-file box.
  gConfig.DeviceType[0] = WAV_FILE_FOLDER;
  gFileNameSettings.datetime = 1;  // the track number may go when the date stays
  HWND dialog = OpenOptions();
  EXPECT_TRUE(Shown(dialog, IDC_FN_SOURCE_FILE));
  EXPECT_TRUE(Shown(dialog, IDC_FN_COPY_FILES));
  EXPECT_FALSE(Shown(dialog, IDC_FN_PLAY_FILE));
  Click(dialog, IDC_FN_TRACK, false);
  SetDlgItemTextA(dialog, IDC_FN_PREFIX, "");
  // Set without a click notification, which shows that OK reads the state of these boxes from the
  // controls.
  CheckDlgButton(dialog, IDC_FN_PROMPT, BST_CHECKED);
  CheckDlgButton(dialog, IDC_FN_COPY_FILES, BST_CHECKED);
  EXPECT_EQ(gFileNameSettings.PromptForFilename, 0) << "read at OK only";
  Press(dialog, IDOK);
  EXPECT_EQ(gFileNameSettings.PromptForFilename, 1);
  EXPECT_EQ(gFileNameSettings.copyfiles, 1);
  EXPECT_STREQ(gFileNameSettings.prefix, "") << "the date is still in the name";

  // The flags are changed behind the dialog's back, since its click rules would not allow both to
  // be off. With neither date nor number an empty prefix would leave no name at all, so OK puts in
  // "temp".
  gFileNameSettings.datetime = 0;
  gFileNameSettings.track = 0;
  Press(dialog, IDOK);
  EXPECT_STREQ(gFileNameSettings.prefix, "temp");
}

class FilePromptTest : public NamingDialogTest {
 protected:
  void SetUp() override {
    NamingDialogTest::SetUp();
    savedState_ = gChannelStates[0];
    std::memcpy(savedLog_, gChannelLogText[0], sizeof savedLog_);
    std::memcpy(savedClosed_, gLastClosedFile, sizeof savedClosed_);
    // Renaming works on real files, so the base moves from C:\Data to the temporary folder.
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", FolderText().c_str());
    oldPath_ = PathOf("T0000012.wav");
    WriteFile(oldPath_, "samples");
    // The prompt learns from this global which recording it is to rename.
    std::snprintf(gLastClosedFile, sizeof gLastClosedFile, "%s", oldPath_.c_str());
    // A log line holds time, path and a further value, parted by tabs; the rename has to find the
    // path in the middle.
    std::snprintf(gChannelLogText[0], sizeof gChannelLogText[0], "12/14/26 06:04:11\t%s\t0.5",
                  oldPath_.c_str());
    // Raised before the prompt opens; the tests check that closing it by OK or Cancel lowers it
    // again.
    gFilePromptOpen = 1;
    gFileNameSettings.PromptForFilename = 1;
  }
  void TearDown() override {
    gChannelStates[0] = savedState_;
    std::memcpy(gChannelLogText[0], savedLog_, sizeof savedLog_);
    std::memcpy(gLastClosedFile, savedClosed_, sizeof savedClosed_);
    gFilePromptOpen = 0;
    // Comes last, because the base class restores the configuration and removes the files.
    NamingDialogTest::TearDown();
  }
  HWND OpenPrompt() {
    HWND prompt = OpenFileNamePrompt(nullptr, 0);
    EXPECT_NE(prompt, nullptr);
    EXPECT_EQ(gFilePromptDialog, prompt);
    return prompt;
  }

  std::string oldPath_;

 private:
  ChannelState savedState_{};
  // The two sizes also set how many bytes are copied to and from the globals, so they must not
  // exceed the globals' own.
  char savedLog_[4096]{};
  char savedClosed_[2048]{};
};

TEST_F(FilePromptTest, ANewPrefixRenamesTheRecordingEverywhereItIsNamed) {
  HWND prompt = OpenPrompt();
  EXPECT_EQ(Text(prompt, IDC_FP_NAME), "T");
  // In prefix-only mode the name is split: "T" can be edited, and the number with its extension is
  // shown apart.
  EXPECT_EQ(Text(prompt, IDC_FP_NUMBER), "0000012.wav");
  EXPECT_EQ(Text(prompt, IDC_FP_PATH), FolderText());
  // The accelerator table is set while the prompt is open and cleared when it closes, as checked
  // at the end.
  EXPECT_NE(gDialogAccelerators, nullptr);
  SetDlgItemTextA(prompt, IDC_FP_NAME, "bat");
  // The keep box carries the typed prefix over into the settings for later recordings.
  CheckDlgButton(prompt, IDC_FP_KEEP, BST_CHECKED);
  Press(prompt, IDOK);
  const std::string newPath = PathOf("bat0000012.wav");
  EXPECT_EQ(ReadFile(newPath), "samples");
  EXPECT_FALSE(Exists(oldPath_));
  EXPECT_STREQ(gChannelStates[0].FilePath, newPath.c_str());
  // The position found equals the length less that of the new name, so the log must end with the
  // name: the tab and value after the path are dropped.
  EXPECT_EQ(std::string(gChannelLogText[0]).find("bat0000012.wav"),
            std::string(gChannelLogText[0]).size() - std::strlen("bat0000012.wav"));
  EXPECT_STREQ(gFileNameSettings.prefix, "bat") << "kept";
  EXPECT_EQ(gFilePromptOpen, 0);
  EXPECT_EQ(gFilePromptDialog, nullptr);
  EXPECT_EQ(gDialogAccelerators, nullptr);
  dialog_ = nullptr;
}

TEST_F(FilePromptTest, WholeNamesCancelAndTheDisableBox) {
  HWND prompt = OpenPrompt();
  // Without prefix-only the box takes the whole file name. There is then no prefix to keep, so the
  // keep box is disabled.
  Click(prompt, IDC_FP_PREFIX_ONLY, false);
  EXPECT_EQ(Text(prompt, IDC_FP_NAME), "T0000012.wav");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(prompt, IDC_FP_KEEP)));
  SetDlgItemTextA(prompt, IDC_FP_NAME, "pipistrelle.wav");
  Press(prompt, IDOK);
  EXPECT_EQ(ReadFile(PathOf("pipistrelle.wav")), "samples");
  EXPECT_EQ(gFileNameSettings.prefixonly, 0);
  EXPECT_STREQ(gFileNameSettings.prefix, "T");

  // The first recording was renamed away, so a new file under the old name is needed for the next
  // prompt.
  WriteFile(oldPath_, "second");
  std::snprintf(gLastClosedFile, sizeof gLastClosedFile, "%s", oldPath_.c_str());
  gFilePromptOpen = 1;
  prompt = OpenPrompt();
  SetDlgItemTextA(prompt, IDC_FP_NAME, "other.wav");
  Press(prompt, IDCANCEL);
  EXPECT_EQ(ReadFile(oldPath_), "second");
  EXPECT_FALSE(Exists(PathOf("other.wav")));
  // Cancel keeps the old file name, yet the channel still gets its path recorded.
  EXPECT_STREQ(gChannelStates[0].FilePath, oldPath_.c_str());
  EXPECT_EQ(gFilePromptOpen, 0);

  gFilePromptOpen = 1;
  prompt = OpenPrompt();
  SetDlgItemTextA(prompt, IDC_FP_NAME, "other.wav");
  // With the disable box set, OK switches the prompt off for good and ignores the typed name.
  CheckDlgButton(prompt, IDC_FP_DISABLE, BST_CHECKED);
  Press(prompt, IDOK);
  EXPECT_EQ(ReadFile(oldPath_), "second");
  EXPECT_EQ(gFileNameSettings.PromptForFilename, 0);
  EXPECT_EQ(gFilePromptDialog, nullptr);
  dialog_ = nullptr;
}

TEST(PromptTexts, LogTextAndPromptedPaths) {
  char log[4096] = "12/14/26 06:04:11\tC:\\Data\\ch1\\T0000012.wav\t0.5";
  RenameInLogText(log, "T0000012.wav", "bat0000012.wav");
  EXPECT_STREQ(log, "12/14/26 06:04:11\tC:\\Data\\ch1\\bat0000012.wav");
  // This text does not contain the old name, yet its length still counts: "something else" has 14
  // characters, the old name 12, so "so" stays and the new name follows.
  std::strcpy(log, "12/14/26 06:04:11\tsomething else");
  RenameInLogText(log, "T0000012.wav", "new.wav");
  EXPECT_STREQ(log, "12/14/26 06:04:11\tsonew.wav");

  // There is no fixture behind this test, so it saves and restores the settings itself.
  const FileNameSettings saved = gFileNameSettings;
  std::strcpy(gFileNameSettings.prefix, "T ");
  gFileNameSettings.prefixwithspace = 1;
  char path[2048];
  // Prefix mode swaps the stored prefix "T " for the typed one. With the space option on, the two
  // closing spaces typed shrink to one.
  ASSERT_EQ(BuildPromptedPath("C:\\d\\T 0000012.wav", "bat  ", 1, path), 1);
  EXPECT_STREQ(path, "C:\\d\\bat 0000012.wav");
  gFileNameSettings.prefixwithspace = 0;
  // In whole-name mode the typed text replaces everything after the last backslash.
  ASSERT_EQ(BuildPromptedPath("C:\\d\\T 0000012.wav", "x.wav", 0, path), 1);
  EXPECT_STREQ(path, "C:\\d\\x.wav");
  // The folder and 2100 characters do not fit into the 2048 bytes of the path, so 0 is returned.
  EXPECT_EQ(BuildPromptedPath("C:\\d\\T.wav", std::string(2100, 'n').c_str(), 0, path), 0);
  gFileNameSettings = saved;
}

}  // namespace
