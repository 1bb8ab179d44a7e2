/*
 * Turns the bins, steps and sample counts of one measured call into the texts of its list row and
 * of its section label. PrepareEvaluatedCallRow decides whether the call counts at all and then
 * lets BuildCallRow walk the flag bits from low to high, one or more cells per set bit.
 * CountCallRowCells walks the same bits, so the two loops must change together or the columns and
 * cells drift apart. The records and settings are shared globals and are read here, while
 * numbering and dropping calls is left to the measurement routines.
 */
#include "analysis/call_rows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/call_measurement.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/time_stamps.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/levels.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"

namespace {

constexpr double SLOPE_LIMIT = 100000000.0;
// Divides by the 16-bit full scale 32768 twice, since energy is quadratic in the sample value.
constexpr double ENERGY_SCALE = 1.0 / 32768.0 / 32768.0;
constexpr int STAMP_SIZE = 64;

bool Has(uint32_t bits) { return (static_cast<uint32_t>(gCallSettings.Flags) & bits) != 0; }
bool Has2(uint32_t bits) { return (static_cast<uint32_t>(gCallSettings.Flags2) & bits) != 0; }

// The number is formatted first and the separator changed in the finished text, so format must
// produce a plain number.
void FormatWithSeparator(char* text, int size, const char* format, double value) {
  std::snprintf(text, size, format, value);
  ApplyDecimalSeparator(text);
}

// Column bits that are followed by a "t " column with POSITIONS.
bool HasPositionColumn(uint32_t bit) {
  // Asked by both CountCallRowCells and BuildCallRow. A bit added here also needs its positionStep
  // set in the switch of BuildCallRow, or its position shows as step 0.
  return bit == CallFlags::MIN_FREQ || bit == CallFlags::MAX_FREQ || bit == CallFlags::BEST_FREQ ||
         bit == CallFlags::PEAK_AMPLITUDE || bit == CallFlags::MIN_SLOPE || bit == CallFlags::MAX_SLOPE;
}

bool IsFileInput(int channel) {
  const uint8_t type = gConfig.DeviceType[channel];
  return type == WAV_FILE || type == WAV_FILE_FOLDER;
}

// Frames in one input buffer of the channel's device.
int64_t InputBufferFrames(int channel) {
  // The modulo keeps the index inside the array of device states.
  const DeviceState& d = gDeviceStates[gChannelStates[channel].DeviceIndex % DEVICE_STATE_COUNT];
  const int64_t frameBytes = static_cast<int64_t>(d.BytesPerSample) * d.ChannelCount;
  // A device whose sample size or channel count is still zero yields 0 frames instead of a
  // division by zero.
  return frameBytes > 0 ? d.BufferBytes / frameBytes : 0;
}

// Seconds of the call start within a file input.
double FileInputSeconds(int channel, const CallUnits& u) {
  // Only the low 32 bits of the start are used. One input buffer is taken off: start 48000 with
  // buffers of 4800 frames at 48000 Hz gives 0.9 s. A start inside the first buffer gives a
  // negative time.
  const int64_t low = static_cast<uint32_t>(gCallMeasurements[channel].PreviousStart);
  return static_cast<double>(low - InputBufferFrames(channel)) / u.SampleRate;
}

// The time comes from one of three bases: the file's time text plus the place in the file, the
// run's start text plus the samples counted so far, or the clock at the moment of evaluation. All
// three end in the same date conversion.
void FormatTimestampCell(int channel, const CallUnits& u, char* text, int size) {
  char stamp[STAMP_SIZE] = "";
  const uint64_t start = gCallMeasurements[channel].PreviousStart;
  if (IsFileInput(channel)) {
    std::snprintf(stamp, sizeof stamp, "%s", gFileTimeTexts[channel]);
    AddSecondsToDateText(stamp, FileInputSeconds(channel, u));
  } else if (Has2(CallFlags2::TIMESTAMP_FROM_SAMPLES)) {
    double seconds;
    // At whole kHz rates the integer division cuts to full milliseconds: sample 48123 at 48000 Hz
    // is 48123 / 48 = 1002, so 1.002 s. Rates such as 44100 have no whole number of samples per
    // millisecond and are divided directly.
    if (u.SampleRate % 1000 == 0)
      seconds = static_cast<double>(start / static_cast<uint64_t>(u.SampleRate / 1000)) * 0.001;
    else
      seconds = static_cast<double>(start) / u.SampleRate;
    std::snprintf(stamp, sizeof stamp, "%s", gRunStartTexts[channel]);
    AddSecondsToDateText(stamp, seconds);
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "%.3f", seconds - std::floor(seconds));
    const size_t used = std::strlen(stamp);
    // 1.002 s gives the fraction text "0.002"; skipping its first character appends ".002".
    std::snprintf(stamp + used, sizeof stamp - used, "%s", fraction + 1);
  } else {
    FormatLocalDateTime(stamp, 1);
  }
  ConvertDateFormat(gDateFormat, stamp);
  std::snprintf(text, size, "%s", stamp);
}

