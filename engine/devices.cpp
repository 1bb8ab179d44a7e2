#include "engine/devices.h"

#include <mmreg.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/main_window_handle.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/program_names.h"
#include "common/ticks.h"
#include "common/timer_ids.h"
#include "drivers/nidaqmx.h"
#include "engine/block_processing.h"
#include "engine/control_output.h"
#include "engine/digital_io.h"
#include "engine/log_file.h"
#include "engine/monitoring.h"
#include "engine/platform_hooks.h"
#include "engine/playback_flags.h"
#include "engine/sample_conversion.h"
#include "engine/trigger.h"
#include "resources/resource.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "engine/file_numbers.h"
#include "engine/ring_file.h"
#include "engine/control_output_windows.h"
#include "engine/unattended_reports.h"

int64_t gMonitoringStartTime;
uint32_t gNiDaqmxOverruns[DEVICE_STATE_COUNT];

namespace {

constexpr int NIDAQMX_TEXT_SIZE = 2048;
constexpr char SOUNDCARD_CAPTION[] = "Soundcard error:";
constexpr char SOUNDCARD_HINT[] =
    "The combination of sample rate, bit-depth and/or channel number is not supported by the "
    "selected audio interface hardware. Chose a compatible format!";
constexpr char FILE_NUMBER_FAILED_TEXT[] =
    "Write access to filenumber.txt failed!\n\nCheck whether there is any write-protection "
    "activated on this file or the current base directory or select a different folder from "
    "Settings > Configuration... > Base directory.";

// {00000001-0000-0010-8000-00AA00389B71}: integer PCM inside the extensible format.
constexpr GUID PCM_SUBFORMAT = {0x00000001, 0x0000, 0x0010,
                                {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The driver's input buffer holds this long at the board's rate, so that a late read (a
// stalled machine, the first ticks of a run) finds every sample still there.
constexpr uint32_t NIDAQMX_INPUT_BUFFER_SECONDS = 10;

// NI-DAQmx read state per device.
struct NiDaqmxRun {
  int64_t PendingBytes;    // read beyond the end of the block at BlockData
  bool RingFull;           // the ring is full right now (one LOG line per episode)
  bool StartPending;       // set up; the first poll starts the task
  bool Delivered;          // a block was taken since the task's last start
  int32_t ReadStatus;      // a read failed: its status (0 none) and its number 1 or 2
  int ReadNumber;
  uint64_t FramesRead;     // from the driver since the task's last start
  // The last moment the driver was known to hold nothing unread (the start, or a read that
  // took less than it could): the frames read by then and the tick.
  uint64_t DrainedFrames;
  uint64_t DrainedTickMs;
};
NiDaqmxRun gNiDaqmxRuns[DEVICE_STATE_COUNT];

bool DeviceErrorsQuiet() { return gWatchdogEnabled && gWatchdogRestart; }

void LoadEngineString(UINT id, const char* fallback, char* text, int size) {
  if (LoadStringA(GetModuleHandleA(nullptr), id, text, size) <= 0)
    std::snprintf(text, size, "%s", fallback);
}

uint8_t DeviceSlot(const DeviceState& d) { return d.ConfigSlot < SLOT_COUNT ? d.ConfigSlot : 0; }

void CopyActualSampleRate(const DeviceState& d) {
  gConfig.ActualSampleRate[DeviceSlot(d)] = gConfig.SampleRate[DeviceSlot(d)];
}

void FreeRing(DeviceState& d) {
  if (d.RingMemory) {
    GlobalUnlock(d.RingMemory);
    GlobalFree(d.RingMemory);
  }
  d.RingMemory = nullptr;
  d.RingStart = d.RingEnd = d.BlockData = d.NextBufferPos = d.ProcessedPos = nullptr;
  d.DecimatedWritePos = d.AcquirePos = nullptr;
}

// A zero-filled movable ring of `bytes` (the device ring and, behind it, any second ring).
bool AllocateRing(DeviceState& d, int64_t bytes) {
  FreeRing(d);
  if (d.RingBytes <= 0 || bytes < d.RingBytes) return false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
  if (!memory) return false;
  void* data = GlobalLock(memory);
  if (!data) {
    GlobalFree(memory);
    return false;
  }
  d.RingMemory = memory;
  d.RingStart = static_cast<uint8_t*>(data);
  d.RingEnd = d.RingStart + d.RingBytes;
  return true;
}

void FreeWaveHeaders(DeviceState& d) {
  for (int i = 0; i < MAX_WAVE_HEADERS; ++i) {
    if (d.HeaderMemory[i]) {
      GlobalUnlock(d.HeaderMemory[i]);
      GlobalFree(d.HeaderMemory[i]);
    }
    d.HeaderMemory[i] = nullptr;
    d.WaveHeaders[i] = nullptr;
  }
}

WAVEHDR* WaveHeader(const DeviceState& d, int i) { return static_cast<WAVEHDR*>(d.WaveHeaders[i]); }

bool IsDeviceHeader(const DeviceState& d, LPARAM header) {
  for (int i = 0; i < MAX_WAVE_HEADERS; ++i)
    if (d.WaveHeaders[i] && reinterpret_cast<LPARAM>(d.WaveHeaders[i]) == header) return true;
  return false;
}

// Buffers that a reset returned are still posted to the window; their headers are freed
// next, so those messages go (the other devices' messages are posted again).
void DropReturnedBuffers(HWND window, const DeviceState& d) {
  if (!window) return;
  std::vector<MSG> others;
  MSG message;
  while (PeekMessageA(&message, window, MM_WIM_DATA, MM_WIM_DATA, PM_REMOVE))
    if (!IsDeviceHeader(d, message.lParam)) others.push_back(message);
  for (const MSG& m : others) PostMessageA(window, m.message, m.wParam, m.lParam);
}

void CloseSoundCard(HWND window, DeviceState& d) {
  HWAVEIN handle = static_cast<HWAVEIN>(d.Handle);
  if (handle) {
    waveInStop(handle);
    waveInReset(handle);
    for (int i = 0; i < d.HeaderCount && i < MAX_WAVE_HEADERS; ++i)
      if (WaveHeader(d, i)) waveInUnprepareHeader(handle, WaveHeader(d, i), sizeof(WAVEHDR));
    waveInClose(handle);
    d.Handle = nullptr;
    DropReturnedBuffers(window, d);
  }
  FreeWaveHeaders(d);
}

// Waits for played buffers as the output close does: one header tested per 250 ms, at most
// until 2 s after the reset.
void WaitForPlayedHeaders(const DeviceState& d) {
  DWORD start = GetTickCount();
  int i = 0;
  while (i < d.HeaderCount && i < MAX_WAVE_HEADERS) {
    Sleep(250);
    if (GetTickCount() - start > 2000) break;
    const WAVEHDR* header = WaveHeader(d, i);
    if (!header || (header->dwFlags & WHDR_DONE)) ++i;
  }
}

// Another open device of the run than `closing` still needs timer 2.
bool IsAcquisitionPollNeeded(const DeviceState* closing) {
  for (int i = 0; i < gDeviceCount && i < PLAYBACK_DEVICE_STATE; ++i) {
    const DeviceState& other = gDeviceStates[i];
    if (&other == closing || (!other.Handle && !other.SourceFile)) continue;
    if (other.DeviceType == NI_DAQMX) return true;
    if ((other.DeviceType == WAV_FILE || other.DeviceType == WAV_FILE_FOLDER) &&
        gConfig.OutType[DeviceSlot(other)] == PLAYBACK)
      return true;
  }
  return false;
}

void CloseFileInput(HWND window, DeviceState& d) {
  uint8_t outType = gConfig.OutType[DeviceSlot(d)];
  if (outType == SOUND_CARD) {
    HWAVEOUT handle = static_cast<HWAVEOUT>(d.Handle);
    if (handle) {
      waveOutReset(handle);
      WaitForPlayedHeaders(d);
      for (int i = 0; i < d.HeaderCount && i < MAX_WAVE_HEADERS; ++i)
        if (WaveHeader(d, i)) waveOutUnprepareHeader(handle, WaveHeader(d, i), sizeof(WAVEHDR));
      waveOutClose(handle);
    }
  } else if (outType == NI_DAQMX) {
    if (d.Handle) {
      gNiDaqmx.DAQmxStopTask(d.Handle);
      gNiDaqmx.DAQmxClearTask(d.Handle);
    }
  } else if (outType == PLAYBACK) {
    // Timer 2 also polls NI-DAQmx inputs and other file inputs of the same run.
    d.Handle = nullptr;
    if (!IsAcquisitionPollNeeded(&d)) KillTimer(window, ACQUISITION_POLL);
  }
  d.Handle = nullptr;
  FreeWaveHeaders(d);
  if (d.SourceFile && d.SourceFile != INVALID_HANDLE_VALUE) CloseHandle(d.SourceFile);
  d.SourceFile = nullptr;
  gPlaybackRunning = 0;
  gPlatformHooks.PlaybackInputClosed();
}

void CloseNiDaqmxInput(HWND window, DeviceState& d) {
  if (d.Handle) {
    gNiDaqmx.DAQmxStopTask(d.Handle);
    gNiDaqmx.DAQmxClearTask(d.Handle);
  }
  d.Handle = nullptr;
  if (!IsAcquisitionPollNeeded(&d)) KillTimer(window, ACQUISITION_POLL);
}

// The driver's text for the status, with the caption "NIDAQmx error : <call><suffix>".
void ShowNiDaqmxError(HWND window, int32_t status, const char* call, const char* suffix,
                      UINT icon) {
  char text[NIDAQMX_TEXT_SIZE];
  char caption[NIDAQMX_TEXT_SIZE + 64];
  char fullCall[NIDAQMX_TEXT_SIZE];
  std::snprintf(fullCall, sizeof fullCall, "%s%s", call, suffix);
  FormatNiDaqmxError(status, fullCall, text, sizeof text, caption, sizeof caption);
  if (!ReportInsideUnattendedStart(text)) MessageBoxA(window, text, caption, icon | MB_OK);
}

// One LOG line, stamped, for every channel the device serves.
void LogDeviceEvent(const DeviceState& d, const char* text) {
  char line[LOG_LINE_SIZE] = "\r\n";
  FormatLogStamp(line + 2);
  for (char* p = line; *p; ++p)
    if (*p == ' ') *p = '\t';
  std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), "\t%s\r\n", text);
  for (int i = 0; i < d.AssignedCount && i < CHANNEL_COUNT; ++i)
    if (d.ChannelList[i] < CHANNEL_COUNT) WriteLogLine(d.ChannelList[i], line, 0);
}

int UsesDefaultTerminalConfig(const char* deviceName) {
  int32_t category = 0;
  if (gNiDaqmx.DAQmxGetDevProductCategory(deviceName, &category) < 0) return 0;
  for (int32_t asks : DAQMX_DEFAULT_TERMINAL_CATEGORIES)
    if (category == asks) return 1;
  return 0;
}

int32_t TerminalConfiguration(const DeviceState& d) {
  char deviceName[16];
  std::snprintf(deviceName, sizeof deviceName, "Dev%d", d.DeviceId);
  if (UsesDefaultTerminalConfig(deviceName)) return DAQMX_TERMINAL_DEFAULT;
  return gConfig.Differential[DeviceSlot(d)] ? DAQMX_TERMINAL_DIFF : DAQMX_TERMINAL_RSE;
}

uint64_t FramesPerBlock(const DeviceState& d) {
  int64_t frameBytes = static_cast<int64_t>(d.ChannelCount) * d.BytesPerSample;
  return frameBytes > 0 && d.BufferBytes > 0 ? static_cast<uint64_t>(d.BufferBytes / frameBytes) : 0;
}

// The analog input task of an NI-DAQmx device; on failure the task is cleared again. The
// task is started by the first poll (StartPendingNiDaqmxTask).
int StartNiDaqmxInput(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  if (!AllocateRing(d, 2 * static_cast<int64_t>(d.RingBytes))) {
    ShowOutOfMemoryError(window);
    return 0;
  }
  d.NextBufferPos = d.AcquirePos = d.RingStart;
  d.BlockData = d.ProcessedPos = d.RingEnd - d.BufferBytes;
  gNiDaqmxRuns[device] = NiDaqmxRun{};
  gNiDaqmxOverruns[device] = 0;

  TaskHandle task = nullptr;
  gNiDaqmx.DAQmxCreateTask("", &task);
  d.Handle = task;
  bool quiet = DeviceErrorsQuiet();
  auto fail = [&](int32_t status, const char* call, const char* suffix) {
    if (!quiet) ShowNiDaqmxError(window, status, call, suffix, MB_ICONWARNING);
    if (d.Handle) gNiDaqmx.DAQmxClearTask(d.Handle);
    d.Handle = nullptr;
    return 0;
  };

  uint8_t slot = DeviceSlot(d);
  for (int i = 0; i < d.ChannelCount && i < CHANNEL_COUNT; ++i) {
    uint8_t c = d.ChannelList[i] < CHANNEL_COUNT ? d.ChannelList[i] : 0;
    char physical[64];
    FormatNiDaqmxPhysicalChannel(d.DeviceId, gConfig.DeviceChannel[c], physical, sizeof physical);
    // A gain below 1 (only a hand-edited file holds one) would make the range infinite.
    double gain = gConfig.Gain[c] >= 1 ? static_cast<double>(gConfig.Gain[c]) : 1.0;
    int32_t status = gNiDaqmx.DAQmxCreateAIVoltageChan(
        d.Handle, physical, "", TerminalConfiguration(d), -10.0 / gain, 10.0 / gain,
        DAQMX_UNITS_VOLTS, nullptr);
    if (status < 0) {
      char suffix[96];
      std::snprintf(suffix, sizeof suffix, " (%s )", physical);
      return fail(status, "DAQmxCreateAIVoltageChan", suffix);
    }
  }
  uint64_t samplesPerChannel =
      d.ChannelCount > 0 ? 2 * static_cast<uint64_t>(d.BufferBytes) / d.ChannelCount : 0;
  int32_t status = gNiDaqmx.DAQmxCfgSampClkTiming(
      d.Handle, "", static_cast<double>(gConfig.SampleRate[slot]), DAQMX_EDGE_RISING,
      DAQMX_SAMPLE_MODE_CONTINUOUS, samplesPerChannel);
  if (status < 0) return fail(status, "DAQmxCfgSampClkTiming", "");
  status = gNiDaqmx.DAQmxCfgInputBuffer(
      d.Handle, GetNiDaqmxInputBufferFrames(gConfig.SampleRate[slot], FramesPerBlock(d)));
  if (status < 0) return fail(status, "DAQmxCfgInputBuffer", "");
  CopyActualSampleRate(d);
  // Started here, the rest of the start (other devices, windows, files) and the first paint
  // and ticks of the run would lie between the start and the first read: the first poll
  // starts the task.
  gNiDaqmxRuns[device].StartPending = true;
  SetTimer(window, ACQUISITION_POLL, GetNiDaqmxPollPeriod(gConfig.BufferLength[slot]), nullptr);
  return 1;
}

int StartSoundCard(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  if (AllocateDeviceBuffers(window, static_cast<uint8_t>(device)) != 0) {
    ShowOutOfMemoryError(window);
    return 0;
  }
  MMRESULT result = OpenWaveInDevice(window, device);
  if (result != MMSYSERR_NOERROR) {
    if (!DeviceErrorsQuiet()) ShowSoundcardError(window, result);
    d.Handle = nullptr;
    FreeWaveHeaders(d);
    return 0;
  }
  gWatchdogRestart = 0;
  d.HeaderIndex = 0;
  for (int i = 0; i < d.HeaderCount; ++i) {
    result = static_cast<MMRESULT>(RequeueWaveInBuffer(window, device, 1));
    if (result != MMSYSERR_NOERROR) {
      ShowSoundcardError(window, result);
      CloseSoundCard(window, d);
      return 0;
    }
  }
  CopyActualSampleRate(d);
  return 1;
}

int StartFileInput(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  d.DrainCount = 0;
  if (AllocateDeviceBuffers(window, static_cast<uint8_t>(device)) != 0) {
    ShowOutOfMemoryError(window);
    return 0;
  }
  d.WarmUpBytes = 0;
  int result = gPlatformHooks.OpenPlaybackFile(window, static_cast<uint8_t>(device), 0, 0);
  if (result != 0) {
    // A refused file was closed again and told its own message; the sound card box is for an
    // output that would not open.
    if (d.DeviceType == WAV_FILE && d.SourceFile) ShowSoundcardError(window, static_cast<MMRESULT>(result));
    CloseFileInput(window, d);
    return 0;
  }
  if (gConfig.OutType[DeviceSlot(d)] == PLAYBACK) {
    gPlatformHooks.RefillPlaybackBuffer(window, static_cast<uint8_t>(device), 1);
  } else {
    d.HeaderIndex = 0;
    for (int i = 0; i < d.HeaderCount; ++i) {
      result = gPlatformHooks.RefillPlaybackBuffer(window, static_cast<uint8_t>(device), 1);
      if (result != 0) {
        if (d.DeviceType == WAV_FILE) ShowSoundcardError(window, static_cast<MMRESULT>(result));
        CloseFileInput(window, d);
        return 0;
      }
    }
  }
  CopyActualSampleRate(d);
  return 1;
}

int StartDecimatedDevice(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  if (!AllocateRing(d, 2 * static_cast<int64_t>(d.RingBytes))) {
    ShowOutOfMemoryError(window);
    return 0;
  }
  d.BlockData = d.DecimatedWritePos = d.NextBufferPos = d.ProcessedPos = d.RingStart;
  CopyActualSampleRate(d);
  return 1;
}

// Step 2 of the start: every active channel's file number must be writable.
int SaveActiveFileNumbers(HWND window) {
  bool failed = false;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c] || c + 1 == gConfig.Notes) continue;
    if (!SaveFileNumber(c)) failed = true;
  }
  if (failed && !gMultichannelFile) {
    // A path Windows can't take is named as the cause instead of a write protection.
    char cause[PATH_TEXT_SIZE + 256];
    DescribeUnusableFolder(gConfig.BaseDirectory, cause, sizeof cause);
    const std::string text = cause[0] ? std::string("Write access to filenumber.txt failed!\n\n") + cause
                                      : std::string(FILE_NUMBER_FAILED_TEXT);
    if (!ReportInsideUnattendedStart(text.c_str()))
      MessageBoxA(window, text.c_str(), MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
    return 0;
  }
  return 1;
}

