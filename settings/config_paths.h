// Where the configuration lives, and how this run was started.
#pragma once
#include "settings/configuration.h"

extern char gConfigPath[PATH_TEXT_SIZE];
extern char gMakerConfigFile[PATH_TEXT_SIZE];  // QUORVEL.CFG beside the configuration
extern bool gCommandLineAutoStart;             // "/AUT" was given
extern bool gDelayedAutoStartDone;             // the delayed autostart has fired in this run

constexpr char DEFAULT_CONFIG_FILE[] = "TOLVANE.INI";
constexpr char MAKER_CONFIG_FILE[] = "QUORVEL.CFG";
