/*
 * Turns a device record into a running source of sample blocks and takes it down again.
 * StartInputDevice allocates the ring and headers and opens the device by type; sound cards and
 * files with an output also get their headers queued, and StartWaveIn then sets a sound card
 * recording. After that, RequeueWaveInBuffer and RefillPlaybackBuffer put one header at a time
 * back in the queue, while boards and files without output run on a timer. The gDevices record
 * holds the shared state, in which HeaderIndex and NextBufferPos move on together. A device has to
 * be closed before its buffers are freed.
 */
#include "legacy/engine/input_devices.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "legacy/common/program_windows.h"
#include "legacy/drivers/ines_driver.h"
#include "legacy/engine/block_processing.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/timer_ids.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/engine/wav_source.h"
#include "legacy/engine/window_notices.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "resources/ines/resource.h"

namespace {

constexpr UINT MAX_POLL_MS = 100;
constexpr char SOUNDCARD_ERROR_CAPTION[] = "Soundcard error:";
constexpr char SOUNDCARD_ERROR_NOTE[] =
    "\n\nThe combination of sample rate, bit-depth and/or channel number is not supported by the "
    "selected audio interface hardware. Chose a compatible format!";

// The loop covers MAX_WAVE_HEADERS and not HeaderCount, so headers from a run with a larger count
// are released too. The cleared pointers make a second call do nothing.
void FreeHeaders(DeviceState& record) {
  for (int i = 0; i < MAX_WAVE_HEADERS; ++i) {
    if (record.HeaderMemory[i]) {
      GlobalUnlock(record.HeaderMemory[i]);
      GlobalFree(record.HeaderMemory[i]);
    }
    record.HeaderMemory[i] = nullptr;
    record.Headers[i] = nullptr;
  }
}

WAVEHDR* HeaderAt(DeviceState& record, int index) { return static_cast<WAVEHDR*>(record.Headers[index]); }

// The order matters: the ring must exist before headers can point into it, and the device must be
// open before they can be prepared. Nothing is recorded yet, since waveInStart is left to
// StartWaveIn.
int StartSoundCard(HWND window, int device) {
  DeviceState& record = gDevices[device];
  if (AllocateDeviceBuffers(window, device)) {
    ShowOutOfMemory(window);
    return 0;
  }
  MMRESULT result = OpenWaveInDevice(window, device);
  if (result != MMSYSERR_NOERROR) {
    ShowSoundcardError(window, result);
    return 0;
  }
  record.HeaderIndex = 0;
  for (int i = 0; i < record.HeaderCount; ++i) {
    result = RequeueWaveInBuffer(window, device, 1);
    if (result != MMSYSERR_NOERROR) {
      ShowSoundcardError(window, result);
      return 0;
    }
  }
  gConfig.ActualSampleRate[record.ConfigSlot] = gConfig.SampleRate[record.ConfigSlot];
  return 1;
}

int StartInesBoardDevice(HWND window, int device) {
  DeviceState& record = gDevices[device];
  // A spare second half like the other rings: the monitor's delayed reads run into it.
  if (AllocateDeviceBuffers(window, device)) {
    ShowOutOfMemory(window);
    return 0;
  }
  const int slot = record.ConfigSlot;
  gConfig.ActualSampleRate[slot] = gConfig.SampleRate[slot];
  InesAnalogSetup setup;
  setup.FirstChannel = record.FirstChannel;
  setup.ChannelCount = record.ChannelCount;
  setup.SampleRate = gConfig.SampleRate[slot];
  setup.GainMillivolts = gConfig.Gain[record.ChannelList[0] % CHANNEL_COUNT];
  setup.Differential = record.Differential != 0;
  std::string error;
  // A negative result marks failure, with the text in `error`; otherwise it is the board number
  // that CloseInputDevice later hands to StopInesBoard. The poll timer is set only after success,
  // so a failed start leaves none running.
  const int32_t board = StartInesBoard(setup, &error);
  if (board < 0) {
    MessageBoxA(window, error.c_str(), MESSAGE_CAPTION, MB_OK);
    return 0;
  }
  record.DeviceId = board;
  // The board's clock, shared by the scanned channels.
  gConfig.ActualSampleRate[slot] = GetDeviceChannelRate(record);
  SetTimer(window, ACQUISITION_POLL_TIMER, GetAcquisitionPollMs(device), nullptr);
  return 1;
}

int StartWavFileDevice(HWND window, int device) {
  DeviceState& record = gDevices[device];
  if (AllocateDeviceBuffers(window, device)) {
    ShowOutOfMemory(window);
    return 0;
  }
  if (OpenPlaybackFile(window, device) != 0) return 0;
  // With an output, every header is filled and queued here, so playback begins with a full queue.
  // Without one no header ever comes back, and the timer set by OpenPlaybackFile drives the
  // reading instead.
  if (gConfig.OutType[record.ConfigSlot] != NO_OUTPUT) {
    record.HeaderIndex = 0;
    for (int i = 0; i < record.HeaderCount; ++i) RefillPlaybackBuffer(window, device, 1, nullptr);
  }
  gConfig.ActualSampleRate[record.ConfigSlot] = gConfig.SampleRate[record.ConfigSlot];
  return 1;
}

// What every device start clears: the channels' level entries, the tracking and the wait.
void ClearChannelTriggerState() {
  // gTriggerSourcesPrevious is indexed one below the trigger code, hence the -1. Current and
  // previous values are cleared together, so both start the run equal.
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    TriggerSourceEntry(TRIGGER_LEVEL_FIRST + channel) = 0;
    gTriggerSourcesPrevious[TRIGGER_LEVEL_FIRST + channel - 1] = 0;
    gTracking[channel] = ChannelTracking{};
  }
  gAwaitingHandshake = 0;
}

