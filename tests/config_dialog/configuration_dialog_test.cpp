// The Configuration dialog driven through its controls: what reaches gConfig and the saved
// file, OK's refusals, Cancel, the stop question while monitoring, the file-number rule, the
// channel list and dropped files.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "engine/digital_io.h"
#include "engine/monitoring_state.h"
#include "engine/processing_checks.h"
#include "resources/configuration_ids.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"
#include "settings/config_file.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "common/folder_paths.h"
#include "settings/folders.h"
#include "settings/ini_file.h"
#include "settings/presets.h"
#include "settings/settings_blocks.h"
#include "tests/support/modal_driver.h"
#include "tests/support/own_windows.h"
#include "ui/commands.h"
#include "ui/configuration_dialog.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"

namespace {

constexpr char STOP_QUESTION[] =
    "Changing the configuration is not allowed while monitoring! Do you want to stop "
    "monitoring/recording in order to enter the changes made?";

struct Message {
  std::string text;
  std::string caption;
  UINT flags;
};
std::vector<Message> gMessages;
int gAnswer = IDNO;
int Answer(HWND, const char* text, const char* caption, UINT flags) {
  gMessages.push_back({text, caption, flags});
  return gAnswer;
}

std::string WindowsPath(const std::filesystem::path& path) {
  std::string text = path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

class ConfigurationDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = new Configuration(gConfig);
    savedEdit_ = new Configuration(gEditConfig);
    savedSeparator_ = gDecimalSeparator;
    savedLogic_ = gTriggerLogicSettings;
    savedRunTimes_ = gRunTimes;
    savedMaxFileSize_ = gMaxFileSize;
    gDecimalSeparator = ',';
    gInstance = GetModuleHandleA(nullptr);
    folder_ = std::filesystem::temp_directory_path() / "config_dialog_tests";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "data");
    ApplyConfigurationDefaults(&gConfig, 0);
    std::snprintf(gConfig.BaseDirectory, PATH_TEXT_SIZE, "%s\\",
                  WindowsPath(folder_ / "data").c_str());
    for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(gConfig.Name[c], 16, "ch%d", c + 1);
    gConfig.Active[0] = 1;
    gConfig.Active[1] = 1;
    gConfigured = 0;
    gMonitoring = 0;
    gDialogChannel = 0;
    gMessages.clear();
    gAnswer = IDNO;
    gConfigurationMessageBox = Answer;
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    gConfig = *saved_;
    gEditConfig = *savedEdit_;
    delete saved_;
    delete savedEdit_;
    gDecimalSeparator = savedSeparator_;
    gTriggerLogicSettings = savedLogic_;
    gRunTimes = savedRunTimes_;
    gMaxFileSize = savedMaxFileSize_;
    gMonitoring = 0;
    gConfigurationMessageBox = MessageBoxA;
    std::filesystem::remove_all(folder_);
  }

  void Open() {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURATION),
                                 nullptr, ConfigurationDlgProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  std::string Text(int control) {
    char text[2100] = "";
    GetDlgItemTextA(dialog_, control, text, sizeof text);
    return text;
  }
  void Type(int control, const char* text) { SetDlgItemTextA(dialog_, control, text); }
  int Selected(int control) {
    return static_cast<int>(SendDlgItemMessageA(dialog_, control, CB_GETCURSEL, 0, 0));
  }
  void Choose(int control, int index) {
    SendDlgItemMessageA(dialog_, control, CB_SETCURSEL, index, 0);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  void ChooseChannel(int channel) {
    SendDlgItemMessageA(dialog_, IDC_CF_CHANNEL_LIST, LB_SETCURSEL, channel, 0);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDC_CF_CHANNEL_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDC_CF_CHANNEL_LIST)));
  }
  std::string ChannelLine(int channel) {
    char text[512] = "";
    SendDlgItemMessageA(dialog_, IDC_CF_CHANNEL_LIST, LB_GETTEXT, channel,
                        reinterpret_cast<LPARAM>(text));
    return text;
  }
  void Click(int control, bool checked) {
    CheckDlgButton(dialog_, control, checked ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  void Press(int control) {
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(dialog_, control)) != FALSE; }
  // The dialog itself is never shown here; a control's own flag says whether it would be.
  bool Shown(int control) {
    return (GetWindowLongA(GetDlgItem(dialog_, control), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  int Count(int control) {
    return static_cast<int>(SendDlgItemMessageA(dialog_, control, CB_GETCOUNT, 0, 0));
  }
  std::string Entry(int control, int index) {
    char text[2100] = "";
    SendDlgItemMessageA(dialog_, control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // A drop of one file at a point of the dialog's client area.
  void Drop(const std::string& path, POINT point) {
    const size_t size = sizeof(DROPFILES) + path.size() + 2;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->pt = point;
    files->fNC = FALSE;
    files->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), path.c_str(), path.size());
    GlobalUnlock(memory);
    SendMessageA(dialog_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  }
  // A point of the dialog away from the base directory field.
  POINT AwayFromBaseDirectory() { return POINT{2, 2}; }
  POINT OnBaseDirectory() {
    RECT field;
    GetWindowRect(GetDlgItem(dialog_, IDC_CF_BASE_DIRECTORY), &field);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&field), 2);
    return POINT{field.left - 5, field.top - 5};  // inside the 10-pixel margin
  }

  Configuration* saved_ = nullptr;
  Configuration* savedEdit_ = nullptr;
  char savedSeparator_;
  TriggerLogicSettings savedLogic_;
  RunTimes savedRunTimes_;
  MaxFileSizeSettings savedMaxFileSize_;
  std::filesystem::path folder_;
  HWND dialog_ = nullptr;
};

TEST_F(ConfigurationDialog, ChannelSettingsRoundTripInTheirShownUnits) {
  Open();
  ChooseChannel(1);
  Type(IDC_CF_NAME, "Bats");
  Type(IDC_CF_LEVEL, "0,25");
  Type(IDC_CF_FREQ_LOW, "15,5");
  Type(IDC_CF_FREQ_HIGH, "120");
  Type(IDC_CF_ENTROPY_LIMIT, "35");
  Type(IDC_CF_WT_MIN_DUR, "1.5");
  Type(IDC_CF_PRETRIGGER, "75");
  Type(IDC_CF_HOLD, "2.0");
  Type(IDC_CF_DURATION, "0,003");
  Type(IDC_CF_FILE_NUMBER, "12");
  const std::string base = WindowsPath(folder_ / "new");
  Type(IDC_CF_BASE_DIRECTORY, base.c_str());
  Type(IDC_CF_TIMER, "90");
  Choose(IDC_CF_TIMER_UNIT, 1);
  EXPECT_EQ(Text(IDC_CF_TIMER), "1.5");
  Choose(IDC_CF_TIMER_UNIT, 2);
  EXPECT_EQ(Text(IDC_CF_TIMER), "0.025");
  Press(IDOK);
  ASSERT_TRUE(gMessages.empty()) << gMessages[0].text;

  EXPECT_STREQ(gConfig.Name[1], "Bats");
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[1], 0.25f);
  EXPECT_FLOAT_EQ(gConfig.TriggerFreqLow[1], 15500.0f);
  EXPECT_FLOAT_EQ(gConfig.TriggerFreqHigh[1], 120000.0f);
  EXPECT_FLOAT_EQ(gConfig.EntropyLimit[1], 0.35f);
  EXPECT_FLOAT_EQ(gConfig.WtMinDur[1], 0.0015f);
  EXPECT_FLOAT_EQ(gConfig.Pretrigger[1], 60.0f);
  EXPECT_FLOAT_EQ(gConfig.HoldTime[1], 2.0f);
  EXPECT_FLOAT_EQ(gConfig.MinDuration[1], 0.003f);
  EXPECT_EQ(gConfig.FileNumber[1], 11);
  EXPECT_EQ(std::string(gConfig.BaseDirectory), base + "\\");
  EXPECT_EQ(gRunTimes.TimerPeriod, 90);
  EXPECT_EQ(gRunTimes.TimerUnit, 2);
  EXPECT_EQ(gConfigured, 1);
  EXPECT_STREQ(gConfig.Name[0], "ch1") << "the other channel kept its page";

  IniDocument document;
  ConfigSaveReport report;
  SaveConfigurationValues(document, &report);
  const std::string storedBase = base + "\\";
  const struct {
    const char* key;
    const char* value;
  } keys[] = {{"name1", "Bats"},          {"fpegel1", "0.250000"},  {"fu1", "15500.000000"},
              {"fo1", "120000.000000"},   {"pretrigger1", "60.000000"},
              {"basedirectory", storedBase.c_str()},              {"timer", "90"},
              {"timerunit", "2"},         {"bconfigured", "1"}};
  for (const auto& k : keys) {
    char value[2100];
    ASSERT_TRUE(ReadIniValue(document, "Configuration", k.key, value, sizeof value)) << k.key;
    EXPECT_STREQ(value, k.value) << k.key;
  }

  // Shown again as the dialog writes them.
  gDialogChannel = 1;
  Open();
  EXPECT_EQ(Text(IDC_CF_LEVEL), "0.25");
  EXPECT_EQ(Text(IDC_CF_FREQ_LOW), "15.5");
  EXPECT_EQ(Text(IDC_CF_FREQ_HIGH), "120");
  EXPECT_EQ(Text(IDC_CF_ENTROPY_LIMIT), "35");
  EXPECT_EQ(Text(IDC_CF_WT_MIN_DUR), "1.5");
  EXPECT_EQ(Text(IDC_CF_PRETRIGGER), "60");
  EXPECT_EQ(Text(IDC_CF_FILE_NUMBER), "12");
  EXPECT_EQ(Text(IDC_CF_TIMER), "0.025");
  EXPECT_EQ(Selected(IDC_CF_TIMER_UNIT), 2);
}

TEST_F(ConfigurationDialog, AnotherChannelLineStoresThePageIntoTheChannelShownBefore) {
  gConfig.TriggerLevel[2] = 7.5f;
  Open();
  Type(IDC_CF_NAME, "first");
  Type(IDC_CF_LEVEL, "0.125");
  ChooseChannel(2);
  EXPECT_STREQ(gEditConfig.Name[0], "first");
  EXPECT_FLOAT_EQ(gEditConfig.TriggerLevel[0], 0.125f);
  EXPECT_EQ(gDialogChannel, 2);
  EXPECT_EQ(Text(IDC_CF_NAME), "ch3");
  EXPECT_EQ(Text(IDC_CF_LEVEL), "7.5") << "5 and above with one decimal";
  EXPECT_EQ(ChannelLine(0).find("\tfirst\tX"), ChannelLine(0).find('\t', 0) + 2)
      << ChannelLine(0);
  EXPECT_STREQ(gConfig.Name[0], "ch1") << "nothing live before OK";
}

TEST_F(ConfigurationDialog, OkRefusesBadNamesAndFoldersAndChangesNothing) {
  struct Case {
    const char* what;
    int channel;
    const char* name;
    const char* base;  // null: as set up
    const char* message;
  } const cases[] = {
      {"forbidden character", 3, "a?b", nullptr,
       "The character ? is not allowed in filenames!"},
      {"backslash in a name", 0, "a\\b", nullptr,
       "The character \\ is not allowed in filenames!"},
      {"case only", 4, "CH1", nullptr, "Use unique channel names!"},
      {"trailing dot, two inactive channels", 7, "ch7.", nullptr, "Use unique channel names!"},
      {"trailing blank", 5, "ch3 ", nullptr, "Use unique channel names!"},
      {"character in the folder", 0, "ch1", "C:\\a|b\\", "The character | is not allowed in filenames!"},
      {"folder on a missing drive", 0, "ch1", "Q:\\nowhere\\rec\\",
       "The base directory cannot be created! Enter a valid Base directory path on the "
       "Configuration dialog box."},
  };
  const std::string blocker = WindowsPath(folder_ / "file");
  std::ofstream(folder_ / "file") << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Configuration* before = new Configuration(gConfig);
    gMessages.clear();
    gDialogChannel = static_cast<uint8_t>(c.channel);
    Open();
    Type(IDC_CF_NAME, c.name);
    if (c.base) Type(IDC_CF_BASE_DIRECTORY, c.base);
    Press(IDOK);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0].text, c.message);
    EXPECT_EQ(gMessages[0].caption, "Quorvel TOLVANE");
    EXPECT_EQ(std::memcmp(before, &gConfig, sizeof gConfig), 0);
    EXPECT_EQ(gConfigured, 0);
    delete before;
  }
  // A file where a folder level should be.
  gMessages.clear();
  Open();
  Type(IDC_CF_BASE_DIRECTORY, (blocker + "\\rec").c_str());
  Press(IDOK);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gConfigured, 0);
}

