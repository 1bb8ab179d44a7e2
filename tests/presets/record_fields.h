// Every field of the Configuration record by name, for field-by-field comparisons.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "settings/configuration.h"

// Turns the Configuration struct into a table, so that two records can be compared by offset
// without separate code for each field. A macro list names the compared fields, GetRecordFields
// expands it into entries on first use, and FindFieldDifference applies one entry to the raw bytes
// of both records. ListRecordDifferences runs that over the whole table and collects the names. A
// field left out of the macro list is not looked at, so its differences go unreported.
enum FieldKind { NUMBERS, TEXTS };

// Size is a whole multiple of ElementSize, so stepping by ElementSize lands exactly on the end of
// the field. An int32_t[4] member has Size 16 and ElementSize 4, which makes four steps.
struct RecordField {
  const char* Name;
  FieldKind Kind;
  size_t Offset;
  size_t Size;         // bytes of the whole field
  size_t ElementSize;  // bytes of one channel's or slot's value (of one text)
};

// The kind is set by hand and must fit the member: numbers marked TEXTS would compare only up to
// their first zero byte, and texts marked NUMBERS would also compare leftovers behind the NUL.
#define TOLVANE_RECORD_FIELDS(X)                                                              \
  X(NUMBERS, Active) X(TEXTS, Name) X(NUMBERS, DeviceSlot) X(NUMBERS, RuntimeDevice)          \
  X(NUMBERS, DeviceType) X(NUMBERS, DeviceNumber) X(NUMBERS, DeviceChannel)                   \
  X(NUMBERS, FileNumber) X(NUMBERS, TriggerLevel) X(NUMBERS, TriggerFreqLow)                  \
  X(NUMBERS, TriggerFreqHigh) X(NUMBERS, Pretrigger) X(NUMBERS, MinDuration)                  \
  X(NUMBERS, MinSyllable) X(NUMBERS, HoldTime) X(NUMBERS, EntropyLimit)                       \
  X(NUMBERS, TriggerSource) X(NUMBERS, Toggle) X(NUMBERS, Invert) X(NUMBERS, WhistleTracking) \
  X(NUMBERS, WtMaxChange) X(NUMBERS, WtMaxChange2) X(NUMBERS, WtMinChange)                    \
  X(NUMBERS, WtMinChange2) X(NUMBERS, WtSlope) X(NUMBERS, WtLevel) X(NUMBERS, WtBcf)          \
  X(NUMBERS, WtOutside) X(NUMBERS, WtMonotonic) X(NUMBERS, HiLowRatioEnable)                  \
  X(NUMBERS, HiLowRatio) X(NUMBERS, HiLowRatioFc) X(NUMBERS, WtMinDur) X(NUMBERS, WtMinDur2)  \
  X(NUMBERS, WtMaxDurEnable) X(NUMBERS, WtMaxDur) X(NUMBERS, WtMaxDur2)                       \
  X(NUMBERS, WtHoldTime) X(NUMBERS, WtMinDurTotal) X(NUMBERS, RejectWind) X(NUMBERS, RwLevel) \
  X(NUMBERS, RwEntropy) X(NUMBERS, RwDutyCycle) X(NUMBERS, RwTimeConstant)                    \
  X(NUMBERS, RwHoldTime) X(NUMBERS, DiTimeCode) X(TEXTS, DiTimeCodeText) X(NUMBERS, Energy)   \
  X(NUMBERS, Rms) X(NUMBERS, FreqRange) X(NUMBERS, EntropyEnable) X(NUMBERS, Increment)       \
  X(NUMBERS, Gain) X(NUMBERS, FullScaleSpl) X(NUMBERS, DispRangeWaveform)                     \
  X(NUMBERS, DispRangeAmplitude) X(NUMBERS, DispRangeSpectrogram)                             \
  X(NUMBERS, DispSpectrogramContrast) X(NUMBERS, PeakHoldTime) X(NUMBERS, SampleRate)         \
  X(NUMBERS, ActualSampleRate) X(NUMBERS, SampleFormat) X(NUMBERS, HighPass)                  \
  X(NUMBERS, FirTaps) X(NUMBERS, HighPassCutoff) X(NUMBERS, CustomFilter)                     \
  X(TEXTS, CustomFilterFile) X(NUMBERS, FirGain) X(NUMBERS, FilterChannelMask)                \
  X(NUMBERS, BufferLength) X(NUMBERS, RuntimeBufferValue) X(NUMBERS, BufferCount)             \
  X(NUMBERS, Differential) X(NUMBERS, WlzhFlags) X(NUMBERS, SlotType)                         \
  X(TEXTS, WavSourcePath) X(NUMBERS, OutType) X(NUMBERS, OutDeviceNumber)                     \
  X(NUMBERS, OutFormat) X(NUMBERS, OutSampleRate) X(NUMBERS, OutOversampleRate)               \
  X(NUMBERS, OutOversampleTaps) X(NUMBERS, FftLength) X(NUMBERS, Enlarge) X(NUMBERS, Overlap) \
  X(NUMBERS, WindowType) X(TEXTS, PaletteFile) X(TEXTS, ContrastFile)                         \
  X(NUMBERS, DecimationGainShift) X(NUMBERS, FloatFft) X(NUMBERS, SpectrumDisplay)            \
  X(NUMBERS, Display) X(NUMBERS, MeterMode) X(NUMBERS, DisplayColumns)                        \
  X(NUMBERS, AutoTransfer) X(NUMBERS, AutoTransferWait) X(TEXTS, BaseDirectory)               \
  X(NUMBERS, Notes)

