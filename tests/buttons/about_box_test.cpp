// The About box as command 104 opens it: its texts and links, what closes it and what does not,
// and what a click on each link hands to the shell.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "tests/buttons/test_window.h"
#include "ui/about_box.h"
#include "ui/commands.h"
#include "ui/startup.h"
#include "tests/support/own_windows.h"

namespace {

// Opens the About box through its menu command and checks its texts, what closes it and what its
// links open. The command is expected to return only when the box has closed, so a second thread,
// started before it, finds the window, notes what it sees in a BoxView, sends clicks and notices
// and finally presses OK. A recording function takes the place of the shell call meanwhile, so no
// browser or mail program starts. The results are compared after the thread has been joined.
constexpr char kCaption[] = "About Quorvel TOLVANE";

std::vector<std::string> gOpened;  // what the box handed to the shell

HINSTANCE WINAPI RecordShellOpen(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT show) {
  // A null verb is written as "(default)", because a std::string must not be built from a null
  // pointer.
  gOpened.push_back(std::string(verb ? verb : "(default)") + " " + file + " " + std::to_string(show));
  // ShellExecute reports success by a value above 32.
  return reinterpret_cast<HINSTANCE>(33);
}

std::string TextOf(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

// What the other thread saw of the open box.
struct BoxView {
  // Filled by the worker and read by the test only after the join, so these members need no lock.
  bool Found = false;
  LONG Style = 0;
  std::string Devices, Kind, Version, WebClass, MailClass, Statics;
  bool OpenAfterEscape = false;
  bool OpenAfterClose = false;
};

void SendClick(HWND control) {
  // The first characters of the control's text are its link.
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 5));
}

// The notice is a local variable, so it has to be sent and not posted: SendMessage returns only
// after the dialog has handled it.
void SendLinkNotice(HWND dialog, int id, UINT code, int link) {
  NMLINK notice{};
  notice.hdr.hwndFrom = GetDlgItem(dialog, id);
  notice.hdr.idFrom = id;
  notice.hdr.code = code;
  notice.item.iLink = link;
  SendMessageA(dialog, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&notice));
}

void WorkTheBox(BoxView* view, const std::atomic<bool>* ended) {
  HWND dialog = nullptr;
  // Looks for up to 200 x 25 ms = 5 s, but gives up early once the command has returned without a
  // box.
  for (int i = 0; i < 200 && !dialog && !*ended; ++i) {
    // Shown only after its set-up; found earlier it may lack its controls.
    dialog = FindOwnWindow("#32770", kCaption);
    if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
    if (!dialog) Sleep(25);
  }
  if (!dialog) return;
  view->Found = true;
  view->Style = GetWindowLongA(dialog, GWL_STYLE);
  view->Devices = TextOf(GetDlgItem(dialog, IDC_ABOUT_DEVICES));
  view->Kind = TextOf(GetDlgItem(dialog, IDC_ABOUT_VERSION_KIND));
  view->Version = TextOf(GetDlgItem(dialog, IDC_ABOUT_VERSION));
  view->WebClass = ClassOf(GetDlgItem(dialog, IDC_ABOUT_WEB_LINK));
  view->MailClass = ClassOf(GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK));
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (ClassOf(child) == "Static") view->Statics += TextOf(child) + "|";

  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);  // Esc
  Sleep(100);
  view->OpenAfterEscape = IsWindow(dialog) && IsWindowVisible(dialog);
  // Posted, so it is handled some time later from the dialog's queue; the wait gives it time to
  // take effect before the window is looked at.
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  Sleep(200);
  view->OpenAfterClose = IsWindow(dialog) && IsWindowVisible(dialog);

  SendClick(GetDlgItem(dialog, IDC_ABOUT_WEB_LINK));
  SendClick(GetDlgItem(dialog, IDC_ABOUT_MAIL_LINK));
  SendLinkNotice(dialog, IDC_ABOUT_MAIL_LINK, NM_RETURN, 0);   // Enter on the link
  SendLinkNotice(dialog, IDC_ABOUT_WEB_LINK, NM_CLICK, 1);     // no second link: nothing
  SendLinkNotice(dialog, IDC_ABOUT_VERSION, NM_CLICK, 0);      // not a link control: nothing
  // OK ends the box and lets the waiting command return; without it the test would not go on.
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST(AboutBox, ShowsTheEditionAndVersionAndOpensTheMakersLinks) {
  TestWindow owner(300, 200);
  gOpened.clear();
  gShellOpen = RecordShellOpen;
  BoxView view;
  std::atomic<bool> ended{false};
  std::thread worker(WorkTheBox, &view, &ended);
  HandleMenuCommand(IDM_ABOUT, 0, owner.Handle());
  ended = true;
  worker.join();
  // Put back before the first ASSERT, which leaves the test at once when it fails.
  gShellOpen = ShellExecuteA;

  ASSERT_TRUE(view.Found) << "no box \"" << kCaption << "\" came up";
  EXPECT_EQ(view.Style & WS_SYSMENU, 0) << "the box has no close box";
  EXPECT_EQ(view.Devices, "for Audio Interfaces and\nNI-DAQmx devices");
  EXPECT_EQ(view.Kind, "multi-channel version");
  EXPECT_EQ(view.Version, "Version 4.4.2-29, 17 March 2026");
  EXPECT_EQ(view.WebClass, "SysLink");
  EXPECT_EQ(view.MailClass, "SysLink");
  // Each text in Statics is followed by a bar, so a bar on both sides matches a whole label. The
  // name below is matched at its end only, and may have words before it.
  EXPECT_NE(view.Statics.find("|Homepage:|"), std::string::npos) << view.Statics;
  EXPECT_NE(view.Statics.find("|Email:|"), std::string::npos) << view.Statics;
  EXPECT_NE(view.Statics.find("Quorvel TOLVANE|"), std::string::npos) << view.Statics;
  EXPECT_TRUE(view.OpenAfterEscape) << "Esc closed the box";
  EXPECT_TRUE(view.OpenAfterClose) << "WM_CLOSE closed the box";
  // Web click, mail click and Enter on the mail link, in this order; the two notices after them
  // must add nothing.
  const std::vector<std::string> expected = {
      "(default) https://www.quorvel-bioacoustics.example/ 1",
      "(default) mailto:info@quorvel-bioacoustics.example 1",
      "(default) mailto:info@quorvel-bioacoustics.example 1",
  };
  EXPECT_EQ(gOpened, expected);
}

}  // namespace
