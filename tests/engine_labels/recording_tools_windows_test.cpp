/*
 * Checks the clearing out of old WAV files, the file number written when a recording closes under
 * autostart, and the switch of the base directory to the user data folder. The clearing takes its
 * "now" from a probe file, test.txt, made in the base directory, and compares it with the files'
 * last write times against an age in days. The fixture lays out a base directory with two channel
 * folders and switches all channels off, so a test turns on only what it needs.
 */
#include "engine/recording_tools_windows.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/call_services.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "playback/playback_services.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"
#include "tests/support/blank_sections.h"
#include "tests/support/kept_globals.h"
#include "ui/startup.h"

namespace {

class OldRecordingsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedConfig_ = std::make_unique<Configuration>(gConfig);
    savedNames_ = gFileNameSettings;
    // All zero also means channelname off, the setting under which recordings lie in a folder per
    // channel.
    std::memset(&gFileNameSettings, 0, sizeof gFileNameSettings);
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", (FolderText() + "base\\").c_str());
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gConfig.Active[c] = 0;
      std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
    }
    std::filesystem::create_directories(PathOf("base/ch1"));
    std::filesystem::create_directories(PathOf("base/ch2"));
  }
  void TearDown() override {
    gConfig = *savedConfig_;
    gFileNameSettings = savedNames_;
    TempFolderTest::TearDown();
  }
  // A file below the temp folder last written that many days ago.
  void Put(const std::string& name, double daysAgo) {
    const std::string path = PathOf(name.c_str());
    WriteFile(path, "x");
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER value{{now.dwLowDateTime, now.dwHighDateTime}};
    // A FILETIME counts steps of 100 ns, 1e7 a second, so half a day is 4.32e11 steps. Joining the
    // halves in QuadPart lets the subtraction borrow from the high one.
    value.QuadPart -= static_cast<uint64_t>(daysAgo * 86400.0 * 1e7);
    FILETIME written{value.LowPart, value.HighPart};
    // The right to write attributes is enough for SetFileTime. The handle shares nothing, so it
    // must be closed before the file can be deleted.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A failed ASSERT leaves only Put, not the test that called it.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
  }
  std::unique_ptr<Configuration> savedConfig_;
  FileNameSettings savedNames_;
};

TEST_F(OldRecordingsTest, OnlyOldWavFilesOfTheBaseAndActiveChannelFoldersGo) {
  // With a limit of 3 days, 4 days goes and 2 days stays. The extension counts as ".wav" or ".WAV"
  // but not as ".Wav", and filenumber_ch1.wav stays in spite of its age and extension.
  struct Entry {
    const char* name;
    double daysAgo;
    bool deleted;
  } entries[] = {
      {"base/old.wav", 4, true},
      {"base/OLD2.WAV", 4, true},
      {"base/mixed.Wav", 4, false},
      {"base/recent.wav", 2, false},
      {"base/notes.txt", 10, false},
      {"base/filenumber.txt", 10, false},
      {"base/filenumber_ch1.wav", 10, false},
      {"base/ch1/a.wav", 5, true},       // channel 1 is active
      {"base/ch1/b.wav", 0.5, false},
      {"base/ch2/c.wav", 5, false},      // channel 2 is not
  };
  for (const Entry& e : entries) Put(e.name, e.daysAgo);
  std::filesystem::create_directories(PathOf("base/folder.wav"));
  // Index 0 is the channel named ch1.
  gConfig.Active[0] = 1;

  DeleteOldWavFiles(nullptr, 3);
  for (const Entry& e : entries) EXPECT_EQ(!Exists(PathOf(e.name)), e.deleted) << e.name;
  EXPECT_TRUE(Exists(PathOf("base/folder.wav")));
  EXPECT_FALSE(Exists(PathOf("base/test.txt")));  // the probe is gone again
}