void CloseSoundCard(DeviceState& record) {
  HWAVEIN input = static_cast<HWAVEIN>(record.Handle);
  if (!input) return;
  // waveInReset hands back every queued buffer as done; without it, unpreparing and waveInClose
  // would fail because buffers are still in use. Clearing the handle lets FindDeviceOfWaveHeader
  // turn away buffer messages still waiting in the window's queue.
  waveInStop(input);
  waveInReset(input);
  for (int i = 0; i < record.HeaderCount; ++i)
    if (HeaderAt(record, i)) waveInUnprepareHeader(input, HeaderAt(record, i), sizeof(WAVEHDR));
  waveInClose(input);
  record.Handle = nullptr;
}

void CloseWavFileDevice(HWND window, DeviceState& record) {
  HWAVEOUT output = static_cast<HWAVEOUT>(record.Handle);
  if (gConfig.OutType[record.ConfigSlot % SLOT_COUNT] == NO_OUTPUT) KillTimer(window, ACQUISITION_POLL_TIMER);
  if (output) {
    waveOutReset(output);
    // Headers must be done before they are unprepared, so this waits in 10 ms steps, with a limit
    // that keeps a silent driver from hanging the program. The unsigned difference stays right
    // when the tick count wraps: from 0xFFFFFF00 to 0x00000100 it gives 512 ms.
    const DWORD start = GetTickCount();
    constexpr DWORD DRAIN_MS = 1500;
    for (;;) {
      bool done = true;
      for (int i = 0; i < record.HeaderCount; ++i) {
        const WAVEHDR* header = HeaderAt(record, i);
        if (header && (header->dwFlags & WHDR_PREPARED) && !(header->dwFlags & WHDR_DONE)) done = false;
      }
      if (done || GetTickCount() - start > DRAIN_MS) break;
      Sleep(10);
    }
    for (int i = 0; i < record.HeaderCount; ++i)
      if (HeaderAt(record, i)) waveOutUnprepareHeader(output, HeaderAt(record, i), sizeof(WAVEHDR));
    waveOutClose(output);
    record.Handle = nullptr;
  }
  CloseWavSource(record);
  gWindowNotices.FileInputClosed(window);
}


}  // namespace

// 16-bit stereo at 44100 Hz gives a block of 2 x 2 = 4 bytes and 176400 bytes per second. cbSize
// says how much follows the basic structure: 22 bytes for the extensible form, 0 for plain PCM,
// where the fields after it are ignored.
WAVEFORMATEXTENSIBLE MakeDeviceFormat(int channels, int rate, int bytesPerSample, bool extensible) {
  WAVEFORMATEXTENSIBLE f{};
  WAVEFORMATEX& base = f.Format;
  base.wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
  base.nChannels = static_cast<WORD>(channels);
  base.nSamplesPerSec = static_cast<DWORD>(rate);
  base.wBitsPerSample = static_cast<WORD>(bytesPerSample * 8);
  base.nBlockAlign = static_cast<WORD>(channels * bytesPerSample);
  base.nAvgBytesPerSec = base.nBlockAlign * base.nSamplesPerSec;
  base.cbSize = extensible ? sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX) : 0;
  f.Samples.wValidBitsPerSample = base.wBitsPerSample;
  f.dwChannelMask = 0;
  // The PCM sub-format {00000001-0000-0010-8000-00AA00389B71}.
  f.SubFormat = GUID{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
  return f;
}

