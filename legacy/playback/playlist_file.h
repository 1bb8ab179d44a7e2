// The playlist file: plain text whose tokens are separated by runs of control characters
// (CR, LF, TAB and the other bytes below 0x20). A token starting with "#" is a comment, one of
// fewer than 3 characters is ignored; every other token is an entry, its whole text a path.
// The file is read in windows of 2048 bytes; a token that does not fit into one (longer than
// 2047 characters) is skipped whole and counted. Platform-free.
#pragma once
#include <string>
#include <vector>

constexpr size_t PLAYLIST_WINDOW_BYTES = 2048;

struct PlaylistFileContents {
  std::vector<std::string> Entries;
  int TooLong = 0;  // tokens skipped for their length
};

// False when the file cannot be opened.
bool ReadPlaylistFile(const char* path, PlaylistFileContents* contents);
// Entry n (from 0) as ReadPlaylistFile numbers them, so that the n-th menu item plays the
// entry it shows; false when the file has no such entry.
bool GetPlaylistFileEntry(const char* path, int n, std::string* entry);
// The written form: each entry followed by CR LF.
std::string FormatPlaylistFile(const std::vector<std::string>& entries);
