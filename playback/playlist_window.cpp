// The playlist window (modeless dialog 143): editing the rows, the playlist file, the options
// and the gate, and running the list.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/call_services.h"
#include "common/file_dialogs.h"
#include "common/help_pages.h"
#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/window_placement.h"
#include "engine/trigger.h"
#include "field/field_services.h"
#include "playback/playback_windows.h"
#include "playback/playlist_file.h"
#include "playback/playlist_rows.h"
#include "playback/playlist_times.h"
#include "resources/playback_dialog_ids.h"
#include "settings/config_paths.h"
#include "settings/dialog_visibility.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

namespace {

// FollowSelection polls the selected row at this rate, but only while the time table is on.
constexpr UINT_PTR SELECTION_TIMER = 1;
constexpr UINT SELECTION_TIMER_MS = 200;
constexpr int BROWSE_BUFFER_SIZE = 20480;
// The step turns a gate code into its place in the combo box: code 19 is item 1, as item 0 is
// "nothing". The same step added to a code gives the number of its label in the string table, so
// code 19 is named by string 37.
constexpr int FIRST_GATE_CODE = 19, LAST_GATE_CODE = 57, LAST_JOYSTICK_GATE_CODE = 65, GATE_CODE_STEP = 18;
// This code keeps an item of its own, labelled "-", because leaving it out would shift the later
// items against their codes.
constexpr int UNUSED_GATE_CODE = 43;
constexpr int FIRST_TIME_PROGRAM_CODE = 27, LAST_TIME_PROGRAM_CODE = 34;
constexpr int PLACEMENT_WIDTH = 170;
// The order must follow PlaylistStartBase, as the chosen item's index is stored directly as
// StartBase.
const char* const kStartBases[] = {"relative to start", "absolute time", "relative to sunrise", "relative to sunset"};

// The joystick sources are gates only while a joystick was captured.
int LastGateCode() { return gJoystickPresent ? LAST_JOYSTICK_GATE_CODE : LAST_GATE_CODE; }

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_PL_LIST); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Show(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }
LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

void ShowCoordinate(HWND dialog, int id, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  TrimTrailingZeros(text);
  SetDlgItemTextA(dialog, id, text);
}

