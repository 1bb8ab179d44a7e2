// A fresh folder in the system's temp folder for each test, removed afterwards.
#pragma once
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() /
              ("tolvane_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(stamp));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  std::string PathOf(const char* name) const { return (folder_ / name).string(); }
  // The folder with its closing separator, as the program keeps folders.
  std::string FolderText() const { return (folder_ / "").string(); }

  static void WriteFile(const std::string& path, const std::string& bytes) { WriteFileBytes(path, bytes); }
  static std::string ReadFile(const std::string& path) { return ReadFileBytes(path, "<missing>"); }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  // Bytes that differ from block to block, so that a misplaced block shows.
  static std::string PatternBytes(size_t count) {
    std::string bytes(count, 0);
    unsigned value = 12345;
    for (size_t i = 0; i < count; ++i) {
      value = value * 1103515245u + 12345u;
      bytes[i] = static_cast<char>(value >> 16);
    }
    return bytes;
  }

  std::filesystem::path folder_;
};
