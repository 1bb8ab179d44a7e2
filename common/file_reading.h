// Small reads of whole files: the RIFF check, the newest playback log entry and a text file's
// bytes.
#pragma once
#include <cstddef>
#include <string>

// 1 when the file's first four bytes are "RIFF"; 0 otherwise, also when it cannot be opened.
int IsRiffFile(const char* path);

// From the last line of "playback.log" in the user data folder (its last 300 bytes are
// read): the played file's name without folder and extension, a blank and the line's time
// of day as hhmmss (the hh:mm:ss behind the line's first blank, whatever the date format).
// Empty when the log cannot be opened or its last line has no time of day. Cut to textSize.
void GetLastPlaybackLogEntry(char* text, size_t textSize);

// The file's bytes into text; 0 when it cannot be opened (text is then left alone).
int ReadWholeFileText(const char* path, std::string* text);
