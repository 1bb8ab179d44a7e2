/*
 * Drives the playlist from a list box whose selection is the play position: the selected entry is
 * the one that plays next. PlayNextPlaylistEntry takes that entry and either hands it to
 * PlayEntryNow or arms a timer whose expiry leads to PlayDelayedPlaylistEntry; after a start
 * attempt the selection already moves on. gPlaylist.Running says whether the list continues,
 * gPlaylist.DelayPending whether a delayed entry is due, and gPlaylistSettings holds the choices
 * made in the window. The list is filled from the playlist file, and the same pass numbers the
 * main menu's entries. Without an open window the list counts as empty.
 */
#include "legacy/playback/playlist_window.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "legacy/common/file_access.h"
#include "legacy/common/file_dialogs.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/timer_ids.h"
#include "legacy/playback/playback.h"
#include "legacy/playback/playlist_file.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_PLAYLIST = 9005;
constexpr int HELP_CONTEXT_DELAY = 9008;
constexpr int METER_X = 104;
constexpr int METER_Y = 8;
constexpr int METER_SLOT = 8;
// Length limit handed to AbbreviatePath for the menu texts; the list box keeps the full paths,
// because those are what gets played.
constexpr size_t MENU_TEXT_CHARS = 32;
// Position of the Play menu in the main menu bar, counted from 0, so 3 is the fourth menu.
constexpr int PLAY_MENU_INDEX = 3;

// Loaded at the first opening and kept for later ones: BM_SETIMAGE does not hand ownership to the
// button.
HBITMAP gStartBitmap;
HBITMAP gStopBitmap;

// On Windows rand yields 0 to 32767, the range that the divisions by 32767.0 below rely on.
int DefaultRandom() { return std::rand(); }

