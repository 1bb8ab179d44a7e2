/*
 * Checks the paths of call result files and the date texts used in them. Two tests set the global
 * settings on top of the fixture's Reset and compare CallName with a full path: one through
 * hand-written cases on the first channel, the other through every combination of options on the
 * second, with the expected path put together from its pieces. The remaining tests cover the date
 * helpers, whose texts begin with a space so that they can be appended straight to a name. The
 * state is global, so settings have to be written after Reset and before the call.
 */
#include <cstring>
#include <functional>
#include <string>

#include "engine/channel_state.h"
#include "tests/naming/naming_fixture.h"

namespace {

// One expected path. The setup runs after Reset and changes only what the case is about; kind and
// recent go to CallName as they are, with kind 0 for calls, 1 for statistics and 2 for files.
struct CallCase {
  const char* what;
  std::function<void()> setup;
  int kind;
  int recent;
  const char* path;
};

TEST_F(NamingTest, CallResultFilesFollowTheirOptions) {
  // A local copy that the setups capture by value.
  const uint32_t perFile = CallFlags::LOG_PER_FILE;
  const CallCase cases[] = {
      {"calls", [] {}, 0, 0, "C:\\Data\\ch1\\calls.txt"},
      {"statistics", [] {}, 1, 0, "C:\\Data\\ch1\\calls_stat.txt"},
      {"files", [] {}, 2, 0, "C:\\Data\\ch1\\calls_files.txt"},
      {"recent copy", [] {}, 1, 1, "C:\\Data\\ch1\\calls_stat_RECENT.txt"},
      {"HTML", [] { gCallSettings.FileFormat = 1; }, 0, 0, "C:\\Data\\ch1\\calls.html"},
      {"XML", [] { gCallSettings.FileFormat = 2; }, 0, 0, "C:\\Data\\ch1\\calls.xml"},
      {"one log per recording",
       [perFile] { gCallSettings.Flags = perFile; }, 0, 0, "C:\\Data\\ch1\\T0000012_calls.txt"},
      {"one log per recording, statistics",
       [perFile] { gCallSettings.Flags = perFile; }, 1, 0,
       "C:\\Data\\ch1\\T0000012_calls_stat.txt"},
      {"the recent copy of a per-recording log lies in the folder",
       [perFile] { gCallSettings.Flags = perFile; }, 0, 1, "C:\\Data\\ch1\\calls_RECENT.txt"},
      {"channel names in file names",
       [] { gFileNameSettings.channelname = 1; }, 0, 0, "C:\\Data\\calls_ch1.txt"},
      {"rat/mice batch", [] { gFileNameSettings.ratbatchmode = 1; }, 0, 0,
       "C:\\Data\\calls_ch1.txt"},
      {"numbered session log",
       [] { gCallSettings.Flags2 = CallFlags2::LOG_PER_SESSION; gCallMeasurements[0].LogFileNumber = 5; },
       0, 0, "C:\\Data\\ch1\\calls 5.txt"},
      {"daily log",
       [] { gCallSettings.Flags2 = CallFlags2::LOG_PER_DAY; }, 1, 0,
       "C:\\Data\\ch1\\calls 2026-12-14_stat.txt"},
      {"session and day",
       [] {
         // With both bits set the session number comes before the date.
         gCallSettings.Flags2 = CallFlags2::LOG_PER_DAY | CallFlags2::LOG_PER_SESSION;
         gCallMeasurements[0].LogFileNumber = 5;
       },
       0, 0, "C:\\Data\\ch1\\calls 5 2026-12-14.txt"},
      {"the recent copy has neither number nor date",
       [] {
         gCallSettings.Flags2 = CallFlags2::LOG_PER_DAY | CallFlags2::LOG_PER_SESSION;
         // Set although the expected path has no 5: the case would prove nothing with a number of
         // 0.
         gCallMeasurements[0].LogFileNumber = 5;
       },
       0, 1, "C:\\Data\\ch1\\calls_RECENT.txt"},
      {"statistics day of the daily reset",
       [] {
         gCallSettings.Flags2 = CallFlags2::LOG_PER_DAY | CallFlags2::RESET_AT_DAILY_ALARM;
         // With the daily reset flag the date is taken from this text and not from today, which is
         // 2026-12-14 in this fixture. It brings its own leading space.
         std::strcpy(gCallStatisticsDate, " 2026-12-13");
       },
       0, 0, "C:\\Data\\ch1\\calls 2026-12-13.txt"},
      {"folder input: beside the source folder",
       [] {
         gConfig.DeviceType[0] = WAV_FILE_FOLDER;
         // The source path is looked up by the channel's slot, so the folder is written to entry 1
         // although the channel is 0.
         gConfig.DeviceSlot[0] = 1;
         // Has no file name at the end, so the log goes directly into this folder.
         std::strcpy(gConfig.WavSourcePath[1], "E:\\recs\\night1");
       },
       0, 0, "E:\\recs\\night1\\calls.txt"},
      {"folder input named by a file",
       [] {
         gConfig.DeviceType[0] = WAV_FILE_FOLDER;
         // Names a file, so its last part is dropped and the log lies next to it.
         std::strcpy(gConfig.WavSourcePath[0], "E:\\recs\\a.wav");
       },
       0, 0, "E:\\recs\\calls.txt"},
      {"folder input, one log per file",
       [perFile] {
         gCallSettings.Flags = perFile;
         gConfig.DeviceType[0] = WAV_FILE_FOLDER;
         // Here the file's name is kept without its extension: a.wav leads to a_calls.txt.
         std::strcpy(gConfig.WavSourcePath[0], "E:\\recs\\a.wav");
       },
       0, 0, "E:\\recs\\a_calls.txt"},
      {"folder input: the date of the recording start",
       [] {
         gCallSettings.Flags2 = CallFlags2::LOG_PER_DAY;
         gConfig.DeviceType[0] = WAV_FILE_FOLDER;
         std::strcpy(gConfig.WavSourcePath[0], "E:\\recs\\a.wav");
         // Month, day, two-digit year: 03/17/26 becomes 2026-03-17. The recording's own start wins
         // over today's date.
         std::strcpy(gFileTimeTexts[0], "03/17/26 10:00:00,000");
       },
       0, 0, "E:\\recs\\calls 2026-03-17.txt"},
      {"folder input before any recording",
       [] {
         // No start time is set in this case, so the date part becomes xxxx instead of falling
         // back to today.
         gCallSettings.Flags2 = CallFlags2::LOG_PER_DAY;
         gConfig.DeviceType[0] = WAV_FILE_FOLDER;
         std::strcpy(gConfig.WavSourcePath[0], "E:\\recs\\a.wav");
       },
       0, 0, "E:\\recs\\calls xxxx.txt"},
  };
  for (const CallCase& c : cases) {
    // Without it the flags and paths of one case would carry over into the next.
    Reset();
    // Set by hand in addition to Reset, because some cases change the number to 5.
    gCallMeasurements[0].LogFileNumber = 0;
    c.setup();
    EXPECT_EQ(CallName(0, c.kind, c.recent), c.path) << c.what;
  }
}

// Every kind, twin, period, channel-name option and format on channel 2, against the
// name pieces: folder, "calls" or the recording's name, channel, period, kind, twin and
// extension.
TEST_F(NamingTest, CallFileNamesOfEveryKindPeriodAndOption) {
  // This test writes the number on channel 2, so the old value is kept and put back at the end.
  const int32_t savedLogNumber = gCallMeasurements[1].LogFileNumber;
  // One way of splitting the logs. A null part means the file is named after the recording, not
  // "calls" plus a suffix.
  struct Period {
    const char* what;
    uint32_t flags, flags2;
    bool folderInput;
    const char* part;  // behind "calls" in the main file
  } periods[] = {
      {"one file", 0, 0, false, ""},
      {"per recording", CallFlags::LOG_PER_FILE, 0, false, nullptr},
      {"per recording, folder input", CallFlags::LOG_PER_FILE, 0, true, nullptr},
      {"per session", 0, CallFlags2::LOG_PER_SESSION, false, " 5"},
      {"per day", 0, CallFlags2::LOG_PER_DAY, false, " 2026-12-14"},
      {"per statistics day", 0, CallFlags2::LOG_PER_DAY | CallFlags2::RESET_AT_DAILY_ALARM, false, " 2026-12-13"},
      {"per day, folder input", 0, CallFlags2::LOG_PER_DAY, true, " 2026-03-17"},
  };
  // Indexed by kind, as the extensions below are by FileFormat.
  const char* const kinds[] = {"", "_stat", "_files"};
  const char* const extensions[] = {".txt", ".html", ".xml"};
  // Runs 7 * 2 * 3 * 2 * 3 = 252 combinations, each from a fresh Reset.
  for (const Period& period : periods) {
    for (int channelNames = 0; channelNames < 2; ++channelNames) {
      for (int kind = 0; kind < 3; ++kind) {
        for (int recent = 0; recent < 2; ++recent) {
          for (int format = 0; format < 3; ++format) {
            Reset();
            gCallSettings.Flags = static_cast<int32_t>(period.flags);
            gCallSettings.Flags2 = static_cast<int32_t>(period.flags2);
            gCallSettings.FileFormat = format;
            gFileNameSettings.channelname = channelNames;
            // Number, statistics date and file time are filled for every period, so only the flags
            // decide which of them appears in the name.
            gCallMeasurements[1].LogFileNumber = 5;
            std::strcpy(gCallStatisticsDate, " 2026-12-13");
            std::strcpy(gFileTimeTexts[1], "03/17/26 10:00:00,000");
            // With channel names in the file names all channels share one folder; otherwise each
            // has its own subfolder.
            std::string folder = channelNames ? "C:\\Data\\" : "C:\\Data\\ch2\\";
            // The open recording has number 11; the next one would get 12. A file per
            // recording follows the recording itself: the next recording's name would
            // change with its time stamp from call to call.
            std::string recording = folder + (channelNames ? "ch2" : "") + "T0000011";
            std::snprintf(gChannelStates[1].FilePath, CHANNEL_PATH_SIZE, "%s.wav", recording.c_str());
            if (period.folderInput) {
              gConfig.DeviceType[0] = WAV_FILE_FOLDER;
              std::strcpy(gConfig.WavSourcePath[0], "E:\\recs\\a.wav");
              // Folder input replaces both pieces: the logs go beside the source file, and a
              // per-recording log takes the source's name without a channel in it.
              folder = "E:\\recs\\";
              recording = "E:\\recs\\a";
            }
            std::string expected;
            // Only the main file follows the recording. The recent copy of a per-recording log is
            // a single file in the folder and takes the other branch.
            if (!period.part && !recent) {
              expected = recording + "_calls";
            } else {
              expected = folder + "calls" + (channelNames ? "_ch2" : "");
              // A null part reaches this branch only together with recent, so it is not appended.
              // Example with channel names, session, statistics and HTML: "calls" + "_ch2" + " 5"
              // + "_stat" + ".html".
              if (!recent) expected += period.part;
            }
            expected += kinds[kind];
            if (recent) expected += "_RECENT";
            expected += extensions[format];
            EXPECT_EQ(CallName(1, kind, recent), expected)
                << period.what << " names " << channelNames << " kind " << kind << " recent " << recent;
          }
        }
      }
    }
  }
  gCallMeasurements[1].LogFileNumber = savedLogNumber;
}

TEST_F(NamingTest, DateTextsOfTodayAndOfStamps) {
  // One buffer serves all the calls, so each check also shows that the previous text was fully
  // replaced.
  char text[CALL_STATISTICS_DATE_SIZE];
  FormatTodayIsoDate(text);
  EXPECT_STREQ(text, " 2026-12-14");
  FormatStampIsoDate(text, "03/17/26 10:00:00");
  EXPECT_STREQ(text, " 2026-03-17");
  // An empty or cut-off stamp yields the placeholder with the same leading space, so names built
  // from it keep their form.
  FormatStampIsoDate(text, "");
  EXPECT_STREQ(text, " xxxx");
  FormatStampIsoDate(text, "03/17");
  EXPECT_STREQ(text, " xxxx");
  // Moves the fixture's clock into the next century: the year 2101 gives the digits 21, and
  // today's date follows the clock.
  SetLocal({2101, 1, 2, 0, 0, 0, 0});
  WriteCenturyDigits(text);
  EXPECT_STREQ(text, "21");
  FormatTodayIsoDate(text);
  EXPECT_STREQ(text, " 2101-01-02");
}

// Without the reset flag the date is the stamp's own day. With it the date can move to the next
// day, also across the year's end: 12/31/26 23:59:30 with the action time 23:59 gives 2027-01-01.
// An empty stamp gives the placeholder even with the flag set.
TEST_F(NamingTest, StatisticsDayStartsAtTheDailyActionTime) {
  struct Case {
    int32_t flags2, hour, minute;
    const char* stamp;
    const char* date;
  } cases[] = {
      {0, 6, 30, "12/14/26 07:00:00", " 2026-12-14"},
      {static_cast<int32_t>(CallFlags2::RESET_AT_DAILY_ALARM), 6, 30, "12/14/26 07:00:00", " 2026-12-15"},
      {static_cast<int32_t>(CallFlags2::RESET_AT_DAILY_ALARM), 6, 30, "12/14/26 06:00:00", " 2026-12-14"},
      {static_cast<int32_t>(CallFlags2::RESET_AT_DAILY_ALARM), 6, 0, "12/14/26 07:00:00", " 2026-12-14"},
      {static_cast<int32_t>(CallFlags2::RESET_AT_DAILY_ALARM), 23, 59, "12/31/26 23:59:30", " 2027-01-01"},
      {static_cast<int32_t>(CallFlags2::RESET_AT_DAILY_ALARM), 6, 30, "", " xxxx"},
  };
  for (const Case& c : cases) {
    // Each case writes all the inputs it varies, so no Reset is needed between them.
    gCallSettings.Flags2 = c.flags2;
    gDailyAlarm.TestSignal_hour = c.hour;
    gDailyAlarm.TestSignal_min = c.minute;
    // Returns nothing; the result is read from gCallStatisticsDate, the same text that CallName
    // puts into the file name when the daily reset is on.
    SetCallStatisticsDate(c.stamp);
    EXPECT_STREQ(gCallStatisticsDate, c.date) << c.stamp << " " << c.hour << ":" << c.minute;
  }
}

}  // namespace
