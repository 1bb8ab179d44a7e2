// The acoustic monitor's arithmetic: the set-up numbers per rate and mode, the interpolator's
// table and its cache file, the filter designs and the oscillator tone, and the frequency that
// each mode makes of a tone in a device ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "legacy/engine/acoustic_monitor.h"

namespace {

// Baseline for the cases: fields not named here stay zero, among them the delay, and a case
// changes only what it is about. Decimation -1 asks for the automatic factor, and DivisionHalf 5
// gives a division by 10, so 45 kHz comes out as 4.5 kHz.
MonitorSettings Settings(uint8_t mode) {
  MonitorSettings s = {};
  s.Mode = mode;
  s.Decimation = -1;
  s.Bandwidth = 5;
  s.Centre = 40000;
  s.TimeConstant = 0.003f;
  s.DivisionHalf = 5;
  return s;
}

// Describes a device with blocks of a tenth of a second and a ring of four blocks. At 44100 Hz,
// mono and 16-bit, that is 4410 frames or 8820 bytes a block and 35280 bytes of ring. RunTone
// relies on the four when it places its blocks.
MonitorInput Input(int32_t rate, int32_t bytesPerSample = 2, int32_t channels = 1) {
  const int32_t frame = bytesPerSample * channels;
  const int32_t blockFrames = rate / 10;
  return {rate, bytesPerSample, channels, blockFrames * frame, 4 * blockFrames * frame};
}

TEST(AcousticMonitorSetUp, DecimationOutputRateAndRatioPerRateAndMode) {
  const struct {
    const char* Name;
    int32_t Rate;
    uint8_t Mode;
    int32_t Decimation;
    int32_t Bandwidth;
    int32_t ExpectedD;
    int32_t ExpectedRate;
    // The decimated input rate over the output rate, the step the interpolator takes through the
    // decimated values. Broad-band at 250 kHz: 250000 / 32 = 7812.5 Hz, over 11025 Hz, is about
    // 0.709.
    double ExpectedRatio;
    int32_t ExpectedTaps;
  } cases[] = {
      {"broad-band, automatic, 250 kHz", 250000, MONITOR_BROADBAND, -1, 5, 32, 11025, 7812.5 / 11025, 0},
      {"broad-band, fixed 4, 44.1 kHz", 44100, MONITOR_BROADBAND, 4, 5, 4, 11025, 1.0, 0},
      {"1:1 at 250 kHz: above 44.1 kHz the decimated rate itself", 250000, MONITOR_ONE_TO_ONE, -1, 5, 4, 62500, 1.0, 0},
      {"1:1 at 22.05 kHz", 22050, MONITOR_ONE_TO_ONE, -1, 5, 1, 22050, 1.0, 0},
      {"envelope at 250 kHz", 250000, MONITOR_ENVELOPE, -1, 5, 16, 22050, 15625.0 / 22050, 0},
      {"heterodyne 5 kHz at 250 kHz", 250000, MONITOR_HETERODYNE, -1, 5, 16, 22050, 15625.0 / 22050, 256},
      {"heterodyne 10 kHz at 192 kHz", 192000, MONITOR_HETERODYNE, -1, 10, 8, 44100, 24000.0 / 44100, 128},
      {"heterodyne 100 kHz at 44.1 kHz: d at least 1", 44100, MONITOR_HETERODYNE, -1, 100, 1, 44100, 1.0, 16},
      {"division by 10 at 250 kHz", 250000, MONITOR_DIVISION, -1, 5, 10, 44100, 25000.0 / 44100, 0},
  };
  for (const auto& c : cases) {
    MonitorSettings s = Settings(c.Mode);
    s.Decimation = c.Decimation;
    s.Bandwidth = c.Bandwidth;
    MonitorRun run;
    EXPECT_EQ(PlanAcousticMonitor(s, Input(c.Rate), run), c.Mode) << c.Name;
    EXPECT_EQ(run.DecimationFactor, c.ExpectedD) << c.Name;
    EXPECT_EQ(run.OutputRate, c.ExpectedRate) << c.Name;
    EXPECT_FLOAT_EQ(run.TargetRatio, static_cast<float>(c.ExpectedRatio)) << c.Name;
    EXPECT_FLOAT_EQ(run.Ratio, run.TargetRatio) << c.Name;
    EXPECT_EQ(run.Taps, c.ExpectedTaps) << c.Name;
    // Every value one block gives at the target ratio fits a buffer.
    const double perBlock = (Input(c.Rate).BlockBytes / 2.0) / (c.ExpectedD * c.ExpectedRatio);
    // BlockBytes / 2 is the number of 16-bit mono samples. For broad-band at 250 kHz, 25000 / (32
    // x 0.709) gives 1102.5 values, a tenth of a second at 11025 Hz, and each takes two bytes in
    // the buffer.
    EXPECT_GE(run.BufferBytes, 2 * perBlock) << c.Name;
  }
}

TEST(AcousticMonitorSetUp, InputsThatCantTakeTheModeAndAnOutOfRangeCentre) {
  MonitorRun run;
  MonitorSettings heterodyne = Settings(MONITOR_HETERODYNE);
  EXPECT_EQ(PlanAcousticMonitor(heterodyne, Input(44100, 1), run), MONITOR_OFF) << "8-bit input";
  EXPECT_EQ(PlanAcousticMonitor(heterodyne, Input(44100, 3), run), MONITOR_OFF) << "24-bit input";
  // The plan may write to the settings, as the centre below shows, but a refused mode is told only
  // through the return value. The user's choice therefore survives an input that can't take it.
  EXPECT_EQ(heterodyne.Mode, MONITOR_HETERODYNE) << "the saved mode stays";
  MonitorSettings envelope = Settings(MONITOR_ENVELOPE);
  EXPECT_EQ(PlanAcousticMonitor(envelope, Input(44100, 3), run), MONITOR_ENVELOPE);

  MonitorSettings high = Settings(MONITOR_HETERODYNE);
  // 130 kHz lies above 125 kHz, half the sampling rate. The plan then moves the centre to a
  // quarter of the rate, 62500 Hz, and writes it back into the settings.
  high.Centre = 130000;
  ASSERT_EQ(PlanAcousticMonitor(high, Input(250000), run), MONITOR_HETERODYNE);
  EXPECT_EQ(high.Centre, 62500);
  // 2500 values at 250 kHz last 10 ms, so any tone that is a multiple of 100 Hz fills the table
  // with whole periods, here 625, and the table can be repeated without a jump.
  ASSERT_EQ(run.Oscillator.size(), 2500u);
  std::vector<int16_t> expected(2500);
  MakeSineTone(62500, 250000, expected.data(), 2500);
  EXPECT_EQ(run.Oscillator, expected) << "the tone is made for the moved centre";
}

// The blocks already queued for output delay the sound by themselves, so two of them come off the
// delay asked for. At 0.5 s that leaves 22050 - 8820 = 13230 frames, exactly the three blocks at
// which the ring caps longer delays; a result below zero becomes 0.
TEST(AcousticMonitorSetUp, DelayInWholeFramesLessTheQueuedBlocksAndInsideTheRing) {
  const struct {
    float Delay;
    int32_t Channels;
    int32_t Expected;  // bytes
  } cases[] = {
      {0.0f, 1, 0},
      {0.5f, 1, (22050 - 2 * 4410) * 2},
      {0.5f, 2, (22050 - 2 * 4410) * 4},
      {0.1f, 1, 0},                  // shorter than the two queued blocks
      {60.0f, 1, 3 * 4410 * 2},      // the ring holds four blocks: one stays for the writer
  };
  for (const auto& c : cases) {
    MonitorSettings s = Settings(MONITOR_ONE_TO_ONE);
    s.Delay = c.Delay;
    MonitorRun run;
    PlanAcousticMonitor(s, Input(44100, 2, c.Channels), run);
    EXPECT_EQ(run.DelayBytes, c.Expected) << c.Delay << " s, " << c.Channels << " channels";
  }
}

// Two queued blocks is the balance point: each call adds (queued - 2) / 5000 to the ratio, so a
// full queue makes the output consume input faster and an empty one slower.
TEST(AcousticMonitorRatio, FollowsTheQueueAndSnapsBackFromFarOff) {
  MonitorRun run;
  run.TargetRatio = run.Ratio = 0.5f;
  TrackMonitorRatio(run, 4);
  EXPECT_FLOAT_EQ(run.Ratio, 0.5f + 2.0f / 5000);
  TrackMonitorRatio(run, 2);
  EXPECT_FLOAT_EQ(run.Ratio, 0.5f + 2.0f / 5000);
  // Each call takes off 0.0004, so after about 126 of them the ratio is 10 % below 0.5 and is set
  // back. Without that, 200 calls would end near 0.42, outside the tolerance.
  for (int i = 0; i < 200; ++i) TrackMonitorRatio(run, 0);
  EXPECT_NEAR(run.Ratio, 0.5f, 0.05f) << "more than 10 % off is set back to the target";
}

TEST(AcousticMonitorFilters, SineToneIsCutToTheTableStep) {
  const struct {
    int32_t Frequency, Rate, Length, Expected;
  } cases[] = {
      {40000, 250000, 2500, 40000}, {12345, 250000, 2500, 12300}, {27050, 192000, 1920, 27000}, {99, 44100, 441, 0}};
  // The step is rate / length, 100 Hz in each case, and the frequency is cut down to it, not
  // rounded: 27050 becomes 27000 and 99 becomes 0. With no table given, only the resulting
  // frequency is asked for.
  for (const auto& c : cases) EXPECT_EQ(MakeSineTone(c.Frequency, c.Rate, nullptr, c.Length), c.Expected);
  std::vector<int16_t> table(2500);
  ASSERT_EQ(MakeSineTone(40000, 250000, table.data(), 2500), 40000);
  for (int i : {0, 1, 7, 2499})
    EXPECT_NEAR(table[i], static_cast<int>(std::sin(2 * 3.14159265358979 * 40000 * i / 250000) * 32767), 2) << i;
}

TEST(AcousticMonitorFilters, DesignsPassWhatTheyShould) {
  // A delay of 0 is a pulse in the middle; the low-pass has unit gain at DC and stops above
  // its corner.
  int16_t delay[RESAMPLING_TAPS];
  DesignFractionalDelayFilter(0.0f, RESAMPLING_TAPS, HAMMING_WINDOW, delay);
  int peak = 0;
  // The largest tap by magnitude marks the delay of the filter. For a delay of 0 it must be the
  // middle one, tap 16 of 32, because the pulse sits there.
  for (int k = 1; k < RESAMPLING_TAPS; ++k)
    if (std::abs(delay[k]) > std::abs(delay[peak])) peak = k;
  EXPECT_EQ(peak, RESAMPLING_TAPS / 2);
  EXPECT_GT(delay[peak], 25000);

  std::vector<int16_t> low(256);
  DesignMonitorLowPass(256, 5, HAMMING_WINDOW, low.data());
  // Magnitude of the filter's frequency response at one frequency, given as a fraction of the
  // sampling rate. The taps are 16-bit fixed point, so dividing by 32768 makes a gain of 1 read as
  // 1.
  auto gainAt = [&](double cyclesPerTap) {
    double re = 0, im = 0;
    for (int k = 0; k < 256; ++k) {
      re += low[k] * std::cos(2 * 3.14159265358979 * cyclesPerTap * k);
      im += low[k] * std::sin(2 * 3.14159265358979 * cyclesPerTap * k);
    }
    return std::sqrt(re * re + im * im) / 32768;
  };
  EXPECT_NEAR(gainAt(0), 1.0, 0.1);
  // Bin 20 of 256 is four times the corner bin 5 that the design was given.
  EXPECT_LT(gainAt(20.0 / 256), 0.01) << "far above the corner bin";
}

// The table is held once per process, so the fixture forgets it before and after each test.
// Otherwise a load would find the table of an earlier test and never look at the file, and the
// altered tables made here would reach later tests.
class ResamplingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / "ines_core_monitor";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ForgetResamplingTable();
  }
  void TearDown() override { ForgetResamplingTable(); }
  std::string Folder() const { return folder_.string() + "/"; }
  std::filesystem::path File() const { return folder_ / RESAMPLING_FILE_NAME; }
  std::filesystem::path folder_;
};

