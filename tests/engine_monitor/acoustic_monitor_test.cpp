#include "engine/acoustic_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

MonitorEntry Entry(int mode) {
  MonitorEntry e{};
  e.Mode = static_cast<uint8_t>(mode);
  e.Decimation = -1;
  e.Bandwidth = 5;
  e.CenterFrequency = 40000;
  e.TimeConstant = 0.003f;
  e.HalfDivisionRatio = 5;
  return e;
}

// A 16-bit mono sound card whose ring holds eight blocks (and the heterodyne's second ring).
MonitorInput Input(int rate, int blockFrames, int channels = 1, int bytesPerSample = 2) {
  const int frame = channels * bytesPerSample;
  return MonitorInput{rate, 1, blockFrames * frame, channels, bytesPerSample,
                      static_cast<int64_t>(8) * blockFrames * frame, true};
}

std::string TempFolder() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tolvane_monitor_test";
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

// A device ring that a signal is written into block by block, as the block road sees it.
struct FakeDevice {
  MonitorInput In;
  std::vector<uint8_t> Ring;  // ring and, behind it, the second ring
  int64_t BlockOffset = 0;
  int64_t Frame = 0;  // frames written so far

  explicit FakeDevice(const MonitorInput& in) : In(in), Ring(2 * in.RingBytes, 0) {
    BlockOffset = in.RingBytes - in.BufferBytes;  // the first block fills the ring's start
  }
  int FrameBytes() const { return In.ChannelCount * In.BytesPerSample; }

  // Writes the next block: channel `channel` gets signal(frame), the others a loud decoy.
  template <typename Signal>
  MonitorBlock NextBlock(Signal signal, int channel = 0) {
    BlockOffset = (BlockOffset + In.BufferBytes) % In.RingBytes;
    const int frames = In.BufferBytes / FrameBytes();
    for (int i = 0; i < frames; ++i, ++Frame)
      for (int c = 0; c < In.ChannelCount; ++c) {
        const int value = c == channel ? signal(Frame) : 30000;
        int64_t at = (BlockOffset + static_cast<int64_t>(i) * FrameBytes() + c * In.BytesPerSample) % In.RingBytes;
        // Little-endian, the top 16 bits last.
        for (int b = 0; b < In.BytesPerSample; ++b) {
          const int shift = 8 * (b - (In.BytesPerSample - 2));
          uint8_t byte = 0;
          if (In.BytesPerSample == 1) byte = static_cast<uint8_t>((value >> 8) + 128);
          else if (shift >= 0) byte = static_cast<uint8_t>((value >> shift) & 0xFF);
          Ring[at + b] = byte;
        }
      }
    return MonitorBlock{Ring.data(), Ring.data() + In.RingBytes, In.RingBytes, BlockOffset, In.BufferBytes,
                        FrameBytes(), In.BytesPerSample, channel * In.BytesPerSample};
  }
};

// Runs blocks of signal through a prepared monitor with the queue steady at four buffers and
// gathers the output.
template <typename Signal>
std::vector<int16_t> RunMonitor(MonitorRun& run, FakeDevice& device, Signal signal, int blocks, int channel = 0,
                                bool silenced = false) {
  std::vector<int16_t> all, buffer(run.Plan.BufferBytes / 2);
  for (int b = 0; b < blocks; ++b) {
    TrackMonitorRatio(run, MONITOR_QUEUE_TARGET);
    MonitorBlock block = device.NextBlock(signal, channel);
    MixHeterodyneBlock(run, block);
    const int n = ProduceMonitorSamples(run, block, silenced, buffer.data(), static_cast<int>(buffer.size()));
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
  }
  return all;
}

// Dominant frequency from upward zero crossings of values after `skip`.
double CrossingFrequency(const std::vector<int16_t>& s, int rate, size_t skip) {
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t i = skip + 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  return crossings > 1 ? static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first) : 0.0;
}

int Peak(const std::vector<int16_t>& s, size_t skip) {
  int peak = 0;
  for (size_t i = skip; i < s.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

auto Tone(double frequency, int rate, double amplitude) {
  return [=](int64_t frame) {
    return static_cast<int>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(frame) / rate));
  };
}

class AcousticMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetInterpolationTable();
    LoadInterpolationTable(TempFolder().c_str());
  }
};

