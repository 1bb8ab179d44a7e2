// Menu commands sent as WM_COMMAND to a window of the program's class with the program's menu:
// what each leaves in the settings, the INI file and the menu, the LOG line after each date
// format, the LOG-Files items and the playlist entry items.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/number_text.h"
#include "engine/channel_state.h"
#include "engine/log_file.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "playback/playback_services.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/config_file_windows.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "common/folder_paths.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "tests/support/blank_sections.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/defaults_windows.h"
#include "ui/main_window.h"
#include "ui/shortcuts.h"
#include "ui/startup.h"
#include "ui/text_modules.h"

namespace {

namespace fs = std::filesystem;

// Sends menu commands to a window that runs MainWndProc with the program's menu, then checks the
// globals, menu marks, INI file and log files they leave. MenuEnvironment builds that window once
// and routes message boxes and the clock to functions here, and MenuCommandTest renews gConfig and
// removes the INI file before each test. Command returns when the command has been handled, so a
// command with a modal dialog needs its gDialogScript and the hook in place beforehand. Globals
// outside gConfig mostly carry over between tests, which therefore set what they depend on.
constexpr char kClass[] = "TolWClassP_DEVE_menu_tests";

HWND gWindow;
fs::path gFolder;

std::vector<std::string> gQuestions;
int gAnswer = IDNO;
// Answers the questions of the menu commands without a box on the screen. The starting answer is
// No, and a test that changes gAnswer has to set it back, as the fixture does not.
int AnswerQuestion(HWND, const char* text, const char*, UINT) {
  gQuestions.push_back(text);
  return gAnswer;
}

std::vector<std::string> gBoxes;
// Shares gBoxes with CountConfigBox: the two hooks differ in signature, but a test counts their
// boxes together. IDOK comes back at once, so no box waits for a click.
int CountBox(void*, const char* text, const char*, uint32_t) {
  gBoxes.push_back(text);
  return IDOK;
}
int CountConfigBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  return IDOK;
}

ClockReading FixedClock() {
  // 14 December 2026, 06:04:11,007. The one-digit hour and minute and the 7 milliseconds show
  // whether a stamp is padded with zeros, and 14 cannot be taken for a month.
  ClockReading reading{};
  reading.Local = {2026, 12, 14, 6, 4, 11, 7};
  reading.Utc = reading.Local;
  return reading;
}

// SendMessage returns after the window procedure has finished, so the result can be checked on the
// next line. For the same reason a command that opens a modal dialog does not return before the
// dialog is closed.
void Command(int id) { SendMessageA(gWindow, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// The id has to exist in the menu: for an unknown one GetMenuState returns -1, whose bits include
// MF_CHECKED. IsGrayed has the same precondition.
bool IsChecked(UINT item) {
  return (GetMenuState(GetMenu(gWindow), item, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
bool IsGrayed(UINT item) {
  return (GetMenuState(GetMenu(gWindow), item, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Binary mode keeps the \r\n pairs that the expected log texts spell out. A file that cannot be
// opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The default -999 tells a missing key from a stored 0. The API returns an unsigned number, and
// the cast brings the negative value back.
int IniInt(const char* section, const char* key, const fs::path& file) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, -999, file.string().c_str()));
}

fs::path ConfigFile() { return gFolder / "TOLVANE.INI"; }

// The items of the submenu whose text is caption, anywhere in the menu bar.
HMENU FindSubmenu(HMENU menu, const char* caption) {
  // Goes depth first and compares the caption exactly, with its "&" and any trailing blank. Items
  // without a submenu are passed over, and null means that no level has the caption.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) continue;
    if (std::strcmp(text, caption) == 0) return sub;
    if (HMENU inner = FindSubmenu(sub, caption)) return inner;
  }
  return nullptr;
}

struct Item {
  UINT Id;
  std::string Text;
};
// Reads by position, so the result is in menu order and also shows items whose ids a test did not
// expect.
std::vector<Item> ItemsOf(HMENU menu) {
  std::vector<Item> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    items.push_back({GetMenuItemID(menu, i), text});
  }
  return items;
}

// Differs from FixedClock by 26 minutes: a stamp taken while a dialog is open would read 06:30
// instead of 06:04.
ClockReading LaterClock() {
  ClockReading reading = FixedClock();
  reading.Local.Minute = 30;
  reading.Utc = reading.Local;
  return reading;
}

// Runs the script on the next dialog once it is shown (after WM_INITDIALOG).
std::function<void(HWND)> gDialogScript;
// Installed by the first test that needs it and then kept, hence the check for null before each
// SetWindowsHookExA. With no script waiting it just passes the calls on.
HHOOK gHook;
LRESULT CALLBACK RunScriptOnActivate(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && gDialogScript) {
    // Static because SetTimer takes a plain function pointer, so the lambda below cannot capture
    // the script.
    static std::function<void(HWND)> pending;
    pending = std::move(gDialogScript);
    // A moved-from std::function need not be empty. Clearing it makes one script serve one dialog;
    // another window activated later finds nothing to run.
    gDialogScript = nullptr;
    // The timer message is handed out by the dialog's own message loop, so the script runs with
    // the dialog up and not in the middle of its activation.
    SetTimer(reinterpret_cast<HWND>(wParam), 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) {
      // Timers repeat until they are killed. Without this the script would start again after
      // another 10 ms if the dialog were still open.
      KillTimer(window, id);
      pending(window);
    });
  }
  return CallNextHookEx(gHook, code, wParam, lParam);
}

// Runs once around the whole program. Order matters in places: the class has to be registered
// before the window is created, and the window has to exist before the status bar, which is its
// child.
class MenuEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    InitializeCriticalSection(&gProcessingLock);
    // The process id keeps two test programs running at the same time out of each other's files.
    gFolder = fs::temp_directory_path() / ("menu_commands_tests_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(gFolder);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = gInstance;
    windowClass.lpszClassName = kClass;
    ASSERT_TRUE(RegisterClassA(&windowClass));
    gWindow = CreateWindowA(kClass, "menu tests", WS_OVERLAPPEDWINDOW, 0, 0, 515, 260, nullptr,
                            LoadMenuA(gInstance, "TolMenu"), gInstance, nullptr);
    ASSERT_NE(gWindow, nullptr);
    gMainWindow = gWindow;
    // From here on message boxes sent through these three hooks end in the functions above. A real
    // one would stop the run until somebody clicked.
    gConfigMessageBox = CountConfigBox;
    gCommandMessageBox = AnswerQuestion;
    gPlatformHooks.ShowMessageBox = CountBox;
    gClockSource = FixedClock;
    gDecimalSeparator = ',';
    lstrcpyA(gMakerConfigFile, (gFolder / "QUORVEL.CFG").string().c_str());
    // The folder path is given a closing backslash, which gFolder itself lacks; the fixture does
    // the same for BaseDirectory.
    lstrcpyA(gUserDataFolderPath, (gFolder.string() + "\\").c_str());
    BuildDefaultShortcuts();
    LoadMainButtons(gInstance);
    gStatusBar = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, gWindow, nullptr, gInstance, nullptr);
  }
  void TearDown() override { fs::remove_all(gFolder); }
};

