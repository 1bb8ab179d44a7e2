// The modeless "Playback Volume" window (dialog 171): a volume per channel, ganged or
// individual, mute, the start with every playback ("launch") and the level meter.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "common/dialog_items.h"
#include "common/main_window_handle.h"
#include "common/window_placement.h"
#include "engine/device_state.h"
#include "playback/playback_windows.h"
#include "playback/volume_rules.h"
#include "resources/playback_dialog_ids.h"
#include "settings/settings_blocks.h"

namespace {

using namespace dialog_items;

// Used only to clamp the first position; the window is never resized to it.
constexpr int PLACEMENT_WIDTH = 170;
constexpr int BOTTOM_MARGIN = 12;

struct VolumeRow {
  int Track, Minus, Plus, Text;
};
// The index is also the index into VolumeDb, so the order must match the channels.
const VolumeRow kRows[VOLUME_ROWS] = {
    {IDC_PV_TRACK1, IDC_PV_MINUS1, IDC_PV_PLUS1, IDC_PV_TEXT1},
    {IDC_PV_TRACK2, IDC_PV_MINUS2, IDC_PV_PLUS2, IDC_PV_TEXT2},
    {IDC_PV_TRACK3, IDC_PV_MINUS3, IDC_PV_PLUS3, IDC_PV_TEXT3},
    {IDC_PV_TRACK4, IDC_PV_MINUS4, IDC_PV_PLUS4, IDC_PV_TEXT4},
};

HWND VolumeWindow() { return static_cast<HWND>(gPlaylist.VolumeWindow); }

void ShowRow(HWND window, int row, bool on) {
  const VolumeRow& r = kRows[row];
  for (int id : {r.Track, r.Minus, r.Plus, r.Text}) Show(window, id, on);
}

void PlaceWindow(HWND window) {
  PlaylistSettings& s = gPlaylistSettings;
  // A negative VolPosX counts as no stored position. With the main window's right edge at 800 and
  // its top at 100, the window goes to 807, 108 before clamping.
  if (s.VolPosX < 0) {
    RECT main{};
    if (gMainWindow) GetWindowRect(gMainWindow, &main);
    s.VolPosX = ClampWindowX(main.right + 7, PLACEMENT_WIDTH);
    s.VolPosY = main.top + 8;
    SetWindowPos(window, nullptr, s.VolPosX, s.VolPosY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // Clamping works on copies; if the window really moves, WM_MOVE stores the new position.
  int x = s.VolPosX, y = s.VolPosY;
  ClampWindowPosition(&x, &y);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Both boxes get the same state although at most one is shown, so a change of layout never reveals
// an outdated one. The setting holds the opposite sense, Individual.
void ShowGanged(HWND window) {
  const int ganged = gPlaylistSettings.Individual ? 0 : 1;
  Check(window, IDC_PV_GANGED2, ganged);
  Check(window, IDC_PV_GANGED4, ganged);
}

void InitWindow(HWND window) {
  // Set here because WM_INITDIALOG arrives before CreateDialogParamA returns, and WM_MOVE from
  // PlaceWindow stores a position only for the window recorded here.
  gPlaylist.VolumeWindow = window;
  PlaceWindow(window);
  Check(window, IDC_PV_LAUNCH, gPlaylistSettings.AutoLaunch);
  Check(window, IDC_PV_MUTE, gPlaybackMuted);
  for (const VolumeRow& r : kRows) {
    // The range must be set before the texts and positions below, since a track bar limits
    // positions to its current range.
    SendDlgItemMessageA(window, r.Track, TBM_SETRANGEMIN, FALSE, VOLUME_MIN_DB);
    SendDlgItemMessageA(window, r.Track, TBM_SETRANGEMAX, TRUE, VOLUME_MAX_DB);
  }
  ShowGanged(window);
  ShowPlaybackVolumeTexts(window);
  const int channels = gDeviceStates[PLAYBACK_DEVICE_STATE].ChannelCount;
  // Without a known channel count the two-row layout is used; four channels give kind 3.
  ShowVolumeRows(window, channels > 0 ? channels - 1 : 1);
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

void EndVolumeWindow(HWND window) {
  // Cleared before the window is destroyed, so that late move messages no longer store a position
  // and the window can be opened again.
  gPlaylist.VolumeWindow = nullptr;
  DestroyWindow(window);
}

// Refreshes all rows, not just the given one, because a ganged change alters all four.
void SetRow(int row, int db) {
  SetVolumeRow(gPlaylistSettings.VolumeDb, row, db, gPlaylistSettings.Individual);
  ShowPlaybackVolumeTexts(VolumeWindow());
}

// Finds the row by the track bar's handle and asks the bar for its position, as WM_HSCROLL carries
// the position only for some kinds of movement.
void TrackMoved(HWND window, HWND track) {
  for (int row = 0; row < VOLUME_ROWS; ++row)
    if (GetDlgItem(window, kRows[row].Track) == track)
      SetRow(row, static_cast<int>(SendMessageA(track, TBM_GETPOS, 0, 0)));
}

void SetGanged(HWND window, int id) {
  const bool ganged = Checked(window, id);
  // Must precede SetRow, which reads Individual to decide whether all rows follow. Ganging -3, 5,
  // 0, 0 thus gives -3 in all four; ungangings leave the values as they are.
  gPlaylistSettings.Individual = ganged ? 0 : 1;
  ShowGanged(window);
  if (ganged) SetRow(0, gPlaylistSettings.VolumeDb[0]);
}

void SetDefaults(HWND window) {
  gPlaylistSettings.Individual = 0;
  for (int row = 0; row < VOLUME_ROWS; ++row) gPlaylistSettings.VolumeDb[row] = 0;
  ShowPlaybackVolumeTexts(window);
  ShowGanged(window);
  SetPlaybackMuted(gMainWindow, 0);
}

bool StepRow(int id) {
  for (int row = 0; row < VOLUME_ROWS; ++row) {
    // The step starts from the clicked row's own value: "+" on a row at -5 gives -4, which goes to
    // all rows while ganged.
    const int step = id == kRows[row].Plus ? 1 : id == kRows[row].Minus ? -1 : 0;
    if (!step) continue;
    SetRow(row, StepVolumeDb(gPlaylistSettings.VolumeDb[row], step));
    return true;
  }
  return false;
}

INT_PTR HandleCommand(HWND window, int id) {
  switch (id) {
    case IDOK:
    // The dialog's default handling turns WM_CLOSE into IDCANCEL, so the close box ends up here
    // too.
    case IDCANCEL: EndVolumeWindow(window); return TRUE;
    case IDC_PV_MUTE: SetPlaybackMuted(gMainWindow, Checked(window, id) ? 1 : 0); return TRUE;
    case IDC_PV_LAUNCH: gPlaylistSettings.AutoLaunch = Checked(window, id) ? 1 : 0; return TRUE;
    case IDC_PV_GANGED2:
    case IDC_PV_GANGED4: SetGanged(window, id); return TRUE;
    case IDC_PV_DEFAULT: SetDefaults(window); return TRUE;
    default: return StepRow(id) ? TRUE : FALSE;
  }
}

void StorePosition(HWND window) {
  RECT rect;
  // Takes the outer frame in screen coordinates, as SetWindowPos expects; WM_MOVE itself carries
  // the client area's corner.
  GetWindowRect(window, &rect);
  gPlaylistSettings.VolPosX = rect.left;
  gPlaylistSettings.VolPosY = rect.top;
}

}  // namespace

void ShowPlaybackVolumeWindow(HWND window) {
  if (gPlaylist.VolumeWindow) return;
  HWND owner = gMainWindow ? gMainWindow : window;
  gPlaylist.VolumeWindow = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLAYBACK_VOLUME),
                                              owner, PlaybackVolumeDlgProc, 0);
  if (owner) SetForegroundWindow(owner);
}

void ShowPlaybackVolumeTexts(HWND window) {
  if (!window) return;
  for (int row = 0; row < VOLUME_ROWS; ++row) {
    char text[32];
    FormatVolumeDbText(gPlaylistSettings.VolumeDb[row], text, sizeof text);
    SetDlgItemTextA(window, kRows[row].Text, text);
    // TBM_SETPOS sends no WM_HSCROLL, so this does not lead back into TrackMoved.
    SendDlgItemMessageA(window, kRows[row].Track, TBM_SETPOS, TRUE, gPlaylistSettings.VolumeDb[row]);
  }
}

void ShowVolumeRows(HWND window, int kind) {
  if (!window) return;
  const VolumeRowsShown shown = ChooseVolumeRows(kind);
  // Row 1 is left out because every layout shows it.
  for (int row = 1; row < VOLUME_ROWS; ++row) ShowRow(window, row, row < shown.Rows);
  Show(window, IDC_PV_GANGED2, shown.GangedBelowRow2);
  Show(window, IDC_PV_GANGED4, shown.GangedBelowRow4);
  const int below = shown.Bottom == VOLUME_BOTTOM_ROW1           ? IDC_PV_MINUS1
                    : shown.Bottom == VOLUME_BOTTOM_GANGED_ROW2 ? IDC_PV_GANGED2
                                                                : IDC_PV_GANGED4;
  RECT control, rect;
  GetWindowRect(GetDlgItem(window, below), &control);
  GetWindowRect(window, &rect);
  // Both rectangles are in screen coordinates: a control bottom of 400 and a window top of 200
  // give a height of 212. The width stays.
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, control.bottom + BOTTOM_MARGIN - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK PlaybackVolumeDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitWindow(window); return TRUE;
    case WM_MOVE:
      // Moves during creation, before InitWindow has recorded the handle, must not overwrite the
      // stored position.
      if (window == VolumeWindow()) StorePosition(window);
      return FALSE;
    case WM_HSCROLL: TrackMoved(window, reinterpret_cast<HWND>(lParam)); return TRUE;
    case WM_COMMAND: return HandleCommand(window, LOWORD(wParam));
    default: return FALSE;
  }
}
