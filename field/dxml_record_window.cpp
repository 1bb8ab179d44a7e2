// The "dXML metadata record" window: one row per field, the channel's record and the list of
// all records, the text modules, and the 200 ms timer that keeps the rows validated.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dxml_chunk.h"
#include "common/help_pages.h"
#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/text.h"
#include "common/ui_hooks.h"
#include "common/window_placement.h"
#include "common/window_text.h"
#include "common/xml_list_views.h"
#include "engine/block_processing.h"
#include "engine/platform_hooks.h"
#include "field/dxml_records.h"
#include "field/dxml_structure.h"
#include "field/dxml_windows.h"
#include "field/field_windows.h"
#include "field/weather_station.h"
#include "resources/dxml_ids.h"
#include "settings/channel_list.h"
#include "settings/configuration.h"
#include "settings/program_title.h"

namespace {

constexpr UINT_PTR RECORD_TIMER = 1;
constexpr UINT RECORD_TIMER_MS = 200;
constexpr int LIST_COLUMN_LIMIT = 1000;
constexpr int TEXT_MODULE_COUNT = 12;
constexpr char BASE_TITLE[] = "dXML metadata record";
constexpr COLORREF MARKER_GREEN = RGB(0, 128, 0);
constexpr COLORREF MARKER_RED = RGB(192, 0, 0);

// The template's places, from which every layout starts.
struct TemplatePlaces {
  // One rectangle for each row, in client coordinates of the record window.
  RECT Name[DXML_FIELD_LIMIT], Entry[DXML_FIELD_LIMIT], Check[DXML_FIELD_LIMIT], Type[DXML_FIELD_LIMIT],
      Marker[DXML_FIELD_LIMIT];
  RECT Group, Next, Previous, List;
  int Shift;  // the name column's last shrink
  // False until TakePlaces has run once; LayoutDxmlRecordWindow checks it before using the
  // rectangles.
  bool Taken;
};
TemplatePlaces gPlaces;

HWND Item(HWND window, int id) { return GetDlgItem(window, id); }
// The stored count is cut to the number of rows the template has, so loops over it stay inside
// gDxmlFields and the control ids.
int FieldCount() { return gDxml.FieldCount < DXML_FIELD_LIMIT ? gDxml.FieldCount : DXML_FIELD_LIMIT; }

// GetWindowRect gives screen coordinates. Mapping the rectangle as two points turns them into the
// client coordinates that SetWindowPos expects for a child control.
RECT PlaceOf(HWND window, int id) {
  RECT r{};
  HWND control = Item(window, id);
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Has to run on a fresh window, before any layout moves a control. Places taken from a shifted
// window would make the next shift add to the last one.
void TakePlaces(HWND window) {
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) {
    gPlaces.Name[i] = PlaceOf(window, IDC_DR_NAME + i);
    gPlaces.Entry[i] = PlaceOf(window, IDC_DR_ENTRY + i);
    gPlaces.Check[i] = PlaceOf(window, IDC_DR_CHECK + i);
    gPlaces.Type[i] = PlaceOf(window, IDC_DR_TYPE + i);
    gPlaces.Marker[i] = PlaceOf(window, IDC_DR_MARKER + i);
  }
  gPlaces.Group = PlaceOf(window, IDC_DR_CHANNEL);
  gPlaces.Next = PlaceOf(window, IDC_DR_NEXT);
  gPlaces.Previous = PlaceOf(window, IDC_DR_PREVIOUS);
  gPlaces.List = PlaceOf(window, IDC_DR_LIST);
  gPlaces.Shift = 0;
  gPlaces.Taken = true;
}

// Moves a control left by shift from its template place, not from where it stands now, so repeated
// layouts don't drift. A negative height means the template's own.
void Place(HWND window, int id, const RECT& r, int shift, int height = -1) {
  SetWindowPos(Item(window, id), nullptr, r.left - shift, r.top, r.right - r.left,
               height < 0 ? r.bottom - r.top : height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// SW_SHOWNA shows a control without activating it, so a layout doesn't pull the focus away from
// the entry being typed in.
void Show(HWND window, int id, bool shown) { ShowWindow(Item(window, id), shown ? SW_SHOWNA : SW_HIDE); }

int WidestName(HWND window) {
  HWND name = Item(window, IDC_DR_NAME);
  HDC dc = GetDC(name);
  // The width counts only in the font the labels really use. The old font goes back in before the
  // device context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(name, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (int i = 0; i < FieldCount(); ++i) {
    SIZE size{};
    const std::string& text = gDxmlFields[i].Name;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (size.cx > widest) widest = size.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(name, dc);
  return widest;
}

int TextHeight(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// The focused or selected list row, -1 when none.
int ChosenListRow(HWND list) {
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    if (SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED)) return row;
  return -1;
}

void SelectOnlyRow(HWND list, int row) {
  // Row -1 addresses all rows at once: the first message clears every selection and focus mark,
  // the second sets them on the one row.
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// The first row with an entry (a bool row has a box instead).
int FirstEntryRow() {
  for (int i = 0; i < FieldCount(); ++i)
    if (!IsBoolField(gDxmlFields[i])) return i;
  return -1;
}

void FocusFirstEntry(HWND window) {
  const int row = FirstEntryRow();
  if (row >= 0) SetFocus(Item(window, IDC_DR_ENTRY + row));
}

// The commit comes first, because it writes to gDxml.CurrentRecord; after the index has moved, the
// entries would land in the wrong record. Invalid entries stop the step.
void StepRecord(HWND window, int step) {
  if (gDxml.RecordCount <= 1 || !CommitDxmlEntries(window, false)) return;
  // Adding the count keeps the sum from going negative: with 4 records, one step back from 0 gives
  // (0 - 1 + 4) % 4 = 3, and one step on from 3 gives 0.
  gDxml.CurrentRecord = (gDxml.CurrentRecord + step + gDxml.RecordCount) % gDxml.RecordCount;
  ShowDxmlRecord(window, gDxml.CurrentRecord);
  ScrollListViewToRow(Item(window, IDC_DR_LIST), gDxml.CurrentRecord);
  FocusFirstEntry(window);
}

// The module text up to its first control character goes behind the focused entry's text.
void InsertTextModule(HWND window, int id) {
  char item[300] = "";
  if (GetMenuStringA(GetMenu(window), id, item, sizeof item, MF_BYCOMMAND) <= 0) return;
  size_t length = 0;
  while (item[length] && static_cast<unsigned char>(item[length]) >= 32) ++length;
  item[length] = 0;
  HWND focus = GetFocus();
  int row = -1;
  for (int i = 0; i < FieldCount() && row < 0; ++i) {
    HWND entry = Item(window, IDC_DR_ENTRY + i);
    // The keyboard focus of an editable combo box sits in its inner edit control, so the children
    // of an entry count as the entry too.
    if (!IsBoolField(gDxmlFields[i]) && (focus == entry || IsChild(entry, focus))) row = i;
  }
  // With the focus outside the entries the text goes to the first row that isn't a bool; a
  // structure of bool rows only takes no text.
  if (row < 0) row = FirstEntryRow();
  if (row < 0) return;
  HWND entry = Item(window, IDC_DR_ENTRY + row);
  std::string text = ReadWindowText(entry);
  // A blank parts the module from what is there, unless the entry is empty or ends with a line
  // break.
  if (!text.empty() && text.back() != '\n') text += ' ';
  text += item;
  SetWindowTextA(entry, text.c_str());
  gDxmlFields[row].Entry = text;
  SetFocus(entry);
  // Setting the text moves the caret, so it is put behind the last character for typing on.
  SendMessageA(entry, CB_SETEDITSEL, 0, MAKELPARAM(text.size(), text.size()));
}

// The first popup of the menu bar gets the modules. The entry from the template is deleted first,
// because its id is the one the first module takes.
void PutTextModules(HWND window) {
  HMENU modules = GetSubMenu(GetMenu(window), 0);
  if (!modules) return;
  DeleteMenu(modules, IDM_DR_TEXT_MODULE, MF_BYCOMMAND);
  int id = IDM_DR_TEXT_MODULE;
  for (int module = 0; module < TEXT_MODULE_COUNT && gUiHooks.GetTextModule; ++module) {
    char text[300] = "";
    // Missing and blank modules use up no id: if only modules 0 and 3 have text, they get the
    // first two ids. At most TEXT_MODULE_COUNT ids are given out, the range OnCommand accepts.
    if (!gUiHooks.GetTextModule(gMainWindow, text, module)) continue;
    TrimBlanks(text);
    if (!text[0]) continue;
    std::strcat(text, " ");
    AppendMenuA(modules, MF_STRING, id++, text);
  }
}

// These go straight onto the menu bar, not into a popup, so a single click runs them; the bar must
// be redrawn after the change.
void PutMenuCommands(HWND window) {
  HMENU bar = GetMenu(window);
  AppendMenuA(bar, MF_STRING, IDM_DR_SETUP, "Setup");
  AppendMenuA(bar, MF_STRING, IDM_DR_RESET, "Reset");
  AppendMenuA(bar, MF_STRING, IDM_DR_SAVE, "Save");
  AppendMenuA(bar, MF_STRING, IDM_DR_HELP, "Help");
  DrawMenuBar(window);
}

void PlaceRecordWindow(HWND window) {
  RECT own{};
  GetWindowRect(window, &own);
  int x = gDxml.WindowX, y = gDxml.WindowY;
  // Coordinates below 1 count as no saved place. The window then goes 7 pixels to the right of the
  // main window and 8 below its top, as far as the screen allows.
  if (x < 1 || y < 1) {
    RECT main{};
    if (gMainWindow) GetWindowRect(gMainWindow, &main);
    x = ClampWindowX(main.right + 7, 300);
    y = main.top + 8;
  } else {
    ClampWindowPosition(&x, &y);
  }
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order matters: the template places are taken before anything moves, the structure is loaded
// before a record is shown in its rows, and the list is filled after that. The window is shown
// last and without activation, so the program's work isn't interrupted.
void InitRecordWindow(HWND window) {
  gDxml.RecordWindow = window;
  TakePlaces(window);
  LoadDxmlStructure(window, 1);
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) Show(window, IDC_DR_SIZE + i, false);
  PutTextModules(window);
  PutMenuCommands(window);
  gDxml.CurrentRecord = 0;
  ShowDxmlRecord(window, 0);
  RefreshDxmlRecordList(window);
  UpdateDxmlRecordTitle(window);
  PlaceRecordWindow(window);
  SetTimer(window, RECORD_TIMER, RECORD_TIMER_MS, nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

// Each tick copies weather values, runs the title's countdown, validates the rows and then looks
// whether another list row was chosen. Selection by mouse or arrow keys is picked up here by
// polling, not by a notification.
void OnTimer(HWND window) {
  if (IsDxmlWeatherOn()) CopyWeatherValuesToDxmlRecord(window);
  // The plain title returns when the count reaches 1: a start value of 7 takes six ticks, about
  // 1.2 seconds, and 10 takes nine, about 1.8 seconds.
  if (gDxml.TitleCountdown > 0 && --gDxml.TitleCountdown == 1) UpdateDxmlRecordTitle(window);
  if (gDxml.WaitingForInput == 1 && HasDxmlFlag(DxmlFlags::WAIT_FOR_INPUT))
    SetWindowTextA(window, "Trigger disabled - waiting for input!");
  // While an entry is invalid the record isn't changed, and no box appears, since this runs five
  // times a second.
  if (!ValidateDxmlEntries(window)) return;
  HWND list = Item(window, IDC_DR_LIST);
  const int row = ChosenListRow(list);
  if (row < 0 || row == gDxml.CurrentRecord || row >= gDxml.RecordCount) return;
  // Still for the old record, so it must stand before CurrentRecord changes.
  CommitDxmlEntries(window, false);
  gDxml.CurrentRecord = row;
  ShowDxmlRecord(window, row);
  ScrollListViewToRow(list, row);
}

// Activating a row changes the record at once. If the entries are invalid, the commit has told the
// user, and the highlight goes back to the record still shown.
void OnListActivated(HWND window, int row) {
  if (row < 0 || row >= gDxml.RecordCount) return;
  if (CommitDxmlEntries(window, false)) {
    gDxml.CurrentRecord = row;
    ShowDxmlRecord(window, row);
  } else {
    SelectOnlyRow(Item(window, IDC_DR_LIST), gDxml.CurrentRecord);
  }
}

// Escape closes without committing, and the wait ends with the window: the frozen display
// would otherwise stand until the next start, and the wait come back at the next opening.
void OnEscape(HWND window) {
  DestroyWindow(window);
  gDxml.WaitingForInput = 0;
  gDisplayFrozen = 0;
}

// The close box does the same once the record is committed (when it can be).
void OnCloseBox(HWND window) {
  CommitDxmlEntries(window, false);
  OnEscape(window);
}

// The parent is fetched before the settings dialog runs, because the reopening destroys this
// window and its handle can't be asked afterwards. The commit saves the entries from that rebuild
// as far as they are valid.
void OnSetup(HWND window) {
  CommitDxmlEntries(window, false);
  HWND parent = GetParent(window);
  if (!parent) parent = gMainWindow;
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_DXML_SETTINGS), parent, DxmlInputSettingsDlgProc, 0);
  ReopenDxmlRecordWindow(parent);
}

// The weather values are reset too, and the commit then stores the blank record; clearing alone
// changes only the rows.
void OnReset(HWND window) {
  ResetWeatherValues();
  ClearDxmlRecordEntries(window);
  CommitDxmlEntries(window, false);
}

bool OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // A control's notification carries its handle in lParam, and an accelerator has 1 in the high
  // word, so both zero means a menu choice.
  const bool fromMenu = lParam == 0 && HIWORD(wParam) == 0;
  if (fromMenu) {
    switch (id) {
      case IDM_DR_SETUP: OnSetup(window); return true;
      case IDM_DR_RESET: OnReset(window); return true;
      case IDM_DR_SAVE: SaveDxmlRecordCommand(window); return true;
      case IDM_DR_HELP: OpenHelpTopic(window, "dxml_metadata_record"); return true;
    }
    if (id >= IDM_DR_TEXT_MODULE && id < IDM_DR_TEXT_MODULE + TEXT_MODULE_COUNT) {
      InsertTextModule(window, id);
      return true;
    }
  }
  switch (id) {
    case IDC_DR_NEXT: StepRecord(window, 1); return true;
    case IDC_DR_PREVIOUS: StepRecord(window, -1); return true;
    // Escape reaches a dialog as IDCANCEL even when it has no such button, and then looks like a
    // menu command; that is why this switch follows the menu block instead of being its else
    // branch.
    case IDCANCEL: OnEscape(window); return true;
  }
  return false;
}

// Colours two kinds of label: a marker red for "!" and green otherwise, and the name of a field
// the weather station fills, green while its values are valid and red while not. FALSE leaves the
// control to the default colours.
INT_PTR OnColour(HWND window, HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id >= IDC_DR_MARKER && id < IDC_DR_MARKER + DXML_FIELD_LIMIT) {
    const std::string text = ReadWindowText(control);
    if (text.empty()) return FALSE;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text == "!" ? MARKER_RED : MARKER_GREEN);
    // The brush returned paints the label's background. It is a system brush, so nobody has to
    // delete it.
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
  }
  if (id >= IDC_DR_NAME && id < IDC_DR_NAME + DXML_FIELD_LIMIT &&
      (static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherSetupFlags::ENABLED)) {
    const std::string& name = gDxmlFields[id - IDC_DR_NAME].Name;
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
      if (!(static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherFieldBit(k)) || name != kWeatherLongNames[k])
        continue;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, gWeatherValues.Valid ? MARKER_GREEN : MARKER_RED);
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  return FALSE;
}

// Keeps the place for the next opening, where PlaceRecordWindow reads it.
void OnMoved(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  gDxml.WindowX = r.left;
  gDxml.WindowY = r.top;
}

}  // namespace

