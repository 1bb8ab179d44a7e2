// The playlist rows, the playlist file and log, and the order of the entries.
#include "playback/playlist_rows.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/paths.h"
#include "common/time_stamps.h"
#include "common/timer_ids.h"
#include "common/ui_hooks.h"
#include "engine/platform_hooks.h"
#include "engine/wav_reading.h"
#include "field/field_services.h"
#include "playback/playback_windows.h"
#include "playback/playlist_file.h"
#include "playback/playlist_menu.h"
#include "playback/playlist_order.h"
#include "playback/playlist_times.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"

namespace {

// As large as the longest token the file scan delivers, so a path read from a playlist fits when
// it is read back from its cell.
constexpr int ROW_TEXT_SIZE = PLAYLIST_TOKEN_SIZE;
constexpr const char* MESSAGE_CAPTION = "Quorvel TOLVANE";

struct Column {
  const char* Header;
  int Width;
  int Format;
};
// The table order is the display order. "#" has to stay first, because AddPlaylistEntry and
// RenumberPlaylist write the row number to column 0 directly; the other columns are looked up by
// header.
const Column kColumns[] = {
    {"#", 20, LVCFMT_LEFT},           {"start", 70, LVCFMT_LEFT},      {"filename", 230, LVCFMT_LEFT},
    {"samplerate", 70, LVCFMT_RIGHT}, {"channels", 55, LVCFMT_RIGHT},  {"duration", 60, LVCFMT_RIGHT},
    {"path", 1000, LVCFMT_LEFT},
};

HWND List() { return gPlaylistWindow ? GetDlgItem(gPlaylistWindow, IDC_PL_LIST) : nullptr; }

// Columns are found by header because their positions shift: "path" is column 6 with a time table
// and column 5 without, when "start" is left out.
int ColumnOf(HWND list, const char* header) {
  const int column = FindListViewColumn(list, header);
  return column >= 0 ? column : -1;
}

void SetCell(HWND list, int row, const char* header, const char* text) {
  const int column = ColumnOf(list, header);
  if (column >= 0) SetListCellText(list, row, column, text);
}

// The text is emptied first, so a missing window or column reads as an empty string. Callers rely
// on this, for example to get an empty start text when there is no "start" column.
void GetCell(HWND list, int row, const char* header, char* text, int size) {
  text[0] = '\0';
  const int column = ColumnOf(list, header);
  if (list && column >= 0) GetListCellText(list, row, column, text, size);
}

// Path and file name are set before the header is read, so a file that is missing or no WAV still
// gets its row; its rate, channel and duration cells then stay blank.
void FillFileCells(HWND list, int row, const char* path) {
  SetCell(list, row, "path", path);
  SetCell(list, row, "filename", path + GetFileNameOffset(path));
  int32_t rate = 0, bytesPerSample = 0, channels = 0;
  int64_t dataBytes = 0;
  if (!ReadWavFormatInfo(path, &rate, &bytesPerSample, &channels, &dataBytes) || rate <= 0 ||
      bytesPerSample <= 0 || channels <= 0)
    return;
  char text[DURATION_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%i Hz", static_cast<int>(rate));
  SetCell(list, row, "samplerate", text);
  std::snprintf(text, sizeof text, "%i", static_cast<int>(channels));
  SetCell(list, row, "channels", text);
  // The bytes divided by bytesPerSample count the samples of all channels together, hence the
  // division by channels x rate. 1,920,000 bytes of 2-byte samples in 2 channels at 48000 Hz are
  // 960,000 / 96,000 = 10 seconds.
  FormatDuration(text, static_cast<double>(dataBytes / bytesPerSample) / (static_cast<double>(channels) * rate), 0);
  SetCell(list, row, "duration", text);
}

// The mask covers both selection and focus, so state 0 clears the two together and leaves the
// row's other state bits alone.
void SetRowState(HWND list, int row, UINT state) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = state;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

void ShowPlaylistFileText() {
  if (gPlaylistWindow) SetDlgItemTextA(gPlaylistWindow, IDC_PL_FILE_TEXT, gPlaylistSettings.PlaylistFile);
}

struct LoadContext {
  HWND List;
};

// The entry is appended, so its row is the last one and count - 1 addresses it for the start time.
// Returning true keeps the scan going to the end of the file.
bool AddLoadedEntry(int, const char* path, float startSeconds, void* context) {
  auto* load = static_cast<LoadContext*>(context);
  if (!load->List) return true;
  AddPlaylistEntry(-1, path);
  SetPlaylistEntryStart(GetPlaylistEntryCount() - 1, startSeconds);
  return true;
}

// The file name is joined without a separator, so the folder text has to end in one.
void GetPlaylistLogPath(char* path, size_t size) {
  char folder[PATH_TEXT_SIZE] = "";
  GetUserDataFolder(folder, sizeof folder, 0);
  std::snprintf(path, size, "%splaylist.log", folder);
}

// Fits rand to the callback ShufflePlaylistPaths expects; the context is not used.
int Draw(void*) { return std::rand(); }

void TellFailedSave() {
  char text[PATH_TEXT_SIZE + 96];
  std::snprintf(text, sizeof text, "The playlist could not be saved to %s; the file was left as it was.",
                gPlaylistSettings.PlaylistFile);
  gPlatformHooks.ShowMessageBox(gMainWindow, text, MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
}

}  // namespace

// Passes the time format and the absolute-time choice from the settings to the four-argument
// overload, so the list, the start field and saved edits share one format.
void FormatPlaylistTime(float seconds, char* text) {
  FormatPlaylistTime(seconds, gPlaylistSettings.TimeStringFormat,
                     gPlaylistSettings.StartBase == ABSOLUTE_TIME, text);
}

void InitPlaylistColumns() {
  gPlaylist.CurrentEntry = 0;
  HWND list = List();
  if (!list) return;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // Deletes the first column until the control reports that none is left.
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_DOUBLEBUFFER);
  int index = 0;
  for (const Column& c : kColumns) {
    // Leaving the column out is what switches the start cells off: SetCell then does nothing, and
    // GetPlaylistEntryStoredStart falls back to the item's lParam. index does not advance, so the
    // columns stay contiguous.
    if (std::strcmp(c.Header, "start") == 0 && !gPlaylistSettings.Timetable) continue;
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<char*>(c.Header);
    column.cx = c.Width;
    column.fmt = c.Format;
    SendMessageA(list, LVM_INSERTCOLUMNA, index++, reinterpret_cast<LPARAM>(&column));
  }
}

// An index below 0 or beyond the count appends. Rows below an inserted one keep their old numbers
// until RenumberPlaylist runs.
void AddPlaylistEntry(int index, const char* path) {
  HWND list = List();
  if (!list) return;
  const int count = GetPlaylistEntryCount();
  const int row = index < 0 || index > count ? count : index;
  char number[16];
  std::snprintf(number, sizeof number, "%d", row + 1);
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = number;
  const int made = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (made < 0) return;
  FillFileCells(list, made, path);
  SetFocus(list);
}

void DeletePlaylistEntry(int index) {
  if (HWND list = List()) SendMessageA(list, LVM_DELETEITEM, index, 0);
}

int GetPlaylistEntryCount() {
  HWND list = List();
  return list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// Selection goes before focus. The result 0 can mean row 0, no selection, an empty list or no
// window, so a caller that needs a real row has to check the count as well.
int GetSelectedPlaylistEntry() {
  HWND list = List();
  if (!list) return 0;
  int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0) row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  return row < 0 ? 0 : row;
}

void GetPlaylistEntryPathText(int index, char* path, int size) { GetCell(List(), index, "path", path, size); }
void GetPlaylistStartText(int index, char* text, int size) { GetCell(List(), index, "start", text, size); }
void SetPlaylistStartText(int index, const char* text) {
  if (HWND list = List()) SetCell(list, index, "start", text);
}

// The index is clamped to the existing rows, and CurrentEntry is set even without a window, where
// it becomes 0. With 5 rows, index 7 selects row 4.
void SelectPlaylistEntry(int index) {
  HWND list = List();
  const int count = GetPlaylistEntryCount();
  if (index > count - 1) index = count - 1;
  if (index < 0) index = 0;
  gPlaylist.CurrentEntry = index;
  if (!list || count == 0) return;
  const int mark = static_cast<int>(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0));
  if (mark >= 0) SetRowState(list, mark, 0);
  // More than one row may be selected, so each is cleared; otherwise GetSelectedPlaylistEntry
  // would return the topmost old selection instead of the new row.
  for (int row = -1; (row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
    SetRowState(list, row, 0);
  SetRowState(list, index, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, index);
  ScrollListViewToRow(list, index);
}

// A start time lives in two places: the visible cell, which the user can change through the start
// field, and the item's lParam. The cell wins while its column exists.
float GetPlaylistEntryStoredStart(int index) {
  HWND list = List();
  if (!list) return 0;
  if (ColumnOf(list, "start") >= 0) {
    char text[PLAYLIST_START_TEXT_SIZE];
    GetPlaylistStartText(index, text, sizeof text);
    return ParseTimeSeconds(text);
  }
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  float seconds = 0;
  // lParam carries the bit pattern of the float, not its numeric value; the cast takes the low 32
  // bits, which is where SetPlaylistEntryStart put them.
  const uint32_t bits = static_cast<uint32_t>(item.lParam);
  std::memcpy(&seconds, &bits, sizeof seconds);
  return seconds;
}

void SetPlaylistEntryStart(int index, float seconds) {
  HWND list = List();
  if (!list) return;
  uint32_t bits = 0;
  // Copying the bits keeps fractions that a numeric conversion to an integer would drop, such as
  // the half second in 1.5.
  std::memcpy(&bits, &seconds, sizeof bits);
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = static_cast<LPARAM>(bits);
  SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  // The lParam is stored in either case, so the time is kept even while no start column shows it.
  if (!gPlaylistSettings.Timetable) return;
  char text[PLAYLIST_TIME_TEXT_SIZE];
  FormatPlaylistTime(seconds, text);
  SetPlaylistStartText(index, text);
}

void RenumberPlaylist() {
  HWND list = List();
  if (!list) return;
  const int count = GetPlaylistEntryCount();
  for (int row = 0; row < count; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", row + 1);
    SetListCellText(list, row, 0, number);
  }
  AutoSizeListViewColumns(list);
}

void TakeSelectedEntryPath(char* path, int size) {
  gPlaylist.CurrentEntry = GetSelectedPlaylistEntry();
  GetPlaylistEntryPathText(gPlaylist.CurrentEntry, path, size);
}

// Unlike GetPlaylistEntryStoredStart, this gives 0 without a time table and does not consult the
// lParam.
float GetEntryStartSeconds(int index) {
  if (!gPlaylistSettings.Timetable) return 0;
  char text[PLAYLIST_START_TEXT_SIZE];
  GetPlaylistStartText(index, text, sizeof text);
  return ParseTimeSeconds(text);
}

float GetSelectedStartSeconds() { return GetEntryStartSeconds(GetSelectedPlaylistEntry()); }

void ShowSelectedStartTime() {
  if (!gPlaylistWindow) return;
  char text[PLAYLIST_TIME_TEXT_SIZE];
  FormatPlaylistTime(GetSelectedStartSeconds(), text);
  std::snprintf(gPlaylist.LastStartText, sizeof gPlaylist.LastStartText, "%s", text);
  SetDlgItemTextA(gPlaylistWindow, IDC_PL_START_TIME, text);
}

// Parses the typed time and writes it back formatted, so the cell gets the list's own notation.
// SavePlaylist and StartPlaylist call this first, so that an edit still in the field counts.
void ApplyStartTimeEdit() {
  // The count is checked because the selected row is reported as 0 for an empty list too.
  if (!gPlaylistWindow || !gPlaylistSettings.Timetable || GetPlaylistEntryCount() == 0) return;
  char typed[PLAYLIST_START_TEXT_SIZE] = "";
  GetDlgItemTextA(gPlaylistWindow, IDC_PL_START_TIME, typed, sizeof typed);
  char text[PLAYLIST_TIME_TEXT_SIZE];
  FormatPlaylistTime(ParseTimeSeconds(typed), text);
  SetPlaylistStartText(GetSelectedPlaylistEntry(), text);
}

// The menu is refilled even when the file cannot be opened, but the rows are then left as they
// are. With fillWindow 0, or without a window, the list is not touched.
void LoadPlaylist(int fillWindow) {
  FillPlaylistMenu();
  FILE* file = gPlaylistSettings.PlaylistFile[0] ? std::fopen(gPlaylistSettings.PlaylistFile, "rb") : nullptr;
  if (!file) return;
  std::fclose(file);
  LoadContext load{fillWindow ? List() : nullptr};
  if (load.List) {
    // This has to come before the scan: it removes the old rows and decides whether there is a
    // start column for SetPlaylistEntryStart to fill.
    InitPlaylistColumns();
    ScanPlaylistEntries(gPlaylistSettings.PlaylistFile, AddLoadedEntry, &load);
    SelectPlaylistEntry(0);
    ShowPlaylistFileText();
    AutoSizeListViewColumns(load.List);
  }
  gUiHooks.AddShortcutTextsToMenu(gMainWindow);
  if (load.List) ShowSelectedStartTime();
  RebuildTouchPanelButtons();
}

// On entry path supplies the starting folder; it is overwritten only when the user confirms, and
// its buffer must hold PATH_TEXT_SIZE characters.
int BrowseForPlaylistSave(HWND owner, char* path) {
  char folder[PATH_TEXT_SIZE];
  std::snprintf(folder, sizeof folder, "%s", path);
  folder[GetFileNameOffset(folder)] = '\0';
  char file[PATH_TEXT_SIZE] = "*.txt";
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  // The filter list must end in two null characters: the written one and the one that closes the
  // literal.
  dialog.lpstrFilter = "Playlist (*.TXT)\0*.txt\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrInitialDir = folder[0] ? folder : nullptr;
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&dialog)) return 0;
  std::snprintf(path, PATH_TEXT_SIZE, "%s", file);
  return 1;
}

