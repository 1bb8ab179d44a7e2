// The acoustic monitor's arithmetic: the filter designs, the set-up numbers of a channel's
// monitor, the five mode transforms over a device ring with the 32-tap, 1024-phase
// interpolator, and the interpolator's table with its cache file. Platform-free; the wave
// output around it is in acoustic_monitor_output.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "legacy/settings/configuration.h"

enum MonitorMode : uint8_t {
  MONITOR_OFF = 0,
  MONITOR_ONE_TO_ONE = 1,
  MONITOR_BROADBAND = 2,
  MONITOR_ENVELOPE = 3,
  MONITOR_HETERODYNE = 4,
  MONITOR_DIVISION = 5,
};

constexpr int MONITOR_BUFFERS = 4;
constexpr int RESAMPLING_TAPS = 32;
constexpr int RESAMPLING_PHASES = 1024;
constexpr int RESAMPLING_TABLE_BYTES = RESAMPLING_PHASES * RESAMPLING_TAPS * 2;
constexpr int RESAMPLING_FILE_BYTES = 67584;  // the table and 2,048 bytes nothing reads
constexpr char RESAMPLING_FILE_NAME[] = "RESAMPLEM.$$$";
constexpr int HAMMING_WINDOW = 1;
constexpr int OSCILLATOR_STEPS_PER_SECOND = 100;  // the oscillator table holds rate / 100 values

// The run-time state of one channel's monitor.
struct MonitorRun {
  uint8_t Mode;  // in effect: 0 when the channel's input can't take its mode
  int32_t SampleRate;
  int32_t DelayBytes;
  int32_t DecimationFactor;
  int32_t CarryBytes;
  float EnvelopeCoefficient;
  float Phase;
  float Ratio;
  float TargetRatio;
  int32_t OutputRate;
  int32_t OutputChannels;  // 1 mono, 2 left or right
  int32_t BlockSamples;    // output values of one block (both sides for left or right)
  int32_t BufferBytes;     // of each output buffer
  int16_t DelayLine[RESAMPLING_TAPS];  // newest first
  uint8_t CurrentBuffer;
  std::vector<int16_t> LowPass;  // mode 4, Q15
  int32_t Taps;
  std::vector<int16_t> Oscillator;  // mode 4, one period of rate / 100 values
  int32_t OscillatorPosition;
  // Modes 3 and 5. Kept per channel, so that two monitored channels don't disturb each other.
  float Envelope;
  int32_t Crossings;
  int32_t Negative;  // the sign flag of the divided output
  int16_t Previous;
};

extern MonitorRun gMonitorRuns[CHANNEL_COUNT];

// What the set-up needs of the channel's device.
struct MonitorInput {
  int32_t SampleRate;
  int32_t BytesPerSample;
  int32_t ChannelCount;
  int32_t BlockBytes;
  int32_t RingBytes;
};

// Works out the channel's run from its settings and device: mode, decimation, output rate and
// ratio, block and buffer sizes, delay, the low-pass and oscillator of mode 4. A heterodyne
// centre above half the rate moves to a quarter of it (in settings). Returns the mode in effect.
int PlanAcousticMonitor(MonitorSettings& settings, const MonitorInput& input, MonitorRun& run);

// One block of a device ring as the monitor reads it; offsets are bytes from Ring. Mode 4
// writes its mixed products into the second area of RingBytes behind the ring.
struct MonitorBlock {
  uint8_t* Ring;
  int32_t RingBytes;
  int32_t BlockOffset;
  int32_t BlockBytes;
  int32_t FrameBytes;
  int32_t BytesPerSample;
  int32_t ChannelOffset;  // bytes of the channel's sample inside a frame
};

// Ratio follows the number of queued output buffers.
void TrackMonitorRatio(MonitorRun& run, int queued);

// Turns one block into 16-bit output values (interleaved with a silent side for left or
// right); silenced: the monitor filter names another channel. Writes at most capacity values
// and returns how many it wrote.
int ProduceMonitorSamples(MonitorRun& run, const MonitorBlock& block, bool silenced, int outputChannel,
                          int16_t* out, int capacity);

// In-place radix-2 complex FFT without scaling; inverse 0 clears the imaginary part first.
void ComputeFloatFft(float* real, float* imaginary, int inverse, int n);
// Type 1 (Hamming) is the only window the monitor uses.
void ApplyFloatWindow(float* values, int n, int windowType);
void DesignFractionalDelayFilter(float fraction, int taps, int windowType, int16_t* out);
void DesignMonitorLowPass(int taps, int cornerBin, int windowType, int16_t* out);

// The frequency cut down to a multiple of rate / length (integer division); with a table,
// fills length values of the tone at that frequency.
int32_t MakeSineTone(int32_t frequency, int32_t sampleRate, int16_t* table, int32_t length);

// The interpolator's table: read once per process from folder + "RESAMPLEM.$$$"; a file that
// is missing or not exactly 67,584 bytes long is computed and written again. Returns 1 read,
// 2 computed and written, 3 computed but not written, 0 already there.
int LoadResamplingTable(const char* folder);
const int16_t* GetResamplingRow(int phase);
void ForgetResamplingTable();
