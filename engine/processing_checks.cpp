/*
 * Decides whether block processing can run with the given values, and words the reason when it
 * cannot. CheckProcessingSettings tests the configuration and the trigger gates;
 * CheckDeviceProcessingValues tests the state of one input device against that configuration. Both
 * stop at the first failure, return 0 with a text through Refuse, and return 1 with an empty text
 * when all tests pass. The tests are ordered so that a value is checked before it serves as an
 * index or divisor.
 */
#include "engine/processing_checks.h"

#include <cstdarg>
#include <cstdio>

#include "engine/device_state.h"
#include "engine/fft.h"
#include "settings/settings_blocks.h"

namespace {

// Returns 0 in each case, so a check can refuse and report in one return statement. A text too
// long for the buffer is cut, and without a buffer the refusal still counts.
int Refuse(char* message, int messageSize, const char* format, ...) {
  if (message && messageSize > 0) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, static_cast<size_t>(messageSize), format, args);
    va_end(args);
  }
  return 0;
}

// A power of two has a single bit, which value - 1 clears: 1024 & 1023 is 0, but 1000 & 999 is
// 992. Zero would pass the bit test, hence the first condition.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Channels whose samples block processing will touch: the active ones and the channels
// they use as trigger source (those are shown and processed although inactive).
uint32_t ProcessedChannelMask(const Configuration& config) {
  // Bit c stands for channel c. If only channel 0 is active and its source is
  // TRIGGER_CHANNEL_FIRST + 2, the mask is 1 | 4 = 5. The trigger source of an inactive source
  // channel is not followed further.
  uint32_t mask = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!config.Active[c]) continue;
    mask |= 1u << c;
    int source = config.TriggerSource[c];
    if (source >= TRIGGER_CHANNEL_FIRST && source < TRIGGER_CHANNEL_FIRST + CHANNEL_COUNT)
      mask |= 1u << (source - TRIGGER_CHANNEL_FIRST);
  }
  return mask;
}

bool IsValidGateSource(int32_t source) { return source >= 0 && source < TRIGGER_SOURCE_COUNT; }

}  // namespace

int CheckProcessingSettings(const Configuration& config, char* message, int messageSize) {
  if (message && messageSize > 0) message[0] = 0;
  if (config.FftLength < FFT_MIN_LENGTH || config.FftLength > FFT_MAX_LENGTH || !IsPowerOfTwo(config.FftLength))
    return Refuse(message, messageSize, "The FFT size %d is not a power of two from %d to %d.", config.FftLength,
                  FFT_MIN_LENGTH, FFT_MAX_LENGTH);
  if (config.Overlap != 1 && config.Overlap != 2 && config.Overlap != 4 && config.Overlap != 8)
    return Refuse(message, messageSize, "The overlap code %d is not one of 1, 2, 4 or 8.", config.Overlap);
  if (config.Enlarge < 1)
    return Refuse(message, messageSize, "The vertical enlargement %d of the display is below 1.", config.Enlarge);
  // The gates come from the global trigger settings, not from config. The message names the first
  // gate's source if that is the unknown one, otherwise the second's.
  if (!IsValidGateSource(gTriggerLogicSettings.triggerand) || !IsValidGateSource(gTriggerLogicSettings.triggerand2))
    return Refuse(message, messageSize, "A trigger AND gate has the unknown trigger source %d.",
                  IsValidGateSource(gTriggerLogicSettings.triggerand) ? gTriggerLogicSettings.triggerand2
                                                                      : gTriggerLogicSettings.triggerand);

  uint32_t mask = ProcessedChannelMask(config);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // Settings of channels outside the mask are not tested, so leftovers there cannot block a
    // start.
    if (!(mask & (1u << c))) continue;
    int slot = config.DeviceSlot[c];
    // Must come before the sample rate test, which uses slot as an index.
    if (slot >= SLOT_COUNT)
      return Refuse(message, messageSize, "Channel %d has no input device (device slot %d).", c + 1, slot);
    if (config.SampleRate[slot] <= 0)
      return Refuse(message, messageSize, "Channel %d: the sample rate %d of device slot %d is not above 0.", c + 1,
                    config.SampleRate[slot], slot);
    if (config.TriggerSource[c] >= TRIGGER_SOURCE_COUNT)
      return Refuse(message, messageSize, "Channel %d has the unknown trigger source %d.", c + 1,
                    config.TriggerSource[c]);
  }
  return 1;
}

