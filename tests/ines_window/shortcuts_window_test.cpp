// The shortcut list in the main window: the key names in the menu texts, the accelerator
// table, and dialog 129 "Short Cuts and Popup Menu".
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/ui/shortcut_list.h"
#include "legacy/ui/shortcuts.h"
#include "resources/ines/display_resources.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"

namespace {

// Works on the window from InesTestWindow, its menu, and the global list gShortcuts. A test fills
// the list, has AddShortcutTextsToMenu write the key names into the menu, and reads menu strings,
// list box rows and the accelerator table back through Win32 calls. The dialog test does the same
// by way of the list and key controls, driven from a callback while the dialog is open. Both tests
// end by putting the default shortcuts and their menu texts back, since the list is global.
std::string MenuText(HWND window, UINT id) {
  char text[256] = "";
  GetMenuStringA(GetMenu(window), id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

// Finds the first row that begins with the given text, or -1. A command whose name begins another
// one's needs the tab after it: "Monitoring > Start" alone would also accept a row beginning
// "Monitoring > Start/Stop".
int LineOf(HWND dialog, const std::string& start) {
  const int lines = static_cast<int>(SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_GETCOUNT, 0, 0));
  for (int line = 0; line < lines; ++line) {
    char text[512] = "";
    SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text));
    if (std::string(text).rfind(start, 0) == 0) return line;
  }
  return -1;
}
std::string LineText(HWND dialog, int line) {
  char text[512] = "";
  SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text));
  return text;
}

TEST(InesShortcutsWindow, MenuTextsShowTheKeysAndFollowTheList) {
  HWND window = InesTestWindow();
  BuildDefaultShortcuts();
  AddShortcutTextsToMenu(window);
  EXPECT_EQ(MenuText(window, IDM_START), "&Start\tCtrl+S");
  EXPECT_EQ(MenuText(window, IDM_START_STOP), "Start/Stop (toggle)\tEnter");
  EXPECT_EQ(MenuText(window, IDM_CURSOR_UP), "Move cursor up\tShift+Up Arrow");  // three levels deep
  EXPECT_EQ(MenuText(window, IDM_ABOUT), "&About...") << "no entry, no tab";

  // A second pass replaces the key; a command whose entry went loses its key text.
  gShortcuts = {PackShortcut(IDM_START, 1, SHORTCUT_ALT), PackShortcut(IDM_START, 2)};
  AddShortcutTextsToMenu(window);
  EXPECT_EQ(MenuText(window, IDM_START), "&Start\tAlt+A") << "the first of two entries counts";
  EXPECT_EQ(MenuText(window, IDM_START_STOP), "Start/Stop (toggle)");
  BuildShortcutAccelerators(window);
  // Four places for two expected entries: a surplus accelerator would raise the count to 3 instead
  // of being cut off unseen.
  ACCEL table[4] = {};
  ASSERT_EQ(CopyAcceleratorTableA(gMainAccelerators, table, 4), 2) << "both entries make accelerators";
  // Letters are numbered from 1, so key 1 is A and key 2 is B. With FVIRTKEY the table holds the
  // virtual key code, which for a letter is its capital.
  EXPECT_EQ(table[0].key, 'A');
  EXPECT_EQ(table[0].fVirt, FVIRTKEY | FALT);
  EXPECT_EQ(table[0].cmd, IDM_START);
  EXPECT_EQ(table[1].key, 'B');

  BuildDefaultShortcuts();
  AddShortcutTextsToMenu(window);
}

TEST(InesShortcutsWindow, DialogSetsAKeyAndKeepsAPopupOnlyCommand) {
  HWND window = InesTestWindow();
  // Configuration only in the popup, no key; Start with Ctrl+S.
  gShortcuts = {PackShortcut(IDM_START, 19, SHORTCUT_CTRL), PackShortcut(IDM_CONFIGURATION, 0, SHORTCUT_POPUP)};
  AddShortcutTextsToMenu(window);
  std::string stopLine, configurationLine, keyShown;
  // The dialog is modal, so its steps must be ready before ShowShortcutsDialog is called. The
  // callback copies what it sees into the strings outside, which are compared once the dialog has
  // closed.
  ModalDriver driver("Short Cuts and Popup Menu", IDOK, [&](HWND dialog) {
    configurationLine = LineText(dialog, LineOf(dialog, "Options > Configuration..."));
    const int stop = LineOf(dialog, "Monitoring > Stop");
    const int start = LineOf(dialog, "Monitoring > Start\t");
    SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_SETCURSEL, start, 0);
    // LB_SETCURSEL does not notify the parent, so the test sends the message a click would cause.
    // Without it the key box would not follow the new row. The combo box below needs the same.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SHORTCUT_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SHORTCUT_LIST)));
    keyShown = Entry(dialog, IDC_SHORTCUT_KEY, Selected(dialog, IDC_SHORTCUT_KEY));
    // Stop gets Shift+F5.
    SendDlgItemMessageA(dialog, IDC_SHORTCUT_LIST, LB_SETCURSEL, stop, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SHORTCUT_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SHORTCUT_LIST)));
    // The position in the combo box is the key number itself: entry 70 is F5 and comes back as
    // PackShortcut(IDM_STOP, 70, ...).
    SendDlgItemMessageA(dialog, IDC_SHORTCUT_KEY, CB_SETCURSEL, 70, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SHORTCUT_KEY, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SHORTCUT_KEY)));
    Click(dialog, IDC_SHORTCUT_SHIFT);
    // Read before OK, so the row has to change with the controls and not when the dialog closes.
    stopLine = LineText(dialog, stop);
  });
  ShowShortcutsDialog(window);
  ASSERT_EQ(driver.Trouble(), "");
  // A row is the command, a tab, the key, a tab and a star for the popup. With no key the two tabs
  // stand side by side.
  EXPECT_EQ(configurationLine, "Options > Configuration...\t\t*");
  EXPECT_EQ(keyShown, "S");
  EXPECT_EQ(stopLine, "Monitoring > Stop\tShift+F5\t");
  // In menu order: Start, Stop, then Configuration with its popup bit alone.
  EXPECT_EQ(gShortcuts, (ShortcutList{PackShortcut(IDM_START, 19, SHORTCUT_CTRL), PackShortcut(IDM_STOP, 70, SHORTCUT_SHIFT),
                                      PackShortcut(IDM_CONFIGURATION, 0, SHORTCUT_POPUP)}));
  // The test has not called AddShortcutTextsToMenu since the dialog, so the dialog's own OK
  // brought the menu up to date.
  EXPECT_EQ(MenuText(window, IDM_STOP), "St&op\tShift+F5");

  BuildDefaultShortcuts();
  AddShortcutTextsToMenu(window);
}

}  // namespace
