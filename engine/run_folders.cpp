/*
 * Builds the folder tree from the outside in, each level's path extending the one before: base
 * directory, optional subfolder, then channel folders from the devices' channel lists. The first
 * level that fails ends the call with 0, and folders made before it stay.
 */
#include "engine/run_folders.h"

#include <cstdio>
#include <cstring>

#include "engine/device_state.h"
#include "settings/folders.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

int MakeChannelFolder(const Configuration* config, const char* runFolder, int channel) {
  char path[FILE_NAME_PATH_SIZE];
  // No separator is inserted between the two parts.
  std::snprintf(path, sizeof path, "%s%s", runFolder, config->Name[channel]);
  return MakeFolderLevel(path);
}

// Notes counts from 1: a value of 3 means channel 2, and 0 matches no channel.
bool IsVoiceNoteChannel(int channel) { return gConfig.Notes == channel + 1; }

}  // namespace

int CreateDataFolders(HWND owner, const Configuration* config, int checkOnly) {
  if (checkOnly) return 1;
  if (!CreateDirectoryPath(config->BaseDirectory)) return 0;

  char runFolder[FILE_NAME_PATH_SIZE];
  std::snprintf(runFolder, sizeof runFolder, "%s", config->BaseDirectory);
  if (gFileNameSettings.subfolders) {
    AppendSubfolderName(runFolder);
    if (!CreateDirectoryPath(runFolder)) return 0;
  }
  // With either setting on, the run needs no channel folders, so the tree ends here.
  if (gFileNameSettings.channelname || gFileNameSettings.ratbatchmode) return 1;

  const bool firstOnly = gMultichannelFile && !(static_cast<uint32_t>(gCallSettings.Flags) &
                                                CallFlags::MEASUREMENTS_ON);
  const int devices = gDeviceCount < PLAYBACK_DEVICE_STATE ? gDeviceCount : PLAYBACK_DEVICE_STATE;
  for (int d = 0; d < devices; ++d) {
    const DeviceState& device = gDeviceStates[d];
    int count = device.AssignedCount < CHANNEL_COUNT ? device.AssignedCount : CHANNEL_COUNT;
    // Only the first channel in each device's list gets a folder then.
    if (firstOnly && count > 1) count = 1;
    for (int i = 0; i < count; ++i) {
      const int channel = device.ChannelList[i];
      if (channel >= CHANNEL_COUNT || IsVoiceNoteChannel(channel)) continue;
      if (!MakeChannelFolder(config, runFolder, channel)) return 0;
    }
  }
  return 1;
}
