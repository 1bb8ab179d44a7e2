// The number texts, labels and wizard arithmetic of the rodent-call dialogs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "analysis/usv_setup_texts.h"
#include "settings/configuration.h"

namespace {

// Each test gets a record of its own. make_unique value-initialises it, so plain fields that a
// test does not set start at zero unless the type gives them defaults.
std::unique_ptr<Configuration> EmptyRecord() { return std::make_unique<Configuration>(); }

TEST(UsvSetupTexts, FieldsShowChannelOneWithoutBlanksOrTrailingZeros) {
  auto record = EmptyRecord();
  struct Case {
    float low, high;
    int32_t change;
    float minDur, hold, total;
    // Same order as shown[] below. The record holds Hz and seconds while the form shows kHz and
    // ms: 95250 gives "95.25" and 0.00125 gives "1.25". Three decimals are kept at most, so
    // 12345.6 Hz rounds to "12.346".
    const char* texts[6];
  } cases[] = {
      {20000.0f, 120000.0f, 3, 0.005f, 0.02f, 0.0f, {"20", "120", "3", "5", "20", "0"}},
      {15500.0f, 95250.0f, -12, 0.00125f, 0.0105f, 0.1f,
       {"15.5", "95.25", "-12", "1.25", "10.5", "100"}},
      {12345.6f, 250000.0f, 0, 0.0f, 1.5f, 0.00001f, {"12.346", "250", "0", "0", "1500", "0.01"}},
  };
  // One record serves all the cases, which works because every case overwrites all six channel 1
  // fields.
  for (const Case& c : cases) {
    record->TriggerFreqLow[0] = c.low;
    record->TriggerFreqHigh[0] = c.high;
    record->WtMaxChange[0] = c.change;
    record->WtMinDur[0] = c.minDur;
    record->WtHoldTime[0] = c.hold;
    record->WtMinDurTotal[0] = c.total;
    // Channel 2 differs, so a form filled from it shows.
    record->TriggerFreqLow[1] = 1.0f;
    record->WtMaxChange[1] = 99;
    UsvSetupForm form;
    FillUsvSetupForm(*record, &form);
    const std::string shown[] = {form.FreqLow, form.FreqHigh, form.MaxChange,
                                 form.MinDur,  form.HoldTime, form.MinDurTotal};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shown[i], c.texts[i]) << "field " << i << " of " << c.low;
  }
}

TEST(UsvSetupTexts, ReadingStoresEveryChannelAndKeepsWhatDoesNotParse) {
  auto record = EmptyRecord();
  // Every channel starts with different values, so a field that keeps its own value can be told
  // from one that was overwritten with another channel's.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    record->TriggerFreqLow[c] = 1000.0f * (c + 1);
    record->TriggerFreqHigh[c] = 2000.0f * (c + 1);
    record->WtMaxChange[c] = c + 1;
    record->WtMinDur[c] = 0.001f * (c + 1);
    record->WtHoldTime[c] = 0.002f * (c + 1);
    record->WtMinDurTotal[c] = 0.003f * (c + 1);
  }
  // Members in order: low, high, change, minimum duration, hold time, total. Three parse and must
  // reach all channels; "abc", the overflowing "1e999" and the empty text must leave theirs alone.
  UsvSetupForm form = {"25,5", "abc", "1e999", " 7.5 ", "", "4"};
  ReadUsvSetupForm(form, record.get());
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    EXPECT_FLOAT_EQ(record->TriggerFreqLow[c], 25500.0f) << "a comma counts as a point, " << c;
    EXPECT_FLOAT_EQ(record->TriggerFreqHigh[c], 2000.0f * (c + 1)) << "kept, " << c;
    EXPECT_EQ(record->WtMaxChange[c], c + 1) << "no finite number, kept, " << c;
    EXPECT_FLOAT_EQ(record->WtMinDur[c], 0.0075f) << c;
    EXPECT_FLOAT_EQ(record->WtHoldTime[c], 0.002f * (c + 1)) << "empty, kept, " << c;
    EXPECT_FLOAT_EQ(record->WtMinDurTotal[c], 0.004f) << c;
  }
  UsvSetupForm integers = {"1", "2", "4.9", "1", "1", "1"};
  ReadUsvSetupForm(integers, record.get());
  // Channel index 7 still held 8 after the first read, so the 4 can only come from "4.9" in this
  // one.
  EXPECT_EQ(record->WtMaxChange[7], 4) << "decimals are cut as by %i";
}

TEST(UsvSetupTexts, ChannelOneRateComesFromItsSlot) {
  auto record = EmptyRecord();
  // Slot 0 has a different rate, so a lookup that skips DeviceSlot and uses the channel index
  // would return 48000.
  record->SampleRate[0] = 48000;
  record->SampleRate[3] = 250000;
  record->DeviceSlot[0] = 3;
  EXPECT_EQ(UsvChannelOneRate(*record), 250000);
  record->DeviceSlot[0] = DEVICE_SLOT_LAST;  // a placeholder is no index
  EXPECT_EQ(UsvChannelOneRate(*record), 0);
}

