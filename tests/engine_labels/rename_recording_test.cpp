/*
 * Checks that renaming a recording also changes the places that name it: the channel's log text,
 * its call result files and the GPS recordings log. The fixture makes a.wav and files that mention
 * it, Rename() turns it into b.wav, and the tests read everything back. When the recording itself
 * cannot be renamed, nothing else changes. When only its own GPS log cannot follow, the result is
 * 0 as well, but the recording already has its new name and a message is queued.
 */
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/call_file_names.h"
#include "engine/digital_io.h"
#include "engine/platform_hooks.h"
#include "engine/recording_tools.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "tests/paths/temp_folder.h"

namespace {

// Channel 0 records below base_ (a folder named the program's way, with '\'), its call result
// files lie beside the recordings and the GPS recordings log is a GPX file there.
class RenameRecordingTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedConfig_ = std::make_unique<Configuration>(gConfig);
    savedGpsState_ = std::make_unique<GpsState>(gGpsState);
    savedNames_ = gFileNameSettings;
    savedCalls_ = gCallSettings;
    savedGps_ = gGpsSettings;
    savedLogReset_ = gDailyAlarm.LogFile_reset;
    std::memcpy(savedLogText_, gChannelLogText[0], sizeof savedLogText_);

    std::filesystem::create_directories(folder_ / "d");
    base_ = FolderText() + "d\\";
    std::memset(&gFileNameSettings, 0, sizeof gFileNameSettings);
    gFileNameSettings.channelname = 1;
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", base_.c_str());
    std::strcpy(gConfig.Name[0], "ch1");
    gConfig.DeviceType[0] = SOUND_CARD;
    // This flag and the GPS ENABLED flag below let a rename reach the call files and the GPS log;
    // OptionsOffLeaveTheirFilesAlone clears both.
    gCallSettings.Flags = CallFlags::FILE_NAME;
    gCallSettings.Flags2 = 0;
    gCallSettings.FileFormat = 0;
    // With the reset on, the recent call file is rewritten along with the running one.
    gDailyAlarm.LogFile_reset = 1;
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED;
    gGpsSettings.RecordingsLogFormat = GPX;
    std::snprintf(gGpsState.RecordingsLogPath, sizeof gGpsState.RecordingsLogPath, "%s",
                  (base_ + "recordings.gpx").c_str());
    std::strcpy(gChannelLogText[0], "\r\n12/14/26 06:04:11 Recording a.wav 1.5 s");

    // The names are built only now because they depend on the base directory and channel name set
    // above. The last argument picks the running file (0) or the recent one (1).
    BuildCallFileName(0, callFile_, 0, 0);
    BuildCallFileName(0, recentFile_, 0, 1);
    WriteFile(base_ + "a.wav", "RIFF-a");
    WriteFile(callFile_, "start\ta.wav\t12 calls\r\n");
    WriteFile(recentFile_, "recent\ta.wav\r\n");
    WriteFile(gGpsState.RecordingsLogPath, "<gpx><wpt><name>a.wav</name></wpt></gpx>");
    // A message left from earlier would be taken by NextMessage() for one of this test's.
    QueuedMessageBox box;
    while (TakeQueuedMessageBox(&box)) {}
  }
  void TearDown() override {
    gConfig = *savedConfig_;
    gGpsState = *savedGpsState_;
    gFileNameSettings = savedNames_;
    gCallSettings = savedCalls_;
    gGpsSettings = savedGps_;
    gDailyAlarm.LogFile_reset = savedLogReset_;
    std::memcpy(gChannelLogText[0], savedLogText_, sizeof savedLogText_);
    QueuedMessageBox box;
    while (TakeQueuedMessageBox(&box)) {}
    TempFolderTest::TearDown();
  }
  int Rename() { return RenameRecording(0, (base_ + "a.wav").c_str(), (base_ + "b.wav").c_str()); }
  // Takes one message off the queue and gives it as "text|caption", or an empty string when none
  // waits.
  static std::string NextMessage() {
    QueuedMessageBox box;
    return TakeQueuedMessageBox(&box) ? std::string(box.Text) + "|" + box.Caption : "";
  }

  std::string base_;
  char callFile_[FILE_NAME_PATH_SIZE];
  char recentFile_[FILE_NAME_PATH_SIZE];
  std::unique_ptr<Configuration> savedConfig_;
  std::unique_ptr<GpsState> savedGpsState_;
  FileNameSettings savedNames_;
  CallSettings savedCalls_;
  GpsSettings savedGps_;
  int32_t savedLogReset_;
  // Sized from the global text itself, so the copies in SetUp and TearDown cover the whole buffer.
  char savedLogText_[sizeof gChannelLogText[0]];
};

