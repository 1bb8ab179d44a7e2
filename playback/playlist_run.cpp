// Running a playlist: entries one after another with their pauses, and the time table.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/clock.h"
#include "common/main_window_handle.h"
#include "common/number_text.h"
#include "common/timer_ids.h"
#include "engine/device_state.h"
#include "engine/playback_flags.h"
#include "engine/unattended_reports.h"
#include "field/field_services.h"
#include "playback/playback_windows.h"
#include "playback/playlist_file.h"
#include "playback/playlist_order.h"
#include "playback/playlist_rows.h"
#include "playback/playlist_times.h"
#include "resources/playback_dialog_ids.h"
#include "settings/settings_blocks.h"

namespace {

void ShowPlaying(const char* text) {
  if (gPlaylistWindow) SetDlgItemTextA(gPlaylistWindow, IDC_PL_PLAYING, text);
}

void ShowText(int id, const char* text) {
  if (gPlaylistWindow) SetDlgItemTextA(gPlaylistWindow, id, text);
}

// A failed start ends the list; the engine may already have cleared Running.
void EndAfterFailedStart(bool wasRunning) {
  if (wasRunning) WritePlaylistLogLine(0);
  gPlaylist.Running = 0;
  gPlaylist.DelayPending = 0;
}

void CopyPlayPath(const char* path) {
  std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", path);
}

int64_t MomentOfRow(int row) {
  return ComputePlaylistMoment(gPlaylistSettings.StartBase, gPlaylist.StartTime, GetEntryStartSeconds(row));
}

// A playlist may run with nobody at the machine: a file that cannot be read is reported in the
// status window and the LOG instead of the engine's box, which would hold the list until a click.
bool IsEntryReadable(const char* path) {
  if (IsReadableSourceFile(path)) return true;
  char text[PLAYLIST_TOKEN_SIZE + 64];
  std::snprintf(text, sizeof text, "%s can not be read: the playlist was stopped.", path);
  ReportUnattendedProblem(PLAYLIST_ALERT, text);
  return false;
}

// A start that nobody asked for just then (the next entry after the end of one, a delayed entry,
// a time-table moment) reports what refuses it instead of waiting on a box.
bool StartListedFile(bool unattended) {
  if (!unattended) return StartPlayback(gMainWindow, 0, 0) != 0;
  UnattendedStart start(PLAYLIST_ALERT);
  return StartPlayback(gMainWindow, 0, 0) != 0;
}

// Starts the playlist's next file; 0 when it did not start.
int StartEntryPlayback(const char* path, bool unattended) {
  const bool wasRunning = gPlaylist.Running != 0;
  if (!IsEntryReadable(path) || !StartListedFile(unattended)) {
    EndAfterFailedStart(wasRunning);
    return 0;
  }
  ShowPlaying(path);
  if (gPlaylistSettings.StopAfterEach) gPlaylist.Running = 0;
  return 1;
}

void EndTimetable() {
  WritePlaylistLog(0);
  gPlaylist.Running = 0;
}

}  // namespace

void StartPlaylist() {
  ApplyStartTimeEdit();
  if (gPlaylistSettings.Timetable) {
    StartPlaylistTimetable(gMainWindow);
    return;
  }
  if (gPlaylistSettings.Random && !gPlaylistSettings.Loop && GetSelectedPlaylistEntry() == 0) ShufflePlaylist();
  std::srand(GetTickCount());
  gPlaylist.Running = 1;
  WritePlaylistLog(1);
  if (!PlayNextPlaylistEntry(1)) gPlaylist.Running = 0;
}

int PlayNextPlaylistEntry(int immediate) {
  if (!gPlaylist.Running) {
    ShowPlaying("none");
    DrawPlaybackMeters(0, 0, 1);
    UpdatePlaybackTitle(gPlaylistWindow, 0, 1);
    return 1;
  }
  char path[PLAYLIST_TOKEN_SIZE];
  TakeSelectedEntryPath(path, sizeof path);
  if (!path[0]) {
    EndAfterFailedStart(true);
    return 0;
  }
  if (!gPlaylistSettings.Timetable && gPlaylistSettings.Delay && !immediate) {
    const double t = ComputePlaylistDelay(gPlaylistSettings.Dt1, gPlaylistSettings.Dt2,
                                          gPlaylistSettings.DelayRandom, std::rand());
    SetTimer(gMainWindow, PLAYLIST_DELAY, static_cast<UINT>(std::trunc(t * 1000)), nullptr);
    gPlaylist.DelayPending = 1;
    char text[PLAYLIST_TOKEN_SIZE + 16];
    std::snprintf(text, sizeof text, "%s (delayed)", path);
    ShowPlaying(text);
    return 1;
  }
  CopyPlayPath(path);
  if (!SelectNextPlaylistEntry()) {
    WritePlaylistLog(0);
    gPlaylist.Running = 0;  // the last entry still plays
  }
  return StartEntryPlayback(path, immediate == 0);
}

