// Task life cycle, channels and timing of the simulated driver.
#include <algorithm>
#include <cmath>

#include "tools/nicaiu_sim/sim_channels.h"
#include "tools/nicaiu_sim/sim_errors.h"
#include "tools/nicaiu_sim/sim_exports.h"
#include "tools/nicaiu_sim/sim_state.h"

namespace {

// Takes the number straight from the handle without a lookup, so the log can also show handles
// that match no task.
uint32_t TaskId(TaskHandle task) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(task)); }

bool IsEmptyText(const char* text) { return !text || !*text; }

// 8 lines give 0xFF. The case of 32 is apart because shifting a 32-bit value by its full width is
// undefined.
uint32_t DeviceLineMask(int lines) { return lines >= 32 ? 0xFFFFFFFFu : (1u << lines) - 1; }

// A task runs on these parts of a device; two running tasks may not share one.
int DeviceResource(SimTaskKind kind, const SimChannel& channel) {
  // The negative values cannot equal a port number. All analog inputs of a device count as one
  // part, so two input tasks collide even on different channels, and a digital input and output
  // task collide on the same port.
  switch (kind) {
    case SIM_TASK_AI: return -1;
    case SIM_TASK_AO: return -2;
    default: return channel.Index;  // the port
  }
}

bool TasksShareResource(const SimTask& a, const SimTask& b) {
  for (const SimChannel& x : a.Channels)
    for (const SimChannel& y : b.Channels)
      if (x.Device == y.Device && DeviceResource(a.Kind, x) == DeviceResource(b.Kind, y))
        return true;
  return false;
}

// Checks a task for a new channel of `kind`; status 0 when it may be added.
int32_t CheckTaskForChannel(SimTask* task, SimTaskKind kind) {
  // Accepts null so that callers can pass on the result of FindSimTask and test only the status.
  if (!task) return SIM_ERROR_INVALID_TASK;
  if (task->Running) return SIM_ERROR_TASK_RUNNING;
  // The first channel added fixes the task's kind; later ones must match it.
  if (task->Kind != SIM_TASK_EMPTY && task->Kind != kind) return SIM_ERROR_MIXED_CHANNELS;
  return SIM_OK;
}

int32_t AddAnalogChannels(TaskHandle handle, SimTaskKind kind, const char* physicalChannel,
                          double minVolts, double maxVolts, int32_t units,
                          const char* customScaleName) {
  SimTask* task = FindSimTask(handle);
  int32_t status = CheckTaskForChannel(task, kind);
  if (status) return status;
  // Written as a negated comparison so that NaN limits are refused too.
  if (!(minVolts < maxVolts) || units != DAQMX_UNITS_VOLTS || !IsEmptyText(customScaleName))
    return SIM_ERROR_INVALID_VALUE;
  std::vector<SimPhysicalChannel> parsed;
  if (!ParsePhysicalChannels(physicalChannel, &parsed)) return SIM_ERROR_INVALID_CHANNEL;

  // The channels are collected here first, so an error in a later one leaves the task as it was.
  std::vector<SimChannel> added;
  for (const SimPhysicalChannel& physical : parsed) {
    // Device numbers in channel names start at 1, while the script's vector is indexed from 0.
    if (physical.Device < 1 || physical.Device > static_cast<int>(gSim.Script.Devices.size()))
      return SIM_ERROR_INVALID_DEVICE;
    const SimDeviceConfig& device = SimDevice(physical.Device - 1);
    SimChannelKind wanted = kind == SIM_TASK_AI ? SIM_CHANNEL_AI : SIM_CHANNEL_AO;
    int count = kind == SIM_TASK_AI ? device.AiCount : device.AoCount;
    // The index must stay below the count because StartSimTask uses it to pick the channel's
    // signal.
    if (physical.Kind != wanted || physical.Index >= count) return SIM_ERROR_INVALID_CHANNEL;
    SimChannel channel;
    channel.Device = physical.Device - 1;
    channel.Index = physical.Index;
    // One symmetric scale serves the range: -5 to 10 V gives 10, so -5 V lies near code -16384.
    channel.FullScale = std::max(std::fabs(minVolts), std::fabs(maxVolts));
    added.push_back(channel);
  }
  task->Kind = kind;
  task->Channels.insert(task->Channels.end(), added.begin(), added.end());
  return SIM_OK;
}

