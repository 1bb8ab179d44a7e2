#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/log_file.h"
#include "engine/platform_hooks.h"
#include "engine/wav_recording.h"
#include "log_fixture.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

TEST_F(LogFileTest, PathFollowsTheNamingOptions) {
  const std::string base = FolderText();
  const struct {
    int channelname, ratbatchmode, subfolders, recent;
    const char* tail;
  } cases[] = {
      {0, 0, 0, 0, "Bat 3\\Bat 3.log"},  // a per-channel folder; blanks stay
      {1, 0, 0, 0, "Bat 3.log"},
      {0, 1, 0, 0, "Bat 3.log"},         // rat batch mode: no channel folder
      {0, 0, 1, 0, "S0042\\Bat 3\\Bat 3.log"},
      {1, 0, 1, 1, "S0042\\Bat 3_RECENT.log"},
      {0, 0, 0, 1, "Bat 3\\Bat 3_RECENT.log"},
  };
  std::snprintf(gConfig.Name[2], sizeof gConfig.Name[2], "Bat 3");
  std::snprintf(gFileNameSettings.subfolderprefix, sizeof gFileNameSettings.subfolderprefix, "S");
  gFileNameSettings.subfolderdigits = 4;
  gFileNameSettings.subfoldernumber = 42;
  for (const auto& c : cases) {
    gFileNameSettings.channelname = c.channelname;
    gFileNameSettings.ratbatchmode = c.ratbatchmode;
    gFileNameSettings.subfolders = c.subfolders;
    char path[LOG_PATH_SIZE];
    BuildLogFilePath(2, path, c.recent);
    EXPECT_EQ(std::string(path), base + c.tail) << c.channelname << c.ratbatchmode << c.subfolders << c.recent;
  }
}

// Every DateFormat with each decimal separator: the stamp, the milliseconds and the word are
// TAB-separated columns behind a leading line break.
TEST_F(LogFileTest, EventLinesInEveryDateFormat) {
  const struct {
    uint8_t format;
    char separator;
    const char* line;
  } cases[] = {
      {0, '.', "\r\n12/14/26\t06:04:11.007\tMonitoring_stopped"},
      {1, '.', "\r\n20261214\t06:04:11.007\tMonitoring_stopped"},
      {2, ',', "\r\n14.12.26\t06:04:11,007\tMonitoring_stopped"},
      {3, '.', "\r\n2026-12-14\t06:04:11.007\tMonitoring_stopped"},
      {4, ',', "\r\n14.12.2026\t06:04:11,007\tMonitoring_stopped"},
      {5, '.', "\r\n12/14/2026\t06:04:11.007\tMonitoring_stopped"},
  };
  int channel = 0;
  for (const auto& c : cases) {
    gDateFormat = c.format;
    gDecimalSeparator = c.separator;
    EXPECT_EQ(WriteLogEvent(channel, " Monitoring_stopped"), 1);
    EXPECT_EQ(LogOf(channel), c.line) << "format " << int(c.format);
    ++channel;
  }
}

TEST_F(LogFileTest, LinesAppendWithoutTrailingLineBreak) {
  WriteLogEvent(0, " Monitoring_paused");
  SetNow({2026, 12, 14, 23, 59, 59, 999});
  WriteLogEvent(0, " Monitoring_stopped_(disk_full)");
  EXPECT_EQ(LogOf(0),
            "\r\n12/14/26\t06:04:11.007\tMonitoring_paused"
            "\r\n12/14/26\t23:59:59.999\tMonitoring_stopped_(disk_full)");
}

TEST_F(LogFileTest, PositionAndWeatherBecomeColumnsToo) {
  gWeatherTextSource = [](char* text) { std::strcpy(text, " t=12.5 h=80"); };
  WriteLogEvent(1, " Monitoring_paused");
  EXPECT_EQ(LogOf(1), "\r\n12/14/26\t06:04:11.007\tt=12.5\th=80\tMonitoring_paused");
}

TEST_F(LogFileTest, VoiceNoteChannelHasNoLog) {
  gConfig.Notes = 2;  // channel 1 records voice notes
  EXPECT_EQ(WriteLogLine(1, "x", 0), 0);
  EXPECT_EQ(LogOf(1), "<missing>");
  EXPECT_EQ(WriteLogLine(0, "x", 0), 1);
  EXPECT_EQ(LogOf(0), "x");
}