void PlayDelayedPlaylistEntry() {
  if (!gPlaylistSettings.Timetable) KillTimer(gMainWindow, PLAYLIST_DELAY);
  if (!gPlaylist.DelayPending) return;
  char path[PLAYLIST_TOKEN_SIZE];
  TakeSelectedEntryPath(path, sizeof path);
  if (!path[0]) {
    EndAfterFailedStart(true);
    return;
  }
  CopyPlayPath(path);
  if (!SelectNextPlaylistEntry()) {
    WritePlaylistLog(0);
    gPlaylist.Running = 0;
  }
  // DelayPending stays set while the entry plays, so the list advances only after it.
  StartEntryPlayback(path, true);
}

void StopPlaylist() {
  WritePlaylistLog(0);
  gPlaylist.Running = 0;
  ShowText(IDC_PL_START_TEXT, "");
  StopPlayback(gMainWindow, PLAYBACK_OUTPUT_DEVICE);
  gLoopPlaying = 0;
}

void StartPlaylistTimetable(HWND) {
  gPlaylist.StartTime = ReadUnixSeconds();
  gPlaylist.LastFired = 0;
  gPlaylist.Running = 1;
  WritePlaylistLog(1);
  const int count = GetPlaylistEntryCount();
  std::vector<float> seconds(count);
  for (int i = 0; i < count; ++i) seconds[i] = GetEntryStartSeconds(i);
  int64_t moment = 0;
  const int row = FindFirstTimetableRow(seconds.data(), count, gPlaylistSettings.StartBase, gPlaylist.StartTime,
                                        gPlaylist.StartTime, &moment);
  gPlaylist.CurrentEntry = row;
  if (row >= count) {  // nothing to play
    EndTimetable();
    return;
  }
  gPlaylist.NextStartTime = moment;
  SelectPlaylistEntry(row);
  ShowSelectedStartTime();
}

void ServicePlaylistTimetable(HWND) {
  if (!gPlaylist.Running) {
    if (!gPlaybackRunning) {
      ShowText(IDC_PL_PLAYING, "");
      ShowText(IDC_PL_COUNTDOWN, "");
      ShowText(IDC_PL_START_TEXT, "");
    }
    return;
  }
  const int64_t now = ReadUnixSeconds();
  if (IsTimetableMomentDue(now, gPlaylist.NextStartTime, gPlaylist.LastFired)) {
    gPlaylist.LastFired = now;
    char path[PLAYLIST_TOKEN_SIZE];
    TakeSelectedEntryPath(path, sizeof path);
    GetPlaylistEntryPathText(gPlaylist.CurrentEntry, path, sizeof path);
    SelectPlaylistEntry(gPlaylist.CurrentEntry);
    ShowSelectedStartTime();
    if (!path[0]) {
      EndTimetable();
      return;
    }
    CopyPlayPath(path);
    // A moment that comes while a file still plays is passed over.
    if (!gPlaybackRunning) {
      if (!IsEntryReadable(path) || !StartListedFile(true)) {
        EndAfterFailedStart(true);
        return;
      }
      ShowPlaying(path);
    }
    const int next = gPlaylist.CurrentEntry + 1;
    if (next < GetPlaylistEntryCount()) {
      SelectPlaylistEntry(next);
      gPlaylist.NextStartTime = MomentOfRow(next);
    } else if (gPlaylistSettings.StartBase == RELATIVE_TO_START) {
      EndTimetable();
      return;
    } else {
      SelectPlaylistEntry(0);
      gPlaylist.NextStartTime = MomentOfRow(0);
    }
    ShowSelectedStartTime();
  }
  char text[PLAYLIST_TIME_TEXT_SIZE + 1];
  if (!gPlaybackRunning) {
    if (GetSelectedPlaylistEntry() != gPlaylist.CurrentEntry) {
      SelectPlaylistEntry(gPlaylist.CurrentEntry);
      ShowSelectedStartTime();
    }
    ShowText(IDC_PL_PLAYING, "");
    text[0] = '-';
    FormatTimetableClock(static_cast<double>(std::llabs(now - gPlaylist.NextStartTime)), text + 1);
    ShowText(IDC_PL_COUNTDOWN, text);
  }
  const double clock = gPlaylistSettings.StartBase == RELATIVE_TO_START
                           ? static_cast<double>(now - gPlaylist.StartTime)
                           : static_cast<double>(GetSecondsOfDay());
  FormatTimetableClock(clock, text);
  ShowText(IDC_PL_START_TEXT, text);
}

void ShowDelayText(HWND window) {
  char text[PLAYLIST_TIME_TEXT_SIZE * 2];
  FormatDelayText(gPlaylistSettings.Dt1, gPlaylistSettings.Dt2, gPlaylistSettings.DelayRandom, text, sizeof text);
  SetDlgItemTextA(window, IDC_PL_DELAY_TEXT, text);
}
