// The data and configuration folders and the run folders, on the Windows file system.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "engine/device_state.h"
#include "settings/disk_space.h"
#include "settings/file_naming.h"
#include "settings/file_services_windows.h"
#include "settings/folders.h"
#include "engine/run_folders.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"
#include "tests/support/blank_sections.h"
#include "ui/startup.h"

namespace {

// The result ends in a backslash, as callers append a file name directly.
std::string ProgramFolder() {
  char folder[PATH_TEXT_SIZE];
  GetProgramFolder(folder, sizeof folder);
  return folder;
}

std::string DocumentsFolder() {
  char folder[MAX_PATH];
  // TRUE has Windows make the folder if it is missing. The returned path has no closing backslash,
  // so one is added below.
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_PERSONAL, TRUE));
  return std::string(folder) + "\\";
}

// A "path.txt" beside this test program while a test runs.
class PathFileTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The file lies beside the executable and not in the temporary folder, so the base class does
    // not clear it away; TearDown has to delete it, or later tests would read it.
    pathFile_ = ProgramFolder() + "path.txt";
    savedInstance_ = gInstanceNumber;
    // Instance 1 has folder names without a number suffix, which the expected paths rely on.
    gInstanceNumber = 1;
  }
  void TearDown() override {
    DeleteFileA(pathFile_.c_str());
    gInstanceNumber = savedInstance_;
    TempFolderTest::TearDown();
  }
  void WritePathFile(const std::string& text) { WriteFile(pathFile_, text); }
  // A nonzero makerOnly stops the path at the first folder level and leaves out the program's own.
  static std::string DataFolder(int makerOnly) {
    char folder[PATH_TEXT_SIZE] = "";
    GetUserDataFolder(folder, sizeof folder, makerOnly);
    return folder;
  }
  // SetUp does not create this folder, so a test can see that naming it in path.txt makes it.
  std::string Base() const { return (folder_ / "data").string(); }

  std::string pathFile_;
  int savedInstance_ = 1;
};

TEST_F(PathFileTest, ThePathFileNamesTheUserDataBase) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"no line break", Base()},
      {"a Windows line break", Base() + "\r\n"},
      {"a Unix line break", Base() + "\n"},
      {"a closing backslash", Base() + "\\\r\n"},
  };
  // The four spellings must give the same base: line breaks are cut, and a closing backslash is
  // not doubled. Only the first pass finds the folder missing; the later ones meet it already
  // made.
  for (const Case& c : cases) {
    WritePathFile(c.text);
    EXPECT_EQ(DataFolder(0), Base() + "\\Quorvel Bioacoustics\\TOLVANE_DEVE\\") << c.what;
    EXPECT_EQ(DataFolder(1), Base() + "\\Quorvel Bioacoustics\\") << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_directory(Base())) << "a named folder that is missing is made";
}

TEST_F(PathFileTest, WithoutAUsablePathFileTheDocumentsFolderIsTheBase) {
  // Built from the shell's answer, since the documents folder differs between machines and users.
  const std::string fallback = DocumentsFolder() + "Quorvel Bioacoustics\\TOLVANE_DEVE\\";
  EXPECT_EQ(DataFolder(0), fallback) << "no path.txt";

  // A plain file cannot hold a subfolder, so the path below it can never be made and the code has
  // to fall back.
  WriteFile(PathOf("plain.txt"), "x");
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"only a line break", "\r\n"},
      {"below a file", PathOf("plain.txt") + "\\sub"},
      {"on a drive that does not exist", "Q:\\no\\such\\folder"},
  };
  for (const Case& c : cases) {
    WritePathFile(c.text);
    EXPECT_EQ(DataFolder(0), fallback) << c.what;
  }
}

