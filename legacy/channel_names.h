// Channel names are the names of the channels' data folders below the base directory (and of
// their LOG files): a name must be one folder of its own there. The loader replaces a name
// that can't be by the channel's default name; the Configuration dialog refuses it with
// ChannelNameRefusedText. Platform-free.
#pragma once
#include <cstddef>
#include <string>

struct Configuration;

// Whether name can be a folder of its own inside the base directory: not empty, at most 255
// characters, none of the characters Windows refuses in a folder name (\ / : * ? " < > | and
// the control characters), not made of dots and blanks only ("." and ".." are the base
// directory and the folder above it), and not a device name (CON, PRN, AUX, NUL, COM1..COM9,
// LPT1..LPT9, also with an extension). Dots inside a name ("Site A..B") are no harm.
bool IsChannelFolderName(const char* name);
// "channel" followed by the channel number 1..8.
void FormatDefaultChannelName(int channel, char* name, size_t size);
// The first channel (0..7) of the record whose name can't be a folder; -1 when every one can.
int FindRefusedChannelName(const Configuration& record);
// What the Configuration dialog says about that channel's name.
std::string ChannelNameRefusedText(int channel, const char* name);
