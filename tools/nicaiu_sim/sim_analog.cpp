// Analog input and output of the simulated driver, paced by the wall clock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/nicaiu_sim/sim_errors.h"
#include "tools/nicaiu_sim/sim_exports.h"
#include "tools/nicaiu_sim/sim_signal.h"
#include "tools/nicaiu_sim/sim_state.h"

namespace {

// The handle holds the task's number in its pointer value.
uint32_t TaskId(TaskHandle task) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(task)); }

// Upper limit of one sleep in the blocking loops; after each sleep the task is looked up and
// checked again.
constexpr double WAIT_STEP_SECONDS = 0.002;

// Seconds of acquisition since the task started, less the time its devices stalled.
double ActiveInputSeconds(const SimTask& task, double now) {
  // The longest stall among the channels' devices counts, not their sum. With task and device
  // started at 10 s, a stall at 2 s for 3 s and now 14 s, begin is 12 and end 14, so 2 s of the 4
  // s are active; at 20 s the whole 3 s are lost and 7 s remain.
  double stalled = 0;
  for (const SimChannel& channel : task.Channels) {
    const SimDeviceConfig& device = SimDevice(channel.Device);
    double first = gSim.Runs[channel.Device].FirstInputStart;
    // Negative values mean that no stall is set or that the device has not started any input yet.
    if (device.StallStart < 0 || first < 0) continue;
    // A task started in the middle of a stall loses only the rest of it. Outside the stall end -
    // begin is negative, and the maximum with 0 drops it.
    double begin = std::max(first + device.StallStart, task.StartTime);
    double end = std::min(first + device.StallStart + device.StallLength, now);
    stalled = std::max(stalled, end - begin);
  }
  return std::max(0.0, now - task.StartTime - stalled);
}

uint64_t ClockScans(double seconds, double rate) {
  // The small addend makes up for products that land just under a whole number: 0.29 s at 100 Hz
  // computes as 28.999999999999996 and must count as 29 scans.
  return static_cast<uint64_t>(std::floor(seconds * rate + 1e-7));
}

// Not a plain query: the call below can set task.Overrun, so callers test that flag after it.
uint64_t AvailableInputScans(SimTask& task, double now) {
  uint64_t acquired = SimAcquiredInputScans(&task, now);
  return acquired > task.Scans ? acquired - task.Scans : 0;
}

// The unnamed last pointer is never read; its type alone selects the overload for the caller's
// word width.
int16_t InputCode(const SimSignal& signal, uint64_t scan, const SimTask& task, size_t c, uint32_t seed, int16_t*) {
  return SimSignalCode(signal, scan, task.Rate, task.Channels[c].FullScale, seed);
}

int32_t InputCode(const SimSignal& signal, uint64_t scan, const SimTask& task, size_t c, uint32_t seed, int32_t*) {
  const SimChannel& channel = task.Channels[c];
  return SimSignalCodeWide(signal, scan, task.Rate, channel.FullScale, seed, SimDevice(channel.Device).AiBits);
}

// Scan numbers continue from task.Scans, so successive reads join; the caller advances Scans
// afterwards. With 2 channels and 10 scans, scan 3 of channel 1 lands at 3 * 2 + 1 = 7 by scan
// number and at 1 * 10 + 3 = 13 by channel.
template <typename Sample>
void FillInputScans(const SimTask& task, uint64_t scans, int32_t fillMode, Sample* data) {
  size_t channels = task.Channels.size();
  for (size_t c = 0; c < channels; ++c) {
    if constexpr (sizeof(Sample) == sizeof(int16_t)) {
      // Signal tables serve 16-bit reads only; a channel beyond the end of the table list is
      // computed sample by sample below.
      if (c < task.SignalTables.size()) {
        const bool byScan = fillMode == DAQMX_GROUP_BY_SCAN_NUMBER;
        task.SignalTables[c]->Fill(task.Scans, scans, data + (byScan ? c : c * scans), byScan ? channels : 1);
        continue;
      }
    }
    const SimChannel& channel = task.Channels[c];
    const SimSignal& signal = SimDevice(channel.Device).Signals[channel.Index];
    const uint32_t seed = SimChannelSeed(channel);
    for (uint64_t i = 0; i < scans; ++i) {
      Sample code = InputCode(signal, task.Scans + i, task, c, seed, data);
      size_t at = fillMode == DAQMX_GROUP_BY_SCAN_NUMBER ? i * channels + c : c * scans + i;
      data[at] = code;
    }
  }
}