// Save and Save As copy the page back like OK: each refuses what OK refuses, leaves the live
// record and the configuration file alone and keeps the dialog open.
TEST_F(ConfigurationDialog, OkSaveAndSaveAsRefuseBadEntriesAndNameTheField) {
  struct Case {
    const char* what;
    int control;
    const char* typed;
    const char* message;
  } const cases[] = {
      {"forbidden character", IDC_CF_NAME, "a?b", "The character ? is not allowed in filenames!"},
      {"empty name", IDC_CF_NAME, "", "Enter a name for channel 1!"},
      {"blank name", IDC_CF_NAME, "  ", "Enter a name for channel 1!"},
      // 4 digits by default: 99999999999 wrapped to a negative number before.
      {"file number past the digits", IDC_CF_FILE_NUMBER, "99999999999",
       "Current file number: enter a number from 0 to 9999."},
      {"level beyond float", IDC_CF_LEVEL, "1e300", "Level (%): enter a number from 0 to 100."},
      {"level letters", IDC_CF_LEVEL, "abc", "Level (%): enter a number from 0 to 100."},
      {"level empty", IDC_CF_LEVEL, "", "Level (%): enter a number from 0 to 100."},
      {"hold", IDC_CF_HOLD, "1e30", "Hold (s): enter a number from 0 to 86400."},
      {"negative band", IDC_CF_FREQ_LOW, "-5", "Range from (kHz): enter a number from 0 to 10000."},
      {"band past any rate", IDC_CF_FREQ_HIGH, "1e12",
       "Range to (kHz): enter a number from 0 to 10000."},
      {"entropy", IDC_CF_ENTROPY_LIMIT, "101", "Entropy (%): enter a number from 0 to 100."},
  };
  const std::string iniPath = WindowsPath(folder_ / "saved.ini");
  char savedPath[PATH_TEXT_SIZE];
  std::snprintf(savedPath, sizeof savedPath, "%s", gConfigPath);
  std::snprintf(gConfigPath, sizeof gConfigPath, "%s", iniPath.c_str());
  gFileNameSettings.digits = 4;
  gConfig.EntropyEnable[0] = 1;  // the limit field shows only then
  for (int button : {IDOK, IDC_CF_SAVE, IDC_CF_SAVE_AS}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " / button " + std::to_string(button));
      const Configuration* before = new Configuration(gConfig);
      gMessages.clear();
      gDialogChannel = 0;
      Open();
      Type(c.control, c.typed);
      {
        // Should the checks be passed by, the file dialog of Save As is cancelled.
        ModalDriver fileDialog("Save As", IDCANCEL, {}, 2000);
        Press(button);
      }
      ASSERT_EQ(gMessages.size(), 1u);
      EXPECT_EQ(gMessages[0].text, c.message);
      EXPECT_EQ(std::memcmp(before, &gConfig, sizeof gConfig), 0);
      EXPECT_EQ(gConfigured, 0);
      EXPECT_FALSE(std::filesystem::exists(folder_ / "saved.ini"));
      EXPECT_TRUE(IsWindow(dialog_));
      delete before;
    }
  }
  // Within the limits the same fields go live; the digits set the file number's end.
  gFileNameSettings.digits = 6;
  gMessages.clear();
  Open();
  Type(IDC_CF_FILE_NUMBER, "999999");
  Type(IDC_CF_LEVEL, "100");
  Type(IDC_CF_FREQ_LOW, "0");
  Press(IDC_CF_SAVE);
  ASSERT_TRUE(gMessages.empty()) << gMessages[0].text;
  EXPECT_EQ(gConfig.FileNumber[0], 999998);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 100.0f);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "saved.ini"));
  std::snprintf(gConfigPath, sizeof gConfigPath, "%s", savedPath);
}