// A LOG or "_RECENT" file that cannot be opened is skipped: nothing is written anywhere else,
// no folder is made, the other file of the pair still gets the line, and once the way is free
// the next line lands as usual.
TEST_F(LogFileTest, UnopenableLogFilesAreSkippedAndNothingGoesElsewhere) {
  enum Obstacle { MISSING_BASE, MISSING_CHANNEL_FOLDER, LOG_IS_A_FOLDER, RECENT_IS_A_FOLDER };
  struct Case {
    Obstacle What;
    int Channel;
    const char* Log;     // the LOG file's text afterwards ("<missing>": none)
    const char* Recent;  // the same of the "_RECENT" copy
  };
  const Case cases[] = {
      {MISSING_BASE, 1, "<missing>", "<missing>"},
#ifdef _WIN32  // the host's file system takes '\' for a name character
      {MISSING_CHANNEL_FOLDER, 5, "<missing>", "<missing>"},
#endif
      {LOG_IS_A_FOLDER, 3, "<missing>", "x"},
      {RECENT_IS_A_FOLDER, 6, "x", "<missing>"},
  };
  gDailyAlarm.LogFile_reset = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Channel);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    gFileNameSettings.channelname = c.What == MISSING_CHANNEL_FOLDER ? 0 : 1;
    const std::string base = c.What == MISSING_BASE ? (folder_ / "absent" / "").string() : FolderText();
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", base.c_str());
    char path[LOG_PATH_SIZE], recent[LOG_PATH_SIZE];
    BuildLogFilePath(c.Channel, path, 0);
    BuildLogFilePath(c.Channel, recent, 1);
    if (c.What == LOG_IS_A_FOLDER) std::filesystem::create_directory(path);
    if (c.What == RECENT_IS_A_FOLDER) std::filesystem::create_directory(recent);

    EXPECT_EQ(WriteLogLine(c.Channel, "x", 0), 1);
    EXPECT_EQ(c.What == LOG_IS_A_FOLDER ? "<missing>" : ReadFile(path), c.Log);
    EXPECT_EQ(c.What == RECENT_IS_A_FOLDER ? "<missing>" : ReadFile(recent), c.Recent);
    // Only what the case put there, and the files that took the line.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      ++entries;
      EXPECT_TRUE(entry.path().string() == path || entry.path().string() == recent)
          << "written elsewhere: " << entry.path().string();
    }
    EXPECT_EQ(entries, (c.What == LOG_IS_A_FOLDER || c.What == RECENT_IS_A_FOLDER) ? 2u : 0u);

    std::filesystem::remove_all(path);
    std::filesystem::remove_all(recent);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_EQ(WriteLogLine(c.Channel, "y", 0), 1);
    EXPECT_EQ(ReadFile(path), "y");
    EXPECT_EQ(ReadFile(recent), "y");
  }
}

#ifdef _WIN32  // the host's file system takes '\' for a name character
// A report that comes before the run made its folders (a refused start): the LOG's missing
// folders below the base directory are made; a missing base directory is not.
TEST_F(LogFileTest, ReportLinesMakeTheLogsMissingFoldersBelowTheBase) {
  gFileNameSettings.channelname = 0;  // each channel's LOG in a folder of its own
  for (const bool baseThere : {true, false}) {
    SCOPED_TRACE(baseThere ? "base there" : "base missing");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const std::string base = baseThere ? FolderText() : (folder_ / "absent" / "").string();
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", base.c_str());
    char path[LOG_PATH_SIZE];
    BuildLogFilePath(2, path, 0);
    EXPECT_EQ(WriteLogLineMakingFolders(2, "x"), 1);
    EXPECT_EQ(ReadFile(path), baseThere ? "x" : "<missing>");
    EXPECT_EQ(std::filesystem::exists(folder_ / "absent"), false);
  }
}
#endif

std::vector<std::string> gAlerts;
int gStatusShown;

