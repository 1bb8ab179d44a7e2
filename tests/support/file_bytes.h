// Whole files read and written as bytes, for the tests' fixtures.
#pragma once
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

// The file's bytes, or `missing` when it can't be opened.
inline std::string ReadFileBytes(const std::string& path, const std::string& missing) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return missing;
  std::string bytes;
  char block[4096];
  size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, count);
  std::fclose(file);
  return bytes;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size()) << path;
  std::fclose(file);
}
