// Digital input and output lines of the simulated driver.
#include "tools/nicaiu_sim/sim_errors.h"
#include "tools/nicaiu_sim/sim_exports.h"
#include "tools/nicaiu_sim/sim_script.h"
#include "tools/nicaiu_sim/sim_state.h"

namespace {

// Shortens the handle to 32 bits for the %u in the log lines; tasks are looked up by the full
// handle.
uint32_t TaskId(TaskHandle task) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(task)); }

// Input states come from the script file as it is now, so that a test can switch
// lines by rewriting it. A file caught half-written, or one that no longer parses,
// leaves the states as they were.
void RefreshDigitalInputs() {
  // The file is parsed into a local script, and gSim is touched only once everything has
  // succeeded. The device counts must match because the copy below pairs devices by index.
  std::string text, error;
  SimScript current;
  if (gSim.ScriptPath.empty() || !ReadSimTextFile(gSim.ScriptPath.c_str(), &text) ||
      !ParseSimScript(text, &current, &error) ||
      current.Devices.size() != gSim.Script.Devices.size())
    return;
  // Only the input states are taken over; other edits to the file have no effect through this
  // path. If the "di" key was removed, the parser's default applies and all input lines go high.
  for (size_t d = 0; d < current.Devices.size(); ++d)
    gSim.Script.Devices[d].DiState = current.Devices[d].DiState;
}

// Runs with gSimLock held by the exported function. *read and *value are set only on success, so
// the caller must initialize them for its log line.
int32_t ReadDigitalInput(TaskHandle handle, int32_t samplesPerChannel, int32_t fillMode,
                         uint32_t* data, uint32_t arraySize, int32_t* read, uint32_t* value) {
  SimTask* task = FindSimTask(handle);
  if (!task) return SIM_ERROR_INVALID_TASK;
  if (task->Kind != SIM_TASK_DI) return SIM_ERROR_INVALID_VALUE;
  if (!task->Running) return SIM_ERROR_TASK_NOT_RUNNING;
  // The lines are read on demand: one sample per call.
  if (!data || (samplesPerChannel != 1 && samplesPerChannel != DAQMX_READ_ALL_AVAILABLE) ||
      (fillMode != DAQMX_GROUP_BY_CHANNEL && fillMode != DAQMX_GROUP_BY_SCAN_NUMBER))
    return SIM_ERROR_INVALID_VALUE;
  // One array element is needed per channel, however many lines a channel covers.
  if (arraySize < task->Channels.size()) return SIM_ERROR_BUFFER_TOO_SMALL;
  RefreshDigitalInputs();
  for (size_t c = 0; c < task->Channels.size(); ++c) {
    const SimChannel& channel = task->Channels[c];
    data[c] = SimDevice(channel.Device).DiState & channel.LineMask;
  }
  *value = data[0];
  *read = 1;
  return SIM_OK;
}

int32_t WriteDigitalOutput(TaskHandle handle, int32_t samplesPerChannel, int32_t autoStart,
                           const uint32_t* data, int32_t* written, uint32_t* port) {
  SimTask* task = FindSimTask(handle);
  if (!task) return SIM_ERROR_INVALID_TASK;
  if (task->Kind != SIM_TASK_DO) return SIM_ERROR_INVALID_VALUE;
  if (!data || samplesPerChannel != 1) return SIM_ERROR_INVALID_VALUE;
  // With autoStart a stopped task is started first; if that fails, its status is returned and no
  // output line changes.
  if (!task->Running) {
    if (!autoStart) return SIM_ERROR_TASK_NOT_RUNNING;
    int32_t status = StartSimTask(task);
    if (status) return status;
  }
  for (size_t c = 0; c < task->Channels.size(); ++c) {
    const SimChannel& channel = task->Channels[c];
    uint32_t& state = gSim.Runs[channel.Device].DoState;
    // Replaces only the channel's own lines: state 0xF0, mask 0x0F and data 0x35 give 0xF5.
    // Channels on one device build on each other's result, and *port ends up as the state after
    // the last channel.
    state = (state & ~channel.LineMask) | (data[c] & channel.LineMask);
    *port = state;
  }
  *written = 1;
  return SIM_OK;
}

}  // namespace

extern "C" int32_t DAQmxReadDigitalU32(TaskHandle task, int32_t samplesPerChannel, double timeout,
                                       int32_t fillMode, uint32_t* data, uint32_t arraySize,
                                       int32_t* samplesPerChannelRead, int32_t* reserved) {
  // Held until return, because the helpers use the shared gSim. std::mutex is not recursive, so
  // nothing called from here may lock it again.
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t read = 0;
  uint32_t value = 0;
  int32_t status = TakeInjectedError(__func__);
  if (!status)
    status = ReadDigitalInput(task, samplesPerChannel, fillMode, data, arraySize, &read, &value);
  // Written on failure too, so the caller sees 0 samples instead of an old count.
  if (samplesPerChannelRead) *samplesPerChannelRead = read;
  WriteSimLogLine("DAQmxReadDigitalU32 task=%u samps=%d timeout=%g fill=%d size=%u -> %d read=%d "
                  "value=0x%X",
                  TaskId(task), samplesPerChannel, timeout, fillMode, arraySize, status, read, value);
  return status;
}

extern "C" int32_t DAQmxWriteDigitalU32(TaskHandle task, int32_t samplesPerChannel,
                                        int32_t autoStart, double timeout, int32_t dataLayout,
                                        const uint32_t* data, int32_t* samplesPerChannelWritten,
                                        int32_t* reserved) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t written = 0;
  uint32_t port = 0;
  int32_t status = TakeInjectedError(__func__);
  // timeout and dataLayout don't affect the write; they only appear in the log line.
  if (!status) status = WriteDigitalOutput(task, samplesPerChannel, autoStart, data, &written, &port);
  if (samplesPerChannelWritten) *samplesPerChannelWritten = written;
  // Logged for failed calls as well, hence the test of data and the sample count before data[0] is
  // read.
  WriteSimLogLine("DAQmxWriteDigitalU32 task=%u samps=%d autostart=%d timeout=%g layout=%d "
                  "value=0x%X -> %d written=%d port=0x%X",
                  TaskId(task), samplesPerChannel, autoStart, timeout, dataLayout,
                  data && samplesPerChannel > 0 ? data[0] : 0u, status, written, port);
  return status;
}