// A line of an active channel that can't be written is told in the status window at the
// first failure of a run of them, not at every line; after a line went in, again.
TEST_F(LogFileTest, AFailedLineIsToldOnceUntilLinesGoInAgain) {
  const PlatformHooks savedHooks = gPlatformHooks;
  const int32_t savedStatus = gStatusEnabled;
  gPlatformHooks.AddStatusAlert = [](const char* alert) { gAlerts.push_back(alert); };
  gPlatformHooks.ShowStatusWindow = [](void*) { ++gStatusShown; };
  gAlerts.clear();
  gStatusShown = 0;
  gStatusEnabled = 1;
  gConfig.Active[2] = 1;
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(2, path, 0);
  const struct {
    bool Blocked;  // the LOG's name is taken by a folder
    size_t Alerts;
  } steps[] = {{true, 1}, {true, 1}, {false, 1}, {false, 1}, {true, 2}};
  for (const auto& step : steps) {
    std::filesystem::remove_all(path);
    if (step.Blocked) std::filesystem::create_directory(path);
    WriteLogLine(2, "x", 0);
    EXPECT_EQ(gAlerts.size(), step.Alerts);
  }
  EXPECT_EQ(gAlerts[0], "LOG");
  EXPECT_EQ(gStatusShown, 0) << "the window is not forced open";
  EXPECT_TRUE(std::filesystem::is_directory(path));
  std::filesystem::remove_all(path);
  WriteLogLine(2, "y", 0);  // leaves the channel's state as it found it
  gPlatformHooks = savedHooks;
  gStatusEnabled = savedStatus;
}

// With LOG reset on, the same lines go to the "_RECENT" copy; each daily reset gives the
// copy a dated name (keep old files) and starts a new one with "logfile created".
TEST_F(LogFileTest, RecentCopyPerDay) {
  gDailyAlarm.LogFile_reset = 1;
  gDailyAlarm.LogFile_keepoldfiles = 1;
  WriteLogEvent(0, " Monitoring_stopped");
  const std::string first = "\r\n12/14/26\t06:04:11.007\tMonitoring_stopped";
  EXPECT_EQ(LogOf(0), first);
  EXPECT_EQ(LogOf(0, 1), first);

  SetNow({2026, 12, 15, 0, 0, 1, 500});
  EXPECT_EQ(WriteLogLine(0, nullptr, 1), 0);
  WriteLogCreatedLine(0);
  const std::string created = "\r\n12/15/26\t00:00:01.500\tlogfile created";
  EXPECT_EQ(ReadFile(PathOf("Bat1 2026-12-15.log")), first);
  EXPECT_EQ(LogOf(0, 1), created);
  EXPECT_EQ(LogOf(0), first + created);

  SetNow({2026, 12, 16, 0, 0, 2, 0});
  WriteLogLine(0, nullptr, 1);
  WriteLogCreatedLine(0);
  EXPECT_EQ(ReadFile(PathOf("Bat1 2026-12-15.log")), first);
  EXPECT_EQ(ReadFile(PathOf("Bat1 2026-12-16.log")), created);
  EXPECT_EQ(LogOf(0, 1), "\r\n12/16/26\t00:00:02.000\tlogfile created");
}

TEST_F(LogFileTest, ResetWithoutKeepDeletesTheCopy) {
  gDailyAlarm.LogFile_reset = 1;
  WriteLogLine(0, "old", 0);
  WriteLogLine(0, nullptr, 1);
  EXPECT_EQ(LogOf(0, 1), "<missing>");
  EXPECT_FALSE(Exists(PathOf("Bat1 2026-12-14.log")));
  EXPECT_EQ(LogOf(0), "old");
}

TEST_F(LogFileTest, SecondResetOnOneDayKeepsTheDaysFile) {
  gDailyAlarm.LogFile_reset = 1;
  gDailyAlarm.LogFile_keepoldfiles = 1;
  WriteLogLine(0, "day", 0);
  WriteLogLine(0, nullptr, 1);
  WriteLogLine(0, nullptr, 1);  // nothing left to rename: the dated file stays
  EXPECT_EQ(ReadFile(PathOf("Bat1 2026-12-14.log")), "day");
}

// Every reset of one day keeps its own copy: an earlier dated file is never replaced.
TEST_F(LogFileTest, ResetsOfOneDayEachKeepTheirCopy) {
  gDailyAlarm.LogFile_reset = 1;
  gDailyAlarm.LogFile_keepoldfiles = 1;
  const char* lines[] = {"morning", "noon", "evening"};
  for (const char* line : lines) {
    WriteLogLine(2, line, 0);
    WriteLogLine(2, nullptr, 1);
  }
  EXPECT_EQ(ReadFile(PathOf("Bat3 2026-12-14.log")), "morning");
  EXPECT_EQ(ReadFile(PathOf("Bat3 2026-12-14_2.log")), "noon");
  EXPECT_EQ(ReadFile(PathOf("Bat3 2026-12-14_3.log")), "evening");
  EXPECT_EQ(LogOf(2, 1), "<missing>");
  EXPECT_EQ(LogOf(2), "morningnoonevening");
}