void Tick(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void ShowItem(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

// Sends a message to the entry list. With no window it answers LB_ERR, the list box's own error
// value, so callers handle a closed window and a missing selection by the same test.
LRESULT List(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return gPlaylistWindow ? SendDlgItemMessageA(gPlaylistWindow, IDC_LIST_ENTRIES, message, wParam, lParam) : LB_ERR;
}
// LB_ERR is -1; turning it into 0 lets loops and comparisons treat a closed window as an empty
// list.
int EntryCount() {
  const LRESULT count = List(LB_GETCOUNT);
  return count == LB_ERR ? 0 : static_cast<int>(count);
}
void SetPlayingText(const std::string& text) {
  if (gPlaylistWindow) SetDlgItemTextA(gPlaylistWindow, IDC_LIST_PLAYING, text.c_str());
}

// The entries' submenu is found by position, as the last item of the Play menu. Null when either
// menu is missing or the last item opens no submenu.
HMENU PlaylistEntryMenu() {
  HMENU play = GetSubMenu(GetMenu(gMainWindow), PLAY_MENU_INDEX);
  if (!play) return nullptr;
  const int count = GetMenuItemCount(play);
  return count > 0 ? GetSubMenu(play, count - 1) : nullptr;
}

// Shows one decimal: 0.5 and 2 give "0.5 ... 2.0 s" with random delay, and "0.5 s" without it.
void ShowPlaylistDelayText(HWND dialog) {
  char text[64];
  if (gPlaylistSettings.DelayRandom)
    std::snprintf(text, sizeof text, "%.1f ... %.1f s", gPlaylistSettings.Dt1, gPlaylistSettings.Dt2);
  else
    std::snprintf(text, sizeof text, "%.1f s", gPlaylistSettings.Dt1);
  SetDlgItemTextA(dialog, IDC_LIST_DELAY_TEXT, text);
}

// With random delay the first unit label becomes the "..." between the two fields; otherwise it
// reads "s" and the second field is hidden with its unit.
void UpdatePlaylistDelayControls(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_DELAY_UNIT_1, gPlaylistSettings.DelayRandom ? "..." : "s");
  ShowItem(dialog, IDC_DELAY_T2, gPlaylistSettings.DelayRandom);
  ShowItem(dialog, IDC_DELAY_UNIT_2, gPlaylistSettings.DelayRandom);
}

// Plays path now; the label shows it, or why it was skipped.
void PlayEntryNow(const std::string& path) {
  // The path travels through the global gPlayFilePath, since the start call takes only the window
  // and the refusal text; it has to be set first.
  CopyText(gPlayFilePath, sizeof gPlayFilePath, path.c_str());
  std::string refusal;
  const int started = StartPlaybackQuietly(gMainWindow, &refusal);
  if (started)
    SetPlayingText(path);
  else
    SetPlayingText(path + " - skipped: " + (refusal.empty() ? "the output can not be opened" : refusal));
  // Moves on even when the entry was skipped, so one unplayable file does not hold up the list.
  // Running drops to 0 here while the last file may still be playing; it only prevents a further
  // entry.
  if (!SelectNextPlaylistEntry()) gPlaylist.Running = 0;
  // The next entry is already selected at this point, so the next Start continues with it instead
  // of repeating this one.
  if (gPlaylistSettings.StopAfterEach) gPlaylist.Running = 0;
}

// A negative position appends; otherwise the entry goes before the one at that position, which
// moves down with all that follow.
void AddEntry(const std::string& path, int at) {
  if (at < 0)
    List(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
  else
    List(LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(path.c_str()));
}

// Inserting goes before the selected entry and falls back to appending when nothing is selected.
// The pending delay is dropped even if the file dialog was cancelled.
void BrowseAndAdd(bool insert) {
  char path[PATH_SIZE] = "";
  if (BrowseForOpenFile(gMainWindow, path, sizeof path) && path[0]) {
    const LRESULT selected = List(LB_GETCURSEL);
    AddEntry(path, insert && selected != LB_ERR ? static_cast<int>(selected) : -1);
  }
  StopPlaylistTimer();
}

void DeleteSelectedEntry() {
  const LRESULT selected = List(LB_GETCURSEL);
  if (selected == LB_ERR) return;
  List(LB_DELETESTRING, static_cast<WPARAM>(selected));
  // The following entry has moved up into the freed position and becomes selected. Deleting index
  // 2 of 5 leaves 4 entries and selects index 2 again; deleting index 4 fails 4 < 4 and leaves
  // nothing selected.
  if (selected < EntryCount()) List(LB_SETCURSEL, static_cast<WPARAM>(selected));
}

// Takes the first of the dropped files and inserts it before the entry under the mouse, or appends
// it when the drop hit no entry.
void DropFiles(HWND dialog, HDROP drop) {
  char name[PATH_SIZE] = "";
  DragQueryFileA(drop, 0, name, sizeof name);
  POINT point{};
  DragQueryPoint(drop, &point);
  // Frees the drop handle, so the name and the point must have been copied out before.
  DragFinish(drop);
  if (!name[0]) return;
  HWND list = GetDlgItem(dialog, IDC_LIST_ENTRIES);
  // The drop point is relative to the dialog, but LB_GETITEMRECT answers in the list's client
  // coordinates.
  MapWindowPoints(dialog, list, &point, 1);
  int at = -1;
  // The loop ends at the first hit. Points exactly on a rectangle's edge do not count, and with no
  // hit the position stays -1.
  for (int i = 0; i < EntryCount() && at < 0; ++i) {
    RECT r{};
    if (List(LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) == LB_ERR) continue;
    if (point.x > r.left && point.x < r.right && point.y > r.top && point.y < r.bottom) at = i;
  }
  AddEntry(name, at);
  StopPlaylistTimer();
}

void InitPlaylistWindow(HWND dialog) {
  // Must come before LoadPlaylist, whose list messages go through this handle.
  gPlaylistWindow = dialog;
  gPlaylist.Running = 0;
  SendDlgItemMessageA(dialog, IDC_LIST_ENTRIES, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(dialog, IDC_LIST_FILE, "none");
  Tick(dialog, IDC_LIST_STOP_AFTER_EACH, gPlaylistSettings.StopAfterEach);
  Tick(dialog, IDC_LIST_LOOP, gPlaylistSettings.Loop);
  Tick(dialog, IDC_LIST_RANDOM, gPlaylistSettings.Random);
  Tick(dialog, IDC_LIST_DELAY, gPlaylistSettings.Delay);
  if (!gStartBitmap) gStartBitmap = LoadBitmapA(gInstance, "BMP_PLAY");
  if (!gStopBitmap) gStopBitmap = LoadBitmapA(gInstance, "BMP_STOP");
  SendDlgItemMessageA(dialog, IDC_LIST_START, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(gStartBitmap));
  SendDlgItemMessageA(dialog, IDC_LIST_STOP, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(gStopBitmap));
  if (gPlaylistSettings.PlaylistFile[0]) LoadPlaylist(1);
  ShowPlaylistDelayText(dialog);
}

// Seeds the random order anew at each start and plays the selected entry at once, without the
// delay. With nothing selected no file starts.
void StartPlaylist() {
  std::srand(GetTickCount());
  gPlaylist.Running = 1;
  PlayNextPlaylistEntry(1);
}

// The handle is cleared before the window goes, so list access from then on gets LB_ERR. A file
// already playing is not stopped here; only the continuation is.
void ClosePlaylistWindow(HWND dialog) {
  gPlaylist.Running = 0;
  gPlaylistWindow = nullptr;
  DestroyWindow(dialog);
}

// Returns whether the control was handled; settings take effect as soon as they are clicked.
bool OnPlaylistCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_LIST_START:
      StartPlaylist();
      return true;
    case IDC_LIST_ENTRIES:
      if (code == LBN_DBLCLK) StartPlaylist();
      return true;
    case IDC_LIST_STOP:
      // Cleared before the stop, so that an idle output is not taken as the cue for the next
      // entry.
      gPlaylist.Running = 0;
      StopPlayback(gMainWindow);
      return true;
    case IDC_LIST_STOP_AFTER_EACH:
    case IDC_LIST_DELAY: {
      // The two exclude each other.
      const bool on = Ticked(dialog, id);
      // Ticking one box clears the other's setting and tick; unticking leaves the other alone, so
      // both may be off.
      const int other = id == IDC_LIST_DELAY ? IDC_LIST_STOP_AFTER_EACH : IDC_LIST_DELAY;
      (id == IDC_LIST_DELAY ? gPlaylistSettings.Delay : gPlaylistSettings.StopAfterEach) = on;
      if (on) {
        (id == IDC_LIST_DELAY ? gPlaylistSettings.StopAfterEach : gPlaylistSettings.Delay) = 0;
        Tick(dialog, other, 0);
      }
      return true;
    }
    case IDC_LIST_LOOP:
      gPlaylistSettings.Loop = Ticked(dialog, id);
      return true;
    case IDC_LIST_RANDOM:
      gPlaylistSettings.Random = Ticked(dialog, id);
      return true;
    case IDC_LIST_APPEND:
    case IDC_LIST_INSERT:
      BrowseAndAdd(id == IDC_LIST_INSERT);
      return true;
    case IDC_LIST_DELETE:
      DeleteSelectedEntry();
      return true;
    case IDC_LIST_DELETE_ALL:
      List(LB_RESETCONTENT);
      // An empty name keeps InitPlaylistWindow from loading the old file when the window opens
      // again.
      gPlaylistSettings.PlaylistFile[0] = 0;
      SetDlgItemTextA(dialog, IDC_LIST_FILE, "");
      return true;
    case IDC_LIST_OPEN:
      if (BrowseForFileWithFilter(dialog, gInstance, gPlaylistSettings.PlaylistFile,
                                  sizeof gPlaylistSettings.PlaylistFile, IDS_PLAYLIST_FILTER))
        LoadPlaylist(1);
      return true;
    case IDC_LIST_SAVE:
      SavePlaylist();
      // Reading the file back renumbers the menu items, which GetPlaylistEntryPath resolves
      // against the file and not against the list.
      LoadPlaylist(1);
      return true;
    case IDC_LIST_SET_DELAY:
      DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_DELAY_SETTINGS), dialog, DelaySettingsDlgProc, 0);
      ShowPlaylistDelayText(dialog);
      return true;
    case IDC_LIST_LOG: {
      const std::string command = std::string("notepad.exe ") + gPlaybackLogPath;
      gRunCommandLine(command.c_str(), SW_SHOW);
      return true;
    }
    case IDC_HELP_BUTTON:
      OpenHelpContext(dialog, HELP_CONTEXT_PLAYLIST);
      return true;
    case IDCANCEL:
      return true;  // Escape does nothing
    case IDOK:
      ClosePlaylistWindow(dialog);
      return true;
  }
  return false;
}

}  // namespace

