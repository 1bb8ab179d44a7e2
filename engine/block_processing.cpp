#include "engine/block_processing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "settings/call_settings.h"
#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_notes.h"
#include "engine/fft.h"
#include "engine/levels.h"
#include "engine/platform_hooks.h"
#include "engine/playback_flags.h"
#include "engine/strip_columns.h"
#include "engine/strip_readouts.h"
#include "engine/trigger.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"
#include "engine/monitoring_state.h"

int64_t gTimeNow;
int64_t gIntervalDeadline;
int32_t gOverloadSoundPending;
int32_t gDisplayFrozen;
int32_t gDisplayCopyDeferred;
int32_t gSyncDeviceTriggers;
int32_t gPendingChannelHits[CHANNEL_COUNT];
uint32_t gTimeProgramBits;
int32_t gPlaybackTriggerUsed;
int32_t gTriggerSeen;
int32_t gBlockMarkSeen[CHANNEL_COUNT];
uint8_t* gBlockFirstMark[CHANNEL_COUNT];
int32_t gBlockPeaks[CHANNEL_COUNT];

namespace {

constexpr int TEXT_BUFFER_SIZE = 2048;
constexpr int TIME_PROGRAM_COUNT = 8;
constexpr int32_t CALL_MEASUREMENT_FLAG = 0x200000;
constexpr int32_t CALL_EXPORT_FLAGS = 0x200003;
constexpr int EVENT_MARK_OFFSET_X = 93;
constexpr char EVENT_MARK_TEXT[] = "EVENT";
constexpr char EVENT_MARK_BLANK[] = "                 ";  // 17 blanks

// A device's block is never processed inside its own processing.
bool gDeviceBusy[DEVICE_STATE_COUNT];
bool gDisplayCopyDue;
void* gDisplayCopyWindow;

int64_t RingSize(const DeviceState& d) { return d.RingEnd - d.RingStart; }

bool PointsIntoRing(const DeviceState& d, const uint8_t* p) {
  auto at = reinterpret_cast<uintptr_t>(p);
  return at >= reinterpret_cast<uintptr_t>(d.RingStart) && at <= reinterpret_cast<uintptr_t>(d.RingEnd);
}

int64_t OffsetInRing(const DeviceState& d, const uint8_t* p) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(d.RingStart));
}

int64_t LeastCommonMultiple(int64_t a, int64_t b) {
  int64_t x = a, y = b;
  while (y) {
    int64_t t = x % y;
    x = y;
    y = t;
  }
  return a / x * b;
}

// A file source without output is fed as fast as its blocks are processed, and so is the
// decimated device behind it: their steps never follow the time a step took.
bool IsReadAsFastAsProcessed(const DeviceState& d, uint8_t outType) {
  if (IsFileSource(d.DeviceType)) return outType == PLAYBACK;
  if (d.DeviceType != DECIMATED) return false;
  const auto at = reinterpret_cast<uintptr_t>(&d);
  const auto first = reinterpret_cast<uintptr_t>(&gDeviceStates[1]);
  const auto end = reinterpret_cast<uintptr_t>(&gDeviceStates[PLAYBACK_DEVICE_STATE]);
  if (at < first || at >= end) return false;
  const DeviceState& source = gDeviceStates[(at - first) / sizeof(DeviceState)];
  return IsFileSource(source.DeviceType) && source.ConfigSlot < SLOT_COUNT &&
         gConfig.OutType[source.ConfigSlot] == PLAYBACK;
}

// The values the step walk divides by or indexes with; the monitoring start refuses a device
// that fails them, this only keeps a broken record from being walked.
bool IsDeviceWalkable(const DeviceState& d, int fftLength, int overlap) {
  if (!d.RingStart || d.RingEnd <= d.RingStart) return false;
  if (d.BytesPerSample < 1 || d.BytesPerSample > 4 || d.ChannelCount < 1) return false;
  int64_t frame = FrameBytes(d);
  if (d.StepBytes <= 0 || d.StepBytes % frame != 0 || RingSize(d) % frame != 0) return false;
  if (OffsetInRing(d, d.BlockData) % frame != 0) return false;
  if (fftLength < FFT_MIN_LENGTH || fftLength > FFT_MAX_LENGTH || (fftLength & (fftLength - 1))) return false;
  return overlap >= 1 && overlap <= fftLength / 2;
}

