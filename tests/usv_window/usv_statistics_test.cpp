// The value texts of the rodent call statistics rows: the step, the statistics of known event
// durations, the rows left alone, the date and time of the start text, the file row's text.
#include "analysis/usv_statistics.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/configuration.h"

namespace {

using Texts = std::vector<std::string>;
using namespace UsvReportFlags;

constexpr int32_t ALL_ROWS = USV_ROW_BITS;
constexpr int32_t DEFAULT_FLAGS = 9136;
constexpr char START[] = "12/14/26 05:59:00,125";

// A millisecond step: 256 / (256000 x 1).
double MillisecondStep() { return UsvStepSeconds(256, 1, 256000); }

// n events of the given lengths in steps.
UsvCounters Events(std::initializer_list<int32_t> lengths, int32_t elapsed) {
  UsvCounters c{0, 0, 10000000, 0, 0.0, elapsed};
  for (int32_t u : lengths) {
    c.EventCount += 1;
    if (u > c.Longest) c.Longest = u;
    if (u < c.Shortest) c.Shortest = u;
    c.Sum += u;
    c.SumSquares += static_cast<double>(u) * u;
  }
  return c;
}

Texts Build(const UsvCounters& counters, int32_t flags, const char* start = START,
            uint8_t dateFormat = DATE_MM_DD_YY, double step = MillisecondStep()) {
  UsvRowInput in{};
  in.Counters = counters;
  in.StepSeconds = step;
  in.Flags = flags;
  in.StartText = start;
  in.FileText = "7";
  in.DateFormat = dateFormat;
  return BuildUsvValueTexts(in);
}

TEST(UsvStatisticsTest, TheStepIsTheFftLengthOverRateTimesOverlap) {
  struct Case {
    int fft, overlap;
    int32_t rate;
    double seconds;
  } cases[] = {
      {256, 1, 256000, 0.001},
      {256, 1, 250000, 0.001024},
      {256, 4, 250000, 0.000256},
      {512, 2, 500000, 0.000512},
      {256, 0, 250000, 0.001024},  // an unset overlap counts as 1, as in block processing
      {256, 1, 0, 0.0},            // no rate: no step, nothing divided by it
      {0, 1, 250000, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(UsvStepSeconds(c.fft, c.overlap, c.rate), c.seconds) << c.fft << " " << c.overlap << " " << c.rate;
}

TEST(UsvStatisticsTest, EveryRowOfKnownEventsInOrder) {
  struct Case {
    const char* name;
    UsvCounters counters;
    Texts texts;
  } cases[] = {
      // Ten events of 20 ms: no spread at all.
      {"ten equal", Events({20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 1000),
       {"12/14/26", "05:59:00", "7", "1.0", "10", "0.200", "20.00", "20.0", "20.0", "20.0", "0.0000", "0.0"}},
      // 10, 20 and 30 ms: variance ((1400 - 3600 / 3) / 2) = 100 ms2, deviation sqrt(600) / 3.
      {"three apart", Events({10, 20, 30}, 240),
       {"12/14/26", "05:59:00", "7", "0.2", "3", "0.060", "25.00", "20.0", "30.0", "10.0", "100.0000", "8.2"}},
      // A single event has no sample variance: that cell is left.
      {"one event", Events({7}, 60),
       {"12/14/26", "05:59:00", "7", "0.1", "1", "0.007", "11.67", "7.0", "7.0", "7.0", "", "0.0"}},
      // Without events the statistics rows keep what they show.
      {"no events", Events({}, 1234),
       {"12/14/26", "05:59:00", "7", "1.2", "", "", "", "", "", "", "", ""}},
      // Events but no elapsed steps: the on-time is left, nothing is divided by 0.
      {"no elapsed", Events({5, 5}, 0),
       {"12/14/26", "05:59:00", "7", "0.0", "2", "0.010", "", "5.0", "5.0", "5.0", "0.0000", "0.0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.counters, ALL_ROWS), c.texts) << c.name;
}

TEST(UsvStatisticsTest, RoundingNeverGivesANegativeSpread) {
  // Ten 20 ms events whose sum of squares came out a hair below (sum)^2 / n.
  UsvCounters c = Events({20, 20, 20, 20, 20, 20, 20, 20, 20, 20}, 1000);
  c.SumSquares = 3999.9999999;
  EXPECT_EQ(UsvDurationVarianceMs2(c, MillisecondStep()), 0.0);
  EXPECT_EQ(UsvDurationStdDevMs(c, MillisecondStep()), 0.0);
  const Texts texts = Build(c, DURATION_VARIANCE | DURATION_STDDEV);
  EXPECT_EQ(texts, (Texts{"0.0000", "0.0"}));
}

TEST(UsvStatisticsTest, OnlyTheChosenRowsInBitOrder) {
  const UsvCounters c = Events({10, 20, 30}, 240);
  struct Case {
    int32_t flags;
    Texts texts;
  } cases[] = {
      // The default: count, total, mean, max and min; 0x1000 and 0x2000 have no row.
      {DEFAULT_FLAGS, {"3", "0.060", "20.0", "30.0", "10.0"}},
      {START_TIME | MIN_DURATION | SAVE_LABELS, {"05:59:00", "10.0"}},
      {FILE_NUMBER | DURATION_STDDEV, {"7", "8.2"}},
      {0, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(Build(c, k.flags), k.texts) << k.flags;
}

TEST(UsvStatisticsTest, TheDateTakesTheLogFormatAndTheTimeStaysAsItIs) {
  struct Case {
    uint8_t format;
    Texts texts;
  } cases[] = {
      {DATE_MM_DD_YY, {"12/14/26", "05:59:00"}},
      {DATE_YYYYMMDD, {"20261214", "05:59:00"}},
      {DATE_DD_MM_YY, {"14.12.26", "05:59:00"}},
      {DATE_YYYY_MM_DD, {"2026-12-14", "05:59:00"}},
      {DATE_DD_MM_YYYY, {"14.12.2026", "05:59:00"}},
      {DATE_MM_DD_YYYY, {"12/14/2026", "05:59:00"}},
  };
  for (const Case& c : cases) {
    // A start text without its milliseconds, so that nothing behind the time leaks in.
    EXPECT_EQ(Build(Events({}, 0), DATE | START_TIME, "12/14/26 05:59:00", c.format), c.texts) << int(c.format);
  }
  // Only the date: still converted, the time row left.
  EXPECT_EQ(Build(Events({}, 0), DATE | START_TIME, "12/14/26", DATE_YYYY_MM_DD), (Texts{"2026-12-14", ""}));
  // A file input without a time stamp keeps its dashes.
  EXPECT_EQ(Build(Events({}, 0), DATE | START_TIME, "--/--/-- --:--:--", DATE_YYYY_MM_DD), (Texts{"--/--/--", "--:--:--"}));
  // No start yet: both left.
  EXPECT_EQ(Build(Events({}, 0), DATE | START_TIME, ""), (Texts{"", ""}));
  EXPECT_EQ(Build(Events({}, 0), DATE | START_TIME, nullptr), (Texts{"", ""}));
}

TEST(UsvStatisticsTest, TheFileRowNamesTheSourceFileTheRatOrTheFileNumber) {
  char longPrefix[64];
  std::memset(longPrefix, 'P', sizeof longPrefix);  // all 64 characters used, no terminator
  struct Case {
    const char* path;
    int ratBatch;
    const char* prefix;
    int32_t firstRat;
    int channel;
    int32_t fileNumber;
    std::string text;
  } cases[] = {
      {"C:\\trials\\rats\\trial 3.wav", 1, "R", 5, 2, 9, "trial 3.wav"},  // a file input first
      {"/home/lab/trial.wav", 0, "", 0, 0, 9, "trial.wav"},
      {"trial.wav", 0, "", 0, 0, 9, "trial.wav"},
      {nullptr, 1, "rat ", 5, 2, 9, "rat 7"},                            // then rat batch
      {nullptr, 1, longPrefix, 1, 0, 9, std::string(64, 'P') + "1"},
      {nullptr, 0, "rat ", 5, 2, 9, "9"},                                // else the file number
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatUsvFileText(c.path, c.ratBatch, c.prefix, c.firstRat, c.channel, c.fileNumber), c.text)
        << (c.path ? c.path : "(none)");
}

TEST(UsvStatisticsTest, TheFolderOfAFile) {
  EXPECT_EQ(ParentFolderName("C:\\trials\\rats\\trial 3.wav"), "rats");
  EXPECT_EQ(ParentFolderName("D:/lab/mice/a.wav"), "mice");
  EXPECT_EQ(ParentFolderName("C:\\a.wav"), "C:");
  EXPECT_EQ(ParentFolderName("a.wav"), "");
  EXPECT_EQ(ParentFolderName(""), "");
}

TEST(UsvStatisticsTest, OnlyTheNumberRowsTakeTheDecimalSeparator) {
  EXPECT_FALSE(IsUsvNumberRow(DATE));
  EXPECT_FALSE(IsUsvNumberRow(START_TIME));
  EXPECT_FALSE(IsUsvNumberRow(FILE_NUMBER));
  for (uint32_t bit = ELAPSED_TIME; bit <= DURATION_STDDEV; bit <<= 1) EXPECT_TRUE(IsUsvNumberRow(static_cast<int32_t>(bit))) << bit;
}

}  // namespace
