/*
 * Groups the shown channels into one device record per configuration slot, sizes the buffers of
 * each record and converts the channel settings from seconds, hertz and levels into steps, rows,
 * samples and bytes. MarkTriggerSourceChannels belongs first, because its flags decide which
 * channels are shown. SetUpDevices then groups, sorts if decimation is on, and sizes, stopping at
 * the first error code. SetChannelRunValues comes after it, as it reads sample width and channel
 * count from the record a channel points at. Results go to gDeviceStates and gChannelStates, and
 * some are written back to gConfig.
 */
#include "ui/device_grouping.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/labels.h"
#include "engine/device_state.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "engine/wav_recording.h"
#include "playback/playback_services.h"
#include "settings/settings_blocks.h"

const char DECIMATED_FIRST_MESSAGE[] =
    "The underlying physical input device of the decimated device must be used by at least one "
    "channel!";
const char RING_TOO_LARGE_MESSAGE[] =
    "The ring buffer of an input device would exceed 2 GB. Shorten the pre-trigger time or the "
    "buffers of the device.";


namespace {

constexpr int64_t BYTE_COUNT_LIMIT = 2147483647;

// Truncation towards zero that saturates instead of leaving the int range (NaN gives 0).
int32_t TruncateToInt32(double value) {
  // Only NaN differs from itself. The range tests come before the cast because converting a double
  // outside the int range is undefined: 3e9 becomes 2147483647.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int64_t TruncateToInt64(double value) {
  if (!(value == value)) return 0;
  // 9.2e18 lies just below 2^63 (about 9.223e18), which keeps the cast in range; INT64_MAX itself
  // has no exact double.
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Placeholder slots (252..255) are resolved by the configuration dialog; until then the
// channel reads slot 0 instead of reading past the slot arrays.
int SlotOf(int channel) {
  uint8_t slot = gConfig.DeviceSlot[channel];
  return slot < SLOT_COUNT ? slot : 0;
}

// Sound cards and types 8 to 13 count the format from one byte: 1 gives 2 bytes, 2 gives 3. For
// the others formats 0 to 3 give 2 bytes, 4 gives 3 and 5 gives 4.
int BytesPerSampleOfType(uint8_t type, uint8_t sampleFormat) {
  if (type == SOUND_CARD || (type >= 8 && type <= 13)) return sampleFormat + 1;
  return sampleFormat < 4 ? 2 : sampleFormat - 1;
}

// Rate, width and channels of a file source after its output type (the player devices).
void ReadFileSourceFormat(const DeviceGroupingServices* services, DeviceState& device, int slot) {
  int32_t rate = 0, bytes = 0, channels = 0;
  int readable = services && services->ReadWavFormat &&
                 services->ReadWavFormat(services->Context, gConfig.WavSourcePath[slot], &rate, &bytes,
                                         &channels);
  // A header with no channels or an odd width would give a zero step and an endless sizing.
  if (!readable || rate <= 0 || bytes < 1 || bytes > 4 || channels < 1) {
    // A substitute format, one channel of 16 bits at a fixed rate, so that the sizing still has
    // usable figures.
    device.ChannelCount = 1;
    device.BytesPerSample = 2;
    gConfig.SampleRate[slot] = UNREADABLE_SOURCE_RATE;
    return;
  }
  // Playback takes its output settings from its own slot, but the rate found is stored in the
  // channel's slot below.
  int outSlot = device.DeviceType == PLAYBACK ? PLAYBACK_SLOT : slot;
  switch (gConfig.OutType[outSlot]) {
    case 14:
    case 15:
      channels = 1;
      if (gConfig.OutOversampleRate[outSlot] > 0) rate = gConfig.OutOversampleRate[outSlot];
      break;
    // Types 16 to 18 override the file's format. All three come to the same load: 2 x 1000000, 1 x
    // 2000000 and 4 x 500000 are each 2000000 samples per second.
    case 16: channels = 2, bytes = 2, rate = 1000000; break;
    case 17: channels = 1, bytes = 2, rate = 2000000; break;
    case 18: channels = 4, bytes = 2, rate = 500000; break;
    default: break;
  }
  device.ChannelCount = channels;
  device.BytesPerSample = static_cast<uint8_t>(bytes);
  // Written back because SizeDevices and the channel run values take the rate from gConfig, not
  // from the record.
  gConfig.SampleRate[slot] = rate;
}

// Forms record n for the channel; false when a file source got no file.
bool FormDeviceRecord(int n, int channel, const DeviceGroupingServices* services) {
  DeviceState& device = gDeviceStates[n];
  int slot = SlotOf(channel);
  device.ConfigSlot = static_cast<uint8_t>(slot);
  device.DeviceType = gConfig.DeviceType[channel];
  device.SampleFormat = gConfig.SampleFormat[slot];
  device.OutFormat = gConfig.OutFormat[slot];
  uint8_t type = device.DeviceType;
  if (type == WAV_FILE || type == WAV_FILE_FOLDER) {
    if (gConfig.WavSourcePath[slot][0] == 0) {
      // The user is asked only when the slot has no path yet, and the choice goes straight into
      // gConfig. Without a chooser an empty path fails the grouping.
      if (!services || !services->ChooseWavFile ||
          !services->ChooseWavFile(services->Context, gConfig.WavSourcePath[slot], PATH_TEXT_SIZE))
        return false;
    }
  } else if (type == PLAYBACK) {
    snprintf(gConfig.WavSourcePath[slot], PATH_TEXT_SIZE, "%s", gPlayFilePath);
  } else {
    // File sources get their sample width from ReadFileSourceFormat instead.
    device.BytesPerSample = static_cast<uint8_t>(BytesPerSampleOfType(type, device.SampleFormat));
  }
  if (IsFileSource(type)) ReadFileSourceFormat(services, device, slot);

  device.DeviceId = gConfig.DeviceNumber[channel];
  device.Differential = gConfig.Differential[slot];
  device.HighPassOn = gConfig.HighPass[slot];
  device.CustomFilterOn = gConfig.CustomFilter[slot];
  snprintf(device.CustomFilterFile, CUSTOM_FILTER_FILE_SIZE, "%s", gConfig.CustomFilterFile[slot]);
  device.FirTaps = gConfig.FirTaps[slot];
  // Gain 1 leaves the level unchanged when the custom filter is off.
  device.FilterGain = gConfig.CustomFilter[slot] ? static_cast<float>(gConfig.FirGain[slot]) : 1.0f;
  device.FilterMask = gConfig.FilterChannelMask[slot];
  device.ChannelList[0] = static_cast<uint8_t>(channel);
  device.AssignedCount = 1;
  return true;
}

// The index is kept in two places, the configuration and the channel state, which must agree.
void PointChannelAt(int channel, int device) {
  gConfig.RuntimeDevice[channel] = static_cast<uint8_t>(device);
  gChannelStates[channel].DeviceIndex = static_cast<uint8_t>(device);
}

// Counts the channels to be read from the device, which can be more than those assigned. It relies
// on AssignedCount and ChannelList being complete, so it runs after the grouping.
int ChannelCountOfRecord(int index) {
  DeviceState& device = gDeviceStates[index];
  int count = device.AssignedCount;
  switch (device.DeviceType) {
    case SOUND_CARD: {
      // Channels are taken from 0 up to the highest used: device channels 0 and 3 give 4.
      int highest = 0;
      for (int i = 0; i < count; ++i)
        if (gConfig.DeviceChannel[device.ChannelList[i]] > highest)
          highest = gConfig.DeviceChannel[device.ChannelList[i]];
      return highest + 1;
    }
    case 1: {
      // Here the range starts at the lowest channel used: 2 and 5 give 4 channels, with
      // FirstDeviceChannel 2.
      int highest = 0, lowest = 255;
      for (int i = 0; i < count; ++i) {
        int ch = gConfig.DeviceChannel[device.ChannelList[i]];
        if (ch > highest) highest = ch;
        if (ch < lowest) lowest = ch;
      }
      device.FirstDeviceChannel = lowest;
      return highest - lowest + 1;
    }
    case 3:
    case NI_DAQMX: {
      uint32_t seen = 0;
      // One bit per device channel, so two channels on the same input count once: 2, 2 and 5 give
      // 2. The mask keeps the shift below 32.
      for (int i = 0; i < count; ++i) seen |= 1u << (gConfig.DeviceChannel[device.ChannelList[i]] & 31);
      int distinct = 0;
      for (; seen; seen &= seen - 1) ++distinct;
      return distinct;
    }
    case 5: return count;
    // Keeps the count already in the record, which for file sources came from the file or its
    // output type.
    default: return device.ChannelCount;
  }
}

}  // namespace

// An inactive channel that an active one triggers on still needs a device to deliver its signal.
bool IsChannelShown(int channel) {
  return gConfig.Active[channel] || gChannelStates[channel].UsedAsTriggerSource;
}

void MarkTriggerSourceChannels() {
  for (ChannelState& state : gChannelStates) state.UsedAsTriggerSource = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    int source = gConfig.TriggerSource[c];
    if (!gConfig.Active[c] || source < TRIGGER_CHANNEL_FIRST || source > CHANNEL_COUNT) continue;
    // Trigger sources count channels from 1. If channel 1 is active and has source 3, channel 3 is
    // marked, but only while it is not active itself.
    if (!gConfig.Active[source - 1]) gChannelStates[source - 1].UsedAsTriggerSource = 1;
  }
}

