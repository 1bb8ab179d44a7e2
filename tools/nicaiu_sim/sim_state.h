// Run-time state of the simulated driver, shared by the files that implement
// its functions. Every driver function holds gSimLock while it works.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/nidaqmx_api.h"
#include "tools/nicaiu_sim/sim_script.h"
#include "tools/nicaiu_sim/sim_signal.h"

enum SimTaskKind { SIM_TASK_EMPTY, SIM_TASK_AI, SIM_TASK_AO, SIM_TASK_DI, SIM_TASK_DO };

struct SimChannel {
  int Device = 0;         // index into the script's devices (Dev1 = 0)
  int Index = 0;          // analog channel or port number
  uint32_t LineMask = 0;  // digital channels
  double FullScale = 10;  // analog channels: the larger magnitude of the range, volts
};

struct SimTask {
  uint32_t Id = 0;
  std::string Name;
  SimTaskKind Kind = SIM_TASK_EMPTY;
  std::vector<SimChannel> Channels;
  bool Timed = false;
  double Rate = 0;
  uint64_t RequestedScans = 0;   // samples per channel of the sample clock timing
  uint64_t ConfiguredScans = 0;  // input buffer set by DAQmxCfgInputBuffer; 0 none
  uint64_t BufferScans = 0;
  bool Running = false;
  double StartTime = 0;
  uint64_t Scans = 0;      // input: scans read since the start; output: scans written
  uint64_t LostScans = 0;  // output: clock scans that found the buffer empty
  bool Overrun = false;    // input: the buffer overflowed; reads fail until a new start
  // Input: each channel's signal at the task's rate, computed at the start.
  std::vector<std::shared_ptr<const SimSignalTable>> SignalTables;
};

struct SimDeviceRun {
  double FirstInputStart = -1;  // the stall and overflow times count from here
  bool Overflowed = false;      // the scripted overflow has happened
  uint32_t DoState = 0;
  std::vector<double> AoVolts;
};

struct SimState {
  bool Initialized = false;
  SimScript Script;
  std::string ScriptPath;
  std::string LogPath;
  std::vector<SimDeviceRun> Runs;
  std::vector<SimTask> Tasks;
  uint32_t NextTaskId = 1;
  std::map<std::string, uint64_t> CallCounts;
  double StartTime = 0;
};

extern SimState gSim;
extern std::mutex gSimLock;

// Loads the script named by TOLVANE_NIDAQ_SIM (or the default one) on the first call.
void EnsureSimInitialized();

// Replaces the whole state; for tests. Empty paths: no log, no digital re-read.
void ResetSim(const SimScript& script, const std::string& scriptPath, const std::string& logPath);

// Seconds on a monotonic clock, and a sleep; tests may put a clock of their own.
double SimNow();
void SimSleep(double seconds);
void SetSimClock(double (*now)(), void (*sleep)(double));

SimTask* FindSimTask(TaskHandle task);
TaskHandle SimTaskHandle(const SimTask& task);
SimDeviceConfig& SimDevice(int device);
// The noise seed of an analog input: each input's noise is its own.
inline uint32_t SimChannelSeed(const SimChannel& channel) {
  return static_cast<uint32_t>(channel.Device * 256 + channel.Index + 1);
}

// Input buffer of an analog input task in scans: the count its sample clock asked for, at
// least 1,000 scans up to 100 Hz, 10,000 up to 10 kHz, 100,000 up to 1 MHz and 1,000,000
// above; the size of DAQmxCfgInputBuffer (configured > 0) replaces that, and a script's
// aibuffer= (scripted > 0) replaces everything.
uint64_t SimInputBufferScans(double rate, uint64_t requested, uint64_t configured, uint64_t scripted);

// Scans an input task's clock has acquired since its start; marks the task overrun when more
// of them wait unread than its buffer holds, or once when the device's scripted overflow time
// has come.
uint64_t SimAcquiredInputScans(SimTask* task, double now);

// Starts a task that is not running: checks it is complete and that no running
// task uses the same inputs, outputs or port of a device.
int32_t StartSimTask(SimTask* task);

// Counts the call and returns the code an [Errors] entry gives it, else 0.
int32_t TakeInjectedError(const char* function);

// Appends one line (printf format) and the time since loading to the call log.
void WriteSimLogLine(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The text for the log: "(null)" for null, quoted otherwise.
std::string QuoteForSimLog(const char* text);
