/*
 * Checks the codes that simulated inputs deliver, for sines, bursts, noise and WAV samples. Most
 * tests go through Generate, which asks SimSignalCode for one scan after another, so a result
 * depends on the absolute scan number and not on earlier reads. The WAV test writes its own small
 * stereo file and loads it back one channel at a time. The last test holds SimSignalTable against
 * SimSignalCode scan by scan, with the direct function as the reference.
 */
#include "tools/nicaiu_sim/sim_signal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Zero counts as positive, so the run -1, 0, 1 is one change and a silent stretch adds none.
int CountSignChanges(const std::vector<int16_t>& samples) {
  int changes = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++changes;
  return changes;
}

std::vector<int16_t> Generate(const SimSignal& signal, uint64_t first, size_t count, double rate,
                              double fullScale) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = SimSignalCode(signal, first + i, rate, fullScale, 1);
  return samples;
}

// Puts the lowest byte first whatever the host's byte order: 0x0102 in two bytes is written as 02
// 01.
void WriteLittle(std::FILE* file, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc((value >> (8 * i)) & 0xFF, file);
}

// A 16-bit PCM file with an odd-sized chunk before "data", which must be skipped with its pad byte.
std::string WriteStereoWav(const std::vector<int16_t>& interleaved) {
  // The path is the same on every call, so a second file would overwrite the first; the caller
  // removes it.
  std::string path = testing::TempDir() + "sim_signal_test.wav";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  std::fwrite("RIFF", 1, 4, file);
  // The RIFF size covers all that follows this field: "WAVE", the 24-byte format chunk, the LIST
  // header with its padded body, the data header and the samples. Six samples take 12 bytes, which
  // gives 60.
  WriteLittle(file, 4 + 24 + 8 + 4 + 8 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, file);
  WriteLittle(file, 16, 4);
  WriteLittle(file, 1, 2);
  WriteLittle(file, 2, 2);
  WriteLittle(file, 48000, 4);
  // Bytes per second: each stereo frame holds two 16-bit samples, 4 bytes, which is also the block
  // size written next.
  WriteLittle(file, 48000 * 4, 4);
  WriteLittle(file, 4, 2);
  WriteLittle(file, 16, 2);
  std::fwrite("LIST", 1, 4, file);
  // The stated size leaves out the pad byte, although four bytes are written. A reader that moves
  // on by 3 would look for "data" one byte too early.
  WriteLittle(file, 3, 4);
  std::fwrite("abc\0", 1, 4, file);
  std::fwrite("data", 1, 4, file);
  WriteLittle(file, dataBytes, 4);
  for (int16_t sample : interleaved) WriteLittle(file, static_cast<uint16_t>(sample), 2);
  std::fclose(file);
  return path;
}

}  // namespace