TEST_F(OldRecordingsTest, NothingGoesWithoutAProbeFile) {
  Put("base/ch1/a.wav", 5);
  // A base directory that cannot take the probe: no "now", no deletion.
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", (FolderText() + "missing\\").c_str());
  // The file is 5 days old and the limit 1 day, so only the missing "now" keeps it. The same call
  // below deletes it once the base directory exists.
  DeleteOldFilesInFolder(nullptr, (FolderText() + "base\\ch1").c_str(), 1);
  EXPECT_TRUE(Exists(PathOf("base/ch1/a.wav")));
  // With the probe, a folder named without its closing '\' works too.
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", (FolderText() + "base\\").c_str());
  DeleteOldFilesInFolder(nullptr, (FolderText() + "base\\ch1").c_str(), 1);
  EXPECT_FALSE(Exists(PathOf("base/ch1/a.wav")));
}

// With autostart on, a closed recording's file number goes into the configuration file at
// once, the rest of the saved file kept as it was.
TEST_F(OldRecordingsTest, AClosedRecordingWritesItsFileNumberUnderAutostart) {
  KeptGlobals kept;
  kept.Keep(gRecordingHooks, gAutoStart, gConfigPath, gDxml, gCallSettings, gPlayModeSettings,
            gCtrlOutSettings, gAutoTransferAllChannels, gUsvMonitoring, gFileNameSettings);
  // The other settings are switched off so that the test looks at the file number alone.
  gDxmlFlags = 0;
  gCallSettings.Flags = 0;
  gPlayModeSettings.Echo = 0;
  gCtrlOutSettings.action = 0;
  gAutoTransferAllChannels = 0;
  gUsvMonitoring = 0;
  gFileNameSettings.PromptForFilename = 0;
  gConfig.AutoTransfer = 0;
  // The name holds a blank and a byte above 0x7F, and the read below opens the file by these same
  // ANSI bytes.
  std::snprintf(gConfigPath, sizeof gConfigPath, "%s", (FolderText() + "Grand Caf\xE9.ini").c_str());
  // The file starts at 41 and memory holds 42, so reading 42 proves the write. The key carries the
  // zero-based channel index.
  WriteFileWithBlankSections(gConfigPath, "[Configuration]\r\nfilenumber3=41\r\n");
  InstallWindowsRecordingHooks();
  gAutoStart = 1;
  gConfig.FileNumber[3] = 42;
  gRecordingHooks.RecordingClosed(3, 0);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "filenumber3", 0, gConfigPath), 42u);
  EXPECT_TRUE(KeepsBlankSections(gConfigPath));
}

TEST(BaseDirectorySwitchTest, SwitchesOnlyFromAnotherDrive) {
  char folder[2048] = "";
  GetUserDataFolder(folder, sizeof folder, 0);
  ASSERT_TRUE(folder[0]);
  // The switch works on a copy, so gConfig keeps its base directory.
  auto config = std::make_unique<Configuration>(gConfig);
  // E, or F when the default folder is itself on E, so the two drives differ on whatever machine
  // runs this.
  const char other = folder[0] == 'E' || folder[0] == 'e' ? 'F' : 'E';
  struct Case {
    std::string base;
    int switched;
  } cases[] = {
      {std::string(1, other) + ":\\Data\\", 1},
      {std::string(1, folder[0]) + ":\\Elsewhere\\", 0},
      {std::string(1, static_cast<char>(std::tolower(folder[0]))) + ":\\Elsewhere\\", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    std::snprintf(config->BaseDirectory, sizeof config->BaseDirectory, "%s", c.base.c_str());
    EXPECT_EQ(SwitchBaseDirectoryToDefault(nullptr, *config), c.switched);
    // A switch puts in the whole default folder. On the same drive, in either letter case, the
    // path must stay exactly as given: with the default on C:, "c:\Elsewhere\" keeps its small c.
    EXPECT_STREQ(config->BaseDirectory, c.switched ? folder : c.base.c_str());
  }
}

}  // namespace
