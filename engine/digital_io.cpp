/*
 * Keeps the board number inside NI-DAQmx line texts in step with the device in use, and latches
 * trigger entries. The two setters and the creation retry go through SetLineTextDevice, which
 * edits the caller's buffer in place, so a number put in by a retry stays there for later calls.
 */
#include "engine/digital_io.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/block_processing.h"
#include "engine/device_state.h"
#include "settings/settings_blocks.h"

int32_t gDigitalInputPerChannel;

bool SetLineTextDevice(char* text, int size, int n) {
  if (!text || size <= 0 || n < 0 || std::strncmp(text, "Dev", 3) != 0 ||
      !std::isdigit(static_cast<unsigned char>(text[3])))
    return false;
  const char* rest = text + 3;
  while (std::isdigit(static_cast<unsigned char>(*rest))) ++rest;
  // Assembled apart from text because rest still points into it; a result that does not fit is
  // dropped before text changes. "Dev1/port0" with n = 12 becomes "Dev12/port0".
  char result[256];
  int length = std::snprintf(result, sizeof result, "Dev%d%s", n, rest);
  if (length < 0 || length >= size || length >= static_cast<int>(sizeof result)) return false;
  std::memcpy(text, result, static_cast<size_t>(length) + 1);
  return true;
}

void SetDigitalInputDevice(int n) {
  SetLineTextDevice(gNiDaqmxSettings.DiLines, sizeof gNiDaqmxSettings.DiLines, n);
}

void SetDigitalOutputDevice(int n) {
  SetLineTextDevice(gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, n);
}

int32_t CreateLineChannelWithRetry(char* lines, int size,
                                   const std::function<int32_t(const char* lines)>& create) {
  int32_t status = create(lines);
  if (status >= 0) return status;
  // Only an NI-DAQmx first device has a board number to put in: a sound card's or a file's
  // id would name a board that is not there.
  const DeviceState& first = gDeviceStates[0];
  if (gDeviceCount < 1 || first.DeviceType != NI_DAQMX || first.DeviceId < 0) return status;
  if (!SetLineTextDevice(lines, size, first.DeviceId)) return status;
  return create(lines);
}

void LatchTriggerSource(int entry) {
  if (entry < 0 || entry >= TRIGGER_INDEX_COUNT) return;
  // The old state must be saved before the entry is set to 1, or no rising edge could be seen. An
  // entry already at 1 keeps its toggle.
  TriggerPreviousEntry(entry) = TriggerSourceEntry(entry);
  TriggerSourceEntry(entry) = 1;
  if (TriggerPreviousEntry(entry) == 0) TriggerToggleEntry(entry) = TriggerToggleEntry(entry) ? 0 : 1;
}
