/*
 * Plays the monitor of each channel through a waveOut device with a ring of eight buffers.
 * SetUpAcousticMonitor plans the run, opens the device and queues silence; FeedAcousticMonitor
 * then turns one device block per call into one buffer, and CloseAcousticMonitor stops the device
 * and frees the memory. The run and the output of a channel share its index and are set up and
 * closed together. No callback is used: the flags that waveOut keeps in the headers tell which
 * buffers are still queued, and their number steers the output ratio.
 */
#include "engine/acoustic_monitor_windows.h"

#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "settings/configuration.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"

namespace {

// One limit for all buffers of a channel together, since the start time is taken once.
constexpr DWORD CLOSE_WAIT_MS = 1500;

// The headers point into the memory of Buffers, so a buffer must not be resized or freed while its
// header is queued. SetUp can be true with a null Handle: the device did not open, and blocks are
// still processed without sound.
struct MonitorOutput {
  HWAVEOUT Handle;
  WAVEHDR Headers[MONITOR_BUFFER_COUNT];
  std::vector<int16_t> Buffers[MONITOR_BUFFER_COUNT];
  std::vector<int16_t> Spare;  // takes the output of a block that finds its buffer still queued
  int NextBuffer;
  bool SetUp;
  int Device;
  int Rate;
};

MonitorRun gMonitorRuns[CHANNEL_COUNT];
MonitorOutput gMonitorOutputs[CHANNEL_COUNT];

bool ValidChannel(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

// The device record that serves the channel, or -1.
int FindMonitorDevice(int channel) {
  const int listed = gChannelStates[channel].DeviceIndex;
  // The index the channel records counts only if that device really lists the channel; otherwise
  // the devices are searched.
  if (listed < DEVICE_STATE_COUNT && ChannelListPosition(gDeviceStates[listed], channel) >= 0) return listed;
  for (int d = 0; d < gDeviceCount && d < DEVICE_STATE_COUNT; ++d)
    if (ChannelListPosition(gDeviceStates[d], channel) >= 0) return d;
  return -1;
}

bool HasMixingRing(const DeviceState& d) {
  // The second ring starts RingBytes behind the first, so the memory block must hold at least two
  // rings.
  return d.RingMemory && d.RingBytes > 0 &&
         GlobalSize(static_cast<HGLOBAL>(d.RingMemory)) >= 2 * static_cast<SIZE_T>(d.RingBytes);
}

void UnprepareHeader(MonitorOutput& output, WAVEHDR& header) {
  if (output.Handle && (header.dwFlags & WHDR_PREPARED))
    waveOutUnprepareHeader(output.Handle, &header, sizeof header);
}

}  // namespace

const MonitorRun& GetMonitorRun(int channel) { return gMonitorRuns[ValidChannel(channel) ? channel : 0]; }

// Sends the next buffer and moves on by one, even when the device refuses it or there is none. The
// header is cleared first, so it must be neither queued nor still prepared when this is called.
unsigned QueueMonitorBuffer(int channel, int bytes) {
  if (!ValidChannel(channel)) return MMSYSERR_BADDEVICEID;
  MonitorOutput& output = gMonitorOutputs[channel];
  const int index = output.NextBuffer;
  std::vector<int16_t>& buffer = output.Buffers[index];
  const int room = static_cast<int>(buffer.size() * sizeof(int16_t));
  if (bytes > room) bytes = room;
  if (bytes < 0) bytes = 0;
  WAVEHDR& header = output.Headers[index];
  header = WAVEHDR{};
  header.lpData = reinterpret_cast<LPSTR>(buffer.data());
  header.dwBufferLength = static_cast<DWORD>(bytes);
  MMRESULT result = MMSYSERR_INVALHANDLE;
  if (output.Handle) {
    result = waveOutPrepareHeader(output.Handle, &header, sizeof header);
    if (result == MMSYSERR_NOERROR) result = waveOutWrite(output.Handle, &header, sizeof header);
  }
  output.NextBuffer = (index + 1) % MONITOR_BUFFER_COUNT;
  return result;
}

int CountQueuedMonitorBuffers(int channel) {
  if (!ValidChannel(channel)) return 0;
  int queued = 0;
  for (const WAVEHDR& header : gMonitorOutputs[channel].Headers)
    if (header.dwFlags & WHDR_INQUEUE) ++queued;
  return queued;
}

void SetUpAcousticMonitor(int channel) {
  if (!ValidChannel(channel)) return;
  // Closing first frees the old device and buffers. The returns below therefore leave the channel
  // closed rather than running on old numbers.
  CloseAcousticMonitor(channel);
  MonitorEntry& entry = gMonitorSettings.Channel[channel];
  const uint8_t slot = gConfig.DeviceSlot[channel];
  const int device = FindMonitorDevice(channel);
  if (slot >= SLOT_COUNT || device < 0) return;
  const DeviceState& d = gDeviceStates[device];
  const int rate = gConfig.SampleRate[slot];
  const MonitorInput input{rate, gConfig.SampleFormat[slot], d.BufferBytes, d.ChannelCount, d.BytesPerSample,
                           d.RingBytes, HasMixingRing(d)};
  const MonitorPlan plan = PlanAcousticMonitor(entry, input);
  MonitorRun& run = gMonitorRuns[channel];
  if (PrepareMonitorRun(run, plan, entry, rate) == MONITOR_OFF) return;
  if (plan.Mode == MONITOR_HETERODYNE && entry.CenterFrequency > rate / 2) {
    // The oscillator keeps what it was made with; the setting and the marker move.
    entry.CenterFrequency = rate / 4;
    // The marker's row is the centre's FFT bin times Enlarge: 62500 Hz at rate 250000 with length
    // 512 and Enlarge 1 gives row 128.
    gChannelStates[channel].MonitorCentreRow = static_cast<int32_t>(
        static_cast<double>(entry.CenterFrequency) * gConfig.Enlarge * gConfig.FftLength / rate);
  }

  char folder[2048];
  GetProgramFolder(folder, sizeof folder);
  LoadInterpolationTable(folder);

  MonitorOutput& output = gMonitorOutputs[channel];
  // Set before the device is opened, so that CloseAcousticMonitor also frees the buffers after a
  // failed open.
  output.SetUp = true;
  output.Device = device;
  output.Rate = rate;
  output.NextBuffer = 0;
  for (int i = 0; i < MONITOR_BUFFER_COUNT; ++i) {
    output.Headers[i] = WAVEHDR{};
    output.Buffers[i].assign(plan.BufferBytes / sizeof(int16_t), 0);
  }
  output.Spare.assign(plan.BufferBytes / sizeof(int16_t), 0);

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(plan.OutputChannels);
  format.nSamplesPerSec = static_cast<DWORD>(plan.OutputRate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(2 * plan.OutputChannels);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  // A device that does not open leaves the monitor silent; nothing is reported.
  if (waveOutOpen(&output.Handle, entry.OutputDevice, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    output.Handle = nullptr;
    return;
  }
  // The buffers are still zero, so this queues silence up to the target, and the ratio tracking
  // starts without an error to correct.
  for (int i = 0; i < MONITOR_QUEUE_TARGET; ++i) QueueMonitorBuffer(channel, 2 * plan.SamplesPerBlock);
}

// Returns 0 when the channel has no monitor to feed and 1 otherwise, even if nothing could be
// queued. To be called once per block, because the run's offsets count in blocks.
int FeedAcousticMonitor(int channel, int channelFilter) {
  if (!ValidChannel(channel) || !gMonitoring) return 0;
  const MonitorEntry& entry = gMonitorSettings.Channel[channel];
  if (entry.Mode == MONITOR_OFF || entry.Mode > MONITOR_DIVISION) return 0;
  MonitorOutput& output = gMonitorOutputs[channel];
  MonitorRun& run = gMonitorRuns[channel];
  if (!output.SetUp || run.Plan.Mode == MONITOR_OFF) return 1;
  const DeviceState& d = gDeviceStates[output.Device];
  if (!d.RingStart || !d.BlockData || d.BlockData < d.RingStart || d.BlockData >= d.RingEnd) return 1;
  const int frameChannel = DeviceFrameChannel(d, ChannelListPosition(d, channel));
  if (frameChannel < 0) return 1;

  TrackMonitorRatio(run, CountQueuedMonitorBuffers(channel));
  MonitorBlock block{d.RingStart,
                     run.Plan.Mode == MONITOR_HETERODYNE ? d.RingStart + d.RingBytes : nullptr,
                     d.RingBytes,
                     d.BlockData - d.RingStart,
                     d.BufferBytes,
                     d.ChannelCount * d.BytesPerSample,
                     d.BytesPerSample,
                     frameChannel * d.BytesPerSample};
  // Must come before ProduceMonitorSamples, whose low-pass reads the second ring. In the other
  // modes it returns at once.
  MixHeterodyneBlock(run, block);

  const int index = output.NextBuffer;
  WAVEHDR& header = output.Headers[index];
  // Never write into a buffer the device still plays.
  const bool free = !(header.dwFlags & WHDR_INQUEUE);
  // The block is processed even when its output is lost, so that phase, envelope and resume offset
  // keep step with the ring.
  std::vector<int16_t>& target = free ? output.Buffers[index] : output.Spare;
  const bool silenced = IsMonitorChannelSilenced(channelFilter, channel);
  const int values = ProduceMonitorSamples(run, block, silenced, target.data(), static_cast<int>(target.size()));
  if (!free || !output.Handle || values == 0 || CountQueuedMonitorBuffers(channel) >= MONITOR_BUFFER_COUNT)
    return 1;
  // QueueMonitorBuffer clears the flags that show the header as prepared, so it has to be released
  // before.
  UnprepareHeader(output, header);
  QueueMonitorBuffer(channel, values * static_cast<int>(sizeof(int16_t)));
  return 1;
}

void CloseAcousticMonitor(int channel) {
  if (!ValidChannel(channel)) return;
  MonitorOutput& output = gMonitorOutputs[channel];
  if (!output.SetUp) return;
  if (output.Handle) {
    // Reset makes the device give back its buffers. Unpreparing has to wait until they are marked
    // done, and both must come before closing the device and freeing the memory.
    waveOutReset(output.Handle);
    const DWORD start = GetTickCount();
    for (const WAVEHDR& header : output.Headers)
      while ((header.dwFlags & WHDR_PREPARED) && !(header.dwFlags & WHDR_DONE) && GetTickCount() - start < CLOSE_WAIT_MS)
        Sleep(5);
    for (WAVEHDR& header : output.Headers) UnprepareHeader(output, header);
    waveOutClose(output.Handle);
  }
  output.Handle = nullptr;
  for (int i = 0; i < MONITOR_BUFFER_COUNT; ++i) {
    output.Headers[i] = WAVEHDR{};
    // Swapping with an empty vector gives the memory back, which clear would not.
    std::vector<int16_t>().swap(output.Buffers[i]);
  }
  std::vector<int16_t>().swap(output.Spare);
  output.SetUp = false;
  MonitorRun& run = gMonitorRuns[channel];
  std::vector<int16_t>().swap(run.LowPass);
  std::vector<int16_t>().swap(run.Oscillator);
  // Together with SetUp false this turns later feeds and refills into no-ops until the next
  // set-up.
  run.Plan.Mode = MONITOR_OFF;
}

// Rewrites the tone in place after a change of the centre frequency. Length and position stay, so
// the mix goes on without a restart, and the rate is the one kept from the set-up.
void RefillMonitorOscillator(int channel) {
  if (!ValidChannel(channel)) return;
  MonitorRun& run = gMonitorRuns[channel];
  const MonitorOutput& output = gMonitorOutputs[channel];
  if (!output.SetUp || run.Plan.Mode != MONITOR_HETERODYNE || run.Oscillator.empty()) return;
  run.Plan.OscillatorFrequency = MakeSineTone(gMonitorSettings.Channel[channel].CenterFrequency, output.Rate,
                                              run.Oscillator.data(), static_cast<int>(run.Oscillator.size()));
}
