/*
 * Runs an FIR filter over the interleaved sample blocks of a device and builds the tables for it.
 * A set-up function allocates the coefficient table and delay lines, then has DesignFirFilter fill
 * the table. ApplyInputFilter then handles one block after another, with the delay lines and
 * gFilterPositions carrying the history across blocks. The tables belong to the device record
 * until FreeInputFilter releases them. Nothing here locks, so set-up and release must not overlap
 * with filtering of the same device.
 */
#include "engine/input_filter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/paths.h"
#include "engine/device_state.h"
#include "engine/fir_design.h"
#include "engine/monitoring_state.h"
#include "settings/configuration.h"
#include "common/folder_paths.h"

namespace {

// Both limits must be powers of two: ValidInputFilterTaps doubles from one to the other, and
// DesignFirFilter refuses other lengths.
constexpr int MIN_TAPS = 16;
constexpr int MAX_TAPS = 512;
constexpr int MAX_FILTER_CHANNELS = 32;
constexpr int WINDOW_HAMMING = 1;

// Each channel's delay line is held twice over (2 x taps samples) so that the newest taps
// samples always lie side by side from the channel's position on.
int32_t gFilterPositions[DEVICE_STATE_COUNT][MAX_FILTER_CHANNELS];

inline int16_t RunFilter(DeviceState& d, int channel, int sample, float gain) {
  const int taps = d.FirTaps;
  int16_t* line = d.FilterDelays + static_cast<size_t>(channel) * 2 * taps;
  int32_t& position = gFilterPositions[&d - gDeviceStates][channel];
  // The position runs backwards, so window[0] is the newest sample and window[k] the one k steps
  // older. With 16 taps, position 0 is followed by 15: the sample goes to 15 and 31, and the
  // window covers 15 to 30 without a wrap.
  position = position == 0 ? taps - 1 : position - 1;
  line[position] = line[position + taps] = static_cast<int16_t>(sample);
  const int16_t* window = line + position;
  const int16_t* c = d.FilterCoefficients;
  // Products of two int16 values summed exactly; the order does not matter.
  int64_t sum = 0;
  // One product fits 32 bits, but 512 of them can reach 2^39, hence the 64-bit sum.
  for (int k = 0; k < taps; ++k) sum += static_cast<int32_t>(c[k]) * window[k];
  // The factor is about 1 / 32768 and undoes the Q15 scale. A lone coefficient of 32767 and a
  // sample of 1000 give 999.95, plus 0.5, cut to 1000.
  double value = std::fabs(gain) * static_cast<double>(sum) * 3.0517e-5 + 0.5;
  if (value >= 32767) return 32767;
  if (value <= -32768) return -32768;
  return static_cast<int16_t>(value);
}

// The channel limit keeps the index into gFilterPositions and the shift that forms the channel bit
// within range.
bool HasFilter(const DeviceState& d) {
  return d.FilterCoefficients && d.FilterDelays && d.FirTaps > 0 && d.ChannelCount > 0 &&
         d.ChannelCount <= MAX_FILTER_CHANNELS;
}

// Allocates the table and the zeroed delay lines of the record's tap count; false when either
// allocation failed (nothing is kept then).
bool AllocateFilter(DeviceState& d) {
  // Releases the tables of an earlier set-up, which would leak otherwise. If the allocation below
  // fails, the pointers stay null and HasFilter turns filtering off.
  FreeInputFilter(static_cast<int>(&d - gDeviceStates));
  d.FirTaps = ValidInputFilterTaps(d.FirTaps);
  int channels = d.ChannelCount < 1 ? 1 : d.ChannelCount > MAX_FILTER_CHANNELS ? MAX_FILTER_CHANNELS : d.ChannelCount;
  auto* table = static_cast<int16_t*>(std::calloc(d.FirTaps, sizeof(int16_t)));
  auto* lines = static_cast<int16_t*>(std::calloc(static_cast<size_t>(channels) * 2 * d.FirTaps, sizeof(int16_t)));
  if (!table || !lines) {
    std::free(table);
    std::free(lines);
    return false;
  }
  // The Memory pointers are the ones FreeInputFilter passes to free; the others are used for
  // filtering.
  d.FilterCoefficientMemory = d.FilterCoefficients = table;
  d.FilterDelayMemory = d.FilterDelays = lines;
  // Clears the positions of this device alone; sizeof gFilterPositions[0] is one device's row.
  std::memset(gFilterPositions[&d - gDeviceStates], 0, sizeof gFilterPositions[0]);
  return true;
}

int32_t SlotRate(const DeviceState& d) { return gConfig.SampleRate[d.ConfigSlot % SLOT_COUNT]; }

}  // namespace

// 100 becomes 128, 1000 becomes 512, and 0 or a negative count becomes 16.
int ValidInputFilterTaps(int taps) {
  int n = MIN_TAPS;
  while (n < taps && n < MAX_TAPS) n *= 2;
  return n;
}

int HighPassCutoffBin(int taps, float cutoffKHz, int32_t sampleRate) {
  if (sampleRate <= 0) return 1;
  float product = static_cast<float>(taps) * cutoffKHz * 1000.0f;
  // NaN and values an int cannot hold give the nearest safe bin.
  if (!(product > 0)) return 0;
  // 2147483520 is the largest float below 2^31, so the cast in the last line cannot overflow.
  if (product >= 2147483520.0f) return static_cast<int>(2147483520LL / sampleRate);
  // 512 taps at 0.5 kHz and 44100 Hz: 256000 / 44100 gives bin 5. A result of 0 is raised to 1 by
  // DesignFirFilter.
  return static_cast<int>(product) / sampleRate;
}