template <typename Sample>
int32_t ReadAnalogInput(std::unique_lock<std::mutex>& lock, TaskHandle handle,
                        int32_t samplesPerChannel, double timeout, int32_t fillMode,
                        Sample* data, uint32_t arraySize, int32_t* read) {
  // The caller holds the lock, which is released during each sleep. Nothing is written to *read on
  // an early error return, so the caller sets it to 0 beforehand.
  SimTask* task = FindSimTask(handle);
  if (!task) return SIM_ERROR_INVALID_TASK;
  if (task->Kind != SIM_TASK_AI) return SIM_ERROR_INVALID_VALUE;
  if (!task->Running) return SIM_ERROR_TASK_NOT_RUNNING;
  // Samples overwritten in the buffer are gone: every read fails until the task starts again.
  uint64_t availableNow = AvailableInputScans(*task, SimNow());
  // Meaningful only after the availability call above, which is what detects an overrun.
  if (task->Overrun) return SIM_ERROR_INPUT_OVERWRITTEN;
  if (!data || samplesPerChannel < DAQMX_READ_ALL_AVAILABLE ||
      (fillMode != DAQMX_GROUP_BY_CHANNEL && fillMode != DAQMX_GROUP_BY_SCAN_NUMBER))
    return SIM_ERROR_INVALID_VALUE;
  // arraySize counts samples over all channels: 1000 samples for 4 channels hold 250 scans, and a
  // remainder stays unused.
  uint64_t capacity = arraySize / task->Channels.size();

  int32_t status = SIM_OK;
  uint64_t scans = 0;
  if (samplesPerChannel == DAQMX_READ_ALL_AVAILABLE) {
    // This mode never waits. What does not fit the array stays unread for the next call, and the
    // INT32_MAX bound keeps the count within *read.
    scans = std::min<uint64_t>({availableNow, capacity, INT32_MAX});
  } else {
    scans = static_cast<uint64_t>(samplesPerChannel);
    if (scans > capacity) return SIM_ERROR_BUFFER_TOO_SMALL;
    // The id outlives the pointer: another thread may remove the task while the lock is released.
    uint32_t id = task->Id;
    double deadline = SimNow() + timeout;
    while (true) {
      double now = SimNow();
      uint64_t available = AvailableInputScans(*task, now);
      if (task->Overrun) return SIM_ERROR_INPUT_OVERWRITTEN;
      if (available >= scans) break;
      // A negative timeout waits without limit, and 0 gives up after the first look. On a timeout
      // the scans that did arrive are still delivered and counted as read, together with the error
      // status.
      if (timeout >= 0 && now >= deadline) {
        scans = available;
        status = SIM_ERROR_TIMEOUT;
        break;
      }
      // Until the samples are due (later again when a stall holds them back).
      double due = static_cast<double>(scans - available) / task->Rate;
      // 100 missing scans at 10000 Hz are due in 10 ms, so this sleeps one 2 ms step; the 0.1 ms
      // floor keeps high rates from spinning.
      double wait = std::min(WAIT_STEP_SECONDS, std::max(due, 1e-4));
      if (timeout >= 0) wait = std::min(wait, deadline - now);
      lock.unlock();
      SimSleep(wait);
      lock.lock();
      task = FindSimTask(reinterpret_cast<TaskHandle>(static_cast<uintptr_t>(id)));
      // A task stopped or removed during the sleep ends the read without data.
      if (!task || !task->Running) return SIM_ERROR_TASK_NOT_RUNNING;
    }
  }
  FillInputScans(*task, scans, fillMode, data);
  // Must follow the fill, which takes its first scan number from Scans.
  task->Scans += scans;
  *read = static_cast<int32_t>(scans);
  return status;
}

}  // namespace