TEST(UsvSetupTexts, FrequencyStepLabel) {
  struct Case {
    int32_t rate;
    // The product is taken before the division: 250000 x 3 / 256 gives 2929, while dividing first
    // would give 976 x 3 = 2928. With the largest bin count the product needs 64 bits.
    int64_t bins;
    int fft;
    const char* text;
  } cases[] = {
      {250000, 3, 256, "pixels (frequency bins) = 2929 Hz"},  // 2929.69, integer division
      {250000, 1, 256, "pixels (frequency bins) = 976 Hz"},
      {48000, 10, 512, "pixels (frequency bins) = 937 Hz"},
      {500000, 2147483647, 256, "pixels (frequency bins) = 4194303998046 Hz"},  // no overflow
      {0, 3, 256, "pixels (frequency bins) = 0 Hz"},
      {250000, 3, 0, "pixels (frequency bins) = 0 Hz"},  // no division by zero
  };
  for (const Case& c : cases) {
    char text[128];
    FormatUsvFrequencyStep(text, sizeof text, c.rate, c.bins, c.fft);
    EXPECT_STREQ(text, c.text) << c.rate << " " << c.bins << " " << c.fft;
  }
}

// The count is ms x rate x overlap / (1000 x fft), cut to a whole number: 2 ms at 250000 with 256
// points is 1.95, shown as 1, and overlap 4 makes it 7.8, shown as 7. Results too large for the
// label are held at plus or minus 2147483647.
TEST(UsvSetupTexts, TimeBinsLabelMarksFewerThanThree) {
  struct Case {
    int32_t rate;
    double ms;
    int fft, overlap;
    const char* text;
  } cases[] = {
      {250000, 2.0, 256, 1, "ms = 1 time bins!"},  // 1.95 bins
      {256000, 3.0, 256, 1, "ms = 3 time bins"},   // exactly 3: no mark
      {256000, 2.99, 256, 1, "ms = 2 time bins!"},
      {250000, 2.0, 256, 4, "ms = 7 time bins"},   // the overlap code multiplies
      {250000, 12.0, 256, 1, "ms = 11 time bins"},
      {0, 5.0, 256, 1, "ms = 0 time bins!"},
      {250000, 5.0, 0, 1, "ms = 0 time bins!"},    // no division by zero
      {250000, 1e300, 256, 1, "ms = 2147483647 time bins"},
      {250000, -1e300, 256, 1, "ms = -2147483647 time bins!"},
  };
  for (const Case& c : cases) {
    char text[128];
    FormatUsvTimeBins(text, sizeof text, c.rate, c.ms, c.fft, c.overlap);
    EXPECT_STREQ(text, c.text) << c.rate << " " << c.ms << " " << c.fft << " " << c.overlap;
  }
}

TEST(UsvWizardTexts, DurationTextsAndTheirTimer) {
  struct Case {
    const char* typed;
    float minutes;
    int64_t seconds;
  } cases[] = {
      {"12.5", 12.5f, 750}, {"12,5", 12.5f, 750}, {" 10", 10.0f, 600}, {"0.1", 0.1f, 6},
      {"abc", 0.0f, 0},     {"", 0.0f, 0},        {"-3", 0.0f, 0},
  };
  for (const Case& c : cases) {
    // The typed minutes pass through both functions, as 12.5 x 60 = 750 seconds. Unreadable or
    // negative text becomes 0 minutes and therefore a timer of 0.
    const float minutes = ReadUsvDuration(c.typed);
    EXPECT_FLOAT_EQ(minutes, c.minutes) << c.typed;
    EXPECT_EQ(UsvTimerSeconds(minutes), c.seconds) << c.typed;
  }
  char text[64];
  const struct {
    float minutes;
    const char* text;
  } shown[] = {{10.0f, "10"}, {12.5f, "12.5"}, {0.5f, "0.5"}, {120.0f, "120"}};
  for (const auto& s : shown) {
    FormatUsvDuration(text, sizeof text, s.minutes);
    EXPECT_STREQ(text, s.text) << s.minutes;
  }
}

// The trial is cut to whole minutes and compared with the file size less one. If it is larger, the
// size becomes those minutes plus one: 750 s is 12, and 12 > 10 - 1, so 13. For 600 s, 10 > 9
// gives 11.
TEST(UsvWizardTexts, MaxFileSizeHoldsAWholeTrial) {
  struct Case {
    int64_t seconds;
    float minutes, expected;
  } cases[] = {
      {750, 10.0f, 13.0f},   // 12.5 min: 12 > 9
      {750, 13.0f, 13.0f},   // 12 > 12 is false: stays
      {750, 12.5f, 13.0f},
      {750, 30.0f, 30.0f},   // larger sizes stay
      {600, 10.0f, 11.0f},   // a 10-minute trial in a 10-minute file would split
      {0, 10.0f, 10.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(UsvMaxFileMinutes(c.seconds, c.minutes), c.expected)
        << c.seconds << " s, " << c.minutes << " min";
}

TEST(UsvWizardTexts, ChannelCountStaysWithinTheEightChannels) {
  const struct {
    const char* typed;
    // Text without a number counts as below the range and gives 1. The last entry does not fit 32
    // bits and must still end at 8, just as 12 does.
    int count;
  } cases[] = {{"3", 3}, {"8", 8}, {"1", 1}, {"12", 8}, {"0", 1}, {"-2", 1},
               {"abc", 1}, {"", 1}, {"4.7", 4}, {"99999999999", 8}};
  for (const auto& c : cases) EXPECT_EQ(ReadUsvChannelCount(c.typed), c.count) << c.typed;
}

}  // namespace