void UpdateTimerSources() {
  gTimeNow = gPlatformHooks.CalendarSeconds();
  if (gTimeNow > gIntervalDeadline) {
    gIntervalDeadline += gRunTimes.TimerPeriod;
    TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER) = INTERVAL_TIMER_BLOCKS;
  }
  if (gTimeNow > gRunTimes.IntervalStartTime + gRunTimes.TimerPeriod)
    TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) = 0;

  if (TriggerSourceEntry(SOURCE_INDEX_CALL_CLASS) > 0) TriggerSourceEntry(SOURCE_INDEX_CALL_CLASS) = 0;
  if (gPlaybackTriggerUsed && TriggerSourceEntry(SOURCE_INDEX_WAV_PLAYBACK) > 0)
    TriggerSourceEntry(SOURCE_INDEX_WAV_PLAYBACK) -= 1;

  gPlatformHooks.ReadDigitalInputs(0);
  for (int n = 0; n < TIME_PROGRAM_COUNT; ++n)
    if (gTimeProgramBits & (1u << n))
      TriggerSourceEntry(SOURCE_INDEX_TIME_PROGRAM_FIRST + n) = gPlatformHooks.IsTimeProgramActive(static_cast<uint8_t>(n), 0);
}

bool IsSpectrumNeeded(int c, const Configuration& config) {
  int e = ResolveTriggerSourceIndex(c, config.TriggerSource[c]);
  if (config.FreqRange[c] && e >= 0 && e <= SOURCE_INDEX_ANY_CHANNEL) return true;
  if (config.Display == 2 || config.Display == 3) return true;
  return config.WhistleTracking[c] || config.WtBcf[c] || gUsvMonitoring || (gCallSettingsFlags & CALL_MEASUREMENT_FLAG);
}

// Marker input of channel c: previous takes current, current takes this step's flag, and a
// rise flips the toggle latch.
void UpdateMarkerSource(int c, int32_t marked) {
  int e = SOURCE_INDEX_MARKER_FIRST + c;
  TriggerPreviousEntry(e) = TriggerSourceEntry(e);
  TriggerSourceEntry(e) = marked;
  if (TriggerPreviousEntry(e) == 0 && marked != 0) TriggerToggleEntry(e) = TriggerToggleEntry(e) ? 0 : 1;
}

void DrawEventMarks() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const ChannelState& cs = gChannelStates[c];
    if (!cs.UsedAsTriggerSource) continue;
    gPlatformHooks.DrawDisplayText(GetStripLeft() + cs.StripX + EVENT_MARK_OFFSET_X,
                                   cs.StripY - GetStripCaptionHeight() - 1,
                                   TriggerSourceEntry(c) ? EVENT_MARK_TEXT : EVENT_MARK_BLANK);
  }
}

void MovePositionLine(uint8_t device) {
  DeviceState& d = gDeviceStates[device];
  if (gConfig.Display == 0 || gDisplayFrozen || d.PositionLineX == d.DisplayX - 1) return;
  gPlatformHooks.DrawDeviceChannelLinks(device);
  gLastDrawnStripRow = gCurrentStripRow;
  d.PositionLineX = d.DisplayX - 1;
  gPlatformHooks.DrawDeviceChannelLinks(device);
}

// After a pause of more than twice the group time, the most frequent class of each channel's
// running group is counted once.
void ExportDetectedCalls() {
  if ((gCallSettingsFlags & CALL_EXPORT_FLAGS) != CALL_EXPORT_FLAGS) return;
  for (int i = 0; i < CHANNEL_COUNT; ++i) {
    int device = gConfig.RuntimeDevice[i];
    int slot = gConfig.DeviceSlot[i];
    if (device >= DEVICE_STATE_COUNT || slot >= SLOT_COUNT || gConfig.SampleRate[slot] <= 0) continue;
    uint32_t now = static_cast<uint32_t>(gDeviceStates[device].SampleCount);
    uint32_t last = static_cast<uint32_t>(gCallMeasurements[i].PreviousStart);
    uint32_t pause = (now - last) / static_cast<uint32_t>(gConfig.SampleRate[slot]);
    if (pause <= 2.0 * gCallSettings.GroupTime) continue;
    if (gPlatformHooks.ExportDetectedCalls(i, gLogResetEnabled)) gCallMeasurements[i].StatisticsChanged = 1;
  }
}

