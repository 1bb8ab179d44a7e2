/*
 * Runs the input filter of one device over small blocks and checks samples, overload bits and
 * table handling. A test fills the device state and its configuration slot, calls a set-up
 * function that builds coefficients and delays, and then filters a block in place through Run or
 * ApplyInputFilter. Where exact numbers matter, SingleTap overwrites the designed table after
 * set-up, which leaves a plain scaling that can be worked out by hand. The device state, the
 * configuration and the monitoring flag are globals, so the fixtures restore or clear them after
 * each test.
 */
#include "engine/input_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "common/folder_paths.h"

namespace {

// Gives each test a zeroed device with monitoring switched on, since ApplyInputFilter leaves
// blocks alone without it. Tests that set up several filters in a loop call FreeInputFilter
// between rounds.
class InputFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = std::make_unique<Configuration>(gConfig);
    std::memset(&gDeviceStates[DEVICE], 0, sizeof(DeviceState));
    gMonitoring = 1;
  }
  void TearDown() override {
    // Freeing comes before the memset, which would otherwise wipe the table pointers while the
    // tables are still allocated.
    FreeInputFilter(DEVICE);
    std::memset(&gDeviceStates[DEVICE], 0, sizeof(DeviceState));
    gMonitoring = 0;
    gConfig = *savedConfig_;
    QueuedMessageBox box;
    while (TakeQueuedMessageBox(&box)) {
    }
  }
  // A 16-bit or 8-bit record on slot 1 with a high-pass at cutoffKHz.
  DeviceState& MakeDevice(int channels, int bytes, int taps = 64, int rate = 48000) {
    DeviceState& d = gDeviceStates[DEVICE];
    // The rate and cutoff written below must sit in the slot named here, because the set-up reads
    // them through ConfigSlot. FilterMask is left to the caller.
    d.ConfigSlot = 1;
    d.ChannelCount = channels;
    d.BytesPerSample = static_cast<uint8_t>(bytes);
    d.FirTaps = taps;
    d.FilterGain = 1.0f;
    d.HighPassOn = 1;
    gConfig.SampleRate[1] = rate;
    gConfig.HighPassCutoff[1] = 3.0f;
    return d;
  }
  // Replaces the designed table by one tap of value at delay 0: output = value / 32768 x input.
  void SingleTap(int16_t value) {
    DeviceState& d = gDeviceStates[DEVICE];
    // Needs the table to exist, so a set-up call must come first. That call may also have
    // corrected FirTaps, which sizes the clearing.
    std::memset(d.FilterCoefficients, 0, d.FirTaps * sizeof(int16_t));
    d.FilterCoefficients[0] = value;
  }
  void Run(std::vector<int16_t>& block, uint32_t* overload = nullptr) {
    DeviceState& d = gDeviceStates[DEVICE];
    d.BlockData = reinterpret_cast<uint8_t*>(block.data());
    // The length is counted in bytes of the int16_t vector, whatever sample width the device has.
    // The block is changed in place, and the returned mask has one bit per channel.
    d.BufferBytes = static_cast<int32_t>(block.size() * 2);
    uint32_t mask = ApplyInputFilter(DEVICE);
    if (overload) *overload = mask;
  }
  static constexpr int DEVICE = 2;
  std::unique_ptr<Configuration> savedConfig_;
};

// Skipping the first samples keeps the filter's fill out of the level. from must be smaller than
// the size, or the divisor is zero or wraps around.
double Rms(const std::vector<int16_t>& s, size_t from) {
  double sum = 0;
  for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(s.size() - from));
}

std::vector<int16_t> Tone(int n, double hz, double rate, double amplitude) {
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i) s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
  return s;
}