TEST_F(LogFileTest, RecordingDurationWithDecimalSeparator) {
  const struct {
    int32_t samples, rate, multichannel, assigned;
    char separator;
    const char* tail;
  } cases[] = {
      {4016000, 400000, 0, 1, '.', "\t10.0 s"},  // 10.04 s
      {4016000, 400000, 0, 1, ',', "\t10,0 s"},
      {960000, 48000, 1, 2, '.', "\t10.0 s"},    // two interleaved channels in one file
      {0, 48000, 0, 1, '.', "\t0.0 s"},
  };
  int channel = 0;
  for (const auto& c : cases) {
    gDecimalSeparator = c.separator;
    gMultichannelFile = c.multichannel;
    gConfig.DeviceSlot[channel] = 1;
    gConfig.SampleRate[1] = c.rate;
    gChannelStates[channel].SamplesWritten = c.samples;
    gChannelStates[channel].DeviceIndex = 2;
    gDeviceStates[2].AssignedCount = static_cast<int16_t>(c.assigned);
    std::snprintf(gChannelLogText[channel], sizeof gChannelLogText[channel], "\r\nstamp\tT0001.wav");
    LogRecordingDuration(channel, 1);
    EXPECT_EQ(LogOf(channel), std::string("\r\nstamp\tT0001.wav") + c.tail) << channel;
    ++channel;
  }
}

TEST_F(LogFileTest, RecordingDurationWaitsForTheFileNamePrompt) {
  gConfig.SampleRate[gConfig.DeviceSlot[0] % SLOT_COUNT] = 48000;
  gFileNameSettings.PromptForFilename = 1;
  LogRecordingDuration(0, 1);
  EXPECT_EQ(LogOf(0), "<missing>");
  LogRecordingDuration(0, 0);  // the prompt (or a split) writes it
  EXPECT_NE(LogOf(0), "<missing>");
}

// A note queued before the run (a configuration load) goes, stamped, into the LOG of every
// active channel when the run writes its LOG, once; the same note queued twice comes once.
TEST_F(LogFileTest, QueuedNotesGoToEveryActiveLogOnce) {
  gConfig.Active[1] = gConfig.Active[4] = 1;
  std::snprintf(gConfig.Name[4], sizeof gConfig.Name[4], "Grand Café ü");
  QueueLogNote("The error report command line could not be read.");
  QueueLogNote("The error report command line could not be read.");
  QueueLogNote("Second note");
  // A box's text of several lines comes as one line.
  QueueLogNote("Some settings were not taken:\r\n\r\n[GPS] comport: refused\n");
  EXPECT_EQ(QueuedLogNoteCount(), 3);
  EXPECT_EQ(LogOf(1), "<missing>") << "nothing before the run";
  SetNow({2026, 12, 15, 21, 30, 0, 250});
  WriteQueuedLogNotes();
  const std::string expected =
      "\r\n12/15/26\t21:30:00.250\tThe error report command line could not be read."
      "\r\n12/15/26\t21:30:00.250\tSecond note"
      "\r\n12/15/26\t21:30:00.250\tSome settings were not taken: [GPS] comport: refused";
  EXPECT_EQ(LogOf(1), expected);
  EXPECT_EQ(LogOf(4), expected);
  EXPECT_EQ(LogOf(0), "<missing>");
  EXPECT_EQ(QueuedLogNoteCount(), 0);
  WriteQueuedLogNotes();
  EXPECT_EQ(LogOf(4), expected);
}

class LogCommentTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    gConfig.Active[0] = gConfig.Active[2] = gConfig.Active[3] = 1;
    savedChannel_ = gCommentChannel;
    savedLabel_ = gSaveCommentLabel;
    gSaveCommentLabel = 0;
  }
  void TearDown() override {
    gCommentChannel = savedChannel_;
    gSaveCommentLabel = savedLabel_;
    gCommentText[0] = '\0';
    LogFileTest::TearDown();
  }
  int32_t savedChannel_ = 0, savedLabel_ = 0;
};

TEST_F(LogCommentTest, CommentForOneChannelLandsOnlyThere) {
  gCommentChannel = 3;
  gChannelStates[2].SamplesWritten = 777;
  WriteLogComment("two bats  near the pond");
  EXPECT_EQ(LogOf(2), "\r\n12/14/26\t06:04:11.007\ttwo bats  near the pond");
  EXPECT_EQ(LogOf(0), "<missing>");
  EXPECT_EQ(LogOf(3), "<missing>");
  EXPECT_EQ(gCommentConfirmed, 1);
  EXPECT_EQ(gCommentLabelPos[2], 777);
}

