/*
 * Loads text files into a global memory block handed back through a handle, and checks that a NUL
 * closes the text and that a failed read leaves the old handle and its text in place.
 */
#include "common/file_memory.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"

using TextFileMemoryTest = TempFolderTest;

TEST_F(TextFileMemoryTest, ReadsWholeFilesEndedByANul) {
  const size_t sizes[] = {0, 1, 2047, 2048, 2049, 10000};
  // The handle from one round goes into the next, and only the last block is freed below; dealing
  // with the earlier ones is left to ReadTextFileToMemory.
  HGLOBAL block = nullptr;
  for (size_t size : sizes) {
    std::string path = PathOf("text.txt");
    std::string bytes = PatternBytes(size);
    // Turns the pattern into letters, because a zero byte would end the text early in the
    // comparison.
    for (char& c : bytes) c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    WriteFile(path, bytes);
    ASSERT_EQ(ReadTextFileToMemory(path.c_str(), &block), 1) << size;
    ASSERT_NE(block, nullptr);
    // GlobalSize may report more than was asked for, so this checks for at least the text and its
    // NUL.
    EXPECT_GE(GlobalSize(block), size + 1);
    const char* text = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(text), bytes) << size;
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

TEST_F(TextFileMemoryTest, MissingFileKeepsTheOldBlock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  std::strcpy(static_cast<char*>(GlobalLock(block)), "kept");
  GlobalUnlock(block);
  HGLOBAL before = block;
  EXPECT_EQ(ReadTextFileToMemory(PathOf("missing.txt").c_str(), &block), 0);
  EXPECT_EQ(block, before);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "kept");
  GlobalUnlock(block);
  GlobalFree(block);
}