TEST_F(ResamplingFile, IsWrittenWithItsExactSizeAndReadBack) {
  // The loader's result tells where the table came from: 2 when it was computed and written, 1
  // when it was read from the file, 0 when it was already loaded.
  EXPECT_EQ(LoadResamplingTable(Folder().c_str()), 2);
  // A row is 32 taps of two bytes. Delays in steps of 1/1024 need 1024 rows, 65536 bytes, and the
  // file is 2048 bytes longer than that.
  ASSERT_EQ(std::filesystem::file_size(File()), 67584u);
  int16_t first[RESAMPLING_TAPS];
  DesignFractionalDelayFilter(0.0f, RESAMPLING_TAPS, HAMMING_WINDOW, first);
  std::ifstream in(File(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The taps are stored low byte first. Putting them together from unsigned bytes keeps the check
  // independent of the host's byte order and free of sign extension.
  for (int k = 0; k < RESAMPLING_TAPS; ++k)
    EXPECT_EQ(static_cast<int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)), first[k]) << "tap " << k;
  int16_t row513[RESAMPLING_TAPS];
  DesignFractionalDelayFilter(513.0f / 1024, RESAMPLING_TAPS, HAMMING_WINDOW, row513);
  EXPECT_EQ(std::vector<int16_t>(GetResamplingRow(513), GetResamplingRow(513) + 32), std::vector<int16_t>(row513, row513 + 32));
  for (size_t i = RESAMPLING_TABLE_BYTES; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(LoadResamplingTable(Folder().c_str()), 0) << "once per process";

  // A file of the right size is taken as it is.
  {
    // A file of the right size whose first tap is 0x1234 and whose rest is zero: finding that
    // value in row 0 proves that the table was read and not computed.
    std::vector<char> ones(67584, 0);
    ones[0] = 0x34;
    ones[1] = 0x12;
    std::ofstream(File(), std::ios::binary).write(ones.data(), ones.size());
  }
  ForgetResamplingTable();
  EXPECT_EQ(LoadResamplingTable(Folder().c_str()), 1);
  EXPECT_EQ(GetResamplingRow(0)[0], 0x1234);
}

TEST_F(ResamplingFile, OfTheWrongSizeIsComputedAndWrittenAgain) {
  // Far too short, the bare rows without the tail, and one byte too long: only the exact size is
  // accepted.
  for (size_t size : {size_t{100}, size_t{65536}, size_t{67585}}) {
    {
      // Every tap of the junk reads as 0x5555, so that value in row 0 would mean the file had been
      // taken over.
      std::vector<char> junk(size, 0x55);
      std::ofstream(File(), std::ios::binary).write(junk.data(), junk.size());
    }
    ForgetResamplingTable();
    EXPECT_EQ(LoadResamplingTable(Folder().c_str()), 2) << size;
    EXPECT_EQ(std::filesystem::file_size(File()), 67584u) << size;
    EXPECT_NE(GetResamplingRow(0)[0], 0x5555) << size;
  }
}

// A ring of one channel with a steady tone, fed block by block; the dominant frequency of the
// output is found by a scan of the spectrum.
double DominantFrequency(const std::vector<int16_t>& values, int rate) {
  const int n = static_cast<int>(values.size());
  double best = 0, bestFrequency = 0;
  // The scan starts at 100 Hz to leave out a constant offset and goes in steps of 25 Hz, so the
  // result lies on that grid and callers must allow a tolerance. Silence gives 0.
  for (double f = 100; f < rate / 2.0; f += 25) {
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      re += values[i] * std::cos(2 * 3.14159265358979 * f * i / rate);
      im += values[i] * std::sin(2 * 3.14159265358979 * f * i / rate);
    }
    if (re * re + im * im > best) {
      best = re * re + im * im;
      bestFrequency = f;
    }
  }
  return bestFrequency;
}