// The variable exists so that the call runs during static initialisation, before the tests start.
// GoogleTest takes ownership of the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MenuEnvironment);

// Gives each test stopped monitoring, empty box records, a default gConfig and no INI file. Other
// settings, such as gAutoStart, gHideComment or gAnswer, are left as the test before had them.
class MenuCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMonitoring = 0;
    gQuestions.clear();
    gBoxes.clear();
    ApplyConfigurationDefaults(&gConfig, 0);
    // Set after the defaults, which fill the same structure and could otherwise replace the
    // folder.
    lstrcpyA(gConfig.BaseDirectory, (gFolder.string() + "\\").c_str());
    lstrcpyA(gConfigPath, ConfigFile().string().c_str());
    // Removing a file that is not there is no error. The check that toggles write nothing relies
    // on this fresh start.
    fs::remove(ConfigFile());
  }
  // Also runs when an ASSERT ends a test early, so a test that failed while "monitoring" does not
  // leave that state to the next one.
  void TearDown() override { gMonitoring = 0; }
};

// The key goes into the saved file without rewriting the rest of it (Windows' writer would
// drop the blank of four section names, and those settings would be lost at the next start).
TEST_F(MenuCommandTest, AutostartItemsExcludeEachOtherAndWriteTheirKeyAtOnce) {
  WriteFileWithBlankSections(ConfigFile().string());
  // Each step: the command, then gAutoStart, the key in the file and both marks.
  const struct Step {
    int Command;
    int AutoStart;
    bool Immediate, Delayed;
  } steps[] = {
      {128, 1, true, false},    {168, 120, false, true}, {128, 1, true, false},
      {128, 0, false, false},   {168, 120, false, true}, {168, 0, false, false},
  };
  // The steps build on each other and must keep their order. Command 128 after 168 changes 120 to
  // 1, while a second 128 in a row changes 1 to 0; 168 behaves likewise.
  for (const Step& step : steps) {
    // Cleared before each command, so a true value in the check below comes from this step and not
    // from an earlier one.
    gDelayedAutoStartDone = false;
    Command(step.Command);
    SCOPED_TRACE("after command " + std::to_string(step.Command));
    EXPECT_EQ(gAutoStart, step.AutoStart);
    EXPECT_EQ(IniInt("Configuration", "bAutoStart", ConfigFile()), step.AutoStart);
    EXPECT_EQ(IsChecked(128), step.Immediate);
    EXPECT_EQ(IsChecked(168), step.Delayed);
    // A delayed start chosen now waits for the next program start.
    if (step.AutoStart == 120) EXPECT_TRUE(gDelayedAutoStartDone);
  }
  EXPECT_TRUE(KeepsBlankSections(ConfigFile().string()));
}

TEST_F(MenuCommandTest, PlayAutostartAndTouchPanelWriteTheirKeysAtOnce) {
  const struct Step {
    int Command;
    const char* Key;
    int32_t* Setting;
    int Value;
  } steps[] = {
      {166, "bAutoStartPlay", &gAutoStartPlay, 1}, {261, "bTouchPlay", &gTouchPlay, 1},
      {166, "bAutoStartPlay", &gAutoStartPlay, 0}, {261, "bTouchPlay", &gTouchPlay, 0},
  };
  WriteFileWithBlankSections(ConfigFile().string());
  // Settings and marks both start at off. A toggle must then give 1 first, and a mark left by
  // another test cannot pass for a result.
  gAutoStartPlay = gTouchPlay = 0;
  CheckMenuItem(GetMenu(gWindow), 166, MF_BYCOMMAND | MF_UNCHECKED);
  CheckMenuItem(GetMenu(gWindow), 261, MF_BYCOMMAND | MF_UNCHECKED);
  // The steps interleave the two items: 166 is switched off while 261 is still on, so each must
  // write its own key and leave the other alone.
  for (const Step& step : steps) {
    Command(step.Command);
    SCOPED_TRACE(std::string("after command ") + std::to_string(step.Command));
    EXPECT_EQ(*step.Setting, step.Value);
    EXPECT_EQ(IniInt("Configuration", step.Key, ConfigFile()), step.Value);
    EXPECT_EQ(IsChecked(step.Command), step.Value == 1);
  }
  EXPECT_TRUE(KeepsBlankSections(ConfigFile().string()));
  // The last step switched the touch panel off again, and no panel window may remain after that.
  EXPECT_EQ(gTouchPanelWindow, nullptr);
}