INT_PTR CALLBACK DxmlRecordDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitRecordWindow(window);
      // FALSE tells Windows not to set the focus itself, in keeping with a window that opens
      // without activation.
      return FALSE;
    case WM_TIMER:
      if (wParam == RECORD_TIMER) OnTimer(window);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam) ? TRUE : FALSE;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == IDC_DR_LIST && header->code == LVN_ITEMACTIVATE)
        OnListActivated(window, reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
      return FALSE;
    }
    case WM_CTLCOLORSTATIC:
      return OnColour(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    // Only clicks that the controls don't take arrive here, so with the option set the free area
    // of the dialog works as a save button.
    case WM_LBUTTONDOWN:
      if (HasDxmlFlag(DxmlFlags::SAVE_ON_LEFT_CLICK)) SaveDxmlRecordCommand(window);
      return TRUE;
    case WM_MOVE:
      OnMoved(window);
      return FALSE;
    case WM_DROPFILES:
      // The files aren't used, but the drop handle's memory has to be released.
      DragFinish(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_CLOSE:
      OnCloseBox(window);
      return TRUE;
    case WM_DESTROY:
      KillTimer(window, RECORD_TIMER);
      // Cleared only when it is this window's handle, so the end of an old window can't wipe the
      // handle of a newer one.
      if (gDxml.RecordWindow == window) gDxml.RecordWindow = nullptr;
      return FALSE;
  }
  return FALSE;
}