// The level envelopes of a 16-bit, 24-bit or 32-bit device's channels, followed side by side
// straight from the ring once per step (one channel's recursion alone is bound by its latency).
struct EnvelopeBatch {
  int Channels;  // 0: each scan follows its own channel's envelope
  int TopOffsets[CHANNEL_COUNT];
  double* Envelopes[CHANNEL_COUNT];
};

EnvelopeBatch PlanEnvelopeBatch(const DeviceState& d, int positions) {
  EnvelopeBatch batch{};
  if (d.BytesPerSample < 2 || gEnvelopeSmoothing == 0.0) return batch;
  bool taken[CHANNEL_COUNT] = {};
  const int top = d.BytesPerSample - 2;
  int n = 0;
  for (int k = 0; k < positions; ++k) {
    const int c = d.ChannelList[k];
    const int slot = DeviceFrameChannel(d, k);
    if (c >= CHANNEL_COUNT || slot < 0) continue;
    if (taken[c]) return EnvelopeBatch{};  // a channel listed twice keeps its order of updates
    taken[c] = true;
    batch.TopOffsets[n] = slot * d.BytesPerSample + top;
    batch.Envelopes[n] = &gChannelStates[c].LevelEnvelope;
    ++n;
  }
  batch.Channels = n;
  return batch;
}

// The scan's count frames from ring offset start on, in runs up to the ring's end.
void FollowBatchEnvelopes(const DeviceState& d, const EnvelopeBatch& batch, int64_t start, int count) {
  const int64_t size = RingSize(d);
  const int64_t frameBytes = FrameBytes(d);
  int64_t at = WrapRingOffset(d, start);
  int done = 0;
  while (done < count) {
    const int run = static_cast<int>(std::min<int64_t>((size - at) / frameBytes, count - done));
    if (run <= 0) break;
    FollowPowerEnvelopes(d.RingStart + at, frameBytes, batch.TopOffsets, batch.Channels, run, gEnvelopeSmoothing,
                         batch.Envelopes);
    done += run;
    at = WrapRingOffset(d, at + static_cast<int64_t>(run) * frameBytes);
  }
}

// The 16-bit frames of a block's steps, read from one contiguous run per channel position:
// each stretch of the ring is de-interleaved once, a run holding the frames of as many steps
// as fit, and the next run keeps the tail that the following steps' frames share with it.
constexpr int RUN_FRAMES = 8192;

struct ChannelRuns {
  int Count;                      // positions de-interleaved
  int Offsets[CHANNEL_COUNT];     // byte of the position's sample in a frame
  int16_t* Runs[CHANNEL_COUNT];
  int FirstStep, Steps;           // the steps the runs hold
  int Frames;                     // frames the runs hold
};
int16_t gRunMemory[CHANNEL_COUNT][RUN_FRAMES];
bool gRunMemoryInUse;  // a block processed inside another's steps copies its frames step by step

template <int Bytes>
inline int16_t Top16Of(const uint8_t* sample) {
  constexpr int top = Bytes > 2 ? Bytes - 2 : 0;
  return static_cast<int16_t>(static_cast<uint16_t>(sample[top] | (sample[top + 1] << 8)));
}

template <int Bytes>
void DeinterleaveStretch(const uint8_t* from, int64_t stride, int count, ChannelRuns& r, int at) {
  for (int i = 0; i < count; ++i, from += stride)
    for (int k = 0; k < r.Count; ++k) r.Runs[k][at + i] = Top16Of<Bytes>(from + r.Offsets[k]);
}

#if defined(__SSE2__)
// Eight 16-bit positions that are a frame's eight samples in order: eight frames at a time
// turned into eight runs (an 8 x 8 transpose).
bool IsWholeFrameOfEight(const ChannelRuns& r, int64_t stride) {
  if (r.Count != 8 || stride != 16) return false;
  for (int k = 0; k < 8; ++k)
    if (r.Offsets[k] != 2 * k) return false;
  return true;
}