// Works out the scan count from the clock and latches Overrun on the way. With a buffer of 1000
// and 500 scans read, 1500 acquired still fit, while 1501 overrun.
uint64_t SimAcquiredInputScans(SimTask* task, double now) {
  uint64_t acquired = ClockScans(ActiveInputSeconds(*task, now), task->Rate);
  if (acquired > task->Scans && acquired - task->Scans > task->BufferScans) task->Overrun = true;
  for (const SimChannel& channel : task->Channels) {
    SimDeviceRun& run = gSim.Runs[channel.Device];
    double at = SimDevice(channel.Device).OverflowAt;
    // The overflow time counts from the device's first input start, not the task's. Overflowed
    // makes it strike once per device run, hitting the task that is looked at first; a negative
    // time disables it.
    if (at < 0 || run.Overflowed || run.FirstInputStart < 0 || now < run.FirstInputStart + at) continue;
    run.Overflowed = true;
    task->Overrun = true;
  }
  return acquired;
}

namespace {

// Output scans the sample clock has taken from the buffer by now; a clock that
// finds the buffer empty outputs nothing and counts the scans as lost.
uint64_t ConsumeOutputScans(SimTask* task, double now, uint64_t* underflow) {
  // Without a running sample clock nothing leaves the buffer, so scans written before the start
  // all stay queued.
  if (!task->Running || !task->Timed) return 0;
  uint64_t clock = ClockScans(now - task->StartTime, task->Rate);
  // With 1000 scans written and the clock at 1200, 200 are lost and 1000 consumed. After 500 more
  // are written, clock 1300 gives 1300 - 200 = 1100 consumed. The result thus never exceeds Scans,
  // which the unsigned subtraction in the caller relies on.
  if (clock > task->Scans + task->LostScans) {
    *underflow += clock - task->Scans - task->LostScans;
    task->LostScans = clock - task->Scans;
  }
  return clock - task->LostScans;
}

// Raw 16-bit codes interleaved by scan, appended to the file of the first channel's device. A file
// that cannot be opened is skipped without failing the write.
void AppendOutputCapture(const SimTask& task, const int16_t* scanOrder, uint64_t scans) {
  const std::string& path = SimDevice(task.Channels[0].Device).AoCaptureFile;
  if (path.empty() || scans == 0) return;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return;
  std::fwrite(scanOrder, sizeof(int16_t), scans * task.Channels.size(), file);
  std::fclose(file);
}

// Filled in step by step, so underflow found during the wait is kept even when the write then
// fails.
struct OutputResult {
  int32_t Written = 0;
  int Peak = 0;
  uint64_t Underflow = 0;
};

// Shared by the binary and the voltage write: `codes` in the caller's layout;
// `volts` (optional) the exact voltages behind them for the untimed case.
int32_t WriteAnalogOutput(std::unique_lock<std::mutex>& lock, TaskHandle handle,
                          int32_t samplesPerChannel, int32_t autoStart, double timeout,
                          int32_t dataLayout, const int16_t* codes, const double* volts,
                          OutputResult* result) {
  SimTask* task = FindSimTask(handle);
  if (!task) return SIM_ERROR_INVALID_TASK;
  if (task->Kind != SIM_TASK_AO) return SIM_ERROR_INVALID_VALUE;
  if (!codes || samplesPerChannel < 0 ||
      (dataLayout != DAQMX_GROUP_BY_CHANNEL && dataLayout != DAQMX_GROUP_BY_SCAN_NUMBER))
    return SIM_ERROR_INVALID_VALUE;
  size_t channels = task->Channels.size();
  uint64_t wanted = static_cast<uint64_t>(samplesPerChannel);
  // Indexes with wanted, not with the scans accepted, because the caller's blocks keep their full
  // length: with 100 scans wanted, scan 5 of channel 1 is at 105 even if only 40 fit.
  auto codeAt = [&](uint64_t scan, size_t c) {
    return dataLayout == DAQMX_GROUP_BY_SCAN_NUMBER ? codes[scan * channels + c]
                                                     : codes[c * wanted + scan];
  };

  uint64_t scans = wanted;
  int32_t status = SIM_OK;
  if (!task->Timed) {
    // On demand: the last scan sets the outputs at once.
    if (!task->Running && !autoStart) return SIM_ERROR_TASK_NOT_RUNNING;
    if (!task->Running && (status = StartSimTask(task)) != SIM_OK) return status;
  } else {
    uint32_t id = task->Id;
    double deadline = SimNow() + timeout;
    while (true) {
      double now = SimNow();
      uint64_t consumed = ConsumeOutputScans(task, now, &result->Underflow);
      // Scans - consumed is what is still queued: 1500 written and 800 consumed leave 700, so a
      // buffer of 1000 has room for 300. The inner minimum stops the unsigned result from wrapping
      // when more is queued than the buffer size.
      uint64_t room = task->BufferScans - std::min(task->BufferScans, task->Scans - consumed);
      // A stopped task never makes room, so there is nothing to wait for.
      if (room >= wanted || !task->Running || timeout == 0 || (timeout > 0 && now >= deadline)) {
        // Takes what fits, possibly nothing; the shortfall becomes the no-room status below while
        // the accepted scans are still stored.
        scans = std::min(wanted, room);
        break;
      }
      // Other driver calls can run during the sleep, so the task must be found again by its id.
      lock.unlock();
      SimSleep(timeout > 0 ? std::min(WAIT_STEP_SECONDS, deadline - now) : WAIT_STEP_SECONDS);
      lock.lock();
      task = FindSimTask(reinterpret_cast<TaskHandle>(static_cast<uintptr_t>(id)));
      if (!task) return SIM_ERROR_INVALID_TASK;
    }
    if (scans < wanted) status = SIM_ERROR_NO_ROOM;
  }

  std::vector<int16_t> scanOrder(scans * channels);
  for (uint64_t i = 0; i < scans; ++i)
    for (size_t c = 0; c < channels; ++c) {
      int16_t code = codeAt(i, c);
      scanOrder[i * channels + c] = code;
      // Widened to int first, since the magnitude of -32768 does not fit 16 bits.
      result->Peak = std::max(result->Peak, std::abs(static_cast<int>(code)));
    }
  if (scans > 0)
    for (size_t c = 0; c < channels; ++c) {
      const SimChannel& channel = task->Channels[c];
      // Only the last accepted scan sets the remembered output voltage. Given volts are used as
      // they are, avoiding the rounding of a trip through the codes.
      double value = volts ? (dataLayout == DAQMX_GROUP_BY_SCAN_NUMBER
                                  ? volts[(scans - 1) * channels + c]
                                  : volts[c * wanted + scans - 1])
                           : SimCodeToVolts(codeAt(scans - 1, c), channel.FullScale);
      gSim.Runs[channel.Device].AoVolts[channel.Index] = value;
    }
  if (task->Timed) {
    task->Scans += scans;
    AppendOutputCapture(*task, scanOrder.data(), scans);
    // The start comes after Scans has grown, so the clock finds data waiting. A partial or empty
    // write does not start the task.
    if (!task->Running && autoStart && scans > 0 && status == SIM_OK) status = StartSimTask(task);
  }
  result->Written = static_cast<int32_t>(scans);
  return status;
}

}  // namespace

