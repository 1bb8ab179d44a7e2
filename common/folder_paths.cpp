/*
 * Defines the shared path buffers, which start zeroed and so empty.
 */
#include "common/folder_paths.h"

char gProgramFolderPath[2048];
char gConfigFolderPath[2048];
char gUserDataFolderPath[2048];