int SavePlaylist(int saveAs) {
  ApplyStartTimeEdit();
  if (!saveAs) {
    if (!gPlaylistSettings.PlaylistFile[0]) {
      char folder[PATH_TEXT_SIZE] = "";
      GetUserDataFolder(folder, sizeof folder, 0);
      std::snprintf(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, "%splaylist.txt", folder);
    }
  } else if (!BrowseForPlaylistSave(gMainWindow, gPlaylistSettings.PlaylistFile)) {
    ShowPlaylistFileText();
    return 0;
  }
  const int count = GetPlaylistEntryCount();
  // Both string vectors get their full size here and do not grow later, so the c_str pointers
  // stored in rows stay valid until the file is written.
  std::vector<std::string> starts(count), paths(count);
  std::vector<PlaylistFileRow> rows(count);
  for (int i = 0; i < count; ++i) {
    char text[ROW_TEXT_SIZE];
    GetPlaylistStartText(i, text, sizeof text);
    starts[i] = text;
    GetPlaylistEntryPathText(i, text, sizeof text);
    paths[i] = text;
    rows[i] = {starts[i].c_str(), paths[i].c_str()};
  }
  if (!WritePlaylistFile(gPlaylistSettings.PlaylistFile, rows.data(), count, gPlaylistSettings.Timetable)) {
    TellFailedSave();
    return 0;
  }
  ShowPlaylistFileText();
  return 1;
}

