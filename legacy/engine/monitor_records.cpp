/*
 * Derives the tables of a monitoring run from gConfig: which channels take part, one device record
 * per slot with its layout and buffer sizes, and each channel's thresholds in bins, frames and
 * bytes. The steps build on each other: trigger sources are marked first, device records pick up
 * the marked channels and set DeviceRow, and channel records then read rate and frame size through
 * it. The small queries at the end read the finished records. WAV-file inputs also write their
 * rate back into gConfig, where later steps find it.
 */
#include "legacy/engine/monitor_records.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "legacy/drivers/sample_formats.h"
#include "legacy/engine/ines_fft.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/recording_chunks.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/engine/wav_format.h"
#include "legacy/settings/configuration.h"

namespace {

// What a WAV-file slot whose file cannot be read delivers.
constexpr int32_t UNREADABLE_FILE_RATE = 22050;
constexpr int UNREADABLE_FILE_BYTES = 2;
constexpr int UNREADABLE_FILE_CHANNELS = 1;
constexpr float STEP_TIME_FRAMES = 8;  // the first step time guess, in FFT frames

// For inactive channels the answer is right only after MarkTriggerSourceChannels has run for the
// current configuration.
bool IsChannelInRun(int channel) {
  return gConfig.Active[channel] || gChannels[channel].UsedAsTriggerSource;
}

// The remainder folds a slot number of SLOT_COUNT or more back into the per-slot tables.
int SlotOf(int channel) { return gConfig.DeviceSlot[channel] % SLOT_COUNT; }

// The channel a level or marker source code reads, -1 for other codes.
int SourceChannel(int code, int channel) {
  if (code == TRIGGER_OWN_LEVEL || code == TRIGGER_OWN_MARKER) return channel;
  if (code >= TRIGGER_LEVEL_FIRST && code < TRIGGER_LEVEL_FIRST + CHANNEL_COUNT) return code - TRIGGER_LEVEL_FIRST;
  if (code >= TRIGGER_MARKER_FIRST && code < TRIGGER_MARKER_FIRST + CHANNEL_COUNT) return code - TRIGGER_MARKER_FIRST;
  return -1;
}

// More than a query for WAV files: it stores the file's rate in gConfig.SampleRate and its channel
// count in the record. GetDeviceChannelRate and SetChannelLayout rely on both, so this has to run
// before them.
int BytesPerSampleOfSlot(int channel, DeviceState* record) {
  const int slot = SlotOf(channel);
  switch (record->DeviceType) {
    case INES_BOARD:
      return InesBytesPerSample(gConfig.SampleFormat[slot]);
    case WAV_FILE: {
      int32_t rate = 0, bytes = 0, channels = 0;
      // On failure all three values are replaced together, so a partly filled result is never
      // used.
      if (!ReadWavFormatInfo(gConfig.WavSourcePath[slot], &rate, &bytes, &channels)) {
        rate = UNREADABLE_FILE_RATE;
        bytes = UNREADABLE_FILE_BYTES;
        channels = UNREADABLE_FILE_CHANNELS;
      }
      gConfig.SampleRate[slot] = rate;
      record->ChannelCount = channels;
      return bytes;
    }
    default: {
      // The format number plus one is the width in bytes, held within 1 to 4: format 1 gives 2
      // bytes, format 7 gives 4.
      const int bytes = gConfig.SampleFormat[slot] + 1;
      return bytes < 1 ? 1 : bytes > 4 ? 4 : bytes;
    }
  }
}

// Takes the next free record without a bounds test; BuildDeviceRecords checks gDeviceCount before
// the call.
DeviceState& NewDeviceRecord(int channel) {
  DeviceState& record = gDevices[gDeviceCount++];
  // The rings and headers stay with their record from run to run.
  void* ring = record.RingMemory;
  uint8_t* start = record.RingStart;
  int32_t ringBytes = record.RingBytes;
  void* headers[MAX_WAVE_HEADERS];
  void* headerMemory[MAX_WAVE_HEADERS];
  std::memcpy(headers, record.Headers, sizeof headers);
  std::memcpy(headerMemory, record.HeaderMemory, sizeof headerMemory);
  // Clears the counts and run values of the last run, AssignedCount among them. Without the copies
  // around it the pointers to the ring and header memory would be lost here.
  record = DeviceState{};
  record.RingMemory = ring;
  record.RingStart = start;
  record.RingBytes = ringBytes;
  std::memcpy(record.Headers, headers, sizeof headers);
  std::memcpy(record.HeaderMemory, headerMemory, sizeof headerMemory);

  const int slot = SlotOf(channel);
  record.ConfigSlot = static_cast<uint8_t>(slot);
  // Type and number come from the first channel found on the slot; later channels of the same slot
  // join this record without being compared.
  record.DeviceType = gConfig.DeviceType[channel];
  record.DeviceId = gConfig.DeviceNumber[channel];
  record.SampleFormat = gConfig.SampleFormat[slot];
  record.OutFormat = gConfig.OutFormat[slot];
  record.Differential = gConfig.Differential[slot];
  // Stands after the reset and after DeviceType: the call branches on the type and, for a WAV
  // file, sets ChannelCount, which the reset would wipe.
  record.BytesPerSample = static_cast<uint8_t>(BytesPerSampleOfSlot(channel, &record));
  return record;
}

// An INES board scans a closed range, so channels 2 and 5 give FirstChannel 2 and ChannelCount 4,
// with the two between them included. Other live inputs start at 0: highest channel 1 means two
// channels. A WAV file keeps the count from its header.
void SetChannelLayout(DeviceState& record) {
  int lowest = 255, highest = 0;
  for (int i = 0; i < record.AssignedCount; ++i) {
    const int channel = gConfig.DeviceChannel[record.ChannelList[i]];
    if (channel < lowest) lowest = channel;
    if (channel > highest) highest = channel;
  }
  record.FirstChannel = 0;
  if (record.DeviceType == INES_BOARD) {
    record.FirstChannel = lowest;
    record.ChannelCount = highest - lowest + 1;
  } else if (record.DeviceType != WAV_FILE) {
    record.ChannelCount = highest + 1;
  }
  if (record.ChannelCount < 1) record.ChannelCount = 1;
}

// The longest time the ring must hold before a trigger: pre-trigger or monitor delay.
double LongestLookBack() {
  double longest = 0;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!gConfig.Active[channel]) continue;
    if (gConfig.Pretrigger[channel] > longest) longest = gConfig.Pretrigger[channel];
    const MonitorSettings& monitor = gMonitorSettings[channel];
    if (monitor.Mode != 0 && monitor.Delay > longest) longest = monitor.Delay;
  }
  return longest;
}

