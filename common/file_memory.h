// Whole text files read into movable memory blocks.
#pragma once
#include <windows.h>

// Reads the file into a new movable block ended by a NUL and stores it in *block, freeing
// the block held before. Returns 0, keeping the old block, when the file cannot be opened;
// 0 with no block (*block null) when reading or growing the block fails; else 1.
int ReadTextFileToMemory(const char* path, HGLOBAL* block);
