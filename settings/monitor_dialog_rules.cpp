/*
 * Turns stored monitor settings into the texts a dialog shows and typed texts back into values.
 * The delay list is built first, from the buffer length, because the two lookups after it work on
 * that list. Rates are worked out by integer division with power-of-two decimations. The two
 * readers return 0 and leave the target untouched when they reject a text.
 */
#include "settings/monitor_dialog_rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/configuration_edit.h"

const char* const MONITOR_DECIMATIONS[MONITOR_DECIMATION_COUNT] = {"auto", "2",  "4", "8",
                                                                   "16",   "32", "64"};
// Runs parallel to MONITOR_DECIMATIONS, so an entry added or moved in one must change in the
// other.
const int MONITOR_DECIMATION_VALUES[MONITOR_DECIMATION_COUNT] = {-1, 2, 4, 8, 16, 32, 64};
const char* const MONITOR_DIVISIONS[MONITOR_DIVISION_COUNT] = {"4",  "6",  "8", "10",
                                                               "16", "20", "30"};
const char* const MONITOR_BANDWIDTHS[MONITOR_BANDWIDTH_COUNT] = {"1", "2",  "3", "4",
                                                                 "5", "10", "20"};
const char* const MONITOR_GAINS[MONITOR_GAIN_COUNT] = {"+0 dB",  "+6 dB",  "+12 dB", "+18 dB",
                                                       "+24 dB", "+30 dB", "+36 dB", "+42 dB"};

namespace {

// Values in the list are compared as their printed texts round them.
constexpr double SAME_DELAY = 1e-6;

// The value is parsed back from the stored text, so the number compared later is the one the list
// shows, not the unrounded input. A full list ignores further entries.
void AddDelay(MonitorDelayList* list, const char* text) {
  if (list->Count >= MONITOR_DELAY_LIMIT) return;
  std::snprintf(list->Text[list->Count], sizeof list->Text[0], "%s", text);
  list->Value[list->Count] = std::strtod(list->Text[list->Count], nullptr);
  ++list->Count;
}

// Smallest power of two d (from 1) for which rate / d is at most the limit.
int32_t SmallestDecimation(int32_t rate, int64_t limit) {
  // For 250000 and a limit of 11025, d = 16 gives 15625, still too high, so the result is 32
  // (7812). The bound on d ends the loop before doubling could overflow.
  int32_t d = 1;
  while (rate / d > limit && d < (1 << 30)) d *= 2;
  return d;
}

}  // namespace

void BuildMonitorDelayList(float bufferSeconds, MonitorDelayList* list) {
  list->Count = 0;
  double shortest = 4.0 * bufferSeconds;
  // The negated test also catches NaN, which would pass a plain "<= 0".
  if (!(shortest > 0) || !std::isfinite(shortest)) shortest = 0;
  if (shortest > 1e6) shortest = 1e6;
  char first[24];
  FormatFieldNumber(first, sizeof first, "%f", shortest);
  AddDelay(list, first);
  // The strict comparisons keep a fixed choice from repeating the first entry: a buffer of 0.05 s
  // gives 0.2, so the next entry is 0.5. With a first value below 0.1 the list has 8 entries,
  // exactly MONITOR_DELAY_LIMIT.
  const double v = list->Value[0];
  if (v < 0.1) AddDelay(list, "0.1");
  if (v < 0.2) AddDelay(list, "0.2");
  if (v < 0.5) AddDelay(list, "0.5");
  if (v < 1.0) AddDelay(list, "1.0");
  if (v < 2.0) AddDelay(list, "2.0");
  AddDelay(list, "5.0");
  AddDelay(list, "10.0");
}

int FindMonitorDelayEntry(const MonitorDelayList* list, float delay) {
  // The tolerance is needed because a stored float such as 0.1f is not equal to the double 0.1.
  for (int i = 0; i < list->Count; ++i)
    if (std::fabs(list->Value[i] - delay) <= SAME_DELAY) return i;
  return 0;
}

float MonitorDelayOfEntry(const MonitorDelayList* list, int entry) {
  if (entry <= 0 || entry >= list->Count) return 0.0f;
  return static_cast<float>(list->Value[entry]);
}

int FindMonitorListEntry(const char* const* texts, int count, int value) {
  // atoi reads "auto" as 0, so without the second test a value of 0 would select it. Texts such as
  // "+6 dB" match by their leading number, here 6.
  for (int i = 0; i < count; ++i)
    if (std::atoi(texts[i]) == value && std::strcmp(texts[i], "auto") != 0) return i;
  return -1;
}

int32_t MonitorOutputRate(int mode, int32_t rate, int decimation, int bandwidthKhz,
                          int divisionRatio) {
  if (rate <= 0) return 0;
  switch (mode) {
    case 1:
      return rate;
    case 2: {
      // Zero counts as automatic here, like -1.
      const int32_t d = decimation > 0 ? decimation : SmallestDecimation(rate, 11025);
      return rate / d;
    }
    case 3:
      return rate / SmallestDecimation(rate, 22050);
    case 4: {
      const int64_t limit = 2200LL * (bandwidthKhz > 0 ? bandwidthKhz : 0);
      // Halving takes the last step still above the limit: 250000 at 5 kHz has the limit 11000,
      // reached at 32, so 16 is used and gives 15625. A rate already within the limit gives 1 / 2
      // = 0, hence the correction below, which also prevents a division by zero.
      int32_t d = SmallestDecimation(rate, limit) / 2;
      if (d < 1) d = 1;
      return rate / d;
    }
    case 5:
      return divisionRatio > 0 ? rate / divisionRatio : 0;
  }
  return 0;
}

void FormatMonitorRate(char* text, size_t size, int32_t rate) {
  if (rate == 0) std::snprintf(text, size, "-");
  else std::snprintf(text, size, "%li Hz", static_cast<long>(rate));
}

void FormatTimeConstantText(char* text, size_t size, float seconds) {
  FormatFieldNumber(text, size, "%.3f", seconds * 1000.0);
}

int ReadTimeConstantText(const char* text, float* seconds) {
  double milliseconds = 0;
  if (!ReadFieldNumber(text, &milliseconds) || !(milliseconds > 0)) return 0;
  // The envelope's release divides by the time constant; what is stored must show again.
  if (milliseconds < 0.001) milliseconds = 0.001;
  if (milliseconds > 1e6) milliseconds = 1e6;
  *seconds = static_cast<float>(milliseconds * 0.001);
  return 1;
}

int ReadCenterFrequencyText(const char* text, int32_t* hertz) {
  double value = 0;
  if (!ReadFieldNumber(text, &value) || value < 0) return 0;
  // Clamped before the cast, since converting a double outside the int32_t range is undefined. The
  // cast drops any fraction.
  if (value > 2147483647.0) value = 2147483647.0;
  *hertz = static_cast<int32_t>(value);
  return 1;
}

void FormatOutputDeviceEntry(char* text, size_t size, int index, const char* name,
                             unsigned version) {
  // The version holds major in bits 8 to 15 and minor in the low byte, so 0x0A03 shows as 10.3.
  std::snprintf(text, size, "%i %s %u.%u", index + 1, name ? name : "", (version >> 8) & 0xFF,
                version & 0xFF);
}