// Needs the final ChannelCount, because the frame size and, for an INES board, the rate depend on
// it.
void SetBufferSizes(DeviceState& record) {
  const int slot = record.ConfigSlot;
  const int32_t rate = GetDeviceChannelRate(record);
  const int64_t frameBytes = static_cast<int64_t>(record.ChannelCount) * record.BytesPerSample;
  record.HeaderCount = gConfig.BufferCount[slot];
  if (record.HeaderCount < 1) record.HeaderCount = 1;
  if (record.HeaderCount > MAX_WAVE_HEADERS) record.HeaderCount = MAX_WAVE_HEADERS;
  record.FrameTimeMs = rate > 0 ? static_cast<float>(gConfig.FftLength) * 1000.0f / rate : 0.0f;
  record.StepTimeMs = STEP_TIME_FRAMES * record.FrameTimeMs;
  record.StepBytes = static_cast<int32_t>(frameBytes * gConfig.FftLength);

  // A whole number of analysis steps, doubled until it covers the slot's buffer length.
  const int64_t wanted = static_cast<int64_t>(static_cast<double>(rate) * gConfig.BufferLength[slot] * frameBytes);
  // Doubling keeps the buffer a multiple of StepBytes. With 512-point steps of 2-byte mono, 1024
  // bytes, and 0.5 s at 22050 Hz, 22050 bytes are wanted and the buffer becomes 32768. The size
  // limit in the loop ends the doubling for huge settings; 64-bit values leave room for the last
  // step.
  int64_t buffer = record.StepBytes > 0 ? record.StepBytes : 1;
  while (buffer < wanted && buffer <= MAX_RING_BYTES) buffer *= 2;

  // The ring: twice the queued time and the longest look back, in whole buffers; computed from
  // the loaded buffer settings, and always a buffer more than are queued besides the look back.
  gConfig.BufferedTime[slot] = static_cast<float>(gConfig.BufferCount[slot] * gConfig.BufferLength[slot]);
  const double lookBack = LongestLookBack();
  const int64_t lookBackBytes = static_cast<int64_t>(lookBack * rate) * frameBytes;
  int64_t ring = static_cast<int64_t>((2.0 * gConfig.BufferedTime[slot] + lookBack) * rate) * frameBytes;
  // Continuing with that buffer, 4 headers of 0.5 s and a look back of 1 s: 2 x 2 s + 1 s is
  // 220500 bytes, which takes 7 buffers. The lower limit is 4 + 1 + 2 = 7 as well, as 44100 bytes
  // of look back round up to 2 buffers. The ring gets 229376 bytes.
  int64_t buffers = ring / buffer + 1;
  const int64_t least = record.HeaderCount + 1 + (lookBackBytes + buffer - 1) / buffer;
  if (buffers < least) buffers = least;
  ring = buffer * buffers;
  if (buffer > MAX_RING_BYTES || ring > MAX_RING_BYTES) buffer = ring = 0;  // cannot be had
  // Both sizes are now 0 or at most MAX_RING_BYTES, so the casts to 32 bits lose nothing.
  record.BufferBytes = static_cast<int32_t>(buffer);
  record.RingBytes = static_cast<int32_t>(ring);
}

}  // namespace