int32_t AddDigitalChannel(TaskHandle handle, SimTaskKind kind, const char* lines,
                          int32_t lineGrouping) {
  SimTask* task = FindSimTask(handle);
  int32_t status = CheckTaskForChannel(task, kind);
  if (status) return status;
  if (lineGrouping != DAQMX_LINES_ONE_CHANNEL) return SIM_ERROR_INVALID_VALUE;
  std::vector<SimPhysicalChannel> parsed;
  if (!ParsePhysicalChannels(lines, &parsed) || parsed.size() != 1) return SIM_ERROR_INVALID_CHANNEL;
  const SimPhysicalChannel& physical = parsed[0];
  if (physical.Device < 1 || physical.Device > static_cast<int>(gSim.Script.Devices.size()))
    return SIM_ERROR_INVALID_DEVICE;
  const SimDeviceConfig& device = SimDevice(physical.Device - 1);
  uint32_t available = DeviceLineMask(kind == SIM_TASK_DI ? device.DiLines : device.DoLines);
  // A mask of all ones is taken as the whole port and narrowed to the lines the device has, 0xFF
  // for 8 lines. Any other mask is kept and must fit: with 4 lines, 0x10 is refused below.
  uint32_t mask = physical.LineMask == 0xFFFFFFFFu ? available : physical.LineMask;
  if (physical.Kind != SIM_CHANNEL_PORT || physical.Index != 0 || mask == 0 || (mask & ~available))
    return SIM_ERROR_INVALID_CHANNEL;
  SimChannel channel;
  channel.Device = physical.Device - 1;
  channel.Index = 0;
  channel.LineMask = mask;
  task->Kind = kind;
  task->Channels.push_back(channel);
  return SIM_OK;
}

// Needs a task with at least one channel; the scripted size comes from the device of the first.
uint64_t InputBufferScans(const SimTask& task) {
  return SimInputBufferScans(task.Rate, task.RequestedScans, task.ConfiguredScans,
                             SimDevice(task.Channels[0].Device).AiBufferScans);
}

int32_t ConfigureSampleClock(TaskHandle handle, const char* clockSource, double rate,
                             int32_t activeEdge, int32_t sampleMode, uint64_t samplesPerChannel) {
  SimTask* task = FindSimTask(handle);
  if (!task) return SIM_ERROR_INVALID_TASK;
  if (task->Running) return SIM_ERROR_TASK_RUNNING;
  // Channels come before timing: the kind decides how the buffer is sized, and the rate limit is
  // that of the channels' devices.
  if (task->Kind != SIM_TASK_AI && task->Kind != SIM_TASK_AO) return SIM_ERROR_NO_CHANNELS;
  if (!IsEmptyText(clockSource) || !(rate > 0) || activeEdge != DAQMX_EDGE_RISING ||
      sampleMode != DAQMX_SAMPLE_MODE_CONTINUOUS || samplesPerChannel == 0)
    return SIM_ERROR_INVALID_VALUE;
  for (const SimChannel& channel : task->Channels)
    if (rate > SimDevice(channel.Device).MaxRate) return SIM_ERROR_RATE_TOO_HIGH;
  task->Timed = true;
  task->Rate = rate;
  task->RequestedScans = samplesPerChannel;
  // An input buffer may be enlarged to the minimum for its rate or replaced by a configured or
  // scripted size; an output buffer is exactly the size asked for.
  task->BufferScans = task->Kind == SIM_TASK_AI ? InputBufferScans(*task) : samplesPerChannel;
  return SIM_OK;
}