void ResetRunStateForStart(int device) {
  ResetBlockRunState();
  gDeviceStates[device].BlockPadBytes = 0;
  for (int e = 0; e < CHANNEL_COUNT; ++e) {
    TriggerSourceEntry(e) = 0;
    TriggerPreviousEntry(e) = 0;
    TriggerToggleEntry(e) = 0;
  }
  gTriggeringDisabled = 0;
  gFilePromptOpen = 0;
  if (gRingFlags & 1) StartRingFile(device);
}

// One read into the ring at AcquirePos of at most `frames` frames; the status of the read.
int32_t ReadNiDaqmxFrames(DeviceState& d, int64_t frames, int64_t* framesRead) {
  int32_t read = 0;
  int32_t status = 0;
  uint32_t samples = static_cast<uint32_t>(frames * d.ChannelCount);
  if (d.BytesPerSample == 2) {
    status = gNiDaqmx.DAQmxReadBinaryI16(d.Handle, DAQMX_READ_ALL_AVAILABLE, 0.0,
                                         DAQMX_GROUP_BY_SCAN_NUMBER,
                                         reinterpret_cast<int16_t*>(d.AcquirePos), samples, &read,
                                         nullptr);
  } else if (d.BytesPerSample == 4) {
    status = gNiDaqmx.DAQmxReadBinaryI32(d.Handle, DAQMX_READ_ALL_AVAILABLE, 0.0,
                                         DAQMX_GROUP_BY_SCAN_NUMBER,
                                         reinterpret_cast<int32_t*>(d.AcquirePos), samples, &read,
                                         nullptr);
  } else {
    // 24-bit boards: 32-bit codes packed into the ring's 3-byte samples.
    static std::vector<int32_t> codes;
    if (codes.size() < samples) codes.resize(samples);
    status = gNiDaqmx.DAQmxReadBinaryI32(d.Handle, DAQMX_READ_ALL_AVAILABLE, 0.0,
                                         DAQMX_GROUP_BY_SCAN_NUMBER, codes.data(), samples, &read,
                                         nullptr);
    if (status >= 0 && read > 0)
      StoreSamplesAtWidth(codes.data(), static_cast<int64_t>(read) * d.ChannelCount, 3,
                          d.AcquirePos);
  }
  if (read < 0 || read > frames) read = 0;
  *framesRead = status < 0 ? 0 : read;
  return status;
}

