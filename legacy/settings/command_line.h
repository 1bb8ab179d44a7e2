// The two passes over the command line: the first picks the configuration file, the second
// the base directory of this run and the autostart. Options are matched on their first four
// characters, case-sensitively; the value starts behind one separator character.
#pragma once
#include <cstddef>
#include <cstdint>

// Every "/CFG" argument makes configPath its value: a full path as it is, a name in the
// application-data folder; the last one wins. An option without a value is ignored. Returns
// whether one was taken.
bool ApplyFirstCommandLinePass(int argc, const char* const* argv, const char* appDataFolder,
                               char* configPath, size_t size);

struct CalendarDate {
  int Year;
  int Month;
  int Day;
};

// "/DIR" sets the base directory (ending in a backslash), "/DAT" appends today's folder
// "YY-MM-DD\", "/AUT" sets autoStart. The base directory before the pass stays the one the
// configuration file keeps (GetBaseDirectoryToSave).
void ApplySecondCommandLinePass(int argc, const char* const* argv, const CalendarDate& today,
                                char* baseDirectory, size_t size, int32_t* autoStart);

// The base directory to write into the configuration file: while the run still works in the
// folder the command line gave, the one the file held; else the current one.
const char* GetBaseDirectoryToSave(const char* current);
// A configuration loaded later brings its own base directory.
void ForgetCommandLineBaseDirectory();
