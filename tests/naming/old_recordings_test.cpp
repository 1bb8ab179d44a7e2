// The daily move of old recordings: what is copied, what is deleted, what is left alone.
#include <windows.h>

#include <cstring>
#include <string>

#include "engine/channel_state.h"
#include "settings/block_defaults.h"
#include "engine/old_recordings.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"

namespace {

// A closed recording of the program: header, data, then the "TIME" chunk.
std::string Recording(const std::string& samples) {
  std::string data = samples;
  // The chunk size 0x54 is 84, the number of filler bytes behind it, so the whole chunk takes 92
  // bytes. The explicit length 4 keeps the zero bytes, at which a plain literal would end.
  std::string time = "TIME" + std::string("\x54\x00\x00\x00", 4) + std::string(84, 't');
  // RIFF counts everything after its own eight bytes: 4 for "WAVE", 24 for the format chunk, 8 for
  // the data header, then samples and time chunk. For "old!" that is 4 + 24 + 8 + 4 + 92 = 132.
  const uint32_t riff = static_cast<uint32_t>(4 + 24 + 8 + data.size() + time.size());
  std::string bytes = "RIFF";
  bytes.append(reinterpret_cast<const char*>(&riff), 4);
  bytes += "WAVEfmt ";
  // Chunk size 16, then PCM, one channel, 48000 samples a second (0xBB80), 96000 bytes a second
  // (0x17700), two bytes per frame and 16 bits.
  const char fmt[20] = {16, 0, 0, 0, 1, 0, 1, 0, '\x80', '\xbb', 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0};
  bytes.append(fmt, sizeof fmt);
  const uint32_t size = static_cast<uint32_t>(data.size());
  bytes += "data";
  bytes.append(reinterpret_cast<const char*>(&size), 4);
  return bytes + data + time;
}

// A WAV file of someone else: no "TIME" chunk.
std::string ForeignWav() {
  std::string bytes = Recording("abcd");
  // Cuts off the 92 bytes of the time chunk and corrects the RIFF size to match: 132 - 92 = 40, or
  // 0x28. The file stays a valid WAV, so only the missing chunk tells it apart.
  return bytes.substr(0, bytes.size() - 92).replace(4, 4, std::string("\x28\x00\x00\x00", 4));
}

class MoveFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedBase_ = gConfig.BaseDirectory;
    savedTarget_ = gDailyAlarm.MoveFiles_path;
    savedDelete_ = gDailyAlarm.MoveFiles_delete;
    savedState_ = gChannelStates[0];
    // Source and destination lie side by side, so neither is inside the other. The destination is
    // not created here; the move has to make it.
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", (FolderText() + "base\\").c_str());
    std::snprintf(gDailyAlarm.MoveFiles_path, sizeof gDailyAlarm.MoveFiles_path, "%s",
                  (FolderText() + "dest\\").c_str());
    gDailyAlarm.MoveFiles_delete = 0;
    // No recording is open at the start, so no file is left out for that reason.
    gChannelStates[0].RecordingOpen = 0;
    std::filesystem::create_directories(PathOf("base/ch1"));
  }
  void TearDown() override {
    std::strcpy(gConfig.BaseDirectory, savedBase_.c_str());
    std::strcpy(gDailyAlarm.MoveFiles_path, savedTarget_.c_str());
    gDailyAlarm.MoveFiles_delete = savedDelete_;
    gChannelStates[0] = savedState_;
    TempFolderTest::TearDown();
  }
  // A file in base\ch1 last written that many hours ago.
  void Put(const char* name, const std::string& bytes, double hoursAgo) {
    const std::string path = PathOf((std::string("base/ch1/") + name).c_str());
    // The file must be written before its time is set, as writing would stamp it with the present
    // time again.
    WriteFile(path, bytes);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER value{{now.dwLowDateTime, now.dwHighDateTime}};
    // FILETIME counts steps of 100 ns, which is 1e7 a second; 25 hours are 25 * 3600 * 1e7 = 9e11
    // steps.
    value.QuadPart -= static_cast<uint64_t>(hoursAgo * 3600.0 * 1e7);
    FILETIME written{value.LowPart, value.HighPart};
    // The right to write attributes is all SetFileTime needs; the contents stay untouched.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
  }
  std::string Source(const char* name) const { return PathOf((std::string("base/ch1/") + name).c_str()); }
  std::string Copy(const char* name) const { return PathOf((std::string("dest/ch1/") + name).c_str()); }
  void MoveChannelFolder() { MoveOldFiles((FolderText() + "base\\ch1\\").c_str()); }

 private:
  std::string savedBase_, savedTarget_;
  int32_t savedDelete_ = 0;
  ChannelState savedState_{};
};

