// Shortcuts, text modules, the popup menu and dialog 129 on a main window of this process with
// the program's own menu and strings.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/block_processing.h"
#include "engine/monitoring_state.h"
#include "engine/processing_lock.h"
#include "resources/resource.h"
#include "settings/config_file_windows.h"
#include "settings/defaults.h"
#include "settings/settings_blocks.h"
#include "ui/commands.h"
#include "ui/defaults_windows.h"
#include "ui/input_block_road.h"
#include "ui/main_window.h"
#include "ui/shortcuts.h"
#include "ui/shortcuts_dialog.h"
#include "ui/startup.h"
#include "ui/text_modules.h"
#include "ui/ui_hooks_install.h"
#include "tests/support/own_windows.h"

namespace {

namespace fs = std::filesystem;

constexpr char kClass[] = "TolWClassP_DEVE_shortcut_tests";
constexpr char kRecorderClass[] = "ShortcutTestsRecorder";

// The window, its menu and the program's globals live through all tests of this process, so a test
// that changes them beyond what the fixture rebuilds has to put them back.
HWND gWindow;
fs::path gFolder;
std::vector<int> gRecordedCommands;

// Empties the queue without waiting. There is no accelerator translation here, so a posted key
// reaches the window procedure as a plain key message.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// Binary mode on both reading and writing keeps the \r\n line ends, which the tests compare byte
// for byte.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The text includes the key text after the tab. A command that is not in the menu gives an empty
// string.
std::string MenuText(int command) {
  char text[512] = "";
  GetMenuStringA(GetMenu(gWindow), command, text, sizeof text, MF_BYCOMMAND);
  return text;
}

// The command has to be in the menu: for a missing one GetMenuState returns all bits set,
// MF_CHECKED among them.
bool IsChecked(int command) {
  return (GetMenuState(GetMenu(gWindow), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

LRESULT CALLBACK RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gRecordedCommands.push_back(LOWORD(wParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

// Prepares once what the tests share. The instance handle and the processing lock come before the
// window, because MainWndProc already gets messages while the window is being created.
class ShortcutEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    InitializeCriticalSection(&gProcessingLock);
    gFolder = fs::temp_directory_path() / ("shortcut_tests_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(gFolder);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = gInstance;
    windowClass.lpszClassName = kClass;
    ASSERT_TRUE(RegisterClassA(&windowClass));
    WNDCLASSA recorder{};
    recorder.lpfnWndProc = RecordCommands;
    recorder.hInstance = gInstance;
    recorder.lpszClassName = kRecorderClass;
    ASSERT_TRUE(RegisterClassA(&recorder));
    gWindow = CreateWindowA(kClass, "shortcut tests", WS_OVERLAPPEDWINDOW, 0, 0, 515, 260, nullptr,
                            LoadMenuA(gInstance, "TolMenu"), gInstance, nullptr);
    ASSERT_NE(gWindow, nullptr);
    gMainWindow = gWindow;
    InstallBlockRoadHooks();
    InstallUiHooks();
    ApplyConfigurationDefaults(&gConfig, 0);
    // Set after the defaults, so that whatever they put into the field is replaced and files go to
    // the temporary folder.
    lstrcpyA(gConfig.BaseDirectory, (gFolder.string() + "\\").c_str());
    lstrcpyA(gMakerConfigFile, (gFolder / "QUORVEL.CFG").string().c_str());
    gStatusBar = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, gWindow, nullptr, gInstance, nullptr);
  }
  void TearDown() override { fs::remove_all(gFolder); }
};

// The initializer of this global registers the environment before the tests run. GoogleTest takes
// over the object and deletes it, so it must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ShortcutEnvironment);

class Shortcuts : public ::testing::Test {
 protected:
  // The order matters: the default list comes first, because the menu texts and the accelerator
  // table are both built from it. The configuration path is set again since some tests point it at
  // files of their own.
  void SetUp() override {
    gMonitoring = 0;
    BuildDefaultShortcuts();
    ResetTextModuleMenu(gWindow);
    AddShortcutTextsToMenu(gWindow);
    BuildShortcutAccelerators(gWindow);
    lstrcpyA(gConfigPath, (gFolder / "TOLVANE.INI").string().c_str());
  }
  void TearDown() override { gMonitoring = 0; }
};

TEST_F(Shortcuts, MenuItemsShowTheKeysOfTheirFirstEntry) {
  const struct {
    int Command;
    const char* Text;
  } defaults[] = {
      {98, "&Start\tCtrl+S"},
      {172, "GPS settings... \tCtrl+G"},  // its second entry, Ctrl+S, is shadowed by Start's
      {148, "Start/Stop (toggle)\tEnter"},
      {149, "Freeze display (toggle)\tEsc"},
      {218, "Move cursor up\tShift+Up Arrow"},
      {186, "+1dB\tCtrl+Up Arrow"},
      {188, "+6dB\tCtrl+Page Up"},
      {141, "&Start\tShift+Spacebar"},
      {103, "&Configuration...\tCtrl+C"},
      {1621, " \tShift+F1"},
      {1632, " \tShift+F12"},
      {105, "&Help..."},
  };
  for (const auto& c : defaults) EXPECT_EQ(MenuText(c.Command), c.Text) << c.Command;

  // A new list: every modifier, a key beyond the table, and commands that lost their keys.
  CheckMenuItem(GetMenu(gWindow), IDM_PAUSE, MF_BYCOMMAND | MF_CHECKED);
  // Shows three outcomes. A usable key gives its full text, here 77 for F12. An entry whose key is
  // 0 or beyond the table leaves the tab with nothing after it. A command without an entry loses
  // the tab too, as GPS settings does.
  StoreShortcutList({PackShortcut(98, 77, SHORTCUT_CTRL | SHORTCUT_SHIFT | SHORTCUT_ALT),
                     PackShortcut(99, 200, SHORTCUT_CTRL), PackShortcut(101, 0, SHORTCUT_POPUP)});
  AddShortcutTextsToMenu(gWindow);
  const struct {
    int Command;
    const char* Text;
  } changed[] = {
      {98, "&Start\tCtrl+Shift+Alt+F12"},
      {99, "St&op\t"},
      {101, "&Pause (toggle)\t"},
      {172, "GPS settings... "},
      {1621, " "},
  };
  for (const auto& c : changed) EXPECT_EQ(MenuText(c.Command), c.Text) << c.Command;
  EXPECT_TRUE(IsChecked(IDM_PAUSE)) << "a new text keeps the item's check mark";
  CheckMenuItem(GetMenu(gWindow), IDM_PAUSE, MF_BYCOMMAND | MF_UNCHECKED);
}

std::vector<ACCEL> AcceleratorEntries() {
  // Called with no buffer, CopyAcceleratorTableA returns the number of entries, which sizes the
  // vector for the second call.
  std::vector<ACCEL> entries(CopyAcceleratorTableA(gMainAccelerators, nullptr, 0));
  if (!entries.empty()) CopyAcceleratorTableA(gMainAccelerators, entries.data(), static_cast<int>(entries.size()));
  return entries;
}

void ExpectAccelerator(const ACCEL& entry, BYTE flags, WORD key, WORD command) {
  EXPECT_EQ(entry.fVirt & ~0x80, flags) << command;  // the last entry carries the end mark
  EXPECT_EQ(entry.key, key) << command;
  EXPECT_EQ(entry.cmd, command);
}

// Keys of the table reach their commands through the translation of the message loop.
std::vector<int> TranslateKey(WORD key) {
  // The recorder window collects the WM_COMMAND that the translation sends. The translation takes
  // Ctrl, Shift and Alt from the keyboard state and not from the message, so this helper suits
  // keys without modifiers.
  HWND recorder = CreateWindowA(kRecorderClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, gInstance, nullptr);
  gRecordedCommands.clear();
  MSG message{recorder, WM_KEYDOWN, key, 1, GetTickCount(), {}};
  TranslateAcceleratorA(recorder, gMainAccelerators, &message);
  PumpMessages();
  DestroyWindow(recorder);
  return gRecordedCommands;
}

TEST_F(Shortcuts, AcceleratorsFollowTheListAndSkipKeysBeyondTheTable) {
  std::vector<ACCEL> entries = AcceleratorEntries();
  // All 53 default entries have a key of the table, so the position in the accelerator table
  // equals the position in the default list. Once entries are skipped, as further down, the two
  // differ.
  ASSERT_EQ(entries.size(), 53u);
  ExpectAccelerator(entries[5], FVIRTKEY | FCONTROL, 'S', 98);
  ExpectAccelerator(entries[9], FVIRTKEY, VK_RETURN, 148);
  ExpectAccelerator(entries[10], FVIRTKEY, VK_ESCAPE, 149);
  ExpectAccelerator(entries[19], FVIRTKEY | FSHIFT, VK_UP, 218);
  ExpectAccelerator(entries[40], FVIRTKEY, '0', 309);
  ExpectAccelerator(entries[52], FVIRTKEY | FSHIFT, VK_F12, 1632);
  EXPECT_EQ(TranslateKey(VK_RETURN), std::vector<int>{148}) << "Enter starts and stops monitoring";

  // Key numbers 200 and 255 (from 0xFFFFFFFF) lie beyond the table, so two of the four values
  // remain and move up in the accelerator table.
  StoreShortcutList({PackShortcut(98, 200, SHORTCUT_CTRL), PackShortcut(148, 70, 0), 0xFFFFFFFFu,
                     PackShortcut(99, KEY_ESC, SHORTCUT_ALT)});
  BuildShortcutAccelerators(gWindow);
  entries = AcceleratorEntries();
  ASSERT_EQ(entries.size(), 2u) << "values without a key of the table are no accelerators";
  ExpectAccelerator(entries[0], FVIRTKEY, VK_F5, 148);
  ExpectAccelerator(entries[1], FVIRTKEY | FALT, VK_ESCAPE, 99);
  EXPECT_EQ(TranslateKey(VK_F5), std::vector<int>{148});
  EXPECT_TRUE(TranslateKey(VK_RETURN).empty());
}

// [triggerkeycodes] c0..c7 count from the key table's "A"; numbers beyond it are no key.
TEST_F(Shortcuts, TriggerKeyNumbersBeyondTheTableAreNoKeys) {
  // A stored number n means entry n + 1 of the key table, whose entry 0 is no key: 0 gives entry
  // 1, "A", and 77 gives entry 78, Enter. INT32_MAX is among the cases because n + 1 would not fit
  // an int there.
  const struct {
    int Stored;
    int VirtualKey;
  } cases[] = {{0, 'A'}, {25, 'Z'}, {35, '9'}, {77, VK_RETURN}, {78, 0}, {259, 0}, {-1, 0},
               {-300, 0}, {100000, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetTriggerKeyCode(c.Stored), c.VirtualKey) << c.Stored;
  // This function takes the table number itself, so Enter is 78 here and 77 in the cases above.
  // 256 + 4 has the low bits of entry 4, "D", and must still give no key.
  EXPECT_EQ(GetShortcutKeyCode(78), VK_RETURN);
  EXPECT_EQ(GetShortcutKeyCode(79), 0);
  EXPECT_EQ(GetShortcutKeyCode(256 + 4), 0) << "not the key of the low bits";

  // While monitoring, a key beyond the table binds nothing, not even the key of its low bits.
  gMonitoring = 1;
  std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  gTriggerKeyCodes[0] = 256 + 3;  // low 8 bits: "D"
  gTriggerKeyCodes[1] = 3;
  PostMessageA(gWindow, WM_KEYDOWN, 'D', 0);
  PumpMessages();
  // The source constants count from one and the entries from zero, hence the - 1. The first key
  // source belongs to gTriggerKeyCodes[0], which holds 259 and stays 0. The second holds 3, which
  // is "D", and is set along with the source for any key.
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY - 1), 1);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_KEY_FIRST - 1), 0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_KEY_FIRST), 1);
  PostMessageA(gWindow, WM_KEYUP, 'D', 0);
  PumpMessages();
  gMonitoring = 0;
  for (int k = 0; k < 8; ++k) gTriggerKeyCodes[k] = 'A' + k;
}

