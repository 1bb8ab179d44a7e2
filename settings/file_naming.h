// Names of recordings and of the call result files.
#pragma once

// Path of a channel's call result file: kind 0 calls, 1 statistics ("_stat"), 2 files
// ("_files"); recent 1 gives the "_RECENT" copy. path holds 2048 bytes.
void BuildCallFileName(int channel, char* path, int kind, int recent);
