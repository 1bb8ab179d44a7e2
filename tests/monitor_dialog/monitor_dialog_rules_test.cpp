// The rules behind the "Monitor" dialog's lists and fields: delay choices per buffer length,
// the shown output rate per mode, and the time constant and centre frequency texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number_text.h"
#include "settings/monitor_dialog_rules.h"

namespace {

// Copies just the first Count texts, so comparing the result with an expected vector checks
// number, order and spelling at once.
std::vector<std::string> DelayTexts(float buffer) {
  MonitorDelayList list{};
  BuildMonitorDelayList(buffer, &list);
  return std::vector<std::string>(list.Text, list.Text + list.Count);
}

using Texts = std::vector<std::string>;

TEST(MonitorDelayList, FirstEntryIsFourBuffersThenTheChoicesAboveIt) {
  struct Case {
    float buffer;
    Texts expected;
  };
  const Case cases[] = {
      {0.001f, {"0.004", "0.1", "0.2", "0.5", "1.0", "2.0", "5.0", "10.0"}},
      {0.01f, {"0.04", "0.1", "0.2", "0.5", "1.0", "2.0", "5.0", "10.0"}},
      // Exactly 0.1: not below it, so "0.1" is not offered twice.
      {0.025f, {"0.1", "0.2", "0.5", "1.0", "2.0", "5.0", "10.0"}},
      {0.04f, {"0.16", "0.2", "0.5", "1.0", "2.0", "5.0", "10.0"}},
      {0.05f, {"0.2", "0.5", "1.0", "2.0", "5.0", "10.0"}},
      {0.1f, {"0.4", "0.5", "1.0", "2.0", "5.0", "10.0"}},
      {0.2f, {"0.8", "1.0", "2.0", "5.0", "10.0"}},
      {0.3f, {"1.2", "2.0", "5.0", "10.0"}},
      {0.5f, {"2", "5.0", "10.0"}},
      {1.0f, {"4", "5.0", "10.0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DelayTexts(c.buffer), c.expected) << c.buffer;
}

TEST(MonitorDelayList, StoredDelaySelectsItsEntryAndChoosingStoresIt) {
  struct Case {
    float buffer;
    float stored;
    int entry;
    float storedAgain;  // what choosing that entry stores
  };
  const Case cases[] = {
      {0.1f, 1.0f, 2, 1.0f},    // "0.4", "0.5", "1.0": a stored 1.0 s survives OK
      {0.01f, 0.1f, 1, 0.1f},   // a float 0.1 matches "0.1"
      {0.01f, 10.0f, 7, 10.0f},
      {0.1f, 0.0f, 0, 0.0f},    // no extra delay: the first entry
      {0.1f, 0.4f, 0, 0.0f},    // the first entry's own value still stores no extra delay
      {0.1f, 0.3f, 0, 0.0f},    // a value the list does not hold
      {0.3f, 1.0f, 0, 0.0f},    // "1.0" is not offered above "1.2"
  };
  for (const Case& c : cases) {
    MonitorDelayList list{};
    BuildMonitorDelayList(c.buffer, &list);
    const int entry = FindMonitorDelayEntry(&list, c.stored);
    EXPECT_EQ(entry, c.entry) << c.buffer << " " << c.stored;
    // Uses the entry just found, not the expected one, so the row covers the whole round trip from
    // stored value to list and back.
    EXPECT_EQ(MonitorDelayOfEntry(&list, entry), c.storedAgain) << c.buffer << " " << c.stored;
  }
  MonitorDelayList list{};
  BuildMonitorDelayList(0.1f, &list);
  // Indexes on both sides of the list, -1 and Count, give 0, the same as the first entry.
  EXPECT_EQ(MonitorDelayOfEntry(&list, -1), 0.0f);
  EXPECT_EQ(MonitorDelayOfEntry(&list, list.Count), 0.0f) << "past the list";
}

// The rule that choices lie above the first entry has a floor: for 1e30 the list still holds at
// least three entries and ends in "10.0", although four buffers are far longer than that.
TEST(MonitorDelayList, BrokenBufferLengthsStillGiveAList) {
  for (float buffer : {0.0f, -1.0f, 1e30f}) {
    MonitorDelayList list{};
    BuildMonitorDelayList(buffer, &list);
    // ASSERT rather than EXPECT, because the last entry is read through Count - 1 below and a
    // count out of range would index outside the array.
    ASSERT_GE(list.Count, 3) << buffer;
    ASSERT_LE(list.Count, MONITOR_DELAY_LIMIT);
    EXPECT_EQ(std::string(list.Text[list.Count - 1]), "10.0");
  }
  // No negative delay, and a huge one still fits its text whole.
  EXPECT_EQ(DelayTexts(0.0f).front(), "0");
  EXPECT_EQ(DelayTexts(-1.0f).front(), "0");
  // Four times 1e30 is held at 1000000 for display.
  EXPECT_EQ(DelayTexts(1e30f).front(), "1000000");
}

// Mode 2 divides by the given decimation, or for -1 by the first power of two that brings the rate
// to 11,025 or less: 500000 / 32 is 15625, still too high, so 64 gives 7812. Mode 3 does the same
// with 22,050. Mode 4 finds p from the bandwidth and divides by half of it. Mode 5 divides by the
// ratio, and mode 1 shows the input rate unchanged.
TEST(MonitorOutputRate, DecimatedInputRatePerMode) {
  struct Case {
    int mode;
    int32_t rate;
    // -1 means automatic. A chosen value is not held to the limit, so 8 in mode 2 shows 62500 Hz.
    int decimation;
    int bandwidth;
    int ratio;
    const char* shown;
  };
  const Case cases[] = {
      {2, 500000, -1, 5, 10, "7812 Hz"},   // auto: 64, the first power of two at most 11,025
      {2, 500000, 8, 5, 10, "62500 Hz"},
      {2, 22051, -1, 5, 10, "11025 Hz"},   // whole-number division: 22051 / 2 is 11,025
      {0, 500000, -1, 5, 10, "-"},
      {1, 44100, -1, 5, 10, "44100 Hz"},
      {1, 500000, -1, 5, 10, "500000 Hz"},
      {3, 500000, -1, 5, 10, "15625 Hz"},  // 32: the first at most 22,050
      {3, 44100, -1, 5, 10, "22050 Hz"},
      {4, 500000, -1, 5, 10, "15625 Hz"},  // p 64 (7812 <= 11,000), d 32
      {4, 44100, -1, 20, 10, "44100 Hz"},  // p 2, d 1
      {4, 44100, -1, 1, 10, "2756 Hz"},    // p 32, d 16
      {4, 1000, -1, 5, 10, "1000 Hz"},     // p 1: d is at least 1
      {5, 500000, -1, 5, 10, "50000 Hz"},
      {5, 500000, -1, 5, 0, "-"},          // no division ratio
      {5, 7, -1, 5, 30, "-"},              // nothing left
      {2, 0, -1, 5, 10, "-"},
      {6, 500000, -1, 5, 10, "-"},
      {255, 500000, -1, 5, 10, "-"},
  };
  for (const Case& c : cases) {
    char text[32];
    // A rate that cannot be worked out, or that whole-number division brings to 0 as with 7 / 30,
    // is shown as "-".
    FormatMonitorRate(text, sizeof text,
                      MonitorOutputRate(c.mode, c.rate, c.decimation, c.bandwidth, c.ratio));
    EXPECT_STREQ(text, c.shown) << "mode " << c.mode << " rate " << c.rate;
  }
}

// Seconds are multiplied by 1000 and rounded to three decimals, so 0.1234567 becomes "123.457" and
// 0.00000001, which is 0.00001 ms, becomes "0".
TEST(MonitorTimeConstant, ShownInMillisecondsWithoutTrailingZeros) {
  struct Case {
    float seconds;
    const char* shown;
  };
  const Case cases[] = {{0.003f, "3"},      {0.0025f, "2.5"},  {0.0001f, "0.1"},
                        {0.1234567f, "123.457"}, {1.0f, "1000"}, {0.00000001f, "0"},
                        {0.0105f, "10.5"}};
  // The separator is a global shared with other tests, so it is saved here and put back at the
  // end. The loop uses EXPECT, which does not leave the test early, so a mismatch cannot skip the
  // restore.
  const char separator = gDecimalSeparator;
  gDecimalSeparator = ',';  // shown with a point whatever the locale
  for (const Case& c : cases) {
    char text[32];
    FormatTimeConstantText(text, sizeof text, c.seconds);
    EXPECT_STREQ(text, c.shown) << c.seconds;
  }
  gDecimalSeparator = separator;
}

// Both comma and point are read as the decimal sign, and spaces around the number are ignored.
// Positive values are limited to 1e-6 to 1000 seconds: "0.0001" ms would be 1e-7 s and is raised,
// "1e9" ms would be 1e6 s and is lowered. Zero, negative, infinite and non-numeric input returns
// 0.
TEST(MonitorTimeConstant, TypedMillisecondsAreStoredInSecondsAndNonsenseKeepsTheValue) {
  struct Case {
    const char* typed;
    int stored;
    float seconds;
  };
  const float kept = 0.007f;
  const Case cases[] = {
      {"3", 1, 0.003f},     {"2,5", 1, 0.0025f},  {" 10 ", 1, 0.01f},
      {"0.0001", 1, 1e-6f}, {"1e9", 1, 1000.0f},  {"abc", 0, kept},
      {"", 0, kept},        {"0", 0, kept},       {"-4", 0, kept},
      {"inf", 0, kept},     {"nan", 0, kept},
  };
  for (const Case& c : cases) {
    // Starts from the kept value in each row, so a rejected text has to leave it as it was.
    float seconds = kept;
    EXPECT_EQ(ReadTimeConstantText(c.typed, &seconds), c.stored) << c.typed;
    // Compared with a small tolerance, since dividing milliseconds by 1000 may differ from the
    // literal in the last bits.
    EXPECT_FLOAT_EQ(seconds, c.seconds) << c.typed;
  }
}

// The fraction is cut off, not rounded, so "38500.7" gives 38500. Unlike the time constant, 0 is
// accepted. A value too large for int32_t becomes 2147483647, and rejected text leaves the 123 in
// place.
TEST(MonitorCenterFrequency, TypedHertz) {
  struct Case {
    const char* typed;
    int stored;
    int32_t hertz;
  };
  const Case cases[] = {{"40000", 1, 40000},   {"38500.7", 1, 38500}, {"0", 1, 0},
                        {"1e12", 1, 2147483647}, {"abc", 0, 123},     {"-5", 0, 123},
                        {"", 0, 123}};
  for (const Case& c : cases) {
    int32_t hertz = 123;
    EXPECT_EQ(ReadCenterFrequencyText(c.typed, &hertz), c.stored) << c.typed;
    EXPECT_EQ(hertz, c.hertz) << c.typed;
  }
}

// The result is a position counted from 0, not the value itself, and -1 reports a value the list
// does not hold.
TEST(MonitorDialogLists, StoredValuesFindTheirEntries) {
  EXPECT_EQ(FindMonitorListEntry(MONITOR_DECIMATIONS, MONITOR_DECIMATION_COUNT, 64), 6);
  EXPECT_EQ(FindMonitorListEntry(MONITOR_DECIMATIONS, MONITOR_DECIMATION_COUNT, 3), -1);
  EXPECT_EQ(FindMonitorListEntry(MONITOR_DECIMATIONS, MONITOR_DECIMATION_COUNT, 0), -1)
      << "\"auto\" is no number";
  EXPECT_EQ(FindMonitorListEntry(MONITOR_DIVISIONS, MONITOR_DIVISION_COUNT, 10), 3);
  EXPECT_EQ(FindMonitorListEntry(MONITOR_BANDWIDTHS, MONITOR_BANDWIDTH_COUNT, 5), 4);
  EXPECT_EQ(FindMonitorListEntry(MONITOR_BANDWIDTHS, MONITOR_BANDWIDTH_COUNT, 7), -1);
}

// The index counts from 0 and the shown number from 1. The version's high byte is the major part
// and its low byte the minor, both in decimal, so 0x050A reads 5.10.
TEST(MonitorDialogLists, OutputDeviceLineNumbersFromOneWithDriverVersion) {
  char text[128];
  FormatOutputDeviceEntry(text, sizeof text, 0, "PulseAudio", 0x050A);
  EXPECT_STREQ(text, "1 PulseAudio 5.10");
  FormatOutputDeviceEntry(text, sizeof text, 2, "Out", 0x0100);
  EXPECT_STREQ(text, "3 Out 1.0");
}

}  // namespace