// Plans the mode, then writes the tone block by block into the ring as a device would and collects
// what the monitor makes of it. The settings come by value, so changes the plan makes stay in
// here; the run is handed back for its output rate.
std::vector<int16_t> RunTone(MonitorSettings settings, int rate, double frequency, int blocks, MonitorRun& run,
                             bool silenced = false, int bytesPerSample = 2) {
  MonitorInput input = Input(rate, bytesPerSample);
  EXPECT_NE(PlanAcousticMonitor(settings, input, run), MONITOR_OFF);
  std::vector<uint8_t> ring(2 * input.RingBytes, 0);
  std::vector<int16_t> out;
  std::vector<int16_t> buffer(run.BufferBytes / 2);
  // Counts on across blocks, so the tone keeps its phase where one block meets the next.
  int64_t frame = 0;
  for (int b = 0; b < blocks; ++b) {
    const int32_t offset = (b % 4) * input.BlockBytes;
    for (int32_t at = 0; at < input.BlockBytes; at += bytesPerSample, ++frame) {
      const int32_t v = static_cast<int32_t>(20000 * std::sin(2 * 3.14159265358979 * frequency * frame / rate));
      // Moves the 16-bit value to the top of a wider sample: for 24 bits it is shifted by 8 and
      // the lowest byte is zero, for 16 bits it stays as it is.
      const int32_t wide = v << (8 * (bytesPerSample - 2));
      for (int i = 0; i < bytesPerSample; ++i) ring[offset + at + i] = static_cast<uint8_t>(wide >> (8 * i));
    }
    MonitorBlock block = {ring.data(), input.RingBytes, offset, input.BlockBytes, bytesPerSample, bytesPerSample, 0};
    const int n = ProduceMonitorSamples(run, block, silenced, 0, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_LE(n, static_cast<int>(buffer.size()));
    // The first block is processed while the rest of the ring is still zero, so its output is
    // dropped. Four blocks at 11025 Hz thus leave about 3300 values, enough for the 2000 that the
    // frequency test needs.
    if (b > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
  return out;
}

TEST(AcousticMonitorOutput, EachModeMakesTheFrequencyAListenerHears) {
  ForgetResamplingTable();
  LoadResamplingTable((std::filesystem::temp_directory_path() / "ines_core_monitor_").string().c_str());
  const struct {
    const char* Name;
    uint8_t Mode;
    double Input;
    double Expected;
  } cases[] = {
      {"heterodyne at 40 kHz", MONITOR_HETERODYNE, 45000, 5000},
      {"division by 10", MONITOR_DIVISION, 45000, 4500},
      // Decimated by 32 to 7812.5 Hz: 45 kHz folds to 1875 Hz.
      {"broad-band", MONITOR_BROADBAND, 45000, 1875},
      // Decimated by 4 to 62.5 kHz: 45 kHz folds to 17.5 kHz.
      {"1:1", MONITOR_ONE_TO_ONE, 45000, 17500},
  };
  for (const auto& c : cases) {
    MonitorSettings s = Settings(c.Mode);
    // The heterodyne tone comes out at 45 - 40 = 5 kHz. A bandwidth of 5 kHz would put it right at
    // the filter's corner.
    s.Bandwidth = 10;
    MonitorRun run;
    const std::vector<int16_t> out = RunTone(s, 250000, c.Input, 4, run);
    ASSERT_GT(out.size(), 2000u) << c.Name;
    const std::vector<int16_t> part(out.begin(), out.begin() + 2000);
    EXPECT_NEAR(DominantFrequency(part, run.OutputRate), c.Expected, 60) << c.Name;
  }
}

TEST(AcousticMonitorOutput, EnvelopeFollowsTheLevelAndAFilteredChannelIsSilent) {
  ForgetResamplingTable();
  LoadResamplingTable((std::filesystem::temp_directory_path() / "ines_core_monitor_").string().c_str());
  MonitorRun run;
  const std::vector<int16_t> envelope = RunTone(Settings(MONITOR_ENVELOPE), 250000, 45000, 3, run);
  ASSERT_FALSE(envelope.empty());
  // The interpolator's rows pass a level at their sum (the designs' DC bin is a half).
  int rowSum = 0;
  for (int k = 0; k < RESAMPLING_TAPS; ++k) rowSum += GetResamplingRow(0)[k];
  const double level = 20000.0 * rowSum / 32768;
  // The level expected is the tone's peak of 20000 times the row sum, not the mean of the
  // rectified tone. The first 100 values, 4.5 ms at 22050 Hz, are left out.
  for (size_t i = 100; i < envelope.size(); ++i) ASSERT_NEAR(envelope[i], level, 0.04 * level) << i;

  const std::vector<int16_t> silent = RunTone(Settings(MONITOR_ONE_TO_ONE), 44100, 1000, 3, run, true);
  // A silenced channel still has to deliver values, so that the output goes on; they are just all
  // zero.
  ASSERT_FALSE(silent.empty());
  for (int16_t v : silent) ASSERT_EQ(v, 0);

  // 24-bit samples are heard through their upper 16 bits.
  const std::vector<int16_t> wide = RunTone(Settings(MONITOR_ONE_TO_ONE), 22050, 1000, 3, run, false, 3);
  int16_t top = 0;
  for (int16_t v : wide) top = std::max<int16_t>(top, v);
  EXPECT_NEAR(top, 20000, 1500);
  EXPECT_NEAR(DominantFrequency(std::vector<int16_t>(wide.begin(), wide.begin() + 2000), 22050), 1000, 30);
}

}  // namespace
