// Declarations of the NI-DAQmx driver calls the program makes, as a table of
// function pointers filled at run time (drivers/nidaqmx.h). No windows.h here:
// the simulator in tools/nicaiu_sim builds its exports from the same types.
#pragma once
#include <cstdint>

typedef void* TaskHandle;

// One table entry per driver function. Every call returns a status: 0 success,
// negative an error, positive a warning.
struct NiDaqmxApi {
  bool Available;  // false: the driver is absent and every entry is a stub that fails

  int32_t (*DAQmxCreateTask)(const char* taskName, TaskHandle* task);
  int32_t (*DAQmxStartTask)(TaskHandle task);
  int32_t (*DAQmxStopTask)(TaskHandle task);
  int32_t (*DAQmxClearTask)(TaskHandle task);

  int32_t (*DAQmxCreateAIVoltageChan)(TaskHandle task, const char* physicalChannel,
                                      const char* channelName, int32_t terminalConfig,
                                      double minVolts, double maxVolts, int32_t units,
                                      const char* customScaleName);
  int32_t (*DAQmxCreateAOVoltageChan)(TaskHandle task, const char* physicalChannel,
                                      const char* channelName, double minVolts,
                                      double maxVolts, int32_t units,
                                      const char* customScaleName);
  int32_t (*DAQmxCreateDIChan)(TaskHandle task, const char* lines, const char* channelName,
                               int32_t lineGrouping);
  int32_t (*DAQmxCreateDOChan)(TaskHandle task, const char* lines, const char* channelName,
                               int32_t lineGrouping);

  int32_t (*DAQmxCfgSampClkTiming)(TaskHandle task, const char* clockSource, double rate,
                                   int32_t activeEdge, int32_t sampleMode,
                                   uint64_t samplesPerChannel);
  // Input buffer of a task in samples per channel, in place of the size the sample clock
  // timing chose.
  int32_t (*DAQmxCfgInputBuffer)(TaskHandle task, uint32_t samplesPerChannel);
  int32_t (*DAQmxSetWriteRegenMode)(TaskHandle task, int32_t mode);

  // Reads: samplesPerChannel -1 (DAQMX_READ_ALL_AVAILABLE) takes what is there;
  // timeout in seconds, -1 waits without limit; fillMode one of DAQMX_GROUP_BY_*.
  int32_t (*DAQmxReadBinaryI16)(TaskHandle task, int32_t samplesPerChannel, double timeout,
                                int32_t fillMode, int16_t* data, uint32_t arraySize,
                                int32_t* samplesPerChannelRead, int32_t* reserved);
  // The same for boards wider than 16 bits: 32-bit codes at the board's resolution.
  int32_t (*DAQmxReadBinaryI32)(TaskHandle task, int32_t samplesPerChannel, double timeout,
                                int32_t fillMode, int32_t* data, uint32_t arraySize,
                                int32_t* samplesPerChannelRead, int32_t* reserved);
  int32_t (*DAQmxReadDigitalU32)(TaskHandle task, int32_t samplesPerChannel, double timeout,
                                 int32_t fillMode, uint32_t* data, uint32_t arraySize,
                                 int32_t* samplesPerChannelRead, int32_t* reserved);

  int32_t (*DAQmxWriteBinaryI16)(TaskHandle task, int32_t samplesPerChannel, int32_t autoStart,
                                 double timeout, int32_t dataLayout, const int16_t* data,
                                 int32_t* samplesPerChannelWritten, int32_t* reserved);
  int32_t (*DAQmxWriteAnalogF64)(TaskHandle task, int32_t samplesPerChannel, int32_t autoStart,
                                 double timeout, int32_t dataLayout, const double* data,
                                 int32_t* samplesPerChannelWritten, int32_t* reserved);
  int32_t (*DAQmxWriteDigitalU32)(TaskHandle task, int32_t samplesPerChannel, int32_t autoStart,
                                  double timeout, int32_t dataLayout, const uint32_t* data,
                                  int32_t* samplesPerChannelWritten, int32_t* reserved);

  int32_t (*DAQmxGetDevProductCategory)(const char* device, int32_t* category);
  // bufferSize 0 returns the size the text needs (with its terminating zero).
  int32_t (*DAQmxGetErrorString)(int32_t status, char* text, uint32_t bufferSize);
};

// Every numeric value the program passes to the driver, in one place. They must
// equal the driver's own values; the simulator takes them from here, so a wrong
// value here would not show up in tests against the simulator.
constexpr int32_t DAQMX_TERMINAL_DEFAULT = -1;
constexpr int32_t DAQMX_TERMINAL_RSE = 10083;   // referenced single-ended
constexpr int32_t DAQMX_TERMINAL_DIFF = 10106;  // differential
constexpr int32_t DAQMX_UNITS_VOLTS = 10348;
constexpr int32_t DAQMX_EDGE_RISING = 10280;
constexpr int32_t DAQMX_SAMPLE_MODE_CONTINUOUS = 10123;
constexpr int32_t DAQMX_REGEN_DO_NOT_ALLOW = 10158;
constexpr int32_t DAQMX_GROUP_BY_CHANNEL = 0;
constexpr int32_t DAQMX_GROUP_BY_SCAN_NUMBER = 1;
constexpr int32_t DAQMX_LINES_ONE_CHANNEL = 1;  // one channel for all lines of the text
constexpr int32_t DAQMX_READ_ALL_AVAILABLE = -1;
constexpr double DAQMX_WAIT_FOREVER = -1.0;

// Product categories whose analog inputs are created with the default terminal configuration.
constexpr int32_t DAQMX_DEFAULT_TERMINAL_CATEGORIES[] = {14644, 15858};

// Driver status the program acts on: a non-blocking write found no room in the task's buffer.
constexpr int32_t DAQMX_ERROR_NO_ROOM_IN_BUFFER = -200292;