int DeinterleaveEight(const uint8_t* from, int count, ChannelRuns& r, int at) {
  int i = 0;
  for (; i + 8 <= count; i += 8, from += 128) {
    __m128i f[8];
    for (int j = 0; j < 8; ++j) f[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * j));
    __m128i a[8], b[8];
    for (int j = 0; j < 4; ++j) {
      a[2 * j] = _mm_unpacklo_epi16(f[2 * j], f[2 * j + 1]);  // positions 0..3 of two frames
      a[2 * j + 1] = _mm_unpackhi_epi16(f[2 * j], f[2 * j + 1]);  // positions 4..7
    }
    for (int h = 0; h < 2; ++h)
      for (int j = 0; j < 2; ++j) {
        b[4 * h + 2 * j] = _mm_unpacklo_epi32(a[4 * h + j], a[4 * h + j + 2]);  // two positions of four frames
        b[4 * h + 2 * j + 1] = _mm_unpackhi_epi32(a[4 * h + j], a[4 * h + j + 2]);
      }
    for (int j = 0; j < 4; ++j) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.Runs[2 * j] + at + i), _mm_unpacklo_epi64(b[j], b[j + 4]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.Runs[2 * j + 1] + at + i), _mm_unpackhi_epi64(b[j], b[j + 4]));
    }
  }
  return i;
}
#endif

// count frames from the frame at ring offset start on into the runs from index at, in
// stretches up to the ring's end.
void DeinterleaveFrames(const DeviceState& d, int64_t start, int count, ChannelRuns& r, int at) {
  const int64_t size = RingSize(d);
  const int64_t stride = FrameBytes(d);
  int64_t from = WrapRingOffset(d, start);
  for (int done = 0; done < count;) {
    const int run = static_cast<int>(std::min<int64_t>((size - from) / stride, count - done));
    if (run <= 0) break;
    const uint8_t* p = d.RingStart + from;
    int fast = 0;
#if defined(__SSE2__)
    if (d.BytesPerSample == 2 && IsWholeFrameOfEight(r, stride)) fast = DeinterleaveEight(p, run, r, at + done);
#endif
    p += fast * stride;
    switch (d.BytesPerSample) {
      case 2: DeinterleaveStretch<2>(p, stride, run - fast, r, at + done + fast); break;
      case 3: DeinterleaveStretch<3>(p, stride, run - fast, r, at + done + fast); break;
      default: DeinterleaveStretch<4>(p, stride, run - fast, r, at + done + fast); break;
    }
    done += run;
    from += run * stride;
    if (from >= size) from -= size;
  }
}

// The runs from step `step` on (its frame at ring offset readOffset): the tail of the steps
// they held moves to the front, the rest comes from the ring.
void FillChannelRuns(const DeviceState& d, ChannelRuns& r, int64_t readOffset, int step, int steps, int stepFrames,
                     int fftLength) {
  const int fit = 1 + (RUN_FRAMES - fftLength) / stepFrames;
  const int held = std::min(fit, steps - step);
  const int frames = (held - 1) * stepFrames + fftLength;
  int kept = 0;
  if (r.Steps > 0 && step == r.FirstStep + r.Steps) {
    const int from = r.Steps * stepFrames;
    kept = std::max(0, r.Frames - from);
    for (int k = 0; k < r.Count && kept > 0; ++k)
      std::memmove(r.Runs[k], r.Runs[k] + from, sizeof(int16_t) * static_cast<size_t>(kept));
  }
  DeinterleaveFrames(d, readOffset + static_cast<int64_t>(kept) * FrameBytes(d), frames - kept, r, kept);
  r.FirstStep = step;
  r.Steps = held;
  r.Frames = frames;
}