// The driver's text of a failed read, with the read's number.
void FormatNiDaqmxReadError(const NiDaqmxRun& run, char* text, size_t size) {
  GetNiDaqmxErrorText(run.ReadStatus, text, size - 8);
  std::snprintf(text + std::strlen(text), size - std::strlen(text), " #%d", run.ReadNumber);
}

// The device and the DECIMATED device it feeds.
template <typename Action> void ForDeviceAndFollower(int device, Action action) {
  action(device);
  if (gDeviceStates[device].Decimated && device + 1 < gDeviceCount &&
      gDeviceStates[device + 1].DeviceType == DECIMATED)
    action(device + 1);
}

// Stops monitoring after a read error that a restart does not mend: the driver's text in a
// box after the poll, unless the watchdog is on (it starts monitoring again).
void StopAfterNiDaqmxReadError(HWND window, const char* text) {
  gWatchdogRestart = 1;
  StopMonitoring(window, 0);
  // Inside the poll: the box waits until the poll is done (a modal loop here would run
  // timer ticks and blocks under it).
  if (!gWatchdogEnabled) {
    char caption[64];
    LoadEngineString(IDS_NIDAQMX_ERROR, "NIDAQmx error", caption, sizeof caption);
    QueueMessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  }
}

// A failed start or restart of the task: the LOG names it, monitoring stops and, unless the
// watchdog restarts quietly, the box names the call (after the poll). A restart that fails
// asks the watchdog to try again, as a read error did.
void StopAfterNiDaqmxStartError(HWND window, int device, int32_t status, const char* call,
                                bool restart) {
  char text[NIDAQMX_TEXT_SIZE];
  char caption[NIDAQMX_TEXT_SIZE + 64];
  FormatNiDaqmxError(status, call, text, sizeof text, caption, sizeof caption);
  char logText[NIDAQMX_TEXT_SIZE + 64];
  std::snprintf(logText, sizeof logText, "NI-DAQmx %s error: %s", restart ? "restart" : "start", text);
  ForDeviceAndFollower(device, [&](int d) { LogDeviceEvent(gDeviceStates[d], logText); });
  if (restart) gWatchdogRestart = 1;
  bool quiet = DeviceErrorsQuiet();
  StopMonitoring(window, 0);
  if (!quiet) QueueMessageBox(text, caption, MB_OK | MB_ICONWARNING);
}

