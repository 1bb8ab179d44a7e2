// A channel's own detection for one display step: the level trigger (level in the band or of
// the waveform, entropy, wind/rain rejection) and whistle tracking (the spectral peak followed
// from step to step), with the call-measurement steps they drive. Platform-free.
#pragma once
#include <cstdint>

// Values a hit leaves in the channel's trigger-source entry (block processing lowers the entry
// by one per block, so other channels see a level hit for two blocks and a whistle hit for four).
constexpr int32_t LEVEL_HIT = 2;
constexpr int32_t WHISTLE_HIT = 4;

// Monitor tracking flag of a channel: idle, tracking, tracking just ended.
enum PeakTrackingState : int32_t { TRACKING_IDLE = 0, TRACKING_ON = 1, TRACKING_ENDED = 2 };

// Tracked spectral peak per channel (acoustic monitor peak tracking, frequency readout).
extern int32_t gCurrentPeakBin[8];
extern int32_t gTrackedPeakLevel[8];
extern int32_t gTrackedPeakBin[8];
extern int64_t gTrackedPeakTime[8];     // calendar seconds
extern int32_t gPeakTrackingFlag[8];    // PeakTrackingState

// What a channel's detection takes from the settings and the channel's run values: the same
// for every step of a block, so block processing makes it once per block.
struct DetectionPlan {
  int32_t FftLength, Overlap;  // the overlap at least 1
  int32_t StepSamples;         // FftLength / Overlap
  int32_t Lo, Hi;              // analysis band, FFT bins Lo .. Hi - 1
  int32_t Corner;              // the high/low ratio's corner bin, 1 .. FftLength / 2 - 1
  uint32_t Parts;              // SpectrumParts the step's detection reads
  int32_t CallMeasurement;     // automated call measurement is on
  int32_t BatCallFilterOnly;   // the bat call filter alone drives the whistle analysis
};
DetectionPlan PlanChannelDetection(int channel);

// What block processing hands over for one step of one channel.
struct DetectionStep {
  const int16_t* Spectrum;  // FftLength / 2 magnitudes of this step's frame
  int32_t FrameMin;         // level scan of the step's centre samples, 16-bit units
  int32_t FrameMax;
  int32_t FrameRms;
  const int16_t* Frame;     // the frame's FftLength samples (16-bit devices), or null
  const uint8_t* Frame8;    // the same for 8-bit devices (values around 128), or null
  uint64_t StartSample;     // device SampleCount + FftLength * step / Overlap
  int32_t StepBytes;        // the (adapted) step size in ring bytes
  int32_t LastStep;         // 1 on the block's last display step
  int64_t TimeNow;          // calendar seconds (gTimeNow)
  const DetectionPlan* Plan;  // the block's plan of the channel; null: made for this step
};

// What the drawing of the step reads back.
struct DetectionResult {
  int32_t Level;            // detection level in level units (level trigger; whistle level)
  float EntropyRatio;       // band mean / sqrt(band power); 0 when not computed
  int32_t WhistleRan;       // the whistle analysis ran in this step
  int32_t PeakBin;          // the whistle analysis's peak bin p
  int32_t Hit;              // 0, LEVEL_HIT or WHISTLE_HIT
  int32_t MarkedEventAge;   // an accepted whistle event ended: its age in steps (else 0)
};

// Band values over the bins lo .. hi - 1 of a spectrum; all 0 for an empty band.
struct BandValues {
  int32_t Maximum;
  float Mean;
  float Power;
  float EntropyRatio;
};
BandValues MeasureBand(const int16_t* spectrum, int lo, int hi);

// First bin of first .. last (inclusive) with the largest positive magnitude, which goes to
// *magnitude; 0 and 0 when no bin is positive.
int FindPeakBin(const int16_t* spectrum, int first, int last, int32_t* magnitude);

// What MeasureSpectrum takes besides the band's maximum.
enum SpectrumParts : unsigned {
  SPECTRUM_BAND_PEAK = 1,  // the first bin of the band's maximum
  SPECTRUM_OUTSIDE = 2,    // the maxima around the high/low corner and the wide peak
  SPECTRUM_SUMS = 4,       // the band's mean, power and entropy ratio
  SPECTRUM_ALL = 7,
};

// Everything detection reads from one step's spectrum of `bins` (FftLength / 2) bins, in one
// pass: the values of the band lo .. hi - 1 and the first bin of its maximum (0 when no bin is
// positive) and the maxima of bins 1 .. corner - 1 and corner .. bins - 2 (the high/low ratio's
// corner, 1 .. bins - 1) and the largest magnitude of bins 2 .. bins - 2 with its first bin.
// What `parts` leaves out is 0.
struct SpectrumValues {
  BandValues Band;
  int32_t BandPeakBin;
  int32_t LowMaximum;
  int32_t HighMaximum;
  int32_t WideMaximum;
  int32_t WidePeakBin;
};
SpectrumValues MeasureSpectrum(const int16_t* spectrum, int bins, int lo, int hi, int corner, unsigned parts);

// Runs the channel's own detection for one step (gChannelStates[channel], gConfig, the
// channel's device record) and publishes a hit in the channel's trigger-source entry.
DetectionResult DetectChannelStep(int channel, const DetectionStep& step);

// Start and end, in recording seconds, of the label of an accepted whistle event of len steps
// that ends in the current step (the hold steps behind it). 0 when the device has no rate.
int WhistleLabelSpan(int channel, int32_t len, double* start, double* end);

// Steps during which wind/rain blocks the trigger once it is detected, at least 1.
int32_t WindRainHoldSteps(int32_t sampleRate, float holdSeconds, int fftLength, int overlap);
