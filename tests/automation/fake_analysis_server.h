// The probe's fake DDE server standing in for the analysis program in whole-program runs: its
// command line, its start and stop, and the pokes its log holds (one line per transaction).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e_recording/recording_road.h"

namespace fake_analysis_server {

constexpr char kClass[] = "ProbeFakeDdeServer";
constexpr char kService[] = "Quibra";

// The probe beside the test executable.
inline std::string ProbePath() { return recording_road::SelfFolder() + "..\\..\\tools\\probe\\probe.exe"; }

// The probe serves for seconds and logs into log.
inline std::string Command(const std::string& log, int seconds) {
  return "\"" + ProbePath() + "\" fake-server " + kService + " main --seconds " + std::to_string(seconds) +
         " --log \"" + log + "\"";
}

// Starts the server in the test's job and waits up to 15 s for its window; false when it did
// not come up.
inline bool Start(const std::string& log, int seconds) {
  PROCESS_INFORMATION server{};
  if (!StartTestProcess(ProbePath(), Command(log, seconds), "", &server)) return false;
  CloseHandle(server.hThread);
  CloseHandle(server.hProcess);
  for (DWORD start = GetTickCount(); !FindWindowA(kClass, kService) && GetTickCount() - start < 15000;) Sleep(100);
  return FindWindowA(kClass, kService) != nullptr;
}

// Ends a running server (it keeps its log open until then).
inline void Stop() {
  HWND server = FindWindowA(kClass, kService);
  if (!server) return;
  PostMessageA(server, WM_CLOSE, 0, 0);
  for (DWORD start = GetTickCount(); IsWindow(server) && GetTickCount() - start < 5000;) Sleep(50);
  Sleep(200);  // its process ends after its window
}

// The log's poke transactions, each as its tab-separated cells ("POKE", topic, item, ...,
// the data last).
inline std::vector<std::vector<std::string>> Pokes(const std::string& log) {
  std::vector<std::vector<std::string>> pokes;
  std::string text;
  recording_road::ReadWholeFile(log, &text);
  for (const std::vector<std::string>& cells : recording_road::ReadTabTable(text))
    if (!cells.empty() && cells[0] == "POKE") pokes.push_back(cells);
  return pokes;
}

}  // namespace fake_analysis_server