TEST_F(RenameRecordingTest, RenamesTheFileAndEveryPlaceThatNamesIt) {
  ASSERT_EQ(Rename(), 1);
  EXPECT_FALSE(Exists(base_ + "a.wav"));
  EXPECT_EQ(ReadFile(base_ + "b.wav"), "RIFF-a");
  // The text is cut where the old name begins, so the " 1.5 s" behind it goes too. The files below
  // keep what follows the name.
  EXPECT_STREQ(gChannelLogText[0], "\r\n12/14/26 06:04:11 Recording b.wav");
  EXPECT_EQ(ReadFile(callFile_), "start\tb.wav\t12 calls\r\n");
  EXPECT_EQ(ReadFile(recentFile_), "recent\tb.wav\r\n");
  EXPECT_EQ(ReadFile(gGpsState.RecordingsLogPath), "<gpx><wpt><name>b.wav</name></wpt></gpx>");
  EXPECT_EQ(NextMessage(), "");
}

TEST_F(RenameRecordingTest, OptionsOffLeaveTheirFilesAlone) {
  gCallSettings.Flags = 0;
  gGpsSettings.SetupFlags = 0;
  ASSERT_EQ(Rename(), 1);
  EXPECT_EQ(ReadFile(callFile_), "start\ta.wav\t12 calls\r\n");
  EXPECT_EQ(ReadFile(gGpsState.RecordingsLogPath), "<gpx><wpt><name>a.wav</name></wpt></gpx>");
  // Without LOG reset only the running call file follows.
  gCallSettings.Flags = CallFlags::FILE_NAME;
  gDailyAlarm.LogFile_reset = 0;
  // The first rename left these files at a.wav while the recording became b.wav, so they are
  // written anew to match before the next rename.
  WriteFile(callFile_, "start\tb.wav\t12 calls\r\n");
  WriteFile(recentFile_, "recent\tb.wav\r\n");
  ASSERT_EQ(RenameRecording(0, (base_ + "b.wav").c_str(), (base_ + "c.wav").c_str()), 1);
  EXPECT_EQ(ReadFile(callFile_), "start\tc.wav\t12 calls\r\n");
  EXPECT_EQ(ReadFile(recentFile_), "recent\tb.wav\r\n");
}

TEST_F(RenameRecordingTest, ExistingTargetIsNeverReplaced) {
  WriteFile(base_ + "b.wav", "RIFF-b");
  EXPECT_EQ(Rename(), 0);
  EXPECT_EQ(ReadFile(base_ + "a.wav"), "RIFF-a");
  EXPECT_EQ(ReadFile(base_ + "b.wav"), "RIFF-b");
  // Nothing names a file that was not renamed.
  EXPECT_STREQ(gChannelLogText[0], "\r\n12/14/26 06:04:11 Recording a.wav 1.5 s");
  EXPECT_EQ(ReadFile(callFile_), "start\ta.wav\t12 calls\r\n");
  EXPECT_EQ(ReadFile(gGpsState.RecordingsLogPath), "<gpx><wpt><name>a.wav</name></wpt></gpx>");
  // A missing source changes nothing either.
  EXPECT_EQ(RenameRecording(0, (base_ + "none.wav").c_str(), (base_ + "c.wav").c_str()), 0);
  EXPECT_FALSE(Exists(base_ + "c.wav"));
}