int BuildResponseFilePath(const char* name, const char* programFolder, const char* makerFolder, char* path,
                          size_t size) {
  if (name[0] == '.') return JoinPath(path, size, {programFolder, name + 1});
  return JoinPath(path, size, {makerFolder, name});
}

int16_t FilterSample(int device, int channel, int sample, float gain) {
  return RunFilter(gDeviceStates[device], channel, sample, gain);
}

uint32_t ApplyInputFilter(int device) {
  if (!gMonitoring || device < 0 || device >= DEVICE_STATE_COUNT) return 0;
  DeviceState& d = gDeviceStates[device];
  if (!HasFilter(d) || !d.BlockData || d.BufferBytes <= 0) return 0;
  const int channels = d.ChannelCount;
  // A one-channel device is filtered whatever its mask says.
  const bool all = channels == 1;
  const uint32_t mask = static_cast<uint32_t>(d.FilterMask);
  uint32_t overload = 0;
  if (d.BytesPerSample == 1) {
    uint8_t* p = d.BlockData;
    const int count = d.BufferBytes;
    for (int i = 0, channel = 0; i < count; ++i) {
      const uint32_t bit = 1u << channel;
      // 8-bit samples are unsigned around 128. The offset is taken off for the filter and added
      // back before the result is limited to 0..255. Their gain is fixed at 1; FilterGain applies
      // to 16-bit samples.
      const int value = p[i] - 128;
      if (value < -126 || value > 126) overload |= bit;
      if (all || (mask & bit)) {
        int out = RunFilter(d, channel, value, 1.0f) + 128;
        p[i] = static_cast<uint8_t>(out < 0 ? 0 : out > 255 ? 255 : out);
      }
      // Counting starts at channel 0 in each block, so a block has to begin with the first
      // channel's sample.
      if (++channel == channels) channel = 0;
    }
  } else if (d.BytesPerSample == 2) {
    auto* p = reinterpret_cast<int16_t*>(d.BlockData);
    const int count = d.BufferBytes / 2;
    const float gain = d.FilterGain;
    for (int i = 0, channel = 0; i < count; ++i) {
      const uint32_t bit = 1u << channel;
      const int value = p[i];
      if (value < -32000 || value > 32000) overload |= bit;
      // The overload test above covers unfiltered channels as well. The delay line of such a
      // channel does not advance, so it keeps old samples until the channel's mask bit is set.
      if (all || (mask & bit)) p[i] = RunFilter(d, channel, value, gain);
      if (++channel == channels) channel = 0;
    }
  }
  return overload;
}

void SetUpHighPassFilter(int device) {
  DeviceState& d = gDeviceStates[device];
  if (!AllocateFilter(d)) return;
  const int slot = d.ConfigSlot % SLOT_COUNT;
  // Must follow AllocateFilter, which may change FirTaps; the bin depends on the final tap count.
  const int bin = HighPassCutoffBin(d.FirTaps, gConfig.HighPassCutoff[slot], SlotRate(d));
  DesignFirFilter(1, nullptr, d.FirTaps, bin, WINDOW_HAMMING, d.FilterCoefficients);
}

void SetUpCustomFilter(int device) {
  DeviceState& d = gDeviceStates[device];
  if (!AllocateFilter(d)) return;
  char maker[sizeof gUserDataFolderPath];
  std::memcpy(maker, gUserDataFolderPath, sizeof maker);
  maker[sizeof maker - 1] = '\0';
  // The maker's folder holds the data folder of the instance.
  size_t length = std::strlen(maker);
  // Without the trailing backslash, the instance's folder name is the last part of the path that
  // RemoveFileName gets.
  if (length > 0 && maker[length - 1] == '\\') maker[length - 1] = '\0';
  RemoveFileName(maker);
  char name[CUSTOM_FILTER_FILE_SIZE];
  std::memcpy(name, d.CustomFilterFile, sizeof name);
  // Forces an end in case the copied field is filled to its last byte.
  name[sizeof name - 1] = '\0';
  char path[sizeof gUserDataFolderPath + CUSTOM_FILTER_FILE_SIZE];
  int code = 0;
  if (name[0] && BuildResponseFilePath(name, gProgramFolderPath, maker, path, sizeof path))
    code = DesignFirFilter(0, path, d.FirTaps, SlotRate(d), WINDOW_HAMMING, d.FilterCoefficients);
  if (code == 0) {
    // No response to design from: the block passes unchanged but for the filter's delay.
    std::memset(d.FilterCoefficients, 0, d.FirTaps * sizeof(int16_t));
    // A single coefficient in the middle delays the signal by half the taps, 32 samples with 64
    // taps. That equals the delay of a designed filter.
    d.FilterCoefficients[d.FirTaps / 2] = 32767;
    return;
  }
  // A negative gain asks for a value derived from the file: code 40 gives -2.0. The sign stays
  // negative, so the next set-up derives it again, and RunFilter uses the magnitude.
  if (code > 1 && d.FilterGain < 0) d.FilterGain = static_cast<float>(code) * -0.1f * 0.5f;
}

void FreeInputFilter(int device) {
  DeviceState& d = gDeviceStates[device];
  if (!d.FilterCoefficientMemory && !d.FilterDelayMemory) return;
  std::free(d.FilterCoefficientMemory);
  std::free(d.FilterDelayMemory);
  // Clearing the pointers lets a second call return early and makes HasFilter report no filter.
  d.FilterCoefficientMemory = d.FilterDelayMemory = nullptr;
  d.FilterCoefficients = d.FilterDelays = nullptr;
}
