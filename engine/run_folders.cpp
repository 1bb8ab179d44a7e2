#include "settings/run_folders.h"

#include <direct.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/device_state.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

// Index of the first '\' that ends a level which can be made: behind a drive ("C:\") or
// the server and share of a network path ("\\server\share\").
size_t FirstLevelEnd(const char* path) {
  if (path[0] == '\\' && path[1] == '\\') {
    int separators = 0;
    for (size_t i = 2; path[i]; ++i)
      if (path[i] == '\\' && ++separators == 2) return i + 1;
    return std::strlen(path);
  }
  if (path[0] && path[1] == ':') return 3;
  return 1;
}

// 0 only when the parent of the folder does not exist.
int MakeFolder(const char* folder) {
  if (_mkdir(folder) == 0) return 1;
  return errno == ENOENT ? 0 : 1;
}

int MakeChannelFolder(const Configuration* config, const char* runFolder, int channel) {
  char path[FILE_NAME_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s%s", runFolder, config->Name[channel]);
  return MakeFolder(path);
}

bool IsVoiceNoteChannel(int channel) { return gConfig.Notes == channel + 1; }

}  // namespace

int CreateDirectoryPath(const char* path) {
  char level[FILE_NAME_PATH_SIZE];
  const size_t length = strnlen(path, sizeof level - 1);
  for (size_t i = FirstLevelEnd(path); i < length; ++i) {
    if (path[i] != '\\') continue;
    std::memcpy(level, path, i);
    level[i] = 0;
    if (!MakeFolder(level)) return 0;
  }
  return 1;
}

int CreateDataFolders(HWND owner, const Configuration* config, int checkOnly) {
  if (checkOnly) return 1;
  if (!CreateDirectoryPath(config->BaseDirectory)) return 0;

  char runFolder[FILE_NAME_PATH_SIZE];
  std::snprintf(runFolder, sizeof runFolder, "%s", config->BaseDirectory);
  if (gFileNameSettings.subfolders) {
    AppendSubfolderName(runFolder);
    if (!CreateDirectoryPath(runFolder)) return 0;
  }
  if (gFileNameSettings.channelname || gFileNameSettings.ratbatchmode) return 1;

  const bool firstOnly = gMultichannelFile && !(static_cast<uint32_t>(gCallSettings.Flags) &
                                                CallFlags::MEASUREMENTS_ON);
  const int devices = gDeviceCount < PLAYBACK_DEVICE_STATE ? gDeviceCount : PLAYBACK_DEVICE_STATE;
  for (int d = 0; d < devices; ++d) {
    const DeviceState& device = gDeviceStates[d];
    int count = device.AssignedCount < CHANNEL_COUNT ? device.AssignedCount : CHANNEL_COUNT;
    if (firstOnly && count > 1) count = 1;
    for (int i = 0; i < count; ++i) {
      const int channel = device.ChannelList[i];
      if (channel >= CHANNEL_COUNT || IsVoiceNoteChannel(channel)) continue;
      if (!MakeChannelFolder(config, runFolder, channel)) return 0;
    }
  }
  return 1;
}
