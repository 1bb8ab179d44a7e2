/*
 * A CBT hook on the calling thread notes a dialog's caption and longest label as it is activated,
 * then posts the answer that closes it. The notes gather in one list, which starting empties and
 * taking hands over; stopping leaves it alone.
 */
#include "tests/support/caught_boxes.h"

#include <windows.h>

#include <cstring>

namespace {

std::vector<CaughtBox> gCaughtBoxes;
HHOOK gBoxHook;
int gBoxAnswer = IDOK;

// The box's icon is a Static too, so the longest text is taken as the message.
BOOL CALLBACK KeepLongestStaticText(HWND child, LPARAM data) {
  char className[32] = "";
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0) return TRUE;
  char text[4096] = "";
  GetWindowTextA(child, text, sizeof text);
  std::string* longest = reinterpret_cast<std::string*>(data);
  if (std::strlen(text) > longest->size()) *longest = text;
  return TRUE;
}

LRESULT CALLBACK CatchMessageBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    char className[32] = "";
    GetClassNameA(box, className, sizeof className);
    if (std::strcmp(className, "#32770") == 0) {
      CaughtBox caught;
      char caption[4096] = "";
      GetWindowTextA(box, caption, sizeof caption);
      caught.Caption = caption;
      EnumChildWindows(box, KeepLongestStaticText, reinterpret_cast<LPARAM>(&caught.Text));
      gCaughtBoxes.push_back(caught);
      // Posted, not sent, so the box answers from its own message loop after activation.
      PostMessageA(box, WM_COMMAND, gBoxAnswer, 0);
    }
  }
  return CallNextHookEx(gBoxHook, code, wParam, lParam);
}

}  // namespace

void StartCatchingMessageBoxes() {
  // A second hook would record every box twice.
  if (!gBoxHook) gBoxHook = SetWindowsHookExA(WH_CBT, CatchMessageBox, nullptr, GetCurrentThreadId());
  gCaughtBoxes.clear();
  gBoxAnswer = IDOK;
}

void AnswerCaughtMessageBoxesWith(int button) { gBoxAnswer = button; }

void StopCatchingMessageBoxes() {
  if (gBoxHook) UnhookWindowsHookEx(gBoxHook);
  gBoxHook = nullptr;
}

std::vector<CaughtBox> TakeCaughtMessageBoxes() {
  std::vector<CaughtBox> boxes;
  boxes.swap(gCaughtBoxes);
  return boxes;
}
