// The built-in defaults of the configuration and of the settings beside it.
#pragma once

struct Configuration;

// Fills record with the defaults and resets every setting beside it (those are global,
// whatever record is given). documentsFolder is the maker's folder under My Documents, ending
// in a backslash: the default base directory and the folder of the playback log.
void ApplyConfigurationDefaultsTo(Configuration* record, const char* documentsFolder);
// The file naming options: prefix "T", the track number of 7 digits, no date, no prompt.
void ResetFileNameOptions();
// No control output action, no flags, no texts.
void ResetControlOutputSettings();
// Channel 1 becomes active when no channel of gConfig is.
void EnsureActiveChannel();