// The files of 25 and 23 hours lie on either side of the one-day limit. filenumber.txt is old
// enough too but stays behind, as it belongs to the channel folder.
TEST_F(MoveFilesTest, WithoutDeleteOnlyFilesOlderThanADayAreCopiedAndKept) {
  Put("T0000001.wav", Recording("old!"), 25);
  Put("T0000002.wav", Recording("new!"), 23);
  Put("notes.txt", "field notes", 25);
  Put("filenumber.txt", "7", 25);
  MoveChannelFolder();
  EXPECT_EQ(ReadFile(Copy("T0000001.wav")), Recording("old!"));
  EXPECT_TRUE(Exists(Source("T0000001.wav")));
  EXPECT_FALSE(Exists(Copy("T0000002.wav")));
  EXPECT_EQ(ReadFile(Copy("notes.txt")), "field notes");
  EXPECT_FALSE(Exists(Copy("filenumber.txt")));
}

TEST_F(MoveFilesTest, DeleteRemovesOnlyTheProgramsOwnCopiedRecordings) {
  gDailyAlarm.MoveFiles_delete = 1;
  Put("T0000001.wav", Recording("old!"), 25);
  // Six minutes old: with delete on, the age limit does not apply. The capital extension must be
  // recognised as well.
  Put("T0000002.WAV", Recording("new!"), 0.1);
  // Files of others and notes are copied but never deleted, so their sources must still be there
  // afterwards.
  Put("theirs.wav", ForeignWav(), 25);
  Put("notes.txt", "field notes", 25);
  Put("filenumber.txt", "7", 25);
  MoveChannelFolder();
  EXPECT_EQ(ReadFile(Copy("T0000001.wav")), Recording("old!"));
  EXPECT_FALSE(Exists(Source("T0000001.wav")));
  EXPECT_EQ(ReadFile(Copy("T0000002.WAV")), Recording("new!"));
  EXPECT_FALSE(Exists(Source("T0000002.WAV")));
  EXPECT_EQ(ReadFile(Copy("theirs.wav")), ForeignWav());
  EXPECT_EQ(ReadFile(Source("theirs.wav")), ForeignWav()) << "a WAV file the program did not write";
  EXPECT_EQ(ReadFile(Source("notes.txt")), "field notes");
  EXPECT_EQ(ReadFile(Source("filenumber.txt")), "7");
  EXPECT_FALSE(Exists(Copy("filenumber.txt")));
}

TEST_F(MoveFilesTest, UsersFilesAtEitherEndAreNeverOverwrittenOrDeleted) {
  gDailyAlarm.MoveFiles_delete = 1;
  // The time probe must not touch a file of the same kind of name in the base directory.
  WriteFile(PathOf("base/test.txt"), "my own test notes");
  std::filesystem::create_directories(PathOf("dest/ch1"));
  // A file already in the destination makes the copy fail, and a source may be deleted only after
  // its copy has succeeded.
  WriteFile(Copy("T0000001.wav"), "someone else's file");
  Put("T0000001.wav", Recording("old!"), 25);
  Put("T0000003.wav", Recording("open"), 25);
  std::snprintf(gChannelStates[0].FilePath, sizeof gChannelStates[0].FilePath, "%s",
                Source("T0000003.wav").c_str());
  // Path and flag together mark the file as being recorded; it is then neither copied nor deleted,
  // although it is 25 hours old.
  gChannelStates[0].RecordingOpen = 1;
  MoveChannelFolder();
  EXPECT_EQ(ReadFile(PathOf("base/test.txt")), "my own test notes");
  EXPECT_EQ(ReadFile(Copy("T0000001.wav")), "someone else's file");
  EXPECT_EQ(ReadFile(Source("T0000001.wav")), Recording("old!")) << "its copy did not succeed";
  EXPECT_EQ(ReadFile(Source("T0000003.wav")), Recording("open")) << "the recording is open";
  EXPECT_FALSE(Exists(Copy("T0000003.wav")));
}

