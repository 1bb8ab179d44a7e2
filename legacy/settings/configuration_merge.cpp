/*
 * Brings a dialog's edited copy of the record up to date with the live one, treating Configuration
 * as raw bytes. FIELDS describes its fields by offset, element size and count, worked out at
 * compile time by SPAN and the templates above it. KeepRunningValues walks that table and merges
 * one element at a time, so two channels of the same field can end up with values from different
 * sources.
 */
#include "legacy/settings/configuration_merge.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "legacy/settings/configuration.h"

namespace {

struct FieldSpan {
  size_t Offset;
  size_t ElementBytes;
  size_t Count;
  bool Text;
};

template <class T>
constexpr bool IsText() {
  using Inner = std::remove_all_extents_t<T>;
  return std::is_same_v<Inner, char>;
}

// Name, a char[8][1025], gives elements of 1025 bytes and so a count of 8; Active gives 4 bytes
// and 8; a single float gives its own size and a count of 1.
template <class T>
constexpr size_t ElementBytes() {
  if constexpr (std::is_array_v<T>) {
    // A text per channel or slot is one element; a plain array has one per entry.
    using Inner = std::remove_extent_t<T>;
    if constexpr (std::is_array_v<Inner>) return sizeof(Inner);
    else if constexpr (std::is_same_v<Inner, char>) return sizeof(T);
    else return sizeof(Inner);
  } else {
    return sizeof(T);
  }
}

#define SPAN(field)                                                                   \
  FieldSpan {                                                                         \
    offsetof(Configuration, field), ElementBytes<decltype(Configuration::field)>(),   \
        sizeof(Configuration::field) / ElementBytes<decltype(Configuration::field)>(), \
        IsText<decltype(Configuration::field)>()                                      \
  }

// A field must be listed here to be merged: one left out would keep the edited value even when the
// engine has changed it since the dialog opened.
const FieldSpan FIELDS[] = {
    SPAN(Active),          SPAN(Name),           SPAN(DeviceSlot),      SPAN(DeviceType),
    SPAN(DeviceChannel),   SPAN(FileNumber),     SPAN(TriggerLevel),    SPAN(TriggerFreqLow),
    SPAN(TriggerFreqHigh), SPAN(Pretrigger),     SPAN(MinDuration),     SPAN(MinSyllable),
    SPAN(HoldTime),        SPAN(EntropyLimit),   SPAN(TriggerSource),   SPAN(Toggle),
    SPAN(Energy),          SPAN(FreqRange),      SPAN(EntropyEnable),   SPAN(Increment),
    SPAN(Gain),            SPAN(DispRangeWaveform), SPAN(DispRangeAmplitude), SPAN(DispRangeSpectrogram),
    SPAN(DispSpectrogramContrast), SPAN(SampleRate), SPAN(ActualSampleRate), SPAN(SampleFormat),
    SPAN(BufferLength),    SPAN(BufferedTime),   SPAN(BufferCount),     SPAN(Differential),
    SPAN(SlotType),        SPAN(DeviceNumber),   SPAN(WavSourcePath),   SPAN(OutType),
    SPAN(OutDeviceNumber), SPAN(OutSampleRate),  SPAN(OutFormat),       SPAN(FftLength),
    SPAN(Enlarge),         SPAN(Display),        SPAN(AutoTransfer),    SPAN(AutoTransferWait),
    SPAN(BaseDirectory),
};
#undef SPAN

}  // namespace

void KeepRunningValues(Configuration* edited, const Configuration& atOpen, const Configuration& live) {
  auto* out = reinterpret_cast<unsigned char*>(edited);
  const auto* before = reinterpret_cast<const unsigned char*>(&atOpen);
  const auto* now = reinterpret_cast<const unsigned char*>(&live);
  for (const FieldSpan& field : FIELDS)
    for (size_t i = 0; i < field.Count; ++i) {
      const size_t at = field.Offset + i * field.ElementBytes;
      // Texts are compared up to the terminator, since leftover bytes behind it may differ between
      // equal names. Numbers are compared by their bytes, floats included.
      const bool same =
          field.Text ? std::strncmp(reinterpret_cast<const char*>(out + at), reinterpret_cast<const char*>(before + at),
                                    field.ElementBytes) == 0
                     : std::memcmp(out + at, before + at, field.ElementBytes) == 0;
      // File number 12 at opening, still 12 in the copy and 15 live, becomes 15; typed as 20 it
      // stays 20.
      if (same) std::memcpy(out + at, now + at, field.ElementBytes);
    }
}
