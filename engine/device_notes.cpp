/*
 * Builds short text notes on how a device's input was decimated or filtered, and compares the
 * devices' sample counts. Both formatters empty the caller's buffer first, so an unsuitable device
 * leaves an empty string. The filter note then grows piece by piece through a bounded append.
 * Everything is read from the shared device records and settings, and nothing there is changed.
 */
#include "engine/device_notes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/device_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

// Cuts a part that doesn't fit and keeps the text terminated; a full buffer stays as it is.
void Append(char* text, size_t size, const char* part) {
  const size_t used = std::strlen(text);
  if (used + 1 < size) std::snprintf(text + used, size - used, "%s", part);
}

}  // namespace

void FormatDecimationNote(int device, char* text) {
  text[0] = 0;
  if (device < 0 || device >= DEVICE_STATE_COUNT || gDeviceStates[device].DeviceType != DECIMATED)
    return;
  // The cap keeps the shift within 64 bits, where a larger one could be undefined; a shift of 3
  // gives "gain:8".
  const unsigned shift = gConfig.DecimationGainShift > 62 ? 62 : gConfig.DecimationGainShift;
  std::snprintf(text, DEVICE_NOTE_SIZE, "decimated;gain:%llu;", 1ull << shift);
}

void FormatInputFilterNote(int device, int deviceChannel, char* text) {
  text[0] = 0;
  if (device < 0 || device >= DEVICE_STATE_COUNT) return;
  const DeviceState& d = gDeviceStates[device];
  const uint32_t mask = static_cast<uint32_t>(d.FilterMask);
  // A channel outside 0 to 31 has no mask bit and counts as not filtered; the range test also
  // keeps the shift valid.
  const bool channelFiltered = deviceChannel >= 0 && deviceChannel < 32 && (mask >> deviceChannel) & 1u;
  if (!channelFiltered && d.ChannelCount > 1 && gMultichannelFile == 0) {
    std::snprintf(text, DEVICE_NOTE_SIZE, "channel_deselected_from_filtering;");
    return;
  }
  const int slot = d.ConfigSlot < SLOT_COUNT ? d.ConfigSlot : 0;
  char part[128];
  if (d.HighPassOn) {
    // Rounded: a cut-off such as 0.7 kHz is 699.99997 Hz as a float.
    std::snprintf(part, sizeof part, "%ldHz;", std::lround(gConfig.HighPassCutoff[slot] * 1000.0));
    Append(text, DEVICE_NOTE_SIZE, part);
  }
  if (d.CustomFilterOn) {
    // Drops the high-pass part written above, so a custom filter is noted alone even when both
    // flags are set.
    text[0] = 0;
    std::snprintf(part, sizeof part, "%.63s;gain:", gConfig.CustomFilterFile[slot]);
    Append(text, DEVICE_NOTE_SIZE, part);
    // A positive gain loses its fraction; zero or a negative one is written as its magnitude after
    // "A:", so -2.5 becomes "A:2.5;".
    if (d.FilterGain > 0)
      std::snprintf(part, sizeof part, "%d;", static_cast<int>(d.FilterGain));
    else
      std::snprintf(part, sizeof part, "A:%.1f;", std::fabs(d.FilterGain));
    Append(text, DEVICE_NOTE_SIZE, part);
  }
  std::snprintf(part, sizeof part, "taps:%d;", d.FirTaps);
  Append(text, DEVICE_NOTE_SIZE, part);
  // Clear bits among the low 16 are listed counting from 1: mask 0xFFFA gives
  // "channels_deselected:1,3;".
  if (gMultichannelFile == 1 && (mask & 0xFFFF) != 0xFFFF) {
    Append(text, DEVICE_NOTE_SIZE, "channels_deselected:");
    bool first = true;
    for (int bit = 0; bit < 16; ++bit) {
      if (mask & (1u << bit)) continue;
      std::snprintf(part, sizeof part, first ? "%d" : ",%d", bit + 1);
      Append(text, DEVICE_NOTE_SIZE, part);
      first = false;
    }
    Append(text, DEVICE_NOTE_SIZE, ";");
  }
}

int AreDeviceSampleCountsEqual() {
  // The cap keeps the playback record out of the comparison; with one device or none the result is
  // 1.
  const int count = gInputDeviceCount < PLAYBACK_DEVICE_STATE ? gInputDeviceCount : PLAYBACK_DEVICE_STATE;
  const uint32_t first = static_cast<uint32_t>(gDeviceStates[0].SampleCount);
  for (int d = 1; d < count; ++d)
    if (static_cast<uint32_t>(gDeviceStates[d].SampleCount) != first) return 0;
  return 1;
}
