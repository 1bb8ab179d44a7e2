// The Monitor dialog of a channel (its output rate, delay list, mode list by sample format and
// what OK stores), the File Name Options (one naming part always kept, the example, Default)
// and the file-name prompt of a recording just closed (a prefix-only rename with its LOG line
// and hand-over, a name clash that keeps both files, turning the prompt off).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/held_recordings.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "legacy/ui/file_name_dialogs.h"
#include "legacy/ui/monitor_settings_dialog.h"
#include "legacy/ui/road_hooks_windows.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"

namespace {

// CB_SETCURSEL alone sends no notification, so the CBN_SELCHANGE that a user's choice would cause
// is sent by hand. Without it the dialog would not learn of the choice and bring its output rate
// or example up to date.
void Choose(HWND dialog, int control, int index) {
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

// Binary mode keeps "\r\n" as written, which the LOG comparisons need. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MonitorDialogTest : public ::testing::Test {
 protected:
  // The dialog works for a channel and a device slot, here channel index 1 and slot 3, and takes
  // the slot's values from gEditConfig rather than gConfig.
  void SetUp() override {
    InesTestWindow();
    UseFreshConfigurationFolder("monitor_dialog");
    ApplyConfigurationDefaults(&gEditConfig);
    gEditConfig.SampleRate[3] = 250000;
    gEditConfig.SampleFormat[3] = 1;
    // Buffers of 0.2 s make 0.4 s, two buffers, the shortest entry of the delay list.
    gEditConfig.BufferLength[3] = 0.2f;
    gMonitorSettings[1] = MonitorSettings{};
    gMonitorSettings[1].Mode = 2;
    // With -1 the dialog chooses the divisor itself, which the first output rate checks.
    gMonitorSettings[1].Decimation = -1;
    gMonitorSettings[1].Bandwidth = 5;
    gMonitorSettings[1].Centre = 40000;
    gMonitorSettings[1].TimeConstant = 0.003f;
    gMonitorSettings[1].DivisionHalf = 5;
    gTrackFrequency = 0;
  }
};

TEST_F(MonitorDialogTest, OutputRateDelayListAndWhatOkStores) {
  std::string inputRate, autoRate, heterodyneRate, offRate;
  std::vector<std::string> delays, modes;
  bool decimationShown = false, centreShownForBroadBand = true;
  // The steps depend on their order: rates, lists and shown controls are read for the stored mode
  // 2 first, then modes 4 and 0 are tried for their rates, and mode 3 is chosen last because OK
  // stores the last choice.
  ModalDriver driver("Monitor", IDOK, [&](HWND dialog) {
    inputRate = Text(dialog, IDC_MON_INPUT_RATE);
    autoRate = Text(dialog, IDC_MON_OUTPUT_RATE);
    decimationShown = Shown(dialog, IDC_MON_DECIMATION);
    centreShownForBroadBand = Shown(dialog, IDC_MON_CENTRE);
    delays = Entries(dialog, IDC_MON_DELAY);
    modes = Entries(dialog, IDC_MON_MODE);
    Choose(dialog, IDC_MON_MODE, 4);
    heterodyneRate = Text(dialog, IDC_MON_OUTPUT_RATE);
    Choose(dialog, IDC_MON_MODE, 0);
    offRate = Text(dialog, IDC_MON_OUTPUT_RATE);
    Choose(dialog, IDC_MON_MODE, 3);
    SetDlgItemTextA(dialog, IDC_MON_TIME_CONSTANT, "12.5");
    Choose(dialog, IDC_MON_DELAY, 2);
    Click(dialog, IDC_MON_MEASURE_MAXIMUM);
    Click(dialog, IDC_MON_SAY_FREQUENCY);
  });
  EXPECT_EQ(ShowMonitorSettingsDialog(InesTestWindow(), 1, 3), IDOK);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(inputRate, "250000 Hz");
  // 250000 / 16 is 15625 and still above 11025; 250000 / 32 is 7812.5, shown without its fraction.
  EXPECT_EQ(autoRate, "7812 Hz") << "250000 / 32, the first power of two at most 11025 Hz";
  EXPECT_TRUE(decimationShown);
  EXPECT_FALSE(centreShownForBroadBand);
  // 5 kHz: B = 11000 Hz at least 250000 / 32, so d = 16.
  EXPECT_EQ(heterodyneRate, "15625 Hz");
  EXPECT_EQ(offRate, "-");
  EXPECT_EQ(delays, (std::vector<std::string>{"0.4", "0.5", "1.0", "2.0", "5.0", "10.0"}));
  EXPECT_EQ(modes.size(), 5u);
  const MonitorSettings& m = gMonitorSettings[1];
  EXPECT_EQ(m.Mode, 3);
  // The dialog takes the time constant in milliseconds and stores seconds: 12.5 becomes 0.0125.
  EXPECT_FLOAT_EQ(m.TimeConstant, 0.0125f);
  EXPECT_FLOAT_EQ(m.Delay, 1.0f);
  EXPECT_EQ(m.SayFrequency, 1);
  EXPECT_EQ(gTrackFrequency, 2);
}

TEST_F(MonitorDialogTest, AnEightBitSlotHasNoHeterodyneAndTheShortestDelayStoresZero) {
  // Format 0 takes heterodyne monitoring off the list, which leaves four modes instead of the five
  // that format 1 gives.
  gEditConfig.SampleFormat[3] = 0;
  gMonitorSettings[1].Mode = 1;
  gMonitorSettings[1].Delay = 0.4f;  // the minimum of 0.2 s buffers
  std::vector<std::string> modes;
  int delay = -1;
  ModalDriver driver("Monitor", IDOK, [&](HWND dialog) {
    modes = Entries(dialog, IDC_MON_MODE);
    delay = Selected(dialog, IDC_MON_DELAY);
  });
  ShowMonitorSettingsDialog(InesTestWindow(), 1, 3);
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(modes, (std::vector<std::string>{"acoustic monitoring off", "1:1 monitoring (output=input)",
                                             "broad-band HF monitoring", "envelope tracking"}));
  EXPECT_EQ(delay, 0);
  // The shortest entry is stored as 0 and not as its 0.4 s, though 0.4 went in and nothing was
  // touched in the dialog.
  EXPECT_EQ(gMonitorSettings[1].Delay, 0.0f);
  EXPECT_EQ(gMonitorSettings[1].Mode, 1);
}

TEST(FileNameOptionsDialog, OneNamingPartStaysTickedAndTheExampleFollows) {
  InesTestWindow();
  UseFreshConfigurationFolder("file_name_options");
  ApplyConfigurationDefaults(&gConfig);
  // 42 with the default prefix "T" and 7 digits gives the first example, T0000042.WAV; with 4
  // digits it becomes T0042.WAV.
  gConfig.FileNumber[0] = 42;
  std::string first, afterDigits, afterPrefix;
  bool dateAfterTrackOff = false, trackAfterDateOff = false;
  ModalDriver driver("File Name Options", IDOK, [&](HWND dialog) {
    first = Text(dialog, IDC_NAMES_EXAMPLE);
    Choose(dialog, IDC_NAMES_DIGITS, 1);  // 4 digits
    afterDigits = Text(dialog, IDC_NAMES_EXAMPLE);
    // The edit field reports its new text by itself with EN_CHANGE, unlike the combo box above, so
    // no message has to be sent by hand.
    SetDlgItemTextA(dialog, IDC_NAMES_PREFIX, "Pip");
    afterPrefix = Text(dialog, IDC_NAMES_EXAMPLE);
    // A name needs the track number or the date. Clearing the last one ticked turns the other on,
    // in both directions, so OK finds Track 1 and DateTime 0 after these two clicks.
    Click(dialog, IDC_NAMES_TRACK);  // the last part ticked: the date comes on
    dateAfterTrackOff = Checked(dialog, IDC_NAMES_DATE_TIME);
    Click(dialog, IDC_NAMES_DATE_TIME);  // off again: the track number comes back
    trackAfterDateOff = Checked(dialog, IDC_NAMES_TRACK);
    Click(dialog, IDC_NAMES_PROMPT);
  });
  ShowFileNameOptionsDialog(InesTestWindow());
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(first, "T0000042.WAV");
  EXPECT_EQ(afterDigits, "T0042.WAV");
  EXPECT_EQ(afterPrefix, "Pip0042.WAV");
  EXPECT_TRUE(dateAfterTrackOff);
  EXPECT_TRUE(trackAfterDateOff);
  EXPECT_STREQ(gFileNameSettings.Prefix, "Pip");
  EXPECT_EQ(gFileNameSettings.Digits, 4);
  EXPECT_EQ(gFileNameSettings.Track, 1);
  EXPECT_EQ(gFileNameSettings.DateTime, 0);
  EXPECT_EQ(gFileNameSettings.PromptForFilename, 1);

  // The second run starts from the stored "Pip" and 4 digits, so the defaults checked below come
  // from the Default button.
  ModalDriver reset("File Name Options", IDOK, [](HWND dialog) { Press(dialog, IDC_NAMES_DEFAULT); });
  ShowFileNameOptionsDialog(InesTestWindow());
  ASSERT_EQ(reset.Trouble(), "");
  EXPECT_STREQ(gFileNameSettings.Prefix, "T");
  EXPECT_EQ(gFileNameSettings.Digits, 7);
  EXPECT_EQ(gFileNameSettings.PromptForFilename, 0);
}

std::vector<std::string> gHandedOver;
// Takes the place of the hand-over to the analysis program and keeps the path it would have been
// given.
void CatchTransfer(void*, const char* path) { gHandedOver.push_back(path); }

class FileNamePromptTest : public ::testing::Test {
 protected:
  // Sets up one recording whose prompt is due: the file on disk, its path in the channel and in
  // the prompt, and its LOG line and hand-over held back. The path stands in several places so
  // that a rename can be checked in each.
  void SetUp() override {
    InesTestWindow();
    const std::filesystem::path folder = UseFreshConfigurationFolder("file_name_prompt");
    ApplyConfigurationDefaults(&gConfig);
    CopyText(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, (folder.string() + "\\").c_str());
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the "c" of "chte" would be read as part of the number.
    CopyText(gConfig.Name[1], sizeof gConfig.Name[1], "N\xE4" "chte 2026");
    folder_ = std::string(gConfig.BaseDirectory) + gConfig.Name[1] + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    path_ = folder_ + "T0000042.WAV";
    std::ofstream(path_, std::ios::binary) << "RIFF recording";
    ClearHeldRecordings();
    gHandedOver.clear();
    gRoadHooks.TransferToAnalysisProgram = CatchTransfer;
    gFileNameSettings.PromptForFilename = 1;
    gFileNameSettings.PrefixOnly = 1;
    gFileNameSettings.Keep = 0;
    CopyText(gChannels[1].FilePath, sizeof gChannels[1].FilePath, path_.c_str());
    CopyText(gPromptFilePath, sizeof gPromptFilePath, path_.c_str());
    CopyText(gChannelLogText[1], sizeof gChannelLogText[1], "\r\n05/03/07 09:35:15 T0000042.WAV 0.5 s");
    // Must succeed before the next lines, which use the found entry without testing the pointer.
    ASSERT_TRUE(HoldRecordingForPrompt(1, path_.c_str()));
    HeldRecording* held = FindHeldRecording(1, path_.c_str());
    held->LogLine = gChannelLogText[1];
    // Marks the LOG line and the hand-over as waiting, so the tests can see both take place after
    // the prompt with the final name.
    held->LogHeld = held->TransferHeld = true;
  }
  void TearDown() override {
    ResetRoadHooks();
    ClearHeldRecordings();
    gFileNameSettings.PromptForFilename = 0;
  }
  std::string folder_, path_;
};

TEST_F(FileNamePromptTest, APrefixOnlyRenameNamesTheFileEverywhere) {
  std::string shown, rest, where;
  ModalDriver driver("Filename of the acquired .wav file", IDOK, [&](HWND dialog) {
    shown = Text(dialog, IDC_PROMPT_NAME);
    rest = Text(dialog, IDC_PROMPT_REST);
    where = Text(dialog, IDC_PROMPT_FOLDER);
    // In prefix-only mode the field replaces "T" and the rest stays, so "Noctule " with its blank
    // gives "Noctule 0000042.WAV".
    SetDlgItemTextA(dialog, IDC_PROMPT_NAME, "Noctule ");
    Click(dialog, IDC_PROMPT_KEEP);
  });
  ShowRoadReports(InesTestWindow());
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(shown, "T");
  EXPECT_EQ(rest, "0000042.WAV");
  EXPECT_EQ(where, folder_);
  const std::string renamed = folder_ + "Noctule 0000042.WAV";
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(ReadAll(renamed), "RIFF recording");
  EXPECT_EQ(ReadAll(GetChannelLogPath(1)), "\r\n05/03/07 09:35:15 Noctule 0000042.WAV 0.5 s");
  EXPECT_EQ(gHandedOver, std::vector<std::string>{renamed}) << "the openfile poke carries the new path";
  EXPECT_EQ(std::string(gChannels[1].FilePath), renamed);
  EXPECT_EQ(std::string(gPromptFilePath), renamed);
  EXPECT_STREQ(gFileNameSettings.Prefix, "Noctule ") << "kept for the next recordings";
  EXPECT_EQ(CountHeldRecordings(), 0u);
}

TEST_F(FileNamePromptTest, ANameThatIsTakenKeepsBothFilesAndTheDialogOpen) {
  std::ofstream(folder_ + "Noctule 0000042.WAV", std::ios::binary) << "an earlier one";
  std::vector<std::string> boxes;
  bool stillOpen = false;
  ModalDriver driver("Filename of the acquired .wav file", IDCANCEL, [&](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_PROMPT_NAME, "Noctule ");
    // The box says why; the prompt stays for another name or Cancel.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      // Both the prompt and the box are dialogs of class #32770, so the caption tells them apart.
      HWND box = FindWindowA("#32770", MESSAGE_CAPTION);
      if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    // This press does not return until the box is closed, so the timer that answers it has to be
    // running already.
    Press(dialog, IDOK);
    KillTimer(nullptr, timer);
    stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
  });
  ShowRoadReports(InesTestWindow());
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(ReadAll(path_), "RIFF recording");
  EXPECT_EQ(ReadAll(folder_ + "Noctule 0000042.WAV"), "an earlier one");
  EXPECT_EQ(gHandedOver, std::vector<std::string>{path_}) << "after Cancel the file keeps its name";
  // The held LOG line is written even after Cancel, with the old name.
  EXPECT_NE(ReadAll(GetChannelLogPath(1)).find("T0000042.WAV 0.5 s"), std::string::npos);
}

TEST_F(FileNamePromptTest, TurningThePromptOffKeepsTheNameAndEndsThePrompts) {
  const std::string second = folder_ + "T0000043.WAV";
  std::ofstream(second, std::ios::binary) << "RIFF";
  // This second recording has no held LOG line or hand-over set, which is why just the first one
  // is handed over at the end.
  ASSERT_TRUE(HoldRecordingForPrompt(1, second.c_str()));
  ModalDriver driver("Filename of the acquired .wav file", IDOK, [](HWND dialog) {
    // The typed name must be dropped when the prompt is turned off: OK closes the dialog, yet the
    // file keeps its name.
    SetDlgItemTextA(dialog, IDC_PROMPT_NAME, "X");
    Click(dialog, IDC_PROMPT_DISABLE);
  });
  ShowRoadReports(InesTestWindow());
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(gFileNameSettings.PromptForFilename, 0);
  EXPECT_TRUE(std::filesystem::exists(path_));
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(CountHeldRecordings(), 0u) << "the next one is finished without a prompt";
  EXPECT_EQ(gHandedOver, std::vector<std::string>{path_});
}

}  // namespace