// The cell stays empty when the channel has neither a file input nor an open recording, because
// there is no file to measure from.
void FormatFileOffsetCell(int channel, const CallUnits& u, char* text, int size) {
  text[0] = 0;
  if (IsFileInput(channel)) {
    char duration[DURATION_TEXT_SIZE];
    FormatDuration(duration, FileInputSeconds(channel, u), 1);
    ApplyDecimalSeparator(duration);
    std::snprintf(text, size, "%s", duration);
    return;
  }
  const ChannelState& s = gChannelStates[channel];
  if (!s.RecordingOpen) return;
  const uint32_t low = static_cast<uint32_t>(gCallMeasurements[channel].PreviousStart);
  // The unsigned difference stays right when the low 32 bits wrap between the two starts, and the
  // cast makes it signed: a call at 1000 in a recording begun at 1480 is -480 frames, or -0.010 s
  // at 48000 Hz.
  const int32_t offset = static_cast<int32_t>(low - static_cast<uint32_t>(s.StartOffset));
  std::snprintf(text, size, "%.3f", static_cast<double>(offset) / u.SampleRate);
}

void FormatFileNameCell(int channel, char* text, int size) {
  const bool full = Has2(CallFlags2::FULL_PATH);
  auto part = [full](const char* path) { return full ? path : path + GetFileNameOffset(path); };
  int used = 0;
  text[0] = 0;
  // The folder test looks at channel 0 whatever channel is being written. The source file then
  // comes first in the cell, followed by a blank and the recording.
  if (gConfig.DeviceType[0] == WAV_FILE_FOLDER) {
    const char* source = gConfig.WavSourcePath[gConfig.DeviceSlot[0] % SLOT_COUNT];
    used = std::snprintf(text, size, "%s ", part(source));
    // snprintf returns the length it wanted, so a value of size or more means the text was cut and
    // no room is left for the second path.
    if (used >= size) return;
  }
  const ChannelState& s = gChannelStates[channel];
  if (s.RecordingOpen) std::snprintf(text + used, size - used, "%s", part(s.FilePath));
}

void FormatPositionCell(int step, const CallUnits& u, char* text, int size) {
  const double seconds = step * u.StepSeconds;
  if (Has(CallFlags::TIME_IN_MS))
    FormatWithSeparator(text, size, "%.1f", seconds * 1000.0);
  else
    FormatWithSeparator(text, size, "%.4f", seconds);
}

}  // namespace

void FormatCallTime(char* text, int size, double seconds) {
  if (Has(CallFlags::TIME_IN_MS))
    FormatWithSeparator(text, size, "%.1f", seconds * 1000.0);
  else
    FormatWithSeparator(text, size, "%.3f", seconds);
}