int GroupChannelsIntoDevices(const DeviceGroupingServices* services) {
  gDeviceCount = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!IsChannelShown(c)) continue;
    int slot = SlotOf(c);
    int match = -1;
    // The slot alone decides which channels share a device.
    for (int i = 0; i < gDeviceCount && match < 0; ++i)
      if (gDeviceStates[i].ConfigSlot == slot) match = i;
    if (match >= 0) {
      DeviceState& device = gDeviceStates[match];
      // Continues the list whose first entry and count of 1 FormDeviceRecord wrote.
      device.ChannelList[device.AssignedCount++] = static_cast<uint8_t>(c);
      PointChannelAt(c, match);
      continue;
    }
    int n = gDeviceCount;
    if (!FormDeviceRecord(n, c, services)) {
      // The count leaves out the failed record; those formed before it stay.
      gInputDeviceCount = gDeviceCount;
      return DEVICES_FILE_NOT_CHOSEN;
    }
    PointChannelAt(c, n);
    // Raised only once the record is complete.
    ++gDeviceCount;
  }
  gInputDeviceCount = gDeviceCount;
  return DEVICES_READY;
}

// Slot order matters with decimation, because SizeDevices takes the record just before a decimated
// one as its physical device. Sorting moves records, so the channel indices must be set anew
// afterwards.
void SortDevicesBySlot() {
  for (int i = 0; i < gDeviceCount; ++i)
    for (int j = i + 1; j < gDeviceCount; ++j)
      if (gDeviceStates[i].ConfigSlot > gDeviceStates[j].ConfigSlot) {
        DeviceState swap = gDeviceStates[i];
        gDeviceStates[i] = gDeviceStates[j];
        gDeviceStates[j] = swap;
      }
  // Every shown channel, also one shown only as a trigger source, follows its record.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!IsChannelShown(c)) continue;
    for (int i = 0; i < gDeviceCount; ++i)
      if (gDeviceStates[i].ConfigSlot == SlotOf(c)) PointChannelAt(c, i);
  }
}

