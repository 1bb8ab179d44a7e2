// The timing rules of the daily alarm actions and the mailer command lines, free of Win32.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "field/daily_alarm_rules.h"
#include "field/mail_templates.h"

namespace {

// ---- The minute gate --------------------------------------------------------------------

// One timer tick after another, with the alarm at 06:00: the actions run once in the matching
// minute, once per request while monitoring runs, and again only on the next day.
TEST(DailyAlarmTurn, RunsOncePerMatchingMinuteAndOncePerRequest) {
  struct Tick {
    const char* What;
    int Hour, Minute;
    bool Monitoring;
    bool Request;  // a request is made before this tick
    bool Runs;
    int32_t RequestAfter, DoneAfter;
  };
  const Tick ticks[] = {
      {"before the minute", 5, 59, true, false, false, 0, 0},
      {"first tick of 06:00", 6, 0, false, false, true, 0, 1},
      {"second tick of 06:00", 6, 0, false, false, false, 0, 1},
      // The steps as written cleared the request here without a run, against "once per
      // request"; a request runs.
      {"a request inside the minute already done runs", 6, 0, true, true, true, 0, 1},
      {"06:01 clears the flag", 6, 1, true, false, false, 0, 0},
      {"a request while monitoring is stopped waits", 6, 2, false, true, false, 1, 0},
      {"and waits on", 6, 3, false, false, false, 1, 0},
      {"monitoring runs: the request runs", 6, 3, true, false, true, 0, 0},
      {"and only once", 6, 3, true, false, false, 0, 0},
      {"another request runs too", 6, 3, true, true, true, 0, 0},
  };
  int32_t requested = 0, done = 0;
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.What);
    if (t.Request) requested = 1;
    EXPECT_EQ(TakeDailyAlarmTurn(t.Hour, t.Minute, 6, 0, t.Monitoring, &requested, &done), t.Runs);
    EXPECT_EQ(requested, t.RequestAfter);
    EXPECT_EQ(done, t.DoneAfter);
  }
  // The day passes: a tick outside the minute, then 06:00 again.
  EXPECT_FALSE(TakeDailyAlarmTurn(12, 0, 6, 0, true, &requested, &done));
  EXPECT_TRUE(TakeDailyAlarmTurn(6, 0, 6, 0, true, &requested, &done));
  // A request's run in the alarm minute is the minute's run.
  EXPECT_FALSE(TakeDailyAlarmTurn(6, 1, 6, 0, true, &requested, &done));
  requested = 1;
  EXPECT_TRUE(TakeDailyAlarmTurn(6, 0, 6, 0, true, &requested, &done));
  EXPECT_FALSE(TakeDailyAlarmTurn(6, 0, 6, 0, true, &requested, &done));
}

// ---- Waits and lengths ------------------------------------------------------------------

TEST(DailyAlarmTiming, WaitsAndLengthsFollowTheMeasurement) {
  struct Case {
    int32_t Loops, Duration;
    uint64_t MoveWaitMs;
    uint64_t ButtonReleaseAfterMs;
    int CalibrationSeconds;
  };
  const Case cases[] = {
      {1, 60, 600000, 62000, 60},        // the move waits 600 s at least
      {3, 60, 600000, 182000, 180},
      {17, 60, 1020000, 1022000, 1020},  // longer than 600 s: the measurement
      {10, 60, 600000, 602000, 600},     // exactly 600 s
      // A measurement of nothing still runs 1 s: 0 would leave the dialog waiting for a user.
      {1, 0, 600000, 2000, 1},
      {5, -7, 600000, 2000, 1},
      // 513 x a huge duration neither wraps nor turns negative.
      {513, INT_MAX, 513ull * INT_MAX * 1000, (513ull * INT_MAX + 2) * 1000, INT_MAX},
  };
  const uint64_t now = 5000000000ull;  // beyond 32 bits
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Loops) + " x " + std::to_string(c.Duration));
    EXPECT_EQ(ComputePendingMoveWaitMs(c.Loops, c.Duration), c.MoveWaitMs);
    EXPECT_EQ(ComputeButton1ReleaseTick(now, c.Loops, c.Duration), now + c.ButtonReleaseAfterMs);
    EXPECT_EQ(ComputeCalibrationSeconds(c.Loops, c.Duration), c.CalibrationSeconds);
  }
}