// Toggles that change a setting in memory only: the file gets it at the save on exit.
TEST_F(MenuCommandTest, TogglesReachTheFileOnlyAtTheSaveOnExit) {
  // Not each item flips 0 and 1: 147 goes from 0 to 8, 130 from 8 to 0 and 150 from 2 to 0.
  // Starting values on both sides check switching on as well as off.
  const struct Case {
    int Command;
    int32_t* Setting;
    int32_t Before, After;
    const char* Section;
    const char* Key;
    int MarkedItem;  // 0: the item shows no mark
  } cases[] = {
      {138, &gGridEnabled, 0, 1, "Grid", "enable", 138},
      {292, &gRmsEnabled, 1, 0, "rms", "enable", 292},
      {225, &gLargeButtons, 0, 1, "blargebuttons", "enable", 225},
      {241, &gStatusEnabled, 0, 1, "Configuration", "bStatus", 241},
      {162, &gResetButtons, 1, 0, "resetbuttons", "enable", 162},
      {147, &gAutoTransferAllChannels, 0, 8, "autotransfer_allchannels", "enable", 147},
      {130, &gMultiChannelSoundcard, 8, 0, "MultiChannelSoundcard", "channels", 130},
      {154, &gNoWaveFormatExtensible, 0, 1, "NOWaveformatExtensible", "channels", 154},
      {291, &gEnableFileSizeCh, 0, 1, "enablefilesizech ", "channels", 291},
      {293, &gNiDaqmxTriggerAlt, 1, 0, "Configuration", "nidaqmxtrgalt", 293},
      {272, &gWatchdogEnabled, 0, 1, "bWatchdog", "enable", 272},
      {237, &gSaveConfigOnStart, 0, 1, "Configuration", "saveconfigonstart", 237},
      {150, &gTrackFrequency, 2, 0, "TrackFrequency", "enable", 0},
  };
  // Sets the whole table before the first command. If one command changed another's setting, the
  // comparison of the saved file at the end would show it.
  for (const Case& c : cases) *c.Setting = c.Before;
  for (const Case& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.Command));
    Command(c.Command);
    EXPECT_EQ(*c.Setting, c.After);
    if (c.MarkedItem) EXPECT_EQ(IsChecked(c.MarkedItem), c.After != 0);
  }
  // Has to come before the save below, which creates the file.
  EXPECT_FALSE(fs::exists(ConfigFile())) << "a toggle wrote the file before the save";
  CheckMenuItem(GetMenu(gWindow), IDM_SAVE_AUTOMATICALLY, MF_BYCOMMAND | MF_CHECKED);
  SaveConfigurationOnExit(gWindow);
  // Reads back through Windows' own INI functions. A key that was not written comes back as -999
  // and matches no row.
  for (const Case& c : cases) EXPECT_EQ(IniInt(c.Section, c.Key, ConfigFile()), c.After) << c.Section;
}

TEST_F(MenuCommandTest, SoundCardAndDecimationSwitchesTurnOffUniformDevices) {
  const struct Case {
    int Command;
    int SoundCards, Decimation, Uniform;  // before
    int SoundCardsAfter, DecimationAfter, UniformAfter;
  } cases[] = {
      {167, 0, 0, 1, 1, 0, 0},
      {167, 1, 0, 1, 0, 0, 1},
      {290, 0, 0, 1, 1, 1, 0},
      {290, 1, 1, 1, 1, 0, 1},
  };
  // Each row sets the three switches anew. Turning either item on clears gDeviceUniform, and 290
  // also brings the sound cards along: 0, 0, 1 becomes 1, 1, 0. Turning decimation off leaves the
  // sound cards on: 1, 1, 1 becomes 1, 0, 1.
  for (const Case& c : cases) {
    gEnableSoundcards = c.SoundCards;
    gEnableDecimation = c.Decimation;
    gDeviceUniform = c.Uniform;
    Command(c.Command);
    SCOPED_TRACE("command " + std::to_string(c.Command));
    EXPECT_EQ(gEnableSoundcards, c.SoundCardsAfter);
    EXPECT_EQ(gEnableDecimation, c.DecimationAfter);
    EXPECT_EQ(gDeviceUniform, c.UniformAfter);
    EXPECT_EQ(IsChecked(167), c.SoundCardsAfter != 0);
    EXPECT_EQ(IsChecked(290), c.DecimationAfter != 0);
  }
}