// false: the block was not walked (no display copy either).
bool ProcessBlock(void* window, uint8_t device, uint32_t overloadMask) {
  char text[TEXT_BUFFER_SIZE];
  text[0] = 0;
  const Configuration& config = gConfig;
  const int fftLength = config.FftLength;
  const int overlap = config.Overlap;
  const float fftGain = 1.26f / GetWindowGain(config.WindowType);

  UpdateTimerSources();

  DeviceState& d = gDeviceStates[device];
  if (!d.RingStart || !PointsIntoRing(d, d.BlockData)) return false;
  if (!IsDeviceWalkable(d, fftLength, overlap)) return false;

  uint8_t outType = d.ConfigSlot < SLOT_COUNT ? config.OutType[d.ConfigSlot] : static_cast<uint8_t>(SOUND_CARD);
  StepPlan plan = PlanBlockSteps(d, fftLength, outType);
  if (static_cast<int64_t>(plan.BlockSteps) * d.StepBytes > 0) gWatchdogTicks = 0;

  const int64_t frameBytes = FrameBytes(d);
  int64_t readOffset = WrapRingOffset(d, OffsetInRing(d, d.BlockData) + d.StepBytes - frameBytes * fftLength);
  const uint64_t t0 = gPlatformHooks.TickCountMs();

  const int positions = std::clamp<int>(d.AssignedCount, 0, CHANNEL_COUNT);
  for (int k = 0; k < CHANNEL_COUNT; ++k) gBlockPeaks[k] = 0;
  for (int k = 0; k < positions; ++k) {
    int c = d.ChannelList[k];
    if (c >= CHANNEL_COUNT) continue;
    if ((TriggerSourceEntry(c) & 0xff) >= 1) TriggerSourceEntry(c) -= 1;
    gBlockMarkSeen[c] = 0;
    gBlockFirstMark[c] = nullptr;
  }

  // One frame buffer for the whole call (8-bit devices, or the run memory in use); the largest
  // FFT length.
  int16_t frameBuffer[FRAME_MAX_SAMPLES];
  uint8_t frame8[FRAME_MAX_SAMPLES];
  const int scanCount = fftLength / overlap;
  const int scanStart = fftLength / 2 - (fftLength / 2) / overlap;
  const bool eightBit = d.BytesPerSample == 1;
  const EnvelopeBatch envelopes = PlanEnvelopeBatch(d, positions);
  const int stepFrames = static_cast<int>(plan.StepBytes / frameBytes);
  ChannelRuns runs{};
  int16_t* runOf[CHANNEL_COUNT] = {};
  const bool fromRuns = !eightBit && !gRunMemoryInUse;
  if (fromRuns) gRunMemoryInUse = true;
  for (int k = 0; k < positions && fromRuns; ++k) {
    const int slot = DeviceFrameChannel(d, k);
    if (d.ChannelList[k] >= CHANNEL_COUNT || slot < 0) continue;
    runs.Offsets[runs.Count] = slot * d.BytesPerSample;
    runs.Runs[runs.Count] = gRunMemory[runs.Count];
    runOf[k] = gRunMemory[runs.Count];
    ++runs.Count;
  }

  // What each channel's detection takes from the settings, once for all the block's steps.
  DetectionPlan detectionPlans[CHANNEL_COUNT];
  for (int k = 0; k < positions; ++k)
    if (d.ChannelList[k] < CHANNEL_COUNT) detectionPlans[k] = PlanChannelDetection(d.ChannelList[k]);

  // GDI text of the last block may still be queued for the surface the columns write into.
  if (plan.Steps > 0 && config.Display != 0 && !gDisplayFrozen) gPlatformHooks.FlushDisplayDrawing();
  BeginColumnTiles();
  for (int s = 0; s < plan.Steps; ++s) {
    if (envelopes.Channels > 0) FollowBatchEnvelopes(d, envelopes, readOffset + frameBytes * scanStart, scanCount);
    if (fromRuns && s >= runs.FirstStep + runs.Steps)
      FillChannelRuns(d, runs, readOffset, s, plan.Steps, stepFrames, fftLength);
    for (int k = 0; k < positions; ++k) {
      int c = d.ChannelList[k];
      const int slot = DeviceFrameChannel(d, k);
      if (c >= CHANNEL_COUNT || slot < 0) continue;
      ChannelState& cs = gChannelStates[c];
      const int16_t* frame16 = frameBuffer;
      if (fromRuns)
        frame16 = runOf[k] + static_cast<ptrdiff_t>(s - runs.FirstStep) * stepFrames;
      else
        ExtractChannelFrame(d, readOffset + static_cast<int64_t>(slot) * d.BytesPerSample, fftLength, frameBuffer,
                            frame8);

      ChannelStep step{};
      step.Device = device;
      step.Channel = c;
      step.Position = k;
      step.Step = s;
      step.Steps = plan.Steps;
      step.StepBytes = plan.StepBytes;
      step.OverloadMask = overloadMask;
      if (IsSpectrumNeeded(c, config)) {
        RealFftMagnitudes(fftLength, eightBit ? static_cast<const void*>(frame8) : frame16, gSpectrum,
                          gFftWindowTable, gFftTwiddles, eightBit ? 128 : 32767,
                          config.FloatFft ? fftGain : fftGain * 0.1f);
        if (config.SpectrumDisplay) UpdateSpectrumAverage(c, gSpectrum);
        step.SpectrumDone = 1;
      }

      int overloaded;
      int32_t marked = 0;
      if (eightBit) {
        overloaded = ScanLevels8(frame8 + scanStart, scanCount, &step.FrameMin, &step.FrameMax, &gBlockPeaks[k],
                                 &cs.LevelEnvelope, &step.FrameRms);
      } else {
        // Marks are reported as ring addresses of whole frames, from the first scanned frame on.
        const ScanRingPosition scanPos{d.RingStart + WrapRingOffset(d, readOffset + frameBytes * scanStart),
                                       frameBytes, d.RingStart, d.RingEnd};
        uint8_t anyMark = 0;
        overloaded = ScanLevels16(frame16 + scanStart, scanCount, &step.FrameMin, &step.FrameMax, &gBlockPeaks[k],
                                  &marked, &anyMark, &scanPos, config.DiTimeCode[c] ? nullptr : &gBlockFirstMark[c],
                                  config.Invert[c], envelopes.Channels > 0 ? nullptr : &cs.LevelEnvelope,
                                  &step.FrameRms);
        if (anyMark) gBlockMarkSeen[c] = 1;
        step.AnyMark = anyMark;
      }
      step.Marked = marked;
      step.Overloaded = overloaded || (overloadMask & (1u << k));
      if (overloaded || overloadMask) gOverloadSoundPending = 1;

      DrawSpectrogramColumn(step);

      DetectionStep input{};
      input.Spectrum = gSpectrum;
      input.FrameMin = step.FrameMin;
      input.FrameMax = step.FrameMax;
      input.FrameRms = step.FrameRms;
      input.Frame = eightBit ? nullptr : frame16;
      input.Frame8 = eightBit ? frame8 : nullptr;
      input.StartSample = d.SampleCount + static_cast<uint64_t>(fftLength) * s / overlap;
      input.StepBytes = plan.StepBytes;
      input.LastStep = s == plan.Steps - 1;
      input.TimeNow = gTimeNow;
      input.Plan = &detectionPlans[k];
      DetectionResult result = DetectChannelStep(c, input);
      step.Level = result.Level;
      step.EntropyRatio = result.EntropyRatio;
      step.PeakBin = result.PeakBin;
      step.Hit = result.Hit;
      step.WhistleRan = result.WhistleRan;
      step.MarkedEventAge = result.MarkedEventAge;

      DrawLevelColumn(step);
      UpdateMarkerSource(c, marked);
      TriggerSourceEntry(SOURCE_INDEX_PLAY_BUTTON) = gPlayButtonDown;
      DrawGridMarks(step);
    }
    if (!gDisplayFrozen) {
      d.DisplayX += 1;
      WrapDisplayColumn(device);
    }
    readOffset = WrapRingOffset(d, readOffset + plan.StepBytes);
  }
  EndColumnTiles();
  if (fromRuns) gRunMemoryInUse = false;

  if (plan.Steps)
    for (int k = 0; k < positions; ++k)
      if (d.ChannelList[k] < CHANNEL_COUNT) DrawChannelReadouts(device, k, (overloadMask >> k) & 1);

  MergeChannelTriggerFlags();
  const int decisions = gMultichannelFile && positions > 0 ? 1 : positions;
  for (int k = 0; k < decisions; ++k)
    if (d.ChannelList[k] < CHANNEL_COUNT) DecideChannelTrigger(window, device, d.ChannelList[k], plan.BlockSteps, text);

  if (plan.Steps)
    d.StepTimeMs = static_cast<float>(gPlatformHooks.TickCountMs() - t0) / static_cast<float>(plan.Steps);
  d.ProcessedPos = d.RingStart + plan.EndOffset;

  DrawEventMarks();
  MovePositionLine(device);
  if (plan.Steps && TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER) > 0)
    TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER) -= 1;

  if (gSyncDeviceTriggers && AreDeviceSampleCountsEqual()) {
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      TriggerSourceEntry(c) = gPendingChannelHits[c];
      gPendingChannelHits[c] = 0;
    }
  }
  ExportDetectedCalls();
  if (gDiLabels.enable) AddDigitalInputLabels();
  return true;
}

}  // namespace