TEST_F(Shortcuts, ConfigurationFileSectionReplacesTheListAndASaveWritesIt) {
  const fs::path path = gFolder / "keys.ini";
  const uint32_t f5 = PackShortcut(148, 70, 0);
  const uint32_t beyond = PackShortcut(98, 200, SHORTCUT_CTRL);
  WriteText(path, "[Info]\r\ntype=TOLVANE\r\n[SHORTCUTS]\r\ne0=" + std::to_string(f5) +
                      "\r\ne1=" + std::to_string(beyond) + "\r\ne2=oops\r\n");
  LoadShortcuts(path.string().c_str(), gWindow, 0);
  // The value with key 200 stays in the list although it yields no accelerator: loading drops text
  // that is no number, while key numbers are checked where the list is used.
  EXPECT_EQ(ReadShortcutList(), (std::vector<uint32_t>{f5, beyond}));

  // Without e0 the list stays.
  WriteText(path, "[Info]\r\ntype=TOLVANE\r\n[SHORTCUTS]\r\n[Notes]\r\nsite=Hedge\r\n");
  LoadShortcuts(path.string().c_str(), gWindow, 0);
  EXPECT_EQ(ReadShortcutList(), (std::vector<uint32_t>{f5, beyond}));

  // The defaults, saved with the configuration.
  BuildDefaultShortcuts();
  lstrcpyA(gConfigPath, path.string().c_str());
  SaveConfiguration(gWindow);
  const std::string saved = ReadText(path);
  // A saved value is the command plus 65536 times the key plus the modifier bits above. e9 is 78 *
  // 65536 + 148 = 5111956, Enter for command 148. e5 is 34799714 = 0x02130062: Ctrl, key 19 for S,
  // command 98.
  for (const char* line : {"\r\n[SHORTCUTS]\r\ne0=33620196\r\n", "\r\ne5=34799714\r\n",
                           "\r\ne9=5111956\r\n", "\r\ne14=167968871\r\n", "\r\ne52=21825120\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
  EXPECT_EQ(saved.find("\r\ne53="), std::string::npos);
  EXPECT_NE(saved.find("[Notes]\r\nsite=Hedge\r\n"), std::string::npos) << "the rest of the file stays";

  // Read back at the next start, after the defaults.
  StoreShortcutList({});
  LoadShortcuts(path.string().c_str(), gWindow, 0);
  const std::vector<uint32_t> loaded = ReadShortcutList();
  EXPECT_EQ(loaded, std::vector<uint32_t>(kDefaultShortcuts, kDefaultShortcuts + DEFAULT_SHORTCUT_COUNT));
}

TEST_F(Shortcuts, TextModulesKeepTheirKeyTexts) {
  const struct {
    int Module;
    const char* Set;
    const char* Item;  // the menu item afterwards
  } cases[] = {
      {0, "Rain", "Rain\tShift+F1"},
      {1, "Gr\xFCne Wiese \xC4", "Gr\xFCne Wiese \xC4\tShift+F2"},
      {1, "Gr\xFCn", "Gr\xFCn\tShift+F2"},  // set again: umlauts and key text stay
      {2, "", " \tShift+F3"},
      {11, "Owl", "Owl\tShift+F12"},
  };
  for (const auto& c : cases) {
    // Module n is menu command 1621 + n, for n from 0 to 11. Setting a text replaces the part
    // before the tab and keeps the key text, and an empty text becomes one blank.
    SetTextModuleMenuItem(gWindow, c.Set, c.Module);
    EXPECT_EQ(MenuText(1621 + c.Module), c.Item);
  }
  char text[256];
  char keys[11];
  ASSERT_EQ(GetTextModule(gWindow, text, keys, 1), 1);
  EXPECT_STREQ(text, "Gr\xFCn");
  EXPECT_STREQ(keys, "Shift+F2");

  // A key text longer than 10 characters is none: the next set drops it.
  ModifyMenuA(GetMenu(gWindow), 1625, MF_BYCOMMAND | MF_STRING, 1625, "Lark\tCtrl+Shift+F10");
  ASSERT_EQ(GetTextModule(gWindow, text, keys, 4), 1);
  EXPECT_STREQ(text, "Lark");
  EXPECT_STREQ(keys, "");
  SetTextModuleMenuItem(gWindow, "Lark", 4);
  EXPECT_EQ(MenuText(1625), "Lark");

  // A text as long as a module may be does not cut its key text.
  const std::string longest(255, 'x');
  // 258 characters go in and 255 remain, which together with the terminator fill the 256 bytes of
  // text. The key text is handled apart from them and stays complete.
  SetTextModuleMenuItem(gWindow, (longest + "yyy").c_str(), 5);
  ASSERT_EQ(GetTextModule(gWindow, text, keys, 5), 1);
  EXPECT_EQ(std::string(text), longest);
  EXPECT_STREQ(keys, "Shift+F6");

  // The numbers just outside 0 to 11. Reading returns 0, and setting must not touch the commands
  // next to the module items.
  for (int module : {-1, 12}) {
    EXPECT_EQ(GetTextModule(gWindow, text, keys, module), 0);
    SetTextModuleMenuItem(gWindow, "Nope", module);
  }
  ResetTextModuleMenu(gWindow);
  EXPECT_EQ(MenuText(1621), " \tShift+F1");
  EXPECT_EQ(MenuText(1632), " \tShift+F12");
}

// A save takes the modules from the menu; a load puts them back there.
TEST_F(Shortcuts, TextModulesGoThroughTheConfigurationFile) {
  const fs::path path = gFolder / "modules.ini";
  WriteText(path, "[Info]\r\ntype=TOLVANE\r\n[TextModules]\r\nm0=Old\r\nm3=Kept\r\n; note\r\n");
  // Opening also makes this file the target of the save below.
  ASSERT_EQ(OpenChosenConfiguration(gWindow, path.string().c_str()), 1);
  EXPECT_EQ(MenuText(1621), "Old\tShift+F1");
  EXPECT_EQ(MenuText(1624), "Kept\tShift+F4");
  SetTextModuleMenuItem(gWindow, "Rain", 0);
  SetTextModuleMenuItem(gWindow, " Wind ", 4);
  SetTextModuleMenuItem(gWindow, "Gr\xFCn", 11);
  SaveConfiguration(gWindow);
  const std::string saved = ReadText(path);
  // Keys that the file already had keep their lines, and the comment after them stays in place.
  // Blank modules are written as empty values, such as m1.
  for (const char* line : {"[TextModules]\r\nm0=Rain\r\nm3=Kept\r\n; note\r\n", "\r\nm1=\r\n",
                           "\r\nm4=\" Wind \"\r\n", "\r\nm11=Gr\xFCn\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;

  // Blank items before the second load show that the texts come from the file. The empty m1 counts
  // as missing, so its item keeps the blank.
  ResetTextModuleMenu(gWindow);
  ASSERT_EQ(OpenChosenConfiguration(gWindow, path.string().c_str()), 1);
  EXPECT_EQ(MenuText(1621), "Rain\tShift+F1");
  EXPECT_EQ(MenuText(1625), " Wind \tShift+F5");
  EXPECT_EQ(MenuText(1632), "Gr\xFCn\tShift+F12");
  EXPECT_EQ(MenuText(1622), " \tShift+F2");
  // Opening a configuration loads gConfig anew, so the base directory is set again for the tests
  // that follow.
  lstrcpyA(gConfig.BaseDirectory, (gFolder.string() + "\\").c_str());
}

// A Count of -1 means that no popup was seen, which differs from 0, a menu without items.
struct PopupItems {
  int Count = -1;
  std::vector<int> Commands;
  std::vector<std::string> Texts;
};

// Commands are added to the caller's vector without clearing it, so it has to be empty for its
// positions to match those of the returned texts.
std::vector<std::string> ItemTexts(HMENU menu, std::vector<int>* commands) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    texts.push_back(text);
    commands->push_back(static_cast<int>(GetMenuItemID(menu, i)));
  }
  return texts;
}

TEST_F(Shortcuts, PopupMenuHoldsTheMarkedCommandsOrRunsTheOnlyOne) {
  int command = -1;
  // With exactly one marked entry there is no menu: the result is null and command names what to
  // run. In the other cases a menu comes back, command is 0, and the caller destroys the menu.
  EXPECT_EQ(BuildShortcutPopupMenu(gWindow, &command), nullptr) << "the defaults mark one";
  EXPECT_EQ(command, 103);

  // Command 98 has two entries and the mark is on the second one alone. It still appears, and
  // once. The item texts come from the main menu without the ampersand and the key text.
  StoreShortcutList({PackShortcut(IDM_SAVE_AUTOMATICALLY, 0, SHORTCUT_POPUP), kDefaultShortcuts[5],
                     kDefaultShortcuts[5] | SHORTCUT_POPUP});
  AddShortcutTextsToMenu(gWindow);
  HMENU menu = BuildShortcutPopupMenu(gWindow, &command);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(command, 0);
  std::vector<int> commands;
  EXPECT_EQ(ItemTexts(menu, &commands),
            (std::vector<std::string>{"Save current configuration automatically", "Start"}));
  EXPECT_EQ(commands, (std::vector<int>{IDM_SAVE_AUTOMATICALLY, 98}));
  DestroyMenu(menu);

  StoreShortcutList({kDefaultShortcuts[5]});
  menu = BuildShortcutPopupMenu(gWindow, &command);
  ASSERT_NE(menu, nullptr) << "none marked: an empty menu";
  EXPECT_EQ(GetMenuItemCount(menu), 0);
  EXPECT_EQ(command, 0);
  DestroyMenu(menu);
}

PopupItems gShownPopup;

// Runs inside the popup menu's own loop: reads the shown menu, then closes it.
void CALLBACK ReadShownPopup(HWND, UINT, UINT_PTR timer, DWORD) {
  // #32768 is the system's window class for menus. If the popup is not visible yet, the timer
  // keeps running and the next tick tries again.
  HWND popup = FindOwnWindow("#32768", nullptr);
  if (!popup || !IsWindowVisible(popup)) return;
  KillTimer(nullptr, timer);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
  gShownPopup.Count = GetMenuItemCount(menu);
  gShownPopup.Texts = ItemTexts(menu, &gShownPopup.Commands);
  // Ends the menu's loop. Without it the dispatch of the right click would not return and the test
  // would hang.
  EndMenu();
}

// A right click as the window gets it; a popup menu it shows is read and closed from inside
// the menu's own loop.
void RightClickIdleArea() {
  // Resets the record to a Count of -1, so that a click without a menu can be told from one with a
  // menu.
  gShownPopup = {};
  ShowWindow(gWindow, SW_SHOW);
  // The timer has to run before the click is dispatched, because PumpMessages does not return
  // while a menu is open. The menu's own loop dispatches the timer messages. If no menu came up,
  // the KillTimer below stops the timer.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadShownPopup);
  PostMessageA(gWindow, WM_RBUTTONDOWN, 0, MAKELPARAM(100, 200));
  PumpMessages();
  KillTimer(nullptr, timer);
  ShowWindow(gWindow, SW_HIDE);
}

TEST_F(Shortcuts, RightClickOnTheIdleAreaRunsTheOnlyMarkedCommandOrShowsTheMenu) {
  HMENU main = GetMenu(gWindow);
  // The check marks serve as evidence: running IDM_SAVE_PROMPT checks its item. Both marks are
  // cleared first, and after the menu was closed without a choice both must still be clear.
  CheckMenuItem(main, IDM_SAVE_AUTOMATICALLY, MF_BYCOMMAND | MF_UNCHECKED);
  CheckMenuItem(main, IDM_SAVE_PROMPT, MF_BYCOMMAND | MF_UNCHECKED);
  StoreShortcutList({PackShortcut(IDM_SAVE_PROMPT, 0, SHORTCUT_POPUP)});
  RightClickIdleArea();
  EXPECT_EQ(gShownPopup.Count, -1) << "no menu for a single marked command";
  EXPECT_TRUE(IsChecked(IDM_SAVE_PROMPT)) << "the only marked command ran at once";

  CheckMenuItem(main, IDM_SAVE_PROMPT, MF_BYCOMMAND | MF_UNCHECKED);
  StoreShortcutList({PackShortcut(IDM_SAVE_PROMPT, 0, SHORTCUT_POPUP),
                     PackShortcut(IDM_SAVE_AUTOMATICALLY, 0, SHORTCUT_POPUP)});
  RightClickIdleArea();
  EXPECT_EQ(gShownPopup.Count, 2) << "a popup menu was shown";
  EXPECT_EQ(gShownPopup.Texts, (std::vector<std::string>{"Prompt", "Save current configuration automatically"}));
  EXPECT_EQ(gShownPopup.Commands, (std::vector<int>{IDM_SAVE_PROMPT, IDM_SAVE_AUTOMATICALLY}));
  EXPECT_FALSE(IsChecked(IDM_SAVE_PROMPT));
  EXPECT_FALSE(IsChecked(IDM_SAVE_AUTOMATICALLY));
}

TEST_F(Shortcuts, PointerMovesByOnePixelInTheNamedDirection) {
  const struct {
    int Command;
    int Dy;
  } cases[] = {{IDM_MOVE_CURSOR_UP, -1}, {IDM_MOVE_CURSOR_DOWN, 1}};
  for (const auto& c : cases) {
    // Moves the real pointer to a known place. Screen coordinates grow downwards, so up is -1.
    ASSERT_TRUE(SetCursorPos(300, 300));
    HandleMenuCommand(c.Command, 0, gWindow);
    POINT point{};
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 300) << c.Command;
    EXPECT_EQ(point.y, 300 + c.Dy) << c.Command;
  }
}

// Drives the dialog without a user. It is created modeless with the window whose menu it lists as
// its parameter, and the helpers send it the messages that its controls would send.
class ShortcutsDialog : public Shortcuts {
 protected:
  void SetUp() override {
    // The base set-up runs first, because the dialog fills its rows from the shortcut list and the
    // menu while it is created.
    Shortcuts::SetUp();
    dialog_ = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_SHORTCUTS), nullptr, ShortcutsDlgProc,
                                 reinterpret_cast<LPARAM>(gWindow));
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    Shortcuts::TearDown();
  }
  LRESULT List(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageA(dialog_, IDC_SC_LIST, message, wParam, lParam);
  }
  // A row has three parts divided by tabs: the menu path, the key text, and "*" for a command
  // marked for the popup menu.
  std::string Row(int row) {
    char text[1024] = "";
    List(LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // The row whose menu path is path (the text before its first tab); -1 when none.
  int FindRow(const std::string& path) {
    for (int row = 0; row < List(LB_GETCOUNT); ++row)
      if (Row(row).substr(0, Row(row).find('\t')) == path) return row;
    return -1;
  }
  void SelectRow(const std::string& path) {
    const int row = FindRow(path);
    ASSERT_GE(row, 0) << path;
    List(LB_SETCURSEL, row);
    // LB_SETCURSEL changes the selection without notifying the parent, so the notification is sent
    // by hand. ChooseKey and Click do the same for the combo box and the check boxes.
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDC_SC_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDC_SC_LIST)));
  }
  // The position in the combo box equals the key table number: 0 is no key, 19 is S, 70 is F5.
  void ChooseKey(int key) {
    SendDlgItemMessageA(dialog_, IDC_SC_KEY, CB_SETCURSEL, key, 0);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDC_SC_KEY, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDC_SC_KEY)));
  }
  void Click(int control, bool checked) {
    CheckDlgButton(dialog_, control, checked ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  void Press(int control) { SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), 0); }
  bool Checked(int control) { return IsDlgButtonChecked(dialog_, control) == BST_CHECKED; }
  int SelectedKey() { return static_cast<int>(SendDlgItemMessageA(dialog_, IDC_SC_KEY, CB_GETCURSEL, 0, 0)); }

  HWND dialog_ = nullptr;
};

