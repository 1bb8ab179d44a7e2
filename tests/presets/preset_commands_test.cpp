// The defaults' effects on the main window's menu and buttons, and the preset commands, on a
// window of the test's own with the menu items they touch.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resources/resource.h"
#include "settings/defaults.h"
#include "settings/folders.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"

namespace {

// Runs the preset code against a real but hidden window and reads the effects back. For each test
// the fixture builds the window with its menu and stores it in gMainWindow;
// ApplyConfigurationDefaults changes that menu without being handed a window. The tests then look
// at the menu through the three helpers and at globals such as gConfig, gPaused and gRingFlags.
// These globals outlive a test, so start values are set right before the call that should change
// them.
bool HasItem(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) != UINT(-1); }

// The item must exist: for an unknown id GetMenuState gives a value with all bits set, which reads
// as checked here. An EXPECT_FALSE on this therefore also shows that the item is in the menu.
bool IsChecked(HMENU menu, UINT id) {
  return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Gives the whole text, including a shortcut after the tab. The buffer starts empty, so an id that
// is not in the menu gives an empty string.
std::string ItemText(HMENU menu, UINT id) {
  char text[256] = "";
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

class PresetCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PresetCommandWindow";
    // When a later test in the same process gets here, the class already exists and the call
    // fails; CreateWindowA then uses the existing class, so the result is not needed.
    RegisterClassA(&windowClass);
    gMainWindow = CreateWindowA("PresetCommandWindow", "main", WS_OVERLAPPEDWINDOW, 0, 0, 515,
                                260, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    menu_ = CreateMenu();
    HMENU items = CreatePopupMenu();
    for (UINT id : {101u, 231u, 232u, 233u, 259u, 270u, 271u, 287u, 288u})
      AppendMenuA(items, MF_STRING, id, "item");
    // Starts checked, so that the unchecking by the wind-turbine preset can be seen.
    AppendMenuA(items, MF_STRING | MF_CHECKED, IDM_SAVE_AUTOMATICALLY,
                "Save current configuration automatically");
    AppendMenuA(items, MF_STRING, IDM_SAVE_PROMPT, "Prompt");
    AppendMenuA(items, MF_STRING, 1621, "Station A\tShift+F1");
    AppendMenuA(items, MF_STRING, 1622, "Station B");
    AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(items), "Items");
    // From here on the window owns the menu, so DestroyWindow in TearDown frees it together with
    // its popup.
    SetMenu(gMainWindow, menu_);
  }
  void TearDown() override {
    DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
  }

  HMENU menu_ = nullptr;
};

TEST_F(PresetCommandTest, DefaultsBringMenuAndPauseButtonInLine) {
  ApplyConfigurationDefaults(&gConfig, PRESET_PLAIN);
  EXPECT_FALSE(HasItem(menu_, 287));
  EXPECT_FALSE(HasItem(menu_, 288));
  EXPECT_EQ(ItemText(menu_, 1621), " \tShift+F1") << "the module's keys stay";
  EXPECT_EQ(ItemText(menu_, 1622), " ");
  EXPECT_TRUE(IsChecked(menu_, IDM_SAVE_AUTOMATICALLY));
  EXPECT_FALSE(IsChecked(menu_, IDM_PAUSE));
  EXPECT_EQ(gPaused, 0);
  char dataFolder[PATH_TEXT_SIZE];
  GetUserDataFolder(dataFolder, sizeof dataFolder, 0);
  EXPECT_STREQ(gConfig.BaseDirectory, dataFolder);

  // The offline analysis starts paused.
  ApplyConfigurationDefaults(&gConfig, PRESET_WEA_OFFLINE_ANALYSIS);
  EXPECT_EQ(gPaused, 1);
  EXPECT_EQ(gMainButtons[2].Down, 1);
  EXPECT_TRUE(IsChecked(menu_, IDM_PAUSE));

  // Wind-turbine monitoring saves nothing at exit and starts 120 s after the next start.
  gDelayedAutoStartDone = false;
  // gPaused is still 1 from the offline preset, so the zeros below show that this preset ends the
  // pause.
  ApplyConfigurationDefaults(&gConfig, PRESET_WEA_MONITORING);
  EXPECT_EQ(gPaused, 0);
  EXPECT_EQ(gMainButtons[2].Down, 0);
  EXPECT_FALSE(IsChecked(menu_, IDM_PAUSE));
  EXPECT_FALSE(IsChecked(menu_, IDM_SAVE_AUTOMATICALLY));
  EXPECT_FALSE(IsChecked(menu_, IDM_SAVE_PROMPT));
  EXPECT_TRUE(gDelayedAutoStartDone);
  EXPECT_EQ(gAutoStart, 120);
  EXPECT_TRUE(IsChecked(menu_, 233)) << "DD.MM.YY";
  EXPECT_FALSE(IsChecked(menu_, 231));
}

TEST_F(PresetCommandTest, PresetCommandsApplyTheirPresetToTheLiveRecord) {
  struct Case {
    int id;
    bool handled;
    uint8_t triggerSource;  // of channel 7 afterwards
  };
  const Case cases[] = {
      {PRESET_BASIC_RECORDING, true, TRIGGER_PERMANENT},
      {PRESET_RING_BUFFER_ITEM, true, TRIGGER_BUTTON1},  // runs preset 248
      {PRESET_RING_BUFFER, true, TRIGGER_BUTTON1},
      {PRESET_BIRD_SONG, true, TRIGGER_OWN_LEVEL},
      {160, false, 77},  // "Reset" is no preset command
      {PRESET_BAT_CALL_PLAYBACK_VISUAL, false, 77},
      {PRESET_PLAIN, false, 77},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("command " + std::to_string(test.id));
    // 77 marks an untouched channel: it survives a command that is not handled, and a handled one
    // replaces it.
    gConfig.TriggerSource[7] = 77;
    gConfig.HoldTime[7] = 2.0f;
    // Cleared in each round, or the 3 left by the first ring buffer case would satisfy the second.
    gRingFlags = 0;
    EXPECT_EQ(HandlePresetCommand(test.id, gMainWindow), test.handled);
    EXPECT_EQ(gConfig.TriggerSource[7], test.triggerSource);
    if (test.triggerSource == TRIGGER_BUTTON1) {
      EXPECT_EQ(gConfig.HoldTime[7], 2.0f) << "the ring buffer preset keeps the hold time";
      EXPECT_EQ(gRingFlags, 3);
    }
  }
}

TEST_F(PresetCommandTest, WindTurbinePresetRemembersTheConfigurationFile) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  // GetTempPathA ends the folder with a backslash, so the file name follows without a separator.
  // The full path matters because the profile functions look for a bare name in the Windows
  // folder.
  std::snprintf(gMakerConfigFile, sizeof gMakerConfigFile, "%spreset_test_QUORVEL.CFG", folder);
  std::snprintf(gConfigPath, sizeof gConfigPath, "%swind.ini", folder);
  // Removes what an earlier run may have left, so that the entry read below was written by this
  // command.
  DeleteFileA(gMakerConfigFile);
  EXPECT_TRUE(HandlePresetCommand(PRESET_WEA_MONITORING, gMainWindow));
  char named[PATH_TEXT_SIZE] = "";
  GetPrivateProfileStringA("tolvane", "config_file", "", named, sizeof named, gMakerConfigFile);
  EXPECT_STREQ(named, gConfigPath);
  DeleteFileA(gMakerConfigFile);
  gMakerConfigFile[0] = '\0';
}

}  // namespace
