// The real program seen from this process: its client-area buttons, read back from its
// window, follow the monitoring start and stop and the DDE trigger and pause words; its
// status bar follows the window's size. One program start serves every case.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/buttons/button_pixels.h"
#include "tests/rig/rig_support.h"
#include "tools/probe/probe_lib.h"
#include "ui/button_layout.h"
#include "ui/buttons.h"

namespace {

const char SERVICE[] = "TOLVANE";
const char MAIN_CLASS[] = "TolWClassP_DEVE";
const char STATUS_CLASS[] = "TolStatus";
const DWORD START_TIMEOUT_MS = 30000;
const DWORD DDE_TIMEOUT_MS = 3000;

// Only a path that starts with '/' is changed: "/opt/a.exe" becomes "Z:\opt\a.exe". Others, the
// empty one included, pass through as they are.
std::string ToWindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;  // Wine's drive Z: is the Unix root
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// Polls the condition about every 50 ms and pumps this thread's messages in between. The condition
// is tested before the clock, so one that already holds succeeds even with a timeout of 0. The
// unsigned subtraction stays right when the tick count wraps.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    PumpMessagesFor(50);
  }
  return true;
}

// ProcessId is the input of the search; Look fills in the other two.
struct Found {
  DWORD ProcessId;
  HWND Main = nullptr;
  bool Dialog = false;
};

// Returns TRUE for each window so that the enumeration reaches all of them; a dialog can come
// before or after the main window. Looking also acts: every visible dialog of the process is sent
// a cancel.
BOOL CALLBACK Look(HWND window, LPARAM parameter) {
  auto* found = reinterpret_cast<Found*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != found->ProcessId) return TRUE;
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == MAIN_CLASS) found->Main = window;
  if (std::string(name) == "#32770" && IsWindowVisible(window)) {
    found->Dialog = true;
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);  // the preset chooser of a first start
  }
  return TRUE;
}

