/*
 * Converts between the record's units and the texts of the dialogs, and derives the labels and
 * trial limits from them. Values are shown from channel index 0 and stored to all channels. Typed
 * text is never rejected with an error: an unreadable setup field keeps the earlier values, while
 * wizard fields fall back to a usable number and out-of-range integers are clamped.
 */
#include "analysis/usv_setup_texts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.h"
#include "common/text.h"
#include "settings/configuration_edit.h"

namespace {

// Limits are compared as doubles before a cast, since converting an out-of-range double to an
// integer is undefined.
constexpr double INT32_LIMIT = 2147483647.0;

template <typename T>
void SetAllChannels(T (&field)[CHANNEL_COUNT], T value) {
  for (T& entry : field) entry = value;
}

// A number field in its shown unit; false leaves the channels alone.
bool ReadScaled(const char* text, double scale, float (&field)[CHANNEL_COUNT]) {
  double value = 0.0;
  if (!ReadFieldNumber(text, &value)) return false;
  SetAllChannels(field, static_cast<float>(value * scale));
  return true;
}

}  // namespace

void FillUsvSetupForm(const Configuration& record, UsvSetupForm* form) {
  // Stored Hz become kHz and stored seconds become ms; ReadUsvSetupForm applies the inverse
  // factors, so both must change together.
  FormatFieldNumber(form->FreqLow, USV_TEXT_SIZE, "%6.3f", record.TriggerFreqLow[0] / 1000.0);
  FormatFieldNumber(form->FreqHigh, USV_TEXT_SIZE, "%6.3f", record.TriggerFreqHigh[0] / 1000.0);
  std::snprintf(form->MaxChange, USV_TEXT_SIZE, "%i", record.WtMaxChange[0]);
  FormatFieldNumber(form->MinDur, USV_TEXT_SIZE, "%.2f", record.WtMinDur[0] * 1000.0);
  FormatFieldNumber(form->HoldTime, USV_TEXT_SIZE, "%.2f", record.WtHoldTime[0] * 1000.0);
  FormatFieldNumber(form->MinDurTotal, USV_TEXT_SIZE, "%.2f", record.WtMinDurTotal[0] * 1000.0);
}

void ReadUsvSetupForm(const UsvSetupForm& form, Configuration* record) {
  ReadScaled(form.FreqLow, 1000.0, record->TriggerFreqLow);
  ReadScaled(form.FreqHigh, 1000.0, record->TriggerFreqHigh);
  int64_t change = 0;
  // Kept apart from ReadScaled because the bins are whole numbers; ReadUsvInteger has already
  // limited the value to what int32_t holds.
  if (ReadUsvInteger(form.MaxChange, &change))
    SetAllChannels(record->WtMaxChange, static_cast<int32_t>(change));
  ReadScaled(form.MinDur, 0.001, record->WtMinDur);
  ReadScaled(form.HoldTime, 0.001, record->WtHoldTime);
  ReadScaled(form.MinDurTotal, 0.001, record->WtMinDurTotal);
}

int32_t UsvChannelOneRate(const Configuration& record) {
  const uint8_t slot = record.DeviceSlot[0];
  // The slot is checked before it is used as an index; a rate of 0 makes both labels show 0.
  return slot < SLOT_COUNT ? record.SampleRate[slot] : 0;
}

void FormatUsvFrequencyStep(char* text, size_t size, int32_t rate, int64_t bins, int fftLength) {
  // The product is formed in 64 bits before the division: 250000 Hz x 4 bins / 256 gives 3906 Hz,
  // the fraction being cut.
  const long long step = fftLength > 0 ? static_cast<long long>(rate) * bins / fftLength : 0;
  std::snprintf(text, size, "pixels (frequency bins) = %lld Hz", step);
}

void FormatUsvTimeBins(char* text, size_t size, int32_t rate, double ms, int fftLength,
                       int overlap) {
  double bins = 0.0;
  // At 250000 Hz, 10 ms are 2500 samples; divided by 256 and multiplied by an overlap of 2 this is
  // 19.53, shown as 19.
  if (fftLength > 0) bins = static_cast<double>(rate) * ms / 1000.0 / fftLength * overlap;
  // Whatever was typed, the count stays a number an int holds.
  if (!std::isfinite(bins)) bins = 0.0;
  if (bins > INT32_LIMIT) bins = INT32_LIMIT;
  if (bins < -INT32_LIMIT) bins = -INT32_LIMIT;
  const int count = static_cast<int>(bins);
  std::snprintf(text, size, "ms = %i time bins%s", count, count < 3 ? "!" : "");
}

int ReadUsvInteger(const char* text, int64_t* value) {
  double number = 0.0;
  if (!ReadFieldNumber(text, &number)) return 0;
  if (number > INT32_LIMIT) number = INT32_LIMIT;
  if (number < -INT32_LIMIT) number = -INT32_LIMIT;
  *value = static_cast<int64_t>(number);
  return 1;
}

void FormatUsvDuration(char* text, size_t size, float minutes) {
  FormatFieldNumber(text, size, "%.1f", minutes);
}

float ReadUsvDuration(const char* text) {
  char copy[USV_TEXT_SIZE];
  // The text is copied because CommasToPoints changes its argument in place; "2,5" is then read as
  // 2.5.
  std::snprintf(copy, sizeof copy, "%s", text);
  CommasToPoints(copy);
  float minutes = 0.0f;
  if (std::sscanf(copy, "%f", &minutes) != 1 || !std::isfinite(minutes) || minutes < 0.0f)
    return 0.0f;
  return minutes;
}

int64_t UsvTimerSeconds(float minutes) {
  const double seconds = static_cast<double>(minutes) * 60.0;
  if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
  if (seconds >= INT32_LIMIT) return static_cast<int64_t>(INT32_LIMIT);  // as the INI key holds
  return static_cast<int64_t>(seconds);
}

float UsvMaxFileMinutes(int64_t timerSeconds, float minutes) {
  // Example: 600 s give 10, which is above 10 - 1, so a limit of 10 minutes becomes 11; a limit of
  // 60 stays.
  const int64_t quotient = timerSeconds / 60;
  if (static_cast<double>(quotient) > static_cast<double>(minutes) - 1.0)
    return static_cast<float>(quotient + 1);
  return minutes;
}

int ReadUsvChannelCount(const char* text) {
  int64_t count = 0;
  if (!ReadUsvInteger(text, &count)) count = 0;
  // Empty text and 0 both end as one channel, and 12 ends as CHANNEL_COUNT.
  if (count < 1) return 1;
  if (count > CHANNEL_COUNT) return CHANNEL_COUNT;
  return static_cast<int>(count);
}