TEST_F(InputFilter, OneOutputRoundsAndUsesTheGainMagnitude) {
  MakeDevice(1, 2);
  SetUpHighPassFilter(DEVICE);
  SingleTap(16384);
  struct Case {
    int sample;
    float gain;
    int16_t out;
  } cases[] = {
      {1000, 1.0f, 500},      // 499.99 + 0.5
      {-1000, 1.0f, -499},    // -499.99 + 0.5, truncated toward zero
      {1000, -2.0f, 1000},    // only |gain| counts
      {32767, 4.0f, 32767},   // limited
      {-32768, 4.0f, -32768}, // limited
      {0, 1.0f, 0},
  };
  // The calls share one delay line, but with only tap 0 set the earlier samples add nothing, so
  // the cases do not affect each other.
  for (const Case& c : cases) EXPECT_EQ(FilterSample(DEVICE, 0, c.sample, c.gain), c.out) << c.sample << " " << c.gain;
  // Delay: a tap at k meets the sample k steps back.
  FreeInputFilter(DEVICE);
  // A fresh set-up empties the delay line. Otherwise tap 3 would meet the 32767 fed three calls
  // before and out[0] would not be 0.
  SetUpHighPassFilter(DEVICE);
  SingleTap(0);
  gDeviceStates[DEVICE].FilterCoefficients[3] = 32767;
  int16_t out[6];
  for (int i = 0; i < 6; ++i) out[i] = FilterSample(DEVICE, 0, i == 0 ? 2000 : 0, 1.0f);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 0);
  // 2000 x 32767 / 32768 is about 1999.9, and adding 0.5 before truncation gives 2000.
  EXPECT_EQ(out[3], 2000);
  EXPECT_EQ(out[4], 0);
}

TEST_F(InputFilter, OverloadMaskAndWhichChannelsAreFiltered) {
  struct Case {
    const char* name;
    int channels;
    int32_t mask;
    std::vector<int16_t> in;
    uint32_t overload;
    std::vector<int16_t> out;  // with a single tap of one half
  } cases[] = {
      {"32000 is no overload", 2, 3, {32000, -32000}, 0, {16000, -15999}},
      {"32001 is one", 2, 3, {32001, 0, 0, -32001}, 3, {16000, 0, 0, -15999}},
      {"mask 0 filters nothing but reports", 2, 0, {32001, -32001, 100, 100}, 3, {32001, -32001, 100, 100}},
      {"mask bit 1 only", 2, 2, {1000, 1000, 32767, -32768}, 3, {1000, 500, 32767, -16383}},
      {"one channel is filtered whatever the mask", 1, 0, {1000, 32001}, 1, {500, 16000}},
      {"channel 3 of 4", 4, 8, {1000, 1000, 1000, 1000, 0, 0, 0, 32005}, 8, {1000, 1000, 1000, 500, 0, 0, 0, 16002}},
  };
  // Overload is judged on the input, per channel and for the whole block: 32001 is reported
  // although its output is only 16000. The scale is slightly under 1/32768, so 32005 becomes
  // 16002.2 + 0.5, cut to 16002, where an exact half would give 16003.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeInputFilter(DEVICE);
    DeviceState& d = MakeDevice(c.channels, 2);
    d.FilterMask = c.mask;
    SetUpHighPassFilter(DEVICE);
    SingleTap(16384);
    std::vector<int16_t> block = c.in;
    uint32_t overload = 99;
    Run(block, &overload);
    EXPECT_EQ(overload, c.overload);
    EXPECT_EQ(block, c.out);
  }
}

TEST_F(InputFilter, EightBitSamples) {
  DeviceState& d = MakeDevice(2, 1);
  d.FilterMask = 1;
  d.FilterGain = 8.0f;  // not used for 8-bit samples
  SetUpHighPassFilter(DEVICE);
  SingleTap(16384);
  // Eight-bit samples are unsigned around 128. Input 2 stands for -126: about -62.999 + 0.5 is cut
  // to -62, stored as 66. Overload begins at a distance of 127 from the middle.
  struct Case {
    uint8_t in[2];
    uint32_t overload;
    uint8_t out0;
  } cases[] = {
      {{0, 128}, 1, 65},    // -128: overload; -63.9988 + 0.5 toward zero is -63
      {{128, 1}, 2, 128},   // -127 on channel 1
      {{255, 255}, 3, 191}, // +127: 63.4988 + 0.5 gives 63
      {{2, 254}, 0, 66},    // -126 and +126 are no overload
      {{128, 128}, 0, 128},
  };
  for (const Case& c : cases) {
    FreeInputFilter(DEVICE);
    SetUpHighPassFilter(DEVICE);
    SingleTap(16384);
    uint8_t block[2] = {c.in[0], c.in[1]};
    // Run takes 16-bit vectors, so the byte block is attached by hand: one frame of two channels.
    d.BlockData = block;
    d.BufferBytes = 2;
    EXPECT_EQ(ApplyInputFilter(DEVICE), c.overload) << int(c.in[0]) << " " << int(c.in[1]);
    EXPECT_EQ(block[0], c.out0) << int(c.in[0]);
    EXPECT_EQ(block[1], c.in[1]);  // channel 1 is not in the mask
  }
}

