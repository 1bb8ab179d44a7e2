// The simulator's script: which devices exist, what their inputs deliver and
// which calls fail. An INI-style text (format in sim_script.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum SimSignalKind { SIM_SIGNAL_NONE, SIM_SIGNAL_SINE, SIM_SIGNAL_BURST, SIM_SIGNAL_WAV };

struct SimSignal {
  SimSignalKind Kind = SIM_SIGNAL_NONE;
  double Frequency = 1000.0;  // Hz, sine and burst
  double Amplitude = 1.0;     // volts, sine and burst
  double Noise = 0.0;         // volts, uniform white noise added to any kind
  double BurstLength = 0.01;  // seconds
  double BurstInterval = 0.1;
  double BurstStart = 0.0;
  std::string WavFile;
  int WavChannel = 0;
  std::vector<int16_t> WavSamples;  // the chosen channel, filled by LoadSimScriptFile
};

struct SimDeviceConfig {
  int32_t ProductCategory = 0;
  int AiCount = 8;
  int AoCount = 2;
  double MaxRate = 2000000.0;
  int AiBits = 16;  // resolution of DAQmxReadBinaryI32 codes
  int DiLines = 8;  // lines of port0 that can be read
  int DoLines = 8;  // lines of port0 that can be written
  uint32_t DiState = 0xFF;
  bool DiStateGiven = false;
  double StallStart = -1.0;  // seconds after the device's first analog input start; < 0 none
  double StallLength = 0.0;
  double OverflowAt = -1.0;  // seconds after the device's first analog input start; < 0 none
  std::string AoCaptureFile;
  uint64_t AiBufferScans = 0;  // input buffer of every analog input task; 0: as the task asks
  std::vector<SimSignal> Signals;  // one per analog input
};

struct SimErrorInjection {
  std::string Function;  // full driver name, e.g. "DAQmxReadBinaryI16"
  int32_t Code = 0;
  uint64_t FirstCall = 1;  // 1-based
  uint64_t CallCount = 0;  // 0: every call from FirstCall on
};

struct SimScript {
  std::vector<SimDeviceConfig> Devices;  // Devices[k - 1] is "Dev" k
  std::vector<SimErrorInjection> Errors;
};

// One device "Dev1" with 8 analog inputs, 2 analog outputs and 8 digital lines each way.
SimScript MakeDefaultSimScript();

// Parses the text; on failure returns false with a message naming the line.
bool ParseSimScript(const std::string& text, SimScript* script, std::string* error);

bool ReadSimTextFile(const char* path, std::string* text);

// Reads and parses the file, then loads the WAV files its signals name.
bool LoadSimScriptFile(const char* path, SimScript* script, std::string* error);

// Names of the driver functions an [Errors] entry may name.
bool IsSimFunctionName(const std::string& name);