// Starts the task of a device whose start waits for its first poll. false after a failure
// (monitoring stopped).
bool StartPendingNiDaqmxTask(HWND window, int device) {
  NiDaqmxRun& run = gNiDaqmxRuns[device];
  run.StartPending = false;
  int32_t status = gNiDaqmx.DAQmxStartTask(gDeviceStates[device].Handle);
  if (status < 0) {
    StopAfterNiDaqmxStartError(window, device, status, "DAQmxStartTask (AI)", false);
    return false;
  }
  run.DrainedTickMs = ReadTickMs();
  return true;
}

// Frames lost between the last frame taken as a block and the first frame of the task started
// again at restartTickMs: what the board acquired by then (known up to the last moment the
// driver held nothing, timed from there on) less what was taken; at least the part block that
// was read but not taken.
uint64_t EstimateLostFrames(const DeviceState& d, const NiDaqmxRun& run, uint64_t restartTickMs) {
  int64_t frameBytes = static_cast<int64_t>(d.ChannelCount) * d.BytesPerSample;
  uint64_t partFrames = static_cast<uint64_t>(run.PendingBytes / frameBytes);
  uint64_t taken = run.FramesRead - partFrames;
  uint64_t elapsedMs = restartTickMs > run.DrainedTickMs ? restartTickMs - run.DrainedTickMs : 0;
  int32_t slotRate = gConfig.SampleRate[DeviceSlot(d)];
  uint64_t rate = slotRate > 0 ? static_cast<uint64_t>(slotRate) : 0;
  uint64_t acquired = run.DrainedFrames + elapsedMs * rate / 1000;
  return acquired > taken + partFrames ? acquired - taken : partFrames;
}