TEST_F(MenuCommandTest, DisplayModeAndColumnCommandsSwitchAndMark) {
  const struct Step {
    int Command;
    int Display;
  } steps[] = {{123, 1}, {123, 0}, {125, 2}, {126, 3}, {126, 0}, {125, 2}, {125, 0}};
  gConfig.Display = 0;
  // A command given twice returns to 0, and one given in another mode goes straight to its own:
  // 125 and then 126 lead from 2 to 3 without passing 0. At most one of the three items is marked.
  for (const Step& step : steps) {
    Command(step.Command);
    EXPECT_EQ(gConfig.Display, step.Display) << "after " << step.Command;
    EXPECT_EQ(IsChecked(123), step.Display == 1);
    EXPECT_EQ(IsChecked(125), step.Display == 2);
    EXPECT_EQ(IsChecked(126), step.Display == 3);
  }
  // The command id is 276 plus the number of columns: 3 is 279, 8 is 284 and 1 is 277. The inner
  // loop makes sure that the old mark went when the new one came.
  for (int columns : {3, 8, 1}) {
    Command(276 + columns);
    EXPECT_EQ(gConfig.DisplayColumns, columns);
    for (int id = 277; id <= 284; ++id) EXPECT_EQ(IsChecked(id), id == 276 + columns) << id;
  }
}

TEST_F(MenuCommandTest, ContrastStepsStayWithinTheirRange) {
  const struct Case {
    int Command;
    float Before, After;
  } cases[] = {{136, 50, 51}, {137, 50, 49}, {136, 100, 100}, {137, 0, 0}, {137, 0.5f, 0}, {136, 99.5f, 100}};
  // A step is 1 and the range 0 to 100. A step that would cross an end stops on it: 99.5 gives
  // 100, not 100.5, and 0.5 gives 0, not -0.5.
  for (const Case& c : cases) {
    gConfig.DispSpectrogramContrast = c.Before;
    Command(c.Command);
    EXPECT_FLOAT_EQ(gConfig.DispSpectrogramContrast, c.After) << c.Command << " from " << c.Before;
  }
}

TEST_F(MenuCommandTest, VolumeStepsStopAtTheirLimitsAndTheSecondOutputFollows) {
  const struct Case {
    int Command;
    int Before;
    int Individual;
    int After;
    int Second;  // VolumeDb[1] after, which starts at -50
  } cases[] = {
      {188, 20, 0, 24, 24},   {186, 24, 0, 24, 24}, {186, 0, 0, 1, 1},
      {191, 0, 0, -1, -1},    {192, -93, 0, -96, -96}, {191, -96, 0, -96, -96},
      {188, -96, 1, -90, -50},
  };
  // The items add 6, 1, -1 and -6 dB within -96 to 24: 20 + 6 stops at 24, and -93 - 6 at -96.
  // With Individual 0 the second output takes the first one's new value rather than a step of its
  // own, so -50 becomes 24. With Individual 1 it stays at -50.
  for (const Case& c : cases) {
    gPlaylistSettings.VolumeDb[0] = c.Before;
    // No expected first volume is -50, so a second output that failed to follow cannot go
    // unnoticed.
    gPlaylistSettings.VolumeDb[1] = -50;
    gPlaylistSettings.Individual = c.Individual;
    Command(c.Command);
    EXPECT_EQ(gPlaylistSettings.VolumeDb[0], c.After) << c.Command << " from " << c.Before;
    EXPECT_EQ(gPlaylistSettings.VolumeDb[1], c.Second);
  }
}

TEST_F(MenuCommandTest, MenuChecksFollowTheSettings) {
  const struct Case {
    int AutoStart, TouchPlay, AutoStartPlay, Paused, CreateLog, DiPlaylist, DiEnable;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0},
      {1, 1, 0, 1, 1, 1, 0},
      {120, 0, 1, 0, 0, 0, 1},
      {2, 1, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    gAutoStart = c.AutoStart;
    gTouchPlay = c.TouchPlay;
    gAutoStartPlay = c.AutoStartPlay;
    gPaused = c.Paused;
    gPlayModeSettings.CreateLogFile = c.CreateLog;
    gNiDaqmxSettings.DiPlaylist = c.DiPlaylist;
    gNiDaqmxSettings.DiEnable = c.DiEnable;
    // Gives the rows the formats 0, 1, 0 and 2, as 120 % 6 is 0. The check of item 232 compares
    // with the constant and does not depend on its number.
    gDateFormat = static_cast<uint8_t>(c.AutoStart % 6);
    UpdateMenuChecks(gWindow);
    SCOPED_TRACE("autostart " + std::to_string(c.AutoStart));
    EXPECT_EQ(IsChecked(128), c.AutoStart == 1);
    // Any delay counts as a delayed start, not just 120: the last row uses 2.
    EXPECT_EQ(IsChecked(168), c.AutoStart >= 2);
    EXPECT_EQ(IsChecked(261), c.TouchPlay != 0);
    EXPECT_EQ(IsChecked(166), c.AutoStartPlay != 0);
    EXPECT_EQ(IsChecked(101), c.Paused != 0);
    EXPECT_EQ(IsGrayed(164), c.CreateLog == 0);
    EXPECT_EQ(IsChecked(275), c.DiPlaylist != 0);
    // Mark and graying are independent: in the second row item 275 is checked and grayed at once,
    // since DiPlaylist is 1 and DiEnable 0.
    EXPECT_EQ(IsGrayed(275), c.DiEnable == 0);
    EXPECT_EQ(IsChecked(232), gDateFormat == DATE_YYYYMMDD);
  }
  // The DI playlist command flips its setting and brings the marks up to date.
  gNiDaqmxSettings.DiPlaylist = 0;
  Command(275);
  EXPECT_EQ(gNiDaqmxSettings.DiPlaylist, 1);
  EXPECT_TRUE(IsChecked(275));
}

