// The playing text of the window titles without windows: the time a file has left and the
// title with it behind the title's ")".
#pragma once
#include <cstddef>
#include <cstdint>

// hh:mm:ss.s of the bytes left at the frame size and rate; empty when nothing is left, no file
// is open, or the rate or the frame size is 0.
void FormatRemainingPlayTime(int hasFile, int64_t remainingBytes, int bytesPerSample, int channels,
                             int32_t rate, char* text, size_t size);

// The title cut behind its first ")" and, with a remaining time, " playing ", the file name, a
// blank and the time; 0 (out untouched) when the title has no ")" at index 2 or later.
int ComposePlayingTitle(const char* title, const char* fileName, const char* remaining, char* out,
                        size_t size);