// After a gap the device counts on as if the lost frames had come, so that the offsets of
// later recordings stay on the board's time; frames from before the gap are no pre-trigger.
void SkipLostFrames(int device, uint64_t frames) {
  DeviceState& d = gDeviceStates[device];
  AddDeviceSampleCount(device, frames);
  d.FirstFrameAfterGap = d.SampleCount;
}

}  // namespace

void FormatNiDaqmxError(int32_t status, const char* call, char* text, size_t textSize,
                        char* caption, size_t captionSize) {
  GetNiDaqmxErrorText(status, text, textSize);
  char title[64];
  LoadEngineString(IDS_NIDAQMX_ERROR, "NIDAQmx error", title, sizeof title);
  std::snprintf(caption, captionSize, "%s%s%s", title, call && call[0] ? " : " : "",
                call ? call : "");
}

int AllocateDeviceBuffers(HWND window, uint8_t device) {
  (void)window;
  if (device >= DEVICE_STATE_COUNT) return 1;
  DeviceState& d = gDeviceStates[device];
  FreeWaveHeaders(d);
  if (d.HeaderCount < 0 || d.HeaderCount > MAX_WAVE_HEADERS) return 1;
  for (int i = 0; i < d.HeaderCount; ++i) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(WAVEHDR));
    WAVEHDR* header = memory ? static_cast<WAVEHDR*>(GlobalLock(memory)) : nullptr;
    if (!header) {
      if (memory) GlobalFree(memory);
      FreeWaveHeaders(d);
      return 1;
    }
    header->dwUser = device;
    d.HeaderMemory[i] = memory;
    d.WaveHeaders[i] = header;
  }
  // The selective heterodyne monitor mixes into a second ring behind the device ring; any
  // channel of the device may use it, not only the monitor entry of the device's number.
  bool mixingRing = device < CHANNEL_COUNT && gMonitorSettings.Channel[device].Mode == 4;
  for (int i = 0; i < d.AssignedCount && i < CHANNEL_COUNT; ++i)
    if (d.ChannelList[i] < CHANNEL_COUNT && gMonitorSettings.Channel[d.ChannelList[i]].Mode == 4)
      mixingRing = true;
  if (!AllocateRing(d, (mixingRing ? 2 : 1) * static_cast<int64_t>(d.RingBytes))) {
    FreeWaveHeaders(d);
    return 1;
  }
  d.BlockData = d.NextBufferPos = d.ProcessedPos = d.RingStart;
  return 0;
}

