// Menu commands sent as WM_COMMAND to the main window: what each leaves in the settings, the
// configuration file and the menu marks, the programs it starts, and the other messages the
// window answers (help texts, keys, dropped files).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/main_buttons.h"
#include "legacy/ui/main_window.h"
#include "legacy/ui/menu_marks.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"

namespace {

// A negative value cannot be mistaken for a menu id, which lets a repaint stand in the same list
// as the commands.
constexpr int REPAINT = -1;  // not a command: the window's repaint

// SendMessage returns after the window procedure has finished, so the caller can check the effects
// at once. A command that opens a message box therefore holds the test here until the box is
// closed.
void Command(int id) {
  if (id == REPAINT)
    RepaintMainWindow(InesTestWindow());
  else
    SendMessageA(InesTestWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
}

bool Checked(UINT item) { return IsMenuChecked(InesTestWindow(), item); }

class MenuCommandTest : public ::testing::Test {
 protected:
  // Runs before each test, and the table test calls it again before each of its cases, so that
  // settings, marks and caught calls of one case do not leak into the next.
  void SetUp() override {
    // The folder is named after the running test and starts fresh on each call, so a key nobody
    // wrote reads as "<missing>".
    folder_ = UseFreshConfigurationFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ApplyConfigurationDefaults(&gConfig);
    gAutoStart = gAutoStartPlay = 0;
    gMonitoring = 0;
    gDisplayFrozen = 0;
    // The menu keeps its marks when only the variables change. The autostart marks have their own
    // update; the grid mark, for one, follows with the repaint.
    UpdateAutostartChecks(InesTestWindow());
    RepaintMainWindow(InesTestWindow());
    CaughtPrograms().clear();
    CaughtHelpCalls().clear();
  }
  std::filesystem::path folder_;
};

using Marks = std::vector<std::pair<UINT, bool>>;
using IniValues = std::vector<std::tuple<const char*, const char*, const char*>>;

// One row of the table: Prepare changes the globals after SetUp, Commands are sent in order, then
// Marks, Ini and Holds are checked. Prepare and Holds are plain function pointers, so their
// lambdas capture nothing and work on globals.
struct CommandCase {
  const char* What;
  void (*Prepare)();
  std::vector<int> Commands;
  Marks Marks;
  IniValues Ini;
  bool (*Holds)();
};

TEST_F(MenuCommandTest, CommandsAndTheirEffectsOnSettingsFileAndMarks) {
  // The autostart commands write their key at once, while display, grid and multichannel mode
  // change memory and leave the key "<missing>"; the save row shows the channels being written.
  // Several commands are switches: the shown spectrogram chosen again gives display 0, and
  // multichannel mode goes from 0 to 8 and back. The contrast commands run against the number:
  // decreasing takes DispSpectrogramContrast from 99 up to 100, where it stays, and increasing
  // takes it from 1 down to 0.
  const CommandCase cases[] = {
      {"autostart on", [] {}, {IDM_AUTOSTART}, {{IDM_AUTOSTART, true}, {IDM_AUTOSTART_PLAY, false}},
       {{"Configuration", "bAutoStart", "1"}}, [] { return gAutoStart == 1; }},
      {"autostart on and off", [] {}, {IDM_AUTOSTART, IDM_AUTOSTART}, {{IDM_AUTOSTART, false}},
       {{"Configuration", "bAutoStart", "0"}}, [] { return gAutoStart == 0; }},
      {"play autostart", [] {}, {IDM_AUTOSTART_PLAY}, {{IDM_AUTOSTART_PLAY, true}, {IDM_AUTOSTART, false}},
       {{"Configuration", "bAutoStartPlay", "1"}, {"Configuration", "bAutoStart", "<missing>"}},
       [] { return gAutoStartPlay == 1; }},
      {"waveform display", [] { gConfig.Display = DISPLAY_SPECTROGRAM; }, {IDM_WAVEFORM_DISPLAY},
       {{IDM_WAVEFORM_DISPLAY, true}, {IDM_SPECTROGRAM_DISPLAY, false}, {IDM_ENERGY_DISPLAY, false}},
       {{"Configuration", "display", "<missing>"}},
       [] { return gConfig.Display == 1 && gMainButtons[BUTTON_WAVEFORM - 1].Down && !gMainButtons[BUTTON_SPECTROGRAM - 1].Down; }},
      {"spectrogram chosen again: no display", [] { gConfig.Display = DISPLAY_SPECTROGRAM; },
       {IDM_SPECTROGRAM_DISPLAY}, {{IDM_SPECTROGRAM_DISPLAY, false}, {IDM_WAVEFORM_DISPLAY, false}}, {},
       [] { return gConfig.Display == 0; }},
      {"energy display", [] { gConfig.Display = DISPLAY_WAVEFORM; }, {IDM_ENERGY_DISPLAY},
       {{IDM_ENERGY_DISPLAY, true}, {IDM_WAVEFORM_DISPLAY, false}}, {},
       [] { return gConfig.Display == 3 && gMainButtons[BUTTON_ENERGY - 1].Down; }},
      // The grid command does not repaint: its mark changes with the next repaint.
      {"grid off, before the repaint", [] {}, {IDM_GRID}, {{IDM_GRID, true}},
       {{"Grid", "enable", "<missing>"}}, [] { return gGridEnabled == 0; }},
      {"grid off, after the repaint", [] {}, {IDM_GRID, REPAINT}, {{IDM_GRID, false}}, {},
       [] { return gGridEnabled == 0; }},
      {"multichannel mode", [] {}, {IDM_MULTICHANNEL_MODE}, {{IDM_MULTICHANNEL_MODE, true}},
       {{"MultiChannelSoundcard", "channels", "<missing>"}},
       [] { return gMultichannelSoundcardChannels == 8; }},
      {"multichannel mode twice", [] {}, {IDM_MULTICHANNEL_MODE, IDM_MULTICHANNEL_MODE},
       {{IDM_MULTICHANNEL_MODE, false}}, {}, [] { return gMultichannelSoundcardChannels == 0; }},
      {"reset buttons on stop", [] {}, {IDM_RESET_BUTTONS}, {{IDM_RESET_BUTTONS, false}}, {},
       [] { return gResetButtonsOnStop == 0; }},
      {"autotransfer of all channels", [] {}, {IDM_AUTOTRANSFER_ALL}, {{IDM_AUTOTRANSFER_ALL, true}}, {},
       [] { return gAutoTransferAllChannels == 8; }},
      {"plain wave format", [] {}, {IDM_NO_WAVE_FORMAT_EXTENSIBLE}, {{IDM_NO_WAVE_FORMAT_EXTENSIBLE, true}}, {},
       [] { return gNoWaveFormatExtensible == 1; }},
      {"player mode and frequency tracking", [] {}, {IDM_WLZ_PLAYER_MODE, IDM_TRACK_FREQUENCY}, {}, {},
       [] { return gWlzPlayerMode == 8 && gTrackFrequency == 1; }},
      {"contrast stays at 100", [] { gConfig.DispSpectrogramContrast = 99; },
       {IDM_CONTRAST_DECREASE, IDM_CONTRAST_DECREASE}, {}, {},
       [] { return gConfig.DispSpectrogramContrast == 100; }},
      {"contrast stays at 0", [] { gConfig.DispSpectrogramContrast = 1; },
       {IDM_CONTRAST_INCREASE, IDM_CONTRAST_INCREASE}, {}, {},
       [] { return gConfig.DispSpectrogramContrast == 0; }},
      {"freeze display", [] {}, {IDM_FREEZE_DISPLAY}, {}, {}, [] { return gDisplayFrozen == 1; }},
      {"reset to the defaults", [] { gConfig.FftLength = 1024; gAutoStart = 1; UpdateAutostartChecks(gMainWindow); },
       {IDM_RESET_CONFIGURATION}, {{IDM_AUTOSTART, false}}, {{"Configuration", "fftlength", "<missing>"}},
       [] { return gConfig.FftLength == 256 && gAutoStart == 0; }},
      {"reset shows the marks of the defaults",
       [] { gConfig.Display = DISPLAY_WAVEFORM; gGridEnabled = 0; gMultichannelSoundcardChannels = 8; RepaintMainWindow(gMainWindow); },
       {IDM_RESET_CONFIGURATION},
       {{IDM_SPECTROGRAM_DISPLAY, true}, {IDM_WAVEFORM_DISPLAY, false}, {IDM_GRID, true}, {IDM_MULTICHANNEL_MODE, false}},
       {}, [] { return gConfig.Display == DISPLAY_SPECTROGRAM; }},
      {"save", [] { gConfig.FftLength = 512; gMultichannelSoundcardChannels = 8; }, {IDM_SAVE_CONFIGURATION}, {},
       {{"Configuration", "fftlength", "512"}, {"MultiChannelSoundcard", "channels", "8"}, {"MainWindowPos", "x1", "100"}},
       [] { return true; }},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Called by hand because gtest runs it once per test, not per row. Prepare comes after it, or
    // the defaults would overwrite what Prepare set.
    SetUp();
    c.Prepare();
    for (int id : c.Commands) Command(id);
    for (const auto& [item, checked] : c.Marks) EXPECT_EQ(Checked(item), checked) << "mark of " << item;
    for (const auto& [section, key, value] : c.Ini) EXPECT_EQ(ProfileValue(section, key), value) << key;
    EXPECT_TRUE(c.Holds());
  }
}

std::string MenuItemText(HMENU menu, UINT item) {
  // Starts empty, so an id the menu does not have gives an empty text and fails the comparison.
  char text[256] = "";
  GetMenuStringA(menu, item, text, sizeof text, MF_BYCOMMAND);
  return text;
}

TEST_F(MenuCommandTest, LogFileItemsOfTheActiveChannelsOnly) {
  std::memset(gConfig.Active, 0, sizeof gConfig.Active);
  gConfig.Active[0] = gConfig.Active[3] = 1;
  std::strcpy(gConfig.Name[0], "Bat left");
  std::strcpy(gConfig.Name[3], "Mouse box");
  // Channel index 7 has a name but is not active: it gets no menu item, yet its command still
  // opens its LOG file below.
  std::strcpy(gConfig.Name[7], "Spare");
  std::strcpy(gConfig.BaseDirectory, "D:\\Field data\\");
  Command(REPAINT);
  HMENU logFiles = GetSubMenu(GetMenu(InesTestWindow()), 2);
  ASSERT_EQ(GetMenuItemCount(logFiles), 2);
  EXPECT_EQ(MenuItemText(logFiles, IDM_LOG_FILE_FIRST), "Bat left.log");
  // The id carries the channel index, not the position in the menu: the second item is
  // IDM_LOG_FILE_FIRST + 3 because it belongs to channel index 3.
  EXPECT_EQ(MenuItemText(logFiles, IDM_LOG_FILE_FIRST + 3), "Mouse box.log");

  Command(IDM_LOG_FILE_FIRST + 3);
  Command(IDM_LOG_FILE_FIRST + 7);
  // 120 is no channel's item.
  Command(IDM_LOG_FILE_LAST);
  ASSERT_EQ(CaughtPrograms().size(), 2u);
  // The path is the base directory, the channel name as folder and the name again with ".LOG". The
  // quotes keep "Field data" and "Mouse box" in one argument.
  EXPECT_EQ(CaughtPrograms()[0].CommandLine, "notepad.exe \"D:\\Field data\\Mouse box\\Mouse box.LOG\"");
  EXPECT_EQ(CaughtPrograms()[0].Show, static_cast<UINT>(SW_SHOW));
  EXPECT_EQ(CaughtPrograms()[1].CommandLine, "notepad.exe \"D:\\Field data\\Spare\\Spare.LOG\"");
}

TEST_F(MenuCommandTest, ProgramsAndHelpTheCommandsStart) {
  std::strcpy(gPlaybackLogPath, "C:\\Users\\field\\Documents\\Quorvel Bioacoustics\\playback.log");
  Command(IDM_RECORDING_LEVEL);
  Command(IDM_PLAY_LOG);
  Command(IDM_HELP);
  ASSERT_EQ(CaughtPrograms().size(), 2u);
  EXPECT_EQ(CaughtPrograms()[0].CommandLine, "sndvol32.exe /Record");
  EXPECT_EQ(CaughtPrograms()[0].Show, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(CaughtPrograms()[1].CommandLine,
            "notepad.exe \"C:\\Users\\field\\Documents\\Quorvel Bioacoustics\\playback.log\"");
  ASSERT_EQ(CaughtHelpCalls().size(), 1u);
  char program[MAX_PATH];
  // The expected help file lies beside the running program: the path is cut at its last backslash,
  // which drops the program's name, and the help file's name is added.
  GetModuleFileNameA(nullptr, program, sizeof program);
  *std::strrchr(program, '\\') = 0;
  EXPECT_EQ(CaughtHelpCalls()[0].File, std::string(program) + "\\tolvane.hlp");
  EXPECT_EQ(CaughtHelpCalls()[0].Command, static_cast<UINT>(HELP_CONTENTS));
}

TEST_F(MenuCommandTest, ResetPlaybackLogEmptiesTheFile) {
  const std::filesystem::path log = folder_ / "playback.log";
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before the command opens it.
  std::ofstream(log) << "05/03/26 09:35:15 C:\\rec\\T0000042.WAV\r\n";
  std::strcpy(gPlaybackLogPath, log.string().c_str());
  Command(IDM_RESET_PLAY_LOG);
  // file_size throws for a file that is gone, so the log must be emptied and not deleted.
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
}

TEST_F(MenuCommandTest, HeterodyneCentresOfHeterodyneChannels) {
  // With every mode at 0 first, just the three channels set below can matter: indexes 1 and 5 in
  // mode 4, which the commands move, and index 3 in mode 2, which they must leave alone.
  for (MonitorSettings& m : gMonitorSettings) m.Mode = 0;
  gConfig.FftLength = 256;
  gConfig.Enlarge = 2;
  gConfig.DeviceSlot[1] = 2;
  gConfig.SampleRate[2] = 250000;
  gConfig.DeviceSlot[5] = 0;
  gConfig.SampleRate[0] = 22050;
  gMonitorSettings[1] = MonitorSettings{4, 0, 0, -1, 5, 12345, 0, 0, 2, 0, 0.003f, 5};
  gMonitorSettings[5] = MonitorSettings{4, 0, 0, -1, 5, 500, 0, 0, 2, 0, 0.003f, 5};
  gMonitorSettings[3] = MonitorSettings{2, 0, 0, -1, 5, 12345, 0, 0, 2, 0, 0.003f, 5};
  Command(IDM_HETERODYNE_UP);
  // The centre moves in whole thousands, counted from the one below: 12345 holds 12 of them, so a
  // step up gives 13000 and a step down, tested further on, gives 11000. 500 holds none and goes
  // up to 1000.
  EXPECT_EQ(gMonitorSettings[1].Centre, 13000);
  EXPECT_EQ(gChannels[1].MonitorCenterRow, 26);  // 13000 / 250000 x 256 x 2
  EXPECT_EQ(gMonitorSettings[5].Centre, 1000);
  EXPECT_EQ(gMonitorSettings[3].Centre, 12345);
  gMonitorSettings[1].Centre = 12345;
  Command(IDM_HETERODYNE_DOWN);
  EXPECT_EQ(gMonitorSettings[1].Centre, 11000);
  // Channel index 5 went from 1000 to 0 with the first step down. The second must stop at 0 and
  // not go negative.
  Command(IDM_HETERODYNE_DOWN);
  EXPECT_EQ(gMonitorSettings[5].Centre, 0);
}

// The Part moved the pointer toward the bottom on "Move cursor up"; the command moves it up,
// as its name and its Shift+Up shortcut say.
TEST_F(MenuCommandTest, CursorMovesOnePixel) {
  SetCursorPos(300, 300);
  Command(IDM_CURSOR_UP);
  POINT point;
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 300);
  EXPECT_EQ(point.y, 299);
  Command(IDM_CURSOR_DOWN);
  Command(IDM_CURSOR_DOWN);
  GetCursorPos(&point);
  EXPECT_EQ(point.y, 301);
}

// A global, because the timer callback gets no pointer of the test's own to carry results.
std::vector<std::string> gPlayRefusals;

// Closes the message boxes of this thread and keeps their texts.
void CALLBACK ClosePlayRefusals(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        char name[32] = "", text[512] = "";
        GetClassNameA(window, name, sizeof name);
        // A message box is a visible window of class #32770 whose text is control 0xFFFF. Dialogs
        // of that class without the control are passed over.
        if (!IsWindowVisible(window) || std::string(name) != "#32770" || !GetDlgItem(window, 0xFFFF)) return TRUE;
        GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
        gPlayRefusals.push_back(text);
        // Posted, so the callback returns before the box closes. Posted messages are taken before
        // timer messages, so the box is gone before the next tick could keep its text twice.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        return FALSE;
      },
      0);
}