TEST(SimSignal, SineHasItsFrequencyAndAmplitudeInCodesOfTheRange) {
  SimSignal sine;
  sine.Kind = SIM_SIGNAL_SINE;
  sine.Frequency = 1000;
  sine.Amplitude = 5.0;
  // 0.2 s at 100 kHz on a +-10 V range: 400 sign changes, peak half of full scale.
  std::vector<int16_t> samples = Generate(sine, 0, 20000, 100000, 10.0);
  EXPECT_NEAR(CountSignChanges(samples), 400, 1);
  int16_t peak = 0;
  for (int16_t s : samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  EXPECT_NEAR(peak, 16384, 2);
  // A gain of 10 narrows the range to +-1 V: the same 5 V clips at full scale.
  EXPECT_EQ(SimSignalCode(sine, 25, 100000, 1.0, 1), 32767);
  // A period is 100 scans here, so scan 25 is the positive crest and scan 75 the negative one. The
  // 16-bit limits differ by one code.
  EXPECT_EQ(SimSignalCode(sine, 75, 100000, 1.0, 1), -32768);
}

TEST(SimSignal, BurstsSoundForTheirLengthOncePerInterval) {
  SimSignal burst;
  burst.Kind = SIM_SIGNAL_BURST;
  burst.Frequency = 25000;
  burst.Amplitude = 10.0;
  burst.BurstLength = 0.01;
  burst.BurstInterval = 0.1;
  burst.BurstStart = 0.05;
  const double rate = 100000;
  struct Window {
    uint64_t First, Count;
    bool Sounding;
  };
  // Scans are time times rate: the start at 0.05 s is scan 5000, the length 1000 scans and the
  // interval 10000. The gap is checked from 6001, which leaves the boundary scan 6000 open.
  const Window windows[] = {
      {0, 5000, false},       // before the first burst
      {5000, 1000, true},     // 0.05 .. 0.06 s
      {6001, 8999, false},    // the gap
      {15000, 1000, true},    // the next burst, 0.1 s later
  };
  for (const Window& w : windows) {
    std::vector<int16_t> samples = Generate(burst, w.First, w.Count, rate, 10.0);
    // The peak is kept as int because the magnitude of -32768 does not fit in int16_t.
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (w.Sounding)
      EXPECT_GT(peak, 32000) << w.First;
    else
      EXPECT_EQ(peak, 0) << w.First;
  }
}

TEST(SimSignal, NoiseIsBoundedAndTheSameOnEveryRead) {
  SimSignal quiet;
  quiet.Noise = 1.0;
  std::vector<int16_t> first = Generate(quiet, 1000, 5000, 50000, 10.0);
  std::vector<int16_t> again = Generate(quiet, 1000, 5000, 50000, 10.0);
  EXPECT_EQ(first, again);
  int peak = 0;
  double sum = 0;
  for (int16_t s : first) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    sum += s;
  }
  // 1 V on a 10 V range is 3276.8 codes, rounded up to 3277. The lower bound catches noise that
  // does not use its range, and the mean must stay near zero.
  EXPECT_LE(peak, 3277);
  EXPECT_GT(peak, 3000);
  EXPECT_LT(std::fabs(sum / first.size()), 100.0);
  // With the same scan and signal, a different last argument must give different noise.
  EXPECT_NE(SimSignalCode(quiet, 7, 50000, 10.0, 1), SimSignalCode(quiet, 7, 50000, 10.0, 2));
}

TEST(SimSignal, WavChannelIsDeliveredSampleBySampleAndLoops) {
  std::string path = WriteStereoWav({100, -1, 200, -2, 300, -3});
  std::vector<int16_t> right;
  std::string error;
  ASSERT_TRUE(LoadWavChannel(path.c_str(), 1, &right, &error)) << error;
  EXPECT_EQ(right, (std::vector<int16_t>{-1, -2, -3}));

  SimSignal wav;
  wav.Kind = SIM_SIGNAL_WAV;
  ASSERT_TRUE(LoadWavChannel(path.c_str(), 0, &wav.WavSamples, &error)) << error;
  // Neither the 250 kHz rate nor the 0.5 V range alters the stored samples. Starting at scan 1 of
  // three, the indexes run 1, 2, 0, 1, 2.
  EXPECT_EQ(Generate(wav, 1, 5, 250000, 0.5), (std::vector<int16_t>{200, 300, 100, 200, 300}));

  // Channels count from 0, so index 2 is refused in a stereo file.
  EXPECT_FALSE(LoadWavChannel(path.c_str(), 2, &right, &error));
  EXPECT_NE(error.find("no channel 2"), std::string::npos);
  EXPECT_FALSE(LoadWavChannel((path + ".missing").c_str(), 0, &right, &error));
  std::remove(path.c_str());
}

