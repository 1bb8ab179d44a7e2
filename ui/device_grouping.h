// Device records and run values of a monitoring run: the shown channels are grouped into
// DeviceState records by device slot, the records get their block, buffer and ring sizes,
// and every shown channel gets its values in samples, bins and display steps.
// Platform-free: the file choice and the WAV format read come in through DeviceGroupingServices.
#pragma once
#include <cstdint>

#include "engine/wav_recording.h"
#include "settings/configuration.h"

// What the grouping needs from outside; a null entry counts as "cancelled" / "unreadable".
struct DeviceGroupingServices {
  // Asks the user for a WAV file into path (size bytes). 1 when chosen, 0 on cancel.
  int (*ChooseWavFile)(void* context, char* path, int size);
  // Rate, bytes per sample and channel count of a WAV file; 1 when readable.
  int (*ReadWavFormat)(void* context, const char* path, int32_t* rate, int32_t* bytesPerSample,
                       int32_t* channels);
  void* Context;
};

enum DeviceSetUpResult {
  DEVICES_READY = 1,
  DEVICES_FILE_NOT_CHOSEN = 0,      // a WAV file or folder source without a file: stop quietly
  DEVICES_DECIMATED_FIRST = -1,     // a decimated device without a physical device before it
  DEVICES_RING_TOO_LARGE = -2,      // a block or ring would not fit a 32-bit byte count
};

// Refusal text of DEVICES_DECIMATED_FIRST (caption "Quorvel TOLVANE", information icon).
extern const char DECIMATED_FIRST_MESSAGE[];
// Refusal text of DEVICES_RING_TOO_LARGE.
extern const char RING_TOO_LARGE_MESSAGE[];

constexpr int32_t UNREADABLE_SOURCE_RATE = 22050;
constexpr int32_t MIN_CALL_STEPS_START = 10000000;

// A channel is shown when it is active or another active channel triggers from it.
bool IsChannelShown(int channel);

// Marks the inactive channels that an active channel uses as trigger source (1..8).
void MarkTriggerSourceChannels();

// Groups the shown channels into records by device slot (gDeviceCount, gInputDeviceCount,
// RuntimeDevice, DeviceIndex); file sources read their format here. DEVICES_READY or
// DEVICES_FILE_NOT_CHOSEN.
int GroupChannelsIntoDevices(const DeviceGroupingServices* services);

// Sorts the records by ascending slot and points every channel at its record again.
void SortDevicesBySlot();

// Longest pre-trigger of the active channels, counting acoustic monitor delays; at least 0.
double FindLongestLeadIn();

// Sizes of one device's blocks and ring, 64-bit so that large rates and lengths cannot wrap.
struct DeviceSizes {
  int64_t StepBytes;
  int64_t BufferBytes;
  int64_t RingBytes;
  float RuntimeBufferSeconds;
};
DeviceSizes ComputeDeviceSizes(int32_t rate, int fftLength, int overlap, int bytesPerSample,
                               int channelCount, float bufferLength, int bufferCount,
                               bool playback, double leadInSeconds);

// Per-device sizing of every record (channel counts, steps, buffers, rings).
int SizeDevices(double leadInSeconds);

// The full-set-up part: grouping, order (with decimation on), lead-in and sizing.
int SetUpDevices(const DeviceGroupingServices* services);

// Longest recording in samples for a device and the minutes to write back (unchanged when the
// asked length fits). Data stay below 2 GB whatever the sample width, so every file, with its
// chunks, stays a valid WAV file.
struct MaxFileLength {
  int32_t Samples;
  float Minutes;
  bool Cut;  // minutes were cut and are to be written back
};
MaxFileLength ComputeMaxFileLength(int32_t rate, float minutes, int bytesPerSample,
                                   int channelCount, bool multichannelFile);

// Per-channel run values; fullSetUp also clears the running recording state.
void SetChannelRunValues(bool fullSetUp);

// Channel c's trigger threshold in level units from its TriggerLevel, as a run starts it:
// 1000 x level (at most full scale) in the tenfold energy range, else 100 x level.
int32_t ComputeTriggerThreshold(int c);

// gTimeProgramBits (block processing) from the trigger sources and the two AND gates.
void SetTimeProgramBits();

// Sine and window tables for the configured FFT.
void BuildAnalysisTables();