int (*gPlaylistRandom)() = DefaultRandom;

void OpenPlaylistWindow(HWND window) {
  // IsWindow guards against a handle whose window has been destroyed by another way than
  // ClosePlaylistWindow.
  if (gPlaylistWindow && IsWindow(gPlaylistWindow)) {
    ShowWindow(gPlaylistWindow, SW_SHOWNORMAL);
    SetForegroundWindow(gPlaylistWindow);
    return;
  }
  HWND dialog = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_PLAYLIST), window, PlaylistDlgProc, 0);
  if (dialog) ShowWindow(dialog, SW_SHOW);
}

INT_PTR CALLBACK PlaylistDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitPlaylistWindow(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnPlaylistCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_DROPFILES:
      DropFiles(dialog, reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_CLOSE:
      ClosePlaylistWindow(dialog);
      return TRUE;
  }
  (void)lParam;
  return FALSE;
}

// Empty text stands for no selection, a failed query or a closed window; callers then play
// nothing.
std::string GetSelectedPlaylistEntry() {
  const LRESULT selected = List(LB_GETCURSEL);
  if (selected == LB_ERR) return "";
  const LRESULT length = List(LB_GETTEXTLEN, static_cast<WPARAM>(selected));
  if (length == LB_ERR) return "";
  // One byte more than the length, for the terminator LB_GETTEXT writes.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  List(LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
  // LB_GETTEXTLEN may report more than the real length, so the text is cut at its terminator.
  text.resize(std::strlen(text.c_str()));
  return text;
}

