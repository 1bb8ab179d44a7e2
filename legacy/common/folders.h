// The folders tolvane_ines keeps its files in. Each writes a path ending in a backslash into a
// caller's buffer of size characters and never fails: without the shell's folder the program
// folder serves.
#pragma once
#include <cstddef>

// The maker's folder name (at most 31 characters).
void GetMakerFolderName(char* name, size_t size);
// The user's application data folder + the maker's folder, both made when missing: the folder
// of the configuration file and of "QUORVEL.CFG". A flag of 0 makes the call do nothing.
void GetAppDataFolder(char* buffer, size_t size, int flag);
// The user's documents folder + the maker's folder: the default base directory.
void GetDocumentsFolder(char* buffer, size_t size, int flag);
// The folder of the program file.
void GetProgramFolder(char* buffer, size_t size);