// With [Comment] hide on, a text module writes its comment without the dialog; the stamp in
// front follows the LOG date format chosen last. Channel 3 alone is active.
TEST_F(MenuCommandTest, DateFormatCommandsSetTheStampOfTheNextLogLine) {
  const struct Case {
    int Command;
    uint8_t Format;
    const char* Stamp;
  } cases[] = {
      {231, DATE_MM_DD_YY, "12/14/26\t06:04:11,007\t"},
      {271, DATE_MM_DD_YYYY, "12/14/2026\t06:04:11,007\t"},
      {232, DATE_YYYYMMDD, "20261214\t06:04:11,007\t"},
      {259, DATE_YYYY_MM_DD, "2026-12-14\t06:04:11,007\t"},
      {233, DATE_DD_MM_YY, "14.12.26\t06:04:11,007\t"},
      {270, DATE_DD_MM_YYYY, "14.12.2026\t06:04:11,007\t"},
  };
  // Channel indexes count from 0, so index 2 is the channel that the comment above calls 3.
  for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.Active[c] = c == 2;
  lstrcpyA(gConfig.Name[2], "pond");
  gDecimalSeparator = ',';
  gHideComment = 1;
  gSaveCommentLabel = 0;
  gCommentChannel = 0;
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(2, path, 0);
  fs::create_directories(fs::path(path).parent_path());  // made by the monitoring start
  char module[TEXT_MODULE_SIZE];
  // The module's text is fetched, not spelled out, so the test holds whatever the module says.
  // Number 4 belongs to the command 1621 + 4 sent below.
  GetTextModule(gWindow, module, 4);
  // Grows with each command and is compared with the whole file. This shows that lines are
  // appended and that a new date format leaves earlier lines alone. It needs a log that does not
  // exist at the start.
  std::string expected;
  for (const Case& c : cases) {
    Command(c.Command);
    EXPECT_EQ(gDateFormat, c.Format) << c.Command;
    for (const Case& other : cases) EXPECT_EQ(IsChecked(other.Command), other.Command == c.Command);
    Command(1621 + 4);
    // The line break comes before the line, not after it, so even a new file begins with \r\n and
    // ends without one.
    expected += std::string("\r\n") + c.Stamp + module;
    EXPECT_EQ(ReadText(path), expected) << "after " << c.Command;
  }
  // The fixture does not reset this. Left at 1, a later text module command would write without
  // opening its dialog.
  gHideComment = 0;
}

// The comment's stamp is the time of the command, not of the dialog's OK; Cancel writes
// nothing; a text module with [Comment] hide off asks through the same dialog.
TEST_F(MenuCommandTest, CommentCommandsWriteWhatTheDialogAccepts) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.Active[c] = c == 4;
  lstrcpyA(gConfig.Name[4], "hedge");
  gDecimalSeparator = ',';
  gHideComment = 0;
  gSaveCommentLabel = 0;
  gKeepCommentText = 0;
  gCommentChannel = 0;
  gDateFormat = DATE_YYYY_MM_DD;
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(4, path, 0);
  fs::create_directories(fs::path(path).parent_path());
  // The comparisons below cover the whole file, so an old log has to go first.
  fs::remove(path);
  // Must be in place before the first command, which does not return while its dialog is open. The
  // thread id limits the hook to windows of this thread.
  if (!gHook) gHook = SetWindowsHookExA(WH_CBT, RunScriptOnActivate, nullptr, GetCurrentThreadId());
  // Prepares the reply to the next dialog: enter the text, move the clock on to 06:30 and press
  // the button. The button is posted, so the script has returned before the dialog closes.
  auto answer = [](const char* text, int button) {
    gDialogScript = [text, button](HWND dialog) {
      SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, text);
      gClockSource = LaterClock;
      PostMessageA(dialog, WM_COMMAND, button, 0);
    };
  };
  answer("Barn owl", IDOK);
  Command(131);
  // The script left the later clock behind. It is set back after each command, so that the next
  // one starts at 06:04 again.
  gClockSource = FixedClock;
  const std::string first = "\r\n2026-12-14\t06:04:11,007\tBarn owl";
  EXPECT_EQ(ReadText(path), first);
  answer("Not this", IDCANCEL);
  Command(131);
  gClockSource = FixedClock;
  EXPECT_EQ(ReadText(path), first) << "a cancelled comment was written";
  answer("Hedgehog", IDOK);
  Command(1621 + 7);
  gClockSource = FixedClock;
  EXPECT_EQ(ReadText(path), first + "\r\n2026-12-14\t06:04:11,007\tHedgehog");
  // Modules are counted from 1 here while the command offset counts from 0: 1621 + 7 is module 8.
  EXPECT_EQ(gTextModuleNumber, 8) << "the dialog did not get the module number";
}