TEST_F(PathFileTest, LaterInstancesHaveFoldersOfTheirOwn) {
  WritePathFile(Base());
  gInstanceNumber = 2;
  EXPECT_EQ(DataFolder(0), Base() + "\\Quorvel Bioacoustics\\TOLVANE_DEVE_2\\");

  char folder[PATH_TEXT_SIZE] = "unchanged";
  // With the second argument 0 the buffer stays as it was; with 1 the path is written and its
  // folder made.
  GetConfigurationFolder(folder, 0, 2);
  EXPECT_STREQ(folder, "unchanged");
  GetConfigurationFolder(folder, 1, 2);
  const std::string expected = Base() + "\\Quorvel Bioacoustics\\Configurations\\TOLVANE_DEVE_2\\";
  EXPECT_EQ(std::string(folder), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  // The global instance number is still 2 here, yet the result has no suffix: the argument
  // decides, not the global.
  GetConfigurationFolder(folder, 1, 1);
  EXPECT_EQ(std::string(folder), Base() + "\\Quorvel Bioacoustics\\Configurations\\TOLVANE_DEVE\\");

  std::strcpy(folder, "unchanged");
  // A buffer size of 0 leaves no room even for a terminator, so nothing may be written.
  GetUserDataFolder(folder, 0, 0);
  EXPECT_STREQ(folder, "unchanged");
}

class RunFoldersTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // This copy lives on the heap, so TearDown must first copy it back and then delete it.
    savedConfig_ = new Configuration(gConfig);
    savedNames_ = gFileNameSettings;
    savedDevices_[0] = gDeviceStates[0];
    savedDevices_[1] = gDeviceStates[1];
    savedDeviceCount_ = gDeviceCount;
    savedMultichannel_ = gMultichannelFile;
    savedWriter_ = gSubfolderNumberWriter;
    // Without a writer, building a subfolder name has nowhere to save its number; the one test
    // that needs saving installs the real services itself.
    gSubfolderNumberWriter = nullptr;
    // Neither "base" nor "run" exists yet, so folder creation has to make the levels above the
    // channel folders too.
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s",
                  (FolderText() + "base\\run\\").c_str());
    for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(gConfig.Name[c], 32, "ch%d", c + 1);
    // Notes counts channels from 1. The value 9 matches none of the four channels checked below,
    // so no folder is left out because of it.
    gConfig.Notes = 9;
    std::memset(&gFileNameSettings, 0, sizeof gFileNameSettings);
    // Prefix and digit count shape the subfolder name: number 4 in three digits becomes "B004".
    std::strcpy(gFileNameSettings.subfolderprefix, "B");
    gFileNameSettings.subfolderdigits = 3;
    gMultichannelFile = 0;
    // Device 0 serves channels 1 and 3, device 1 channel 2.
    gDeviceCount = 2;
    gDeviceStates[0].AssignedCount = 2;
    // ChannelList holds indexes from 0, so 0 and 2 stand for ch1 and ch3.
    gDeviceStates[0].ChannelList[0] = 0;
    gDeviceStates[0].ChannelList[1] = 2;
    gDeviceStates[1].AssignedCount = 1;
    gDeviceStates[1].ChannelList[0] = 1;
  }
  void TearDown() override {
    gConfig = *savedConfig_;
    delete savedConfig_;
    gFileNameSettings = savedNames_;
    gDeviceStates[0] = savedDevices_[0];
    gDeviceStates[1] = savedDevices_[1];
    gDeviceCount = savedDeviceCount_;
    gMultichannelFile = savedMultichannel_;
    gSubfolderNumberWriter = savedWriter_;
    TempFolderTest::TearDown();
  }
  bool IsFolder(const char* relative) const { return std::filesystem::is_directory(PathOf(relative)); }

 private:
  Configuration* savedConfig_ = nullptr;
  FileNameSettings savedNames_{};
  DeviceState savedDevices_[2]{};
  int32_t savedDeviceCount_ = 0;
  int32_t savedMultichannel_ = 0;
  void (*savedWriter_)(int32_t) = nullptr;
};

TEST_F(RunFoldersTest, CreateDirectoryPathMakesEveryLevelOrReportsAMissingRoot) {
  EXPECT_EQ(CreateDirectoryPath((FolderText() + "a\\b\\c\\").c_str()), 1);
  EXPECT_TRUE(IsFolder("a/b/c"));
  EXPECT_EQ(CreateDirectoryPath((FolderText() + "a\\b\\c\\").c_str()), 1) << "existing levels";
  EXPECT_EQ(CreateDirectoryPath("Q:\\no\\such\\"), 0);
  // An existing plain file in the middle of the path counts as a failure, just like a missing
  // drive.
  WriteFile(PathOf("plain.txt"), "x");
  EXPECT_EQ(CreateDirectoryPath((PathOf("plain.txt") + "\\sub\\").c_str()), 0);
}

