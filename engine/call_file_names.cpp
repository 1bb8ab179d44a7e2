/*
 * Passes the channel's current recording path to ComposeCallFileName, which composes the name.
 */
#include "engine/call_file_names.h"

#include "engine/channel_state.h"
#include "settings/file_naming.h"

void BuildCallFileName(int channel, char* path, int kind, int recent) {
  ComposeCallFileName(channel, gChannelStates[channel].FilePath, path, kind, recent);
}