void ShowOutOfMemoryError(HWND window) {
  char text[256];
  LoadEngineString(IDS_OUT_OF_MEMORY, "Out of memory", text, sizeof text);
  if (!ReportInsideUnattendedStart(text)) MessageBoxA(window, text, MESSAGE_CAPTION, MB_OK | MB_ICONWARNING);
}

void FormatSoundcardError(MMRESULT code, char* text, size_t size) {
  char error[512];
  if (waveInGetErrorTextA(code, error, sizeof error) != MMSYSERR_NOERROR)
    std::snprintf(error, sizeof error, "Error %u", code);
  std::snprintf(text, size, "%s\n\n%s", error, SOUNDCARD_HINT);
}

void ShowSoundcardError(HWND window, MMRESULT code) {
  char text[SOUNDCARD_ERROR_TEXT_SIZE];
  FormatSoundcardError(code, text, sizeof text);
  if (!ReportInsideUnattendedStart(text)) MessageBoxA(window, text, SOUNDCARD_CAPTION, MB_OK);
}

void FormatNiDaqmxPhysicalChannel(int deviceId, int deviceChannel, char* text, size_t size) {
  std::snprintf(text, size, "Dev%d/ai%d", deviceId, deviceChannel);
}

UINT GetNiDaqmxPollPeriod(float bufferLength) {
  uint16_t lengthMs = static_cast<uint16_t>(static_cast<int32_t>(bufferLength * 1000));
  UINT period = lengthMs / 4;
  return period < 100 ? period : 100;
}

int StartInputDevice(HWND window, int device) {
  if (device < 0 || device >= DEVICE_STATE_COUNT) return 0;
  DeviceState& d = gDeviceStates[device];
  gMonitoringStartTime = static_cast<int64_t>(std::time(nullptr));
  if (!SaveActiveFileNumbers(window)) return 0;
  int ready = 1;
  switch (d.DeviceType) {
    case SOUND_CARD:
      ready = StartSoundCard(window, device);
      break;
    case WAV_FILE:
    case WAV_FILE_FOLDER:
      ready = StartFileInput(window, device);
      break;
    case NI_DAQMX:
      ready = StartNiDaqmxInput(window, device);
      break;
    case PLAYBACK:
      d.DrainCount = 0;
      if (AllocateDeviceBuffers(window, static_cast<uint8_t>(device)) != 0) {
        ShowOutOfMemoryError(window);
        ready = 0;
      }
      // The played file's rate: recordings of the loop-back would carry 0 Hz otherwise.
      CopyActualSampleRate(d);
      break;
    case DECIMATED:
      ready = StartDecimatedDevice(window, device);
      break;
    case DEVICE_NONE:
      return 0;
    default:
      break;
  }
  if (!ready) return 0;
  ResetRunStateForStart(device);
  return 1;
}

void DescribeWaveInFormat(const DeviceState& d, WAVEFORMATEXTENSIBLE* format) {
  *format = WAVEFORMATEXTENSIBLE{};
  WORD bits = static_cast<WORD>(8 * d.BytesPerSample);
  format->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  format->Format.nChannels = static_cast<WORD>(d.ChannelCount);
  format->Format.nSamplesPerSec = static_cast<DWORD>(gConfig.SampleRate[DeviceSlot(d)]);
  format->Format.wBitsPerSample = bits;
  format->Format.nBlockAlign = static_cast<WORD>(d.ChannelCount * d.BytesPerSample);
  format->Format.nAvgBytesPerSec = format->Format.nSamplesPerSec * format->Format.nBlockAlign;
  format->Format.cbSize = 22;
  format->Samples.wValidBitsPerSample = bits;
  format->dwChannelMask = 0;
  format->SubFormat = PCM_SUBFORMAT;
  if (gNoWaveFormatExtensible) {
    format->Format.wFormatTag = WAVE_FORMAT_PCM;
    format->Format.cbSize = 0;
  }
}

MMRESULT OpenWaveInDevice(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  WAVEFORMATEXTENSIBLE format;
  DescribeWaveInFormat(d, &format);
  UINT id = static_cast<UINT>(static_cast<int>(d.DeviceId));
  HWAVEIN handle = nullptr;
  MMRESULT result = waveInOpen(&handle, id, &format.Format, reinterpret_cast<DWORD_PTR>(window), 0,
                               CALLBACK_WINDOW | WAVE_ALLOWSYNC);
  if (result != MMSYSERR_NOERROR) {
    format.Format.wFormatTag = WAVE_FORMAT_PCM;
    format.Format.cbSize = 0;
    handle = nullptr;
    result = waveInOpen(&handle, id, &format.Format, reinterpret_cast<DWORD_PTR>(window), 0,
                        CALLBACK_WINDOW | WAVE_ALLOWSYNC);
  }
  d.Handle = result == MMSYSERR_NOERROR ? handle : nullptr;
  return result;
}