int SelectNextPlaylistEntry() {
  const int count = EntryCount();
  int next;
  if (gPlaylistSettings.Random) {
    // Scales the number to an index: 16384 with 5 entries gives 2.5, cut to 2. The same entry can
    // come up twice in a row.
    next = static_cast<int>(gPlaylistRandom() / 32767.0 * count);
  } else {
    const LRESULT selected = List(LB_GETCURSEL);
    // No selection counts as -1, so the next entry is the first.
    next = (selected == LB_ERR ? -1 : static_cast<int>(selected)) + 1;
  }
  if (next < count) {
    List(LB_SETCURSEL, static_cast<WPARAM>(next));
    return 1;
  }
  // Past the end the list returns to its first entry whether or not it loops; the result alone
  // tells the caller to go on. With 3 entries and index 2 selected, next is 3, index 0 is selected
  // and Loop is returned.
  List(LB_SETCURSEL, 0);
  return gPlaylistSettings.Loop;
}

// The flag is cleared along with the timer because KillTimer does not remove a timer message
// already queued; PlayDelayedPlaylistEntry ignores such a latecomer.
int StopPlaylistTimer() {
  KillTimer(gMainWindow, PLAYLIST_DELAY_TIMER);
  gPlaylist.DelayPending = 0;
  if (EntryCount() != 1) return 0;
  List(LB_SETCURSEL, 0);
  return 1;
}