// The order is fixed: each step reads what the one before it set. With keep set, device records
// and trigger source marks stay untouched, so a display change does not disturb the rings in use.
void BuildMonitorRecords(int keep) {
  if (!keep) {
    MarkTriggerSourceChannels();
    BuildDeviceRecords();
  }
  BuildChannelRecords(!keep);
  BuildSourceMasks();
  if (!keep) {
    BuildFftTwiddleTable(gConfig.FftLength);
    BuildFftWindowTable(gConfig.FftLength, 1, INES_HAMMING_WINDOW);
  }
}

void MarkTriggerSourceChannels() {
  for (ChannelState& state : gChannels) state.UsedAsTriggerSource = 0;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!gConfig.Active[channel]) continue;
    const int source = SourceChannel(gConfig.TriggerSource[channel], channel);
    // An active source already has its own place in the run, so a channel triggered by itself is
    // never marked.
    if (source >= 0 && !gConfig.Active[source]) gChannels[source].UsedAsTriggerSource = 1;
  }
}

// Works in two passes: the first hands out records and collects channels, the second needs the
// complete lists to work out layout and sizes.
void BuildDeviceRecords() {
  gDeviceCount = 0;
  int recordOfSlot[SLOT_COUNT];
  for (int& r : recordOfSlot) r = -1;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!IsChannelInRun(channel)) continue;
    const int slot = SlotOf(channel);
    if (recordOfSlot[slot] < 0) {
      // Input records stay below index PLAYBACK_DEVICE; a channel whose slot would need a further
      // one is passed over.
      if (gDeviceCount >= PLAYBACK_DEVICE) continue;
      recordOfSlot[slot] = gDeviceCount;
      NewDeviceRecord(channel);
    }
    DeviceState& record = gDevices[recordOfSlot[slot]];
    record.ChannelList[record.AssignedCount++] = static_cast<uint8_t>(channel);
    gChannels[channel].DeviceRow = static_cast<uint8_t>(recordOfSlot[slot]);
  }
  for (int device = 0; device < gDeviceCount; ++device) {
    // Active channels first: the first served channel decides for a multichannel file, and
    // one that only serves as a trigger source never records.
    DeviceState& record = gDevices[device];
    // Stable, so channel order survives within both groups: with 0 as a mere trigger source and 2
    // and 5 active, the list 0, 2, 5 becomes 2, 5, 0.
    std::stable_partition(record.ChannelList, record.ChannelList + record.AssignedCount,
                          [](uint8_t channel) { return gConfig.Active[channel] != 0; });
    SetChannelLayout(gDevices[device]);
    SetBufferSizes(gDevices[device]);
  }
}

// For an INES board the result depends on ChannelCount, so it holds only after SetChannelLayout: a
// quantised rate of 100000 over 4 scanned channels gives 25000. The division drops any remainder.
int32_t GetDeviceChannelRate(const DeviceState& device) {
  const int32_t rate = gConfig.SampleRate[device.ConfigSlot % SLOT_COUNT];
  if (device.DeviceType != INES_BOARD) return rate;
  return QuantizeSampleRate(rate) / (device.ChannelCount > 0 ? device.ChannelCount : 1);
}

