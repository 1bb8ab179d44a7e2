/*
 * Turns dialog text into checked numbers and back, and merges the edited record into the live one.
 * Number parsing goes through ReadFieldNumber, whose 0 return means the text was refused; the
 * interval functions add a unit factor and keep whole seconds. Further helpers compare channel
 * names as folder names, map trigger source codes to list entries and build the channel list line.
 */
#include "settings/configuration_edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.h"
#include "common/text.h"

// The format must hold exactly one conversion for a double.
void FormatFieldNumber(char* text, size_t size, const char* format, double value) {
  std::snprintf(text, size, format, value);
  TrimBlanks(text);
  TrimTrailingZeros(text);
}

int ReadFieldNumber(const char* text, double* value) {
  char copy[64];
  std::snprintf(copy, sizeof copy, "%s", text);
  CommasToPoints(copy);
  TrimBlanks(copy);
  char* end = nullptr;
  const double number = std::strtod(copy, &end);
  // Only a leading number is needed, so "12 s" reads as 12. On refusal the caller's value stays
  // untouched, which ConvertIntervalText relies on.
  if (end == copy || !std::isfinite(number)) return 0;
  *value = number;
  return 1;
}

int ReadLimitedFieldNumber(const char* text, double min, double max, double* value) {
  double number;
  // Both limits are themselves accepted.
  if (!ReadFieldNumber(text, &number) || number < min || number > max) return 0;
  *value = number;
  return 1;
}

void FormatFieldRefusal(char* text, size_t size, const char* field, double min, double max) {
  // Fifteen digits keep large limits readable: 2147483646 prints in full, where plain %g would
  // give 2.14748e+09.
  std::snprintf(text, size, "%s: enter a number from %.15g to %.15g.", field, min, max);
}

int64_t MaxFileNumberForDigits(int digits) {
  int64_t limit = 1;
  for (int d = 0; d < digits && d < 10; ++d) limit *= 10;
  // The counter advances before each recording: keep one step below the int32 end.
  const int64_t counterLimit = 2147483646;
  // Four digits give 9999; ten would give 9999999999 and are capped.
  return limit - 1 < counterLimit ? limit - 1 : counterLimit;
}

double IntervalUnitFactor(int unit) {
  switch (unit) {
    case 1:
      return 60.0;
    case 2:
      return 3600.0;
  }
  // Unknown units count as seconds, so the factor is never 0 and can be divided by.
  return 1.0;
}

namespace {
// Far beyond any useful period, small enough for the deadline arithmetic.
constexpr double MAX_INTERVAL_SECONDS = 1e12;

int64_t WholeSeconds(double seconds) {
  // The negated test also catches NaN. The cap comes before the cast, because converting an
  // out-of-range double to an integer is undefined.
  if (!(seconds > 0)) return 0;
  if (seconds > MAX_INTERVAL_SECONDS) seconds = MAX_INTERVAL_SECONDS;
  return static_cast<int64_t>(seconds);
}
}  // namespace

int64_t IntervalTextToSeconds(const char* text, int unit) {
  double value = 0;
  if (!ReadFieldNumber(text, &value)) return 0;
  return WholeSeconds(value * IntervalUnitFactor(unit));
}

void FormatIntervalText(char* text, size_t size, int64_t seconds, int unit) {
  FormatFieldNumber(text, size, "%.4f", static_cast<double>(seconds) / IntervalUnitFactor(unit));
}

void ConvertIntervalText(char* text, size_t size, int oldUnit, int newUnit) {
  double value = 0;
  ReadFieldNumber(text, &value);
  // The added half rounds to the nearest second, where IntervalTextToSeconds cuts off. "1.5" from
  // unit 1 to unit 2 becomes 90 seconds, then 0.025. Unreadable text counts as 0.
  const int64_t seconds = WholeSeconds(value * IntervalUnitFactor(oldUnit) + 0.5);
  FormatFieldNumber(text, size, "%f", static_cast<double>(seconds) / IntervalUnitFactor(newUnit));
}

float ClampPretrigger(double seconds) {
  if (!(seconds > 0)) return 0.0f;
  if (seconds > MAX_PRETRIGGER_SECONDS) return MAX_PRETRIGGER_SECONDS;
  return static_cast<float>(seconds);
}