unsigned PlaylistDelayMs(int r) {
  const PlaylistSettings& s = gPlaylistSettings;
  // Interpolates between the two bounds: with 2 and 6 seconds, r = 0 gives 2000 ms and r = 32767
  // gives 6000 ms.
  const double seconds = s.DelayRandom ? s.Dt1 + r / 32767.0 * (s.Dt2 - s.Dt1) : s.Dt1;
  return seconds > 0 ? static_cast<unsigned>(seconds * 1000) : 0;
}

// Chooses between ending, playing now and waiting. A list no longer running resets the label and
// the level meter; an empty selection leaves everything as it is.
void PlayNextPlaylistEntry(int immediate) {
  if (!gPlaylist.Running) {
    SetPlayingText("none");
    DrawLevelMeter(gPlaylistWindow, METER_X, METER_Y, METER_SLOT, 0, 1);
    return;
  }
  const std::string path = GetSelectedPlaylistEntry();
  if (path.empty()) return;
  if (!gPlaylistSettings.Delay || immediate == 1) {
    PlayEntryNow(path);
    return;
  }
  const unsigned ms = PlaylistDelayMs(gPlaylistSettings.DelayRandom ? gPlaylistRandom() : 0);
  // A computed delay of 0 still goes through the timer, with 1 ms, so the delayed path stays the
  // same.
  SetTimer(gMainWindow, PLAYLIST_DELAY_TIMER, ms > 0 ? ms : 1, nullptr);
  gPlaylist.DelayPending = 1;
  SetPlayingText(path + " (delayed)");
}

void PlayDelayedPlaylistEntry() {
  // SetTimer repeats until killed, but each delay must fire once.
  KillTimer(gMainWindow, PLAYLIST_DELAY_TIMER);
  if (!gPlaylist.DelayPending) return;
  const std::string path = GetSelectedPlaylistEntry();
  if (path.empty()) return;
  // The delay stays pending until the file ends, so that timer 1 does not move on meanwhile.
  PlayEntryNow(path);
  // An entry that did not start leaves nothing to wait for: the list goes on.
  if (!IsPlaybackOutputBusy()) gPlaylist.DelayPending = 0;
}

void ClearPlaylistMenu() {
  HMENU menu = PlaylistEntryMenu();
  if (!menu) return;
  // Item ids run without gaps from the first, so the first failed deletion marks the end.
  for (int id = IDM_PLAYLIST_ENTRY_FIRST; id <= IDM_PLAYLIST_ENTRY_LAST; ++id)
    if (!DeleteMenu(menu, static_cast<UINT>(id), MF_BYCOMMAND)) break;
}

// The menu is emptied before the file is read, so an unreadable file leaves no old items behind,
// while the window's list keeps its contents.
void LoadPlaylist(int fillWindow) {
  ClearPlaylistMenu();
  PlaylistFileContents contents;
  if (!ReadPlaylistFile(gPlaylistSettings.PlaylistFile, &contents)) return;
  if (fillWindow) List(LB_RESETCONTENT);
  HMENU menu = PlaylistEntryMenu();
  for (size_t i = 0; i < contents.Entries.size(); ++i) {
    const std::string& entry = contents.Entries[i];
    if (fillWindow) AddEntry(entry, -1);
    const int id = IDM_PLAYLIST_ENTRY_FIRST + static_cast<int>(i);
    // Entries beyond the last menu id get no menu item but still appear in the list.
    if (menu && id <= IDM_PLAYLIST_ENTRY_LAST) {
      char text[PATH_SIZE];
      AbbreviatePath(entry.c_str(), text, sizeof text, MENU_TEXT_CHARS);
      AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(id), text);
    }
  }
  if (fillWindow && gPlaylistWindow) {
    // Selects the first entry, which makes it the one Start plays.
    List(LB_SETCURSEL, 0);
    SetDlgItemTextA(gPlaylistWindow, IDC_LIST_FILE, gPlaylistSettings.PlaylistFile);
    if (contents.TooLong > 0) {
      char text[160];
      std::snprintf(text, sizeof text, "%i line(s) of the playlist file longer than %i characters skipped",
                    contents.TooLong, PATH_SIZE - 1);
      SetPlayingText(text);
    }
  }
  gPlaybackNotices.MenuRebuilt(gMainWindow);
}

