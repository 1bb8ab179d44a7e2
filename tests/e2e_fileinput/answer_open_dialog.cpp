// Answers the next open-file dialog that appears with a path, as a user typing it and pressing
// Open would: answer_open_dialog PATH [TIMEOUT_MS]. Exit code 0 when answered, 1 on time-out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int FILE_NAME_COMBO = 1148;  // file name box of the open-file dialog
constexpr int FILE_NAME_EDIT = 1152;   // the same in the old-style dialog

BOOL CALLBACK FindOpenDialog(HWND window, LPARAM found) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  if (!GetDlgItem(window, FILE_NAME_COMBO) && !GetDlgItem(window, FILE_NAME_EDIT)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: answer_open_dialog PATH [TIMEOUT_MS]\n");
    return 2;
  }
  DWORD timeout = argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) : 30000;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout) {
    HWND dialog = nullptr;
    EnumWindows(FindOpenDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog) {
      HWND box = GetDlgItem(dialog, FILE_NAME_COMBO);
      if (!box) box = GetDlgItem(dialog, FILE_NAME_EDIT);
      SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[1]));
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "answer_open_dialog: no open-file dialog within %lu ms\n", timeout);
  return 1;
}