// device counts from 0, while the messages count devices from 1.
int CheckDeviceProcessingValues(int device, const Configuration& config, char* message, int messageSize) {
  if (message && messageSize > 0) message[0] = 0;
  if (device < 0 || device >= DEVICE_STATE_COUNT)
    return Refuse(message, messageSize, "Input device %d does not exist.", device + 1);
  const DeviceState& d = gDeviceStates[device];
  int n = device + 1;
  if (d.BytesPerSample < 1 || d.BytesPerSample > 4)
    return Refuse(message, messageSize, "Input device %d: %d bytes per sample cannot be analysed.", n,
                  d.BytesPerSample);
  if (d.ChannelCount < 1)
    return Refuse(message, messageSize, "Input device %d delivers no channels (%d).", n, d.ChannelCount);
  // Bounds the loop below, which reads that many entries of ChannelList.
  if (d.AssignedCount < 1 || d.AssignedCount > CHANNEL_COUNT)
    return Refuse(message, messageSize, "Input device %d serves %d channels; 1 to %d are possible.", n,
                  d.AssignedCount, CHANNEL_COUNT);
  for (int k = 0; k < d.AssignedCount; ++k) {
    int c = d.ChannelList[k];
    if (c >= CHANNEL_COUNT)
      return Refuse(message, messageSize, "Input device %d lists the unknown channel %d.", n, c + 1);
    // A negative result means the channel's input has no place in the device's frames; the device
    // type then only selects the wording.
    if (DeviceFrameChannel(d, k, config) >= 0) continue;
    if (d.DeviceType == NI_DAQMX)
      return Refuse(message, messageSize, "Channel %d reads input ai%d, which the task of input device %d does not hold.",
                    c + 1, config.DeviceChannel[c], n);
    return Refuse(message, messageSize, "Channel %d uses input %d of device %d, which has %d inputs.", c + 1,
                  config.DeviceChannel[c] + 1, n, d.ChannelCount);
  }
  // A frame is one sample of every input: 2 bytes and 4 inputs make 8. A step of 4096 bytes holds
  // 512 frames, while 4100 leaves 4 bytes over and is refused. Both factors were found to be at
  // least 1, so the remainder has no zero divisor.
  int64_t frameBytes = static_cast<int64_t>(d.BytesPerSample) * d.ChannelCount;
  if (d.StepBytes <= 0 || d.StepBytes % frameBytes != 0)
    return Refuse(message, messageSize, "Input device %d: the step of %d bytes is not a whole number of frames.", n,
                  d.StepBytes);
  if (d.BufferBytes <= 0)
    return Refuse(message, messageSize, "Input device %d has a block size of %d bytes.", n, d.BufferBytes);
  // RingEnd lies one past the last byte, so the pointer difference must equal RingBytes. Whole
  // frames in the ring keep a frame from being split where it wraps.
  if (!d.RingStart || d.RingEnd <= d.RingStart || d.RingEnd - d.RingStart != d.RingBytes ||
      d.RingBytes % frameBytes != 0)
    return Refuse(message, messageSize, "Input device %d: its ring of %d bytes is not a whole number of frames.", n,
                  d.RingBytes);
  // Written as a negation so that NaN is refused along with zero and negative times.
  if (!(d.AvailableTimeMs > 0.0f))
    return Refuse(message, messageSize, "Input device %d: a display step lasts no time (sample rate 0?).", n);
  return 1;
}