class ProgramButtonsTest : public testing::Test {
 protected:
  // Starts a private copy of the program in a folder named after this process's id, so parallel
  // runs do not share files. A failed step only leaves its static member null or false, and SetUp
  // turns that into a failure of each case.
  static void SetUpTestSuite() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    sFolder = std::string(temp) + "tolvane_buttons_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(sFolder.c_str(), nullptr);
    const std::string program = sFolder + "tolvane32.exe";
    if (!CopyFileA(ToWindowsPath(TOLVANE_EXE).c_str(), program.c_str(), FALSE)) return;
    CreateDirectoryA((sFolder + "data").c_str(), nullptr);
    WriteText(sFolder + "path.txt", sFolder + "data");
    CreateDirectoryA((sFolder + "rec\\").c_str(), nullptr);
    if (!StartTestProcess(program, "\"" + program + "\" /DIR=" + sFolder + "rec\\", sFolder, &sProcess)) return;
    // The result is not needed: sWindow keeps what the last poll found, and null fails in SetUp.
    // Each poll also cancels an open dialog, so the wait ends at the first poll that finds the
    // main window visible and no dialog.
    WaitUntil([] {
      Found found = Windows();
      sWindow = found.Main;
      return found.Main && IsWindowVisible(found.Main) && !found.Dialog;
    }, START_TIMEOUT_MS);
    std::string error;
    sServerUp = WaitForDdeServer(SERVICE, "main", START_TIMEOUT_MS, &error);
    // Mapped as data, the file gives access to its bitmaps without any of its code running in this
    // process.
    sProgram = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }

  static void TearDownTestSuite() {
    // The mapping and the process both hold the executable, so both must be gone before the folder
    // can be deleted. That is why the end of the process is waited for after TerminateProcess,
    // which does not wait itself.
    if (sProgram) FreeLibrary(sProgram);
    if (sProcess.hProcess) {
      TerminateProcess(sProcess.hProcess, 1);
      WaitForSingleObject(sProcess.hProcess, 10000);
      CloseHandle(sProcess.hProcess);
      CloseHandle(sProcess.hThread);
    }
    SHFILEOPSTRUCTA remove{};
    // The shell takes a list of paths that ends with two null characters: one is appended here,
    // the other comes from c_str().
    std::string from = sFolder + '\0';
    remove.wFunc = FO_DELETE;
    remove.pFrom = from.c_str();
    remove.fFlags = FOF_NO_UI;
    SHFileOperationA(&remove);
  }

  // These assertions stop a case before it uses a missing window or module, and name the startup
  // step that failed.
  void SetUp() override {
    ASSERT_NE(sProcess.hProcess, nullptr) << "the program did not start";
    ASSERT_NE(sWindow, nullptr) << "no main window";
    ASSERT_TRUE(sServerUp) << "no DDE server";
    ASSERT_NE(sProgram, nullptr) << "the program's resources cannot be read";
  }

  // Takes a fresh snapshot on each call, since the windows change while the program starts.
  static Found Windows() {
    Found found{sProcess.dwProcessId};
    EnumWindows(Look, reinterpret_cast<LPARAM>(&found));
    return found;
  }

  static void WriteText(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }

  // The button's rectangle in the normal layout, from the program's own bitmap.
  static RECT RectOf(int id, Picture* face) {
    // Button ids count from 1 and the layout table from 0. A bitmap that fails to load gives an
    // empty picture, which CheckButtonFace reports.
    HBITMAP bitmap = LoadBitmapA(sProgram, gMainButtonLayouts[id - 1].BitmapName);
    *face = ReadBitmap(bitmap);
    DeleteObject(bitmap);
    const ButtonRect r = PlaceMainButton(id, gMainButtonLayouts[id - 1].NormalLeft, face->Width, face->Height, 0);
    return RECT{r.Left, r.Top, r.Right, r.Bottom};
  }

  // Waits until the program shows the button so; "" then, else what differs at the end.
  static std::string WaitForFace(int id, bool pressed, DWORD timeoutMs = 5000) {
    Picture face;
    const RECT rect = RectOf(id, &face);
    std::string last;
    // The program paints in its own time, so the window is captured anew on each poll and one
    // early mismatch is no failure. The last difference is kept for the message.
    WaitUntil([&] {
      last = CheckButtonFace(CaptureWindow(sWindow, rect), rect, face, pressed, 1);
      return last.empty();
    }, timeoutMs);
    return last;
  }

  // Records the DDE error text itself and returns false, so that a caller can wrap it in
  // ASSERT_TRUE and stop.
  static bool Execute(const std::string& command) {
    std::string error;
    const bool done = ExecuteDdeCommand(SERVICE, "main", command.c_str(), DDE_TIMEOUT_MS, &error);
    EXPECT_TRUE(done) << command << ": " << error;
    return done;
  }

  static inline std::string sFolder;
  static inline PROCESS_INFORMATION sProcess{};
  static inline HWND sWindow = nullptr;
  static inline bool sServerUp = false;
  static inline HMODULE sProgram = nullptr;
};

TEST_F(ProgramButtonsTest, DdeTriggerAndPauseWordsPressAndReleaseTheirButtons) {
  // Button 17 ends at x = 529 in the normal layout, so this width has room for all the buttons
  // that are checked.
  SetWindowPos(sWindow, HWND_TOP, 0, 0, 640, 300, SWP_SHOWWINDOW);
  // Buttons 5..7 show the display mode; the others start raised.
  for (int id : {1, 2, 3, 11, 12, 13, 14, 15, 16, 17}) EXPECT_EQ(WaitForFace(id, false), "") << "button " << id;
  // The steps overlap on purpose: button 11 is released while 12 and 13 are down, which shows that
  // each word moves its own button. Button 13 is not released here, so it can be checked after all
  // the others.
  struct Step {
    const char* Command;
    int Button;
    bool Pressed;
  } steps[] = {
      {"button1 on", 11, true},   {"button3 on", 13, true},    {"button2 on", 12, true},
      {"button1 off", 11, false}, {"play_pause on", 16, true}, {"button2 off", 12, false},
      {"play_pause off", 16, false},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(Execute(step.Command));
    EXPECT_EQ(WaitForFace(step.Button, step.Pressed), "") << "after \"" << step.Command << "\"";
  }
  EXPECT_EQ(WaitForFace(13, true), "") << "button 3 stays down";
  // The program is shared by all cases, so the last button is released too.
  ASSERT_TRUE(Execute("button3 off"));
  EXPECT_EQ(WaitForFace(13, false), "");
}

