/*
 * Runs the window helpers against live system state: the screen metrics, two real controls and the
 * opening of help pages. Expected positions are computed from the same metrics, so no screen size
 * is built in. The help test points the global program folder at a path that does not exist, lets
 * a watcher thread count and close dialogs meanwhile, and restores the folder afterwards.
 */
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/help_pages.h"
#include "common/window_placement.h"
#include "common/window_text.h"
#include "common/folder_paths.h"

TEST(WindowPlacement, ClampsUseTheScreenSizes) {
  int width = GetSystemMetrics(SM_CXSCREEN);
  // The limit leaves 7 pixels beyond the window's own 320, so a screen 1280 wide gives 953.
  EXPECT_EQ(ClampWindowX(100000, 320), width - 327);
  EXPECT_EQ(ClampWindowX(10, 320), 10);
  int virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  int x = virtualWidth - 10, y = virtualHeight - 10;
  ClampWindowPosition(&x, &y);
  EXPECT_EQ(x, virtualWidth - 10);
  EXPECT_EQ(y, virtualHeight - 10);
  x = virtualWidth - 9;
  y = virtualHeight - 9;
  ClampWindowPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = 49;
  y = 5;
  ClampWindowPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 5);
}

TEST(WindowText, CopiesTextsOfAnyLength) {
  // Children of HWND_MESSAGE are message-only windows: they hold a text but do not appear on the
  // screen.
  HWND source = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND target = CreateWindowA("STATIC", "old", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  std::string longText(10000, 'a');
  // The different ending shows a cut text, which a row of equal letters would reveal by its length
  // alone.
  longText += "end";
  SetWindowTextA(source, longText.c_str());
  EXPECT_EQ(CopyWindowText(source, target), 1);
  std::string copied(20000, 0);
  copied.resize(GetWindowTextA(target, copied.data(), 20000));
  EXPECT_EQ(copied, longText);
  EXPECT_EQ(ReadWindowText(target), longText);
  // An empty source must clear the target and still count as a success, not leave the long text
  // standing.
  SetWindowTextA(source, "");
  EXPECT_EQ(CopyWindowText(source, target), 1);
  EXPECT_EQ(GetWindowTextLengthA(target), 0);
  EXPECT_EQ(ReadWindowText(target), "");
  DestroyWindow(source);
  DestroyWindow(target);
}

// Counts the dialog windows (message boxes among them) of this process while it runs and
// closes each one, so a box cannot block the test.
class DialogWatcher {
 public:
  DialogWatcher() {
    // The thread starts in the constructor's body, when stop_ and seen_ already have their initial
    // values.
    thread_ = std::thread([this] {
      while (!stop_) {
        EnumWindows(&CloseOwnDialog, reinterpret_cast<LPARAM>(this));
        Sleep(20);
      }
    });
  }
  ~DialogWatcher() { Finish(); }
  int Finish() {
    // The join comes before seen_ is read, so the count is final. A second call, as from the
    // destructor after an explicit Finish, finds nothing to join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  static BOOL CALLBACK CloseOwnDialog(HWND window, LPARAM self) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    // EnumWindows passes the top-level windows of other processes too, hence the process check;
    // "#32770" is the system's window class for dialogs.
    if (process == GetCurrentProcessId() && std::strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
      ++reinterpret_cast<DialogWatcher*>(self)->seen_;
      // Posting returns at once, so the watcher does not wait for the thread that owns the dialog.
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
  }
  std::atomic<bool> stop_{false};
  std::atomic<int> seen_{0};
  std::thread thread_;
};

TEST(HelpPages, MissingPageIsNotReported) {
  char saved[sizeof gProgramFolderPath];
  std::memcpy(saved, gProgramFolderPath, sizeof saved);
  std::strcpy(gProgramFolderPath, "C:\\no such folder\\");
  DialogWatcher watcher;
  OpenHelpTopic(nullptr, "configuration");
  OpenHelpTopic(nullptr, nullptr);
  Sleep(300);  // a box shown by another thread of the shell comes a little later
  EXPECT_EQ(watcher.Finish(), 0) << "a message about the missing page";
  std::memcpy(gProgramFolderPath, saved, sizeof saved);
}