namespace {

// Both binary reads: the same scripted samples at the caller's word width.
template <typename Word>
int32_t ReadBinaryWords(const char* name, TaskHandle task, int32_t samplesPerChannel,
                        double timeout, int32_t fillMode, Word* data, uint32_t arraySize,
                        int32_t* samplesPerChannelRead) {
  // A unique_lock, because the read has to release it while it waits.
  std::unique_lock<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t read = 0;
  // The name selects the injected error and also labels the log line. An injected error skips the
  // read, which reports 0 samples and leaves the task's position alone.
  int32_t status = TakeInjectedError(name);
  if (!status)
    status = ReadAnalogInput(lock, task, samplesPerChannel, timeout, fillMode, data, arraySize, &read);
  if (samplesPerChannelRead) *samplesPerChannelRead = read;
  WriteSimLogLine("%s task=%u samps=%d timeout=%g fill=%d size=%u -> %d read=%d", name,
                  TaskId(task), samplesPerChannel, timeout, fillMode, arraySize, status, read);
  return status;
}

}  // namespace

// The type of data picks the word width all the way down to InputCode; reserved is ignored.
extern "C" int32_t DAQmxReadBinaryI16(TaskHandle task, int32_t samplesPerChannel, double timeout,
                                      int32_t fillMode, int16_t* data, uint32_t arraySize,
                                      int32_t* samplesPerChannelRead, int32_t* reserved) {
  return ReadBinaryWords(__func__, task, samplesPerChannel, timeout, fillMode, data, arraySize,
                         samplesPerChannelRead);
}

