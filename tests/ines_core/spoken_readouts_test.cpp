// The spoken frequency readout: what a readout number says under the monitor's sayf bits,
// and, on a sound card fed with tones, the readout queued once when a peak ends (with its
// decimals cut to the bin spacing, the end or the largest peak, not while its overload sound
// waits).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "legacy/engine/voice_messages.h"
#include "legacy/ui/spoken_readouts.h"
#include "tests/ines_core/run_fixture.h"

namespace {

using namespace ines_run;

void LoadSlots(const std::vector<int>& slots) {
  for (auto& slot : gVoiceSlots) slot.clear();
  for (int slot : slots) gVoiceSlots[slot].assign(100, 1);
}

std::vector<SpokenReadout> TakeAll() {
  std::vector<SpokenReadout> all;
  for (SpokenReadout r; TakeSpokenReadout(&r);) all.push_back(r);
  return all;
}

TEST(SpokenReadoutChoice, SayfBitsPickTheNumberOrTheWordOfTheWholeKilohertz) {
  const struct {
    const char* Number;
    uint8_t Sayf;
    std::vector<int> Loaded;
    int Slot;
    int Whole;
  } cases[] = {
      {"40.5", 1, {40}, -1, 0},      // with its decimals, though "40" is there
      {"40.5", 3, {40}, 40, 0},      // kHz only: the word alone
      {"40.5", 3, {}, -1, 1},        // its word missing: the number without decimals
      {"74.9", 3, {74}, 74, 0},      // the last own word
      {"75.0", 3, {74}, -1, 1},      // 75 and above are numbers
      {"0.97", 3, {0}, 0, 0},
      {"123", 3, {23}, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Number) + " sayf " + std::to_string(c.Sayf));
    LoadSlots(c.Loaded);
    SpokenReadout r{};
    ASSERT_TRUE(ChooseSpokenReadout(c.Number, c.Sayf, &r));
    EXPECT_EQ(r.Slot, c.Slot);
    if (c.Slot < 0) {
      EXPECT_STREQ(r.Text, c.Number);
      EXPECT_EQ(r.Whole, c.Whole);
    }
  }
  SpokenReadout r{};
  EXPECT_FALSE(ChooseSpokenReadout("", 1, &r)) << "bin 0 has no readout";
  LoadSlots({});
}

class SpokenReadoutRunTest : public InesRunTest {
 protected:
  void SetUp() override {
    InesRunTest::SetUp();
    TakeAll();
    LoadSlots({});
    gTrackFrequency = 1;
    // As a monitoring start does.
    for (ChannelTracking& track : gTracking) track = ChannelTracking{};
    for (int32_t& active : gConfig.Active) active = 0;
    for (MonitorSettings& m : gMonitorSettings) m.SayFrequency = m.SayOverload = 0;
    // The road's end of a block, as the display's hook does it.
    gRoadHooks.EndBlockDrawing = [](int device, int) { QueueSpokenReadouts(device); };
  }
  void TearDown() override {
    InesRunTest::TearDown();
    gTrackFrequency = 0;
    TakeAll();
    LoadSlots({});
  }
  // Channel 5 alone on a 16-bit sound card in slot 2, FFT 256, 0.1 s blocks, the whole band.
  void UseCard(int32_t rate, uint8_t sayf) {
    UseChannel(CH, 2, SOUND_CARD, 0, rate);
    gConfig.SampleFormat[2] = 1;
    gConfig.BufferLength[2] = 0.1f;
    // A ring longer than every run here: the last step of a block reads into the next
    // buffer's place, which must not hold a tone of an earlier round.
    gConfig.BufferCount[2] = 32;
    gConfig.FftLength = 256;
    gConfig.TriggerFreqLow[CH] = 100;
    gConfig.TriggerFreqHigh[CH] = static_cast<float>(rate / 2);
    gConfig.TriggerLevel[CH] = 5;
    gMonitorSettings[CH].SayFrequency = sayf;
    StartRun();
  }
  int64_t BlockFrames() const { return gDevices[0].BufferBytes / 2; }
  // `blocks` blocks: one quiet, then tones of (bin, amplitude) one block each, then silence.
  void FeedPeaks(int32_t rate, const std::vector<std::pair<double, double>>& tones, int blocks) {
    const int64_t b = BlockFrames();
    const int64_t start = static_cast<int64_t>(gDevices[0].SampleCount);
    FeedBlocks(0, blocks, [=](int, int64_t f) -> int32_t {
      const int64_t k = (f - start) / b - 1;
      if (k < 0 || k >= static_cast<int64_t>(tones.size())) return 0;
      const double hz = tones[k].first * rate / 256;
      return static_cast<int32_t>(std::lround(tones[k].second * std::sin(2 * 3.141592653589793 * hz * f / rate)));
    });
  }
  static constexpr int CH = 4;
};