TEST_F(ShortcutsDialog, ListsEveryMenuCommandWithItsKeysAndPopupMark) {
  EXPECT_EQ(Row(0), "Monitoring > Start\tCtrl+S\t");
  // A blank text module shows as two blanks after its last ">", one from the separator and one
  // from the item. Ampersands are gone from the paths, but the blank at the end of the GPS item
  // stays.
  const char* const rows[] = {
      "Monitoring > LOG file comment text modules >  \tShift+F1\t",
      "Monitoring > LOG file date format > MM/DD/YY\t\t",
      "Settings > Configuration...\tCtrl+C\t*",
      "Settings > Options > Reset buttons on stop\t\t",
      "Settings > GPS settings... \tCtrl+G\t",
      "Display > Move cursor down\tShift+Down Arrow\t",
      "Play > -6dB\tCtrl+Page Down\t",
      "Help > About...\t\t",
  };
  for (const char* row : rows) {
    const std::string text(row);
    const int index = FindRow(text.substr(0, text.find('\t')));
    ASSERT_GE(index, 0) << row;
    EXPECT_EQ(Row(index), text);
  }
  EXPECT_EQ(FindRow("Monitoring"), -1);
  EXPECT_EQ(FindRow("Monitoring > LOG file date format"), -1) << "submenus give no rows";
  // The first row's value in the controls; the key list holds the whole table.
  EXPECT_EQ(SelectedKey(), 19);
  EXPECT_TRUE(Checked(IDC_SC_CTRL));
  EXPECT_FALSE(Checked(IDC_SC_SHIFT) || Checked(IDC_SC_ALT) || Checked(IDC_SC_POPUP));
  // The 78 keys of the table and the entry for no key make 79, so Enter is at position 78.
  EXPECT_EQ(SendDlgItemMessageA(dialog_, IDC_SC_KEY, CB_GETCOUNT, 0, 0), 79);
  char name[32] = "";
  SendDlgItemMessageA(dialog_, IDC_SC_KEY, CB_GETLBTEXT, 78, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, "Enter");
}