int32_t ConfigureInputBuffer(TaskHandle handle, uint32_t samplesPerChannel) {
  SimTask* task = FindSimTask(handle);
  if (!task) return SIM_ERROR_INVALID_TASK;
  if (task->Running) return SIM_ERROR_TASK_RUNNING;
  if (task->Kind == SIM_TASK_EMPTY) return SIM_ERROR_NO_CHANNELS;
  if (task->Kind != SIM_TASK_AI || samplesPerChannel == 0) return SIM_ERROR_INVALID_VALUE;
  task->ConfiguredScans = samplesPerChannel;
  // Without timing there is no rate to size by, so the count just waits in ConfiguredScans until
  // ConfigureSampleClock uses it. Either order of the two calls ends with the same buffer.
  if (task->Timed) task->BufferScans = InputBufferScans(*task);
  return SIM_OK;
}

}  // namespace

uint64_t SimInputBufferScans(double rate, uint64_t requested, uint64_t configured, uint64_t scripted) {
  if (scripted > 0) return scripted;
  if (configured > 0) return configured;
  // At 50,000 Hz a request of 5,000 scans becomes 100,000, while one of 250,000 stays. The minimum
  // does not apply to configured sizes, so 2,000 set by DAQmxCfgInputBuffer stays 2,000.
  uint64_t minimum = rate <= 100 ? 1000 : rate <= 10000 ? 10000 : rate <= 1000000 ? 100000 : 1000000;
  return std::max(requested, minimum);
}

int32_t StartSimTask(SimTask* task) {
  // Starting a running task succeeds and leaves its start time and counts alone.
  if (task->Running) return SIM_OK;
  if (task->Channels.empty()) return SIM_ERROR_NO_CHANNELS;
  if (task->Kind == SIM_TASK_AI && !task->Timed) return SIM_ERROR_NO_SAMPLE_CLOCK;
  // A timed output needs data before its clock runs, so scans must be written before the start.
  if (task->Kind == SIM_TASK_AO && task->Timed && task->Scans == 0)
    return SIM_ERROR_OUTPUT_BUFFER_EMPTY;
  // The last check before anything changes, so a refused start leaves the task untouched.
  for (const SimTask& other : gSim.Tasks)
    if (other.Running && other.Id != task->Id && TasksShareResource(*task, other))
      return SIM_ERROR_RESOURCE_RESERVED;
  task->Running = true;
  task->StartTime = SimNow();
  task->LostScans = 0;
  task->Overrun = false;
  if (task->Kind == SIM_TASK_AI) {
    // Only input tasks start again from 0; for an output task this count holds the scans written
    // before the start.
    task->Scans = 0;
    task->SignalTables.clear();
    for (const SimChannel& channel : task->Channels) {
      // Only the device's first input start is recorded, so stopping and restarting does not move
      // the scripted stall and overflow times.
      if (gSim.Runs[channel.Device].FirstInputStart < 0)
        gSim.Runs[channel.Device].FirstInputStart = task->StartTime;
      // The table points into the script's Signals, which therefore must not be moved or replaced
      // while the task can still read. Tables follow the order of Channels, and the rate they are
      // computed for cannot change while the task runs.
      task->SignalTables.push_back(std::make_shared<const SimSignalTable>(
          SimDevice(channel.Device).Signals[channel.Index], task->Rate, channel.FullScale, SimChannelSeed(channel)));
    }
  }
  return SIM_OK;
}

extern "C" int32_t DAQmxCreateTask(const char* taskName, TaskHandle* task) {
  std::lock_guard<std::mutex> lock(gSimLock);
  // Must come before TakeInjectedError, because loading replaces the whole state, including the
  // call counts and the list of errors.
  EnsureSimInitialized();
  // The function's own name is the key that [Errors] entries are matched by. A nonzero code skips
  // the work, but the call is still logged.
  int32_t status = TakeInjectedError(__func__);
  uint32_t id = 0;
  if (!status && !task) status = SIM_ERROR_INVALID_VALUE;
  // Only names with text must be unique; several tasks may go unnamed.
  if (!status && !IsEmptyText(taskName) &&
      std::any_of(gSim.Tasks.begin(), gSim.Tasks.end(),
                  [&](const SimTask& t) { return t.Name == taskName; }))
    status = SIM_ERROR_DUPLICATE_TASK_NAME;
  if (!status) {
    SimTask created;
    // The id is taken only on success, so a failed call uses up no number and logs task 0.
    created.Id = id = gSim.NextTaskId++;
    created.Name = taskName ? taskName : "";
    // Growing the vector can move the tasks, which is why callers get a handle made from the id
    // and not a pointer.
    gSim.Tasks.push_back(created);
    *task = SimTaskHandle(created);
  }
  WriteSimLogLine("DAQmxCreateTask name=%s -> %d task=%u", QuoteForSimLog(taskName).c_str(),
                  status, id);
  return status;
}

