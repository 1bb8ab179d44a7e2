// The trigger-parameter rules of the Configuration dialog without windows: which controls a
// source shows, the per-file controls, when the criteria are enabled, the whistle-tracking
// readouts and the wind/rain value texts.
#include "settings/trigger_control_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/wind_rain_texts.h"
#include "tests/trigger_controls/trigger_source_cases.h"

namespace {

// Checks the decision alone, from the same case table that the dialog test applies to real
// windows. FindControlState gives 1 for a control to show, 0 for one to hide and -1 for one the
// decision does not name.
TEST(TriggerSourceControls, EachSourceShowsItsControls) {
  for (const TriggerSourceCase& t : kTriggerSourceCases) {
    SCOPED_TRACE(t.Name);
    ControlStates shown;
    DecideTriggerSourceControls(t.Source, t.Boxes, &shown);
    for (int control : t.Shown) EXPECT_EQ(FindControlState(shown, control), 1) << control;
    for (int control : t.Hidden) EXPECT_EQ(FindControlState(shown, control), 0) << control;
  }
}

// Compares each pair of listed controls, because a later step has to replace an earlier entry.
// With two entries for one control, the result would depend on which is found or applied last.
TEST(TriggerSourceControls, LaterStepsOverrideAndNothingIsListedTwice) {
  ControlStates shown;
  // Step 3 hides the bat call filter of a timer source; the whistle step shows it again.
  DecideTriggerSourceControls(TRIGGER_INTERVAL_TIMER, {false, false, false, false}, &shown);
  EXPECT_EQ(FindControlState(shown, IDC_CF_BCF_SETUP), 1);
  for (int i = 0; i < shown.Count; ++i)
    for (int j = i + 1; j < shown.Count; ++j)
      EXPECT_NE(shown.Items[i].Control, shown.Items[j].Control);
  // A new decision starts from an empty list.
  DecideTriggerSourceControls(TRIGGER_OWN_LEVEL, {false, false, false, false}, &shown);
  EXPECT_EQ(FindControlState(shown, IDC_CF_TOGGLE), 0);
  EXPECT_EQ(FindControlState(shown, IDC_CF_MORE), -1) << "the rule names only its own controls";
}

// The numbers are FindControlState results. The entropy limit is -1 for a channel with its own
// files, meaning the rule leaves it as it is, and 0 otherwise, so this rule can hide that control
// but not show it.
TEST(PerFileTriggerControls, FollowOwnFilesAndRange) {
  struct Case {
    bool OwnFiles, Range;
    int FreqLow, Energy, Rms, EntropyLimit, Level;
  } cases[] = {
      {true, true, 1, 1, 0, -1, 1},
      {true, false, 0, 0, 1, -1, 1},
      {false, true, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.OwnFiles << c.Range);
    ControlStates shown;
    DecidePerFileTriggerControls(c.OwnFiles, c.Range, &shown);
    EXPECT_EQ(FindControlState(shown, IDC_CF_FREQ_LOW), c.FreqLow);
    EXPECT_EQ(FindControlState(shown, IDC_CF_FREQ_UNIT), c.FreqLow);
    EXPECT_EQ(FindControlState(shown, IDC_CF_ENERGY), c.Energy);
    EXPECT_EQ(FindControlState(shown, IDC_CF_RMS), c.Rms);
    EXPECT_EQ(FindControlState(shown, IDC_CF_ENTROPY_LIMIT), c.EntropyLimit);
    for (int control : {IDC_CF_LEVEL, IDC_CF_PRETRIGGER, IDC_CF_TRIGGER, IDC_CF_AUTO_TRANSFER,
                        IDC_CF_FILE_NUMBER, IDC_CF_INCREMENT, IDC_CF_ENTROPY})
      EXPECT_EQ(FindControlState(shown, control), c.Level) << control;
  }
}

// A channel takes part when it is active or used as a trigger source, and the lowest such channel
// of a slot opens the group.
TEST(DeviceGroups, FirstTakingPartChannelOpensTheGroup) {
  Configuration* r = new Configuration{};
  bool used[CHANNEL_COUNT] = {};
  // Slot 1: ch 0 idle, ch 1 and 2 active. Slot 2: ch 3 only a trigger source, ch 4 active.
  const uint8_t slots[CHANNEL_COUNT] = {1, 1, 1, 2, 2, 3, 1, 1};
  std::memcpy(r->DeviceSlot, slots, sizeof slots);
  for (int c : {1, 2, 4, 7}) r->Active[c] = 1;
  used[3] = true;
  // Channel 1 opens slot 1, so 2 and 7 do not, although 7 is separated from them by other slots.
  // Channel 3 opens slot 2 by being a trigger source, which keeps the active channel 4 from being
  // first. Channel 5 is alone on slot 3 but idle.
  const bool first[CHANNEL_COUNT] = {false, true, false, true, false, false, false, false};
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    EXPECT_EQ(IsFirstChannelOfDeviceGroup(*r, used, c), first[c]) << c;
  // An index past the last channel has to give false.
  EXPECT_FALSE(IsFirstChannelOfDeviceGroup(*r, used, 8));
  delete r;
}

TEST(TriggerCriteria, EnabledForOwnLevelAnyChannelOrWhenAnotherListens) {
  struct Case {
    const char* Name;
    int Source2;   // source of channel index 2
    int Listener;  // channel that triggers on "level of" channel 3 (-1 none)
    bool ListenerActive;
    bool Enabled;
  } cases[] = {
      {"own level", TRIGGER_OWN_LEVEL, -1, false, true},
      {"any channel", TRIGGER_ANY_CHANNEL, -1, false, true},
      {"level of another channel", TRIGGER_CHANNEL_FIRST + 0, -1, false, false},
      {"permanent", TRIGGER_PERMANENT, -1, false, false},
      {"permanent, an active channel listens", TRIGGER_PERMANENT, 5, true, true},
      {"permanent, only an idle channel listens", TRIGGER_PERMANENT, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Configuration* r = new Configuration{};
    // Starts each channel on a source that listens to no other, so the one set from Listener is
    // the only possible listener.
    for (int k = 0; k < CHANNEL_COUNT; ++k) r->TriggerSource[k] = TRIGGER_PERMANENT;
    r->Active[2] = 1;
    r->TriggerSource[2] = static_cast<uint8_t>(c.Source2);
    if (c.Listener >= 0) {
      // The offset from TRIGGER_CHANNEL_FIRST is the channel index, so this source means the level
      // of index 2, the channel being asked about.
      r->TriggerSource[c.Listener] = TRIGGER_CHANNEL_FIRST + 2;
      r->Active[c.Listener] = c.ListenerActive;
    }
    EXPECT_EQ(AreTriggerCriteriaEnabled(*r, 2), c.Enabled);
    delete r;
  }
}

TEST(WhistleTrackingTexts, SlopesAndPixelStepOfTheChannelsSlot) {
  Configuration* r = new Configuration{};
  // The other slots get a different rate, so reading the wrong slot shows in the text: 96000 / 512
  // x 20 would give 3750 Hz.
  for (int slot = 0; slot < SLOT_COUNT; ++slot) r->SampleRate[slot] = 96000;
  r->DeviceSlot[3] = 4;
  r->SampleRate[0] = 44100;
  r->SampleRate[4] = 250000;
  r->FftLength = 512;
  r->Overlap = 4;
  char text[64];
  // 4 x 250000 x 488.28 / 512 x 1e-6 = 0.9537 kHz/ms per pixel.
  FormatWhistleSlopeText(*r, 3, 20, -5, text, sizeof text);
  EXPECT_STREQ(text, "19.1...-4.8 kHz/ms");
  // One FFT bin is 250000 / 512 = 488.28 Hz, and 20 of them make 9765.6, shown as 9765 because the
  // fraction is cut off and not rounded.
  FormatWhistlePixelsText(*r, 3, 20, text, sizeof text);
  EXPECT_STREQ(text, "pixels=9765Hz");
  FormatWhistlePixelsText(*r, 0, 20, text, sizeof text);
  EXPECT_STREQ(text, "pixels=1722Hz") << "channel 1 on slot 0 at 44100 Hz";

  // A slot placeholder or a record without an FFT size reads zero instead of failing.
  r->DeviceSlot[3] = DEVICE_SLOT_LAST;
  FormatWhistlePixelsText(*r, 3, 20, text, sizeof text);
  EXPECT_STREQ(text, "pixels=0Hz");
  // The valid slot goes back first, so the zeros below come from the missing FFT size alone.
  r->DeviceSlot[3] = 4;
  r->FftLength = 0;
  FormatWhistleSlopeText(*r, 3, 20, 5, text, sizeof text);
  EXPECT_STREQ(text, "0.0...0.0 kHz/ms");
  FormatWhistlePixelsText(*r, 3, 20, text, sizeof text);
  EXPECT_STREQ(text, "pixels=0Hz");
  delete r;
}

// Values are rounded to three decimals, then trailing zeros and a bare point go: 1234.5678 gives
// "1234.568", 50.000 gives "50" and 0.0004 gives "0". The zeros of 100 stand before the point and
// must stay.
TEST(WindRainTexts, ThreeDecimalsTrimmed) {
  struct Case {
    double Value;
    const char* Text;
  } cases[] = {{2.5, "2.5"},
               {50.0, "50"},
               {10.0, "10"},
               {0.125, "0.125"},
               {0.0, "0"},
               {-1.5, "-1.5"},
               {1234.5678, "1234.568"},
               {100.0, "100"},
               {0.0004, "0"}};
  for (const Case& c : cases) {
    char text[64];
    FormatWindRainValue(c.Value, text, sizeof text);
    EXPECT_STREQ(text, c.Text) << c.Value;
  }
}

// Leading spaces and text after the number are accepted, while a text without digits is refused.
TEST(WindRainTexts, TypedNumbersWithCommaOrPoint) {
  struct Case {
    const char* Text;
    bool Read;
    float Value;
  } cases[] = {{"12,5", true, 12.5f},     {"12.5", true, 12.5f}, {" 7", true, 7.0f},
               {"-0,25 %", true, -0.25f}, {"", false, 99.0f},    {"abc", false, 99.0f},
               {",", false, 99.0f}};
  for (const Case& c : cases) {
    // The preset 99 shows that a refused text leaves the caller's value untouched.
    float value = 99.0f;
    EXPECT_EQ(ParseWindRainValue(c.Text, &value), c.Read) << c.Text;
    EXPECT_FLOAT_EQ(value, c.Value) << c.Text;
  }
}

}  // namespace