// A length of 0.25 s is 250 ms and gives 250 / 4 = 62 ms in whole numbers, while 1 s would give
// 250 ms and is cut to 100. A negative length turns into a huge unsigned value and so ends at 100
// as well.
UINT GetAcquisitionPollMs(int device) {
  const float length = gConfig.BufferLength[gDevices[device].ConfigSlot % SLOT_COUNT];
  const UINT period = static_cast<UINT>(static_cast<int>(length * 1000) / 4);
  return period < MAX_POLL_MS ? period : MAX_POLL_MS;
}

// Freeing first means the device must already be closed, or the driver would still hold the
// headers. A failure part-way leaves the blocks obtained so far in the record, where the next
// FreeDeviceBuffers finds them.
int AllocateDeviceBuffers(HWND, int device) {
  FreeDeviceBuffers(device);
  DeviceState& record = gDevices[device];
  for (int i = 0; i < record.HeaderCount && i < MAX_WAVE_HEADERS; ++i) {
    record.HeaderMemory[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(WAVEHDR));
    if (!record.HeaderMemory[i]) return 1;
    record.Headers[i] = GlobalLock(record.HeaderMemory[i]);
    if (!record.Headers[i]) return 1;
    HeaderAt(record, i)->dwUser = static_cast<DWORD_PTR>(device);
  }
  if (record.RingBytes <= 0) return 1;
  // RingEnd marks the middle of the allocation, not its end: with RingBytes 65536, 131072 bytes
  // are allocated and RingEnd lies at start + 65536. GMEM_FIXED memory is addressed by its handle
  // directly, so unlike the headers it needs no lock.
  record.RingMemory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 2 * static_cast<SIZE_T>(record.RingBytes));
  if (!record.RingMemory) return 1;
  uint8_t* start = static_cast<uint8_t*>(record.RingMemory);
  record.RingStart = record.BlockData = record.NextBufferPos = record.PrevBlock = start;
  record.RingEnd = start + record.RingBytes;
  return 0;
}

void FreeDeviceBuffers(int device) {
  DeviceState& record = gDevices[device];
  FreeHeaders(record);
  if (record.RingMemory) GlobalFree(record.RingMemory);
  record.RingMemory = nullptr;
  record.RingStart = record.BlockData = record.NextBufferPos = record.PrevBlock = record.RingEnd = nullptr;
}

int StartInputDevice(HWND window, int device) {
  int started = 0;
  switch (gDevices[device].DeviceType) {
    case SOUND_CARD:
      started = StartSoundCard(window, device);
      break;
    case INES_BOARD:
      started = StartInesBoardDevice(window, device);
      break;
    case WAV_FILE:
      started = StartWavFileDevice(window, device);
      break;
    default:
      break;
  }
  // A failed start returns before the trigger state is cleared, so that state stays as it was.
  if (!started) return 0;
  ClearChannelTriggerState();
  return 1;
}

int StartWaveIn(HWND window, int device) {
  const DeviceState& record = gDevices[device];
  if (record.DeviceType != SOUND_CARD) return 1;
  const MMRESULT result = waveInStart(static_cast<HWAVEIN>(record.Handle));
  if (result == MMSYSERR_NOERROR) return 1;
  ShowSoundcardError(window, result);
  return 0;
}

void CloseInputDevice(HWND window, int device) {
  DeviceState& record = gDevices[device];
  switch (record.DeviceType) {
    case SOUND_CARD:
      CloseSoundCard(record);
      break;
    case INES_BOARD:
      if (record.DeviceId >= 0 && gInesDriverHandle) StopInesBoard(record.DeviceId);
      KillTimer(window, ACQUISITION_POLL_TIMER);
      break;
    case WAV_FILE:
      CloseWavFileDevice(window, record);
      break;
    default:
      break;
  }
  SwitchOffControlOutputs();
}

