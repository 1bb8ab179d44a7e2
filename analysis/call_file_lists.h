// What the call files read from the Detected Calls lists, and their single writes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Pointers to the texts, for the record formatters.
std::vector<const char*> TextPointers(const std::vector<std::string>& texts);
// Writes the text with one write.
void WriteCallFileText(HANDLE file, const std::string& text);
// Shows the path in a label of the Detected Calls window with LOG_PER_FILE or LOG_PER_DAY.
void ShowPerFileOrDayPath(int labelId, const char* path);

// Closes its handle when it goes.
struct CallFileHandle {
  HANDLE Handle;
  explicit CallFileHandle(HANDLE handle) : Handle(handle) {}
  CallFileHandle(const CallFileHandle&) = delete;
  CallFileHandle& operator=(const CallFileHandle&) = delete;
  ~CallFileHandle() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
};