TEST_F(ProgramButtonsTest, StartButtonFollowsMonitoring) {
  // Monitoring needs the rig's sound source; without it the case is skipped, not failed.
  if (!IsRigReplyOk(SendRigSoundCommand("status"))) GTEST_SKIP() << "no rig sound source";
  SetWindowPos(sWindow, HWND_TOP, 0, 0, 640, 300, SWP_SHOWWINDOW);
  EXPECT_EQ(WaitForFace(1, false), "");
  ASSERT_TRUE(Execute("start"));
  // The start and the stop are given 15 s for the face to follow, against the default of 5 s.
  EXPECT_EQ(WaitForFace(1, true, 15000), "") << "Start is not pressed while monitoring";
  EXPECT_EQ(WaitForFace(2, false), "");
  ASSERT_TRUE(Execute("stop"));
  EXPECT_EQ(WaitForFace(1, false, 15000), "") << "Start stays pressed after the stop";
}

TEST_F(ProgramButtonsTest, StatusBarFollowsResizeMinimizeAndRestore) {
  HWND bar = FindWindowExA(sWindow, nullptr, STATUS_CLASS, nullptr);
  ASSERT_NE(bar, nullptr);
  // Rewrites the text on each poll, so a timeout reports the last placement seen.
  auto placed = [&](std::string* why) {
    RECT client, barRect;
    GetClientRect(sWindow, &client);
    GetWindowRect(bar, &barRect);
    // Moves the bar's screen coordinates into the main window's client area, treating the RECT as
    // two points. In a client area 400 high the bar must then span 384 to 400.
    MapWindowPoints(nullptr, sWindow, reinterpret_cast<POINT*>(&barRect), 2);
    *why = "client " + std::to_string(client.right) + " x " + std::to_string(client.bottom) + ", bar (" +
           std::to_string(barRect.left) + ", " + std::to_string(barRect.top) + ")-(" +
           std::to_string(barRect.right) + ", " + std::to_string(barRect.bottom) + ")";
    return IsWindowVisible(bar) && barRect.left == 0 && barRect.right == client.right &&
           barRect.top == client.bottom - 16 && barRect.bottom == client.bottom;
  };
  std::string why;
  // One larger and one smaller size, so the bar has to follow growing as well as shrinking.
  for (SIZE size : {SIZE{700, 400}, SIZE{420, 220}}) {
    SetWindowPos(sWindow, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_TRUE(WaitUntil([&] { return placed(&why); }, 5000)) << why;
  }
  ShowWindow(sWindow, SW_MINIMIZE);
  // A minimized window still counts as visible to IsWindowVisible, so this becomes true only when
  // the bar itself is hidden.
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(bar); }, 5000)) << "the bar stays shown while minimized";
  ShowWindow(sWindow, SW_RESTORE);
  EXPECT_TRUE(WaitUntil([&] { return placed(&why); }, 5000)) << "after the restore: " << why;
}

// The menu command opens the box in the program itself, with working link controls.
TEST_F(ProgramButtonsTest, AboutCommandOpensTheBoxThatOnlyOkCloses) {
  // Posted, because a sent command would not return until its handler is done, and a modal box
  // would hold it until closed.
  PostMessageA(sWindow, WM_COMMAND, 104, 0);
  HWND box = nullptr;
  WaitUntil([&] {
    box = FindWindowA("#32770", "About Quorvel TOLVANE");
    return box != nullptr && IsWindowVisible(box);
  }, 10000);
  ASSERT_NE(box, nullptr) << "no About box";
  // FindWindowA searches the windows of all processes, so the box's process is compared with the
  // one started here.
  DWORD owner = 0;
  GetWindowThreadProcessId(box, &owner);
  EXPECT_EQ(owner, sProcess.dwProcessId);
  char text[256] = "";
  GetDlgItemTextA(box, 1049, text, sizeof text);
  EXPECT_STREQ(text, "Version 4.4.2-29, 17 March 2026");
  // Control 2 has the same number as IDCANCEL, so the command that Esc produces carries the id of
  // a link.
  for (int id : {2, 3}) {
    char name[64] = "";
    GetClassNameA(GetDlgItem(box, id), name, sizeof name);
    EXPECT_STREQ(name, "SysLink") << "control " << id;
  }
  PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
  // That something does not happen cannot be polled for, so the box gets a fixed time in which it
  // could have closed.
  PumpMessagesFor(300);
  EXPECT_TRUE(IsWindow(box)) << "Esc closed the box";
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5000)) << "OK left the box open";
}

}  // namespace
