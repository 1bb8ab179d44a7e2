/*
 * Takes each delivered block through a fixed sequence: triggers from the timer, digital inputs and
 * time programs are refreshed, the steps are planned, the assigned channels are measured step by
 * step, and the deciding channels then open, hold or close recordings. Measuring and deciding meet
 * only in shared state: AnalyseStep leaves detections in the trigger entries and DecideChannel
 * reads them afterwards. Magnitudes sit in one buffer for all channels, so a channel's step must
 * be finished before the next channel's begins. Carried from block to block are, among others, the
 * previous block position, the measured step time, the hold countdowns and the trigger entries.
 */
#include "legacy/engine/block_processing.h"

#include <cstring>
#include <numeric>

#include "legacy/common/file_access.h"
#include "legacy/drivers/sample_formats.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/display_layout.h"
#include "legacy/engine/held_recordings.h"
#include "legacy/engine/ines_fft.h"
#include "legacy/engine/level_scans.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "legacy/settings/time_programs.h"

ChannelTracking gTracking[CHANNEL_COUNT];
int32_t gBlockPeaks[CHANNEL_COUNT];

namespace {

// The factors are near reciprocals, 1.2 x 0.833 = 0.9996, so the thinned steps span almost the
// whole block without running past it.
constexpr double THIN_STEP_FACTOR = 1.2;
constexpr double THIN_COUNT_FACTOR = 0.833;
constexpr int STEP_ALIGNMENT = 4;
constexpr int32_t LEVEL_DETECTED = 2;  // seen in its own block and the next
constexpr char TRIGGERED_TEXT[] = "TRG  ";
constexpr char QUIET_TEXT[] = "              ";  // 14 blanks
constexpr char GATE_CLOSED_TEXT[] = "! ";

// Only the low byte of an entry counts as its state.
int32_t EntryState(int code) { return TriggerSourceEntry(code) & 0xFF; }

// Codes whose toggle latch Toggle reads: keys, DIO bits, markers, joystick.
bool HasToggleLatch(int code) {
  return code == TRIGGER_ANY_CHANNEL || (code >= TRIGGER_ANY_KEY && code < TRIGGER_BUTTON1) ||
         code >= TRIGGER_DIO_FIRST;
}

bool NeedsSpectrum(int channel) {
  return gConfig.FreqRange[channel] || gConfig.Display == DISPLAY_SPECTROGRAM ||
         gConfig.Display == DISPLAY_ENERGY || gConfig.EntropyEnable[channel] || gTrackFrequency;
}

bool UsesBandLevel(int channel) { return gConfig.FreqRange[channel] || gConfig.Display == DISPLAY_ENERGY; }

// Speaking becomes 1 on a detecting step and 2 on the first step without one. PeakBin, LargestBin
// and LastPeakTime outlive that change, so the ended peak can still be reported; clearing
// LargestValue lets the next detection start a new maximum.
void TrackFrequency(int channel, int32_t level, TriggerBand band, int64_t now) {
  ChannelTracking& track = gTracking[channel];
  if (level > gChannels[channel].LevelThreshold && !band.Empty()) {
    track.PeakBin = FindBandPeakBin(gMagnitudes, band);
    if (gMagnitudes[track.PeakBin] > track.LargestValue) {
      track.LargestValue = gMagnitudes[track.PeakBin];
      track.LargestBin = track.PeakBin;
    }
    track.LastPeakTime = now;
    track.Speaking = 1;
  } else {
    track.LargestValue = 0;
    if (track.Speaking == 1) track.Speaking = 2;
  }
}

// One analysis step of one channel at read position p.
void AnalyseStep(int device, int channel, const uint8_t* p, int64_t step, int64_t now) {
  // Static, so one buffer serves successive calls and the function must not run on two threads at
  // once. Its size is the upper limit for FftLength.
  static int16_t extracted[INES_FFT_MAX_LENGTH];
  const DeviceState& record = gDevices[device];
  ChannelState& state = gChannels[channel];
  const int n = gConfig.FftLength;
  const int bytes = record.BytesPerSample;
  // 8- and 16-bit data of a one-channel device is read where it lies; wider samples and
  // interleaved channels are taken out first (wider ones through their top 16 bits).
  const void* samples = p;
  if (record.ChannelCount > 1 || bytes > 2) {
    ExtractAnalysisSamples(p, bytes, record.ChannelCount, GetChannelInterleaveIndex(channel), n, extracted);
    samples = extracted;
  }
  const int analysisBytes = bytes == 1 ? 1 : 2;
  const bool spectrum = NeedsSpectrum(channel);
  if (spectrum) ComputeSpectrumColumn(analysisBytes, n, samples, gMagnitudes, gWindowTable, gTwiddleTable);

  int32_t min = 0, max = 0, marker = 0;
  const int overload =
      analysisBytes == 1
          ? ScanLevels8(static_cast<const uint8_t*>(samples), n, &min, &max, &gBlockPeaks[channel])
          : ScanLevels16(static_cast<const int16_t*>(samples), n, &min, &max, &gBlockPeaks[channel], &marker);
  // Stays set across steps and blocks until DecideChannel gets the overload sound played.
  if (overload) gOverloadPending = 1;

  const TriggerBand band{state.LowerBin, state.UpperBin};
  int32_t level;
  if (UsesBandLevel(channel))
    level = ComputeBandLevel(gMagnitudes, band, gConfig.Energy[channel] != 0);
  else
    level = ComputeWaveformLevel(min, max);
  const double ratio = gConfig.EntropyEnable[channel] ? ComputeEntropyRatio(gMagnitudes, band) : 0;
  if (!gDisplayFrozen)
    gRoadHooks.DrawAnalysisColumn({device, channel, record.DisplayX, level, overload, min, max, ratio,
                                   spectrum ? gMagnitudes : nullptr});

  const bool entropyPassed = !gConfig.EntropyEnable[channel] || ratio < gConfig.EntropyLimit[channel];
  // An empty band finds nothing where the band decides.
  const bool bandUsable = !(UsesBandLevel(channel) || gConfig.EntropyEnable[channel]) || !band.Empty();
  if (level > state.LevelThreshold && entropyPassed && bandUsable) {
    TriggerSourceEntry(TRIGGER_LEVEL_FIRST + channel) = LEVEL_DETECTED;
    if (state.MinDetectionSamples != 0) {
      // step is in bytes: 2456 bytes from a stereo 16-bit device add 2456 / 4 = 614 frames. A
      // thinned step counts with its longer length.
      state.DetectionRun += step / (static_cast<int64_t>(record.ChannelCount) * bytes);
      if (state.DetectionRun > state.DetectionMax) state.DetectionMax = state.DetectionRun;
    } else {
      state.DetectionRun = 0;
    }
  }
  if (gTrackFrequency) TrackFrequency(channel, level, band, now);
  SetTriggerSourceState(TRIGGER_MARKER_FIRST + channel, marker);
  TriggerSourceEntry(TRIGGER_PLAY_BUTTON) = gPlaying;
}

void AdvanceDisplayColumn(DeviceState& record) {
  if (gDisplayFrozen) return;
  // With a left edge of 40 and a width of 600, column 640 is the last one and the next is 41.
  if (++record.DisplayX > gStripLeft + gStripWidth) record.DisplayX = gStripLeft + 1;
}

void CloseHeldRecording(void* window, int channel) {
  ChannelState& state = gChannels[channel];
  state.RecordingOpen = 0;
  CloseWavFile(channel, 1);
  if (gMonitorSettings[channel].SayStartStop) gRoadHooks.PlayStartStopSound(channel);
  // Null when this recording doesn't wait for a name. The pointer goes stale once
  // DropHeldRecording erases the entry, so the hand-over flag is set before that.
  HeldRecording* held = FindHeldRecording(channel, state.FilePath);
  // AutoTransfer counts channels from one: 3 picks channel index 2.
  if (gConfig.AutoTransfer == channel + 1 || gAutoTransferAllChannels) {
    // A recording that waits for its new name is handed over under it.
    if (held) {
      held->TransferHeld = true;
    } else {
      gRoadHooks.TransferToAnalysisProgram(window, state.FilePath);
      if (gConfig.AutoTransferWait) gAwaitingHandshake = 1;
    }
  }
  const bool increment = gConfig.Increment[channel] != 0;
  const bool kept = IsRecordingKept(state, increment);
  if (!kept) {
    if (held) DropHeldRecording(channel, state.FilePath);
    DeleteDataFile(state.FilePath);
    // Takes back the number DecideChannel added when it opened this file.
    if (gFileNameSettings.Track) --gConfig.FileNumber[channel];
  }
  // Without Increment every event is logged, though its file goes.
  if (!increment || kept) LogRecordingDuration(channel);
  state.DetectionRun = state.DetectionMax = 0;
  gRoadHooks.SaveFileNumberKey(channel);
}

// A hold in numbers: with HoldReload 48000 and blocks of 4800 frames, the last block that reloads
// leaves 43200, nine quiet blocks bring it to 0 and the tenth closes the file. Opening and
// reloading need at least one analysis step; closing doesn't.
void DecideChannel(void* window, int channel, const StepPlan& plan) {
  ChannelState& state = gChannels[channel];
  const DeviceState& record = gDevices[state.DeviceRow];
  int triggered = ResolveTriggerState(channel);
  if (plan.Steps > 0) {
    char status[32] = "";
    const uint8_t gateSource = gTriggerLogic.GateSource;
    // Without a gate source the gate counts as open and GateInvert has no effect.
    int gate = gateSource ? EntryState(gateSource) != 0 : 1;
    if (gateSource && gTriggerLogic.GateInvert) gate = !gate;
    if (gateSource && !gate) std::strcat(status, GATE_CLOSED_TEXT);
    // Silences the trigger but leaves HoldCountdown alone, so an open recording runs out its hold
    // instead of ending at once.
    if (gAwaitingHandshake || (gPlayMode.DisableTrigger && gPlaying)) triggered = 0;
    if (!triggered) {
      std::strcat(status, QUIET_TEXT);
    } else {
      std::strcat(status, TRIGGERED_TEXT);
      // A closed gate blocks the reload as well as the opening. The status text and the control
      // output still follow the trigger, whatever the gate says.
      if (state.Armed && (gate || !gateSource)) {
        state.HoldCountdown = state.HoldReload;
        if (!state.RecordingOpen) {
          if (gFileNameSettings.Track) ++gConfig.FileNumber[channel];
          if (OpenChannelRecording(channel)) {
            if (gMonitorSettings[channel].SayStartStop) gRoadHooks.PlayStartStopSound(channel);
            WriteRecordingStart(channel, plan.ProcessedBytes);
          }
        }
      }
    }
    if (gCtrlOutSettings.Flags & TRIGGER_STATE_FLAG) gRoadHooks.RunControlOutputAction(channel, triggered);
    gRoadHooks.DrawChannelStatus(channel, status, state.HoldCountdown >= 1);
  }
  // The flag is cleared only when PlayOverloadSound returns true; until then the warning waits for
  // a later channel or block.
  if (gOverloadPending && gMonitorSettings[channel].SayOverload && gRoadHooks.PlayOverloadSound(channel))
    gOverloadPending = 0;
  if (state.HoldCountdown < 1 && state.RecordingOpen)
    CloseHeldRecording(window, channel);
  else if (state.HoldCountdown >= 1)
    state.HoldCountdown -= plan.ProcessedBytes / record.BytesPerSample / record.ChannelCount;
}

void RunBlockPrologue(void* window, int device) {
  gRoadHooks.BeginBlockDrawing(window, device);
  const int64_t now = gRoadHooks.NowSeconds();
  // Moves on from the due time, not from now, and by one period per block. The timer so keeps its
  // grid, and after a delay it catches up over several blocks.
  if (gIntervalDue < now) {
    gIntervalDue += gIntervalTimerPeriod;
    TriggerSourceEntry(TRIGGER_INTERVAL_TIMER) = 1;
  }
  if (gDigitalInputsUsed) gRoadHooks.ReadDigitalInputs(0);
  for (int program = 0; program < TIME_PROGRAM_COUNT; ++program)
    if (gTimeProgramMask & (1u << program))
      TriggerSourceEntry(TRIGGER_TIME_PROGRAM_FIRST + program) = IsTimeProgramActive(program) ? 1 : 0;
}

}  // namespace

