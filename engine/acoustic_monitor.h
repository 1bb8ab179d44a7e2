// The acoustic monitor's sample production: the set-up numbers of a channel's monitor, the
// heterodyne mix, the per-block output stage with its polyphase interpolator, the interpolation
// table and its file cache, and the oscillator tone. Platform-free: the waveOut side lives in
// engine/acoustic_monitor_windows.cpp and hands in the output buffers.
#pragma once
#include <cstdint>
#include <vector>

#include "settings/settings_blocks.h"

enum MonitorModeCode : int {
  MONITOR_OFF = 0,
  MONITOR_ONE_TO_ONE = 1,
  MONITOR_BROADBAND = 2,
  MONITOR_ENVELOPE = 3,
  MONITOR_HETERODYNE = 4,
  MONITOR_DIVISION = 5,
};

constexpr int MONITOR_BUFFER_COUNT = 8;
constexpr int MONITOR_QUEUE_TARGET = 4;
constexpr int INTERPOLATION_TAPS = 32;
constexpr int INTERPOLATION_PHASES = 1024;
constexpr int INTERPOLATION_FILE_BYTES = 67584;
constexpr char INTERPOLATION_FILE_NAME[] = "RESAMPLEM.$$$";
constexpr int MONITOR_MAX_LOW_PASS_TAPS = 1024;

// What the set-up of one channel's monitor works out from its entry and its device.
struct MonitorPlan {
  int Mode;                  // in effect: 0 when off or not possible
  int Decimation;            // d: input frames per output-stage value
  int OutputRate;            // r
  float NominalRatio;        // rate / (r x d)
  float ReleaseCoefficient;  // modes 3 and 5
  int LowPassTaps;           // mode 4
  int CutoffBin;             // mode 4: of the low-pass design
  int OscillatorLength;      // mode 4: rate / 100 values
  int OscillatorFrequency;   // mode 4: the centre the oscillator is made with
  int FramesPerBlock;        // f
  int SamplesPerBlock;       // S: values of a block's output (both sides for left or right)
  int OutputChannels;        // 1 mono, 2 left or right
  int64_t DelayBytes;        // whole frames
  int BufferBytes;           // of each output buffer
};

// The device a monitored channel reads.
struct MonitorInput {
  int Rate;            // SampleRate of the channel's slot
  int SampleFormat;    // SampleFormat of the slot
  int BufferBytes;     // block size
  int ChannelCount;    // samples per frame
  int BytesPerSample;  // 1..4
  int64_t RingBytes;   // size of the device ring (the delay must fit in it)
  bool MixingRing;     // a second ring of RingBytes lies behind the ring
};

MonitorPlan PlanAcousticMonitor(const MonitorEntry& entry, const MonitorInput& input);

// Run-time state of one channel's monitor (not saved).
struct MonitorRun {
  MonitorPlan Plan;
  int OutputChannel;        // 0 mono, 1 left, 2 right
  int DigitalGain;          // 0..7
  int64_t ResumeOffset;     // bytes into the next block
  float Phase;
  float Ratio;
  int16_t History[INTERPOLATION_TAPS];  // newest first
  std::vector<int16_t> LowPass;         // mode 4, Q15
  std::vector<int16_t> Oscillator;      // mode 4
  int OscillatorPosition;
  // Kept per channel: channels that monitor at once don't disturb each other.
  float Envelope;
  int DividerCount;
  int Polarity;
  int16_t PreviousSample;
};

// Fills run from plan and entry for a fresh start; designs the low-pass and the oscillator of
// mode 4. Returns the plan's mode.
int PrepareMonitorRun(MonitorRun& run, const MonitorPlan& plan, const MonitorEntry& entry, int rate);

// One block of the device ring as the monitor reads it. Offsets are bytes from Ring.
struct MonitorBlock {
  const uint8_t* Ring;
  uint8_t* MixedRing;  // second ring (mode 4), RingBytes long; may be null otherwise
  int64_t RingBytes;
  int64_t BlockOffset;  // start of the current block
  int BufferBytes;
  int FrameBytes;
  int BytesPerSample;
  int ChannelOffset;  // bytes of the channel's sample inside a frame
};

// The channel filter: -1 lets every channel sound, another value only that channel.
inline bool IsMonitorChannelSilenced(int channelFilter, int channel) {
  return channelFilter != -1 && channelFilter != channel;
}

// Ratio tracking from the number of queued output buffers.
void TrackMonitorRatio(MonitorRun& run, int queued);

// Mode 4: mixes the block's samples of the channel with the oscillator into the second ring.
void MixHeterodyneBlock(MonitorRun& run, const MonitorBlock& block);

// Turns the block into output values in out (room for capacity values); silenced: the channel
// filter mutes this channel. Never writes past capacity. Returns the values written.
int ProduceMonitorSamples(MonitorRun& run, const MonitorBlock& block, bool silenced,
                          int16_t* out, int capacity);

// The frequency truncated to a multiple of rate / length (integer division); with a table,
// fills length values of the tone at that frequency.
int MakeSineTone(int frequency, int rate, int16_t* table, int length);

// One row of the interpolation table: n Q15 coefficients delaying by the fraction x.
void DesignFractionalDelayFilter(float x, int n, int window, int16_t* coefficients);

// The interpolation table, 1024 rows of 32 coefficients.
extern int16_t gInterpolationTable[INTERPOLATION_PHASES][INTERPOLATION_TAPS];
// Loads the table once per run from folder + "RESAMPLEM.$$$", or computes it and writes the
// file. Returns 1 when read from the file, 2 when computed (and the file written), 3 when
// computed but not written, 0 when already loaded.
int LoadInterpolationTable(const char* folder);
// Forgets the loaded table (tests).
void ForgetInterpolationTable();