TEST_F(InputFilter, NothingHappensOutsideMonitoringOrForOtherWidths) {
  struct Case {
    int monitoring, bytes;
  } cases[] = {{0, 2}, {1, 3}, {1, 4}, {0, 1}};
  for (const Case& c : cases) {
    FreeInputFilter(DEVICE);
    MakeDevice(1, c.bytes);
    SetUpHighPassFilter(DEVICE);
    gMonitoring = c.monitoring;
    // Six 16-bit values are 12 bytes, a whole number of samples at widths of 1, 2, 3 and 4. The
    // values at full scale would raise an overload bit if a 16-bit block were processed.
    std::vector<int16_t> block = {32767, 32767, -32768, 1000, 1000, 1000};
    std::vector<int16_t> before = block;
    uint32_t overload = 99;
    Run(block, &overload);
    EXPECT_EQ(overload, 0u) << c.monitoring << " " << c.bytes;
    EXPECT_EQ(block, before) << c.monitoring << " " << c.bytes;
  }
}

TEST_F(InputFilter, HighPassAttenuatesBelowTheCutoffAndPassesAbove) {
  struct Case {
    int taps;
    double hz, gainLow, gainHigh;
  } cases[] = {
      // 3 kHz at 48 kHz: bins of 750 Hz, bin 4 with 64 taps.
      {64, 300, 0.0, 0.05},
      {64, 1000, 0.0, 0.2},
      {64, 8000, 0.95, 1.05},
      {64, 15000, 0.95, 1.05},
      {256, 1800, 0.0, 0.05},
      {256, 6000, 0.95, 1.05},
  };
  // With 256 taps the bins are 187.5 Hz wide and the cutoff is bin 16. The narrower transition is
  // why 1800 Hz must nearly vanish there, while 64 taps may still let a fifth of 1000 Hz through.
  for (const Case& c : cases) {
    FreeInputFilter(DEVICE);
    MakeDevice(2, 2, c.taps);
    SetUpHighPassFilter(DEVICE);
    // Channel 0 carries the tone, channel 1 the same tone but is not filtered.
    gDeviceStates[DEVICE].FilterMask = 1;
    std::vector<int16_t> tone = Tone(4800, c.hz, 48000, 10000);
    std::vector<int16_t> block(2 * tone.size());
    for (size_t i = 0; i < tone.size(); ++i) block[2 * i] = block[2 * i + 1] = tone[i];
    Run(block);
    std::vector<int16_t> out0(tone.size()), out1(tone.size());
    for (size_t i = 0; i < tone.size(); ++i) {
      out0[i] = block[2 * i];
      out1[i] = block[2 * i + 1];
    }
    EXPECT_EQ(out1, tone);
    // The first c.taps samples are skipped on both sides while the delay line fills. RMS ignores
    // the delay of the filter, so the ratio is the gain alone.
    double gain = Rms(out0, c.taps) / Rms(tone, c.taps);
    EXPECT_GE(gain, c.gainLow) << c.taps << " taps at " << c.hz << " Hz";
    EXPECT_LE(gain, c.gainHigh) << c.taps << " taps at " << c.hz << " Hz";
  }
}