struct PlanCase {
  const char* Name;
  int Mode, Rate, Decimation, Bandwidth, SampleFormat;
  bool MixingRing;
  int ExpectedMode, D, R, Taps, CutoffBin;
  double Nominal;
};

TEST(AcousticMonitorPlan, SetUpNumbersOfEachMode) {
  const PlanCase cases[] = {
      {"broad-band auto at 500 kHz", 2, 500000, -1, 5, 1, true, 2, 64, 11025, 0, 0, 500000.0 / (11025.0 * 64)},
      {"1:1 at 44.1 kHz", 1, 44100, -1, 5, 1, true, 1, 1, 44100, 0, 0, 1.0},
      {"1:1 at 192 kHz halves", 1, 192000, -1, 5, 1, true, 1, 2, 96000, 0, 0, 1.0},
      {"heterodyne 5 kHz at 500 kHz", 4, 500000, -1, 5, 1, true, 4, 32, 22050, 512, 5, 500000.0 / (22050.0 * 32)},
      {"heterodyne 1 kHz at 192 kHz", 4, 192000, -1, 1, 1, true, 4, 64, 11025, 1024, 5, 192000.0 / (11025.0 * 64)},
      {"broad-band fixed 8", 2, 192000, 8, 5, 1, true, 2, 8, 44100, 0, 0, 192000.0 / (44100.0 * 8)},
      {"broad-band nonsense decimation is auto", 2, 192000, 0, 5, 1, true, 2, 32, 11025, 0, 0, 192000.0 / (11025.0 * 32)},
      {"envelope at 192 kHz", 3, 192000, -1, 5, 1, true, 3, 16, 22050, 0, 0, 192000.0 / (22050.0 * 16)},
      {"division by 10", 5, 192000, -1, 5, 1, true, 5, 10, 22050, 0, 0, 192000.0 / (22050.0 * 10)},
      {"heterodyne needs 16-bit offset format", 4, 192000, -1, 5, 0, true, 0, 0, 0, 0, 0, 0.0},
      {"heterodyne needs the second ring", 4, 192000, -1, 5, 1, false, 0, 0, 0, 0, 0, 0.0},
      {"mode above 5 is off", 6, 192000, -1, 5, 1, true, 0, 0, 0, 0, 0, 0.0},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MonitorEntry e = Entry(c.Mode);
    e.Decimation = c.Decimation;
    e.Bandwidth = c.Bandwidth;
    MonitorInput in = Input(c.Rate, 4096);
    in.SampleFormat = c.SampleFormat;
    in.MixingRing = c.MixingRing;
    const MonitorPlan p = PlanAcousticMonitor(e, in);
    EXPECT_EQ(p.Mode, c.ExpectedMode);
    if (c.ExpectedMode == 0) continue;
    EXPECT_EQ(p.Decimation, c.D);
    EXPECT_EQ(p.OutputRate, c.R);
    EXPECT_EQ(p.LowPassTaps, c.Taps);
    EXPECT_EQ(p.CutoffBin, c.CutoffBin);
    EXPECT_EQ(p.NominalRatio, static_cast<float>(c.Nominal));
  }
}

TEST(AcousticMonitorPlan, BlockSizeDelayAndBuffers) {
  // Output faster than the input (8 kHz envelope: r 11025, ratio x d below 1) must neither
  // divide by zero nor leave the buffers too small for a block.
  MonitorEntry e = Entry(3);
  MonitorPlan p = PlanAcousticMonitor(e, Input(8000, 800));
  EXPECT_EQ(p.Decimation, 1);
  EXPECT_EQ(p.OutputRate, 11025);
  EXPECT_EQ(p.SamplesPerBlock, static_cast<int>(std::ceil(800 / (8000.0 / 11025.0))));
  EXPECT_GE(p.BufferBytes, 2 * p.SamplesPerBlock * 11 / 10);

  // S = f / trunc(ratio x d), doubled for a left or right output.
  e = Entry(2);
  p = PlanAcousticMonitor(e, Input(500000, 50000));
  EXPECT_EQ(p.SamplesPerBlock, 50000 / 45);
  e.OutputChannel = 2;
  p = PlanAcousticMonitor(e, Input(500000, 50000));
  EXPECT_EQ(p.OutputChannels, 2);
  EXPECT_EQ(p.SamplesPerBlock, 2 * (50000 / 45));

  // Delays: whole frames of a 3-channel 24-bit device, never beyond what the ring holds.
  struct DelayCase {
    float Delay;
    int64_t Expected;
  };
  const int f = 1001, frame = 9;
  const MonitorInput in = Input(44100, f, 3, 3);
  const DelayCase delays[] = {
      {0.0f, 0},
      {0.05f, (static_cast<int64_t>(44100 * 0.05 * frame) - 4 * f) / frame * frame},
      {0.0123f, (static_cast<int64_t>(44100 * 0.0123f * frame) - 4 * f) / frame * frame},
      {-3.0f, 0},
      {10.0f, (in.RingBytes - 2 * in.BufferBytes) / frame * frame},
  };
  for (const DelayCase& c : delays) {
    e = Entry(1);
    e.Delay = c.Delay;
    p = PlanAcousticMonitor(e, in);
    EXPECT_EQ(p.DelayBytes, c.Expected) << "delay " << c.Delay;
    EXPECT_EQ(p.DelayBytes % frame, 0) << "delay " << c.Delay;
  }
}