TEST_F(MenuCommandTest, LogFilesMenuListsTheActiveChannels) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) gConfig.Active[c] = c == 1 || c == 6;
  lstrcpyA(gConfig.Name[1], "left");
  lstrcpyA(gConfig.Name[6], "roof");
  Command(138);  // any command that lays the display out again
  HMENU logs = FindSubmenu(GetMenu(gWindow), "&LOG-Files");
  ASSERT_NE(logs, nullptr);
  std::vector<Item> items = ItemsOf(logs);
  ASSERT_EQ(items.size(), 2u);
  // An item's id is 1633 plus the channel index, not its place in the list: channel index 1 gives
  // 1634 and index 6 gives 1639, though the items are neighbours.
  EXPECT_EQ(items[0].Id, 1634u);
  EXPECT_EQ(items[0].Text, "left.log");
  EXPECT_EQ(items[1].Id, 1639u);
  EXPECT_EQ(items[1].Text, "roof.log");
  // Ids past the eighth channel name no file: nothing opens, nothing breaks.
  Command(1647);
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(MenuCommandTest, PlaylistEntryItemsPlayTheirEntry) {
  const fs::path list = gFolder / "calls.m3u";
  {
    std::ofstream file(list, std::ios::binary);
    // Three of these lines are entries. The # lines, the bare 12 and notes.Wav are passed over: of
    // the spellings here, .wav and .WAV count. The time in front of b.WAV is no part of its path.
    file << "#EXTM3U\r\n#EXTINF:3,first\r\nC:\\calls\\a.wav\r\n00:01:30\tC:\\calls\\b.WAV\r\n"
            "C:\\calls\\notes.Wav\r\n12\r\nC:\\calls\\c.wav\r\n";
  }
  lstrcpyA(gPlaylistSettings.PlaylistFile, list.string().c_str());
  LoadPlaylist(0);
  HMENU entries = FindSubmenu(GetMenu(gWindow), "Play playlist entry");
  ASSERT_NE(entries, nullptr);
  std::vector<Item> items = ItemsOf(entries);
  ASSERT_EQ(items.size(), 3u);
  const char* paths[] = {"C:\\calls\\a.wav", "C:\\calls\\b.WAV", "C:\\calls\\c.wav"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].Id, 300u + i);
    // Compares the start of the text only, so an item may carry more after the path. A time left
    // in front of it would fail.
    EXPECT_EQ(items[i].Text.substr(0, std::strlen(paths[i])), paths[i]);
  }
  // The files do not exist: playback starts with the entry's path and refuses it.
  for (int i : {2, 0}) {
    gBoxes.clear();
    // Emptied before each command, so the path found afterwards was put there by this command and
    // not by the one before.
    gPlayFilePath[0] = 0;
    Command(300 + i);
    EXPECT_STREQ(gPlayFilePath, paths[i]);
    ASSERT_EQ(gBoxes.size(), 1u) << "playback did not start";
  }
  gBoxes.clear();
  lstrcpyA(gPlayFilePath, "kept.wav");
  // One past the last entry, whose id is 302. The path set above must survive, as an unknown entry
  // neither changes it nor starts playback.
  Command(303);
  EXPECT_STREQ(gPlayFilePath, "kept.wav") << "no entry 4";
  EXPECT_TRUE(gBoxes.empty());
  // Loading again replaces the items.
  { std::ofstream(list, std::ios::binary) << "C:\\only.wav\r\n"; }
  LoadPlaylist(0);
  // Uses the submenu handle found before the second load, so the items were exchanged inside the
  // same submenu.
  EXPECT_EQ(ItemsOf(entries).size(), 1u);
}

TEST_F(MenuCommandTest, HeterodyneStepsMoveEverySelectiveMonitorWhileMonitoring) {
  // Channel 1 and 4 use the selective heterodyne monitor on slots of 48 kHz and 330 Hz.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // Indexes 0 and 3 are the channels 1 and 4 named above; the others get mode 1 and serve to
    // show that they stay put.
    gConfig.Active[c] = 1;
    gMonitorSettings.Channel[c].Mode = c == 0 || c == 3 ? 4 : 1;
    gMonitorSettings.Channel[c].CenterFrequency = 20500;
  }
  gConfig.DeviceSlot[0] = 0;
  // The rate is found through the slot: channel index 3 uses slot 2 and so SampleRate[2], not
  // SampleRate[3].
  gConfig.DeviceSlot[3] = 2;
  gConfig.SampleRate[0] = 48000;
  gConfig.SampleRate[2] = 330;
  gConfig.FftLength = 512;
  gConfig.Enlarge = 1;
  gConfig.Display = 0;  // no ticks to draw

  Command(151);
  EXPECT_EQ(gMonitorSettings.Channel[0].CenterFrequency, 20500) << "moved while not monitoring";

  gMonitoring = 1;
  const struct Step {
    int Command;
    int Centre0, Row0, Centre3;
  } steps[] = {
      // 330 Hz: capped at 165 Hz, then a whole number of periods of its 3-value table (110 Hz).
      {151, 21000, 224, 110},
      {152, 20000, 213, 0},
      {152, 19000, 202, 0},
  };
  // The row is the centre times FftLength over the sample rate, cut to a whole number: 21000 * 512
  // / 48000 is 224, and 20000 gives 213.3, so 213. Channel index 3 falls from 110 to 0 and then
  // stays there instead of going negative.
  for (const Step& step : steps) {
    Command(step.Command);
    EXPECT_EQ(gMonitorSettings.Channel[0].CenterFrequency, step.Centre0);
    EXPECT_EQ(gChannelStates[0].MonitorCentreRow, step.Row0);
    EXPECT_EQ(gMonitorSettings.Channel[3].CenterFrequency, step.Centre3);
  }
  EXPECT_EQ(gMonitorSettings.Channel[1].CenterFrequency, 20500) << "a 1:1 monitor moved";
  gMonitorSettings.Channel[0].CenterFrequency = 24000;
  Command(151);
  EXPECT_EQ(gMonitorSettings.Channel[0].CenterFrequency, 24000) << "up stops at half the rate";
  // Less than one step of 1000 Hz above the bottom, so the step down has to stop at 0.
  gMonitorSettings.Channel[0].CenterFrequency = 700;
  Command(152);
  EXPECT_EQ(gMonitorSettings.Channel[0].CenterFrequency, 0);
  gMonitoring = 0;
}

