// Stand-ins for playback and the playlist (see pending.h); each goes when its real body comes.
// None of them touches a file or reports success.
#include "legacy/playback/pending.h"

int StartPlayback(HWND) { return 0; }
void StopPlayback(HWND) {}
void ReleasePlayButton(HWND) {}
int ShowPlaybackOutputDeviceDialog(HWND) { return 0; }
void ShowPlaybackSettingsDialog(HWND) {}
void OpenPlaylistWindow(HWND) {}
void LoadPlaylist(int) {}
void ClearPlaylistMenu() {}
int GetPlaylistEntryPath(int, char*, size_t) { return 0; }
void PlayNextPlaylistEntry(int) {}
void PlayDelayedPlaylistEntry() {}
void DrawLevelMeter(HWND, int, int, int, int, int) {}
