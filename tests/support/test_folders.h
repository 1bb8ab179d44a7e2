// Folders of a test below the temporary folder, holding the configuration file it uses.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "ui/startup.h"

// Makes the folder name below the temporary folder and points gConfigPath at its
// "tolvane.ini"; returns the folder.
inline std::filesystem::path UseTestConfigFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(folder);
  std::snprintf(gConfigPath, sizeof gConfigPath, "%s", (folder / "tolvane.ini").string().c_str());
  return folder;
}

// Deletes the folder and all it holds; what cannot be deleted stays.
inline void RemoveTestFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
