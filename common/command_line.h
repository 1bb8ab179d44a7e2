// The two passes over the program's command line, kept free of Win32 so they can be tested.
// Options are matched on their first four characters, case-sensitively; a value starts one
// character (any separator) behind the option word.
#pragma once
#include <cstddef>
#include <vector>

enum CommandLineFileKind {
  COMMAND_LINE_PLAY_FILE,      // a ".wav" or ".WAV" argument: play it
  COMMAND_LINE_PLAYLIST_FILE,  // a ".txt" or ".TXT" argument: open it as playlist
};

struct CommandLineFile {
  CommandLineFileKind Kind;
  const char* Path;  // the argument itself
};

struct FirstPassResult {
  bool ConfigNamed;          // "/CFG" with a file name was given
  char ConfigPath[2048];     // configuration folder + that name, when ConfigNamed
  std::vector<CommandLineFile> Files;  // in argument order, up to the "/CFG"
};

struct CalendarDate {
  int Year;   // e.g. 2026
  int Month;  // 1..12
  int Day;    // 1..31
};

// Arguments 1..count-1 in order, ending at the first "/CFG" that names a file. A "/CFG" without
// a file name (nothing or only the separator behind it) is ignored like an unknown word.
void ReadFirstCommandLinePass(int count, const char* const* arguments, const char* configFolder,
                              FirstPassResult* result);

// Arguments 1..count-1: "/DIR" sets the base directory (ending in '\'), "/DAT" appends the
// dated folder "YY-MM-DD\", "/AUT" sets the autostart flag; they act in argument order. A "/DIR"
// without a path is ignored. The base directory is cut to fit its field of baseSize bytes.
void ReadSecondCommandLinePass(int count, const char* const* arguments, const CalendarDate& today,
                               char* baseDirectory, size_t baseSize, bool* autoStart);