// A refused entry keeps its channel on the page; the other channel's empty name is refused
// at OK too.
TEST_F(ConfigurationDialog, ARefusedEntryKeepsItsChannelAndEmptyNamesOfActiveChannelsAreRefused) {
  Open();
  Type(IDC_CF_LEVEL, "1e300");
  ChooseChannel(1);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gDialogChannel, 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog_, IDC_CF_CHANNEL_LIST, LB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(std::isfinite(gEditConfig.TriggerLevel[0]));

  gMessages.clear();
  gConfig.Name[1][0] = 0;
  Open();
  Press(IDOK);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gMessages[0].text, "Enter a name for channel 2!");
  EXPECT_EQ(gConfigured, 0);
}

// With sound cards off and no board the device lists are empty; the device page says where
// sound cards are switched on, in place of the rate and format.
TEST_F(ConfigurationDialog, EmptyDeviceListsSayWhereSoundCardsAreSwitchedOn) {
  const int32_t savedSoundcards = gEnableSoundcards;
  gEnableSoundcards = 0;
  Open();
  ASSERT_EQ(Count(IDC_CF_SLOT), 0);
  EXPECT_TRUE(Shown(IDC_CF_NO_DEVICES));
  EXPECT_NE(Text(IDC_CF_NO_DEVICES).find("sound cards are switched on under Settings > Options"),
            std::string::npos);
  EXPECT_FALSE(Shown(IDC_CF_RATE));
  EXPECT_FALSE(Shown(IDC_CF_FORMAT));
  Press(IDOK);
  EXPECT_TRUE(gMessages.empty()) << "an empty list refuses no rate";
  gEnableSoundcards = 1;
  gMessages.clear();
  Open();
  if (Count(IDC_CF_SLOT) > 0) {
    EXPECT_FALSE(Shown(IDC_CF_NO_DEVICES));
    EXPECT_TRUE(Shown(IDC_CF_RATE));
    for (const char* rate : {"0", "99999999", "fast"}) {
      gMessages.clear();
      SetDlgItemTextA(dialog_, IDC_CF_RATE, rate);
      Press(IDOK);
      ASSERT_EQ(gMessages.size(), 1u) << rate;
      EXPECT_EQ(gMessages[0].text, "Sampling rate (Hz): enter a number from 1 to 10000000.");
    }
  }
  gEnableSoundcards = savedSoundcards;
}

