// The names the program makes folders and files of. Channel names are the names of the
// channels' data folders below the base directory (and of their LOG files): a name must be
// one folder of its own there. The file name prefix begins the name of every recording in that
// folder. The loader replaces a name or prefix that can't be by its default; the dialogs that
// edit them refuse it (ChannelNameRefusedText). Platform-free.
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

// Whether prefix can begin a file name of the channel's folder: none of the characters Windows
// refuses in a file name. Empty is a prefix too.
bool IsFileNamePrefix(const char* prefix);
// The default prefix "T" (the index of the key's default is not used: there is one prefix).
void FormatDefaultFileNamePrefix(int index, char* prefix, size_t size);
