// The bat call filter with the default settings, fed generated sounds through block
// processing (ring, display steps, FFT, level scan, detection) at two sample rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "analysis/call_services.h"
#include "engine/block_processing.h"
#include "settings/configuration.h"
#include "tests/engine_block/block_fixture.h"
#include "ui/device_grouping.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int N = 256;
constexpr int OV = 4;
using Signal = std::vector<int16_t>;

int16_t Clip(double v) {
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return static_cast<int16_t>(std::lround(v));
}

// Sounds at a sample rate; each piece is appended to the signal.
struct SoundMaker {
  explicit SoundMaker(int sampleRate) : rate(sampleRate) {}
  int rate;
  Signal s;
  double phase = 0.0;

  int Samples(double seconds) const { return static_cast<int>(seconds * rate); }
  SoundMaker& Silence(double seconds) {
    s.insert(s.end(), Samples(seconds), 0);
    return *this;
  }
  // Linear sweep from startHz to endHz, phase-continuous with what came before.
  SoundMaker& Sweep(double startHz, double endHz, double seconds, double amplitude) {
    int count = Samples(seconds);
    for (int i = 0; i < count; ++i) {
      double hz = startHz + (endHz - startHz) * i / count;
      s.push_back(Clip(amplitude * 32767.0 * std::sin(phase)));
      phase += 2.0 * PI * hz / rate;
    }
    return *this;
  }
  SoundMaker& Tone(double hz, double seconds, double amplitude) {
    return Sweep(hz, hz, seconds, amplitude);
  }
  // Short bursts of white noise (clicks) every period.
  SoundMaker& Clicks(int count, double period, double clickSeconds, double amplitude) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < count; ++k) {
      int click = Samples(clickSeconds);
      for (int i = 0; i < click; ++i) s.push_back(Clip(amplitude * 32767.0 * u(random)));
      Silence(period - clickSeconds);
    }
    return *this;
  }
  // Narrow-band noise: a carrier whose amplitude and phase wander at random within about
  // bandwidth Hz (the continuous song of an insect).
  SoundMaker& NarrowNoise(double hz, double bandwidth, double seconds, double amplitude) {
    std::mt19937 random(9);
    std::normal_distribution<double> g(0.0, 1.0);
    int count = Samples(seconds);
    double re = 0.0, im = 0.0;
    double a = std::exp(-2.0 * PI * bandwidth / rate);  // one-pole low pass of the envelope
    double scale = std::sqrt(1.0 - a * a);
    for (int i = 0; i < count; ++i) {
      re = a * re + scale * g(random);
      im = a * im + scale * g(random);
      double t = 2.0 * PI * hz * i / rate;
      s.push_back(Clip(amplitude * 32767.0 * 0.7 * (re * std::cos(t) - im * std::sin(t))));
    }
    return *this;
  }
};

class BatFilterSignal : public BlockFixture {
 protected:
  // The filter's defaults for channel 1 on a device of this rate, with the run values a
  // monitoring start derives.
  void SetUpFilter(int rate, int preset = -1) {
    RingLayout layout;
    layout.FftLength = N;
    layout.Overlap = OV;
    layout.RingBytes = 2 * N * 4;  // replaced by the signal's ring in Feed
    MakeDevice(layout);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) gConfig.SampleRate[slot] = rate;
    if (preset < 0)
      SetBatCallFilterDefaults(&gConfig);
    else
      ApplyBatCallTriggerPreset(&gConfig, preset);
    gConfig.FreqRange[0] = 1;
    gConfig.DeviceSlot[0] = 0;
    gConfig.TriggerSource[0] = 0;
    ASSERT_EQ(gConfig.FftLength, N);
    ASSERT_EQ(gConfig.Overlap, OV);
    BuildAnalysisTables();
    SetChannelRunValues(true);
  }

  // Streams the signal block by block through block processing; returns for every block
  // whether the channel's own detection hit in it.
  std::vector<bool> Feed(const Signal& signal) {
    DeviceState& d = Device();
    const int64_t blockBytes = d.BufferBytes;
    int64_t blocks = (static_cast<int64_t>(signal.size()) * 2 + blockBytes - 1) / blockBytes;
    // The ring holds the whole signal and a frame of silence in front (at its end).
    ring.assign(static_cast<size_t>((blocks + 2) * blockBytes + 2 * N), 0);
    std::memcpy(ring.data(), signal.data(), signal.size() * 2);
    d.RingStart = ring.data();
    d.RingEnd = ring.data() + ring.size();
    d.RingBytes = static_cast<int32_t>(ring.size());
    PlaceBlock(0, blockBytes);
    std::vector<bool> hits;
    int64_t block = 0;
    for (int64_t b = 0; b < blocks; ++b) {
      if (b > 0) {
        block += blockBytes;
        d.BlockData = At(block);
      }
      Process();
      hits.push_back((TriggerSourceEntry(0) & 0xff) == 4);
    }
    return hits;
  }

  // Separate runs of hit blocks.
  static int CountHitBursts(const std::vector<bool>& hits) {
    int bursts = 0;
    for (size_t i = 0; i < hits.size(); ++i)
      if (hits[i] && (i == 0 || !hits[i - 1])) ++bursts;
    return bursts;
  }
  // Time of the first hit block's end, in seconds; -1 without a hit.
  double FirstHitSeconds(const std::vector<bool>& hits, int rate) {
    for (size_t i = 0; i < hits.size(); ++i)
      if (hits[i]) return (i + 1.0) * Device().BufferBytes / 2.0 / rate;
    return -1.0;
  }
};