TEST_F(SpokenReadoutRunTest, APeakThatEndsIsQueuedOnceWithTheReadoutsDecimals) {
  const struct {
    const char* What;
    int32_t Rate;
    uint8_t Track;  // [TrackFrequency] enable
    uint8_t Sayf;
    std::vector<int> Loaded;
    std::vector<std::pair<double, double>> Tones;  // bin, amplitude; one block each
    std::vector<std::string> Said;                // text, or "#n" for the word of slot n
    int Whole;
  } cases[] = {
      // 8000 Hz: 31.25 Hz a bin, two decimals, cut and not rounded (2.1875 kHz).
      {"two decimals", 8000, 1, 1, {}, {{70, 8000}}, {"2.18"}, 0},
      // 250 kHz: 976.5625 Hz a bin, one decimal (bin 41: 40.039 kHz).
      {"one decimal", 250000, 1, 1, {}, {{41, 8000}}, {"40.0"}, 0},
      // 500 kHz: 1953.125 Hz a bin, whole kHz (bin 50: 97.656 kHz).
      {"no decimals", 500000, 1, 1, {}, {{50, 8000}}, {"97"}, 0},
      {"kHz only, its word", 250000, 1, 3, {40}, {{41, 8000}}, {"#40"}, 0},
      {"kHz only, no word", 250000, 1, 3, {}, {{41, 8000}}, {"40.0"}, 1},
      // A loud peak, then a weaker one in the next block: the end says the last, the
      // maximum the loudest.
      {"the end of the peak", 250000, 1, 1, {}, {{41, 12000}, {61, 5000}}, {"59.5"}, 0},
      {"the largest of the peak", 250000, 2, 1, {}, {{41, 12000}, {61, 5000}}, {"40.0"}, 0},
      {"sayf off", 250000, 1, 2, {40}, {{41, 8000}}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TearDown();
    SetUp();
    gTrackFrequency = c.Track;
    LoadSlots(c.Loaded);
    UseCard(c.Rate, c.Sayf);
    // Four quiet blocks after the peak: it is said once, not again.
    FeedPeaks(c.Rate, c.Tones, 1 + static_cast<int>(c.Tones.size()) + 4);
    std::vector<std::string> said;
    const std::vector<SpokenReadout> queued = TakeAll();
    for (const SpokenReadout& r : queued) {
      said.push_back(r.Slot >= 0 ? "#" + std::to_string(r.Slot) : std::string(r.Text));
      if (r.Slot < 0) {
        EXPECT_EQ(r.Whole, c.Whole);
      }
    }
    EXPECT_EQ(said, c.Said);
  }
}

TEST_F(SpokenReadoutRunTest, TwoPeaksAreTwoReadoutsAndAWaitingOverloadSoundGoesFirst) {
  UseCard(250000, 1);
  // Bins 41 and 61 with a quiet block between them.
  FeedPeaks(250000, {{41, 8000}, {0, 0}, {61, 8000}}, 6);
  std::vector<std::string> said;
  for (const SpokenReadout& r : TakeAll()) said.push_back(r.Text);
  EXPECT_EQ(said, (std::vector<std::string>{"40.0", "59.5"}));

  // The overload sound of the channel waits: the peak is not said, and not later either.
  gMonitorSettings[CH].SayOverload = 1;
  FeedPeaks(250000, {{41, 8000}}, 2);
  gOverloadPending = 1;
  FeedPeaks(250000, {}, 3);
  EXPECT_TRUE(TakeAll().empty());
  EXPECT_EQ(gTracking[CH].Speaking, 0);
  // Without the channel's overload sound a pending overload stops nothing.
  gMonitorSettings[CH].SayOverload = 0;
  FeedPeaks(250000, {{41, 8000}}, 2);
  gOverloadPending = 1;
  FeedPeaks(250000, {}, 2);
  EXPECT_EQ(TakeAll().size(), 1u);
  gOverloadPending = 0;
}

}  // namespace