// Whole Hz are cut, not rounded: 1999.9 shows 1999. Values beyond the int range take the trunc
// path, as casting them to int would be undefined.
void FormatCallFrequency(char* text, int size, double hz) {
  if (Has(CallFlags::FREQ_KHZ))
    FormatWithSeparator(text, size, "%.2f", hz * 0.001);
  else if (std::fabs(hz) < 2147483647.0)
    std::snprintf(text, size, "%i", static_cast<int>(hz));
  else
    std::snprintf(text, size, "%.0f", std::trunc(hz));
}

// Example: 4 bins of 100 Hz over a distance of 2 steps of 0.001 s is 4 * 100 / 0.001 / 2 = 200000
// Hz/s. FREQ_KHZ makes it 200 and TIME_IN_MS as well makes it 0.2 kHz/ms.
void FormatCallSlope(char* text, int size, int slopeBins, double binHz, double stepSeconds) {
  int d = gCallSettings.SlopeCalcDistance;
  // A distance of zero or less counts as one step, which keeps the division defined.
  if (d < 1) d = 1;
  double v = slopeBins * binHz / stepSeconds / d;
  if (Has(CallFlags::FREQ_KHZ)) v *= 0.001;
  if (Has(CallFlags::TIME_IN_MS)) v *= 0.001;
  text[0] = 0;
  // An infinite or undefined slope, as from a step time of zero, fails this comparison too and
  // leaves the cell empty.
  if (std::fabs(v) < SLOPE_LIMIT) FormatWithSeparator(text, size, "%.2f", v);
}

int CountCallTracePoints(int channel) {
  const CallMeasurement& m = gCallMeasurements[channel];
  if (!Has(CallFlags::TRACE) || !m.FrequencyTrace) return 0;
  // The smallest of three limits wins: 120 steps with TraceMaxEntries 50 gives 50 points. A
  // negative setting ends as 0.
  int count = m.StepCount < gCallSettings.TraceMaxEntries ? m.StepCount : gCallSettings.TraceMaxEntries;
  if (count > CALL_TRACE_MAX_STEPS) count = CALL_TRACE_MAX_STEPS;
  return count > 0 ? count : 0;
}

void FormatCallTracePoint(int channel, int index, char* text, int size) {
  const CallUnits u = GetCallUnits(channel);
  const CallMeasurement& m = gCallMeasurements[channel];
  // A missing trace buffer or an index outside it reads as bin 0, so the caller gets "0" or "0.00"
  // and no invalid access.
  const int bin = (m.FrequencyTrace && index >= 0 && index < CALL_TRACE_ENTRIES) ? m.FrequencyTrace[index] : 0;
  FormatCallFrequency(text, size, bin * u.BinHz);
}

int CountCallRowCells(uint32_t flags) {
  int count = 1;
  for (uint32_t bit = 0x1; bit <= CallFlags::TRACE; bit <<= 1) {
    if (!(flags & bit)) continue;
    // Must match the calls of next() in BuildCallRow: GPS_POSITION takes latitude, longitude and
    // elevation, and MIN_FREQ with POSITIONS takes two cells.
    count += bit == CallFlags::GPS_POSITION ? 3 : 1;
    if ((flags & CallFlags::POSITIONS) && HasPositionColumn(bit)) count += 1;
  }
  return count;
}

