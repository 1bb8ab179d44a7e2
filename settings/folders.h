// The program, data and configuration folders. Buffers hold PATH_TEXT_SIZE (2048) bytes unless
// a size is passed; every folder text ends in '\'.
#pragma once
#include <cstddef>

void GetProgramFolder(char* buffer, size_t size);

// The data folder of this instance, or with makerOnly set only the maker's folder above it.
// Does nothing when size is 0.
void GetUserDataFolder(char* buffer, size_t size, int makerOnly);

// The configuration folder of that instance, each of its three levels created when missing.
// Does nothing when enable is 0.
void GetConfigurationFolder(char* buffer, int enable, int instanceNumber);

// Fills gProgramFolderPath, gConfigFolderPath and gUserDataFolderPath for gInstanceNumber.
void FindProgramFolders();
