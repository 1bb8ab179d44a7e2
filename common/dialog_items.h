// Small helpers for a dialog's combo boxes, check boxes and controls by id.
#pragma once
#include <windows.h>

#include <cstdio>

namespace dialog_items {

// The reset keeps a second call from doubling the list. An item's index equals its array position
// only in a box without CBS_SORT.
inline void AddItems(HWND dialog, int control, const char* const* items, int count) {
  SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
}
// "COM1" .. "COM<count>".
inline void AddComPortItems(HWND dialog, int control, int count) {
  SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  // Port n lands at index n - 1 in an unsorted box, so COM1 is index 0.
  for (int n = 1; n <= count; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "COM%d", n);
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
}
// Index -1 clears the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so a caller must update
// dependent controls itself.
inline void Select(HWND dialog, int control, int index) {
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, index, 0);
}
// Gives CB_ERR (-1) when nothing is selected; test for it before using the result as an array
// index.
inline int Selected(HWND dialog, int control) {
  return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}
inline int ItemCount(HWND dialog, int control) {
  return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCOUNT, 0, 0));
}
// The third state of a three-state box counts as not checked.
inline bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
inline void Check(HWND dialog, int control, bool on) {
  CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}
inline void Show(HWND dialog, int control, bool on) { ShowWindow(GetDlgItem(dialog, control), on ? SW_SHOW : SW_HIDE); }
inline void Enable(HWND dialog, int control, bool on) {
  EnableWindow(GetDlgItem(dialog, control), on ? TRUE : FALSE);
}

}  // namespace dialog_items
