/*
 * Fills the Windows open-file structure and inspects it without showing a dialog. One kind of
 * dialog takes its filter from a kind number and works on the caller's buffer; the other takes a
 * filter string and a path that it only reads. The start folder comes from the path passed in,
 * with a fallback where it has none. The last test calls the browse functions themselves, which
 * must return before a dialog opens.
 */
#include "common/file_dialogs.h"

#include <shlobj.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/folder_paths.h"

namespace {

std::string FilterPairs(const char* filter) {
  // The dialog's filter runs to the first empty field.
  std::string pairs;
  // Each step skips a field and its NUL. The bars keep the field borders visible in a comparison:
  // a description, NUL, *.*, NUL, NUL becomes the description followed by |*.*|.
  for (const char* field = filter; *field; field += std::strlen(field) + 1) pairs += std::string(field) + "|";
  return pairs;
}

class OpenFileDialogTest : public ::testing::Test {
 protected:
  // The folder path is a global that outlives the test, so the whole buffer is saved here and put
  // back in TearDown, which runs after a failed check as well.
  void SetUp() override {
    std::memcpy(saved_, gUserDataFolderPath, sizeof saved_);
    std::strcpy(gUserDataFolderPath, "C:\\users\\me\\Documents\\Quorvel Bioacoustics\\TOLVANE_DEVE\\");
  }
  void TearDown() override { std::memcpy(gUserDataFolderPath, saved_, sizeof saved_); }
  char saved_[sizeof gUserDataFolderPath];
};

}  // namespace

TEST_F(OpenFileDialogTest, FilterAndPatternByKind) {
  const struct {
    // 0 and -1 both give WAV files and 2 gives log files; 1 and 7 share the program filter.
    int kind;
    const char* filter;
    const char* pattern;
  } cases[] = {
      {0, "Windows RIFF (*.WAV)|*.wav|", "*.wav"},
      {-1, "Windows RIFF (*.WAV)|*.wav|", "*.wav"},
      {2, "log file (*.*)|*.*|", "*.*"},
      {1, "command line program (*.exe)|*.exe|", "*.exe"},
      {7, "command line program (*.exe)|*.exe|", "*.exe"},
  };
  for (const auto& c : cases) {
    // The path has two jobs: its folder becomes the start folder, and then the buffer is
    // overwritten with the pattern. The folder has to be taken out first.
    char path[2048] = "C:\\data\\old.file";
    OpenFileDialogSetup setup;
    PrepareOpenFileDialog(&setup, nullptr, path, c.kind, 0, sizeof path);
    EXPECT_EQ(FilterPairs(setup.Dialog.lpstrFilter), c.filter) << c.kind;
    // The dialog opens with the pattern in its file name box.
    EXPECT_STREQ(path, c.pattern) << c.kind;
    // The dialog writes its choice straight into the caller's buffer, so the pointer itself is
    // compared, and nMaxFile must be the size of that buffer.
    EXPECT_EQ(setup.Dialog.lpstrFile, path);
    EXPECT_EQ(setup.Dialog.nMaxFile, sizeof path);
    EXPECT_EQ(setup.Dialog.nMaxFileTitle, 256u);
    // OFN_FILEMUSTEXIST is not among the flags, so the dialog also accepts the name of a file that
    // does not exist.
    EXPECT_EQ(setup.Dialog.Flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_STREQ(setup.Dialog.lpstrInitialDir, "C:\\data\\");
  }
}

TEST_F(OpenFileDialogTest, InitialFolderWithoutAPath) {
  char path[2048] = "";
  OpenFileDialogSetup setup;
  PrepareOpenFileDialog(&setup, nullptr, path, OPEN_WAV_FILE, 0, sizeof path);
  // Without a folder in the path, WAV files start in the user data folder, programs and logs in
  // Program Files.
  EXPECT_STREQ(setup.Dialog.lpstrInitialDir, gUserDataFolderPath);

  char programs[MAX_PATH];
  // An ASSERT, since programs stays unset if the call fails.
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAM_FILES, FALSE));
  const int kinds[] = {OPEN_PROGRAM_FILE, OPEN_LOG_FILE};
  for (int kind : kinds) {
    char bare[2048] = "notepad.exe";  // a bare name has no folder
    PrepareOpenFileDialog(&setup, nullptr, bare, kind, 0, sizeof bare);
    EXPECT_STREQ(setup.Dialog.lpstrInitialDir, programs) << kind;
  }
}

TEST_F(OpenFileDialogTest, MultipleSelectionAndSmallBuffers) {
  char list[20480] = "C:\\music\\a.wav";
  OpenFileDialogSetup setup;
  PrepareOpenFileDialog(&setup, nullptr, list, OPEN_WAV_FILE, 1, sizeof list);
  // Selecting several files in the Explorer style returns the folder and the names as one
  // NUL-separated list, which needs far more room than a single path.
  EXPECT_EQ(setup.Dialog.Flags,
            static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ALLOWMULTISELECT));
  EXPECT_EQ(setup.Dialog.nMaxFile, sizeof list);
  char small[8];
  std::memset(small, '#', sizeof small);
  std::strcpy(small, "x");
  // Told that it has 4 bytes, the call cuts *.exe to three characters and a NUL. Byte 4, still #,
  // shows that it stopped there.
  PrepareOpenFileDialog(&setup, nullptr, small, OPEN_PROGRAM_FILE, 0, 4);
  EXPECT_STREQ(small, "*.e");
  EXPECT_EQ(small[4], '#');
  EXPECT_EQ(setup.Dialog.nMaxFile, 4u);
}

TEST(FilterFileDialog, StartsAtThePathWithTheStringsFilter) {
  FilterFileDialogSetup setup;
  PrepareFilterFileDialog(&setup, nullptr, "C:\\data\\dXMLdBStructure.xml", "XML file (*.xml)|*.xml|");
  EXPECT_EQ(FilterPairs(setup.Dialog.lpstrFilter), "XML file (*.xml)|*.xml|");
  EXPECT_STREQ(setup.Dialog.lpstrInitialDir, "C:\\data\\");
  EXPECT_STREQ(setup.Dialog.lpstrFile, "dXMLdBStructure.xml");
  EXPECT_EQ(setup.Dialog.nMaxFile, 2048u);
  // The text as loaded stays for the extension of a name typed without one.
  EXPECT_STREQ(setup.FilterText, "XML file (*.xml)|*.xml|");

  PrepareFilterFileDialog(&setup, nullptr, "*.exe", "Executable (*.EXE)|*.exe|");
  // A null start folder leaves the choice to Windows.
  EXPECT_EQ(setup.Dialog.lpstrInitialDir, nullptr);
  EXPECT_STREQ(setup.Dialog.lpstrFile, "*.exe");
}

TEST(FilterFileDialog, MissingStringOpensNoDialog) {
  char path[2048] = "C:\\data\\list.txt";
  // No string has this number. A dialog would wait for a user, so the call has to give up before
  // that, with path and index unchanged.
  EXPECT_EQ(BrowseForFileWithFilter(nullptr, path, 65000), 0);
  int index = 2;
  EXPECT_EQ(BrowseForSaveFile(nullptr, path, 65000, &index), 0);
  EXPECT_STREQ(path, "C:\\data\\list.txt");
  EXPECT_EQ(index, 2);
}
