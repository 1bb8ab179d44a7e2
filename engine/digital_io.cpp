#include "engine/digital_io.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/block_processing.h"
#include "settings/settings_blocks.h"

bool SetLineTextDevice(char* text, int size, int n) {
  if (!text || size <= 0 || n < 0 || std::strncmp(text, "Dev", 3) != 0 ||
      !std::isdigit(static_cast<unsigned char>(text[3])))
    return false;
  const char* rest = text + 3;
  while (std::isdigit(static_cast<unsigned char>(*rest))) ++rest;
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

void LatchTriggerSource(int entry) {
  if (entry < 0 || entry >= TRIGGER_INDEX_COUNT) return;
  TriggerPreviousEntry(entry) = TriggerSourceEntry(entry);
  TriggerSourceEntry(entry) = 1;
  if (TriggerPreviousEntry(entry) == 0) TriggerToggleEntry(entry) = TriggerToggleEntry(entry) ? 0 : 1;
}