// The ring must reach back far enough for the longest pre-trigger or monitoring delay. One value
// serves all devices: a pre-trigger of 0.5 s and a delay of 2 s give 2 s.
double FindLongestLeadIn() {
  double longest = 0.0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    if (gConfig.Pretrigger[c] > longest) longest = gConfig.Pretrigger[c];
    const MonitorEntry& monitor = gMonitorSettings.Channel[c];
    if (monitor.Mode != 0 && monitor.Delay > longest) longest = monitor.Delay;
  }
  return longest;
}

DeviceSizes ComputeDeviceSizes(int32_t rate, int fftLength, int overlap, int bytesPerSample,
                               int channelCount, float bufferLength, int bufferCount,
                               bool playback, double leadInSeconds) {
  // Example: 48000 Hz, FFT 1024, overlap 4, 2 bytes, one channel, four buffers of 0.25 s, lead-in
  // 0.5 s. The step is 512 bytes and the target 24000, so doubling ends at 32768. The ring needs
  // 48000 x 2.5 x 2 = 240000 bytes and becomes 8 buffers, 262144 bytes.
  DeviceSizes sizes{};
  int64_t frameBytes = static_cast<int64_t>(bytesPerSample) * channelCount;
  // Zero overlap gives step 0, and the tests for a positive buffer size below then prevent endless
  // doubling and a division by zero.
  sizes.StepBytes = overlap > 0 ? fftLength * frameBytes / overlap : 0;
  sizes.BufferBytes = sizes.StepBytes;
  int64_t target = TruncateToInt64(static_cast<double>(rate) * bufferLength * bytesPerSample * channelCount);
  while (sizes.BufferBytes > 0 && sizes.BufferBytes < target) sizes.BufferBytes *= 2;
  sizes.RuntimeBufferSeconds = static_cast<float>(bufferCount) * bufferLength;
  // Playback gets at least half a second of buffering, however short its buffers are set.
  if (playback && sizes.RuntimeBufferSeconds < 0.5f) sizes.RuntimeBufferSeconds = 0.5f;
  int64_t raw = TruncateToInt64(static_cast<double>(rate) * (2.0 * sizes.RuntimeBufferSeconds + leadInSeconds)) *
                frameBytes;
  // Rounds down to whole buffers and adds one, so the ring is a multiple of the buffer size and
  // larger than the need.
  sizes.RingBytes = sizes.BufferBytes > 0 ? raw - raw % sizes.BufferBytes + sizes.BufferBytes : raw;
  return sizes;
}