extern "C" int32_t DAQmxStartTask(TaskHandle task) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  SimTask* found = FindSimTask(task);
  // An injected code wins even over an invalid handle.
  if (!status) status = found ? StartSimTask(found) : SIM_ERROR_INVALID_TASK;
  WriteSimLogLine("DAQmxStartTask task=%u -> %d", TaskId(task), status);
  return status;
}

extern "C" int32_t DAQmxStopTask(TaskHandle task) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  SimTask* found = FindSimTask(task);
  if (!status && !found) status = SIM_ERROR_INVALID_TASK;
  // An input task's count: scans read and acquired since its start, and whether any were lost.
  std::string counts;
  // The counts have to be taken before Running is cleared below, while the task still counts as
  // acquiring.
  if (!status && found->Kind == SIM_TASK_AI && found->Running) {
    // This call can itself mark the task overrun, so it must precede the reading of Overrun.
    uint64_t acquired = SimAcquiredInputScans(found, SimNow());
    counts = " read=" + std::to_string(found->Scans) + " acquired=" + std::to_string(acquired) +
             " overrun=" + (found->Overrun ? "1" : "0");
  }
  if (!status) {
    // Stopping discards what an output task still held.
    found->Running = false;
    // A timed output task must therefore be written to again before it can restart. An input task
    // keeps its count until the next start.
    if (found->Kind == SIM_TASK_AO) found->Scans = 0;
  }
  WriteSimLogLine("DAQmxStopTask task=%u -> %d%s", TaskId(task), status, counts.c_str());
  return status;
}

extern "C" int32_t DAQmxClearTask(TaskHandle task) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  SimTask* found = FindSimTask(task);
  if (!status && !found) status = SIM_ERROR_INVALID_TASK;
  // The pointer lies inside the vector, so the subtraction gives its index. A running task may be
  // cleared as well; once erased, it no longer blocks others in StartSimTask.
  if (!status) gSim.Tasks.erase(gSim.Tasks.begin() + (found - gSim.Tasks.data()));
  WriteSimLogLine("DAQmxClearTask task=%u -> %d", TaskId(task), status);
  return status;
}

extern "C" int32_t DAQmxCreateAIVoltageChan(TaskHandle task, const char* physicalChannel,
                                            const char* channelName, int32_t terminalConfig,
                                            double minVolts, double maxVolts, int32_t units,
                                            const char* customScaleName) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  if (!status && terminalConfig != DAQMX_TERMINAL_DEFAULT && terminalConfig != DAQMX_TERMINAL_RSE &&
      terminalConfig != DAQMX_TERMINAL_DIFF)
    status = SIM_ERROR_INVALID_VALUE;
  if (!status)
    status = AddAnalogChannels(task, SIM_TASK_AI, physicalChannel, minVolts, maxVolts, units,
                               customScaleName);
  // Logged after the work and on every path, so that refused calls appear with their arguments and
  // status.
  WriteSimLogLine(
      "DAQmxCreateAIVoltageChan task=%u chan=%s name=%s term=%d min=%g max=%g units=%d scale=%s -> %d",
      TaskId(task), QuoteForSimLog(physicalChannel).c_str(), QuoteForSimLog(channelName).c_str(),
      terminalConfig, minVolts, maxVolts, units, QuoteForSimLog(customScaleName).c_str(), status);
  return status;
}