TEST_F(ConfigurationDialog, CancelKeepsTheSettingsBesideTheRecordOnly) {
  gTriggerLogicSettings.triggerand = 0;
  gRunTimes.TimerPeriod = 10;
  gRunTimes.TimerUnit = 0;
  gMaxFileSize.minutes = 5;
  const Configuration* before = new Configuration(gConfig);
  Open();
  Click(IDC_CF_ACTIVE, false);
  // Typed after the last page read: only Cancel itself can keep them.
  Choose(IDC_CF_GATE, 1);
  Type(IDC_CF_TIMER, "120");
  Type(IDC_CF_MAX_FILE_SIZE, "30");
  Type(IDC_CF_NAME, "renamed");
  Type(IDC_CF_LEVEL, "0.9");
  Press(IDCANCEL);
  EXPECT_EQ(gTriggerLogicSettings.triggerand, 19) << "entry 1 is button1, source 19";
  EXPECT_EQ(gRunTimes.TimerPeriod, 120);
  EXPECT_FLOAT_EQ(gMaxFileSize.minutes, 30.0f);
  EXPECT_EQ(std::memcmp(before, &gConfig, sizeof gConfig), 0) << "channel edits dropped";
  EXPECT_EQ(gConfigured, 0);
  delete before;
}

TEST_F(ConfigurationDialog, WhileMonitoringDevicesAreGreyedAndOkAsksFirst) {
  gMonitoring = 1;
  Open();
  for (int control : {IDC_CF_DEVICE, IDC_CF_DEVICE_CHANNEL, IDC_CF_ACTIVE, IDC_CF_NAME,
                      IDC_CF_DURATION, IDC_CF_PRETRIGGER, IDC_CF_RATE, IDC_CF_FFT_SIZE,
                      IDC_CF_OVERLAP, IDC_CF_FLOAT_FFT, IDC_CF_BUFFER_COUNT, IDC_CF_BASE_DIRECTORY,
                      IDC_CF_BUFFER, IDC_CF_FILE_NUMBER, IDC_CF_MONITOR, IDC_CF_HIGH_PASS,
                      IDC_CF_HIGH_PASS_CUTOFF, IDC_CF_TAPS, IDC_CF_CUSTOM_FILTER,
                      IDC_CF_CUSTOM_FILTER_FILE})
    EXPECT_FALSE(Enabled(control)) << control;
  EXPECT_TRUE(Enabled(IDC_CF_LEVEL));
  Type(IDC_CF_LEVEL, "0.5");
  gAnswer = IDNO;
  Press(IDOK);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gMessages[0].text, STOP_QUESTION);
  EXPECT_EQ(gMessages[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(gMonitoring, 1);
  EXPECT_NE(gConfig.TriggerLevel[0], 0.5f) << "No changes nothing";
  EXPECT_EQ(gConfigured, 0);

  gAnswer = IDYES;
  Press(IDOK);
  EXPECT_EQ(gMessages.size(), 2u);
  EXPECT_EQ(gMonitoring, 0);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 0.5f);
  EXPECT_EQ(gConfigured, 1);
}