TEST(AcousticMonitorTone, TruncatesToTheTableSpacing) {
  struct Case {
    int Frequency, Rate, Length, Expected;
  };
  const Case cases[] = {
      {40123, 500000, 5000, 40100}, {27050, 192000, 1920, 27000}, {1000, 44100, 441, 1000},
      {12345, 44100, 300, 12201},   {99, 48000, 480, 0},          {5000, 100, 0, 5000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeSineTone(c.Frequency, c.Rate, nullptr, c.Length), c.Expected)
        << c.Frequency << " Hz at " << c.Rate << ", " << c.Length << " values";

  // The table holds whole periods of the truncated frequency, starting at phase 0.
  std::vector<int16_t> table(1920);
  ASSERT_EQ(MakeSineTone(27050, 192000, table.data(), 1920), 27000);
  EXPECT_EQ(table[0], 0);
  for (int k : {1, 7, 64, 1919}) {
    const double expected = 32767.0 * std::sin(2.0 * std::numbers::pi * 27000.0 * k / 192000.0);
    EXPECT_NEAR(table[k], expected, 1.0) << "value " << k;
  }
}

TEST(AcousticMonitorTone, RatioFollowsTheQueue) {
  MonitorRun run{};
  run.Plan.NominalRatio = 0.5f;
  run.Ratio = 0.5f;
  TrackMonitorRatio(run, 4);
  EXPECT_FLOAT_EQ(run.Ratio, 0.5f);
  TrackMonitorRatio(run, 8);
  EXPECT_FLOAT_EQ(run.Ratio, 0.5008f);
  TrackMonitorRatio(run, 0);
  EXPECT_FLOAT_EQ(run.Ratio, 0.5f);
  // Beyond 10 % from nominal it starts over.
  run.Ratio = 0.45f;
  TrackMonitorRatio(run, 0);
  EXPECT_FLOAT_EQ(run.Ratio, 0.5f);
  run.Ratio = 0.5555f;
  TrackMonitorRatio(run, 8);
  EXPECT_FLOAT_EQ(run.Ratio, 0.5f);
}

TEST_F(AcousticMonitorTest, ChannelFilterSilencesTheOthers) {
  struct Case {
    int Filter, Channel;
    bool Heard;
  };
  const Case cases[] = {{-1, 0, true}, {-1, 3, true}, {2, 2, true}, {2, 0, false}, {2, 3, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("filter " + std::to_string(c.Filter) + ", channel " + std::to_string(c.Channel));
    EXPECT_EQ(IsMonitorChannelSilenced(c.Filter, c.Channel), !c.Heard);
    MonitorEntry e = Entry(1);
    const MonitorInput in = Input(44100, 1024, 4);
    MonitorRun run{};
    PrepareMonitorRun(run, PlanAcousticMonitor(e, in), e, 44100);
    FakeDevice device(in);
    const std::vector<int16_t> out = RunMonitor(run, device, Tone(1000, 44100, 10000), 8, c.Channel,
                                                IsMonitorChannelSilenced(c.Filter, c.Channel));
    // A silenced channel keeps running: it still gives its samples, all zero.
    EXPECT_GT(out.size(), 8u * 1024 * 9 / 10);
    if (c.Heard) {
      EXPECT_GT(Peak(out, 2048), 8000);
    } else {
      EXPECT_EQ(Peak(out, 0), 0);
    }
  }
}

TEST_F(AcousticMonitorTest, DigitalGainClipsOnlyWhenSet) {
  for (int gain = 0; gain <= 7; ++gain) {
    for (int level : {32767, -32768, 300}) {
      SCOPED_TRACE("gain " + std::to_string(gain) + ", level " + std::to_string(level));
      MonitorEntry e = Entry(1);
      e.DigitalGain = static_cast<uint8_t>(gain);
      const MonitorInput in = Input(44100, 64);
      MonitorRun run{};
      PrepareMonitorRun(run, PlanAcousticMonitor(e, in), e, 44100);
      FakeDevice device(in);
      RunMonitor(run, device, [=](int64_t) { return level; }, 2);
      const int expected = gain == 0 ? level : std::clamp(level * (1 << gain), -32000, 32000);
      for (int16_t v : run.History) ASSERT_EQ(v, expected);
    }
  }
}

TEST_F(AcousticMonitorTest, TableFileOfAnotherSizeIsReplaced) {
  const std::string folder = TempFolder() + "table/";
  std::filesystem::create_directories(folder);
  const std::string path = folder + INTERPOLATION_FILE_NAME;
  // What this run computed, for comparison.
  std::vector<int16_t> computed(&gInterpolationTable[0][0], &gInterpolationTable[0][0] + 32768);

  for (size_t size : {size_t{0}, size_t{100}, size_t{65536}, size_t{67583}, size_t{67585}, size_t{200000}}) {
    SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
    {
      FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::vector<uint8_t> bytes(size, 0x11);
      if (size) std::fwrite(bytes.data(), 1, size, file);
      std::fclose(file);
    }
    ForgetInterpolationTable();
    EXPECT_EQ(LoadInterpolationTable(folder.c_str()), 2);
    EXPECT_EQ(std::filesystem::file_size(path), 67584u);
    EXPECT_EQ(gInterpolationTable[512][16], computed[512 * 32 + 16]);
  }

  // A file of the right size is taken as it is: rows little-endian, then 2048 unused bytes.
  std::vector<uint8_t> bytes(67584, 0);
  bytes[2 * (3 * 32 + 5)] = 0x34;
  bytes[2 * (3 * 32 + 5) + 1] = 0x92;
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ForgetInterpolationTable();
  EXPECT_EQ(LoadInterpolationTable(folder.c_str()), 1);
  EXPECT_EQ(gInterpolationTable[3][5], static_cast<int16_t>(0x9234));
  EXPECT_EQ(gInterpolationTable[0][0], 0);
  // Once per run: a second load reads nothing.
  EXPECT_EQ(LoadInterpolationTable(folder.c_str()), 0);

  // The written file: what a fresh computation gives, then zeros.
  std::filesystem::remove(path);
  ForgetInterpolationTable();
  ASSERT_EQ(LoadInterpolationTable(folder.c_str()), 2);
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> written(67584);
  ASSERT_EQ(std::fread(written.data(), 1, written.size(), file), written.size());
  std::fclose(file);
  for (int i = 0; i < 32768; ++i)
    ASSERT_EQ(static_cast<int16_t>(written[2 * i] | written[2 * i + 1] << 8), computed[i]) << "value " << i;
  EXPECT_TRUE(std::all_of(written.begin() + 65536, written.end(), [](uint8_t b) { return b == 0; }));
  std::filesystem::remove_all(folder);
}

TEST_F(AcousticMonitorTest, InterpolationRowsDelayByTheirPhase) {
  // Row p delays by 16 - p / 1024 values: its peak moves from 16 to 15 as the phase rises.
  auto peakAt = [](const int16_t* row) { return static_cast<int>(std::max_element(row, row + 32) - row); };
  EXPECT_EQ(peakAt(gInterpolationTable[0]), 16);
  EXPECT_EQ(peakAt(gInterpolationTable[1023]), 15);
  EXPECT_GT(gInterpolationTable[0][16], 30000);
  // Half way the two middle taps weigh about the same.
  EXPECT_NEAR(gInterpolationTable[512][15], gInterpolationTable[512][16], 200);
  EXPECT_LT(gInterpolationTable[512][16], 25000);
}

struct OverrunCase {
  const char* Name;
  int Mode, Rate, BlockFrames, Channels, BytesPerSample, OutputChannel;
  float Delay;
  int Decimation;
};

TEST_F(AcousticMonitorTest, BuffersNeverOverrunAndTheRateHolds) {
  const OverrunCase cases[] = {
      {"odd block, 1:1", 1, 44100, 1001, 1, 2, 0, 0.0f, -1},
      {"24-bit three channels, delay", 2, 192000, 777, 3, 3, 1, 0.37f, -1},
      {"32-bit, right side", 3, 96000, 513, 2, 4, 2, 0.0f, -1},
      {"8-bit", 2, 22050, 100, 1, 1, 0, 0.02f, -1},
      {"step longer than a block", 2, 500000, 40, 1, 2, 0, 0.0f, 64},
      {"heterodyne, delay", 4, 500000, 4999, 2, 2, 0, 0.1f, -1},
      {"division, tiny block", 5, 48000, 7, 1, 2, 1, 0.0f, -1},
      {"output faster than input", 3, 8000, 333, 1, 2, 0, 0.0f, -1},
  };
  for (const OverrunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MonitorEntry e = Entry(c.Mode);
    e.OutputChannel = static_cast<uint8_t>(c.OutputChannel);
    e.Delay = c.Delay;
    e.Decimation = c.Decimation;
    e.CenterFrequency = 30000;
    MonitorInput in = Input(c.Rate, c.BlockFrames, c.Channels, c.BytesPerSample);
    in.RingBytes = static_cast<int64_t>(in.BufferBytes) * (c.Rate / c.BlockFrames + 3);  // about a second
    const MonitorPlan plan = PlanAcousticMonitor(e, in);
    ASSERT_EQ(plan.Mode, c.Mode);
    MonitorRun run{};
    PrepareMonitorRun(run, plan, e, c.Rate);
    FakeDevice device(in);
    const int capacity = plan.BufferBytes / 2;
    std::vector<int16_t> buffer(capacity + 64, 0x5A5A);
    int64_t total = 0;
    const int blocks = std::max(20, 2 * c.Rate / c.BlockFrames);
    for (int b = 0; b < blocks; ++b) {
      TrackMonitorRatio(run, MONITOR_QUEUE_TARGET);
      MonitorBlock block = device.NextBlock(Tone(3000, c.Rate, 20000), 0);
      MixHeterodyneBlock(run, block);
      const int n = ProduceMonitorSamples(run, block, false, buffer.data(), capacity);
      ASSERT_LE(n, capacity);
      ASSERT_EQ(n % plan.OutputChannels, 0);
      total += n;
    }
    for (int i = capacity; i < capacity + 64; ++i) ASSERT_EQ(buffer[i], 0x5A5A) << "written past the buffer";
    // A smaller buffer than a block needs takes what fits and not a value more.
    for (int small : {1, 5, 64}) {
      std::fill(buffer.begin(), buffer.end(), 0x5A5A);
      MonitorBlock block = device.NextBlock(Tone(3000, c.Rate, 20000), 0);
      MixHeterodyneBlock(run, block);
      const int n = ProduceMonitorSamples(run, block, false, buffer.data(), small);
      ASSERT_LE(n, small);
      for (size_t i = small; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x5A5A) << "written past " << small << " values";
    }
    // The output runs at r: nothing dropped for want of room.
    const double expected = static_cast<double>(blocks) * c.BlockFrames * plan.OutputRate / c.Rate * plan.OutputChannels;
    EXPECT_NEAR(static_cast<double>(total), expected, expected * 0.01 + 2 * plan.OutputChannels);
  }
}

TEST_F(AcousticMonitorTest, WhatEachModeMakesOfATone) {
  struct Case {
    const char* Name;
    int Mode, Rate;
    double Tone;
    int Centre, HalfDivision;
    double Expected;
    int BytesPerSample = 2;
  };
  const Case cases[] = {
      {"1:1 keeps the tone", 1, 44100, 1000.0, 0, 5, 1000.0},
      {"1:1 of 8-bit samples", 1, 44100, 1000.0, 0, 5, 1000.0, 1},
      {"broad-band keeps an audible tone", 2, 500000, 3000.0, 0, 5, 3000.0},
      {"broad-band reads the top of 24-bit samples", 2, 192000, 2000.0, 0, 5, 2000.0, 3},
      {"broad-band reads the top of 32-bit samples", 2, 192000, 2000.0, 0, 5, 2000.0, 4},
      {"heterodyne gives the difference", 4, 192000, 30000.0, 27000, 5, 3000.0},
      {"heterodyne from above", 4, 500000, 38000.0, 40000, 5, 2000.0},
      // Counting zero crossings only at the decimated rate would count the 30 kHz tone's alias
      // at 19.2 kHz (10.8 kHz) and give 1.08 kHz; the divider sees every input frame instead.
      {"division by 10", 5, 192000, 30000.0, 0, 5, 3000.0},
      {"division by 4", 5, 192000, 20000.0, 0, 2, 5000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MonitorEntry e = Entry(c.Mode);
    e.CenterFrequency = c.Centre;
    e.HalfDivisionRatio = c.HalfDivision;
    const MonitorInput in = Input(c.Rate, 4096, 1, c.BytesPerSample);
    MonitorRun run{};
    const MonitorPlan plan = PlanAcousticMonitor(e, in);
    ASSERT_EQ(PrepareMonitorRun(run, plan, e, c.Rate), c.Mode);
    FakeDevice device(in);
    const std::vector<int16_t> out = RunMonitor(run, device, Tone(c.Tone, c.Rate, 16000), c.Rate / 4096 + 1);
    const size_t skip = plan.OutputRate / 10;
    ASSERT_GT(out.size(), skip * 5);
    EXPECT_NEAR(CrossingFrequency(out, plan.OutputRate, skip), c.Expected, c.Expected * 0.02);
    EXPECT_GT(Peak(out, skip), 4000);
    // The linear modes keep the level (the square wave of the divider overshoots).
    if (c.Mode <= 2) {
      EXPECT_LT(Peak(out, skip), 17600);
    }
  }
}

TEST_F(AcousticMonitorTest, HeterodyneSilencesToneOutsideItsBand) {
  MonitorEntry e = Entry(4);
  e.CenterFrequency = 27000;
  const MonitorInput in = Input(192000, 4096);
  MonitorRun run{};
  PrepareMonitorRun(run, PlanAcousticMonitor(e, in), e, 192000);
  FakeDevice device(in);
  // 60 kHz is 33 kHz from the centre, far outside +-5 kHz.
  const std::vector<int16_t> out = RunMonitor(run, device, Tone(60000, 192000, 16000), 30);
  EXPECT_LT(Peak(out, 4000), 300);
  // Silence after a tone in the band gives silence: the low-pass reads only mixed samples of
  // blocks already in, never what the ring held one round before.
  const std::vector<int16_t> heard = RunMonitor(run, device, Tone(29000, 192000, 16000), 30);
  EXPECT_GT(Peak(heard, 4000), 4000);
  const std::vector<int16_t> quiet = RunMonitor(run, device, [](int64_t) { return 0; }, 30);
  // The low-pass (256 frames) and the resampler's 32 values have emptied after 200 values.
  EXPECT_EQ(Peak(quiet, 200), 0);
}

TEST_F(AcousticMonitorTest, EnvelopeFollowsTheLevel) {
  MonitorEntry e = Entry(3);
  const MonitorInput in = Input(192000, 4096);
  MonitorRun run{};
  PrepareMonitorRun(run, PlanAcousticMonitor(e, in), e, 192000);
  FakeDevice device(in);
  // A 40 kHz burst of 0.1 s in silence: loud while it lasts, quiet 50 ms (many time constants)
  // after it. The resampler passes a steady level at about three quarters.
  auto burst = [](int64_t frame) {
    return frame >= 19200 && frame < 38400 ? static_cast<int>(12000 * std::sin(2 * std::numbers::pi * 40000.0 * frame / 192000)) : 0;
  };
  const std::vector<int16_t> out = RunMonitor(run, device, burst, 16);
  const int r = 22050;
  auto level = [&](double from, double to) {
    return Peak(std::vector<int16_t>(out.begin() + static_cast<size_t>(from * r), out.begin() + static_cast<size_t>(to * r)), 0);
  };
  EXPECT_GT(level(0.13, 0.19), 7000);
  EXPECT_LT(level(0.26, 0.30), 200);
}

}  // namespace