TEST_F(MoveFilesTest, NoDestinationOrTheFolderItselfMovesNothing) {
  gDailyAlarm.MoveFiles_delete = 1;
  Put("T0000001.wav", Recording("old!"), 25);
  // An empty destination switches the move off, even with delete on.
  gDailyAlarm.MoveFiles_path[0] = 0;
  MoveChannelFolder();
  EXPECT_EQ(ReadFile(Source("T0000001.wav")), Recording("old!"));
  // With the base as its own destination, source and copy would be the same file, and deleting the
  // source would lose the recording.
  std::strcpy(gDailyAlarm.MoveFiles_path, gConfig.BaseDirectory);
  MoveChannelFolder();
  EXPECT_EQ(ReadFile(Source("T0000001.wav")), Recording("old!"));
}

TEST_F(MoveFilesTest, TheBaseAndTheFoldersOfActiveChannelsAreMirrored) {
  // The fixture saves only the base directory, while this test changes names and active flags too,
  // so it keeps the whole configuration.
  const Configuration saved = gConfig;
  const FileNameSettings savedNames = gFileNameSettings;
  const uint32_t savedPause = gMoveFilesPauseMs;
  ApplyFileNameDefaults();
  // Takes out the waiting time, so the test does not stall.
  gMoveFilesPauseMs = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // Only ch1 and ch2 are active; the folder of ch3 exists with a recording in it but must be
    // passed over.
    gConfig.Active[c] = c < 2;
    std::snprintf(gConfig.Name[c], 32, "ch%d", c + 1);
  }
  std::filesystem::create_directories(PathOf("base/ch2"));
  std::filesystem::create_directories(PathOf("base/ch3"));
  Put("T0000001.wav", Recording("one!"), 30);
  // Freshly written, so it is taken only because delete is on.
  WriteFile(PathOf("base/ch2/T0000001.wav"), Recording("two!"));
  WriteFile(PathOf("base/ch3/T0000001.wav"), Recording("off!"));
  WriteFile(PathOf("base/summary.txt"), "summary");
  gDailyAlarm.MoveFiles_delete = 1;
  MoveFilesOfActiveChannels(nullptr);
  EXPECT_EQ(ReadFile(Copy("T0000001.wav")), Recording("one!"));
  EXPECT_EQ(ReadFile(PathOf("dest/ch2/T0000001.wav")), Recording("two!"));
  EXPECT_FALSE(Exists(PathOf("dest/ch3/T0000001.wav"))) << "channel 3 is not active";
  EXPECT_EQ(ReadFile(PathOf("dest/summary.txt")), "summary");
  // A text file from the base is mirrored but, not being a recording, keeps its source.
  EXPECT_TRUE(Exists(PathOf("base/summary.txt")));
  gConfig = saved;
  gFileNameSettings = savedNames;
  gMoveFilesPauseMs = savedPause;
}

TEST_F(MoveFilesTest, ClosedRecordingsAreToldApartByTheirTimeChunk) {
  // The header takes 44 bytes and the samples three, so the time chunk starts at the odd offset
  // 47. Rounding the data size up to an even number would miss it.
  WriteFile(PathOf("own.wav"), Recording("abc"));  // odd data size, no pad byte
  WriteFile(PathOf("foreign.wav"), ForeignWav());
  // Four bytes end before the first chunk, so the check must cope with a header cut short.
  WriteFile(PathOf("short.wav"), "RIFF");
  EXPECT_EQ(IsClosedRecording(PathOf("own.wav").c_str()), 1);
  EXPECT_EQ(IsClosedRecording(PathOf("foreign.wav").c_str()), 0);
  EXPECT_EQ(IsClosedRecording(PathOf("short.wav").c_str()), 0);
  EXPECT_EQ(IsClosedRecording(PathOf("missing.wav").c_str()), 0);
}

}  // namespace