TEST_F(ConfigurationDialog, DefaultsAndOpenAskBeforeTouchingARunningMonitoring) {
  gMonitoring = 1;
  gConfig.TriggerLevel[0] = 0.75f;
  Open();
  for (int button : {IDC_CF_DEFAULT, IDC_CF_OPEN, IDC_CF_FILENAMES}) {
    gMessages.clear();
    Press(button);
    ASSERT_EQ(gMessages.size(), 1u) << button;
    EXPECT_EQ(gMessages[0].text, STOP_QUESTION);
    EXPECT_EQ(gMonitoring, 1);
    EXPECT_FLOAT_EQ(gEditConfig.TriggerLevel[0], 0.75f) << button;
  }
}

TEST_F(ConfigurationDialog, CopyBackKeepsLiveFileNumbersTheUserLeftAlone) {
  gConfig.FileNumber[0] = 4;
  gConfig.FileNumber[1] = 4;
  Open();
  EXPECT_EQ(Text(IDC_CF_FILE_NUMBER), "5");
  // Recordings made while the dialog is open.
  gConfig.FileNumber[0] = 9;
  gConfig.FileNumber[1] = 7;
  ChooseChannel(1);
  Type(IDC_CF_FILE_NUMBER, "21");
  Press(IDOK);
  ASSERT_TRUE(gMessages.empty()) << gMessages[0].text;
  EXPECT_EQ(gConfig.FileNumber[0], 9) << "not set back to the number shown";
  EXPECT_EQ(gConfig.FileNumber[1], 20) << "the typed number";
}

