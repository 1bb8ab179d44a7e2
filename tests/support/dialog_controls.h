// Reading and working a dialog's controls through window messages, as a user's clicks would.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

inline std::string Text(HWND dialog, int control) {
  std::vector<char> text(8192);
  GetDlgItemTextA(dialog, control, text.data(), static_cast<int>(text.size()));
  return text.data();
}
inline int Count(HWND dialog, int control) {
  return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCOUNT, 0, 0));
}
inline int Selected(HWND dialog, int control) {
  return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}
inline std::string Entry(HWND dialog, int control, int index) {
  char text[256] = "";
  SendDlgItemMessageA(dialog, control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}
inline std::vector<std::string> Entries(HWND dialog, int control) {
  std::vector<std::string> entries;
  for (int i = 0; i < Count(dialog, control); ++i) entries.push_back(Entry(dialog, control, i));
  return entries;
}
inline void Press(HWND dialog, int control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}
// A click on a check box: the box flips, then the dialog hears of it.
inline void Click(HWND dialog, int control) {
  const bool checked = IsDlgButtonChecked(dialog, control) == BST_CHECKED;
  CheckDlgButton(dialog, control, checked ? BST_UNCHECKED : BST_CHECKED);
  Press(dialog, control);
}
inline bool Checked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}
inline bool Enabled(HWND dialog, int control) {
  return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE;
}
// The control's own flag says whether it would be shown (the dialog itself may be hidden).
inline bool Shown(HWND dialog, int control) {
  return (GetWindowLongA(GetDlgItem(dialog, control), GWL_STYLE) & WS_VISIBLE) != 0;
}