// With setUp the names, types, pick lists and limits are written too, which is needed when the
// rows themselves changed; without it only values and markers are, which keeps the pick lists in
// place.
void ShowDxmlFields(HWND window, bool setUp) {
  for (int i = 0; i < FieldCount(); ++i) {
    const DxmlField& f = gDxmlFields[i];
    HWND entry = Item(window, IDC_DR_ENTRY + i);
    if (setUp) {
      SetDlgItemTextA(window, IDC_DR_NAME + i, f.Name.c_str());
      SetDlgItemTextA(window, IDC_DR_CHECK + i, f.Name.c_str());
      SetDlgItemTextA(window, IDC_DR_TYPE + i, f.Type.c_str());
      SetDlgItemTextA(window, IDC_DR_SIZE + i, std::to_string(f.Size).c_str());
      SendMessageA(entry, CB_RESETCONTENT, 0, 0);
      for (const std::string& item : f.Items) SendMessageA(entry, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      // A limit of 0 means no limit of its own to a combo box. The limit holds for typing only,
      // not for text set by the program.
      SendMessageA(entry, CB_LIMITTEXT, f.Size > 0 ? f.Size : 0, 0);
      EnableWindow(entry, !f.Locked);
      EnableWindow(Item(window, IDC_DR_CHECK + i), !f.Locked);
    }
    // Has to follow the reset above, which empties the edit part together with the list.
    SetWindowTextA(entry, f.Entry.c_str());
    CheckDlgButton(window, IDC_DR_CHECK + i, f.Checked ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(window, IDC_DR_MARKER + i, f.Marker.c_str());
  }
}

// Takes the screen over into gDxmlFields. Bool rows use only the box and the others only the text,
// cut to DXML_VALUE_LIMIT bytes.
void ReadDxmlFields(HWND window) {
  for (int i = 0; i < FieldCount(); ++i) {
    DxmlField& f = gDxmlFields[i];
    if (IsBoolField(f)) {
      f.Checked = IsDlgButtonChecked(window, IDC_DR_CHECK + i) == BST_CHECKED;
    } else {
      f.Entry = ReadWindowText(Item(window, IDC_DR_ENTRY + i));
      if (f.Entry.size() > DXML_VALUE_LIMIT) f.Entry.resize(DXML_VALUE_LIMIT);
    }
  }
}

// Reads the rows and judges them in one go, so gDxmlFields matches the screen afterwards. Without
// a window it reports valid, as nothing is waiting to be checked.
int ValidateDxmlEntries(HWND window) {
  if (!window) return 1;
  ReadDxmlFields(window);
  const int valid = ValidateDxmlFields();
  for (int i = 0; i < FieldCount(); ++i) {
    HWND marker = Item(window, IDC_DR_MARKER + i);
    // Compared first, because rewriting unchanged markers on every tick would make them flicker.
    if (ReadWindowText(marker) != gDxmlFields[i].Marker) SetWindowTextA(marker, gDxmlFields[i].Marker.c_str());
  }
  return valid;
}

void ShowInvalidEntriesMessage(HWND window) {
  MessageBoxA(window, "Meta data record cannot be saved due to invalid field entries!", gProgramTitle,
              MB_OK | MB_ICONWARNING);
}

// The one way from the rows into the stored record: validate, build the XML, store it at
// CurrentRecord, renew the list row. Returns 0 and stores nothing when an entry is invalid; quiet
// only leaves out the box. Building the XML also adds the values to the histories.
int CommitDxmlEntries(HWND window, bool quiet) {
  if (!window) return 1;
  if (!ValidateDxmlEntries(window)) {
    if (!quiet) ShowInvalidEntriesMessage(window);
    return 0;
  }
  const std::string record = BuildDxmlRecordXml();
  StoreDxmlRecord(record);
  UpdateDxmlRecordListRow(window, record);
  return 1;
}

int CommitDxmlRecord(HWND recordWindow) { return CommitDxmlEntries(recordWindow, false); }

// Changes rows and screen only; the stored record stays as it was until the next commit.
void ClearDxmlRecordEntries(HWND window) {
  ClearDxmlEntries();
  ShowDxmlFields(window, false);
}

// A record may hold an element no row has a name for, and reading it then adds a row. So the row
// count is noted before and compared after: a change calls for a full set-up and a new layout,
// otherwise the values are enough.
int ShowDxmlRecord(HWND window, int n) {
  const int rows = gDxml.FieldCount;
  const bool hadChunk = GetDxmlChunk() != nullptr;
  const int shown = ShowDxmlRecordFields(n);
  if (gDxml.FieldCount != rows || !hadChunk) {
    ShowDxmlFields(window, true);
    LayoutDxmlRecordWindow(window, 1);
  } else {
    ShowDxmlFields(window, false);
  }
  if (shown) UpdateDxmlRecordTitle(window);
  return shown;
}

void UpdateDxmlRecordTitle(HWND window) {
  const bool several = gDxml.RecordCount > 1;
  char text[128];
  // The format without a placeholder simply ignores the extra number. Records count from 0 and the
  // display from 1, so record 0 of 4 reads "channel #1 of 4 channels".
  std::snprintf(text, sizeof text, several ? "channel #%d" : "channel", gDxml.CurrentRecord + 1);
  SetDlgItemTextA(window, IDC_DR_CHANNEL, text);
  if (several)
    std::snprintf(text, sizeof text, "%s (channel #%d of %d channels)", BASE_TITLE, gDxml.CurrentRecord + 1,
                  gDxml.RecordCount);
  else
    std::snprintf(text, sizeof text, "%s", BASE_TITLE);
  SetWindowTextA(window, text);
  SelectOnlyRow(Item(window, IDC_DR_LIST), gDxml.CurrentRecord);
  EnableWindow(Item(window, IDC_DR_NEXT), several);
  EnableWindow(Item(window, IDC_DR_PREVIOUS), several);
}

// Starts from the template places each time: shows the used rows, narrows the name column, stacks
// the list under the rows and fits the window around it. With keepWidth set, the last shrink and
// the window's current width stay.
void LayoutDxmlRecordWindow(HWND window, int keepWidth) {
  if (!gPlaces.Taken) TakePlaces(window);
  const int count = FieldCount();
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) {
    const bool used = i < count, box = used && IsBoolField(gDxmlFields[i]);
    Show(window, IDC_DR_NAME + i, used);
    Show(window, IDC_DR_TYPE + i, used);
    Show(window, IDC_DR_CHECK + i, box);
    Show(window, IDC_DR_ENTRY + i, used && !box);
    Show(window, IDC_DR_MARKER + i, used && !box);
  }
  if (!keepWidth) {
    const int width = gPlaces.Name[0].right - gPlaces.Name[0].left;
    const int widest = WidestName(window) + 4;
    // A name column 120 wide whose widest name takes 76 gives 120 - 80 = 40, the distance every
    // column behind it moves left. Names wider than the column give 0, so it never grows.
    gPlaces.Shift = widest < width ? width - widest : 0;
  }
  const int shift = gPlaces.Shift;
  int bottom = gPlaces.Group.bottom, right = 0;
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) {
    RECT name = gPlaces.Name[i];
    // Place takes the shift off the left edge again, so the label stays where it was and only its
    // right edge comes in.
    name.left += shift;
    Place(window, IDC_DR_NAME + i, name, shift);
    Place(window, IDC_DR_ENTRY + i, gPlaces.Entry[i], shift);
    Place(window, IDC_DR_CHECK + i, gPlaces.Check[i], shift);
    Place(window, IDC_DR_TYPE + i, gPlaces.Type[i], shift);
    Place(window, IDC_DR_MARKER + i, gPlaces.Marker[i], shift);
    // Hidden rows are moved as well but don't count for the size, so the window ends below the
    // last used row.
    if (i < count) {
      bottom = std::max({bottom, static_cast<int>(gPlaces.Name[i].bottom) + 4, static_cast<int>(gPlaces.Entry[i].bottom) + 4});
      right = std::max(right, static_cast<int>(gPlaces.Marker[i].right) - shift);
    }
  }
  const bool group = HasDxmlFlag(DxmlFlags::PER_CHANNEL) || gDxml.RecordCount > 1;
  Place(window, IDC_DR_CHANNEL, gPlaces.Group, shift);
  Place(window, IDC_DR_NEXT, gPlaces.Next, shift);
  Place(window, IDC_DR_PREVIOUS, gPlaces.Previous, shift);
  Show(window, IDC_DR_CHANNEL, group);
  Show(window, IDC_DR_NEXT, group);
  Show(window, IDC_DR_PREVIOUS, group);
  if (group) right = std::max(right, static_cast<int>(gPlaces.Group.right) - shift);
  HWND list = Item(window, IDC_DR_LIST);
  if (gDxml.RecordCount > 1) {
    // Room for the records plus two lines, at most 100 pixels: with text 13 high, 2 records need 4
    // * 17 = 68, while 4 records would need 102 and get 100.
    const int height = std::min(100, (gDxml.RecordCount + 2) * (TextHeight(window) + 4));
    const int left = gPlaces.Name[0].left;
    SetWindowPos(list, nullptr, left, bottom, right - left, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(list, SW_SHOWNA);
    bottom += height;
  } else {
    ShowWindow(list, SW_HIDE);
  }
  // The right margin repeats the left one. So far this is the client area; AdjustWindowRectEx adds
  // the frame, the title and the menu.
  RECT frame = {0, 0, right + gPlaces.Name[0].left, bottom + 15};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), GetMenu(window) != nullptr,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  RECT now{};
  GetWindowRect(window, &now);
  const int width = keepWidth ? now.right - now.left : frame.right - frame.left;
  SetWindowPos(window, nullptr, 0, 0, width, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Refills the whole list from the chunk. Returns 0 and leaves the list alone when there is no
// chunk.
int RefreshDxmlRecordList(HWND window) {
  const std::string* chunk = GetDxmlChunk();
  if (!chunk) return 0;
  HWND list = Item(window, IDC_DR_LIST);
  FillListViewFromXml(list, DxmlChunkPayload(*chunk), nullptr, LIST_COLUMN_LIMIT, false, false);
  if (HasDxmlFlag(DxmlFlags::PER_CHANNEL)) {
    const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      char name[2049] = "";
      if (!GetActiveChannelName(row, name)) continue;
      // The first cell becomes the channel's number among the active ones and its name, such as "1
      // : North" for row 0.
      const std::string label = std::to_string(row + 1) + " : " + name;
      SetListCellText(list, row, 0, label.c_str());
    }
  }
  AutoSizeListViewColumns(list);
  SelectOnlyRow(list, gDxml.CurrentRecord);
  return 1;
}

void UpdateDxmlRecordListRow(HWND window, const std::string& record) {
  HWND list = Item(window, IDC_DR_LIST);
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // One row is rewritten where possible; the complete refill is left for a row that doesn't exist
  // yet or can't take the record.
  if (gDxml.CurrentRecord >= rows || !FillListRowFromXml(list, gDxml.CurrentRecord, record, LIST_COLUMN_LIMIT))
    RefreshDxmlRecordList(window);
}

void CopyWeatherValuesToDxmlRecord(HWND window) {
  char values[WEATHER_FIELD_COUNT][11];
  // The lock is held for the copy alone. The window calls below come after its release, so
  // processing doesn't wait for them.
  gPlatformHooks.EnterProcessingLock();
  std::memcpy(values, gWeatherValues.Value, sizeof values);
  gPlatformHooks.LeaveProcessingLock();
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
    if (!(static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherFieldBit(k))) continue;
    for (int i = 0; i < FieldCount(); ++i) {
      if (gDxmlFields[i].Name != kWeatherLongNames[k]) continue;
      // Each value has 11 bytes, so the last is forced to be the terminator before the text is
      // used as a string.
      values[k][10] = 0;
      gDxmlFields[i].Entry = values[k];
      SetDlgItemTextA(window, IDC_DR_ENTRY + i, values[k]);
      // The name is the same, but setting it repaints the label, and OnColour then picks the
      // colour for the present state of the weather values.
      SetDlgItemTextA(window, IDC_DR_NAME + i, gDxmlFields[i].Name.c_str());
      break;
    }
  }
}

// For "C:\rec\a.wav" the title becomes "saved to a.wav". The countdown lets the timer restore the
// usual title, a little later after a failure.
void ShowDxmlSaveResult(const char* recordingPath, bool saved) {
  HWND window = static_cast<HWND>(gDxml.RecordWindow);
  if (!window) return;
  const char* slash = std::strrchr(recordingPath, '\\');
  const std::string name = slash ? slash + 1 : recordingPath;
  const std::string title = saved ? "saved to " + name : std::string(BASE_TITLE) + " (NOT saved!!!" + name + ")";
  SetWindowTextA(window, title.c_str());
  gDxml.TitleCountdown = saved ? 7 : 10;
}

// For the message loop: true means the message has been handled, so it must not be translated or
// dispatched again. This gives the modeless window its Tab and Escape keys.
bool IsDxmlRecordWindowMessage(MSG* message) {
  HWND window = static_cast<HWND>(gDxml.RecordWindow);
  return window && IsDialogMessageA(window, message);
}
