/*
 * Applies command line options in two passes around the loading of the configuration: the first
 * finds its file, the second changes the loaded base directory for this run. When the second pass
 * changed the directory, both the file's and the run's versions are remembered, so that saving can
 * put the file's one back.
 */
#include "legacy/settings/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "legacy/common/text_utils.h"
#include "legacy/settings/configuration.h"

namespace {

constexpr size_t OPTION_LENGTH = 4;
// In "/CFG=a.ini" the value starts at index 5; "/CFG=" alone has none.
constexpr size_t VALUE_OFFSET = OPTION_LENGTH + 1;  // one separator character follows

bool IsOption(const char* argument, const char* option) {
  return std::strncmp(argument, option, OPTION_LENGTH) == 0;
}

// The value behind the option and its separator; null when there is none.
const char* OptionValue(const char* argument) {
  return std::strlen(argument) > VALUE_OFFSET ? argument + VALUE_OFFSET : nullptr;
}

// A path with a drive letter, on a share or from the root of the drive (D:\x, \\pc\x, \x).
bool IsFullPath(const char* path) {
  const bool drive = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  return drive || path[0] == '\\' || path[0] == '/';
}

// Leaves a folder that already ends in a backslash unchanged, so repeated calls do no harm.
void EndWithBackslash(char* folder, size_t size) {
  const size_t length = std::strlen(folder);
  if (length == 0 || folder[length - 1] != '\\') AppendText(folder, size, "\\");
}

// The two folders below mean something only while this is true.
bool gOverrideActive;
char gFileBaseDirectory[PATH_SIZE];
char gRunBaseDirectory[PATH_SIZE];

}  // namespace

bool ApplyFirstCommandLinePass(int argc, const char* const* argv, const char* appDataFolder,
                               char* configPath, size_t size) {
  bool taken = false;
  for (int i = 1; i < argc; ++i) {
    if (!IsOption(argv[i], "/CFG")) continue;
    const char* value = OptionValue(argv[i]);
    if (!value) continue;
    CopyText(configPath, size, IsFullPath(value) ? "" : appDataFolder);
    AppendText(configPath, size, value);
    taken = true;
  }
  return taken;
}

// Arguments work in their order: "/DIR" replaces the whole folder, so a "/DAT" before it is lost
// and one after it appends to the new folder.
void ApplySecondCommandLinePass(int argc, const char* const* argv, const CalendarDate& today,
                                char* baseDirectory, size_t size, int32_t* autoStart) {
  char loaded[PATH_SIZE];
  CopyText(loaded, sizeof loaded, baseDirectory);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (IsOption(argument, "/DIR")) {
      if (const char* value = OptionValue(argument)) {
        CopyText(baseDirectory, size, value);
        EndWithBackslash(baseDirectory, size);
      }
    } else if (IsOption(argument, "/DAT")) {
      EndWithBackslash(baseDirectory, size);
      char folder[16];
      std::snprintf(folder, sizeof folder, "%02d-%02d-%02d\\", today.Year % 100, today.Month,
                    today.Day);
      AppendText(baseDirectory, size, folder);
    } else if (IsOption(argument, "/AUT")) {
      *autoStart = 1;
    }
  }
  // Options that lead back to the loaded folder need no override.
  if (std::strcmp(loaded, baseDirectory) != 0) {
    gOverrideActive = true;
    CopyText(gFileBaseDirectory, sizeof gFileBaseDirectory, loaded);
    CopyText(gRunBaseDirectory, sizeof gRunBaseDirectory, baseDirectory);
  }
}

// A folder changed during the run no longer equals the run's one and is saved as it is. The result
// points to static storage or to the argument itself, so the caller must not free it.
const char* GetBaseDirectoryToSave(const char* current) {
  if (gOverrideActive && std::strcmp(current, gRunBaseDirectory) == 0) return gFileBaseDirectory;
  return current;
}

void ForgetCommandLineBaseDirectory() { gOverrideActive = false; }