TEST_F(RunFoldersTest, OneFolderPerServedChannelBelowTheBase) {
  gConfig.Notes = 3;  // channel 3 records voice notes
  // Device 0 serves ch1 and ch3, but ch3 is the notes channel and drops out; ch2 comes from device
  // 1. The last argument 0 asks for real creation.
  EXPECT_EQ(CreateDataFolders(nullptr, &gConfig, 0), 1);
  EXPECT_TRUE(IsFolder("base/run/ch1"));
  EXPECT_TRUE(IsFolder("base/run/ch2"));
  EXPECT_FALSE(IsFolder("base/run/ch3")) << "voice-note channel";
  EXPECT_FALSE(IsFolder("base/run/ch4")) << "served by no device";
}

TEST_F(RunFoldersTest, SubfolderChannelNamesAndCheckOnly) {
  EXPECT_EQ(CreateDataFolders(nullptr, &gConfig, 1), 1);
  EXPECT_FALSE(IsFolder("base")) << "check only makes nothing";

  gFileNameSettings.subfolders = 1;
  gFileNameSettings.subfoldernumber = 4;
  // With one file per device, device 0 needs only the folder of its first channel, ch1, and device
  // 1 that of ch2.
  gMultichannelFile = 1;
  EXPECT_EQ(CreateDataFolders(nullptr, &gConfig, 0), 1);
  EXPECT_TRUE(IsFolder("base/run/B004/ch1"));
  EXPECT_FALSE(IsFolder("base/run/B004/ch3")) << "one file per device: its first channel only";
  EXPECT_TRUE(IsFolder("base/run/B004/ch2"));

  // A new number gives a folder that does not exist yet, so what the step above made cannot decide
  // the checks below.
  gFileNameSettings.subfoldernumber = 5;
  gFileNameSettings.channelname = 1;
  EXPECT_EQ(CreateDataFolders(nullptr, &gConfig, 0), 1);
  EXPECT_TRUE(IsFolder("base/run/B005"));
  EXPECT_FALSE(IsFolder("base/run/B005/ch1")) << "channel names go into the file names";
}

// Each name built with the batch subfolder writes its number into the configuration file at
// once; the rest of the saved file stays as it was.
TEST_F(RunFoldersTest, TheSubfolderNumberIsWrittenAtOnceIntoTheSavedFile) {
  char savedPath[PATH_TEXT_SIZE];
  std::snprintf(savedPath, sizeof savedPath, "%s", gConfigPath);
  // The literal is split after \xE4 because the following "c" is a hex digit and would be read as
  // part of the escape.
  std::snprintf(gConfigPath, sizeof gConfigPath, "%s", (FolderText() + "N\xE4" "chte.ini").c_str());
  // The saved number starts at 11 and the setting at 12, so reading 12 back proves that the file
  // was written.
  WriteFileWithBlankSections(gConfigPath, "[FileNameMode]\r\nsubfoldernumber=11\r\n");
  // The fixture does not save these two hooks, so the test keeps them across the installation. The
  // number writer is put back by TearDown.
  const auto savedQuery = gFreeDiskBytesQuery;
  const auto savedWeather = gWeatherTextSource;
  InstallFileServices();
  gFreeDiskBytesQuery = savedQuery;
  gWeatherTextSource = savedWeather;
  gFileNameSettings.subfolders = 1;
  gFileNameSettings.subfoldernumber = 12;
  char path[PATH_TEXT_SIZE] = "C:\\data\\";
  AppendSubfolderName(path);
  EXPECT_STREQ(path, "C:\\data\\B012\\");
  // The default 0 differs from both numbers, so a lost key or section would show as well.
  EXPECT_EQ(GetPrivateProfileIntA("FileNameMode", "subfoldernumber", 0, gConfigPath), 12u);
  EXPECT_TRUE(KeepsBlankSections(gConfigPath));
  // The configuration path is not part of the fixture's saved state and must be put back by hand.
  std::snprintf(gConfigPath, sizeof gConfigPath, "%s", savedPath);
}

TEST_F(RunFoldersTest, ABaseWhoseRootIsMissingGivesZero) {
  std::strcpy(gConfig.BaseDirectory, "Q:\\no\\such\\");
  EXPECT_EQ(CreateDataFolders(nullptr, &gConfig, 0), 0);
  // The check-only call creates nothing and so reports success even on the missing drive.
  EXPECT_EQ(CreateDataFolders(nullptr, &gConfig, 1), 1);
}

}  // namespace
