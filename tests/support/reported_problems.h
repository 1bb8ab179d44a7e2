// Where a path that runs with nobody at the machine tells its problems: the alert words it
// gives the status window (caught at the platform hook) and the lines it adds to the LOG of
// every active channel. The given channels (2 and 5 unless told) are the active ones, named with
// non-ASCII letters, their LOG folders in a fresh folder of the test; all of it is put back when
// the object ends.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/log_file.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "tests/support/kept_globals.h"

class ReportedProblems {
 public:
  explicit ReportedProblems(const std::string& name, std::vector<int> channels = {1, 4})
      : channels_(std::move(channels)) {
    kept_.Keep(gConfig, gFileNameSettings, gLogResetEnabled, gPlatformHooks);
    Alerts().clear();
    gPlatformHooks.AddStatusAlert = [](const char* alert) { Alerts().push_back(alert); };
    folder_ = std::filesystem::temp_directory_path() / ("reported_" + name);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_);
    // The folder in the program's ANSI code page: "Nächte 2026".
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\N\xE4" "chte 2026\\",
                  folder_.string().c_str());
    gFileNameSettings.ratbatchmode = 0;
    gFileNameSettings.channelname = 0;
    gFileNameSettings.subfolders = 0;
    gLogResetEnabled = 0;
    gConfig.Notes = 0;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gConfig.Active[c] = 0;
      for (int active : channels_) gConfig.Active[c] |= active == c;
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "Grand Caf\xE9 %d", c + 1);
      if (!gConfig.Active[c]) continue;
      const std::string channelFolder = std::string(gConfig.BaseDirectory) + gConfig.Name[c];
      CreateDirectoriesAnsi(channelFolder);
    }
  }
  ~ReportedProblems() {
    kept_.Restore();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ReportedProblems(const ReportedProblems&) = delete;
  ReportedProblems& operator=(const ReportedProblems&) = delete;

  // The alert words given since the start (or the last call), in order.
  std::vector<std::string> TakeAlerts() {
    std::vector<std::string> alerts;
    alerts.swap(Alerts());
    return alerts;
  }

  // The texts of the channel's LOG lines, each behind the TAB that ends its stamp.
  std::vector<std::string> LogTexts(int channel) const {
    char path[LOG_PATH_SIZE];
    BuildLogFilePath(channel, path, 0);
    std::ifstream file(path, std::ios::binary);
    std::stringstream whole;
    whole << file.rdbuf();
    std::vector<std::string> texts;
    const std::string text = whole.str();
    size_t at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) {
      at += 2;
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      const size_t tab = line.rfind('\t');
      texts.push_back(tab == std::string::npos ? "<no stamp> " + line : line.substr(tab + 1));
    }
    return texts;
  }

  // The active channels' texts, which must be the same; the inactive ones have no LOG.
  std::vector<std::string> LogTexts() const {
    const std::vector<std::string> first = LogTexts(channels_.front());
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      const bool active = gConfig.Active[c] != 0;
      if (active && LogTexts(c) != first) return {"<the active channels differ>"};
      if (!active && !LogTexts(c).empty()) return {"<an inactive channel got a line>"};
    }
    return first;
  }

 private:
  static std::vector<std::string>& Alerts() {
    static std::vector<std::string> alerts;
    return alerts;
  }
  // Level by level, through the ANSI functions the program's own writes use.
  static void CreateDirectoriesAnsi(const std::string& path);

  std::vector<int> channels_;
  KeptGlobals kept_;
  std::filesystem::path folder_;
};

#ifdef _WIN32
#include <windows.h>
inline void ReportedProblems::CreateDirectoriesAnsi(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
}
#endif