struct SoundCase {
  const char* what;
  Signal (*make)(int rate);
  int bursts;          // separate trigger bursts expected (0: never triggers)
  double firstHitMin;  // the first hit lies in the sound, not before it
  double firstHitMax;
};

Signal FmCall(int rate) {
  SoundMaker m(rate);
  return m.Silence(0.02).Sweep(80000, 30000, 0.003, 0.1).Silence(0.05).s;
}
Signal CfFmCall(int rate) {
  SoundMaker m(rate);
  return m.Silence(0.02)
      .Sweep(36000, 40000, 0.001, 0.1)
      .Tone(40000, 0.020, 0.1)
      .Sweep(40000, 28000, 0.002, 0.1)
      .Silence(0.05)
      .s;
}
Signal CallTrain(int rate) {
  SoundMaker m(rate);
  m.Silence(0.02);
  for (int k = 0; k < 5; ++k) m.Sweep(80000, 30000, 0.003, 0.1).Silence(0.097);
  return m.s;
}
Signal BroadbandClicks(int rate) {
  SoundMaker m(rate);
  return m.Silence(0.02).Clicks(20, 0.02, 0.0002, 0.9).s;
}
Signal LowTone(int rate) {
  SoundMaker m(rate);
  return m.Silence(0.02).Tone(4000, 0.3, 0.5).s;
}
Signal InsectSong(int rate) {
  SoundMaker m(rate);
  return m.Silence(0.02).NarrowNoise(11000, 1500, 0.5, 0.3).s;
}

const SoundCase kSounds[] = {
    {"FM sweep 80 to 30 kHz in 3 ms", FmCall, 1, 0.02, 0.03},
    {"CF call at 40 kHz for 20 ms with FM ends", CfFmCall, 1, 0.02, 0.045},
    {"five FM calls 100 ms apart", CallTrain, 5, 0.02, 0.03},
    {"broadband clicks", BroadbandClicks, 0, 0, 0},
    {"loud 4 kHz tone", LowTone, 0, 0, 0},
    {"continuous narrow-band insect song at 11 kHz", InsectSong, 0, 0, 0},
};

TEST_F(BatFilterSignal, DefaultsTriggerOnBatCallsOnly) {
  for (int rate : {250000, 192000}) {
    for (const SoundCase& k : kSounds) {
      SCOPED_TRACE(testing::Message() << k.what << " at " << rate << " Hz");
      SetUp();
      SetUpFilter(rate);
      std::vector<bool> hits = Feed(k.make(rate));
      EXPECT_EQ(CountHitBursts(hits), k.bursts);
      if (k.bursts > 0) {
        double first = FirstHitSeconds(hits, rate);
        EXPECT_GE(first, k.firstHitMin);
        EXPECT_LE(first, k.firstHitMax);
      }
    }
  }
}

// The sweep limits of the defaults change at 200 kHz: 192 kHz steps are longer and the same
// sweep moves more bins per step, which the high-rate limits (-20 .. -1) would still take but
// the CF limits must not.
TEST_F(BatFilterSignal, SweepLimitsFollowTheRate) {
  struct Case {
    int rate;
    int32_t minChange, maxChange, minChange2, maxChange2;
    int32_t minDurSteps, minDur2Steps, holdSteps;
  } cases[] = {
      {250000, -20, -1, -3, 2, 3, 15, 7},
      {200000, -20, -1, -3, 2, 3, 12, 6},
      {192000, -34, -2, -5, 3, 3, 12, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rate);
    SetUp();
    SetUpFilter(k.rate);
    EXPECT_EQ(gConfig.WtMinChange[0], k.minChange);
    EXPECT_EQ(gConfig.WtMaxChange[0], k.maxChange);
    EXPECT_EQ(gConfig.WtMinChange2[0], k.minChange2);
    EXPECT_EQ(gConfig.WtMaxChange2[0], k.maxChange2);
    const ChannelState& s = gChannelStates[0];
    EXPECT_EQ(s.WtMinDurSteps, k.minDurSteps);
    EXPECT_EQ(s.WtMinDur2Steps, k.minDur2Steps);
    EXPECT_EQ(s.WtHoldSteps, k.holdSteps);
  }
}

// With the offline preset (maximum durations judged) a call triggers once it has ended, and
// a sound that goes on for longer than any call does not trigger at all.
TEST_F(BatFilterSignal, MaximumDurationRejectsContinuousSound) {
  struct Case {
    const char* what;
    Signal (*make)(int rate);
    bool hit;
  } cases[] = {
      {"FM call", FmCall, true},
      {"CF call of 20 ms", CfFmCall, true},
      {"40 kHz tone for 200 ms",
       [](int rate) {
         SoundMaker m(rate);
         return m.Silence(0.02).Tone(40000, 0.2, 0.1).Silence(0.02).s;
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    SetUpFilter(250000, BAT_PRESET_OFFLINE);
    EXPECT_EQ(CountHitBursts(Feed(k.make(250000))) > 0, k.hit);
  }
}

}  // namespace