void BuildChannelRecords(int restart) {
  const int n = gConfig.FftLength;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    ChannelState& state = gChannels[channel];
    // A mere display change skips this block, so a running hold, detection or recording carries
    // on.
    if (restart) {
      state.HoldCountdown = 0;
      state.DetectionRun = state.DetectionMax = 0;
      state.RecordingOpen = 0;
      state.PreTriggerBytes = 0;
    }
    // A channel that is skipped here, or has no positive rate below, keeps the derived values it
    // had.
    if (!IsChannelInRun(channel) || state.DeviceRow >= gDeviceCount) continue;
    const DeviceState& device = gDevices[state.DeviceRow];
    const int32_t rate = GetDeviceChannelRate(device);
    if (rate <= 0) continue;
    const int slot = SlotOf(channel);
    // Band edges in FFT bins: the display enlargement does not move them.
    int lower = static_cast<int>(gConfig.TriggerFreqLow[channel] / rate * n);
    int upper = static_cast<int>(gConfig.TriggerFreqHigh[channel] / rate * n);
    if (lower > n / 2) lower = n / 2;
    if (upper > n / 2 - 2) upper = n / 2 - 2;
    // With n = 512 the limits are 256 and 254, so a band lying wholly above half the rate arrives
    // as 256 and 254 and is turned into 254 and 256. The swap also sorts edges entered the wrong
    // way round.
    if (lower > upper) std::swap(lower, upper);
    state.LowerBin = lower;
    state.UpperBin = upper;
    const MonitorSettings& monitor = gMonitorSettings[channel];
    // Display rows, unlike the bins above, grow with Enlarge: a Centre of 5000 at rate 20000 with
    // n = 512 and Enlarge 2 gives row 256. Bandwidth is multiplied by 1000 to match the unit of
    // Centre.
    state.MonitorCenterRow = static_cast<int32_t>(static_cast<double>(monitor.Centre) / rate * n * gConfig.Enlarge);
    state.MonitorBandwidthRows =
        static_cast<int32_t>(monitor.Bandwidth * 1000.0 / rate * n * gConfig.Enlarge);
    state.LevelThreshold = static_cast<int32_t>(gConfig.TriggerLevel[channel] * 100);
    const int64_t hold = static_cast<int64_t>(static_cast<double>(rate) * gConfig.HoldTime[channel]);
    const int64_t buffer = static_cast<int64_t>(static_cast<double>(rate) * gConfig.BufferLength[slot]);
    // A hold time shorter than one configured buffer is raised to it: at rate 20000, a hold of
    // 0.25 s and a buffer of 0.5 s give 10000 frames, not 5000.
    state.HoldReload = hold > buffer ? hold : buffer;
    const bool ownDetection = gConfig.TriggerSource[channel] <= CHANNEL_COUNT;
    // Hold time and pre-trigger are added so that they do not count towards the wanted duration:
    // 0.5 s + 1 s + 0.25 s at rate 20000 requires 35000 samples. Trigger codes above CHANNEL_COUNT
    // set no minimum.
    state.MinFileSamples =
        ownDetection ? static_cast<int64_t>((static_cast<double>(gConfig.MinDuration[channel]) +
                                             gConfig.HoldTime[channel] + gConfig.Pretrigger[channel]) * rate)
                     : 0;
    state.MinDetectionSamples =
        ownDetection ? static_cast<int64_t>(static_cast<double>(rate) * gConfig.MinSyllable[channel]) : 0;
    const int fileChannels = GetRecordingFileChannels(channel);
    // Between two split checks a file may take the pre-trigger and two blocks.
    const int64_t preTrigger = static_cast<int64_t>(static_cast<double>(rate) * gConfig.Pretrigger[channel]) *
                               device.ChannelCount * device.BytesPerSample;
    state.MaxFileSamples = ComputeMaxFileSamples(rate, gMaxFileMinutes, fileChannels, device.BytesPerSample,
                                                 2 * static_cast<int64_t>(device.BufferBytes) + preTrigger);
    // Covers whole device frames with all their channels. It is set only at a start, so the length
    // stays the same for the run, and the cap makes it fit 32 bits.
    if (restart) state.PreTriggerBytes = static_cast<int32_t>(preTrigger < MAX_RING_BYTES ? preTrigger : MAX_RING_BYTES);
  }
  TriggerSourceEntry(TRIGGER_PERMANENT) = 1;
}

