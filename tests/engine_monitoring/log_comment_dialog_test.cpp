// The "LOG file comment" dialog: what it shows and what OK, Cancel and "Save as text module!"
// leave in the comment state.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "../paths/temp_folder.h"
#include "engine/log_file.h"
#include "engine/log_file_windows.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "tests/support/blank_sections.h"
#include "ui/startup.h"

namespace {

// Runs the script on the dialog once it is shown, then lets the modal loop go on.
std::function<void(HWND)> gDialogScript;
// Installed by the first RunDialog and reused by later ones; with no script waiting, the hook just
// passes calls on.
HHOOK gHook;

LRESULT CALLBACK RunScriptOnActivate(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && gDialogScript) {
    HWND dialog = reinterpret_cast<HWND>(wParam);
    // Taken out and nulled at once, since a moved-from function need not be empty and a later
    // activation must not start the script again.
    auto script = std::move(gDialogScript);
    gDialogScript = nullptr;
    // After WM_INITDIALOG: posted, so the dialog is filled when the script reads it.
    static std::function<void(HWND)> pending;
    // A timer callback carries no captures, so the script has to wait in a static.
    pending = std::move(script);
    // The dialog's own modal loop delivers the timer. It is killed before the script runs, so the
    // script runs once even if it pumps messages.
    SetTimer(dialog, 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) {
      KillTimer(window, id);
      pending(window);
    });
  }
  return CallNextHookEx(gHook, code, wParam, lParam);
}

// Blocks until the dialog ends, so each script must finish by posting a closing command. That also
// lets scripts capture the test's locals by reference.
INT_PTR RunDialog(int textModule, std::function<void(HWND)> script) {
  gDialogScript = std::move(script);
  if (!gHook) gHook = SetWindowsHookExA(WH_CBT, RunScriptOnActivate, nullptr, GetCurrentThreadId());
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_LOG_COMMENT), nullptr, LogCommentDlgProc,
                         textModule);
}

std::string ItemText(HWND dialog, int id) {
  char text[512] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The dialog reads and writes globals, so the fixture sets known values before each test and
// restores or clears them afterwards. The settings path points into the temporary folder, which
// keeps the dialog's writes there.
class LogCommentDialogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedConfig_ = gConfig;
    std::snprintf(gConfigPath, sizeof gConfigPath, "%s", PathOf("bats.ini").c_str());
    // Only the first and third channels are active, so the list has both named entries and a dash.
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gConfig.Active[c] = c == 0 || c == 2;
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "Bat%d", c + 1);
    }
    std::snprintf(gCommentText, sizeof gCommentText, "earlier");
    // Counts from 1, because 0 stands for "all"; it therefore equals the list index expected to be
    // selected.
    gCommentChannel = 3;
    gKeepCommentText = 0;
    gSaveCommentLabel = 0;
    gHideComment = 0;
  }
  void TearDown() override {
    gConfig = savedConfig_;
    gConfigPath[0] = '\0';
    gCommentText[0] = '\0';
    gCommentChannel = 0;
    TempFolderTest::TearDown();
  }
  Configuration savedConfig_;
};

TEST_F(LogCommentDialogTest, MenuItemStartsEmptyAndOkTakesTheControls) {
  WriteFileWithBlankSections(gConfigPath);
  std::string shown, items[3];
  // Starts at the opposite of the expected result, so the check fails if the script never ran.
  BOOL saveButtonVisible = TRUE;
  LRESULT selected = -1, count = 0;
  const INT_PTR result = RunDialog(0, [&](HWND dialog) {
    shown = ItemText(dialog, IDC_COMMENT_TEXT);
    HWND combo = GetDlgItem(dialog, IDC_COMMENT_CHANNEL);
    count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < 3; ++i) {
      char text[64] = "";
      SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      items[i] = text;
    }
    selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // Reads the button's own style bit; IsWindowVisible would also depend on the parent being
    // shown.
    saveButtonVisible = (GetWindowLongA(GetDlgItem(dialog, IDC_COMMENT_SAVE_MODULE), GWL_STYLE) & WS_VISIBLE) != 0;
    SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, "owl calling");
    // CB_SETCURSEL sends no selection-change notification, so the new channel arrives only if OK
    // reads the list itself.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    CheckDlgButton(dialog, IDC_COMMENT_KEEP, BST_CHECKED);
    CheckDlgButton(dialog, IDC_COMMENT_LABEL, BST_CHECKED);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown, "");  // the menu item without "Keep text" starts empty
  EXPECT_EQ(count, 9);
  EXPECT_EQ(items[0], "all");
  EXPECT_EQ(items[1], "Bat1");
  EXPECT_EQ(items[2], "-");  // channel 2 is not active
  EXPECT_EQ(selected, 3);
  EXPECT_FALSE(saveButtonVisible);
  EXPECT_STREQ(gCommentText, "owl calling");
  EXPECT_EQ(gCommentChannel, 1);
  EXPECT_EQ(gKeepCommentText, 1);
  EXPECT_EQ(gSaveCommentLabel, 1);
  EXPECT_EQ(gCommentConfirmed, 1);
  char y[32] = "";
  // Checks only that a value was stored: a missing key yields the empty default and a length of 0.
  EXPECT_GT(GetPrivateProfileStringA("Configuration", "y1comment", "", y, sizeof y, gConfigPath), 0u);
  EXPECT_TRUE(KeepsBlankSections(gConfigPath)) << "its place is written without rewriting the rest";
}

TEST_F(LogCommentDialogTest, CancelLeavesTheCommentUnconfirmed) {
  gKeepCommentText = 1;
  std::string shown;
  const INT_PTR result = RunDialog(0, [&](HWND dialog) {
    shown = ItemText(dialog, IDC_COMMENT_TEXT);
    SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, "not this");
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // Cancel ends the dialog with 0, not with IDCANCEL.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shown, "earlier");  // kept text is offered again
  EXPECT_STREQ(gCommentText, "earlier");
  EXPECT_EQ(gCommentConfirmed, 0);
  EXPECT_EQ(gCommentChannel, 3);
}

TEST_F(LogCommentDialogTest, SaveAsTextModuleDoesNotConfirm) {
  BOOL saveButtonVisible = FALSE;
  const INT_PTR result = RunDialog(4, [&](HWND dialog) {
    saveButtonVisible = (GetWindowLongA(GetDlgItem(dialog, IDC_COMMENT_SAVE_MODULE), GWL_STYLE) & WS_VISIBLE) != 0;
    SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, "module text");
    PostMessageA(dialog, WM_COMMAND, IDC_COMMENT_SAVE_MODULE, 0);
  });
  // The result is IDOK here as well, so only gCommentConfirmed tells saving a module from
  // confirming a comment.
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(saveButtonVisible);
  EXPECT_EQ(gTextModuleNumber, 4);
  EXPECT_STREQ(gCommentText, "module text");
  EXPECT_EQ(gCommentConfirmed, 0);  // the comment is not written
}

}  // namespace