TEST_F(MenuCommandTest, PlayStartTakesTheLastRecordingOrTheChosenFile) {
  // None of the files exists: each start that is tried is refused in a box.
  gPlayRefusals.clear();
  // The box runs its own message loop inside Command, and that loop is what calls the timer. The
  // timer must therefore be set before the first start.
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, ClosePlayRefusals);
  gPlayMode.PlayButton = 1;
  gLastRecordedChannel = 2;
  std::strcpy(gChannels[2].FilePath, "C:\\rec\\channel3\\T0000003.WAV");
  Command(IDM_PLAY_START);
  EXPECT_STREQ(gPlayFilePath, "C:\\rec\\channel3\\T0000003.WAV");

  std::strcpy(gPlayFilePath, "C:\\calls\\pip.wav");
  // With -1 there is no last recording, so the chosen path stays and is tried.
  gLastRecordedChannel = -1;
  Command(IDM_PLAY_START);
  EXPECT_STREQ(gPlayFilePath, "C:\\calls\\pip.wav");
  gPlayMode.PlayButton = 0;
  Command(IDM_PLAY_START);
  Command(IDM_PLAYLIST_ENTRY_FIRST + 4);
  EXPECT_STREQ(gPlayFilePath, "C:\\calls\\pip.wav");
  KillTimer(nullptr, timer);
  const std::string refused = "The specified .wav file can not be read!";
  EXPECT_EQ(gPlayRefusals, (std::vector<std::string>{refused, refused})) << "the last recording and the chosen file";
}