TEST_F(ConfigurationDialog, DroppedFiles) {
  char makerFolder[PATH_TEXT_SIZE] = "";
  GetUserDataFolder(makerFolder, sizeof makerFolder, 1);
  CreateDirectoryA(makerFolder, nullptr);
  const std::string target = std::string(makerFolder) + "cfgdlg_test.flf";
  DeleteFileA(target.c_str());
  std::filesystem::create_directories(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "cfgdlg_test.flf") << "new taps";
  const std::string source = WindowsPath(folder_ / "elsewhere" / "cfgdlg_test.flf");
  auto contents = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  gConfig.HighPass[0] = 1;
  gConfig.CustomFilter[0] = 0;
  Open();
  const int slot = gSelectedDeviceSlot;

  // A new filter file is copied into the maker's folder and becomes the slot's filter.
  Drop(source, AwayFromBaseDirectory());
  EXPECT_TRUE(gMessages.empty());
  EXPECT_EQ(contents(target), "new taps");
  EXPECT_STREQ(gEditConfig.CustomFilterFile[slot], "cfgdlg_test.flf");
  EXPECT_EQ(gEditConfig.CustomFilter[slot], 1);
  EXPECT_EQ(gEditConfig.HighPass[slot], 0);

  // The same contents again: no question. Other contents: asked, and No keeps the old file.
  Drop(source, AwayFromBaseDirectory());
  EXPECT_TRUE(gMessages.empty());
  std::ofstream(folder_ / "elsewhere" / "cfgdlg_test.flf") << "other taps";
  std::snprintf(gEditConfig.CustomFilterFile[slot], 64, "before.flf");
  gAnswer = IDNO;
  Drop(source, AwayFromBaseDirectory());
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_NE(gMessages[0].text.find(target), std::string::npos) << gMessages[0].text;
  EXPECT_EQ(gMessages[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(contents(target), "new taps");
  EXPECT_STREQ(gEditConfig.CustomFilterFile[slot], "before.flf");
  gAnswer = IDYES;
  Drop(source, AwayFromBaseDirectory());
  EXPECT_EQ(contents(target), "other taps");
  EXPECT_STREQ(gEditConfig.CustomFilterFile[slot], "cfgdlg_test.flf");
  DeleteFileA(target.c_str());

  // A WAV file becomes the slot's source; other files are refused and change nothing.
  const std::string wav = WindowsPath(folder_ / "call.WAV");
  Drop(wav, AwayFromBaseDirectory());
  EXPECT_EQ(std::string(gEditConfig.WavSourcePath[slot]), wav);
  for (const char* name : {"notes.txt", "noextension", "call.Wav"}) {
    gMessages.clear();
    const Configuration* before = new Configuration(gEditConfig);
    Drop(WindowsPath(folder_ / name), AwayFromBaseDirectory());
    ASSERT_EQ(gMessages.size(), 1u) << name;
    EXPECT_EQ(gMessages[0].text, "This is not a valid .wav or .flf file!");
    EXPECT_EQ(std::memcmp(before, &gEditConfig, sizeof gEditConfig), 0) << name;
    delete before;
  }

  // On the base directory field a file gives its folder.
  gMessages.clear();
  Drop(WindowsPath(folder_ / "elsewhere" / "cfgdlg_test.flf"), OnBaseDirectory());
  EXPECT_TRUE(gMessages.empty());
  const std::string folder = WindowsPath(folder_ / "elsewhere") + "\\";
  EXPECT_EQ(std::string(gEditConfig.BaseDirectory), folder);
  EXPECT_EQ(Text(IDC_CF_BASE_DIRECTORY), folder);
}

// The file presets leave placeholders in the device slots; the dialog's OK must leave a
// configuration that monitoring accepts.
TEST_F(ConfigurationDialog, FilePresetsEndInAConfigurationMonitoringAccepts) {
  for (uint16_t preset : {PRESET_BAT_FILTER_ON_FOLDER, PRESET_WEA_OFFLINE_ANALYSIS}) {
    SCOPED_TRACE(preset);
    {
      // The offline analysis preset ends in the call measurement settings.
      std::unique_ptr<ModalDriver> callSettings;
      if (preset == PRESET_WEA_OFFLINE_ANALYSIS)
        callSettings = std::make_unique<ModalDriver>(
            "Automated Call Parameter Measurements Settings", IDCANCEL);
      ApplyConfigurationDefaults(&gConfig, preset);
      if (callSettings) EXPECT_EQ(callSettings->Trouble(), "");
    }
    ASSERT_TRUE(IsDeviceSlotPlaceholder(gConfig.DeviceSlot[0]));
    std::snprintf(gConfig.BaseDirectory, PATH_TEXT_SIZE, "%s\\",
                  WindowsPath(folder_ / "data").c_str());
    gConfigured = 0;
    gMessages.clear();
    Open();
    Press(IDOK);
    ASSERT_TRUE(gMessages.empty()) << gMessages[0].text;
    EXPECT_EQ(gConfigured, 1);
    char message[256] = "";
    EXPECT_EQ(CheckProcessingSettings(gConfig, message, sizeof message), 1) << message;
  }
}

// Opens the dialog through a menu command; the driver types the level (or not) and presses
// the button once the dialog shows.
void RunMenuCommand(int command, const char* level, int button) {
  ModalDriver driver("Configuration", button, [level](HWND dialog) {
    if (level) SetDlgItemTextA(dialog, IDC_CF_LEVEL, level);
  });
  HandleMenuCommand(command, 0, nullptr);
  ASSERT_TRUE(driver.Shown()) << driver.Trouble();
  ASSERT_EQ(driver.Trouble(), "") << "messages: " << gMessages.size()
                                  << (gMessages.empty() ? "" : " " + gMessages[0].text);
}

TEST_F(ConfigurationDialog, MenuCommandsOpenTheDialogAndResetFirst) {
  Configuration* defaults = new Configuration;
  ApplyConfigurationDefaults(defaults, 0);
  gConfig.TriggerLevel[0] = 0.75f;
  RunMenuCommand(IDM_CONFIGURATION, "0,5", IDOK);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 0.5f);

  gConfig.TriggerLevel[0] = 0.75f;
  RunMenuCommand(IDM_RESET_CONFIGURATION, nullptr, IDCANCEL);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], defaults->TriggerLevel[0]) << "reset, then cancelled";
  EXPECT_NE(defaults->TriggerLevel[0], 0.75f);
  delete defaults;
}

