// A file dropped on the main window: a configuration, a WAV file or folder input, a playlist
// or a file to play.
#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/monitoring.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/config_file_windows.h"
#include "settings/configuration.h"
#include "ui/main_window_handlers.h"
#include "ui/startup.h"

namespace {

constexpr int PLAYLIST_ENTRY_TEXT = 1253;

// The last file dropped while a block road ran; opened once the roads are left.
char gDeferredDropPath[PATH_TEXT_SIZE];
int gDropDeferred;

void CopyPath(char* target, const char* path) { lstrcpynA(target, path, PATH_TEXT_SIZE); }

const char* FindExtension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '\\');
  return dot && (!slash || dot > slash) ? dot : nullptr;
}

void StartBatchAndMonitoring(HWND window) {
  if (StartWavFolderBatch(window, 0)) StartMonitoring(window);
}

void LoadDroppedConfiguration(HWND window, const char* path) {
  bool wasMonitoring = gMonitoring != 0;
  if (wasMonitoring) StopMonitoringSafely(window, 0);
  if (IsWavFolderBatchRunning()) FinishWavFolderBatch(window, 0, 1);
  // A refused file shows its message in the type check; monitoring restarts all the same.
  OpenChosenConfiguration(window, path);
  if (wasMonitoring) StartMonitoring(window);
}

void OpenDroppedPlaylist(HWND window, const char* path) {
  CopyPath(gPlaylistSettings.PlaylistFile, path);
  LoadPlaylist(1);
  if (!gPlaylistWindow) {
    gPlaylistWindow = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_PLAYLIST), window,
                                         PlaylistDlgProc, 0);
    SetForegroundWindow(window);
    StartPlaylist();
  } else {
    gPlaylist.Running = 0;
    SetDlgItemTextA(gPlaylistWindow, PLAYLIST_ENTRY_TEXT, "");
    StopPlayback(window, PLAYBACK_DEVICE_STATE);
    StartPlaylist();
  }
}

void OpenDroppedWavFile(HWND window, const char* path) {
  if (gConfig.DeviceType[0] == WAV_FILE && gConfig.DeviceSlot[0] < SLOT_COUNT) {
    CopyPath(gConfig.WavSourcePath[gConfig.DeviceSlot[0]], path);
    StartBatchAndMonitoring(window);
    return;
  }
  CopyPath(gPlayFilePath, path);
  StartPlayback(window, 0, 0);
}

}  // namespace

void OpenDroppedFile(HWND window, const char* path) {
  const char* extension = FindExtension(path);
  if (extension && (!std::strcmp(extension, ".INI") || !std::strcmp(extension, ".ini"))) {
    LoadDroppedConfiguration(window, path);
  } else if (gConfig.DeviceType[0] == WAV_FILE_FOLDER && gConfig.DeviceSlot[0] < SLOT_COUNT) {
    CopyPath(gConfig.WavSourcePath[gConfig.DeviceSlot[0]], path);
    StartBatchAndMonitoring(window);
  } else if (!extension) {
    MessageBoxA(window, "This is not a valid file!", MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
  } else if (!std::strcmp(extension, ".txt") || !std::strcmp(extension, ".TXT")) {
    OpenDroppedPlaylist(window, path);
  } else if (!std::strcmp(extension, ".wav") || !std::strcmp(extension, ".WAV")) {
    OpenDroppedWavFile(window, path);
  }
}

void HandleDroppedFiles(HWND window, HDROP drop) {
  char path[PATH_TEXT_SIZE] = "";
  UINT length = DragQueryFileA(drop, 0, path, sizeof path);
  DragFinish(drop);
  if (length == 0 || length >= sizeof path) return;
  // A drop that would stop monitoring waits until no block road is suspended. Posting it
  // again would feed the nested message loop of timer 2 for ever.
  if (IsAnyBlockRoadActive()) {
    CopyPath(gDeferredDropPath, path);
    gDropDeferred = 1;
    return;
  }
  OpenDroppedFile(window, path);
}

void ForgetDeferredDroppedFile() { gDropDeferred = 0; }

void OpenDeferredDroppedFile(HWND window) {
  if (!gDropDeferred || IsAnyBlockRoadActive()) return;
  gDropDeferred = 0;
  char path[PATH_TEXT_SIZE];
  CopyPath(path, gDeferredDropPath);
  OpenDroppedFile(window, path);
}
