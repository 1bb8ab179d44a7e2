/*
 * Holds the one global state of the simulated driver and the helpers its functions share.
 * EnsureSimInitialized builds a script from the environment on its first call and hands it to
 * ResetSim, which replaces gSim as a whole and sets the flag that makes later calls return at
 * once. Nothing here takes gSimLock, so callers must hold it. Time passes through two replaceable
 * function pointers.
 */
#include "tools/nicaiu_sim/sim_state.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

SimState gSim;
std::mutex gSimLock;

namespace {

double SteadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadySleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double (*gSimNow)() = SteadyNow;
void (*gSimSleep)(double) = SteadySleep;

}  // namespace

double SimNow() { return gSimNow(); }
void SimSleep(double seconds) { gSimSleep(seconds); }

void SetSimClock(double (*now)(), void (*sleep)(double)) {
  gSimNow = now ? now : SteadyNow;
  gSimSleep = sleep ? sleep : SteadySleep;
}

void ResetSim(const SimScript& script, const std::string& scriptPath, const std::string& logPath) {
  gSim = SimState();
  gSim.Initialized = true;
  gSim.Script = script;
  gSim.ScriptPath = scriptPath;
  gSim.LogPath = logPath;
  // Log times count from here, so a clock of the test's own must be set before the reset.
  gSim.StartTime = SimNow();
  gSim.Runs.resize(script.Devices.size());
  for (size_t d = 0; d < script.Devices.size(); ++d)
    gSim.Runs[d].AoVolts.assign(script.Devices[d].AoCount, 0.0);
}

void EnsureSimInitialized() {
  if (gSim.Initialized) return;
  const char* scriptPath = std::getenv("TOLVANE_NIDAQ_SIM");
  const char* logPath = std::getenv("TOLVANE_NIDAQ_SIM_LOG");
  SimScript script = MakeDefaultSimScript();
  std::string error;
  bool loaded = true;
  if (scriptPath && *scriptPath) {
    loaded = LoadSimScriptFile(scriptPath, &script, &error);
    // A broken script leaves no devices, so that a test sees the failure at once.
    if (!loaded) script = SimScript();
  }
  ResetSim(script, scriptPath ? scriptPath : "", logPath ? logPath : "");
  if (!loaded)
    WriteSimLogLine("script %s: %s", scriptPath, error.c_str());
  else
    WriteSimLogLine("script %s: %d devices", scriptPath && *scriptPath ? scriptPath : "(default)",
                    static_cast<int>(script.Devices.size()));
}

SimTask* FindSimTask(TaskHandle task) {
  // The handle carries an id and not an address, so the handle of a cleared task finds nothing.
  // The pointer returned is good only until gSim.Tasks grows or shrinks.
  uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(task));
  for (SimTask& candidate : gSim.Tasks)
    if (candidate.Id == id && id != 0) return &candidate;
  return nullptr;
}

TaskHandle SimTaskHandle(const SimTask& task) {
  return reinterpret_cast<TaskHandle>(static_cast<uintptr_t>(task.Id));
}

SimDeviceConfig& SimDevice(int device) { return gSim.Script.Devices[device]; }

int32_t TakeInjectedError(const char* function) {
  uint64_t call = ++gSim.CallCounts[function];
  for (const SimErrorInjection& injection : gSim.Script.Errors) {
    if (injection.Function != function || call < injection.FirstCall) continue;
    // FirstCall 3 with CallCount 2 fails calls 3 and 4. Where entries overlap, the earliest in the
    // script wins.
    if (injection.CallCount == 0 || call < injection.FirstCall + injection.CallCount)
      return injection.Code;
  }
  return 0;
}

void WriteSimLogLine(const char* format, ...) {
  if (gSim.LogPath.empty()) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters; the time is written separately and so survives.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Opened per line, so that a reader sees whole lines while the program runs.
  std::FILE* file = std::fopen(gSim.LogPath.c_str(), "a");
  if (!file) return;
  std::fprintf(file, "%s t=%.3f\n", line, SimNow() - gSim.StartTime);
  std::fclose(file);
}

std::string QuoteForSimLog(const char* text) {
  if (!text) return "(null)";
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}