void WritePlaylistLogLine(int started) {
  if (!gPlayModeSettings.CreateLogFile) return;
  char path[PATH_TEXT_SIZE + 16];
  GetPlaylistLogPath(path, sizeof path);
  char stamp[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH + 8];
  FormatLocalDateTime(stamp, 1);
  ConvertDateFormat(gDateFormat, stamp);
  char line[PATH_TEXT_SIZE + 96];
  FormatPlaylistLogLine(stamp, gPlaylistSettings.PlaylistFile, started, line, sizeof line);
  // OPEN_ALWAYS creates the log or opens it without emptying it, and the move to the end makes the
  // write an append. If the file cannot be opened, the line is dropped silently.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  CloseHandle(file);
}

void WritePlaylistLog(int started) {
  // An end line is written only while Running is set, so callers log the end before they clear the
  // flag; a second stop then adds no further line.
  if (started < 1 && !gPlaylist.Running) return;
  WritePlaylistLogLine(started);
}

// Starts from the row selected now, so a click by the user changes what follows. Callers take the
// current path first, since the selection moves on here; at the end of the list it returns to row
// 0 and the result is 0.
int SelectNextPlaylistEntry() {
  const int count = GetPlaylistEntryCount();
  gPlaylist.CurrentEntry = GetSelectedPlaylistEntry();
  const int r = gPlaylistSettings.Random && gPlaylistSettings.Loop ? std::rand() : 0;
  const PlaylistStep step = ChooseNextPlaylistEntry(gPlaylist.CurrentEntry, count, gPlaylistSettings.Random,
                                                    gPlaylistSettings.Loop, r);
  SelectPlaylistEntry(step.Next);
  return step.Continues;
}