StepPlan PlanAnalysisSteps(int64_t distance, int32_t stepBytes, int frameBytes, float stepTimeMs,
                           float frameTimeMs, bool neverThin) {
  // With no step length or no new data the plan stays at zero steps and zero bytes: DecideChannel
  // then starts nothing and counts nothing down.
  StepPlan plan{0, stepBytes, 0};
  if (stepBytes <= 0 || distance <= 0) return plan;
  plan.Steps = distance / stepBytes;
  plan.ProcessedBytes = plan.Steps * stepBytes;
  if (neverThin || !(stepTimeMs > frameTimeMs) || plan.Steps <= 0) return plan;
  // Whole frames, so that every step starts on its channel's samples.
  const int64_t frame = frameBytes > 0 ? frameBytes : 1;
  // The least common multiple of the frame and 4: six-byte frames give 6 / 2 x 4 = 12.
  const int64_t unit = frame / std::gcd(frame, int64_t{STEP_ALIGNMENT}) * STEP_ALIGNMENT;
  // For example, 10 steps of 1024 bytes with four-byte frames, when a step took twice its frame
  // time: 1024 x 1.2 x 2 = 2457 is cut to 2456 bytes, and 10 x 0.833 / 2 gives 4 steps. They span
  // 9824 of the 10240 bytes, and ProcessedBytes stays at 10240.
  plan.StepBytes = static_cast<int64_t>(stepBytes * THIN_STEP_FACTOR * stepTimeMs / frameTimeMs) / unit * unit;
  plan.Steps = static_cast<int64_t>(plan.Steps * THIN_COUNT_FACTOR * frameTimeMs / stepTimeMs);
  // Very slow steps cut the count to nothing: 10 steps at ten times the frame time give 0.833, so
  // 0. One normal step keeps the block from passing unanalysed.
  if (plan.Steps == 0) {
    plan.Steps = 1;
    plan.StepBytes = stepBytes;
  }
  return plan;
}