void BuildCallRow(int channel, CallRow* row) {
  const CallMeasurement& m = gCallMeasurements[channel];
  const CallUnits u = GetCallUnits(channel);
  const uint32_t flags = static_cast<uint32_t>(gCallSettings.Flags);
  const double gap = GetCallGapSeconds(channel);
  row->Count = 0;
  // Hands out the next cell, emptied, so a case that writes nothing leaves a blank column. Once
  // the row is full it returns the last cell again and Count stands still, so nothing is written
  // past the array.
  auto next = [row]() -> char* {
    char* cell = row->Cells[row->Count < CALL_ROW_MAX_CELLS ? row->Count : CALL_ROW_MAX_CELLS - 1];
    if (row->Count < CALL_ROW_MAX_CELLS) row->Count += 1;
    cell[0] = 0;
    return cell;
  };
  const int size = CALL_ROW_CELL_SIZE;
  std::snprintf(next(), size, "%i", m.CallNumber);
  for (uint32_t bit = 0x1; bit <= CallFlags::TRACE; bit <<= 1) {
    if (!(flags & bit)) continue;
    char* cell = next();
    int positionStep = 0;
    switch (bit) {
      case CallFlags::CLASSIFY: std::snprintf(cell, size, "?"); break;
      case CallFlags::GROUPS: std::snprintf(cell, size, "%i", m.GroupNumber); break;
      case CallFlags::INTERVAL:
        // Blank when the gap is negative or longer than GroupTime, as it then separates groups.
        // With GroupTime 0.5, a gap of 0.2 s or exactly 0.5 s is shown and 0.7 s is not.
        if (!(gap > gCallSettings.GroupTime) && !(gap < 0.0)) FormatCallTime(cell, size, gap);
        break;
      case CallFlags::DURATION: FormatCallTime(cell, size, m.StepCount * u.StepSeconds); break;
      case CallFlags::MIN_FREQ:
        // Without loud steps the minimum is still its start value: no frequency to show.
        if (m.LoudStepCount) FormatCallFrequency(cell, size, m.MinFrequencyBin * u.BinHz);
        positionStep = m.MinFrequencyStep;
        break;
      case CallFlags::MAX_FREQ:
        FormatCallFrequency(cell, size, m.MaxFrequencyBin * u.BinHz);
        positionStep = m.MaxFrequencyStep;
        break;
      case CallFlags::MEAN_FREQ:
        // The mean runs over the loud steps only: a sum of 300 over 4 steps is bin 75, or 7500 Hz
        // with bins of 100 Hz. Without loud steps it is 0 and no division takes place.
        FormatCallFrequency(cell, size,
                            m.LoudStepCount ? static_cast<double>(m.FrequencySum) / m.LoudStepCount * u.BinHz : 0.0);
        break;
      case CallFlags::BANDWIDTH:
        if (m.LoudStepCount)
          FormatCallFrequency(cell, size, static_cast<double>(m.MaxFrequencyBin - m.MinFrequencyBin) * u.BinHz);
        break;
      case CallFlags::START_FREQ: FormatCallFrequency(cell, size, m.StartFrequencyBin * u.BinHz); break;
      case CallFlags::END_FREQ: FormatCallFrequency(cell, size, m.EndFrequencyBin * u.BinHz); break;
      case CallFlags::BEST_FREQ:
        FormatCallFrequency(cell, size, m.PeakFrequencyBin * u.BinHz);
        positionStep = m.PeakStep;
        break;
      case CallFlags::PEAK_AMPLITUDE:
        // Adding the channel's full scale level turns dB below full scale into sound pressure
        // level: -20 with a full scale of 100 shows 80.0.
        FormatWithSeparator(cell, size, "%.1f", LevelToDbfs(m.PeakAmplitude / 2) + gConfig.FullScaleSpl[channel]);
        positionStep = m.PeakStep;
        break;
      case CallFlags::ENERGY:
        FormatWithSeparator(cell, size, "%e", m.EnergySum * ENERGY_SCALE / u.SampleRate);
        break;
      case CallFlags::MIN_SLOPE:
        FormatCallSlope(cell, size, m.MinSlope, u.BinHz, u.StepSeconds);
        positionStep = m.MinSlopeStep;
        break;
      case CallFlags::MAX_SLOPE:
        FormatCallSlope(cell, size, m.MaxSlope, u.BinHz, u.StepSeconds);
        positionStep = m.MaxSlopeStep;
        break;
      case CallFlags::CURVATURE: FormatCallFrequency(cell, size, m.Curvature * u.BinHz); break;
      case CallFlags::TIMESTAMP: FormatTimestampCell(channel, u, cell, size); break;
      case CallFlags::FILE_OFFSET: FormatFileOffsetCell(channel, u, cell, size); break;
      case CallFlags::GPS_POSITION: {
        // Both extra cells are taken before GPS is checked, so with GPS off the three columns stay
        // blank and later columns keep their places.
        char* longitude = next();
        char* elevation = next();
        if (static_cast<uint32_t>(gGpsSettings.SetupFlags) & GpsSetupFlags::ENABLED) {
          std::snprintf(cell, size, "%.6f", gGpsState.Latitude);
          FormatWithSeparator(longitude, size, "%.6f", gGpsState.Longitude);
          FormatWithSeparator(elevation, size, "%.6f", gGpsState.Elevation);
        }
        break;
      }
      case CallFlags::FILE_NAME: FormatFileNameCell(channel, cell, size); break;
      // The row holds only the time of one step; the trace frequencies are formatted one by one
      // through FormatCallTracePoint.
      case CallFlags::TRACE: FormatCallTime(cell, size, u.StepSeconds); break;
      default: break;
    }
    // The position directly follows its value, using the step that the case above stored.
    if ((flags & CallFlags::POSITIONS) && HasPositionColumn(bit)) FormatPositionCell(positionStep, u, next(), size);
  }
}