TEST_F(RenameRecordingTest, LogTextWithoutTheOldNameKeepsItsFirst20Characters) {
  // Text holding the old name is cut there, so "a.wav first" becomes "b.wav". Otherwise at most 20
  // characters stay, which is just the line break, date, time and blank: 2 + 8 + 1 + 8 + 1.
  // "short" has fewer and stays whole.
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"\r\n12/14/26 06:04:11 other.wav", "\r\n12/14/26 06:04:11 b.wav"},
      {"short", "shortb.wav"},
      {"", "b.wav"},
      {"a.wav first", "b.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    char text[64];
    std::strcpy(text, c.before);
    ReplaceNameInLogText(text, sizeof text, "a.wav", "b.wav");
    EXPECT_STREQ(text, c.after);
  }
  // The text never outgrows its buffer.
  char text[24] = "0123456789012345678901";
  // Of the 22 characters 20 stay, and of the 26 in the new name only 3 fit before the closing NUL,
  // which makes 23.
  ReplaceNameInLogText(text, sizeof text, "a.wav", "a-much-longer-new-name.wav");
  EXPECT_EQ(std::strlen(text), sizeof text - 1);
}

TEST_F(RenameRecordingTest, PerRecordingLogFollowsTheRecording) {
  // With one log per recording the log carries the recording's name, so the log file is renamed,
  // the name inside it replaced and RecordingsLogPath moved on to the new file.
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::INDIVIDUAL_LOGS;
  struct Case {
    GpsLogFormat format;
    const char* extension;
  } cases[] = {{GPX, ".gpx"}, {KML, ".kml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    gGpsSettings.RecordingsLogFormat = c.format;
    const std::string oldLog = base_ + "a" + c.extension;
    const std::string newLog = base_ + "b" + c.extension;
    WriteFile(oldLog, "<name>a.wav</name>");
    std::snprintf(gGpsState.RecordingsLogPath, sizeof gGpsState.RecordingsLogPath, "%s", oldLog.c_str());
    ASSERT_EQ(Rename(), 1);
    EXPECT_FALSE(Exists(oldLog));
    EXPECT_EQ(ReadFile(newLog), "<name>b.wav</name>");
    EXPECT_EQ(std::string(gGpsState.RecordingsLogPath), newLog);

    // A log already there under the new name is kept and the failure reported.
    std::filesystem::rename(base_ + "b.wav", base_ + "a.wav");
    // Sets the scene again: a.wav is back, its log is written anew and the path points to it,
    // while the new log name is now taken.
    WriteFile(oldLog, "<name>a.wav</name>");
    std::snprintf(gGpsState.RecordingsLogPath, sizeof gGpsState.RecordingsLogPath, "%s", oldLog.c_str());
    WriteFile(newLog, "keep");
    EXPECT_EQ(Rename(), 0);
    EXPECT_EQ(ReadFile(newLog), "keep");
    EXPECT_EQ(NextMessage(), std::string("Unable to create ") + c.extension + " file!|Quorvel TOLVANE");
    // The recording was renamed in spite of the 0. It must go back, and the new log must go, or
    // the next format would find its targets taken.
    std::filesystem::rename(base_ + "b.wav", base_ + "a.wav");
    std::filesystem::remove(newLog);
  }
}

TEST_F(RenameRecordingTest, ShapefileLogReplacesThePaddedNameInItsDbf) {
  gGpsSettings.RecordingsLogFormat = SHAPEFILE;
  // The path names the .shp file, but the recording names are in the .dbf beside it.
  std::snprintf(gGpsState.RecordingsLogPath, sizeof gGpsState.RecordingsLogPath, "%s",
                (base_ + "rec.shp").c_str());
  // Five characters and 59 blanks make a field 64 wide. The new name must fill the same width, or
  // the bytes behind it would shift.
  const std::string pad(59, ' ');
  WriteFile(base_ + "rec.dbf", "head a.wav" + pad + "a.wav" + pad + "x");
  ASSERT_EQ(Rename(), 1);
  // Only the padded field changes, and only the first one.
  EXPECT_EQ(ReadFile(base_ + "rec.dbf"), "head b.wav" + pad + "a.wav" + pad + "x");
}

}  // namespace
