// What both DDE test files share: paths of the built programs, files, and waiting.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A Unix path of the build (as the build gives it) as this program opens it.
std::string BuildPathToWindows(const std::string& path);
std::string QuotedProbeExe();
std::string ReadWholeFile(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& text);
// Every file below folder (ending in '\') whose name ends in tail (any case).
void FindFiles(const std::string& folder, const char* tail, std::vector<std::string>* found);
void DeleteTree(const std::string& folder);
// Polls every 50 ms, pumping this thread's messages, until done() or timeoutMs has passed.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
// How often needle occurs in text.
int CountOf(const std::string& text, const std::string& needle);