TEST_F(InputFilter, SetUpValuesFromTheSlot) {
  struct Case {
    int taps;
    float cutoff;
    int rate, bin;
  } bins[] = {{64, 3.0f, 48000, 4}, {512, 10.0f, 500000, 10}, {64, 3.0f, 0, 1}, {64, -5.0f, 48000, 0},
              {64, NAN, 48000, 0}, {512, 1e30f, 1, 2147483520}};
  // The bin is taps x cutoff in Hz / rate, truncated: 512 x 10000 / 500000 = 10.24 gives 10. A
  // zero rate gives 1, a negative or NaN cutoff gives 0, and a huge one stops at the largest float
  // below 2^31 instead of overflowing the int.
  for (const auto& c : bins) EXPECT_EQ(HighPassCutoffBin(c.taps, c.cutoff, c.rate), c.bin) << c.taps << " " << c.cutoff;
  // Valid counts are powers of two from 16 to 512. Others go up to the next power, as 100 to 128,
  // and are then held within those limits.
  int taps[][2] = {{16, 16}, {64, 64}, {512, 512}, {0, 16}, {-3, 16}, {100, 128}, {1024, 512}, {1 << 30, 512}};
  for (auto& t : taps) EXPECT_EQ(ValidInputFilterTaps(t[0]), t[1]) << t[0];
  // A tap count from a broken INI is made valid before the tables are sized.
  MakeDevice(1, 2, 1000);
  SetUpHighPassFilter(DEVICE);
  EXPECT_EQ(gDeviceStates[DEVICE].FirTaps, 512);
  char path[64];
  // A leading dot selects the program folder and is dropped from the name; a name without it
  // belongs to the other folder. The last case needs 78 characters, more than the 64-byte buffer
  // holds, and returns 0.
  EXPECT_EQ(BuildResponseFilePath(".MEMS.flf", "C:\\prog\\", "C:\\data\\maker\\", path, sizeof path), 1);
  EXPECT_STREQ(path, "C:\\prog\\MEMS.flf");
  EXPECT_EQ(BuildResponseFilePath("mine.flf", "C:\\prog\\", "C:\\data\\maker\\", path, sizeof path), 1);
  EXPECT_STREQ(path, "C:\\data\\maker\\mine.flf");
  EXPECT_EQ(BuildResponseFilePath("mine.flf", "C:\\prog\\", std::string(70, 'x').c_str(), path, sizeof path), 0);
}