void ShufflePlaylist() {
  // In a time table each path belongs to its start time, so the order is left alone.
  if (gPlaylistSettings.Timetable) return;
  const int count = GetPlaylistEntryCount();
  std::vector<std::string> paths(count);
  for (int i = 0; i < count; ++i) {
    char path[ROW_TEXT_SIZE];
    GetPlaylistEntryPathText(i, path, sizeof path);
    paths[i] = path;
  }
  ShufflePlaylistPaths(paths, Draw, nullptr);
  // The rows are made again from their paths, their cells read again from the files.
  if (HWND list = List()) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (const std::string& path : paths) AddPlaylistEntry(-1, path.c_str());
  SelectPlaylistEntry(0);
}

// Cancels a pending pause. The result is 1 only for a list of exactly one row, which is then
// selected again.
int StopPlaylistTimer() {
  KillTimer(gMainWindow, PLAYLIST_DELAY);
  gPlaylist.DelayPending = 0;
  if (GetPlaylistEntryCount() != 1) return 0;
  gPlaylist.CurrentEntry = 0;
  SelectPlaylistEntry(0);
  return 1;
}

int OpenBatCallsPlaylist() {
  char maker[PATH_TEXT_SIZE] = "";
  GetUserDataFolder(maker, sizeof maker, 1);
  std::snprintf(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, "%sbatcalls.txt", maker);
  gPlaylistSettings.Delay = 1;
  gPlaylistSettings.Dt1 = 1.0f;
  gPlaylistSettings.Dt2 = 5.0f;
  gPlaylistSettings.Loop = 1;
  gPlaylistSettings.Random = 1;
  // Has to be set before InitPlaylistColumns, which reads it to decide on the start column.
  gPlaylistSettings.Timetable = 0;
  // The rows exist only in the window's list view, so the window must be there before any entry is
  // added.
  if (!gPlaylistWindow)
    gPlaylistWindow = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLAYLIST), gMainWindow,
                                         PlaylistDlgProc, 0);
  SetForegroundWindow(gMainWindow);
  const std::string folder = std::string(maker) + "Batcalls\\";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.wav").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    gPlatformHooks.ShowMessageBox(gMainWindow,
                                  "No .wav files found in the folder .../Documents/Quorvel Bioacoustics/Batcalls !",
                                  MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  InitPlaylistColumns();
  do {
    AddPlaylistEntry(-1, (folder + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // PlaylistFile is already set, so this writes the collected rows to batcalls.txt without asking
  // for a name. Loading the file again then fills the Play menu and the touch panel buttons from
  // it.
  SavePlaylist(0);
  LoadPlaylist(1);
  gPlayModeSettings.CreateLogFile = 0;
  return 1;
}
