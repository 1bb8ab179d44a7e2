/*
 * Plays the monitored channels through the Windows waveOut interface, with one output and four
 * rotating buffers per channel. SetUpAcousticMonitor plans the run, loads the interpolation table,
 * opens the output and queues silence; after that FeedAcousticMonitor is called per device block,
 * converts it and queues the result. gMonitorRuns holds the arithmetic state and gOutputs the
 * handle, headers and buffers, both indexed by channel. The number of buffers still queued steers
 * the conversion ratio, which keeps the sound card's clock and the input's clock together.
 */
#include "legacy/engine/acoustic_monitor_output.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <vector>

#include "legacy/common/folders.h"
#include "legacy/engine/acoustic_monitor.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/configuration.h"

namespace {

// A queued header points into its buffer, so the buffers must not be resized before
// CloseMonitorOutput has taken the headers back.
struct MonitorOutput {
  HWAVEOUT Handle;
  WAVEHDR Headers[MONITOR_BUFFERS];
  std::vector<int16_t> Buffers[MONITOR_BUFFERS];
  std::vector<int16_t> Work;  // one block's values before they go into a free buffer
};

MonitorOutput gOutputs[CHANNEL_COUNT];

bool ValidChannel(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

const DeviceState* FindChannelDevice(int channel) {
  const DeviceState& device = gDevices[gChannels[channel].DeviceRow % DEVICE_RECORD_COUNT];
  return device.RingStart && device.RingBytes > 0 ? &device : nullptr;
}

// The device is reset and every header unprepared before the device closes and the buffers go.
void CloseMonitorOutput(MonitorOutput& output) {
  if (output.Handle) {
    // The reset hands queued buffers back at once; unpreparing a header or closing the device
    // fails while buffers are still queued.
    waveOutReset(output.Handle);
    for (WAVEHDR& header : output.Headers)
      if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(output.Handle, &header, sizeof header);
    waveOutClose(output.Handle);
    output.Handle = nullptr;
  }
  for (int i = 0; i < MONITOR_BUFFERS; ++i) {
    output.Headers[i] = WAVEHDR{};
    output.Buffers[i].clear();
    output.Buffers[i].shrink_to_fit();
  }
}

bool OpenMonitorOutput(MonitorOutput& output, const MonitorSettings& settings, const MonitorRun& run) {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(run.OutputChannels);
  format.nSamplesPerSec = static_cast<DWORD>(run.OutputRate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;
  HWAVEOUT handle = nullptr;
  // No callback is asked for, so CountQueuedMonitorBuffers polls the header flags instead. On
  // failure Handle stays null, and FeedAcousticMonitor then passes the blocks by.
  if (waveOutOpen(&handle, settings.OutputDevice, &format, 0, 0, CALLBACK_NULL | WAVE_ALLOWSYNC) != MMSYSERR_NOERROR)
    return false;
  output.Handle = handle;
  return true;
}

}  // namespace

// The current buffer must not be in the queue any more. As the buffers go round in turn, it is
// free once fewer than four are queued.
void QueueMonitorBuffer(int channel, int bytes) {
  if (!ValidChannel(channel)) return;
  MonitorOutput& output = gOutputs[channel];
  MonitorRun& run = gMonitorRuns[channel];
  const int index = run.CurrentBuffer % MONITOR_BUFFERS;
  std::vector<int16_t>& buffer = output.Buffers[index];
  const int room = static_cast<int>(buffer.size() * sizeof(int16_t));
  if (bytes > room) bytes = room;
  // Whole 16-bit values only: 905 bytes become 904.
  bytes &= ~1;
  WAVEHDR& header = output.Headers[index];
  // Unprepared before the header is wiped, since wiping loses the flag that tells it was prepared.
  if (output.Handle && (header.dwFlags & WHDR_PREPARED)) waveOutUnprepareHeader(output.Handle, &header, sizeof header);
  header = WAVEHDR{};
  header.lpData = reinterpret_cast<LPSTR>(buffer.data());
  header.dwBufferLength = static_cast<DWORD>(bytes);
  if (output.Handle && waveOutPrepareHeader(output.Handle, &header, sizeof header) == MMSYSERR_NOERROR)
    waveOutWrite(output.Handle, &header, sizeof header);
  run.CurrentBuffer = static_cast<uint8_t>((index + 1) % MONITOR_BUFFERS);
}

int CountQueuedMonitorBuffers(int channel) {
  if (!ValidChannel(channel)) return 0;
  int queued = 0;
  for (const WAVEHDR& header : gOutputs[channel].Headers)
    if (header.dwFlags & WHDR_INQUEUE) ++queued;
  return queued;
}

void SetUpAcousticMonitor(int channel) {
  if (!ValidChannel(channel)) return;
  MonitorRun& run = gMonitorRuns[channel];
  MonitorOutput& output = gOutputs[channel];
  // Off until the plan succeeds, so that a return for a missing device leaves nothing for
  // FeedAcousticMonitor to run.
  run.Mode = MONITOR_OFF;
  const DeviceState* device = FindChannelDevice(channel);
  if (!device) return;
  const int slot = gConfig.DeviceSlot[channel] % SLOT_COUNT;
  MonitorInput input;
  // The rate the frames really arrive at (a board's clock rounds the asked rate).
  input.SampleRate = gConfig.ActualSampleRate[slot] > 0 ? gConfig.ActualSampleRate[slot] : gConfig.SampleRate[slot];
  input.BytesPerSample = device->BytesPerSample;
  input.ChannelCount = device->ChannelCount;
  input.BlockBytes = device->BufferBytes;
  input.RingBytes = device->RingBytes;
  MonitorSettings& settings = gMonitorSettings[channel];
  const int32_t centre = settings.Centre;
  if (PlanAcousticMonitor(settings, input, run) == MONITOR_OFF) return;
  // The plan may have moved or rounded the centre, and the row has to follow it. 45600 Hz at a
  // rate of 250000, with FftLength 1024 and Enlarge 1, gives 186.8, cut to 186.
  if (run.Mode == MONITOR_HETERODYNE && settings.Centre != centre && input.SampleRate > 0)
    gChannels[channel].MonitorCenterRow = static_cast<int32_t>(static_cast<double>(settings.Centre) / input.SampleRate *
                                                               gConfig.FftLength * gConfig.Enlarge);
  char folder[MAX_PATH];
  GetProgramFolder(folder, sizeof folder);
  LoadResamplingTable(folder);

  // Comes after the plan, which gives the sizes, and before the buffers are assigned, because old
  // headers may still point into them.
  CloseMonitorOutput(output);
  for (std::vector<int16_t>& buffer : output.Buffers) buffer.assign((run.BufferBytes + 1) / 2, 0);
  output.Work.assign(run.BufferBytes / 2 + run.OutputChannels, 0);
  if (!OpenMonitorOutput(output, settings, run)) {
    PostRoadReport(REPORT_MONITOR_OUTPUT);
    return;
  }
  // Two silent blocks go ahead. This is the depth that the plan takes off the delay and that
  // TrackMonitorRatio steers toward.
  for (int i = 0; i < 2; ++i) QueueMonitorBuffer(channel, 2 * run.BlockSamples);
}

// Returns 0 for an invalid channel or one whose monitor is off, else 1, even if the block was not
// heard.
int FeedAcousticMonitor(int channel, int filterChannel) {
  if (!ValidChannel(channel)) return 0;
  MonitorRun& run = gMonitorRuns[channel];
  MonitorOutput& output = gOutputs[channel];
  if (run.Mode == MONITOR_OFF) return 0;
  // Without a device there is nothing to hear: the block is left alone.
  if (!output.Handle) return 1;
  const DeviceState* device = FindChannelDevice(channel);
  if (!device || !device->BlockData) return 1;
  const int queued = CountQueuedMonitorBuffers(channel);
  TrackMonitorRatio(run, queued);
  MonitorBlock block;
  block.Ring = device->RingStart;
  block.RingBytes = device->RingBytes;
  block.BlockOffset = static_cast<int32_t>(device->BlockData - device->RingStart);
  block.BlockBytes = device->BufferBytes;
  block.BytesPerSample = device->BytesPerSample;
  block.FrameBytes = device->ChannelCount * device->BytesPerSample;
  block.ChannelOffset = GetChannelInterleaveIndex(channel) * device->BytesPerSample;
  const bool silenced = filterChannel != -1 && filterChannel != channel;
  // Runs even when the queue is full: carry, oscillator and envelope have to follow the input, and
  // later filter sums in mode 4 read the products mixed from this block.
  const int values = ProduceMonitorSamples(run, block, silenced, gMonitorSettings[channel].OutputChannel,
                                           output.Work.data(), static_cast<int>(output.Work.size()));
  // With all four queued this block is not heard; the current buffer is filled again next time.
  if (queued >= MONITOR_BUFFERS) return 1;
  std::vector<int16_t>& buffer = output.Buffers[run.CurrentBuffer % MONITOR_BUFFERS];
  const int copied = values < static_cast<int>(buffer.size()) ? values : static_cast<int>(buffer.size());
  std::memcpy(buffer.data(), output.Work.data(), copied * sizeof(int16_t));
  QueueMonitorBuffer(channel, copied * 2);
  return 1;
}

void FinishAcousticMonitor(int channel) {
  if (ValidChannel(channel)) FeedAcousticMonitor(channel, -1);
}

int RetuneAcousticMonitor(int channel, int centre, int sampleRate) {
  const int length = sampleRate / OSCILLATOR_STEPS_PER_SECOND;
  if (!ValidChannel(channel)) return MakeSineTone(centre, sampleRate, nullptr, length);
  MonitorRun& run = gMonitorRuns[channel];
  // A running heterodyne takes the new tone at the rate its frames really come at.
  if (run.Mode != MONITOR_HETERODYNE || run.Oscillator.empty())
    return MakeSineTone(centre, sampleRate, nullptr, length);
  // The table is refilled in place at its present length, so the tone starts again from phase
  // zero.
  run.OscillatorPosition = 0;
  return MakeSineTone(centre, run.SampleRate, run.Oscillator.data(), static_cast<int32_t>(run.Oscillator.size()));
}

void ResetAcousticMonitorRunState() {
  // Assigning an empty run turns the mode off and drops the filter and oscillator tables. Open
  // outputs are left alone; FreeAcousticMonitorMemory closes those first.
  for (MonitorRun& run : gMonitorRuns) run = MonitorRun{};
}

void FreeAcousticMonitorMemory() {
  for (MonitorOutput& output : gOutputs) {
    CloseMonitorOutput(output);
    output.Work.clear();
  }
  ResetAcousticMonitorRunState();
}
