// A saved configuration file holds four sections whose names end in a blank; Windows' own
// profile writer drops that blank when it rewrites the file. Tests of code that writes a key
// into the configuration file at once start from such a file and check that the sections
// are still there, once each, under their names with the blank.
#pragma once
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"

inline constexpr const char* BLANK_SECTION_NAMES[] = {
    "enablesoundcards ", "enablefilesizech ", "enabledecimation ", "WLZHIgnoreGetOverlappedError "};

// The four sections as the saver writes them, each with its switch on.
inline std::string BlankSectionsText() {
  return "[enablesoundcards ]\r\nchannels=1\r\n[enablefilesizech ]\r\nchannels=1\r\n"
         "[enabledecimation ]\r\nchannels=1\r\n[WLZHIgnoreGetOverlappedError ]\r\nenable=1\r\n";
}

// Writes a configuration file of the program: [Info] type, the four sections, then more.
inline void WriteFileWithBlankSections(const std::string& path, const std::string& more = "") {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  const std::string text = "[Info]\r\ntype=TOLVANE\r\n" + BlankSectionsText() + more;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

inline std::string ReadFileText(const std::string& path) { return ReadFileBytes(path, ""); }

// Each of the four sections once, spelled with its blank, its switch still on.
inline ::testing::AssertionResult KeepsBlankSections(const std::string& path) {
  const std::string text = ReadFileText(path);
  for (const char* name : BLANK_SECTION_NAMES) {
    const std::string header = std::string("[") + name + "]\r\n";
    const std::string trimmed = "[" + std::string(name, std::char_traits<char>::length(name) - 1) + "]";
    const size_t at = text.find(header);
    if (at == std::string::npos || text.find(header, at + 1) != std::string::npos ||
        text.find(trimmed) != std::string::npos)
      return ::testing::AssertionFailure() << "[" << name << "] is not there once as written:\n" << text;
    const std::string value = std::string(name[0] == 'W' ? "enable" : "channels") + "=1\r\n";
    if (text.compare(at + header.size(), value.size(), value) != 0)
      return ::testing::AssertionFailure() << "[" << name << "] lost its value:\n" << text;
  }
  return ::testing::AssertionSuccess();
}