// Writes the list as it stands in the window, unsaved additions included. If the file cannot be
// created, it returns without updating the file label.
void SavePlaylist() {
  if (BrowseForPlaylistSave(gMainWindow, gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile)) {
    std::vector<std::string> entries;
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
      const LRESULT length = List(LB_GETTEXTLEN, static_cast<WPARAM>(i));
      if (length == LB_ERR) continue;
      std::string text(static_cast<size_t>(length) + 1, '\0');
      List(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
      text.resize(std::strlen(text.c_str()));
      entries.push_back(text);
    }
    void* file = CreateDataFile(gPlaylistSettings.PlaylistFile);
    if (!file) return;
    const std::string text = FormatPlaylistFile(entries);
    WriteDataFile(file, text.data(), text.size());
    CloseDataFile(file);
  }
  if (gPlaylistWindow) SetDlgItemTextA(gPlaylistWindow, IDC_LIST_FILE, gPlaylistSettings.PlaylistFile);
}

int GetPlaylistEntryPath(int n, char* path, size_t size) {
  std::string entry;
  // The terminator needs room too: a 260-byte buffer takes at most 259 characters. A longer path
  // is refused rather than cut, since a cut path would name another file.
  if (!GetPlaylistFileEntry(gPlaylistSettings.PlaylistFile, n, &entry) || entry.size() + 1 > size) return 0;
  CopyText(path, size, entry.c_str());
  return 1;
}

// The random tick is stored at once and survives Cancel, whereas the two times are taken over only
// on OK.
INT_PTR CALLBACK DelaySettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      Tick(dialog, IDC_DELAY_RANDOM, gPlaylistSettings.DelayRandom);
      UpdatePlaylistDelayControls(dialog);
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", gPlaylistSettings.Dt1);
      SetDlgItemTextA(dialog, IDC_DELAY_T1, text);
      std::snprintf(text, sizeof text, "%.1f", gPlaylistSettings.Dt2);
      SetDlgItemTextA(dialog, IDC_DELAY_T2, text);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DELAY_RANDOM:
          gPlaylistSettings.DelayRandom = Ticked(dialog, IDC_DELAY_RANDOM);
          UpdatePlaylistDelayControls(dialog);
          return TRUE;
        case IDOK: {
          char text[32];
          float value;
          GetDlgItemTextA(dialog, IDC_DELAY_T1, text, sizeof text);
          // Text that does not start with a number leaves the previous value in place.
          if (std::sscanf(text, "%f", &value) == 1) gPlaylistSettings.Dt1 = value;
          GetDlgItemTextA(dialog, IDC_DELAY_T2, text, sizeof text);
          if (std::sscanf(text, "%f", &value) == 1) gPlaylistSettings.Dt2 = value;
          // Makes both times non-negative, then puts the smaller first, so PlaylistDelayMs gets an
          // ascending range: -5 and 2 become 5 and 2, then 2 and 5.
          if (gPlaylistSettings.Dt1 < 0) gPlaylistSettings.Dt1 = -gPlaylistSettings.Dt1;
          if (gPlaylistSettings.Dt2 < 0) gPlaylistSettings.Dt2 = -gPlaylistSettings.Dt2;
          if (gPlaylistSettings.Dt1 > gPlaylistSettings.Dt2) {
            const float t = gPlaylistSettings.Dt1;
            gPlaylistSettings.Dt1 = gPlaylistSettings.Dt2;
            gPlaylistSettings.Dt2 = t;
          }
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, HELP_CONTEXT_DELAY);
          return TRUE;
      }
      break;
  }
  return FALSE;
}