TEST_F(ShortcutsDialog, OkWithoutChangesKeepsTheMenuCommandsInMenuOrder) {
  Press(IDOK);
  const std::vector<uint32_t> list = ReadShortcutList();
  // OK rebuilds the list from the rows. Of the 53 defaults, the ten for commands 300 to 309 have
  // no row, and the second GPS entry goes because a row holds one value: 53 - 10 - 1 = 42.
  ASSERT_EQ(list.size(), 42u) << "no playlist entries, no second GPS entry";
  EXPECT_EQ(list[0], kDefaultShortcuts[5]) << "Monitoring > Start first";
  EXPECT_EQ(FindShortcut(172), kDefaultShortcuts[1]);
  for (uint32_t value : list) {
    EXPECT_FALSE(GetShortcutCommand(value) >= 300 && GetShortcutCommand(value) <= 309) << value;
    EXPECT_NE(value, kDefaultShortcuts[22]);
  }
  EXPECT_EQ(MenuText(172), "GPS settings... \tCtrl+G");
}

TEST_F(ShortcutsDialog, ControlsAssignKeysAndMarksThatOkTakesEverywhere) {
  SelectRow("Monitoring > Stop");
  EXPECT_EQ(SelectedKey(), 15) << "Ctrl+O shown";
  // Choosing a key leaves the modifiers alone, so the Ctrl of the former Ctrl+O stays until it is
  // cleared.
  ChooseKey(70);
  EXPECT_EQ(Row(FindRow("Monitoring > Stop")), "Monitoring > Stop\tCtrl+F5\t");
  Click(IDC_SC_CTRL, false);
  Click(IDC_SC_POPUP, true);
  EXPECT_EQ(Row(FindRow("Monitoring > Stop")), "Monitoring > Stop\tF5\t*");
  // Another row: the first keeps what was set.
  SelectRow("Monitoring > Pause (toggle)");
  Click(IDC_SC_ALT, true);
  EXPECT_EQ(Row(FindRow("Monitoring > Pause (toggle)")), "Monitoring > Pause (toggle)\tCtrl+Alt+P\t");
  SelectRow("Settings > GPS settings... ");
  // A row left without key, modifier and mark gives no entry after OK, so FindShortcut returns 0
  // for its command.
  ChooseKey(0);
  Click(IDC_SC_CTRL, false);
  EXPECT_EQ(Row(FindRow("Settings > GPS settings... ")), "Settings > GPS settings... \t\t");
  SelectRow("Monitoring > Stop");
  EXPECT_EQ(SelectedKey(), 70);
  EXPECT_TRUE(Checked(IDC_SC_POPUP));
  EXPECT_FALSE(Checked(IDC_SC_CTRL));
  Press(IDOK);

  EXPECT_EQ(FindShortcut(99), PackShortcut(99, 70, SHORTCUT_POPUP));
  EXPECT_EQ(FindShortcut(101), PackShortcut(101, KeyForLetter('P'), SHORTCUT_CTRL | SHORTCUT_ALT));
  EXPECT_EQ(FindShortcut(172), 0u);
  EXPECT_EQ(MenuText(99), "St&op\tF5");
  EXPECT_EQ(MenuText(101), "&Pause (toggle)\tCtrl+Alt+P");
  EXPECT_EQ(MenuText(172), "GPS settings... ");
  bool f5 = false;
  // Skips the commands of other entries and masks the end mark, which would be set if this were
  // the last entry of the table.
  for (const ACCEL& entry : AcceleratorEntries())
    if (entry.cmd == 99) f5 = entry.key == VK_F5 && (entry.fVirt & ~0x80) == FVIRTKEY;
  EXPECT_TRUE(f5);
  int command = 0;
  HMENU popup = BuildShortcutPopupMenu(gWindow, &command);
  ASSERT_NE(popup, nullptr);
  std::vector<int> commands;
  // Configuration carries its mark from the defaults. With Stop added two are marked, so a menu is
  // built, in the order of the main menu.
  EXPECT_EQ(ItemTexts(popup, &commands), (std::vector<std::string>{"Stop", "Configuration..."}));
  DestroyMenu(popup);
}