// The pointer position reaches Wine through the display server: each step waits for it.
POINT SettledPointer(int notY) {
  // Reads the pointer up to 100 times, 10 ms apart, until its y differs from notY. After about a
  // second it returns the last reading anyway, so a pointer that never moves fails the caller's
  // check instead of hanging the test.
  POINT point{};
  for (int i = 0; i < 100; ++i) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    GetCursorPos(&point);
    if (point.y != notY) break;
    Sleep(10);
  }
  return point;
}

TEST_F(MenuCommandTest, PointerCommandsMoveThePointerOnePixel) {
  const struct Case {
    int Command;
    int Y;
  } cases[] = {{218, 149}, {217, 151}};  // "Move cursor up", "Move cursor down"
  for (const Case& c : cases) {
    // Both cases start from the same spot, so 149 and 151 are one pixel either side of 150. Screen
    // y grows downwards, which makes "up" the smaller number.
    ASSERT_TRUE(SetCursorPos(200, 150));
    ASSERT_EQ(SettledPointer(-1).y, 150);
    Command(c.Command);
    const POINT point = SettledPointer(150);
    EXPECT_EQ(point.y, c.Y) << c.Command;
    EXPECT_EQ(point.x, 200);
  }
}

// Commands that replace the configuration ask before they stop a running monitoring.
TEST_F(MenuCommandTest, ConfigurationChangesWhileMonitoringAskToStopFirst) {
  const char question[] =
      "Changing the configuration is not allowed while monitoring! Do you want to stop "
      "monitoring/recording in order to enter the changes made?";
  for (int command : {178, 255, 157}) {
    SCOPED_TRACE("command " + std::to_string(command));
    ApplyConfigurationDefaults(&gConfig, 0);
    // Serves as a marker: still 64 after No means the configuration was not replaced, and anything
    // else after Yes means the preset arrived.
    gConfig.FftLength = 64;  // no preset sets it
    gQuestions.clear();
    gMonitoring = 1;
    gAnswer = IDNO;
    Command(command);
    // An ASSERT, because the next line reads the first question and must not do so from an empty
    // list.
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0], question);
    EXPECT_EQ(gMonitoring, 1);
    EXPECT_EQ(gConfig.FftLength, 64) << "changed after No";
  }
  // The preset flow ends in the Configuration dialog; Cancel closes it.
  if (!gHook) gHook = SetWindowsHookExA(WH_CBT, RunScriptOnActivate, nullptr, GetCurrentThreadId());
  // A script is used up by one dialog, so this has to be called again before each command that
  // opens one.
  auto cancelNextDialog = [] {
    gDialogScript = [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); };
  };
  gQuestions.clear();
  gAnswer = IDYES;
  cancelNextDialog();
  Command(178);
  EXPECT_EQ(gQuestions.size(), 1u);
  EXPECT_EQ(gMonitoring, 0);
  EXPECT_NE(gConfig.FftLength, 64) << "the preset was not applied after Yes";
  gQuestions.clear();
  cancelNextDialog();
  Command(178);
  // Monitoring was stopped by the Yes above, so the same command now goes on to its dialog without
  // asking.
  EXPECT_TRUE(gQuestions.empty()) << "asked while not monitoring";
  gAnswer = IDNO;
}

// "Ring buffer..." ended with OK while monitoring stops monitoring, so that the next start
// takes the new ring; Cancel leaves the run alone.
TEST_F(MenuCommandTest, RingBufferOkWhileMonitoringStopsIt) {
  if (!gHook) gHook = SetWindowsHookExA(WH_CBT, RunScriptOnActivate, nullptr, GetCurrentThreadId());
  // The dialog's OK can change these globals and the fixture does not reset them, so they are kept
  // here and put back at the end.
  const int32_t flags = gRingFlags, size = gRingBufferSize;
  struct Case {
    int Button;
    int Monitoring;
  } cases[] = {{IDCANCEL, 1}, {IDOK, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button == IDOK ? "OK" : "Cancel");
    gMonitoring = 1;
    gRingFlags = 0;
    gDialogScript = [button = c.Button](HWND dialog) {
      // The box is ticked in both cases. After Cancel the tick has to be dropped, so bit 0 of
      // gRingFlags stays 0; after OK it is 1.
      CheckDlgButton(dialog, IDC_RING_ENABLE, BST_CHECKED);
      PostMessageA(dialog, WM_COMMAND, button, 0);
    };
    Command(IDM_RING_BUFFER_SETTINGS);
    EXPECT_EQ(gMonitoring, c.Monitoring);
    EXPECT_EQ(gRingFlags & 1, c.Button == IDOK ? 1 : 0);
  }
  gMonitoring = 0;
  gRingFlags = flags;
  gRingBufferSize = size;
}