TEST_F(ConfigurationDialog, ListsAndReadoutsOfThePage) {
  gConfig.TriggerSource[0] = 30;  // a time program
  gConfig.FftLength = 512;
  gConfig.Overlap = 4;
  gConfig.SampleRate[gConfig.DeviceSlot[0] < SLOT_COUNT ? gConfig.DeviceSlot[0] : 0] = 48000;
  gConfig.Display = 2;
  gTriggerLogicSettings.triggerand = 43;
  Open();
  ASSERT_EQ(Count(IDC_CF_TRIGGER), 58);
  EXPECT_EQ(Entry(IDC_CF_TRIGGER, 0), "level of this channel");
  EXPECT_EQ(Entry(IDC_CF_TRIGGER, 2), "level of ch2");
  EXPECT_EQ(Entry(IDC_CF_TRIGGER, 9), "any channel (OR)");
  EXPECT_EQ(Entry(IDC_CF_TRIGGER, 43), "reserved");
  EXPECT_EQ(Entry(IDC_CF_TRIGGER, 57), ".wav file playback");
  EXPECT_EQ(Selected(IDC_CF_TRIGGER), 30);
  ASSERT_EQ(Count(IDC_CF_GATE), 40);
  EXPECT_EQ(Entry(IDC_CF_GATE, 0), "nothing");
  EXPECT_EQ(Entry(IDC_CF_GATE, 1), "button1");
  EXPECT_EQ(Entry(IDC_CF_GATE, 25), "-");
  EXPECT_EQ(Selected(IDC_CF_GATE), 25);
  ASSERT_EQ(Count(IDC_CF_KEY), 77);
  EXPECT_EQ(Entry(IDC_CF_KEY, 0), "A");
  EXPECT_EQ(Entry(IDC_CF_KEY, 76), "F12");
  EXPECT_EQ(Entry(IDC_CF_FFT_SIZE, Selected(IDC_CF_FFT_SIZE)), "512");
  EXPECT_EQ(Entry(IDC_CF_OVERLAP, Selected(IDC_CF_OVERLAP)), "75");
  EXPECT_EQ(Text(IDC_CF_FREQ_STEP), "93") << "48000 / 512";
  EXPECT_EQ(Count(IDC_CF_HOLD), 11);
  EXPECT_EQ(Count(IDC_CF_PRETRIGGER), 7);
  // A spectrogram shows its range, contrast and "more...", not the waveform range.
  EXPECT_TRUE(Shown(IDC_CF_RANGE_SPECTROGRAM));
  EXPECT_TRUE(Shown(IDC_CF_MORE));
  EXPECT_FALSE(Shown(IDC_CF_RANGE_WAVEFORM));
  EXPECT_TRUE(Enabled(IDC_CF_OUTPUT_DEVICE));
  EXPECT_TRUE(Enabled(IDC_CF_TIME_PROGRAM_EDIT));
  EXPECT_TRUE(Enabled(IDC_CF_USV));
  EXPECT_TRUE(Enabled(IDC_CF_MONITOR));
  EXPECT_TRUE(Enabled(IDC_CF_CTRL_OUT));
  Choose(IDC_CF_FFT_SIZE, 6);
  EXPECT_EQ(gEditConfig.FftLength, 4096);
  EXPECT_EQ(Text(IDC_CF_FREQ_STEP), "11");
}

// "Edit..." of a time program trigger and "Intervals..." of the two gates open the time
// interval dialog of their own program.
TEST_F(ConfigurationDialog, TimeProgramButtonsOpenTheirProgram) {
  gConfig.TriggerSource[1] = TRIGGER_TIME_PROGRAM_FIRST + 2;
  gTriggerLogicSettings.triggerand = TRIGGER_TIME_PROGRAM_FIRST + 6;
  gTriggerLogicSettings.triggerand2 = TRIGGER_TIME_PROGRAM_FIRST;
  Open();
  ChooseChannel(1);
  const struct {
    int Button;
    const char* Caption;
  } buttons[] = {{IDC_CF_TIME_PROGRAM_EDIT, "Time Interval Definition (time program 3)"},
                 {IDC_CF_GATE_INTERVALS, "Time Interval Definition (time program 7)"},
                 {IDC_CF_GATE2_INTERVALS, "Time Interval Definition (time program 1)"}};
  for (const auto& b : buttons) {
    EXPECT_TRUE(Shown(b.Button)) << b.Caption;
    EXPECT_TRUE(Enabled(b.Button)) << b.Caption;
    ModalDriver driver(b.Caption, IDCANCEL);
    Press(b.Button);
    EXPECT_TRUE(driver.Shown()) << b.Caption;
    EXPECT_EQ(driver.Trouble(), "");
  }
  EXPECT_EQ(gEditConfig.TriggerSource[1], TRIGGER_TIME_PROGRAM_FIRST + 2) << "the page is read and shown again";
}