// Points the program folder at the test's temporary folder, so that a response file name with a
// leading dot resolves to the file MakeCustom writes.
class CustomFilter : public InputFilter {
 protected:
  void SetUp() override {
    InputFilter::SetUp();
    std::memcpy(savedProgram_, gProgramFolderPath, sizeof savedProgram_);
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%s", ::testing::TempDir().c_str());
  }
  void TearDown() override {
    std::remove((::testing::TempDir() + "custom_filter_test.flf").c_str());
    // The folder path is a global and must be put back before later tests use it.
    std::memcpy(gProgramFolderPath, savedProgram_, sizeof savedProgram_);
    InputFilter::TearDown();
  }
  DeviceState& MakeCustom(const std::string& text, float firGain) {
    // Empty text writes no file, which lets a test name one that does not exist.
    if (!text.empty()) {
      FILE* f = std::fopen((::testing::TempDir() + "custom_filter_test.flf").c_str(), "wb");
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    DeviceState& d = MakeDevice(1, 2, 128);
    d.HighPassOn = 0;
    d.CustomFilterOn = 1;
    d.FilterGain = firGain;
    std::snprintf(d.CustomFilterFile, sizeof d.CustomFilterFile, ".custom_filter_test.flf");
    return d;
  }
  char savedProgram_[sizeof gProgramFolderPath];
};

TEST_F(CustomFilter, ResponseTableShapesTheBlock) {
  // Low-pass as a table in dB: 0 dB to 4 kHz, -60 dB from 8 kHz.
  MakeCustom("100\t0\n4000\t0\n8000\t-60\n24000\t-60\n", 1.0f);
  SetUpCustomFilter(DEVICE);
  struct Case {
    double hz, low, high;
  } cases[] = {{1000, 0.95, 1.05}, {3000, 0.93, 1.05}, {12000, 0.0, 0.02}, {20000, 0.0, 0.02}};
  // At 128 taps the bins are 375 Hz wide, so 12 and 20 kHz lie far beyond the slope between 4 and
  // 8 kHz. -60 dB is a factor of 0.001, well under the limit of 0.02.
  for (const Case& c : cases) {
    std::vector<int16_t> tone = Tone(9600, c.hz, 48000, 10000);
    std::vector<int16_t> block = tone;
    Run(block);
    double gain = Rms(block, 256) / Rms(tone, 256);
    EXPECT_GE(gain, c.low) << c.hz;
    EXPECT_LE(gain, c.high) << c.hz;
  }
}

TEST_F(CustomFilter, AutomaticGainIsHalfTheRangeOfTheFile) {
  struct Case {
    const char* text;
    float firGain, filterGain;
  } cases[] = {
      {"1000 1\n10000 2\n20000 4\n", -1.0f, -2.0f},  // code 40: 40 / 20
      {"1000 1\n10000 2\n20000 4\n", 4.0f, 4.0f},    // a fixed gain stays
      {"1000 1\n20000 50\n", -1.0f, -1.0f},          // ratio 50: code 1, gain stays
  };
  for (const Case& c : cases) {
    FreeInputFilter(DEVICE);
    MakeCustom(c.text, c.firGain);
    SetUpCustomFilter(DEVICE);
    // A negative gain asks for the automatic value, which keeps the minus sign. FilterSample uses
    // only the magnitude, so -2 doubles the output and the unchanged -1 leaves it as it is.
    EXPECT_FLOAT_EQ(gDeviceStates[DEVICE].FilterGain, c.filterGain) << c.text;
  }
}

TEST_F(CustomFilter, UnreadableFileGivesAPassThroughTable) {
  // Three ways to end without a table of pairs: a missing file, an empty name, and a file whose
  // text holds no numbers.
  for (const char* name : {".no_such_file.flf", "", ".custom_filter_test.flf"}) {
    FreeInputFilter(DEVICE);
    DeviceState& d = MakeCustom(std::strcmp(name, ".custom_filter_test.flf") ? "" : "garbage only", 1.0f);
    // Has to follow MakeCustom, which stores its own file name.
    std::snprintf(d.CustomFilterFile, sizeof d.CustomFilterFile, "%s", name);
    SetUpCustomFilter(DEVICE);
    ASSERT_NE(d.FilterCoefficients, nullptr);
    std::vector<int16_t> block(200, 0);
    block[0] = 1234;
    block[1] = -1000;
    Run(block);
    for (int i = 0; i < 200; ++i) {
      // The pass-through table has its one tap at the centre, 64 of 128, so samples come out 64
      // later. -1000 turns into about -999.9 + 0.5, which truncates to -999.
      int16_t expected = i == 64 ? 1234 : i == 65 ? -999 : 0;
      ASSERT_EQ(block[i], expected) << name << " at " << i;
    }
  }
}

TEST_F(CustomFilter, TheCustomSetUpReplacesTheHighPassAndFreeingTwiceIsHarmless) {
  DeviceState& d = MakeCustom("1000 1\n2000 1\n", 1.0f);
  d.HighPassOn = 1;
  SetUpHighPassFilter(DEVICE);
  // Runs on a device that already holds the high-pass tables, which this call has to replace with
  // its own.
  SetUpCustomFilter(DEVICE);
  EXPECT_NE(d.FilterCoefficients, nullptr);
  FreeInputFilter(DEVICE);
  EXPECT_EQ(d.FilterCoefficients, nullptr);
  EXPECT_EQ(d.FilterDelays, nullptr);
  FreeInputFilter(DEVICE);
  // Monitoring is on and 32767 is above the overload limit, so a mask of 0 shows that a device
  // without tables is skipped altogether.
  std::vector<int16_t> block = {32767, 5};
  uint32_t overload = 9;
  Run(block, &overload);
  EXPECT_EQ(overload, 0u);
}

}  // namespace
