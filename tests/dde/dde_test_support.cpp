/*
 * Gives the DDE tests their path, file and waiting helpers. Reading and searching do not report
 * failure: a file that cannot be opened reads as empty, and a folder that cannot be listed adds
 * nothing. FindFiles appends names straight to the folder it is given, so its backslash must be
 * there. WaitUntil keeps this thread's messages moving between its checks.
 */
#include "tests/dde/dde_test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/probe/probe_lib.h"

std::string BuildPathToWindows(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;  // Wine's drive Z: is the Unix root
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

std::string QuotedProbeExe() { return "\"" + BuildPathToWindows(PROBE_EXE) + "\""; }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes the buffer and can fail itself; it stands first in the condition so that the
  // file is closed even after a short write.
  return std::fclose(file) == 0 && written;
}

void FindFiles(const std::string& folder, const char* tail, std::vector<std::string>* found) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  const size_t tailLength = std::strlen(tail);
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      FindFiles(folder + name + "\\", tail, found);
    else if (name.size() >= tailLength && _stricmp(name.c_str() + name.size() - tailLength, tail) == 0)
      found->push_back(folder + name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

void DeleteTree(const std::string& folder) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    // Unsigned subtraction stays right when the tick count wraps. done() is tried before the time
    // is looked at, so a timeout of 0 still tries once.
    if (GetTickCount() - start >= timeoutMs) return false;
    PumpMessagesFor(50);
  }
}

int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  // Stepping on by one also counts overlapping hits: "aa" occurs twice in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}
