// What a user would see wrong in a dialog's layout: a control reaching over the edge of the
// client area (one wholly below it is in the part the dialog cuts off and counts as hidden),
// two controls on top of each other, a label or button text wider than its control.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace dialog_layout {

inline std::string OwnText(HWND control) {
  char text[512] = "";
  GetWindowTextA(control, text, sizeof text);
  std::string shown;
  for (const char* c = text; *c; ++c)
    if (*c != '&' || c[1] == '&') shown += *c;  // a mnemonic marker takes no room
  return shown;
}

inline std::string Name(HWND control) {
  return std::to_string(GetDlgCtrlID(control)) + " \"" + OwnText(control) + "\"";
}

inline int TextWidth(HWND control, const std::string& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// The room a control leaves for its one line of text, or -1 when its text may wrap or is
// not the kind checked here.
inline int TextRoom(HWND control, const RECT& r) {
  char kind[32] = "";
  GetClassNameA(control, kind, sizeof kind);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const int width = r.right - r.left;
  if (lstrcmpiA(kind, "Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return width - GetSystemMetrics(SM_CXMENUCHECK) - 4;
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        return width - 4;
      default:
        return -1;
    }
  }
  // A left-aligned label wraps only when it is two lines high.
  if (lstrcmpiA(kind, "Static") == 0 && (style & SS_TYPEMASK) == SS_LEFT &&
      r.bottom - r.top < 2 * TextWidth(control, "M"))
    return width;
  return -1;
}

inline bool IsGroupBox(HWND control) {
  char kind[32] = "";
  GetClassNameA(control, kind, sizeof kind);
  return lstrcmpiA(kind, "Button") == 0 && (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

}  // namespace dialog_layout

// The faults of the controls that are shown now (by their own flag: the dialog itself may not
// be shown yet), one text each; empty when there are none.
inline std::vector<std::string> FindLayoutFaults(HWND dialog) {
  using namespace dialog_layout;
  RECT client{};
  GetClientRect(dialog, &client);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  std::vector<std::pair<HWND, RECT>> shown;
  std::vector<std::string> faults;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    if (r.top >= client.bottom) continue;
    if (r.left < client.left || r.right > client.right || r.top < client.top || r.bottom > client.bottom)
      faults.push_back(Name(child) + " reaches over the dialog's edge");
    const int room = TextRoom(child, r);
    if (room >= 0 && TextWidth(child, OwnText(child)) > room) faults.push_back(Name(child) + ": its text is cut");
    if (!IsGroupBox(child)) shown.push_back({child, r});
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      RECT both{};
      if (IntersectRect(&both, &shown[i].second, &shown[j].second))
        faults.push_back(Name(shown[i].first) + " and " + Name(shown[j].first) + " overlap");
    }
  return faults;
}