TEST(SimSignal, VoltsAndCodesConvertByTheRange) {
  EXPECT_EQ(VoltsToSimCode(0.0, 10.0), 0);
  // 10 V would come to 32768, one above the largest code, so it is held at 32767.
  EXPECT_EQ(VoltsToSimCode(10.0, 10.0), 32767);
  EXPECT_EQ(VoltsToSimCode(-12.0, 10.0), -32768);
  EXPECT_EQ(VoltsToSimCode(0.5, 1.0), 16384);
  EXPECT_NEAR(SimCodeToVolts(16384, 1.0), 0.5, 1e-4);
}

// The signal computed once per channel gives, scan for scan, what the signal's function
// gives: within the first periods, at a burst's start, and a night of scans later (where the
// phase of the plain formula would have lost digits), with and without noise, for signals
// that repeat in whole scans and for those that do not.
TEST(SimSignal, TheTableOfAChannelGivesTheCodesOfEveryScan) {
  struct Case {
    const char* Name;
    SimSignalKind Kind;
    double Frequency, Amplitude, Noise, BurstLength, BurstInterval, BurstStart, Rate;
  };
  const Case cases[] = {
      {"sine of whole hertz", SIM_SIGNAL_SINE, 1000, 4.0, 0, 0, 0, 0, 500000},
      {"sine with noise", SIM_SIGNAL_SINE, 45000, 7.0, 0.3, 0, 0, 0, 500000},
      {"sine that fills the range", SIM_SIGNAL_SINE, 3000, 12.0, 0, 0, 0, 0, 192000},
      {"sine of a fraction of a hertz: no period", SIM_SIGNAL_SINE, 1234.5, 3.0, 0.01, 0, 0, 0, 250000},
      {"bursts starting between scans", SIM_SIGNAL_BURST, 40000, 5.0, 0, 0.004, 0.05, 0.0123457, 500000},
      {"bursts with noise", SIM_SIGNAL_BURST, 25000, 2.0, 0.05, 0.01, 0.1, 0.5, 200000},
      {"bursts whose interval is no whole scan count", SIM_SIGNAL_BURST, 5000, 1.0, 0, 0.002, 0.0333333333, 0,
       48000},
      {"noise alone", SIM_SIGNAL_NONE, 0, 0, 0.2, 0, 0, 0, 500000},
  };
  const double fullScale = 10.0;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SimSignal signal;
    signal.Kind = t.Kind;
    signal.Frequency = t.Frequency;
    signal.Amplitude = t.Amplitude;
    signal.Noise = t.Noise;
    signal.BurstLength = t.BurstLength;
    signal.BurstInterval = t.BurstInterval;
    signal.BurstStart = t.BurstStart;
    // The last argument must equal the one given to SimSignalCode below, or the noise would
    // differ.
    const SimSignalTable table(signal, t.Rate, fullScale, 3);
    // Widened before multiplying: 500000 scans per second over 12 hours is 21.6 billion, beyond 32
    // bits.
    const uint64_t night = static_cast<uint64_t>(t.Rate) * 12 * 3600;
    const uint64_t start = static_cast<uint64_t>(t.BurstStart * t.Rate);
    int differing = 0, sounding = 0;
    // The second window opens 50 scans before the burst: a start of 0.0123457 s at 500 kHz is scan
    // 6172.85, cut to 6172, so it begins at 6122. The test guards the unsigned subtraction against
    // wrapping when the start is near zero.
    for (uint64_t from : {uint64_t{0}, start > 50 ? start - 50 : 0, night, night * 3 + 17})
      for (uint64_t scan = from; scan < from + 120000; ++scan) {
        const int16_t code = SimSignalCode(signal, scan, t.Rate, fullScale, 3);
        // Mismatches are counted and checked once, so a broken table gives one failure per signal
        // instead of up to 480000.
        differing += table.Code(scan) != code;
        sounding += code != 0;
      }
    EXPECT_EQ(differing, 0);
    // Without this, two silent outputs would agree and the comparison would prove nothing.
    EXPECT_GT(sounding, 1000) << "the signal sounds";
  }
}