// T must be the full array type of the member. As TEXTS, char[4][32] gives 128 / 4 = 32, one whole
// text per slot, while char[260] gives 260.
template <class T>
constexpr size_t ElementSizeOf(FieldKind kind) {
  // A text field is char[n] or one char[n] per channel or slot; numbers are per element.
  if (kind == TEXTS) return std::rank_v<T> == 2 ? sizeof(T) / std::extent_v<T, 0> : sizeof(T);
  // Strips all dimensions, so a two-dimensional array is stepped through value by value under a
  // flat index: in int32_t[4][2] the element [1][0] has index 2.
  return sizeof(std::remove_all_extents_t<T>);
}

inline const std::vector<RecordField>& GetRecordFields() {
// decltype keeps the array bounds of the member, which ElementSizeOf needs to tell one text from a
// list of texts.
#define TOLVANE_DESCRIBE(kind, name)                                            \
  {#name, kind, offsetof(Configuration, name), sizeof(Configuration::name), \
   ElementSizeOf<decltype(Configuration::name)>(kind)},
  static const std::vector<RecordField> fields = {TOLVANE_RECORD_FIELDS(TOLVANE_DESCRIBE)};
#undef TOLVANE_DESCRIBE
  return fields;
}

// "Name[3]" for the first element in which the two records differ, "" when they agree.
// Texts compare up to their NUL only.
inline std::string FindFieldDifference(const Configuration& a, const Configuration& b,
                                       const RecordField& field) {
  // Offset counts bytes, so the cast must come before the addition; added to the Configuration
  // pointer itself it would step whole records.
  const auto* pa = reinterpret_cast<const unsigned char*>(&a) + field.Offset;
  const auto* pb = reinterpret_cast<const unsigned char*>(&b) + field.Offset;
  for (size_t at = 0; at < field.Size; at += field.ElementSize) {
    // strncmp stops at ElementSize, so a text that fills its slot without a NUL is not read into
    // the next slot. memcmp compares bit patterns, so for floating-point values 0.0 and -0.0 count
    // as different.
    const bool same =
        field.Kind == TEXTS
            ? strncmp(reinterpret_cast<const char*>(pa + at),
                      reinterpret_cast<const char*>(pb + at), field.ElementSize) == 0
            : memcmp(pa + at, pb + at, field.ElementSize) == 0;
    // Leaves at the first difference, so a field is reported once however many elements differ.
    // With 4-byte elements, at = 12 gives index 3; a scalar gives index 0.
    if (!same) return std::string(field.Name) + "[" + std::to_string(at / field.ElementSize) + "]";
  }
  return "";
}

// Every field in which the records differ, one "Name[i]" each.
inline std::vector<std::string> ListRecordDifferences(const Configuration& a,
                                                      const Configuration& b) {
  std::vector<std::string> differences;
  for (const RecordField& field : GetRecordFields()) {
    std::string difference = FindFieldDifference(a, b, field);
    if (!difference.empty()) differences.push_back(difference);
  }
  return differences;
}