int SizeDevices(double leadInSeconds) {
  for (int i = 0; i < gDeviceCount; ++i) {
    DeviceState& device = gDeviceStates[i];
    if (device.DeviceType == DEVICE_NONE) break;
    int slot = device.ConfigSlot < SLOT_COUNT ? device.ConfigSlot : 0;
    int32_t rate = gConfig.SampleRate[slot];
    device.Decimated = 0;
    device.HeaderCount = gConfig.BufferCount[slot];
    // Time between two FFT steps in milliseconds: at 48000 Hz, FFT 1024 and overlap 4 it is 256
    // samples, about 5.33 ms.
    float step = 1000.0f / static_cast<float>(rate) *
                 (static_cast<float>(gConfig.FftLength) / static_cast<float>(gConfig.Overlap));
    device.AvailableTimeMs = step;
    device.StepTimeMs = 8.0f * step;
    if (device.DeviceType == DECIMATED) {
      // A decimated device draws on the record before it, so it cannot be first. That record was
      // sized in the previous pass, which makes its channel count ready to copy.
      if (i == 0) return DEVICES_DECIMATED_FIRST;
      gDeviceStates[i - 1].Decimated = 1;
      device.ChannelCount = gDeviceStates[i - 1].ChannelCount;
    } else {
      device.ChannelCount = ChannelCountOfRecord(i);
    }
    switch (device.DeviceType) {
      case SOUND_CARD: case 1: case 3: case NI_DAQMX: case 5: device.SourceFile = nullptr; break;
      default: break;
    }
    DeviceSizes sizes = ComputeDeviceSizes(rate, gConfig.FftLength, gConfig.Overlap, device.BytesPerSample,
                                           device.ChannelCount, gConfig.BufferLength[slot],
                                           device.HeaderCount, device.DeviceType == PLAYBACK, leadInSeconds);
    // Compared while still 64 bits wide; the narrowing to int32 below would otherwise wrap.
    // Records before the failing one keep their new sizes.
    if (sizes.BufferBytes > BYTE_COUNT_LIMIT || sizes.RingBytes > BYTE_COUNT_LIMIT) return DEVICES_RING_TOO_LARGE;
    device.StepBytes = static_cast<int32_t>(sizes.StepBytes);
    device.BufferBytes = static_cast<int32_t>(sizes.BufferBytes);
    device.RingBytes = static_cast<int32_t>(sizes.RingBytes);
    gConfig.RuntimeBufferValue[slot] = sizes.RuntimeBufferSeconds;
  }
  return DEVICES_READY;
}