TEST_F(MenuCommandTest, HighlightedItemsShowTheirHelpOnce) {
  const struct {
    int Item;
    int Text;
  } cases[] = {{IDM_START, 2}, {IDM_START, 2}, {IDM_ABOUT, 0}, {IDM_LOG_FILE_FIRST + 5, 88},
               {IDM_AUTOSTART_PLAY, 11288}, {IDM_CONFIGURATION, 7}};
  for (const auto& c : cases) {
    SendMessageA(InesTestWindow(), WM_MENUSELECT, MAKEWPARAM(c.Item, MF_HILITE), 0);
    EXPECT_EQ(gLastHelpId, c.Text) << c.Item;
  }
}

TEST_F(MenuCommandTest, KeysDriveTheirTriggerSourcesWhileMonitoring) {
  ClearTriggerSources();
  // Keys reach the trigger sources while gMonitoring is set; the last key press below, with it at
  // 0, leaves the entry at 0.
  gMonitoring = 1;
  SendMessageA(InesTestWindow(), WM_KEYDOWN, VK_F5, 0);
  EXPECT_EQ(TriggerSourceEntry(15), 1);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY), 1);
  // The release must clear both entries, that of F5 and that of any key.
  SendMessageA(InesTestWindow(), WM_KEYUP, VK_F5, 0);
  EXPECT_EQ(TriggerSourceEntry(15), 0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY), 0);
  gMonitoring = 0;
  SendMessageA(InesTestWindow(), WM_KEYDOWN, VK_F5, 0);
  EXPECT_EQ(TriggerSourceEntry(15), 0);
}

TEST_F(MenuCommandTest, TheFirstDroppedFileIsPlayed) {
  // Each name ends with a zero, and the literal's own final zero adds the second one that ends the
  // list.
  const char names[] = "C:\\notes\\list.txt\0C:\\calls\\second.wav\0";
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof names);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names, sizeof names);
  GlobalUnlock(memory);
  std::strcpy(gPlayFilePath, "C:\\old.wav");
  gPlayRefusals.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, ClosePlayRefusals);
  SendMessageA(InesTestWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  KillTimer(nullptr, timer);
  EXPECT_STREQ(gPlayFilePath, "C:\\notes\\list.txt");
  // Playback takes whatever is dropped and refuses what it cannot play.
  EXPECT_EQ(gPlayRefusals, std::vector<std::string>{"The specified .wav file can not be read!"});
}

}  // namespace
