// A fresh folder in the system's temp folder for each test, removed afterwards.
#pragma once
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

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

  static void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }
  static std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "<missing>";
    char block[4096];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, count);
    std::fclose(file);
    return bytes;
  }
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
