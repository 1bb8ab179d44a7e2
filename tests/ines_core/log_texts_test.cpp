// The LOG wording of this program: stamps, durations, monitoring and recording lines, comments.
#include <string>

#include <gtest/gtest.h>

#include "legacy/engine/log_texts.h"

namespace {

TEST(InesLogTexts, LocalDateTimeStamp) {
  struct Case {
    LocalDateTime Time;
    const char* Text;
  };
  // Month first, two-digit year, and every field padded with zeros, which gives the stamp its
  // constant length of 17 characters.
  const Case cases[] = {
      {{2007, 5, 3, 9, 35, 15}, "05/03/07 09:35:15"},
      {{2010, 12, 31, 23, 59, 9}, "12/31/10 23:59:09"},
      {{2000, 1, 1, 0, 0, 0}, "01/01/00 00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLocalDateTime(c.Time), c.Text);
    EXPECT_EQ(FormatLocalDateTime(c.Time).size(), static_cast<size_t>(DATE_TIME_TEXT_CHARS));
  }
}

TEST(InesLogTexts, DurationOfAFileInputPosition) {
  struct Case {
    double Seconds;
    const char* Text;
  };
  // Splitting a count of tenths avoids a carry: 59.96 s is 600 tenths, hence one minute, and
  // 3599.97 s is 36000, hence one hour. Negative positions count as 0, and the hours grow past two
  // digits instead of wrapping.
  const Case cases[] = {
      {0.0, "00:00:00.0"},     {5.3, "00:00:05.3"},       {65.3, "00:01:05.3"},
      {3725.0, "01:02:05.0"},  {10.0, "00:00:10.0"},
      // Rounded before it is split: never "010.0" or "60.0" seconds.
      {9.96, "00:00:10.0"},    {59.96, "00:01:00.0"},     {3599.97, "01:00:00.0"},
      {-3.0, "00:00:00.0"},    {360000.0, "100:00:00.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.Seconds), c.Text) << c.Seconds;
}

TEST(InesLogTexts, RecordingSeconds) {
  EXPECT_DOUBLE_EQ(RecordingDurationSeconds(33075, 22050, 1), 1.5);
  EXPECT_DOUBLE_EQ(RecordingDurationSeconds(88494, 44247, 2), 1.0) << "multichannel: all channels' samples";
  // A rate or channel count of 0 yields 0 seconds instead of a division by zero.
  EXPECT_DOUBLE_EQ(RecordingDurationSeconds(1000, 0, 1), 0.0);
  EXPECT_DOUBLE_EQ(RecordingDurationSeconds(1000, 22050, 0), 0.0);
}

TEST(InesLogTexts, MonitoringLines) {
  const std::string now = "05/03/07 09:35:15";
  // Each text brings its line break in front and leaves its end open, so that a duration or a
  // comment can still be appended to the last line. The doubled break sets a new run apart with an
  // empty line.
  EXPECT_EQ(MonitoringStartedLines("C:\\Data\\", "bat1", now),
            "\r\n\r\nC:\\Data\\bat1\r\n05/03/07 09:35:15 Monitoring started");
  // The start time of an offline run is taken over as the text it is given, here in another date
  // format.
  EXPECT_EQ(MonitoringStartedOfflineLines("C:\\Data\\", "bat1", "03.05.2007 08:00:01.5", "C:\\in\\night.wav"),
            "\r\n\r\nC:\\Data\\bat1\r\n03.05.2007 08:00:01.5 Monitoring started offline from file: C:\\in\\night.wav");
  EXPECT_EQ(MonitoringPausedLine(now), "\r\n05/03/07 09:35:15 Monitoring paused");
  EXPECT_EQ(MonitoringStoppedLine(now, false), "\r\n05/03/07 09:35:15 Monitoring stopped");
  EXPECT_EQ(MonitoringStoppedLine(now, true), "\r\n05/03/07 09:35:15 Monitoring stopped (disk full)");
}

TEST(InesLogTexts, RecordingLinesOfBothModes) {
  const std::string opened = "05/03/07 09:35:15";
  // Normal mode: one line at the close.
  EXPECT_EQ(RecordingLogText(opened, "T0000042.WAV") + RecordingDurationSuffix(3.14),
            "\r\n05/03/07 09:35:15 T0000042.WAV 3.1 s");
  // A WAV-file input starts its line with the input position.
  EXPECT_EQ(RecordingLogText("00:01:05.3", "T0000043.WAV") + RecordingDurationSuffix(0.96),
            "\r\n00:01:05.3 T0000043.WAV 1.0 s");
  // Time-stamp mode: " started" at the opening, the whole " stopped " line at the close.
  EXPECT_EQ(RecordingLogText(opened, "T0000042.WAV") + RECORDING_STARTED_WORD,
            "\r\n05/03/07 09:35:15 T0000042.WAV started");
  // The stamp here is the closing time, 09:36:00, while the started line carries the opening time.
  // Durations are rounded to tenths, 45.06 to 45.1.
  EXPECT_EQ(RecordingStoppedLine("05/03/07 09:36:00", "T0000042.WAV", 45.06),
            "\r\n05/03/07 09:36:00 T0000042.WAV stopped 45.1 s");
  EXPECT_EQ(FormatSecondsText(120.0), "120.0 s");
}

TEST(InesLogTexts, CommentsContinueTheLineOrTakeTheirOwn) {
  // Exactly 70 characters, more than the 63 a label chunk holds, so a cut to that size would show.
  const std::string comment = "Myotis over the pond, 70 characters or more stay whole in the LOG file";
  // The stamp is passed in both modes but appears only when the flag is set.
  EXPECT_EQ(CommentLogText(comment, false, "05/03/07 09:37:00"), " " + comment);
  EXPECT_EQ(CommentLogText(comment, true, "05/03/07 09:37:00"), "\r\n05/03/07 09:37:00 " + comment);
}

}  // namespace