int ResolveTriggerSourceIndex(int channel, int source) {
  if (source == TRIGGER_OWN_LEVEL) return channel;
  if (source == TRIGGER_OWN_MARKER) return SOURCE_INDEX_MARKER_FIRST + channel;
  if (source > 0 && source < TRIGGER_SOURCE_COUNT) return source - 1;
  return -1;
}

int64_t WrapRingOffset(const DeviceState& d, int64_t offset) {
  int64_t size = RingSize(d);
  if (size <= 0) return 0;
  offset %= size;
  return offset < 0 ? offset + size : offset;
}

StepPlan PlanBlockSteps(const DeviceState& d, int fftLength, uint8_t outType) {
  StepPlan plan{};
  int64_t size = RingSize(d);
  if (size <= 0 || d.StepBytes <= 0) return plan;
  plan.EndOffset = WrapRingOffset(
      d, OffsetInRing(d, d.BlockData) + d.StepBytes - static_cast<int64_t>(d.BytesPerSample) * fftLength);
  // A position outside the ring (not yet set) starts the count afresh at this block.
  int64_t distance = 0;
  if (PointsIntoRing(d, d.ProcessedPos)) {
    distance = plan.EndOffset - WrapRingOffset(d, OffsetInRing(d, d.ProcessedPos));
    if (distance < 0) distance += size;
  }
  plan.BlockSteps = static_cast<int32_t>(distance / d.StepBytes);
  plan.Steps = plan.BlockSteps;
  plan.StepBytes = d.StepBytes;

  bool exempt = IsReadAsFastAsProcessed(d, outType);
  if (exempt || plan.Steps == 0 || !(d.StepTimeMs > d.AvailableTimeMs) || !(d.AvailableTimeMs > 0.0f)) return plan;

  double grown = static_cast<double>(d.StepBytes) * d.StepTimeMs * 1.2 / d.AvailableTimeMs;
  if (grown > static_cast<double>(INT32_MAX / 2)) grown = static_cast<double>(INT32_MAX / 2);
  int64_t stepBytes = static_cast<int64_t>(grown);
  // Multiples of 4 that stay whole frames (3-byte samples, odd channel counts).
  int64_t unit = FrameBytes(d) > 0 ? LeastCommonMultiple(4, FrameBytes(d)) : 4;
  stepBytes -= stepBytes % unit;
  if (stepBytes < d.StepBytes) stepBytes = d.StepBytes;
  int32_t steps = static_cast<int32_t>(static_cast<double>(plan.Steps) * d.AvailableTimeMs * 0.833 / d.StepTimeMs);
  if (steps == 0) return {1, d.StepBytes, plan.BlockSteps, plan.EndOffset};
  plan.Steps = steps;
  plan.StepBytes = static_cast<int32_t>(stepBytes);
  return plan;
}

