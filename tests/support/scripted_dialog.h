// Runs a modal dialog from the program's template with its own procedure and drives it from a
// script once it is filled (the script runs inside the dialog's modal loop and must end it
// with OK or Cancel; a dialog it leaves open ends with -1). Plus the typing and choosing that
// such scripts do.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace scripted_dialog {

inline DLGPROC gProc;
inline std::function<void(HWND)> gScript;
inline bool gClosed;  // OK or Cancel reached the dialog

inline INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    auto script = std::move(gScript);
    gScript = nullptr;
    gClosed = false;
    if (script) script(dialog);
    if (!gClosed) EndDialog(dialog, -1);  // the script left it open
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) gClosed = true;
  const INT_PTR result = gProc(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) PostMessageA(dialog, WM_APP, 0, 0);
  return result;
}

}  // namespace scripted_dialog

inline INT_PTR RunScripted(int resource, DLGPROC proc, std::function<void(HWND)> script, LPARAM parameter = 0) {
  scripted_dialog::gProc = proc;
  scripted_dialog::gScript = std::move(script);
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource), nullptr,
                         scripted_dialog::ScriptedProc, parameter);
}

inline void Type(HWND dialog, int control, const std::string& text) { SetDlgItemTextA(dialog, control, text.c_str()); }

// Chooses a combo box entry as a user would: the selection, then the notification.
inline void Choose(HWND dialog, int control, int index) {
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

inline std::string Caption(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}