TEST(DailyAlarmTiming, PendingStampsAreDueOnlyAfterTheirWait) {
  EXPECT_EQ(MakePendingStamp(0), 1u) << "a stamp never reads as none";
  EXPECT_EQ(MakePendingStamp(4294967296ull), 4294967296ull);
  const uint64_t stamp = 4294967000ull;  // the wait crosses 2^32 ms
  EXPECT_FALSE(IsPendingStampDue(0, stamp + 10000000, PENDING_LOG_RESET_WAIT_MS)) << "none";
  EXPECT_FALSE(IsPendingStampDue(stamp, stamp, PENDING_LOG_RESET_WAIT_MS));
  EXPECT_FALSE(IsPendingStampDue(stamp, stamp + 300000, PENDING_LOG_RESET_WAIT_MS));
  EXPECT_TRUE(IsPendingStampDue(stamp, stamp + 300001, PENDING_LOG_RESET_WAIT_MS));
  EXPECT_FALSE(IsPendingStampDue(stamp, stamp - 1, PENDING_LOG_RESET_WAIT_MS)) << "before the stamp";
}

// ---- Mailer command lines ---------------------------------------------------------------

constexpr char kProgramFolder[] = "C:\\Program Files (x86)\\Tolvane\\";
constexpr char kBase[] = "D:\\bat data 2026\\";

TEST(MailTemplates, AreTheMailerLinesByteForByte) {
  EXPECT_EQ(BuildStatusMailTemplate(kProgramFolder, "D:\\bat data 2026\\0007\\", kBase),
            "\"C:\\Program Files (x86)\\Tolvane\\Thirdparty\\SwithMail.exe\" -s -from <FROM> "
            "-to <TO> -sub \"TOLVANE Status 001\" -Server <SMPTSERVER> -Port 587 -SSL true "
            "-u <USERNAME> -pass <PASSWORD> -a \"D:\\bat data 2026\\0007\\files_recent.log\" "
            "-btxt \"D:\\bat data 2026\\status.txt\" -test");
  EXPECT_EQ(BuildErrorReportTemplate(kProgramFolder, kBase),
            "\"C:\\Program Files (x86)\\Tolvane\\Thirdparty\\SwithMail.exe\" -s -from \"<FROM>\" "
            "-to \"<TO>\" -sub \"TOLVANE Error Report 001\" -Server <SMPTSERVER> -Port 587 "
            "-SSL true -u <USERNAME> -pass <PASSWORD> -btxt \"D:\\bat data 2026\\status.txt\" "
            "-test");
  EXPECT_EQ(BuildSignalLevelTemplate(kProgramFolder),
            "\"C:\\Program Files (x86)\\Tolvane\\Thirdparty\\SwithMail.exe\" -s -from <FROM> "
            "-to <TO> -sub \"ID signal level: [signal_level]\" -Server <SMPTSERVER> -Port 587 "
            "-SSL true -u <USERNAME> -pass <PASSWORD> -test");
}

TEST(SignalLevelLine, SubjectCarriesTheLevelAndItsVerdict) {
  const char* setting = "mail.exe -sub \"ID signal level: [signal_level]\" -test";
  struct Case {
    const char* Level;
    float Low, None;
    const char* Subject;  // what replaces the placeholder
  };
  const Case cases[] = {
      {"-45.3", -40, -60, "-45.3 dBFS - low signal!"},
      {"-65.0", -40, -60, "-65.0 dBFS - NO SIGNAL!!!"},
      {"-30.0", -40, -60, "-30.0 dBFS"},
      {"-40.0", -40, -60, "-40.0 dBFS"},                  // at the threshold: not below
      {"-60.0", -40, -60, "-60.0 dBFS - low signal!"},    // below low, not below none
      {"-", -40, -60, "- dBFS - NO SIGNAL!!!"},           // no level: -200 dB
      {"abc", -40, -60, "abc dBFS - NO SIGNAL!!!"},
      {"-25.5", -20, -30, "-25.5 dBFS - low signal!"},    // the user's thresholds
      {"-35", -20, -30, "-35 dBFS - NO SIGNAL!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Level);
    std::string line;
    ASSERT_TRUE(BuildSignalLevelCommandLine(setting, c.Level, c.Low, c.None, &line));
    EXPECT_EQ(line, std::string("mail.exe -sub \"ID signal level: ") + c.Subject + "\" -test");
  }
}

TEST(SignalLevelLine, OnlyTheFirstPlaceholderAndNoneWithout) {
  std::string line = "kept";
  EXPECT_TRUE(BuildSignalLevelCommandLine("a [signal_level] b [signal_level]", "-10.0", -40, -60, &line));
  EXPECT_EQ(line, "a -10.0 dBFS b [signal_level]");
  line = "kept";
  EXPECT_FALSE(BuildSignalLevelCommandLine("mail.exe -sub \"level\"", "-10.0", -40, -60, &line));
  EXPECT_EQ(line, "kept");
  EXPECT_FALSE(BuildSignalLevelCommandLine("", "-10.0", -40, -60, &line));
}

}  // namespace