int StartWaveIn(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  if (d.DeviceType != SOUND_CARD) return 1;
  MMRESULT result = waveInStart(static_cast<HWAVEIN>(d.Handle));
  if (LOWORD(result) != 0) {
    ShowSoundcardError(window, result);
    return 0;
  }
  return 1;
}

int RequeueWaveInBuffer(HWND window, int device, int first) {
  (void)window;
  DeviceState& d = gDeviceStates[device];
  if (d.HeaderCount <= 0 || d.HeaderIndex < 0 || d.HeaderIndex >= d.HeaderCount ||
      !WaveHeader(d, d.HeaderIndex) || !d.RingStart)
    return MMSYSERR_INVALPARAM;
  HWAVEIN handle = static_cast<HWAVEIN>(d.Handle);
  WAVEHDR* header = WaveHeader(d, d.HeaderIndex);
  if (!first) waveInUnprepareHeader(handle, header, sizeof(WAVEHDR));
  header->lpData = reinterpret_cast<LPSTR>(d.NextBufferPos);
  header->dwBufferLength = static_cast<DWORD>(d.BufferBytes);
  header->dwBytesRecorded = 0;
  header->dwFlags = 0;
  header->dwLoops = 0;
  waveInPrepareHeader(handle, header, sizeof(WAVEHDR));
  MMRESULT result = waveInAddBuffer(handle, header, sizeof(WAVEHDR));
  d.HeaderIndex = (d.HeaderIndex + 1) % d.HeaderCount;
  d.NextBufferPos += d.BufferBytes;
  if (d.NextBufferPos + d.BufferBytes > d.RingEnd) d.NextBufferPos = d.RingStart;
  return static_cast<int>(result);
}

void StopControlOutputs() {
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c]) RunControlOutputAction(c, 0);
  if ((gControlOutputFlags & 1) && gControlOutputTask) {
    gNiDaqmx.DAQmxStopTask(gControlOutputTask);
    gNiDaqmx.DAQmxClearTask(gControlOutputTask);
    gControlOutputTask = nullptr;
  }
}

void CloseInputDevice(HWND window, int device) {
  if (device >= 0 && device < DEVICE_STATE_COUNT) {
    DeviceState& d = gDeviceStates[device];
    // The playback output (record 8) closes as a file source does, whatever its type.
    uint8_t type = device == PLAYBACK_DEVICE_STATE ? static_cast<uint8_t>(WAV_FILE) : d.DeviceType;
    switch (type) {
      case SOUND_CARD:
        CloseSoundCard(window, d);
        break;
      case WAV_FILE:
      case WAV_FILE_FOLDER:
        CloseFileInput(window, d);
        break;
      case NI_DAQMX:
        CloseNiDaqmxInput(window, d);
        break;
      default:
        break;
    }
    // The end of a playback leaves the control outputs of a monitoring run alone.
    if (device == PLAYBACK_DEVICE_STATE && gMonitoring) return;
  }
  StopControlOutputs();
}

uint32_t GetNiDaqmxInputBufferFrames(int32_t sampleRate, uint64_t blockFrames) {
  uint64_t frames =
      sampleRate > 0 ? static_cast<uint64_t>(sampleRate) * NIDAQMX_INPUT_BUFFER_SECONDS : 0;
  if (frames < 2 * blockFrames) frames = 2 * blockFrames;
  return frames < UINT32_MAX ? static_cast<uint32_t>(frames) : UINT32_MAX;
}

NiDaqmxReadResult ReadNiDaqmxDevice(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  NiDaqmxRun& run = gNiDaqmxRuns[device];
  if (!d.Handle || !d.RingStart || d.ChannelCount <= 0 || d.BufferBytes <= 0) return NIDAQMX_READ_OK;
  if (run.StartPending)
    return StartPendingNiDaqmxTask(window, device) ? NIDAQMX_READ_OK : NIDAQMX_READ_STOPPED;
  if (run.ReadStatus < 0) return NIDAQMX_READ_FAILED;
  int64_t frameBytes = static_cast<int64_t>(d.ChannelCount) * d.BytesPerSample;
  int64_t& pending = run.PendingBytes;
  // Reads fill up to the ring end, then once more from the ring start, but never into the
  // block at BlockData or the blocks behind AcquirePos that wait to be taken.
  bool limitedByRoom = false;
  for (int readNumber = 1; readNumber <= 2; ++readNumber) {
    int64_t room = d.RingBytes - d.BufferBytes - pending;
    int64_t toEnd = d.RingEnd - d.AcquirePos;
    int64_t span = room < toEnd ? room : toEnd;
    int64_t frames = span > 0 ? span / frameBytes : 0;
    if (frames <= 0) {
      limitedByRoom = room < toEnd || room <= 0;
      break;
    }
    int64_t framesRead = 0;
    uint64_t tick = ReadTickMs();
    int32_t status = ReadNiDaqmxFrames(d, frames, &framesRead);
    if (status < 0) {
      // The blocks read before it go their road first; then RestartNiDaqmxInput.
      run.ReadStatus = status;
      run.ReadNumber = readNumber;
      return NIDAQMX_READ_FAILED;
    }
    d.AcquirePos += framesRead * frameBytes;
    pending += framesRead * frameBytes;
    run.FramesRead += static_cast<uint64_t>(framesRead);
    if (d.AcquirePos >= d.RingEnd) d.AcquirePos = d.RingStart;
    if (framesRead < frames) {  // the driver had no more
      run.DrainedFrames = run.FramesRead;
      run.DrainedTickMs = tick;
      break;
    }
    limitedByRoom = span < toEnd;
    if (limitedByRoom) break;
  }
  if (limitedByRoom && !run.RingFull) {
    ++gNiDaqmxOverruns[device];
    char text[128];
    std::snprintf(text, sizeof text,
                  "NI-DAQmx read overrun: the input ring of Dev%d is full, samples wait in the "
                  "driver",
                  d.DeviceId);
    LogDeviceEvent(d, text);
  }
  run.RingFull = limitedByRoom;
  return NIDAQMX_READ_OK;
}

