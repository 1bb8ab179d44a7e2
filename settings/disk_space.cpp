/*
 * Reports free disk space through a replaceable query pointer; GetFreeDiskBytes turns the query's
 * negative failure value into 0.
 */
#include "settings/disk_space.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "settings/configuration.h"

FreeDiskBytesQuery gFreeDiskBytesQuery = QueryFreeDiskBytes;

double QueryFreeDiskBytes(const char* folder) {
  std::string text(folder);
  while (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  const std::filesystem::path path(text);
  std::error_code error;
  std::filesystem::create_directory(path, error);
  // An error from create_directory counts only if the path is not a directory either; is_directory
  // then overwrites error.
  if (error && !std::filesystem::is_directory(path, error)) return -1.0;
  const std::filesystem::space_info space = std::filesystem::space(path, error);
  if (error) return 0.0;
  return static_cast<double>(space.available);
}

double GetFreeDiskBytes() {
  const double bytes = gFreeDiskBytesQuery(gConfig.BaseDirectory);
  return bytes > 0.0 ? bytes : 0.0;
}
