/*
 * Low-passes 16-bit input frames and keeps one output frame per DecimationFactor of them, written
 * into the next device record's ring. Setup builds the coefficient table and one delay ring per
 * channel; DecimateBlock then runs block by block, carrying ring index, countdown and write
 * position in the device states, so block borders leave no seam in the output.
 */
#include "engine/decimator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/device_state.h"
#include "engine/fir_design.h"
#include "settings/configuration.h"

namespace {

constexpr int WINDOW_HAMMING = 1;
constexpr int MAX_GAIN_SHIFT = 4;

// Coefficient table layout: the designed taps, then the same in the order the ring is walked
// (see DecimateBlock). Each channel's ring is held twice over (2 x taps samples).
int16_t* WalkOrder(DeviceState& d) { return d.DecimationCoefficients + d.DecimationTaps; }

}  // namespace

int DecimationTapCount(int factor) {
  if (factor <= 0) return 0;
  // In 64 bits, so a large factor cannot overflow. Factor 12 wants 240 taps and gets 256; factor
  // 13 wants 260 and gets 512.
  int64_t wanted = 20LL * factor;
  if (wanted <= 256) return 256;
  int64_t n = 256;
  while (n < wanted && n < FIR_MAX_TAPS) n *= 2;
  return static_cast<int>(n);
}

int SetUpDecimationFilter(int device, int factor) {
  DeviceState& d = gDeviceStates[device];
  FreeDecimationFilter(device);
  d.DecimationTaps = 0;
  if (factor <= 0) return 0;
  const int taps = DecimationTapCount(factor);
  const int channels = d.ChannelCount < 1 ? 1 : d.ChannelCount;
  auto* table = static_cast<int16_t*>(std::calloc(2 * static_cast<size_t>(taps), sizeof(int16_t)));
  auto* rings = static_cast<int16_t*>(std::calloc(static_cast<size_t>(channels) * 2 * taps, sizeof(int16_t)));
  // On failure the old filter is already gone and DecimationTaps is 0, so DecimateBlock does
  // nothing.
  if (!table || !rings) {
    std::free(table);
    std::free(rings);
    return 0;
  }
  d.DecimationFactor = factor;
  d.DecimationCountdown = factor;
  d.DecimationIndex = 0;
  d.DecimationTaps = taps;
  d.DecimationCoefficientMemory = d.DecimationCoefficients = table;
  d.DecimationDelayMemory = d.DecimationDelays = rings;
  // Half the virtual rate, counted in steps of source rate / taps: 512 taps at factor 13 give
  // 19.69, cut to 19.
  const int bin = static_cast<int>(static_cast<float>(taps) / (2.0f * static_cast<float>(factor)));
  DesignFirFilter(0, nullptr, taps, bin, WINDOW_HAMMING, table);
  int16_t* walk = WalkOrder(d);
  walk[0] = table[0];
  // With four taps h0 h1 h2 h3 the walk order is h0 h3 h2 h1.
  for (int j = 1; j < taps; ++j) walk[j] = table[taps - j];
  if (device + 1 < DEVICE_STATE_COUNT) gDeviceStates[device + 1].DecimatedBlockOffset = 0;
  return 1;
}

void FreeDecimationFilter(int device) {
  DeviceState& d = gDeviceStates[device];
  if (!d.DecimationCoefficientMemory && !d.DecimationDelayMemory) return;
  std::free(d.DecimationCoefficientMemory);
  std::free(d.DecimationDelayMemory);
  // Cleared so that a second call returns early instead of freeing twice.
  d.DecimationCoefficientMemory = d.DecimationDelayMemory = nullptr;
  d.DecimationCoefficients = d.DecimationDelays = nullptr;
  d.DecimationTaps = 0;
}

void DecimateBlock(int device) {
  if (device < 0 || device + 1 >= DEVICE_STATE_COUNT) return;
  DeviceState& d = gDeviceStates[device];
  DeviceState& v = gDeviceStates[device + 1];
  const int taps = d.DecimationTaps;
  const int channels = d.ChannelCount;
  if (taps <= 0 || channels <= 0 || !d.DecimationCoefficients || !d.BlockData || !v.RingStart ||
      !v.DecimatedWritePos || v.RingEnd <= v.RingStart)
    return;
  // A shift of 15 undoes the Q15 scale; each gain step shifts one less and doubles the output, so
  // a setting of 2 shifts by 13 for four times the level.
  const int shift = 15 - (gConfig.DecimationGainShift > MAX_GAIN_SHIFT ? MAX_GAIN_SHIFT : gConfig.DecimationGainShift);
  const int16_t* walk = WalkOrder(d);
  const auto* in = reinterpret_cast<const int16_t*>(d.BlockData);
  const int frames = d.BufferBytes / 2 / channels;
  int index = d.DecimationIndex;
  int countdown = d.DecimationCountdown;
  uint8_t* out = v.DecimatedWritePos;
  for (int f = 0; f < frames; ++f, in += channels) {
    for (int c = 0; c < channels; ++c) {
      int16_t* ring = d.DecimationDelays + static_cast<size_t>(c) * 2 * taps;
      // Written twice so that the taps samples from any index on lie in one piece, and the filter
      // loop needs no wrap.
      ring[index] = ring[index + taps] = in[c];
    }
    if (++index == taps) index = 0;
    // The countdown outlives the block: a factor that does not divide the frame count still gives
    // evenly spaced output.
    if (--countdown > 0) continue;
    countdown = d.DecimationFactor;
    for (int c = 0; c < channels; ++c) {
      // Coefficient 0 meets the oldest sample (at the advanced index), coefficient k >= 1
      // the sample k - 1 before the newest: in walk order one run from the index on.
      const int16_t* ring = d.DecimationDelays + static_cast<size_t>(c) * 2 * taps + index;
      int64_t sum = 0;
      for (int j = 0; j < taps; ++j) sum += static_cast<int32_t>(walk[j]) * ring[j];
      sum >>= shift;
      // Limited to the 16-bit range, since a loud input or the gain could otherwise wrap around to
      // the opposite sign.
      int16_t sample = static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
      std::memcpy(out, &sample, 2);
      out += 2;
      // Checked after each sample, so even a frame may be split across the ring's end.
      if (out >= v.RingEnd) out = v.RingStart;
    }
  }
  d.DecimationIndex = index;
  d.DecimationCountdown = countdown;
  v.DecimatedWritePos = out;
}

int64_t DecimatedBytesAvailable(int virtualDevice) {
  const DeviceState& v = gDeviceStates[virtualDevice];
  if (!v.DecimatedWritePos || !v.BlockData) return 0;
  return RingDistance(v, v.BlockData, v.DecimatedWritePos);
}

int CheckDecimationSource(int device, char* text, int textSize) {
  const DeviceState& d = gDeviceStates[device];
  if (d.BytesPerSample == 2) return 1;
  std::snprintf(text, textSize,
                "The decimated device needs 16-bit samples from its physical input device, which "
                "delivers %d-bit samples. Choose a 16-bit format for that device!",
                d.BytesPerSample * 8);
  return 0;
}