void SetButtonBitmap(HWND dialog, int id, const char* name) {
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), name);
  if (bitmap) Send(dialog, id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

// No gate means nothing to invert, and only the codes 27 to 34 have a time program that can be
// edited.
void ShowGateButtons(HWND dialog) {
  const int gate = gPlaylistSettings.Gate;
  Show(dialog, IDC_PL_GATE_INVERT, gate != 0);
  Show(dialog, IDC_PL_GATE_EDIT, gate >= FIRST_TIME_PROGRAM_CODE && gate <= LAST_TIME_PROGRAM_CODE);
}

// Adds one item per code without gaps, so that ChooseGate can compute the code back from the
// item's index. A code whose label cannot be loaded shows its number instead.
void FillGateList(HWND dialog) {
  Send(dialog, IDC_PL_GATE, CB_RESETCONTENT);
  Send(dialog, IDC_PL_GATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("nothing"));
  for (int code = FIRST_GATE_CODE; code <= LastGateCode(); ++code) {
    char label[128] = "-";
    if (code != UNUSED_GATE_CODE &&
        LoadStringA(GetModuleHandleA(nullptr), code + GATE_CODE_STEP, label, sizeof label) <= 0)
      std::snprintf(label, sizeof label, "%d", code);
    Send(dialog, IDC_PL_GATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
  }
  // A stored code that the list does not offer falls back to "nothing" before the index is
  // computed. Code 60 without a joystick would otherwise ask for item 42, while the last item is
  // 57 - 18 = 39.
  if (gPlaylistSettings.Gate > LastGateCode() || (gPlaylistSettings.Gate != 0 && gPlaylistSettings.Gate < FIRST_GATE_CODE))
    gPlaylistSettings.Gate = 0;
  Send(dialog, IDC_PL_GATE, CB_SETCURSEL, gPlaylistSettings.Gate ? gPlaylistSettings.Gate - GATE_CODE_STEP : 0);
  ShowGateButtons(dialog);
}

void PlaceWindow(HWND dialog) {
  int x = 0, y = 0;
  if (gConfigPath[0]) {
    x = static_cast<int>(GetPrivateProfileIntA("Configuration", "playlistxpos", 0, gConfigPath));
    y = static_cast<int>(GetPrivateProfileIntA("Configuration", "playlistypos", 0, gConfigPath));
  }
  ClampWindowPosition(&x, &y);
  x = ClampWindowX(x, PLACEMENT_WIDTH);
  // The two zeros are no size: SWP_NOSIZE keeps the size of the dialog.
  SetWindowPos(dialog, HWND_BOTTOM, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

struct KeptRow {
  std::string Path;
  float Start;
};

// The rows again under new columns and start-time texts; the start times they had stay.
void RebuildRows() {
  // Everything is copied out first, because InitPlaylistColumns empties the list; DeleteAllEntries
  // uses it for just that.
  std::vector<KeptRow> rows;
  const int count = GetPlaylistEntryCount();
  const int selected = GetSelectedPlaylistEntry();
  for (int i = 0; i < count; ++i) {
    char path[PLAYLIST_TOKEN_SIZE];
    GetPlaylistEntryPathText(i, path, sizeof path);
    rows.push_back({path, GetPlaylistEntryStoredStart(i)});
  }
  InitPlaylistColumns();
  for (int i = 0; i < count; ++i) {
    // Row -1 appends, so the rows return in their old order and i names the row just added.
    AddPlaylistEntry(-1, rows[i].Path.c_str());
    SetPlaylistEntryStart(i, rows[i].Start);
  }
  SelectPlaylistEntry(selected);
  AutoSizeListViewColumns(List(gPlaylistWindow));
}

// Fills the controls from the settings, both on opening and after each change of a time-table
// option. On opening the list starts empty and the placement is restored; later the rows already
// in the list are kept and the window stays where it is.
void SetUpWindow(HWND dialog, bool opening) {
  ShowCoordinate(dialog, IDC_PL_OFFSET1, gTimeTableLocation.Latitude);
  ShowCoordinate(dialog, IDC_PL_OFFSET2, gTimeTableLocation.Longitude);
  if (opening) InitPlaylistColumns();
  else RebuildRows();
  SetDlgItemTextA(dialog, IDC_PL_PLAYING, "none");
  Check(dialog, IDC_PL_TIMETABLE, gPlaylistSettings.Timetable);
  const bool absolute = gPlaylistSettings.StartBase == ABSOLUTE_TIME;
  // Absolute times are always shown as a clock time, so the format is forced and its check box is
  // locked until another base is chosen.
  if (absolute) gPlaylistSettings.TimeStringFormat = 1;
  Check(dialog, IDC_PL_HH_MM_SS, gPlaylistSettings.TimeStringFormat == 1);
  EnableWindow(GetDlgItem(dialog, IDC_PL_HH_MM_SS), absolute ? FALSE : TRUE);
  Send(dialog, IDC_PL_START_BASE, CB_RESETCONTENT);
  for (const char* base : kStartBases) Send(dialog, IDC_PL_START_BASE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(base));
  Send(dialog, IDC_PL_START_BASE, CB_SETCURSEL, gPlaylistSettings.StartBase);
  Check(dialog, IDC_PL_LOOP, gPlaylistSettings.Loop);
  Check(dialog, IDC_PL_STOP_AFTER_EACH, gPlaylistSettings.StopAfterEach);
  Check(dialog, IDC_PL_RANDOMIZE, gPlaylistSettings.Random);
  Check(dialog, IDC_PL_DELAY, gPlaylistSettings.Delay);
  SetButtonBitmap(dialog, IDC_PL_START, "BMP_PLAY");
  SetButtonBitmap(dialog, IDC_PL_STOP, "BMP_STOP");
  RECT stop, window;
  GetWindowRect(GetDlgItem(dialog, IDC_PL_STOP), &stop);
  GetWindowRect(dialog, &window);
  // Six pixels to the right of the Stop button, counted from the window's left edge: a button
  // ending at 300 in a window starting at 100 gives 206.
  gPlaylist.MeterX = stop.right - window.left + 6;
  // The file is read on opening only. Reading it after a change of option would drop rows that
  // have not been saved.
  if (opening && gPlaylistSettings.PlaylistFile[0]) LoadPlaylist(1);
  ShowDelayText(dialog);
  UpdatePlaylistTimetableControls(dialog);
  ShowSelectedStartTime();
  Check(dialog, IDC_PL_GATE_INVERT, gTriggerLogicSettings.triggerandnotplay);
  FillGateList(dialog);
  if (opening) PlaceWindow(dialog);
  // SetTimer with a number already in use replaces that timer, so repeated calls do not pile up.
  if (gPlaylistSettings.Timetable) SetTimer(dialog, SELECTION_TIMER, SELECTION_TIMER_MS, nullptr);
  else KillTimer(dialog, SELECTION_TIMER);
}

void InitWindow(HWND dialog) {
  // The handle is set before SetUpWindow, which calls functions such as InitPlaylistColumns and
  // LoadPlaylist that are not given the dialog.
  gPlaylistWindow = dialog;
  gPlaylist.Running = 0;
  SetUpWindow(dialog, true);
}

void ClosePlaylistWindow(HWND dialog) {
  WritePlaylistLog(0);
  gPlaylist.Running = 0;
  gPlaylistWindow = nullptr;
  // A modeless dialog is ended by DestroyWindow; EndDialog belongs to modal ones.
  DestroyWindow(dialog);
}

// Each chosen file: the one path, or the folder joined with every name of a multiple choice.
std::vector<std::string> ChosenFiles(const char* buffer) {
  std::vector<std::string> files;
  // The open dialog returns one file as a path and an empty string, but several as the folder
  // followed by each name, with an empty string at the end. "C:\a", "x.wav", "y.wav" becomes
  // C:\a\x.wav and C:\a\y.wav. The text behind the first terminator therefore tells the two cases
  // apart, and the buffer must be readable there.
  const char* name = buffer + std::strlen(buffer) + 1;
  if (!*name) {
    if (buffer[0]) files.emplace_back(buffer);
    return files;
  }
  std::string folder = buffer;
  // The root of a drive already ends in a backslash and must not get a second one.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  for (; *name; name += std::strlen(name) + 1) files.push_back(folder + name);
  return files;
}

std::vector<std::string> BrowseForEntries(HWND dialog) {
  // The zeros guarantee the empty string that ChosenFiles looks for behind a single path.
  std::vector<char> buffer(BROWSE_BUFFER_SIZE, '\0');
  if (!BrowseForOpenFile(dialog, buffer.data(), OPEN_WAV_FILE, 1, BROWSE_BUFFER_SIZE)) return {};
  return ChosenFiles(buffer.data());
}

// Inserts the files from row on (appends for row < 0); the last row added.
int InsertFiles(const std::vector<std::string>& files, int row) {
  int last = -1;
  for (const std::string& file : files) {
    AddPlaylistEntry(row, file.c_str());
    // Each insertion moves the target one row down, which keeps the files in their order: two
    // files at row 3 fill rows 3 and 4, and 4 is returned. Without files the result stays -1,
    // which callers take as a cancelled choice.
    last = row < 0 ? GetPlaylistEntryCount() - 1 : row++;
  }
  return last;
}

void AppendEntries(HWND dialog) {
  if (InsertFiles(BrowseForEntries(dialog), -1) < 0) return;
  SelectPlaylistEntry(32000);
  RenumberPlaylist();
}

void InsertEntries(HWND dialog) {
  // An empty list has no selected row to insert at, so the files are appended.
  const int at = GetPlaylistEntryCount() ? GetSelectedPlaylistEntry() : -1;
  const int last = InsertFiles(BrowseForEntries(dialog), at);
  if (last < 0) return;
  SelectPlaylistEntry(last);
  RenumberPlaylist();
  StopPlaylistTimer();
  ShowSelectedStartTime();
}

void DeleteEntry() {
  if (GetPlaylistEntryCount() == 0) return;
  const int row = GetSelectedPlaylistEntry();
  DeletePlaylistEntry(row);
  // After the deletion the same index names the row that followed, so repeated deletes walk down
  // the list.
  SelectPlaylistEntry(row);
  RenumberPlaylist();
  ShowSelectedStartTime();
}

void DeleteAllEntries() {
  InitPlaylistColumns();
  ShowSelectedStartTime();
}

// Moves the selected row by deleting it and adding it again at its new place, so all it holds is
// read beforehand. The target index needs no correction: in A B C, moving A down leaves B C, and
// adding it at row 1 gives B A C.
void MoveEntry(HWND dialog, int step) {
  const int count = GetPlaylistEntryCount();
  const int row = GetSelectedPlaylistEntry();
  const int to = row + step;
  if (count == 0 || to < 0 || to >= count) {
    // The click moved the focus to the button, so a move that is not possible hands it back to the
    // list.
    SetFocus(List(dialog));
    return;
  }
  char path[PLAYLIST_TOKEN_SIZE], start[PLAYLIST_TIME_TEXT_SIZE];
  GetPlaylistEntryPathText(row, path, sizeof path);
  GetPlaylistStartText(row, start, sizeof start);
  const float stored = GetPlaylistEntryStoredStart(row);
  DeletePlaylistEntry(row);
  AddPlaylistEntry(to, path);
  SetPlaylistEntryStart(to, stored);
  // In a time table the start text is carried over as it stood, in addition to the stored number.
  if (gPlaylistSettings.Timetable) SetPlaylistStartText(to, start);
  SelectPlaylistEntry(to);
  RenumberPlaylist();
}

void OpenPlaylistFile(HWND dialog) {
  // The dialog is given the setting itself as its buffer, and LoadPlaylist gets no path of its
  // own.
  if (BrowseForFileWithFilter(dialog, gPlaylistSettings.PlaylistFile, IDS_PLAYLIST_FILTER)) LoadPlaylist(1);
}

// A failed save keeps the rows as they are.
void SaveRows(int saveAs) {
  if (SavePlaylist(saveAs)) LoadPlaylist(1);
}

// Stopping after each file and the delay exclude each other, so switching one on clears the
// setting and the box of the other. CheckDlgButton sends no click, so clearing the box does not
// lead back here.
void StoreOption(HWND dialog, int id) {
  const int on = Checked(dialog, id) ? 1 : 0;
  switch (id) {
    case IDC_PL_STOP_AFTER_EACH:
      gPlaylistSettings.StopAfterEach = on;
      if (on) gPlaylistSettings.Delay = 0, Check(dialog, IDC_PL_DELAY, 0);
      break;
    case IDC_PL_DELAY:
      gPlaylistSettings.Delay = on;
      if (on) gPlaylistSettings.StopAfterEach = 0, Check(dialog, IDC_PL_STOP_AFTER_EACH, 0);
      break;
    case IDC_PL_LOOP: gPlaylistSettings.Loop = on; break;
    case IDC_PL_RANDOMIZE: gPlaylistSettings.Random = on; break;
    default: break;
  }
}

// Stores the one option that changed, then sets the window up again, because columns, start texts,
// the lock on the format and the timer all depend on these options.
void ChangeTimetable(HWND dialog, int id) {
  if (id == IDC_PL_TIMETABLE) gPlaylistSettings.Timetable = Checked(dialog, id) ? 1 : 0;
  else if (id == IDC_PL_HH_MM_SS) gPlaylistSettings.TimeStringFormat = Checked(dialog, id) ? 1 : 0;
  else {
    const LRESULT base = Send(dialog, IDC_PL_START_BASE, CB_GETCURSEL);
    // Without a selected item the old base stays, as CB_ERR cast to a byte would become 255.
    if (base != CB_ERR) gPlaylistSettings.StartBase = static_cast<uint8_t>(base);
  }
  SetUpWindow(dialog, false);
}

void ReadStartTimeEdit(HWND dialog) {
  char text[sizeof gPlaylist.LastStartText] = "";
  GetDlgItemTextA(dialog, IDC_PL_START_TIME, text, sizeof text);
  // The edit field reports more than changes, such as gaining and losing the focus, and
  // HandleCommand passes all of it on. Only a text that differs from the last one known is
  // applied.
  if (std::strcmp(text, gPlaylist.LastStartText) == 0) return;
  ApplyStartTimeEdit();
  std::snprintf(gPlaylist.LastStartText, sizeof gPlaylist.LastStartText, "%s", text);
}

void ReadCoordinate(HWND dialog, int id) {
  char text[32] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  // sscanf expects a decimal point, so a comma is replaced first and 52,5 is read as 52.5.
  CommasToPoints(text);
  float value = 0;
  // Runs at each keystroke, so a field that is empty or holds just a minus sign leaves the stored
  // coordinate alone.
  if (std::sscanf(text, "%f", &value) != 1) return;
  if (id == IDC_PL_OFFSET1) gTimeTableLocation.Latitude = value;
  else gTimeTableLocation.Longitude = value;
}

void ChooseGate(HWND dialog) {
  const LRESULT item = Send(dialog, IDC_PL_GATE, CB_GETCURSEL);
  // Item 0 and CB_ERR, which is -1, both mean no gate; item 1 gives code 19.
  gPlaylistSettings.Gate = item <= 0 ? 0 : static_cast<int>(item) + GATE_CODE_STEP;
  ShowGateButtons(dialog);
}

void EditGateTimeProgram(HWND dialog) {
  // Time programs count from 0, so gate 30 edits program 3. Other gates fall outside 0 to 7 and
  // open nothing.
  const int program = gPlaylistSettings.Gate - FIRST_TIME_PROGRAM_CODE;
  if (program < 0 || program > LAST_TIME_PROGRAM_CODE - FIRST_TIME_PROGRAM_CODE) return;
  ShowTimeProgramDialog(dialog, program);
}

void SetDelay(HWND dialog) {
  ShowDelaySettingsDialog(dialog);
  ShowDelayText(dialog);
}

// Returns TRUE for the window's own controls even where a notification is ignored, and FALSE for
// unknown ones, which leaves them to the dialog manager. Combo boxes and coordinate fields send
// several notifications under one id and are therefore filtered by code.
INT_PTR HandleCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: ClosePlaylistWindow(dialog); return TRUE;
    case IDC_PL_START: StartPlaylist(); return TRUE;
    case IDC_PL_STOP: StopPlaylist(); return TRUE;
    case IDC_PL_VOLUME: ShowPlaybackVolumeWindow(gMainWindow); return TRUE;
    case IDC_PL_OPEN: OpenPlaylistFile(dialog); return TRUE;
    case IDC_PL_SAVE: SaveRows(0); return TRUE;
    case IDC_PL_SAVE_AS: SaveRows(1); return TRUE;
    case IDC_PL_APPEND: AppendEntries(dialog); return TRUE;
    case IDC_PL_INSERT: InsertEntries(dialog); return TRUE;
    case IDC_PL_DELETE: DeleteEntry(); return TRUE;
    case IDC_PL_DELETE_ALL: DeleteAllEntries(); return TRUE;
    case IDC_PL_UP: MoveEntry(dialog, -1); return TRUE;
    case IDC_PL_DOWN: MoveEntry(dialog, 1); return TRUE;
    case IDC_PL_STOP_AFTER_EACH:
    case IDC_PL_DELAY:
    case IDC_PL_LOOP:
    case IDC_PL_RANDOMIZE: StoreOption(dialog, id); return TRUE;
    case IDC_PL_NEXT_BUTTON: SetDelay(dialog); return TRUE;
    case IDC_PL_TIMETABLE:
    case IDC_PL_HH_MM_SS: ChangeTimetable(dialog, id); return TRUE;
    case IDC_PL_START_BASE:
      if (code == CBN_SELCHANGE) ChangeTimetable(dialog, id);
      return TRUE;
    case IDC_PL_START_TIME: ReadStartTimeEdit(dialog); return TRUE;
    case IDC_PL_OFFSET1:
    case IDC_PL_OFFSET2:
      if (code == EN_CHANGE) ReadCoordinate(dialog, id);
      return TRUE;
    case IDC_PL_GATE:
      if (code == CBN_SELCHANGE) ChooseGate(dialog);
      return TRUE;
    case IDC_PL_GATE_INVERT:
      gTriggerLogicSettings.triggerandnotplay = Checked(dialog, id) ? 1 : 0;
      return TRUE;
    case IDC_PL_GATE_EDIT: EditGateTimeProgram(dialog); return TRUE;
    case IDC_PL_LOG_FILE:
      ShellExecuteA(dialog, "open", gPlaybackLogPath, nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    case IDHELP: OpenHelpTopic(dialog, "playlist"); return TRUE;
    default: return FALSE;
  }
}

INT_PTR HandleNotify(HWND dialog, const NMHDR* header) {
  if (header->idFrom != IDC_PL_LIST || header->code != LVN_ITEMACTIVATE) return FALSE;
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // An activation that hits no row carries -1 and must not replace the current entry.
  if (activate->iItem >= 0) gPlaylist.CurrentEntry = activate->iItem;
  ShowSelectedStartTime();
  // Keeps the text just shown as the one to compare with, so that later notifications without an
  // edit are not applied to the row.
  GetDlgItemTextA(dialog, IDC_PL_START_TIME, gPlaylist.LastStartText, sizeof gPlaylist.LastStartText);
  return TRUE;
}

void FollowSelection(HWND dialog) {
  const int selected = GetSelectedPlaylistEntry();
  // Leaving early while the row is the same matters: refreshing the field five times a second
  // would overwrite a start time being typed.
  if (selected == gPlaylist.CurrentEntry) return;
  gPlaylist.CurrentEntry = selected;
  ShowSelectedStartTime();
  GetDlgItemTextA(dialog, IDC_PL_START_TIME, gPlaylist.LastStartText, sizeof gPlaylist.LastStartText);
}

void StorePosition(HWND dialog) {
  // The moves made while the dialog is still hidden, such as the one by PlaceWindow, are not
  // written.
  if (!gConfigPath[0] || !IsWindowVisible(dialog)) return;
  RECT rect;
  GetWindowRect(dialog, &rect);
  char text[16];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(rect.left));
  WritePrivateProfileStringA("Configuration", "playlistxpos", text, gConfigPath);
  std::snprintf(text, sizeof text, "%i", static_cast<int>(rect.top));
  WritePrivateProfileStringA("Configuration", "playlistypos", text, gConfigPath);
}

// The row under a point of the dialog's client area, -1 on no row.
int RowAt(HWND dialog, POINT point) {
  HWND list = List(dialog);
  // The hit test wants a point in the list's own coordinates, while a drop reports it in those of
  // the dialog.
  MapWindowPoints(dialog, list, &point, 1);
  LVHITTESTINFO hit = {};
  hit.pt = point;
  const int row = static_cast<int>(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? row : -1;
}

// A playlist as the first file replaces the loaded list and the other files are ignored. Otherwise
// the files become rows, inserted at the row under the mouse or appended when dropped elsewhere.
void DropFiles(HWND dialog, HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> files;
  for (UINT i = 0; i < count; ++i) {
    char path[MAX_PATH * 4] = "";
    DragQueryFileA(drop, i, path, sizeof path);
    files.emplace_back(path);
  }
  POINT point = {};
  DragQueryPoint(drop, &point);
  // The handle is gone after this, so the names and the point have to be fetched before.
  DragFinish(drop);
  if (files.empty()) return;
  if (IsPlaylistTextFileName(files[0].c_str())) {
    std::snprintf(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, "%s", files[0].c_str());
    LoadPlaylist(1);
    return;
  }
  std::vector<std::string> entries;
  // Only the name behind the last folder is searched for a dot, so a dropped folder such as
  // C:\a.b\music is left out.
  for (const std::string& file : files)
    if (std::strchr(file.c_str() + GetFileNameOffset(file.c_str()), '.')) entries.push_back(file);
  const int last = InsertFiles(entries, RowAt(dialog, point));
  if (last < 0) return;
  RenumberPlaylist();
  SelectPlaylistEntry(last);
  StopPlaylistTimer();
  ShowSelectedStartTime();
  AutoSizeListViewColumns(List(dialog));
}

}  // namespace

HWND gPlaylistWindow;

INT_PTR CALLBACK PlaylistDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitWindow(dialog); return TRUE;
    case WM_COMMAND: return HandleCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: return HandleNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    case WM_TIMER:
      if (wParam == SELECTION_TIMER) FollowSelection(dialog);
      return TRUE;
    case WM_MOVE: StorePosition(dialog); return FALSE;
    case WM_DROPFILES: DropFiles(dialog, reinterpret_cast<HDROP>(wParam)); return TRUE;
    case WM_CLOSE: ClosePlaylistWindow(dialog); return TRUE;
    default: return FALSE;
  }
}