bool IsNiDaqmxRingFull(int device) {
  return device >= 0 && device < DEVICE_STATE_COUNT && gNiDaqmxRuns[device].RingFull;
}

bool TakeNiDaqmxBlock(int device) {
  DeviceState& d = gDeviceStates[device];
  NiDaqmxRun& run = gNiDaqmxRuns[device];
  if (!d.Handle || !d.RingStart || d.ChannelCount <= 0 || d.BufferBytes <= 0) return false;
  int64_t& pending = run.PendingBytes;
  if (pending < d.BufferBytes) return false;
  int64_t frameBytes = static_cast<int64_t>(d.ChannelCount) * d.BytesPerSample;
  int64_t next = (d.BlockData - d.RingStart + d.BufferBytes) % d.RingBytes;
  d.BlockData = d.RingStart + next;
  pending -= d.BufferBytes;
  run.Delivered = true;
  gWatchdogRestart = 0;
  ConvertSamplesTo16Bit(reinterpret_cast<uint16_t*>(d.BlockData), d.BufferBytes / 2,
                        d.SampleFormat);
  AddDeviceSampleCount(device, static_cast<uint64_t>(d.BufferBytes / frameBytes));
  return true;
}

bool RestartNiDaqmxInput(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  NiDaqmxRun& run = gNiDaqmxRuns[device];
  if (run.ReadStatus >= 0) return true;
  char text[NIDAQMX_TEXT_SIZE + 16];
  FormatNiDaqmxReadError(run, text, sizeof text);
  char logText[NIDAQMX_TEXT_SIZE + 64];
  std::snprintf(logText, sizeof logText, "NI-DAQmx read error: %s", text);
  ForDeviceAndFollower(device, [&](int k) { LogDeviceEvent(gDeviceStates[k], logText); });
  gPlatformHooks.AddStatusAlert("NIDAQMX");
  run.ReadStatus = 0;
  // A task that failed again before it delivered anything is not mended by starting it.
  if (!run.Delivered) {
    StopAfterNiDaqmxReadError(window, text);
    return false;
  }
  // What was recorded up to the gap stays as whole files; recordings after it start afresh.
  ForDeviceAndFollower(device, [](int k) { CloseDeviceRecordings(k); });
  int32_t status = gNiDaqmx.DAQmxStopTask(d.Handle);
  if (status < 0) {
    StopAfterNiDaqmxStartError(window, device, status, "DAQmxStopTask (AI)", true);
    return false;
  }
  status = gNiDaqmx.DAQmxStartTask(d.Handle);
  uint64_t restartTick = ReadTickMs();
  if (status < 0) {
    StopAfterNiDaqmxStartError(window, device, status, "DAQmxStartTask (AI)", true);
    return false;
  }
  uint64_t lost = EstimateLostFrames(d, run, restartTick);
  int32_t rate = gConfig.SampleRate[DeviceSlot(d)];
  // The part block read before the error is dropped: the next read fills the next block.
  int64_t next = (d.BlockData - d.RingStart + d.BufferBytes) % d.RingBytes;
  d.AcquirePos = d.RingStart + next;
  run = NiDaqmxRun{};
  run.DrainedTickMs = restartTick;
  ForDeviceAndFollower(device, [&](int k) {
    const DeviceState& each = gDeviceStates[k];
    int32_t factor = k == device || d.DecimationFactor <= 0 ? 1 : d.DecimationFactor;
    uint64_t frames = lost / static_cast<uint64_t>(factor);
    SkipLostFrames(k, frames);
    char seconds[32];
    // Whole thousandths, rounded half up: a binary double would round 0.0515 down.
    uint64_t ms = rate > 0 ? (lost * 1000 + static_cast<uint64_t>(rate) / 2) / static_cast<uint64_t>(rate) : 0;
    std::snprintf(seconds, sizeof seconds, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    ApplyDecimalSeparator(seconds);
    char line[160];
    std::snprintf(line, sizeof line, "NI-DAQmx input restarted after a gap of %s s (%llu samples)",
                  seconds, static_cast<unsigned long long>(frames));
    LogDeviceEvent(each, line);
  });
  return true;
}

NiDaqmxPollResult PollNiDaqmxDevice(HWND window, int device) {
  NiDaqmxReadResult read = ReadNiDaqmxDevice(window, device);
  if (read == NIDAQMX_READ_STOPPED) return NIDAQMX_POLL_STOPPED;
  if (TakeNiDaqmxBlock(device)) return NIDAQMX_POLL_BLOCK;
  if (read == NIDAQMX_READ_FAILED)
    return RestartNiDaqmxInput(window, device) ? NIDAQMX_POLL_RESTARTED : NIDAQMX_POLL_STOPPED;
  return NIDAQMX_POLL_NO_BLOCK;
}