// Three menu levels count, for the rows as for the key texts; a fourth is left alone.
TEST_F(ShortcutsDialog, ThreeMenuLevelsGiveRowsAndKeyTexts) {
  // The menus are built from the inside out, because each handle is needed when the menu above it
  // is filled. The finished bar belongs to the window, so destroying the window at the end frees
  // all four levels.
  HMENU fourth = CreatePopupMenu();
  AppendMenuA(fourth, MF_STRING, 5001, "Deep");
  HMENU third = CreatePopupMenu();
  AppendMenuA(third, MF_STRING, 5002, "Leaf");
  AppendMenuA(third, MF_POPUP, reinterpret_cast<UINT_PTR>(fourth), "Deeper");
  HMENU second = CreatePopupMenu();
  AppendMenuA(second, MF_POPUP, reinterpret_cast<UINT_PTR>(third), "&Inner");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(second), "&Outer");
  HWND window = CreateWindowA(kRecorderClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, bar, gInstance, nullptr);
  const uint32_t deep = PackShortcut(5001, KEY_ESC, 0);
  const uint32_t leaf = PackShortcut(5002, KEY_ENTER, SHORTCUT_POPUP);
  StoreShortcutList({deep, leaf});
  AddShortcutTextsToMenu(window);
  char text[64] = "";
  GetMenuStringA(bar, 5002, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Leaf\tEnter");
  GetMenuStringA(bar, 5001, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Deep");

  // The dialog from SetUp lists the main window's menu. It is replaced by one for the new window,
  // kept in dialog_ so that TearDown destroys it.
  DestroyWindow(dialog_);
  dialog_ = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_SHORTCUTS), nullptr, ShortcutsDlgProc,
                               reinterpret_cast<LPARAM>(window));
  ASSERT_NE(dialog_, nullptr);
  ASSERT_EQ(List(LB_GETCOUNT), 1);
  EXPECT_EQ(Row(0), "Outer > Inner > Leaf\tEnter\t*");
  Press(IDOK);
  EXPECT_EQ(ReadShortcutList(), std::vector<uint32_t>{leaf}) << "the command not in a row is dropped";
  DestroyWindow(window);
}

TEST_F(ShortcutsDialog, CancelLeavesTheList) {
  const std::vector<uint32_t> before = ReadShortcutList();
  // The edits go to the dialog's own rows. The list and the menu texts change with OK, so after
  // Cancel both must read as before.
  SelectRow("Monitoring > Start");
  ChooseKey(70);
  Click(IDC_SC_POPUP, true);
  Press(IDCANCEL);
  EXPECT_EQ(ReadShortcutList(), before);
  EXPECT_EQ(MenuText(98), "&Start\tCtrl+S");
}

}  // namespace