int PrepareEvaluatedCallRow(int channel, CallRow* row, int* newGroup) {
  *newGroup = 0;
  row->Count = 0;
  if (!AreCallEvaluationGatesOpen(channel)) return 0;
  // Both exits lie before NumberEvaluatedCall, so a call held back or dropped is not numbered
  // there. The row shows the call and group numbers and therefore has to be built after it.
  if (DropShortCall(channel)) return 0;
  *newGroup = NumberEvaluatedCall(channel);
  BuildCallRow(channel, row);
  return 1;
}

int BuildCallLabel(int channel, const char* className, double* start, double* end, char* text, int size) {
  const ChannelState& s = gChannelStates[channel];
  const bool fileInput = IsFileInput(channel);
  if (!fileInput && !s.RecordingOpen) return 0;
  const CallMeasurement& m = gCallMeasurements[channel];
  const uint32_t low = static_cast<uint32_t>(m.PreviousStart);
  // A file input is counted from the start of the file less one input buffer, a recording from its
  // own StartOffset with the same wrapping difference as the file offset cell.
  const int64_t offset = fileInput ? static_cast<int64_t>(low) - InputBufferFrames(channel)
                                   : static_cast<int32_t>(low - static_cast<uint32_t>(s.StartOffset));
  const int slot = gConfig.DeviceSlot[channel] % SLOT_COUNT;
  const int n = gConfig.FftLength;
  // The overlap and both rates are divisors below, so unset values become 1.
  const int ov = gConfig.Overlap > 0 ? gConfig.Overlap : 1;
  // The start moves on by one step of n / ov frames and back by half an FFT length: 512 with
  // overlap 4 gives 128 - 256 = -128 frames. It is divided by the actual rate, the length by the
  // set rate: 100 steps of 512 at 48000 Hz with overlap 2 last 51200 / 96000 = 0.533 s.
  const double actualRate = gConfig.ActualSampleRate[slot] > 0 ? gConfig.ActualSampleRate[slot] : 1;
  const double savedRate = gConfig.SampleRate[slot] > 0 ? gConfig.SampleRate[slot] : 1;
  *start = static_cast<double>(offset + n / ov - n / 2) / actualRate;
  *end = *start + static_cast<double>(m.StepCount) * n / (savedRate * ov);
  text[0] = 0;
  int used = 0;
  // Number 17 and class A give "17 A"; without the number the blank is left out too. With neither
  // flag the text is empty and the label is still reported as usable.
  if (Has2(CallFlags2::LABEL_CALL_NUMBER)) used = std::snprintf(text, size, "%i", m.CallNumber);
  if (used < 0 || used >= size) return 1;
  if (Has(CallFlags::CLASSIFY)) std::snprintf(text + used, size - used, "%s%s", used ? " " : "", className);
  return 1;
}
