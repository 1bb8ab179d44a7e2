// Names of a channel's call result files after its current recording.
#pragma once

// ComposeCallFileName of settings/file_naming.h with the channel's current recording path:
// kind 0 calls, 1 statistics ("_stat"), 2 files ("_files"); recent 1 gives the "_RECENT"
// copy. path holds 2048 bytes.
void BuildCallFileName(int channel, char* path, int kind, int recent);