TEST_F(LogCommentTest, CommentForAllGoesToEveryActiveChannel) {
  gCommentChannel = 0;
  WriteLogComment("rain");
  for (int c : {0, 2, 3}) EXPECT_EQ(LogOf(c), "\r\n12/14/26\t06:04:11.007\train") << c;
  for (int c : {1, 4, 7}) EXPECT_EQ(LogOf(c), "<missing>") << c;
}

TEST_F(LogCommentTest, LongCommentIsCutTo255Characters) {
  gCommentChannel = 1;
  const std::string text(300, 'x');
  WriteLogComment(text.c_str());
  EXPECT_EQ(std::strlen(gCommentText), 255u);
  EXPECT_EQ(LogOf(0), "\r\n12/14/26\t06:04:11.007\t" + std::string(255, 'x'));
}

// A comment from another program must not add lines or columns to the LOG: every control
// character becomes a blank; letters of the Windows code page stay.
TEST_F(LogCommentTest, ControlCharactersOfACommentBecomeBlanks) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"bat\r\n12/14/26\t06:04:12.000\tMonitoring_stopped", "bat  12/14/26 06:04:12.000 Monitoring_stopped"},
      {"\nfirst", " first"},
      {"end\r", "end "},
      {"a\x01\x1f\x7f" "b", "a   b"},
      {"M\xfcnster \x80 \xff", "M\xfcnster \x80 \xff"},
  };
  int channel = 0;
  for (const auto& c : cases) {
    gCommentChannel = channel + 1;
    gConfig.Active[channel] = 1;
    WriteLogComment(c.text);
    EXPECT_EQ(LogOf(channel), std::string("\r\n12/14/26\t06:04:11.007\t") + c.written) << channel;
    EXPECT_STREQ(gCommentText, c.written);
    ++channel;
  }
}

class StartedLineTest : public LogFileTest {};

// File inputs carry the source file's time and path (blanks of the path become TABs);
// a PLAYBACK input names its source behind the word.
TEST_F(StartedLineTest, ByDeviceType) {
  std::snprintf(gConfig.WavSourcePath[3], sizeof gConfig.WavSourcePath[3], "C:\\my calls\\a b.wav");
  const struct {
    uint8_t type;
    const char* line;
  } cases[] = {
      {SOUND_CARD, "12/14/26\t06:04:11.007\tMonitoring_started"},
      {NI_DAQMX, "12/14/26\t06:04:11.007\tMonitoring_started"},
      {PLAYBACK, "12/14/26\t06:04:11.007\tMonitoring_started_from_playback.C:\\my\tcalls\\a\tb.wav"},
      {WAV_FILE, "01.02.2025\t10:11:12.3\tMonitoring_started_offline_from_file:\tC:\\my\tcalls\\a\tb.wav"},
      {WAV_FILE_FOLDER, "01.02.2025\t10:11:12.3\tMonitoring_started_offline_from_file:\tC:\\my\tcalls\\a\tb.wav"},
  };
  for (const auto& c : cases) {
    gDeviceStates[1] = DeviceState{};
    gDeviceStates[1].DeviceType = c.type;
    gDeviceStates[1].ConfigSlot = 3;
    char line[LOG_LINE_SIZE];
    FormatMonitoringStartedLine(1, 0, "01.02.2025 10:11:12.3", line);
    EXPECT_STREQ(line, c.line) << int(c.type);
  }
}

TEST_F(StartedLineTest, StartLinesBeginWithTheRecordingFolder) {
  WriteMonitoringStartedLines(4, "D:\\data\\Bat5", "12/14/26\t06:04:11.007\tMonitoring_started");
  EXPECT_EQ(LogOf(4), "\r\n\r\nD:\\data\\Bat5\r\n12/14/26\t06:04:11.007\tMonitoring_started");
}

TEST_F(LogFileTest, BaseDirectorySwitchNote) {
  gFileNameSettings.subfolders = 1;
  std::snprintf(gFileNameSettings.subfolderprefix, sizeof gFileNameSettings.subfolderprefix, "B");
  gFileNameSettings.subfolderdigits = 3;
  gFileNameSettings.subfoldernumber = 7;
  // The LOG of the new folder: its subfolder must exist for the lines to land.
  std::filesystem::create_directories(folder_ / "B007");
  WriteBaseDirectorySwitchedLines(0);
  EXPECT_EQ(LogOf(0),
            "\r\n\r\n12/14/26\t06:04:11.007\tWriting data to the external drive has failed! The Base directory "
            "has therefore been changed to MyDocuments\r\n" +
                FolderText() + "B007\\");
}

}  // namespace
