/*
 * Turns a setup into the driver's parameter bytes and its name field into device names.
 * FillInesAnalogParams writes at fixed offsets up to byte 87, so the block must have at least 88
 * bytes. Names pass through InesBoardName, which cuts and trims, before a suffix is added.
 */
#include "legacy/drivers/ines_params.h"

#include <cstring>

namespace {

void PutInt32(uint8_t* block, int offset, int32_t value) { std::memcpy(block + offset, &value, 4); }
// Copied bytewise because offsets such as 20 and 28 are not aligned for a double.
void PutFloat64(uint8_t* block, int offset, double value) { std::memcpy(block + offset, &value, 8); }

}  // namespace

int32_t InesChannelCode(int firstChannel, int channelCount) {
  if (channelCount <= 1) return firstChannel + 1;
  // First channel 0 with 8 channels gives 100 + 8 = 108. A last channel above 99 would run into
  // the first channel's digits.
  return (firstChannel + 1) * 100 + firstChannel + channelCount;
}

void FillInesAnalogParams(uint8_t* block, const InesAnalogSetup& setup) {
  // 5000 millivolts give a range from -5.0 to 5.0 volts.
  const double rangeLow = -setup.GainMillivolts / 1000.0;
  PutInt32(block, 0, 1000);
  PutInt32(block, INES_PARAM_CHANNEL_CODE, InesChannelCode(setup.FirstChannel, setup.ChannelCount));
  PutFloat64(block, INES_PARAM_SAMPLE_RATE, setup.SampleRate);
  PutFloat64(block, INES_PARAM_RANGE_LOW, rangeLow);
  PutFloat64(block, INES_PARAM_RANGE_HIGH, -rangeLow);
  PutInt32(block, INES_PARAM_INPUT_MODE,
           setup.Differential ? INES_INPUT_DIFFERENTIAL : INES_INPUT_SINGLE_ENDED);
  PutFloat64(block, 48, 0.0);
  PutFloat64(block, 56, 1.0);
  PutInt32(block, 64, 0);
  PutFloat64(block, 72, -10.0);
  PutInt32(block, 80, 0);
  PutInt32(block, 84, 0);
}

void TrimBlanks(char* text) {
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  const size_t length = std::strlen(text + lead);
  std::memmove(text, text + lead, length + 1);
  for (size_t end = length; end > 0 && text[end - 1] == ' '; --end) text[end - 1] = 0;
}

std::string InesBoardName(const char* field) {
  char name[INES_BOARD_NAME_CHARS + 1] = {};
  // The field needs no terminator within its first eight characters; the zeroed ninth byte ends
  // the copy.
  std::memcpy(name, field, strnlen(field, INES_BOARD_NAME_CHARS));
  TrimBlanks(name);
  return name;
}

std::string InesDeviceName(const char* field, const char* suffix) {
  return InesBoardName(field) + " " + suffix;
}
