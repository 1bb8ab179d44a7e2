// The program, data and configuration folders. Buffers hold PATH_TEXT_SIZE (2048) bytes unless
// a size is passed; every folder text ends in '\'.
#pragma once
#include <cstddef>

void GetProgramFolder(char* buffer, size_t size);

// The text of "path.txt" as a folder: line breaks and '\' at its end removed.
void TrimPathFileText(char* text);

// The data folder of this instance below the user data base: the folder "path.txt" beside
// the program names (made when missing; one that cannot be made counts as none), else the
// documents, application data or desktop folder, else the program folder. With makerOnly set
// only the maker's folder above the data folder.
// Does nothing when size is 0.
void GetUserDataFolder(char* buffer, size_t size, int makerOnly);

// The configuration folder of that instance, each of its three levels created when missing.
// Does nothing when enable is 0.
void GetConfigurationFolder(char* buffer, int enable, int instanceNumber);

// Fills gProgramFolderPath, gConfigFolderPath and gUserDataFolderPath for gInstanceNumber.
void FindProgramFolders();

// Creates every level of a path ending in '\'. 0 when a level cannot be made because its
// parent does not exist; other failures (a level that exists, a drive) are passed over.
int CreateDirectoryPath(const char* path);

// Makes one folder; 0 only when its parent does not exist.
int MakeFolderLevel(const char* folder);
