// Platform-free pieces of the Configuration dialog: number texts of its fields, the interval
// unit, channel name checks, the copy back of the working copy and the channel list lines.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/configuration.h"

// printf-style number with blanks and trailing zeros removed ("%6.3f" of 0.5 gives "0.5").
void FormatFieldNumber(char* text, size_t size, const char* format, double value);

// The number typed in a field (a comma counts as a point). 0 and the value left alone when the
// text holds no finite number; 1 otherwise.
int ReadFieldNumber(const char* text, double* value);

// A typed field value within its limits: 1 and *value when the text holds a finite number in
// min..max, 0 and the value left alone otherwise.
int ReadLimitedFieldNumber(const char* text, double min, double max, double* value);
// The refusal of a field's value: "Level: enter a number from 0 to 100."
void FormatFieldRefusal(char* text, size_t size, const char* field, double min, double max);
// Highest shown file number that a name with that many digits (2..10) holds, within what the
// 32-bit counter can still advance to.
int64_t MaxFileNumberForDigits(int digits);

// Seconds per shown unit of the interval timer: 0 "sec", 1 "min", 2 "h" (others count as sec).
double IntervalUnitFactor(int unit);
// The typed value in that unit as whole seconds (truncated; never below 0).
int64_t IntervalTextToSeconds(const char* text, int unit);
// The period in the unit: "%.4f" trimmed.
void FormatIntervalText(char* text, size_t size, int64_t seconds, int unit);
// Switching the unit: seconds = value x old factor + 0.5, truncated; shown "%f" trimmed.
void ConvertIntervalText(char* text, size_t size, int oldUnit, int newUnit);

// Longest pre-trigger the recorder keeps, s.
constexpr float MAX_PRETRIGGER_SECONDS = 60.0f;
// A time field value as stored: negative becomes 0; the pre-trigger is also capped at 60 s.
float ClampPretrigger(double seconds);

// Windows folder names: case does not count, nor do trailing dots and blanks.
int IsSameFolderName(const char* a, const char* b);
// 1 when two of the eight channel names (active or not) name one folder.
int HasEqualChannelNames(const Configuration* config);

// Copies the working copy into the live record. A channel whose file number the user left as
// it was when the dialog opened (opened[c]) keeps the live number, which recordings made
// meanwhile may have advanced. opened[] is then rebased on what was copied.
void CopyEditBack(Configuration* live, const Configuration* edit, int32_t opened[CHANNEL_COUNT]);

// Trigger list 1023: the last source code listed (57, 65 with a joystick).
int LastTriggerSource(int joystickPresent);
// The string id of a source's text; 0 for "level of " + channel name (1..8) and -1 for
// "reserved" (43..55).
int TriggerSourceStringId(int source);
// Gate lists: entry k is source k + 18, entry 0 "nothing"; sources outside 19..last give 0.
int GateEntryToSource(int entry);
int GateSourceToEntry(int source, int joystickPresent);

// One line of the channel list: device text (as the device listing shortened it), channel,
// name (9 characters), active mark and, with criteria, the trigger values, separated by tabs.
struct ChannelListLineInput {
  const char* DeviceText;
  int MonitorOn;     // acoustic monitor mode not off
  int ShowCriteria;  // separate files, or first channel of its device
  int ToAnalysis;    // recordings go to the analysis program
};
void FormatChannelListLine(char* text, size_t size, const Configuration* config, int channel,
                           const ChannelListLineInput* input);