int OpenWaveInDevice(HWND window, int device) {
  DeviceState& record = gDevices[device];
  const int rate = gConfig.SampleRate[record.ConfigSlot];
  HWAVEIN input = nullptr;
  MMRESULT result = MMSYSERR_ERROR;
  for (bool extensible : {true, false}) {
    if (extensible && gNoWaveFormatExtensible) continue;
    WAVEFORMATEXTENSIBLE format = MakeDeviceFormat(record.ChannelCount, rate, record.BytesPerSample, extensible);
    result = waveInOpen(&input, static_cast<UINT>(record.DeviceId), &format.Format,
                        reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC);
    if (result == MMSYSERR_NOERROR) break;
  }
  record.Handle = result == MMSYSERR_NOERROR ? input : nullptr;
  return static_cast<int>(result);
}

// Nothing moves when the handle or header is missing, but once both exist the header index and the
// ring position advance even if queueing fails, which keeps the two in step. With 4 headers the
// index runs 0, 1, 2, 3, 0.
int RequeueWaveInBuffer(HWND, int device, int first) {
  DeviceState& record = gDevices[device];
  HWAVEIN input = static_cast<HWAVEIN>(record.Handle);
  WAVEHDR* header = HeaderAt(record, record.HeaderIndex);
  if (!input || !header) return MMSYSERR_INVALHANDLE;
  // Unpreparing has to see the flags left by the driver, so it comes before dwFlags is set to 0.
  // The prepare call in turn needs the address, length and cleared flags in place.
  if (!first) waveInUnprepareHeader(input, header, sizeof(WAVEHDR));
  header->lpData = reinterpret_cast<LPSTR>(record.NextBufferPos);
  header->dwBufferLength = static_cast<DWORD>(record.BufferBytes);
  header->dwFlags = 0;
  header->dwLoops = 0;
  header->dwBytesRecorded = 0;
  MMRESULT result = waveInPrepareHeader(input, header, sizeof(WAVEHDR));
  if (result == MMSYSERR_NOERROR) result = waveInAddBuffer(input, header, sizeof(WAVEHDR));
  if (++record.HeaderIndex >= record.HeaderCount) record.HeaderIndex = 0;
  AdvanceNextBufferPos(record);
  return static_cast<int>(result);
}

