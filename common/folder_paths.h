// Folders found at start-up, kept as texts so that platform-free code can build paths.
#pragma once

// Each ends with a backslash once set; empty before start-up has found them.
extern char gProgramFolderPath[2048];  // folder of the running executable
extern char gConfigFolderPath[2048];   // configuration folder of this instance
extern char gUserDataFolderPath[2048]; // data folder of this instance