int ResolveTriggerState(int channel) {
  int code = gConfig.TriggerSource[channel];
  // The two codes for a channel's own source become real entry codes first, so the checks below
  // see the final code.
  if (code == TRIGGER_OWN_LEVEL) code = TRIGGER_LEVEL_FIRST + channel;
  if (code == TRIGGER_OWN_MARKER) code = TRIGGER_MARKER_FIRST + channel;
  if (code > TRIGGER_SOURCE_COUNT) return 0;
  if (code == TRIGGER_CHANNEL_BUTTON) return (gChannelButtonStates[channel] & 0xFF) != 0;
  // For a code without a latch Toggle has no effect and the live entry decides.
  if (gConfig.Toggle[channel] && HasToggleLatch(code)) return (TriggerSourceToggle(code) & 0xFF) != 0;
  return EntryState(code) != 0;
}

// A minimum of 0 or less switches its check off. Both limits are in frames: with MinFileSamples
// 24000, a file of 20000 is dropped. Without Increment nothing is kept, not even the last part of
// a split recording.
bool IsRecordingKept(const ChannelState& state, bool increment) {
  if (increment && state.ContinuesSplit) return true;
  return increment && (state.MinFileSamples <= 0 || state.SamplesWritten >= state.MinFileSamples) &&
         (state.MinDetectionSamples <= 0 || state.DetectionMax >= state.MinDetectionSamples);
}