int OpenPlaybackFile(HWND window, int device) {
  DeviceState& record = gDevices[device];
  const int slot = record.ConfigSlot % SLOT_COUNT;
  WavHeaderInfo info;
  const WavSourceOpening opening = OpenWavSource(record, gConfig.WavSourcePath[slot], &info);
  if (opening == WAV_SOURCE_NOT_RIFF || opening == WAV_SOURCE_NOT_PCM)
    MessageBoxA(window, "This is not a valid .WAV file!", MESSAGE_CAPTION, MB_OK);
  if (opening == WAV_SOURCE_CANNOT_OPEN) PostRoadReport(REPORT_WAV_UNREADABLE);
  if (opening != WAV_SOURCE_OPEN) return 1;
  const int rate = gConfig.OutSampleRate[slot] > 0 ? gConfig.OutSampleRate[slot] : info.SampleRate;
  switch (gConfig.OutType[slot]) {
    case SOUND_CARD: {
      HWAVEOUT output = nullptr;
      MMRESULT result = MMSYSERR_ERROR;
      for (bool extensible : {true, false}) {
        if (extensible && gNoWaveFormatExtensible) continue;
        WAVEFORMATEXTENSIBLE format = MakeDeviceFormat(info.Channels, rate, info.BytesPerSample, extensible);
        result = waveOutOpen(&output, gConfig.OutDeviceNumber[slot], &format.Format,
                             reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
        // The file's own format is tried once; a device that refuses it gets plain PCM.
        if (result == MMSYSERR_NOERROR) break;
      }
      record.Handle = result == MMSYSERR_NOERROR ? output : nullptr;
      // The source was opened before the output, so it is closed again when no output can be had.
      if (result != MMSYSERR_NOERROR) CloseWavSource(record);
      return static_cast<int>(result);
    }
    case NO_OUTPUT:
      record.Handle = nullptr;
      SetTimer(window, ACQUISITION_POLL_TIMER, GetAcquisitionPollMs(device), nullptr);
      return 0;
    default:
      CloseWavSource(record);
      return 1;
  }
}

int RefillPlaybackBuffer(HWND window, int device, int first, int* peak) {
  DeviceState& record = gDevices[device];
  const int slot = record.ConfigSlot % SLOT_COUNT;
  constexpr uint8_t ANALOG_OUTPUT = 4;  // a board's output plays the file itself
  if (gConfig.OutType[slot] == ANALOG_OUTPUT) return 0;
  // With 4 headers and EndBlocks at 1, four calls add silence and raise it to 5, and the fifth
  // takes the end branch.
  if (record.EndBlocks > 0) {
    // The file has ended: silent blocks until the queued ones have come back, then the end.
    if (record.EndBlocks > record.HeaderCount) {
      record.EndBlocks = 0;
      CloseWavSource(record);
      gWindowNotices.FileInputClosed(window);
      // The playback device is closed on its own, while any other device ends the whole monitoring
      // run. Either way nothing more is queued, because the output may be closed by now.
      if (device == PLAYBACK_DEVICE) {
        CloseInputDevice(window, device);
        gPlaying = 0;
        gWindowNotices.PlaybackEnded(window);
      } else {
        StopMonitoring(window, 0);
      }
      return 0;
    }
    ++record.EndBlocks;
    FillDeviceSilence(record, record.NextBufferPos, record.BufferBytes);
  } else {
    ReadWavSourceBlock(record, peak);
  }
  MMRESULT result = MMSYSERR_NOERROR;
  if (gConfig.OutType[slot] == SOUND_CARD) {
    HWAVEOUT output = static_cast<HWAVEOUT>(record.Handle);
    WAVEHDR* header = HeaderAt(record, record.HeaderIndex);
    if (!output || !header) return MMSYSERR_INVALHANDLE;
    if (!first) waveOutUnprepareHeader(output, header, sizeof(WAVEHDR));
    header->lpData = reinterpret_cast<LPSTR>(record.NextBufferPos);
    header->dwBufferLength = static_cast<DWORD>(record.BufferBytes);
    header->dwFlags = 0;
    header->dwLoops = 0;
    result = waveOutPrepareHeader(output, header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) result = waveOutWrite(output, header, sizeof(WAVEHDR));
    if (++record.HeaderIndex >= record.HeaderCount) record.HeaderIndex = 0;
  }
  AdvanceNextBufferPos(record);
  // Silent blocks count as frames too. A 4096-byte buffer of 16-bit stereo adds 4096 / 4 = 1024;
  // the check keeps an unset format from dividing by zero.
  const int frameBytes = record.BytesPerSample * record.ChannelCount;
  if (frameBytes > 0) record.SourceFrames += record.BufferBytes / frameBytes;
  return static_cast<int>(result);
}

// The header is compared by address and never read, so a pointer to memory already freed can be
// passed. The null check matters because closed records hold a null handle, which a null argument
// would match.
int FindDeviceOfWaveHeader(HANDLE handle, const WAVEHDR* header) {
  if (!handle || !header) return -1;
  for (int device = 0; device < DEVICE_RECORD_COUNT; ++device) {
    const DeviceState& record = gDevices[device];
    if (record.Handle != handle) continue;
    for (int i = 0; i < record.HeaderCount && i < MAX_WAVE_HEADERS; ++i)
      if (record.Headers[i] == header) return device;
  }
  return -1;
}

void ShowOutOfMemory(HWND window) {
  char text[128] = "Out of memory";
  LoadStringA(gInstance, IDS_OUT_OF_MEMORY, text, sizeof text);
  MessageBoxA(window, text, MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
}

void ShowSoundcardError(HWND owner, MMRESULT code) {
  // The array holds the longest system text plus the note with its terminator, so the note is not
  // cut short. The empty start value leaves the note alone in the box when the code yields no
  // text.
  char text[MAXERRORLENGTH + sizeof SOUNDCARD_ERROR_NOTE] = "";
  waveInGetErrorTextA(code, text, MAXERRORLENGTH);
  std::strncat(text, SOUNDCARD_ERROR_NOTE, sizeof text - std::strlen(text) - 1);
  MessageBoxA(owner, text, SOUNDCARD_ERROR_CAPTION, MB_OK);
}
