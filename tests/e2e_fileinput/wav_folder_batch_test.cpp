// The list lines and texts of the WAV file folder batch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/wav_folder_batch.h"

namespace {

TEST(WavFolderBatchFolder, SourcePathsGiveTheirFolder) {
  struct Case {
    const char* Source;
    const char* Folder;
  };
  const Case cases[] = {
      {"C:\\data\\night1\\a.wav", "C:\\data\\night1\\"},  // a .wav file selects its folder
      {"C:\\data\\night1\\A.WAV", "C:\\data\\night1\\"},
      {"C:\\data\\night1", "C:\\data\\night1\\"},          // a folder without '\'
      {"C:\\data\\night1\\", "C:\\data\\night1\\"},
      {"C:\\data\\night.1", "C:\\data\\night.1\\"},        // an extension other than .wav
      {"C:\\data\\x.Wav", "C:\\data\\x.Wav\\"},            // only .wav and .WAV are files
      {"C:\\data.d\\night1", "C:\\data.d\\night1\\"},      // a dot in a parent folder
  };
  for (const Case& c : cases) {
    char folder[BATCH_PATH_SIZE];
    GetBatchFolderOfSource(c.Source, folder, sizeof folder);
    EXPECT_STREQ(folder, c.Folder) << c.Source;
  }
}

TEST(WavFolderBatchList, LinesBecomeFullPathsAndEndAtAnEmptyLine) {
  const std::string list = "b.wav\r\nsub\\c.wav\r\nD:\\other\\d.wav\r\n\r\nafter.wav\r\n";
  const char* folder = "C:\\night\\";
  const char* expected[] = {"C:\\night\\b.wav", "C:\\night\\sub\\c.wav", "D:\\other\\d.wav"};
  size_t offset = 0;
  for (const char* want : expected) {
    char path[BATCH_PATH_SIZE];
    size_t length = ParseBatchListLine(list.data() + offset, list.size() - offset, folder, path,
                                       sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_STREQ(path, want);
    offset += length + 2;
  }
  char path[BATCH_PATH_SIZE] = "x";
  EXPECT_EQ(ParseBatchListLine(list.data() + offset, list.size() - offset, folder, path,
                               sizeof path),
            0u);
  EXPECT_STREQ(path, "");
  // The end of the file without CR LF behind the last entry.
  EXPECT_EQ(ParseBatchListLine("e.wav", 5, folder, path, sizeof path), 5u);
  EXPECT_STREQ(path, "C:\\night\\e.wav");
  EXPECT_EQ(ParseBatchListLine("", 0, folder, path, sizeof path), 0u);
}

TEST(WavFolderBatchList, UmlautsGoIntoTheListAsOemAndComeBack) {
  const char name[] = "C:\\Fl\xFC"
                      "ge\\M\xE4"
                      "rz \xDF.wav";  // ü, ä, ß in the ANSI code page
  char line[BATCH_LINE_BYTES];
  ASSERT_TRUE(FormatBatchListLine(name, line, sizeof line));
  EXPECT_NE(std::strchr(line, '\x81'), nullptr);  // ü in OEM
  EXPECT_EQ(std::strchr(line, '\xFC'), nullptr);
  EXPECT_EQ(std::string(line).substr(std::strlen(line) - 2), "\r\n");
  char path[BATCH_PATH_SIZE];
  ParseBatchListLine(line, std::strlen(line), "C:\\x\\", path, sizeof path);
  EXPECT_STREQ(path, name);
  char tooSmall[8];
  EXPECT_FALSE(FormatBatchListLine(name, tooSmall, sizeof tooSmall));
  EXPECT_FALSE(FormatBatchListLine("", line, sizeof line));
}

// The Win32 side hands its own whole-name conversions in: they act on the entry alone (never
// on the batch folder in front), and without one the bytes stay as they are, so a name already
// in OEM is not mapped a second time (0xE4 is an OEM letter of its own, not 'ä').
void Upper(char* text) {
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

TEST(WavFolderBatchList, ConversionsActOnTheEntryOnly) {
  struct Case {
    const char* Line;
    BatchNameConversion ToAnsi;
    const char* Path;
  };
  const Case cases[] = {
      {"b.wav", Upper, "C:\\night\\B.WAV"},
      {"d:\\x\\b.wav", Upper, "D:\\X\\B.WAV"},
      {"\xE4\x81.wav", nullptr, "C:\\night\\\xE4\x81.wav"},
      {"\xE4\x81.wav", OemUmlautsToAnsi, "C:\\night\\\xE4\xFC.wav"},
  };
  for (const Case& c : cases) {
    char path[BATCH_PATH_SIZE];
    EXPECT_EQ(ParseBatchListLine(c.Line, std::strlen(c.Line), "C:\\night\\", path, sizeof path,
                                 c.ToAnsi),
              std::strlen(c.Line));
    EXPECT_STREQ(path, c.Path) << c.Line;
  }
  char line[BATCH_LINE_BYTES];
  ASSERT_TRUE(FormatBatchListLine("\xE4\x81.wav", line, sizeof line, nullptr));
  EXPECT_STREQ(line, "\xE4\x81.wav\r\n");
  ASSERT_TRUE(FormatBatchListLine("a.wav", line, sizeof line, Upper));
  EXPECT_STREQ(line, "A.WAV\r\n");
}

TEST(WavFolderBatchList, CopiesOfEarlierRunsAreKnown) {
  EXPECT_TRUE(IsBatchCopyPath("C:\\n\\ACCEPTED\\a.wav"));
  EXPECT_TRUE(IsBatchCopyPath("C:\\n\\REJECTED\\a.wav"));
  EXPECT_FALSE(IsBatchCopyPath("C:\\n\\accepted\\a.wav"));
}

TEST(WavFolderBatchTexts, ConfirmationAndReport) {
  char text[4096];
  FormatBatchConfirmation(text, sizeof text, "C:\\n\\", 3, 2, 1);
  EXPECT_STREQ(text,
               "WAV File Folder batch processing\n\nC:\\n\\\n\nYou are about to process 3 files "
               "in 2 folders.\n\n1 file is corrupted and will be skipped.\n\nThe process can be "
               "canceled prematurely by clicking at the stop button (command Monitoring > "
               "Stop).");
  FormatBatchConfirmation(text, sizeof text, "C:\\n\\", 5, 1, 2);
  EXPECT_NE(std::strstr(text, "5 files in 1 folder.\n\n2 files have been identified as corrupted "
                              "and will be skipped."),
            nullptr);
  struct ReportCase {
    int Read, FolderChanges, EndedEarly, CopyFiles, Accepted, Skipped;
    const char* Text;
    std::vector<std::string> Unreadable = {};
  };
  const ReportCase reports[] = {
      {3, 1, 1, 1, 2, 0,
       "WAV File Folder processing report:\n\nC:\\n\\\n\n3 files in 2 folders successfully "
       "processed.\n\nThe batch process has ended prematurely!\n\n2 files accepted\n1 files "
       "rejected\n"},
      {0, 0, 0, 0, 0, 0,
       "WAV File Folder processing report:\n\nC:\\n\\\n\n0 files in 1 folder successfully "
       "processed."},
      // Files the reader refused are neither processed nor rejected.
      {4, 0, 0, 1, 1, 1,
       "WAV File Folder processing report:\n\nC:\\n\\\n\n3 files in 1 folder successfully "
       "processed.\n\n1 file could not be read and was skipped.\n\n1 files accepted\n2 files "
       "rejected\n"},
      {3, 1, 0, 0, 0, 3,
       "WAV File Folder processing report:\n\nC:\\n\\\n\n0 files in 2 folders successfully "
       "processed.\n\n3 files could not be read and were skipped."},
      // The files not read are named: the first five, then how many more.
      {2, 0, 0, 0, 0, 1,
       "WAV File Folder processing report:\n\nC:\\n\\\n\n1 files in 1 folder successfully "
       "processed.\n\n1 file could not be read and was skipped.\n\nFiles not read:\nC:\\n\\c \xe9.wav",
       {"C:\\n\\c \xe9.wav"}},
      {8, 0, 0, 0, 0, 7,
       "WAV File Folder processing report:\n\nC:\\n\\\n\n1 files in 1 folder successfully "
       "processed.\n\n7 files could not be read and were skipped.\n\nFiles not read:\nC:\\n\\1.wav\n"
       "C:\\n\\2.wav\nC:\\n\\3.wav\nC:\\n\\4.wav\nC:\\n\\5.wav\nand 2 more",
       {"C:\\n\\1.wav", "C:\\n\\2.wav", "C:\\n\\3.wav", "C:\\n\\4.wav", "C:\\n\\5.wav", "C:\\n\\6.wav",
        "C:\\n\\7.wav"}},
  };
  for (const ReportCase& c : reports) {
    FormatBatchReport(text, sizeof text, "C:\\n\\", c.Read, c.FolderChanges, c.EndedEarly,
                      c.CopyFiles, c.Accepted, c.Skipped, c.Unreadable);
    EXPECT_STREQ(text, c.Text) << c.Read << " read, " << c.Skipped << " skipped";
  }
  char small[16];
  FormatBatchReport(small, sizeof small, "C:\\n\\", 3, 1, 1, 1, 2, 0);
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

}  // namespace