namespace {

// Upper case of Windows-1252 letters, as folder names compare.
unsigned char FolderLetter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // 0xF7 is the division sign, not a letter; subtracting 32 would make it equal to the
  // multiplication sign 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  return c;
}

// Windows drops dots and blanks at the end of a folder name, so "Bat. " and "Bat" mean the same
// folder.
size_t FolderNameLength(const char* name) {
  size_t length = std::strlen(name);
  while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) --length;
  return length;
}

}  // namespace

int IsSameFolderName(const char* a, const char* b) {
  const size_t length = FolderNameLength(a);
  if (FolderNameLength(b) != length) return 0;
  for (size_t i = 0; i < length; ++i)
    if (FolderLetter(static_cast<unsigned char>(a[i])) !=
        FolderLetter(static_cast<unsigned char>(b[i])))
      return 0;
  return 1;
}

// Inactive channels are compared too, and two empty names count as equal.
int HasEqualChannelNames(const Configuration* config) {
  for (int a = 0; a < CHANNEL_COUNT; ++a)
    for (int b = a + 1; b < CHANNEL_COUNT; ++b)
      if (IsSameFolderName(config->Name[a], config->Name[b])) return 1;
  return 0;
}

void CopyEditBack(Configuration* live, const Configuration* edit, int32_t opened[CHANNEL_COUNT]) {
  int32_t liveNumbers[CHANNEL_COUNT];
  // Saved first, since the copy below overwrites the live numbers.
  std::memcpy(liveNumbers, live->FileNumber, sizeof liveNumbers);
  std::memcpy(live, edit, sizeof *live);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // An unedited number keeps its live value, which may have advanced meanwhile. With 5 opened
    // and 9 live, an edit still at 5 leaves 9, while an edit to 7 sets 7.
    if (edit->FileNumber[c] == opened[c]) live->FileNumber[c] = liveNumbers[c];
    // The next call then compares against what this one applied.
    opened[c] = edit->FileNumber[c];
  }
}

int LastTriggerSource(int joystickPresent) {
  // Joystick codes must stay at the end of the list for this cut to work.
  return joystickPresent ? TRIGGER_JOYSTICK_EAST : TRIGGER_WAV_PLAYBACK;
}

int TriggerSourceStringId(int source) {
  if (source >= TRIGGER_CHANNEL_FIRST && source < TRIGGER_CHANNEL_FIRST + CHANNEL_COUNT) return 0;
  if (source >= TRIGGER_RESERVED_FIRST && source <= 55) return -1;
  return source + 18;
}

int GateEntryToSource(int entry) { return entry > 0 ? entry + 18 : 0; }

// Inverse of GateEntryToSource: source 19 is entry 1. Sources outside the list fall back to entry
// 0.
int GateSourceToEntry(int source, int joystickPresent) {
  if (source < TRIGGER_BUTTON1 || source > LastTriggerSource(joystickPresent)) return 0;
  return source - 18;
}

void FormatChannelListLine(char* text, size_t size, const Configuration* config, int channel,
                           const ChannelListLineInput* input) {
  // The device text comes shortened already ("..." and its tail); cutting again would lose more.
  const char* device = input->DeviceText ? input->DeviceText : "";
  char name[10];
  // Cuts the name to nine characters.
  std::snprintf(name, sizeof name, "%s", config->Name[channel]);
  const char* active = !config->Active[channel] ? "-" : input->MonitorOn ? "Xm" : "X";
  int length = std::snprintf(text, size, "%s\t%i\t%s\t%s", device,
                             config->DeviceChannel[channel] + 1, name, active);
  // snprintf returns the length it wanted, so a cut line must stop here; otherwise size - length
  // would wrap around.
  if (!input->ShowCriteria || length < 0 || static_cast<size_t>(length) >= size) return;
  std::snprintf(text + length, size - length, "%s\t%4.1f\t%6.3f-%6.3f\t%4.1f\t%4.1f\t%4.1f",
                input->ToAnalysis ? " >" : "  ", config->TriggerLevel[channel],
                config->TriggerFreqLow[channel] / 1000.0, config->TriggerFreqHigh[channel] / 1000.0,
                config->Pretrigger[channel], config->MinDuration[channel],
                config->HoldTime[channel]);
}