int SetUpDevices(const DeviceGroupingServices* services) {
  // Clears the counts of all records, also those beyond the number formed this time.
  for (DeviceState& device : gDeviceStates) device.AssignedCount = 0;
  int result = GroupChannelsIntoDevices(services);
  if (result != DEVICES_READY) return result;
  if (gEnableDecimation) SortDevicesBySlot();
  return SizeDevices(FindLongestLeadIn());
}

MaxFileLength ComputeMaxFileLength(int32_t rate, float minutes, int bytesPerSample,
                                   int channelCount, bool multichannelFile) {
  // Example: 250000 Hz, 2 bytes, one channel. The limit is 1073741823 samples; 10 minutes need
  // 150000000 and stay. 120 minutes would need 1800000000, so the length is cut to 71 whole
  // minutes, 1065000000 samples.
  MaxFileLength result{0, minutes, false};
  if (bytesPerSample < 1) bytesPerSample = 1;
  int64_t channels = multichannelFile && channelCount > 1 ? channelCount : 1;
  // Whole frames of every channel in the file, data below 2 GB.
  int64_t limit = BYTE_COUNT_LIMIT / bytesPerSample;
  // Rounded down to a multiple of the channel count, so that the last frame is complete: with 4
  // channels 1073741823 becomes 1073741820.
  int64_t frameLimit = limit / channels * channels;
  // Without a rate no time can be converted, and the division further down would fail, so the size
  // limit alone applies.
  if (rate <= 0) {
    result.Samples = static_cast<int32_t>(frameLimit);
    return result;
  }
  double asked = static_cast<double>(rate) * minutes * 60.0 * static_cast<double>(channels);
  double usedMinutes = minutes;
  if (asked > static_cast<double>(limit)) {
    int64_t cut = limit / rate / 60 / channels;
    usedMinutes = static_cast<double>(cut);
    // Below one whole minute the limit itself is the length; the setting stays as it was.
    if (cut >= 1) {
      result.Minutes = static_cast<float>(cut);
      result.Cut = true;
    }
  }
  int64_t samples = TruncateToInt64(static_cast<double>(rate) * usedMinutes * 60.0) * channels;
  // Also covers a length of 0 minutes, which results when not even one whole minute fits.
  if (samples <= 0 || samples > frameLimit) samples = frameLimit;
  result.Samples = static_cast<int32_t>(samples);
  return result;
}