// Starts from zero, so sources dropped from the configuration disappear. Inactive channels are
// ignored, and the gate counts only when at least one channel is active.
void BuildSourceMasks() {
  gTimeProgramMask = 0;
  gDigitalInputsUsed = 0;
  const auto note = [](int code) {
    // Each time program has its own bit: the fourth code, FIRST + 3, sets bit 3, value 8.
    if (code >= TRIGGER_TIME_PROGRAM_FIRST && code < TRIGGER_TIME_PROGRAM_FIRST + 8)
      gTimeProgramMask |= 1u << (code - TRIGGER_TIME_PROGRAM_FIRST);
    if (code >= TRIGGER_DIO_FIRST && code < TRIGGER_DIO_FIRST + 8) gDigitalInputsUsed = 1;
  };
  bool anyActive = false;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    if (!gConfig.Active[channel]) continue;
    anyActive = true;
    note(gConfig.TriggerSource[channel]);
  }
  if (anyActive) note(gTriggerLogic.GateSource);
}

// The maxima are taken separately and may come from different devices, so the sum covers each of
// them. Rate 44100 with 2 bytes beside rate 22050 with 4 bytes and a look back of 1 s gives 44100
// x 4 = 176400 bytes plus the largest buffer. The look back includes monitor delays.
int64_t ComputeAnalysisBufferBytes() {
  int64_t highestRate = 0, widest = 0, largestBuffer = 0;
  for (int device = 0; device < gDeviceCount; ++device) {
    const DeviceState& record = gDevices[device];
    const int32_t rate = GetDeviceChannelRate(record);
    if (rate > highestRate) highestRate = rate;
    if (record.BytesPerSample > widest) widest = record.BytesPerSample;
    if (record.BufferBytes > largestBuffer) largestBuffer = record.BufferBytes;
  }
  return static_cast<int64_t>(highestRate * LongestLookBack()) * widest + largestBuffer;
}

uint64_t AddDeviceSampleCount(int device, uint32_t frames) {
  gDevices[device].SampleCount += frames;
  return gDevices[device].SampleCount;
}

// Inactive channels are left alone, including those that run only as trigger sources.
void SetActiveChannelsPaused(int paused) {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (gConfig.Active[channel]) gChannels[channel].Armed = paused ? 0 : 1;
}

// Only the low byte of a level entry counts as a detection; higher bits alone leave the result at
// 0.
void MergeChannelTriggerFlags() {
  int32_t any = 0;
  for (int code = TRIGGER_LEVEL_FIRST; code < TRIGGER_LEVEL_FIRST + CHANNEL_COUNT; ++code)
    if (TriggerSourceEntry(code) & 0xFF) any = 1;
  // Through the latch: with Toggle on, each new detection of any channel flips the recording.
  SetTriggerSourceState(TRIGGER_ANY_CHANNEL, any);
}

// The index counts from the first channel the device delivers: device channel 5 on a board scanned
// from 2 is sample 3 of the frame.
int GetChannelInterleaveIndex(int channel) {
  const DeviceState& device = gDevices[gChannels[channel].DeviceRow % DEVICE_RECORD_COUNT];
  int index = gConfig.DeviceChannel[channel] - device.FirstChannel;
  // A file with fewer channels than the channel asks for gives its last one.
  if (index >= device.ChannelCount) index = device.ChannelCount - 1;
  // Catches a channel below FirstChannel and a record whose ChannelCount is still 0, where the
  // step above gives -1.
  return index < 0 ? 0 : index;
}

int GetRecordingFileChannels(int channel) {
  const DeviceState& device = gDevices[gChannels[channel].DeviceRow % DEVICE_RECORD_COUNT];
  return gMultichannelFile ? device.ChannelCount : 1;
}

int CountAssignedChannels(const DeviceState& device) {
  return device.AssignedCount < CHANNEL_COUNT ? device.AssignedCount : CHANNEL_COUNT;
}

// The one deciding channel is ChannelList[0], an active one if the device has any. A device
// without channels gives 0.
int CountDecidingChannels(const DeviceState& device) {
  const int assigned = CountAssignedChannels(device);
  return gMultichannelFile && assigned > 1 ? 1 : assigned;
}

bool IsWavFileWithoutOutput(const DeviceState& device) {
  return device.DeviceType == WAV_FILE && gConfig.OutType[device.ConfigSlot % SLOT_COUNT] == NO_OUTPUT;
}
