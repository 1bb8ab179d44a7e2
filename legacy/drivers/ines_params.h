// What the INES driver is told, as bytes: the analog parameter block that starting a board
// fills, the channel code of a scan, and the device names built from the board name.
// Platform-free, so that the layout is checked natively; the driver layer and our simulator
// both use these offsets.
#pragma once
#include <cstdint>
#include <string>

// Bytes of the analog parameter block that are written; the driver's block may be longer.
constexpr int INES_ANALOG_PARAMS_BYTES = 88;
// Byte offsets of the fields with a meaning of their own.
constexpr int INES_PARAM_CHANNEL_CODE = 4;  // int32
constexpr int INES_PARAM_SAMPLE_RATE = 8;   // float64, Hz
constexpr int INES_PARAM_RANGE_LOW = 20;    // float64, volts
constexpr int INES_PARAM_RANGE_HIGH = 28;   // float64, volts
constexpr int INES_PARAM_INPUT_MODE = 36;   // int32
constexpr int32_t INES_INPUT_DIFFERENTIAL = 9;
constexpr int32_t INES_INPUT_SINGLE_ENDED = 5;

// The board name the driver reports fills at most this many characters.
constexpr int INES_BOARD_NAME_CHARS = 8;

struct InesAnalogSetup {
  int FirstChannel = 0;  // 0-based, the lowest channel scanned
  int ChannelCount = 1;
  double SampleRate = 0;       // as configured; the board quantises it
  int32_t GainMillivolts = 0;  // input range of the first served channel, volts x 1000
  bool Differential = false;
};

// The 1-based channel for one channel, else first x 100 + last (1-based): channels 3 and 4
// give 304.
int32_t InesChannelCode(int firstChannel, int channelCount);

// Writes the fields of the analog parameter block (INES_ANALOG_PARAMS_BYTES from `block`;
// the gaps between the fields are left as the driver had them).
void FillInesAnalogParams(uint8_t* block, const InesAnalogSetup& setup);

// Removes leading and trailing blanks in place; a text of blanks only becomes empty.
void TrimBlanks(char* text);

// The board name in the driver's field: its first eight characters without blanks around them.
std::string InesBoardName(const char* field);
// The name the driver opens a part of the board by: the board name, a blank and the suffix
// ("ADC", "DIO").
std::string InesDeviceName(const char* field, const char* suffix);