// "Out dev.." edits the output of the slot the device page shows, with "no output" offered for
// a file source; the choice stays in the dialog's copy until its own OK.
TEST_F(ConfigurationDialog, OutDevButtonEditsTheShownSlotsOutput) {
  const int32_t savedSoundcards = gEnableSoundcards;
  gEnableSoundcards = 1;
  for (int s = 0; s < SLOT_COUNT; ++s) gConfig.OutType[s] = 0;
  Open();
  const int slot = Count(IDC_CF_SLOT) - 1;
  ASSERT_GE(slot, 1) << "the rig's sound cards and the file entries";
  Choose(IDC_CF_SLOT, slot);
  std::vector<std::string> entries;
  ModalDriver driver("Output Device Settings for Playback", IDOK, [&](HWND dialog) {
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256] = "";
      SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_SETCURSEL, count - 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_OD_DEVICE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_OD_DEVICE)));
  });
  Press(IDC_CF_OUTPUT_DEVICE);
  gEnableSoundcards = savedSoundcards;
  ASSERT_TRUE(driver.Shown());
  EXPECT_EQ(driver.Trouble(), "");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), "no output - process as fast as possible");
  EXPECT_EQ(gSelectedDeviceSlot, slot);
  EXPECT_EQ(gEditConfig.OutType[slot], 7);
  EXPECT_EQ(gEditConfig.OutType[10], 0) << "the playback output is another slot";
  EXPECT_EQ(gConfig.OutType[slot], 0) << "the live record waits for the dialog's OK";
  EXPECT_EQ(Selected(IDC_CF_SLOT), slot) << "the page shows the slot again";
}

TEST_F(ConfigurationDialog, CopyGivesTheShownChannelsTriggerToEveryActiveChannel) {
  gConfig.Active[3] = 1;
  gConfig.TriggerLevel[2] = 0.9f;
  gConfig.FileNumber[0] = 6;
  for (int s = 0; s < SLOT_COUNT; ++s) gConfig.SampleRate[s] = 8000 + s;
  Open();
  Type(IDC_CF_LEVEL, "0,3");
  Type(IDC_CF_HOLD, "5");
  Press(IDC_CF_COPY);
  for (int c : {0, 1, 3}) {
    EXPECT_FLOAT_EQ(gEditConfig.TriggerLevel[c], 0.3f) << c;
    EXPECT_FLOAT_EQ(gEditConfig.HoldTime[c], 5.0f) << c;
    EXPECT_EQ(gEditConfig.FileNumber[c], 6) << c;
  }
  EXPECT_FLOAT_EQ(gEditConfig.TriggerLevel[2], 0.9f) << "inactive channels keep theirs";
  const int slot = gSelectedDeviceSlot;
  // The device page was read first, so the slot's rate is what its page shows.
  const int32_t rate = gEditConfig.SampleRate[slot];
  for (int s = 0; s < PLAYBACK_SLOT; ++s) EXPECT_EQ(gEditConfig.SampleRate[s], rate) << s;
  EXPECT_EQ(gEditConfig.SampleRate[PLAYBACK_SLOT], 8000 + PLAYBACK_SLOT);
  EXPECT_EQ(Text(IDC_CF_LEVEL), "0.3") << "refilled";
}

// Closes a "File Name Options" dialog that the button opened and notes that it did.
bool gFileNamesShown;
void CALLBACK CloseFileNameOptions(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindOwnWindow(nullptr, "File Name Options");
  if (!dialog) return;
  gFileNamesShown = true;
  KillTimer(nullptr, timer);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(ConfigurationDialog, FilenamesMakesThePageLiveOnlyAfterOksChecks) {
  gConfig.TriggerLevel[0] = 0.75f;
  Open();
  Type(IDC_CF_NAME, "a?b");
  Type(IDC_CF_LEVEL, "0.5");
  gFileNamesShown = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseFileNameOptions);
  Press(IDC_CF_FILENAMES);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(gMessages[0].text, "The character ? is not allowed in filenames!");
  EXPECT_FALSE(gFileNamesShown);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 0.75f) << "nothing live";

  Type(IDC_CF_NAME, "good");
  Press(IDC_CF_FILENAMES);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(gFileNamesShown);
  EXPECT_FLOAT_EQ(gConfig.TriggerLevel[0], 0.5f) << "copied back before the options dialog";
  EXPECT_STREQ(gConfig.Name[0], "good");
}

}  // namespace
