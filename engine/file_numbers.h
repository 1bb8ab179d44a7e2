// Per-channel file-number files: the track numbering of recordings survives a restart.
#pragma once
#include <cstdint>

constexpr int FILE_NUMBER_PATH_SIZE = 2048;

// The channel's file-number file: the folder of its next recording, "filenumber", "_" and
// the channel name when file names carry it, ".txt". path holds 2048 bytes.
void BuildFileNumberPath(int channel, char* path);

// Writes the number as "%i" and one blank into a new file (replacing one); 1 when every
// character was written.
int WriteFileNumberFile(const char* path, int32_t number);
// The number at the start of the file ("%i"); -1 when the file is missing or empty, or when
// its text does not start with a number.
int32_t ReadFileNumberFile(const char* path, int32_t* number);

// gConfig.FileNumber[channel] into the channel's file-number file; 1 when written.
int SaveFileNumber(int channel);
// Reads the channel's file-number file into gConfig.FileNumber[channel] and returns it; -1,
// with FileNumber unchanged, when the file is missing, empty or holds no number.
int32_t LoadFileNumber(int channel);
