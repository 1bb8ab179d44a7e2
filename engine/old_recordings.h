// The daily move of old recordings to the MoveFiles_path folder.
#pragma once
#include <windows.h>

#include <cstdint>

// Copies the folder's files (not its folders, not the "filenumber" files) below
// MoveFiles_path, mirroring the folder's place below the base directory: all of them with
// MoveFiles_delete, else those last written 24 hours ago or earlier. With MoveFiles_delete a
// copied file is deleted only when it is one of the program's closed recordings (a WAV file
// with its "TIME" chunk) and its copy has its size; an existing file at the destination is
// never overwritten.
void MoveOldFiles(const char* folder);

// The base directory and the folder of every active channel's next recording, with a pause
// before and after (gMoveFilesPauseMs).
void MoveFilesOfActiveChannels(HWND owner);

extern uint32_t gMoveFilesPauseMs;  // 2000

// 1 when the file is a RIFF WAVE file that carries a "TIME" chunk.
int IsClosedRecording(const char* path);