bool IsBlockProcessingCaughtUp(const DeviceState& d) {
  const int64_t behind = RingDistance(d, d.ProcessedPos, d.BlockData);
  const int64_t ahead = RingDistance(d, d.BlockData, d.ProcessedPos);
  return behind < d.BufferBytes || ahead < d.StepBytes;
}

namespace {

// The top 16 bits of a little-endian sample of Bytes bytes.
template <int Bytes>
inline int16_t Top16(const uint8_t* sample) {
  constexpr int top = Bytes > 2 ? Bytes - 2 : 0;
  return static_cast<int16_t>(static_cast<uint16_t>(sample[top] | (sample[top + 1] << 8)));
}

// count samples from `from` on, `stride` bytes apart, without a wrap. Four at a time: the
// compiler's own vector form of the strided loads is slower than plain loads.
template <int Bytes>
void CopyStridedRun(const uint8_t* from, int64_t stride, int count, int16_t* frame16) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const uint8_t* at = from + i * stride;
    frame16[i] = Top16<Bytes>(at);
    frame16[i + 1] = Top16<Bytes>(at + stride);
    frame16[i + 2] = Top16<Bytes>(at + 2 * stride);
    frame16[i + 3] = Top16<Bytes>(at + 3 * stride);
  }
  for (; i < count; ++i) frame16[i] = Top16<Bytes>(from + i * stride);
}