extern "C" int32_t DAQmxCreateAOVoltageChan(TaskHandle task, const char* physicalChannel,
                                            const char* channelName, double minVolts,
                                            double maxVolts, int32_t units,
                                            const char* customScaleName) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  if (!status)
    status = AddAnalogChannels(task, SIM_TASK_AO, physicalChannel, minVolts, maxVolts, units,
                               customScaleName);
  WriteSimLogLine("DAQmxCreateAOVoltageChan task=%u chan=%s name=%s min=%g max=%g units=%d scale=%s -> %d",
                  TaskId(task), QuoteForSimLog(physicalChannel).c_str(),
                  QuoteForSimLog(channelName).c_str(), minVolts, maxVolts, units,
                  QuoteForSimLog(customScaleName).c_str(), status);
  return status;
}

extern "C" int32_t DAQmxCreateDIChan(TaskHandle task, const char* lines, const char* channelName,
                                     int32_t lineGrouping) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  if (!status) status = AddDigitalChannel(task, SIM_TASK_DI, lines, lineGrouping);
  WriteSimLogLine("DAQmxCreateDIChan task=%u lines=%s name=%s grouping=%d -> %d", TaskId(task),
                  QuoteForSimLog(lines).c_str(), QuoteForSimLog(channelName).c_str(), lineGrouping,
                  status);
  return status;
}

extern "C" int32_t DAQmxCreateDOChan(TaskHandle task, const char* lines, const char* channelName,
                                     int32_t lineGrouping) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  // Sharing a port with an input task is not refused here; the conflict shows only when the second
  // of them is started.
  if (!status) status = AddDigitalChannel(task, SIM_TASK_DO, lines, lineGrouping);
  WriteSimLogLine("DAQmxCreateDOChan task=%u lines=%s name=%s grouping=%d -> %d", TaskId(task),
                  QuoteForSimLog(lines).c_str(), QuoteForSimLog(channelName).c_str(), lineGrouping,
                  status);
  return status;
}

extern "C" int32_t DAQmxCfgSampClkTiming(TaskHandle task, const char* clockSource, double rate,
                                         int32_t activeEdge, int32_t sampleMode,
                                         uint64_t samplesPerChannel) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  if (!status)
    status = ConfigureSampleClock(task, clockSource, rate, activeEdge, sampleMode, samplesPerChannel);
  WriteSimLogLine("DAQmxCfgSampClkTiming task=%u source=%s rate=%g edge=%d mode=%d samps=%llu -> %d",
                  TaskId(task), QuoteForSimLog(clockSource).c_str(), rate, activeEdge, sampleMode,
                  static_cast<unsigned long long>(samplesPerChannel), status);
  return status;
}

extern "C" int32_t DAQmxCfgInputBuffer(TaskHandle task, uint32_t samplesPerChannel) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  if (!status) status = ConfigureInputBuffer(task, samplesPerChannel);
  // Looked up again only after success, so a failed call logs a buffer of 0.
  SimTask* found = status ? nullptr : FindSimTask(task);
  // The size the task ends up with: the script's aibuffer= wins, and before the sample
  // clock's timing there is none yet.
  WriteSimLogLine("DAQmxCfgInputBuffer task=%u samps=%u -> %d buffer=%llu", TaskId(task),
                  samplesPerChannel, status,
                  static_cast<unsigned long long>(found ? found->BufferScans : 0));
  return status;
}

extern "C" int32_t DAQmxSetWriteRegenMode(TaskHandle task, int32_t mode) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t status = TakeInjectedError(__func__);
  SimTask* found = FindSimTask(task);
  // Sets an error for an unknown handle first, since the next check reads through the pointer
  // whenever the status is still 0.
  if (!status && !found) status = SIM_ERROR_INVALID_TASK;
  // Only the mode the program uses; a regenerating buffer is not simulated.
  if (!status && (found->Kind != SIM_TASK_AO || mode != DAQMX_REGEN_DO_NOT_ALLOW))
    status = SIM_ERROR_INVALID_VALUE;
  // Nothing is stored for an accepted mode; the call only checks its arguments.
  WriteSimLogLine("DAQmxSetWriteRegenMode task=%u mode=%d -> %d", TaskId(task), mode, status);
  return status;
}