// The menu resource holds every item of the command table with its text.
TEST(MenuResourceTest, EveryCommandHasItsItemAndText) {
  // An empty text asks only that the item exists and has some text. The others are compared to the
  // last character, trailing blanks included, as in "GPS settings... ".
  const Item items[] = {
      {98, "&Start"}, {99, "St&op"}, {101, "&Pause (toggle)"}, {148, "Start/Stop (toggle)"},
      {149, "Freeze display (toggle)"}, {266, "Split .wav file(s)"}, {131, "&LOG file comment..."},
      {231, "MM/DD/YY"}, {271, "MM/DD/YYYY"}, {232, "YYYYMMDD"}, {259, "YYYY-MM-DD"},
      {233, "DD.MM.YY"}, {270, "DD.MM.YYYY"}, {127, "&Transfer last file to Quibra"},
      {246, "Ring buffer..."}, {128, "&Autostart"}, {168, "Autostart 120 s delayed"},
      {163, "Shut&down / Sleep time..."}, {171, "Daily alarm actions..."},
      {269, "Email Error Report settings..."}, {272, "Enable monitoring watchdog"},
      {228, "Trigger level calibration / Full-scale SPL range..."}, {258, "Exit"},
      {103, "&Configuration..."}, {157, "Open..."}, {159, "Save"}, {158, "Save As..."},
      {253, "Save current configuration automatically"}, {254, "Prompt"}, {160, "Reset"},
      {245, "Basic (manual) Recording"}, {178, "Bat Monitoring"}, {180, "Bird Song"},
      {181, "Rodent USVs"}, {214, "Bat Monitoring with bat call filter"},
      {256, "Bat Call Filter on existing WAV file folder"}, {264, "WEA Offline Analysis (RIREDEV)"},
      {239, "WEA Monitoring"}, {255, "Ring Buffer Recording"}, {182, "Bat Call Playback"},
      {260, "Bat Call Playback with visualization"}, {268, "Playback via Brinmark Player"},
      {237, "Copy configuration file on Monitoring>Start"}, {161, "File naming..."},
      {267, ".wav file split trigger settings..."}, {169, "USV monitoring setup wizard..."},
      {216, "Bat call trigger filter settings..."}, {223, "Automated call measurements settings..."},
      {221, "dXML metadata input settings..."}, {172, "GPS settings... "},
      {235, "Weather station settings..."}, {219, "Control output settings..."},
      {176, "Create labels from digital input events..."}, {240, "Spectrogram settings..."},
      {123, "&Waveform display"}, {125, "&Spectrogram display"}, {126, "&Energy display"},
      {292, "Root mean square"}, {277, "1"}, {284, "8"}, {138, "Grid"}, {225, "Large buttons"},
      {241, "Status display"}, {137, "Increase spectrogram contrast"},
      {136, "Decrease spectrogram contrast"}, {151, "Increase heterodyne center frequency"},
      {152, "Decrease heterodyne center frequency"}, {218, "Move cursor up"},
      {217, "Move cursor down"}, {162, "Reset buttons on stop"},
      {147, "Autotransfer all channels to Quibra "}, {130, "Enable &Multichannel mode"},
      {154, "Disable 'WAVE_FORMAT_EXTENSIBLE'"},
      {167, "Enable soundcards / audio interfaces / multichannel mode"},
      {290, "Enable virtual devices with decimated sample rate"},
      {291, "Allow individual maximum file sizes for each channel"},
      {295, "Allow slave mode for single WLZ device setup"},
      {293, "Enable DI0...DI7 as alternative trigger sources"}, {287, "WLZEthernet devices..."},
      {288, "Reset all WLZEthernet devices"}, {156, "Keyboard shortcuts and popup menu..."},
      {141, "&Start"}, {144, "&Stop"}, {250, "Pause"}, {263, "Loop"}, {252, "Mute"},
      {185, "Playback Volume..."}, {188, "+6dB"}, {186, "+1dB"}, {191, "-1dB"}, {192, "-6dB"},
      {153, "Settings..."}, {142, "&Device..."}, {143, "&File..."}, {164, "LOG file..."},
      {165, "Reset LOG file"}, {146, "Playlist..."}, {166, "Autostart"},
      {261, "Show playlist entries on touch panel"},
      {275, "Play playlist entries 1...8 by NI-DAQmx DI port pulse"}, {105, "&Help..."},
      {104, "&About..."}, {227, ""}, {1914, ""}, {1621, ""}, {1632, ""},
  };
  // Loads a fresh copy from the resources. The menu of gWindow will not do, since the program
  // changes items there, such as those under "&LOG-Files".
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "TolMenu");
  ASSERT_NE(menu, nullptr);
  for (const Item& item : items) {
    char text[256] = "";
    const int length = GetMenuStringA(menu, item.Id, text, sizeof text, MF_BYCOMMAND);
    // GetMenuStringA returns 0 for an id the menu lacks, so this check also covers the rows
    // without an expected text.
    EXPECT_GT(length, 0) << "no item " << item.Id;
    if (!item.Text.empty()) EXPECT_EQ(item.Text, text) << "item " << item.Id;
  }
  // An item that opens a submenu is not looked up by a command id, so these three are found by
  // their captions.
  for (const char* caption : {"&LOG-Files", "Play playlist entry", "LOG file comment text modules"})
    EXPECT_NE(FindSubmenu(menu, caption), nullptr) << caption;
  // This menu belongs to no window, so nothing else would free it.
  DestroyMenu(menu);
}

}  // namespace