void CopyStridedRun8(const uint8_t* from, int64_t stride, int count, uint8_t* frame8) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const uint8_t* at = from + i * stride;
    frame8[i] = at[0];
    frame8[i + 1] = at[stride];
    frame8[i + 2] = at[2 * stride];
    frame8[i + 3] = at[3 * stride];
  }
  for (; i < count; ++i) frame8[i] = from[i * stride];
}

// The frame in contiguous runs: up to the ring's end, then on from RingStart.
template <int Bytes>
void ExtractFrame(const DeviceState& d, int64_t at, int fftLength, int16_t* frame16, uint8_t* frame8) {
  const int64_t size = RingSize(d);
  const int64_t stride = FrameBytes(d);
  if (size <= 0 || stride <= 0) return;
  if (at + static_cast<int64_t>(fftLength - 1) * stride < size) {  // the common case: no wrap
    if constexpr (Bytes == 1)
      CopyStridedRun8(d.RingStart + at, stride, fftLength, frame8);
    else
      CopyStridedRun<Bytes>(d.RingStart + at, stride, fftLength, frame16);
    return;
  }
  int done = 0;
  while (done < fftLength) {
    const int64_t fit = (size - at + stride - 1) / stride;
    const int run = static_cast<int>(std::min<int64_t>(fit, fftLength - done));
    if constexpr (Bytes == 1)
      CopyStridedRun8(d.RingStart + at, stride, run, frame8 + done);
    else
      CopyStridedRun<Bytes>(d.RingStart + at, stride, run, frame16 + done);
    done += run;
    at += run * stride - size;
  }
}

}  // namespace

void ExtractChannelFrame(const DeviceState& d, int64_t start, int fftLength, int16_t* frame16, uint8_t* frame8) {
  const int64_t at = start >= 0 && start < RingSize(d) ? start : WrapRingOffset(d, start);
  switch (d.BytesPerSample) {
    case 1: ExtractFrame<1>(d, at, fftLength, frame16, frame8); break;
    case 2: ExtractFrame<2>(d, at, fftLength, frame16, frame8); break;
    case 3: ExtractFrame<3>(d, at, fftLength, frame16, frame8); break;
    case 4: ExtractFrame<4>(d, at, fftLength, frame16, frame8); break;
    default: break;
  }
}

void ProcessInputBlock(void* window, uint8_t device, uint32_t overloadMask) {
  if (device >= DEVICE_STATE_COUNT || gDeviceBusy[device]) return;
  gDeviceBusy[device] = true;
  const bool walked = ProcessBlock(window, device, overloadMask);
  // Painting to the window never happens under the processing lock: a caller that holds it
  // copies after leaving it.
  if (walked && gDisplayCopyDeferred) {
    gDisplayCopyWindow = window;
    gDisplayCopyDue = true;
  } else if (walked) {
    gPlatformHooks.CopyDisplayToWindow(window, 0);
  }
  gDeviceBusy[device] = false;
}

void CopyDeferredDisplay() {
  if (!gDisplayCopyDue) return;
  gDisplayCopyDue = false;
  gPlatformHooks.CopyDisplayToWindow(gDisplayCopyWindow, 0);
}

// Will clear the step counter, trigger steps and peaks of every channel.
void ResetBlockRunState() {}