namespace {

void SetMaxFileSamples(int channel, int32_t rate, const DeviceState& device) {
  // Points at the setting in force, the channel's own or the common one, so that a cut is written
  // back to where the value came from.
  float* setting = gEnableFileSizeCh ? &gMaxFileSize.channelMinutes[channel] : &gMaxFileSize.minutes;
  // 0 means the default length, also for a channel's own value (else every block would split).
  float minutes = *setting == 0.0f ? 10.0f : *setting;
  MaxFileLength length =
      ComputeMaxFileLength(rate, minutes, device.BytesPerSample, device.ChannelCount, gMultichannelFile != 0);
  if (length.Cut) *setting = length.Minutes;
  gChannelStates[channel].MaxFileSamples = length.Samples;
}

void ClearCallState(ChannelState& state) {
  state.RunSteps1 = state.RunSteps2 = 0;
  state.HoldSteps1 = state.HoldSteps2 = 0;
  state.EventAge1 = state.EventAge2 = 0;
  state.LastPeakBin = state.LastSlope = 0;
  state.LevelHold = state.EntropyHold = state.RatioHold = 0;
  state.CallCount = state.CallMaxSteps = state.CallSumSteps = state.RecordingSteps = 0;
  state.CallSumSquares = 0.0;
  // Starts at a set value instead of 0, since no call could be shorter than a minimum of 0.
  state.CallMinSteps = MIN_CALL_STEPS_START;
}

int32_t AtLeast(int32_t value, int32_t minimum) { return value < minimum ? minimum : value; }

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

int32_t ComputeTriggerThreshold(int c) {
  const float level = gConfig.TriggerLevel[c];
  // In this mode the level counts in thousandths and from 10 on means full scale; otherwise it
  // counts in hundredths. A level of 1.5 gives 1500 or 150.
  if (gConfig.FreqRange[c] && gConfig.FloatFft)
    return level < 10.0f ? TruncateToInt32(level * 1000.0) : LEVEL_FULL_SCALE;
  return TruncateToInt32(level * 100.0);
}

namespace {

void SetOneChannelRunValues(int c, bool fullSetUp) {
  ChannelState& state = gChannelStates[c];
  int slot = SlotOf(c);
  const DeviceState& device = gDeviceStates[state.DeviceIndex < DEVICE_STATE_COUNT ? state.DeviceIndex : 0];
  double rate = gConfig.SampleRate[slot];
  double n = gConfig.FftLength;
  double e = gConfig.Enlarge;
  double o = gConfig.Overlap;
  // Hertz to spectrum rows: 20000 Hz at 250000 Hz, FFT 512 and Enlarge 1 is 40.96, so row 40. A
  // rate of 0 yields infinity or NaN, which the truncation turns into a limit or 0.
  auto rows = [&](double hertz) { return TruncateToInt32(hertz * e * n / rate); };
  // Seconds to FFT steps: 0.01 s at 250000 Hz, overlap 2 and FFT 512 is 9.77, so 9 steps.
  auto steps = [&](double seconds) { return TruncateToInt32(seconds * rate * o / n); };
  const MonitorEntry& monitor = gMonitorSettings.Channel[c];

  state.MonitorCentreRow = rows(monitor.CenterFrequency);
  state.MonitorBandRows = rows(monitor.Bandwidth * 1000.0);
  if (fullSetUp) gEnvelopeSmoothing = gConfig.MeterMode ? 10.0 / rate : 0.0;
  int32_t halfBins = gConfig.FftLength / 2;
  state.LowerBin = Clamp(rows(gConfig.TriggerFreqLow[c]), 0, gConfig.Enlarge * halfBins);
  // The upper limit stays two bins below half the FFT: 254 for FFT 512 and Enlarge 1.
  state.UpperBin = Clamp(rows(gConfig.TriggerFreqHigh[c]), 0, gConfig.Enlarge * (halfBins - 2));
  // Limits entered the wrong way round are exchanged, so LowerBin is not above UpperBin
  // afterwards.
  if (state.LowerBin > state.UpperBin) {
    int32_t swap = state.LowerBin;
    state.LowerBin = state.UpperBin;
    state.UpperBin = swap;
  }
  state.TriggerThreshold = ComputeTriggerThreshold(c);

  // The minimum keeps short or zero times from giving fewer than 3 steps; the total duration
  // further down has no such floor.
  state.WtMinDurSteps = AtLeast(steps(gConfig.WtMinDur[c]), 3);
  state.WtMinDur2Steps = AtLeast(steps(gConfig.WtMinDur2[c]), 3);
  state.WtMaxDurSteps = AtLeast(steps(gConfig.WtMaxDur[c]), 3);
  state.WtMaxDur2Steps = AtLeast(steps(gConfig.WtMaxDur2[c]), 3);
  state.WtHoldSteps = AtLeast(steps(gConfig.WtHoldTime[c]), 2);
  state.WtMinDurTotalSteps = steps(gConfig.WtMinDurTotal[c]);
  ClearCallState(state);
  // Counted in plain FFT bins, without the Enlarge factor that the rows above include.
  state.RatioCornerBin = TruncateToInt32(gConfig.HiLowRatioFc[c] * n / rate);
  state.WindThreshold = TruncateToInt32(gConfig.RwLevel[c] * 100.0);
  // The coefficient is the step time divided by the time constant: FFT 512, overlap 2 and 250000
  // Hz make 1.024 ms, so 1 s gives 0.001024. A zero divisor gives 0 instead.
  double windDivisor = rate * gConfig.RwTimeConstant[c] * o;
  state.WindCoefficient = windDivisor != 0.0 ? n / windDivisor : 0.0;
  state.WindDuty = 0.0;
  state.WindRainBlock = 0;
  // Only a full set-up resets these; a re-layout during monitoring must not lose an open recording
  // or its hold time.
  if (fullSetUp) {
    state.HoldCountdown = 0;
    state.RecordingOpen = 0;
    state.LevelEnvelope = 0.0;
    // Labels belong to the recording; a re-layout keeps those of an open one.
    FreeChannelLabels(c);
  }
  state.ManualTrigger = 0;
  int32_t holdSamples = TruncateToInt32(rate * gConfig.HoldTime[c]);
  int32_t bufferSamples = TruncateToInt32(rate * gConfig.BufferLength[slot]);
  // The hold lasts at least one buffer: at 48000 Hz, 0.125 s of hold is 6000 samples, but a 0.25 s
  // buffer raises it to 12000.
  state.HoldReload = holdSamples > bufferSamples ? holdSamples : bufferSamples;

  int source = gConfig.TriggerSource[c];
  if (source == TRIGGER_PERMANENT || source == TRIGGER_PERMANENT_LIMITED) {
    // Permanent recording gets no pre-trigger.
    state.PreTriggerBytes = 0;
  } else {
    // Truncated to whole frames before the multiplication, so the offset falls on a frame
    // boundary: 0.5 s at 250000 Hz with 2 bytes and 2 channels is 500000 bytes.
    int64_t bytes = static_cast<int64_t>(TruncateToInt32(rate * gConfig.Pretrigger[c])) * device.BytesPerSample *
                    device.ChannelCount;
    state.PreTriggerBytes = bytes > 2147483647 ? 2147483647 : static_cast<int32_t>(bytes);
  }
  bool ownOrChannel = source <= CHANNEL_COUNT;
  // The minimum duration is extended by hold time and pre-trigger, as both are part of the file
  // length. Sources above the channel numbers get no minimum.
  state.MinFileSamples = ownOrChannel ? TruncateToInt32((static_cast<double>(gConfig.HoldTime[c]) +
                                                         gConfig.MinDuration[c] + gConfig.Pretrigger[c]) *
                                                        rate)
                                      : 0;
  state.MinSyllableSamples = ownOrChannel ? TruncateToInt32(rate * gConfig.MinSyllable[c]) : 0;
  state.HitSamples = 0;
  state.MaxHitSamples = 0;
  SetMaxFileSamples(c, gConfig.SampleRate[slot], device);

  // The two options exclude each other and WtBcf wins; the change is made in gConfig itself.
  if (gConfig.WhistleTracking[c] && gConfig.WtBcf[c]) gConfig.WhistleTracking[c] = 0;
  if (gUsvMonitoring) {
    gConfig.WtBcf[c] = 0;
    gConfig.WhistleTracking[c] = 0;
    gConfig.HiLowRatioEnable[c] = 0;
    gConfig.WtSlope[c] = 0;
  }
}

}  // namespace

void SetChannelRunValues(bool fullSetUp) {
  // Notes counts channels from 1, and 0 means none. With Notes 1 and channels 1 and 2 shown, the
  // note channel is index 0 and the target index 1, the first shown channel that is not the note
  // channel. The target stays -1 when there is none.
  gNoteChannel = gConfig.Notes ? gConfig.Notes - 1 : NO_NOTE_CHANNEL;
  gNoteTargetChannel = -1;
  for (int c = 0; c < CHANNEL_COUNT && gNoteTargetChannel < 0; ++c)
    if (IsChannelShown(c) && c + 1 != gConfig.Notes) gNoteTargetChannel = c;
  gNoteNumber = 1;
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (IsChannelShown(c)) SetOneChannelRunValues(c, fullSetUp);
}

void SetTimeProgramBits() {
  auto bitOf = [](int source) -> uint32_t {
    // The eight time programs map to bits 0 to 7, so the third one gives 4; other sources give 0.
    int first = TRIGGER_TIME_PROGRAM_FIRST;
    return source >= first && source < first + 8 ? 1u << (source - first) : 0u;
  };
  uint32_t bits = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c]) bits |= bitOf(gConfig.TriggerSource[c]);
  // The two additional trigger conditions can refer to a time program as well, whatever the
  // channels use.
  bits |= bitOf(gTriggerLogicSettings.triggerand);
  bits |= bitOf(gTriggerLogicSettings.triggerand2);
  gTimeProgramBits = bits;
}

// Both tables depend on the FFT length and the second also on the window type, so they must be
// rebuilt when either setting changes.
void BuildAnalysisTables() {
  BuildSineTable(gFftTwiddles, gConfig.FftLength);
  BuildFftWindowTable(gConfig.FftLength, 1, gConfig.WindowType);
}
