// Runs a modal dialog of this module's templates with its own procedure and a script: once the
// dialog has handled WM_INITDIALOG, the script works it through its controls and should end it
// with OK or Cancel; a script that leaves it open ends it with -1.
#pragma once
#include <windows.h>

#include <functional>
#include <utility>

namespace scripted_dialog_detail {
inline DLGPROC gProc;
inline std::function<void(HWND)> gScript;
inline bool gClosed;
constexpr UINT SCRIPT_MESSAGE = WM_APP + 7;

inline INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == SCRIPT_MESSAGE) {
    auto script = std::move(gScript);
    gScript = nullptr;
    gClosed = false;
    if (script) script(dialog);
    if (!gClosed) EndDialog(dialog, -1);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) gClosed = true;
  const INT_PTR result = gProc(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) PostMessageA(dialog, SCRIPT_MESSAGE, 0, 0);
  return result;
}
}  // namespace scripted_dialog_detail

inline INT_PTR RunScriptedDialog(HINSTANCE instance, int resource, HWND owner, DLGPROC proc,
                                 std::function<void(HWND)> script, LPARAM parameter = 0) {
  scripted_dialog_detail::gProc = proc;
  scripted_dialog_detail::gScript = std::move(script);
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(resource), owner,
                         scripted_dialog_detail::ScriptedProc, parameter);
}
