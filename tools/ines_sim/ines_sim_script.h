// The script of the INES driver simulator: the board it pretends to be, the signal of each
// analog input, the digital input word and the failures to inject.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A sine of `Amplitude` volts; from Start for Length seconds of the acquisition, or for ever
// when Length is negative.
struct InesSimTone {
  double Frequency = 0;
  double Amplitude = 0;
  double Start = 0;
  double Length = -1;
};

struct InesSimInput {
  std::vector<InesSimTone> Tones;  // summed
};

// Calls of one driver function from the FirstCall-th on fail with Code, Count of them (0: all).
struct InesSimFault {
  int32_t Code = 0;
  uint64_t FirstCall = 1;
  uint64_t Count = 0;
};

constexpr int INES_SIM_MAX_INPUTS = 64;

struct InesSimScript {
  bool BoardPresent = true;
  std::string BoardName = "DAQ516";
  int InputCount = 16;
  int Format = 0;          // the sample format the board delivers, 0..5
  uint32_t DioWord = 0xFF;  // all inputs high: none active
  double FifoSeconds = 2.0;
  std::vector<InesSimInput> Inputs = std::vector<InesSimInput>(INES_SIM_MAX_INPUTS);
  // Keyed by "i_open", "i_close", "i_read", "i_ioctl<code>" (i_ioctl3: start).
  std::map<std::string, InesSimFault> Faults;
};

// False with the line and reason in *error when the text does not parse.
bool ParseInesSimScript(const std::string& text, InesSimScript* script, std::string* error);

// Reads and parses a script file; false with the reason in *error when it cannot be read or
// does not parse.
bool ReadInesSimScript(const std::string& path, InesSimScript* script, std::string* error);

// The dio= value of a script file (0xFF without one), for the digital inputs that are read
// again on every read; false when the file cannot be read or does not parse.
bool ReadInesSimDioWord(const std::string& path, uint32_t* word);
