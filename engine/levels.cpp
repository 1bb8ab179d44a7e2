#include "engine/levels.h"

#include <cmath>
#include <cstdio>

#include "common/pending_core.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "field/field_services.h"
#include "settings/settings_blocks.h"

double gEnvelopeSmoothing = 0.0;
int32_t gDiLabelStarts[8][CHANNEL_COUNT];

namespace {

constexpr int TRIGGER_SOURCE_TABLE = 152;   // current states in gTriggerFlags
constexpr int TRIGGER_PREVIOUS_TABLE = 80;  // previous states
constexpr int ANY_CHANNEL_ENTRY = 8;
constexpr int DIGITAL_INPUT_ENTRY = 34;  // digital input n is entry 34 + n

int16_t ClampToInt16(double v) { return static_cast<int16_t>(v > 32767.0 ? 32767.0 : v); }

bool IsOverloaded(int32_t min, int32_t max) { return min < -OVERLOAD_LIMIT || max > OVERLOAD_LIMIT; }

// Seconds of a channel's SamplesWritten-style count in its recording; < 0 when the channel's
// device has no known rate.
double RecordingSeconds(int channel, int32_t samples) {
  const ChannelState& state = gChannelStates[channel];
  double count = samples;
  if (gMultichannelFile && state.DeviceIndex < DEVICE_STATE_COUNT) {
    int16_t assigned = gDeviceStates[state.DeviceIndex].AssignedCount;
    if (assigned > 0) count /= assigned;
  }
  uint8_t slot = gConfig.DeviceSlot[channel];
  if (slot >= SLOT_COUNT) return -1.0;
  int32_t rate = gConfig.ActualSampleRate[slot] > 0 ? gConfig.ActualSampleRate[slot] : gConfig.SampleRate[slot];
  if (rate <= 0) return -1.0;
  return count / rate;
}

void NoteIntervalStart(int input) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) gDiLabelStarts[input][c] = gChannelStates[c].SamplesWritten;
}

void AddInputLabel(int input, bool interval) {
  char text[8];
  if (gDiLabels.di >= 8)
    std::snprintf(text, sizeof text, "DI%d", input);
  else
    std::snprintf(text, sizeof text, "DI");
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c] || !gChannelStates[c].RecordingOpen) continue;
    double t = RecordingSeconds(c, gChannelStates[c].SamplesWritten);
    if (t < 0.0) continue;
    if (interval) {
      double start = RecordingSeconds(c, gDiLabelStarts[input][c]);
      AddChannelLabel(c, start, t, text, 12);
    } else {
      AddChannelLabel(c, t, -1.0, text, 5);
    }
  }
  if (interval)
    for (int c = 0; c < CHANNEL_COUNT; ++c) gDiLabelStarts[input][c] = 0;
}

void HandleDigitalInputChange(int input) {
  int32_t cur = gTriggerFlags[TRIGGER_SOURCE_TABLE + DIGITAL_INPUT_ENTRY + input];
  int32_t prev = gTriggerFlags[TRIGGER_PREVIOUS_TABLE + DIGITAL_INPUT_ENTRY + input];
  bool fell = cur == 0 && prev != 0;
  bool rose = cur != 0 && prev == 0;
  switch (gDiLabels.eventtype) {
    case 0:
      if (fell) AddInputLabel(input, false);
      break;
    case 1:
      if (rose) AddInputLabel(input, false);
      break;
    case 2:
      if (rose) NoteIntervalStart(input);
      if (fell) AddInputLabel(input, true);
      break;
    case 3:
      if (fell) NoteIntervalStart(input);
      if (rose) AddInputLabel(input, true);
      break;
    default:
      break;
  }
}

}  // namespace

int ScanLevels16(const int16_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, int32_t* marked,
                 uint8_t* anyMark, uint8_t* ringPos, uint8_t** firstMark, int channelCount, int invert,
                 double* envelope, int16_t* rms) {
  int32_t lo = 32767, hi = -32768;
  double sum = 0.0;
  int marks = 0;
  int32_t markBit = invert ? 1 : 0;
  double smoothing = gEnvelopeSmoothing;
  double env = *envelope;
  for (int j = 0; j < count; ++j) {
    int32_t x = samples[j];
    double x2 = static_cast<double>(x) * x;
    if (smoothing != 0.0) env += (x2 - env) * smoothing;
    if (x > hi) hi = x;
    if (x < lo) lo = x;
    sum += x2;
    if ((x & 1) == markBit) {
      if (marks == 0 && firstMark && !*firstMark && ringPos)
        *firstMark = ringPos + static_cast<intptr_t>(channelCount) * j * 2;
      ++marks;
    }
  }
  *envelope = env;
  *min = static_cast<int16_t>(lo);
  *max = static_cast<int16_t>(hi);
  *marked = marks > 5 || marks > count / 8 ? 1 : 0;
  *anyMark = marks > 0 ? 1 : 0;
  if (hi > *peak) *peak = hi;
  if (-lo > *peak) *peak = -lo;
  if (rms) *rms = count > 0 ? ClampToInt16(std::sqrt(sum / count)) : int16_t{0};
  return IsOverloaded(lo, hi) ? 1 : 0;
}

int ScanLevels8(const uint8_t* samples, int count, int16_t* min, int16_t* max, int32_t* peak, double* envelope,
                int16_t* rms) {
  int32_t lo = 127, hi = -128;
  double sum = 0.0;
  double smoothing = gEnvelopeSmoothing;
  double env = *envelope;
  for (int j = 0; j < count; ++j) {
    int32_t x = static_cast<int32_t>(samples[j]) - 128;
    if (smoothing != 0.0) env += (std::abs(x) - env) * smoothing;
    if (x > hi) hi = x;
    if (x < lo) lo = x;
    sum += static_cast<double>(x) * x;
  }
  *envelope = env;
  lo *= 256;
  hi *= 256;
  *min = static_cast<int16_t>(lo);
  *max = static_cast<int16_t>(hi);
  if (hi > *peak) *peak = hi;
  if (-lo > *peak) *peak = -lo;
  if (rms) *rms = count > 0 ? ClampToInt16(std::trunc(std::sqrt(sum / count)) * 256.0) : int16_t{0};
  return IsOverloaded(lo, hi) ? 1 : 0;
}

float LevelToDbfs(int32_t level) {
  double v = level != 0 ? static_cast<double>(level) : 0.001;
  return static_cast<float>(20.0 * std::log10(v / 32768.0));
}

void SortFloatsAscending(float* values, int count) {
  for (int j = 0; j < count; ++j)
    for (int i = j + 1; i < count; ++i)
      if (values[j] > values[i]) {
        float t = values[j];
        values[j] = values[i];
        values[i] = t;
      }
}

void MergeChannelTriggerFlags() {
  int32_t merged = 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) merged |= gTriggerFlags[TRIGGER_SOURCE_TABLE + c];
  gTriggerFlags[TRIGGER_SOURCE_TABLE + ANY_CHANNEL_ENTRY] = merged;
}

void AddDigitalInputLabels() {
  if (gDiLabels.di >= 0 && gDiLabels.di < 8) {
    HandleDigitalInputChange(gDiLabels.di);
    return;
  }
  if (gDiLabels.di >= 8)
    for (int n = 0; n < 8; ++n) HandleDigitalInputChange(n);
}