extern "C" int32_t DAQmxReadBinaryI32(TaskHandle task, int32_t samplesPerChannel, double timeout,
                                      int32_t fillMode, int32_t* data, uint32_t arraySize,
                                      int32_t* samplesPerChannelRead, int32_t* reserved) {
  return ReadBinaryWords(__func__, task, samplesPerChannel, timeout, fillMode, data, arraySize,
                         samplesPerChannelRead);
}

extern "C" int32_t DAQmxWriteBinaryI16(TaskHandle task, int32_t samplesPerChannel,
                                       int32_t autoStart, double timeout, int32_t dataLayout,
                                       const int16_t* data, int32_t* samplesPerChannelWritten,
                                       int32_t* reserved) {
  std::unique_lock<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  OutputResult result;
  int32_t status = TakeInjectedError(__func__);
  if (!status)
    status = WriteAnalogOutput(lock, task, samplesPerChannel, autoStart, timeout, dataLayout, data,
                               nullptr, &result);
  // Reported on failure too, so a caller can see how much of a partial write was taken.
  if (samplesPerChannelWritten) *samplesPerChannelWritten = result.Written;
  WriteSimLogLine(
      "DAQmxWriteBinaryI16 task=%u samps=%d autostart=%d timeout=%g layout=%d -> %d written=%d "
      "peak=%d underflow=%llu",
      TaskId(task), samplesPerChannel, autoStart, timeout, dataLayout, status, result.Written,
      result.Peak, static_cast<unsigned long long>(result.Underflow));
  return status;
}

// Converts the voltages to codes in the caller's layout and passes both on: the codes feed the
// capture file, the voltages the remembered outputs.
extern "C" int32_t DAQmxWriteAnalogF64(TaskHandle task, int32_t samplesPerChannel,
                                       int32_t autoStart, double timeout, int32_t dataLayout,
                                       const double* data, int32_t* samplesPerChannelWritten,
                                       int32_t* reserved) {
  std::unique_lock<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  OutputResult result;
  std::string values;
  int32_t status = TakeInjectedError(__func__);
  // Looked up here as well as in WriteAnalogOutput, because the conversion needs the channel count
  // and each channel's full scale first.
  SimTask* found = FindSimTask(task);
  if (!status && (!found || found->Kind != SIM_TASK_AO))
    status = found ? SIM_ERROR_INVALID_VALUE : SIM_ERROR_INVALID_TASK;
  if (!status && (!data || samplesPerChannel < 0)) status = SIM_ERROR_INVALID_VALUE;
  if (!status) {
    size_t count = static_cast<size_t>(samplesPerChannel) * found->Channels.size();
    std::vector<int16_t> codes(count);
    for (size_t i = 0; i < count; ++i) {
      // Each value belongs to channel i % channels by scan, or i / samples by channel.
      size_t c = dataLayout == DAQMX_GROUP_BY_SCAN_NUMBER ? i % found->Channels.size()
                                                           : i / std::max(1, samplesPerChannel);
      codes[i] = VoltsToSimCode(data[i], found->Channels[c].FullScale);
      // Only the first eight values go into the log, which keeps the line short for large writes.
      if (i < 8) {
        char value[32];
        std::snprintf(value, sizeof value, "%s%g", i ? "," : "", data[i]);
        values += value;
      }
    }
    status = WriteAnalogOutput(lock, task, samplesPerChannel, autoStart, timeout, dataLayout,
                               codes.data(), data, &result);
  }
  if (samplesPerChannelWritten) *samplesPerChannelWritten = result.Written;
  WriteSimLogLine(
      "DAQmxWriteAnalogF64 task=%u samps=%d autostart=%d timeout=%g layout=%d values=%s -> %d "
      "written=%d",
      TaskId(task), samplesPerChannel, autoStart, timeout, dataLayout, values.c_str(), status,
      result.Written);
  return status;
}