void ProcessInputBlock(void* window, int device) {
  DeviceState& record = gDevices[device];
  uint8_t* const block = record.BlockData;
  RunBlockPrologue(window, device);

  // A negative distance means the ring has wrapped: in a ring of 65536 bytes, going from offset
  // 61440 to 4096 gives -57344 + 65536 = 8192. Equal positions mean no new data.
  int64_t distance = record.BlockData - record.PrevBlock;
  if (distance < 0) distance += record.RingBytes;
  const int frameBytes = record.ChannelCount * record.BytesPerSample;
  const StepPlan plan = PlanAnalysisSteps(distance, record.StepBytes, frameBytes, record.StepTimeMs,
                                          record.FrameTimeMs, IsWavFileWithoutOutput(record));
  const uint64_t started = gRoadHooks.TickMs();
  const int assigned = CountAssignedChannels(record);
  for (int i = 0; i < assigned; ++i) {
    int32_t& entry = TriggerSourceEntry(TRIGGER_LEVEL_FIRST + record.ChannelList[i]);
    // A detection sets the entry to 2. The next block lowers it to 1, which still triggers, and
    // the one after to 0 unless a step detects again. This must come before the steps, or it would
    // shorten fresh detections.
    if (entry >= 1) --entry;
    gBlockPeaks[record.ChannelList[i]] = 0;
  }

  // Reads stay inside the ring's spare second half, which takes what runs past its end.
  const uint8_t* const limit = record.RingStart + 2 * static_cast<int64_t>(record.RingBytes) - record.StepBytes;
  const int64_t now = gRoadHooks.NowSeconds();
  const int startX = record.DisplayX;
  for (int64_t s = 0; s < plan.Steps; ++s) {
    const uint8_t* p = block + s * plan.StepBytes;
    if (p > limit) break;
    for (int i = 0; i < assigned; ++i) AnalyseStep(device, record.ChannelList[i], p, plan.StepBytes, now);
    AdvanceDisplayColumn(record);
  }
  if (plan.Steps > 0) gRoadHooks.DrawLevelMeters(device);
  MergeChannelTriggerFlags();

  // The deciding channels are the first entries of ChannelList; the loop above measures those
  // after them too, but they get no decision.
  const int deciding = CountDecidingChannels(record);
  for (int i = 0; i < deciding; ++i) {
    const int channel = record.ChannelList[i];
    // A channel that only serves as a trigger source never records.
    if (gConfig.Active[channel]) DecideChannel(window, channel, plan);
  }

  // Covers the steps, the meters and the decisions, shared out per step: 30 ms for 10 steps is 3
  // ms. The next block's plan compares it with the frame time, so slow file work also leads to
  // thinning.
  if (plan.Steps > 0)
    record.StepTimeMs = static_cast<float>(gRoadHooks.TickMs() - started) / static_cast<float>(plan.Steps);
  record.PrevBlock = block;
  gRoadHooks.EndBlockDrawing(device, record.DisplayX != startX);
  for (int i = 0; i < assigned; ++i) {
    const int channel = record.ChannelList[i];
    if (gChannels[channel].UsedAsTriggerSource)
      gRoadHooks.DrawTriggerSourceEvent(channel, EntryState(TRIGGER_LEVEL_FIRST + channel) != 0);
  }
  // Cleared only after a block with steps, because DecideChannel ignores triggers in a block
  // without any; the timer's pulse would otherwise be lost there.
  if (plan.Steps > 0) TriggerSourceEntry(TRIGGER_INTERVAL_TIMER) = 0;
}
