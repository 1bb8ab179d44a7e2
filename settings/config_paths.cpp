/*
 * Defines the zero-initialised path buffers and start flags shared across the program.
 */
#include "settings/config_paths.h"

char gConfigPath[PATH_TEXT_SIZE];
char gMakerConfigFile[PATH_TEXT_SIZE];
bool gCommandLineAutoStart;
bool gDelayedAutoStartDone;
