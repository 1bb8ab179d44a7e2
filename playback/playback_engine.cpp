// Playing a WAV file through a sound card or NI-DAQmx analog output, and opening and
// refilling the file sources of the recording engine with the same code.
#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/call_services.h"
#include "common/dde_client.h"
#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/time_stamps.h"
#include "common/timer_ids.h"
#include "common/ui_hooks.h"
#include "drivers/nidaqmx.h"
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/digital_io.h"
#include "engine/log_file.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "engine/strip_readouts.h"
#include "engine/unattended_reports.h"
#include "engine/wav_reading.h"
#include "engine/wav_recording.h"
#include "playback/playback_file.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"

namespace {

constexpr char ERROR_CAPTION[] = "Quorvel-TOLVANE Error";
constexpr char NO_FILE_TIME[] = "--/--/-- --:--:--";
constexpr int NIDAQMX_TEXT_SIZE = 2048;
constexpr int PLAY_TRIGGER_ENTRY = 20;  // "button3 (set by play)"
constexpr int PLAY_BUTTON = 14;
constexpr int BUTTON_3 = 13;
constexpr UINT NI_SERVICE_PERIOD_MS = 20;
// Sets the size of the task's buffer and also the number of zero blocks that must follow the data
// before the output may close, so both change together.
constexpr int NI_TASK_BUFFER_BLOCKS = 4;
constexpr DWORD STOP_WAIT_MS = 1500;
// {00000001-0000-0010-8000-00AA00389B71}: integer PCM inside the extensible format.
constexpr GUID PCM_SUBFORMAT = {0x00000001, 0x0000, 0x0010,
                                {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Window that receives MM_WOM_DONE of each record's output (for dropping stale messages).
HWND gOutputWindow[DEVICE_STATE_COUNT];
// NI-DAQmx output of a file source (BlockData is the analysed block there): the next data
// for the task, and the blocks read but not analysed yet.
uint8_t* gTaskData[DEVICE_STATE_COUNT];
// Oldest block not analysed yet. It follows NextBufferPos round the ring, gUnanalysedBlocks blocks
// behind.
uint8_t* gUnanalysed[DEVICE_STATE_COUNT];
int gUnanalysedBlocks[DEVICE_STATE_COUNT];
// The output is being primed inside the start of its device: nothing is analysed yet.
bool gPrimingOutput;

// A slot out of range reads as 0, so the settings arrays are not indexed beyond their end.
uint8_t SlotOf(const DeviceState& d) { return d.ConfigSlot < SLOT_COUNT ? d.ConfigSlot : 0; }
uint8_t OutTypeOf(const DeviceState& d) { return gConfig.OutType[SlotOf(d)]; }
bool IsFileSource(const DeviceState& d) {
  return d.DeviceType == WAV_FILE || d.DeviceType == WAV_FILE_FOLDER;
}
HANDLE FileOf(const DeviceState& d) { return static_cast<HANDLE>(d.SourceFile); }
WAVEHDR* HeaderOf(const DeviceState& d, int i) { return static_cast<WAVEHDR*>(d.WaveHeaders[i]); }

// A failed read reports 0 bytes and returns 0. The end of the file also gives 0 bytes but returns
// 1, so the two can be told apart.
int HandleRead(void* context, void* data, uint32_t bytes, uint32_t* bytesRead) {
  DWORD n = 0;
  BOOL ok = ReadFile(static_cast<HANDLE>(context), data, bytes, &n, nullptr);
  *bytesRead = ok ? n : 0;
  return ok ? 1 : 0;
}
int HandleSeek(void* context, int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return SetFilePointerEx(static_cast<HANDLE>(context), to, nullptr, FILE_BEGIN) ? 1 : 0;
}
int64_t HandleSize(void* context) {
  LARGE_INTEGER size;
  return GetFileSizeEx(static_cast<HANDLE>(context), &size) ? size.QuadPart : -1;
}
PlaybackFileReader ReaderOf(const DeviceState& d) {
  return {d.SourceFile, HandleRead, HandleSeek, HandleSize};
}

void CloseSourceFile(DeviceState& d) {
  if (d.SourceFile && d.SourceFile != INVALID_HANDLE_VALUE) CloseHandle(FileOf(d));
  d.SourceFile = nullptr;
}

// A start that may run with nobody at the machine reports its messages instead. Inside a block
// road or a refill a box would open a message loop: it waits in the queue.
void ShowPlaybackMessage(HWND window, const char* text, const char* caption, UINT type) {
  if (ReportInsideUnattendedStart(text)) return;
  if (IsAnyBlockRoadActive())
    QueueMessageBox(text, caption, type);
  else
    gPlatformHooks.ShowMessageBox(window, text, caption, type);
}

void LoadPlaybackString(UINT id, const char* fallback, char* text, int size) {
  if (LoadStringA(GetModuleHandleA(nullptr), id, text, size) <= 0)
    std::snprintf(text, size, "%s", fallback);
}

// The caption text gets at most 64 of the 128 bytes, which leaves room for the name of the failed
// call; strncat cuts what does not fit and keeps the terminator.
void ShowDaqmxFailure(HWND window, int32_t status, const char* callCaption) {
  char text[NIDAQMX_TEXT_SIZE];
  GetNiDaqmxErrorText(status, text, sizeof text);
  char caption[128];
  LoadPlaybackString(IDS_NIDAQMX_ERROR, "NIDAQmx error", caption, 64);
  std::strncat(caption, callCaption, sizeof caption - std::strlen(caption) - 1);
  ShowPlaybackMessage(window, text, caption, MB_OK | MB_ICONINFORMATION);
}

// Gives the lowest PLAYBACK input record, or -1. The playback output's own record is not searched.
int FindPlaybackInputRecord() {
  for (int i = 0; i < gDeviceCount && i < PLAYBACK_DEVICE_STATE; ++i)
    if (gDeviceStates[i].DeviceType == PLAYBACK) return i;
  return -1;
}

// MM_WOM_DONE messages of this record's headers still in the queue: their headers are about
// to be freed or reused, so they go (messages of other records are posted again).
void DropQueuedOutputMessages(int device) {
  HWND window = gOutputWindow[device];
  if (!window) return;
  const DeviceState& d = gDeviceStates[device];
  std::vector<MSG> others;
  MSG message;
  while (PeekMessageA(&message, window, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
    bool own = false;
    for (int i = 0; i < MAX_WAVE_HEADERS; ++i)
      if (d.WaveHeaders[i] && reinterpret_cast<LPARAM>(d.WaveHeaders[i]) == message.lParam)
        own = true;
    if (!own) others.push_back(message);
  }
  // Posting back waits until the queue is empty of MM_WOM_DONE. Done inside the loop above,
  // PeekMessage would find the same messages again and the loop would not end.
  for (const MSG& m : others) PostMessageA(window, m.message, m.wParam, m.lParam);
}

// Stops and closes the output of a record, waiting at most 1500 ms for queued buffers.
void CloseWaveOutput(int device) {
  DeviceState& d = gDeviceStates[device];
  HWAVEOUT handle = static_cast<HWAVEOUT>(d.Handle);
  if (!handle) return;
  // The reset makes the driver give back its queued buffers and mark them done. The headers are
  // then waited for, unprepared, and the device closed, in that order: a buffer still queued can
  // not be unprepared, and a device with queued buffers does not close.
  waveOutReset(handle);
  // Taken once before the loop, so the 1500 ms are shared by the headers and not granted to each.
  DWORD start = GetTickCount();
  for (int i = 0; i < d.HeaderCount && i < MAX_WAVE_HEADERS; ++i) {
    const WAVEHDR* header = HeaderOf(d, i);
    while (header && (header->dwFlags & WHDR_PREPARED) && !(header->dwFlags & WHDR_DONE) &&
           GetTickCount() - start < STOP_WAIT_MS) {
    }
  }
  for (int i = 0; i < d.HeaderCount && i < MAX_WAVE_HEADERS; ++i)
    if (HeaderOf(d, i)) waveOutUnprepareHeader(handle, HeaderOf(d, i), sizeof(WAVEHDR));
  waveOutClose(handle);
  d.Handle = nullptr;
  // Comes last, because the reset above posts an MM_WOM_DONE for the buffers it returns.
  DropQueuedOutputMessages(device);
}

void CloseNiDaqmxOutput(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  if (d.Handle) {
    gNiDaqmx.DAQmxStopTask(d.Handle);
    gNiDaqmx.DAQmxClearTask(d.Handle);
  }
  d.Handle = nullptr;
  // Timer 4 serves every NI-DAQmx output: it stops with the last one.
  bool another = false;
  for (int r = 0; r <= PLAYBACK_DEVICE_STATE; ++r) {
    const DeviceState& o = gDeviceStates[r];
    // A record counts as another output only with both its file and its task open. The playback
    // record is named separately so that it counts whatever its DeviceType is.
    if (r != device && (r == PLAYBACK_DEVICE_STATE || IsFileSource(o)) && o.SourceFile &&
        o.Handle && OutTypeOf(o) == NI_DAQMX)
      another = true;
  }
  if (!another) KillTimer(window, PLAYBACK_SERVICE);
  // The old task has been cleared by now, which releases the lines; the driver refuses them to a
  // second task while the first holds them.
  SetAnalogOutputsToZero(window, static_cast<uint8_t>(device));
}

// The output and the file of the playback output record; the control outputs of a running
// monitoring are left alone.
void ClosePlaybackOutput(HWND window, int device) {
  // An open SourceFile is the sign that there may be an output to close. The output goes before
  // the file, and gPlaybackRunning is cleared even if neither was open.
  DeviceState& d = gDeviceStates[device];
  if (d.SourceFile) {
    uint8_t type = OutTypeOf(d);
    if (type == SOUND_CARD) CloseWaveOutput(device);
    else if (type == NI_DAQMX) CloseNiDaqmxOutput(window, device);
  }
  CloseSourceFile(d);
  gPlaybackRunning = 0;
}

// Returns 0, the result of a start that failed, so callers can return it directly.
int FailStart(HWND window) {
  ClearPlayingState(window);
  return 0;
}

int RefuseStart(HWND window, const char* text) {
  // Cleared before the message, since a box lets other messages through while it is open and the
  // playlist must not count as running then.
  gPlaylist.Running = 0;
  ShowPlaybackMessage(window, text, ERROR_CAPTION, MB_OK | MB_ICONWARNING);
  return FailStart(window);
}

// Called with 1 at a start, where CreateLogFile decides, and with 0 at a seamless change of file,
// where the setting is not consulted. The second path gets its line only when it differs, so one
// file does not receive the line twice.
void WritePlaybackLogLines(int consultSetting) {
  if (consultSetting && !gPlayModeSettings.CreateLogFile) return;
  WritePlaybackLogLine(gPlaybackLogPath);
  if (std::strcmp(gPlaybackLogPath, gMakerPlaybackLogPath) != 0)
    WritePlaybackLogLine(gMakerPlaybackLogPath);
}

// Seamless playlist: the next entry joins the block when it has the same format.
int ContinueSeamlessPlaylist(void* context, PlaybackReadState* state) {
  uint8_t device = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(context));
  DeviceState& d = gDeviceStates[device];
  int32_t entry = gPlaylist.CurrentEntry;
  GetPlaylistEntryPath(gPlaylist.CurrentEntry, gPlayFilePath);
  if (!SelectNextPlaylistEntry()) {
    WritePlaylistLog(0);
    gPlaylist.Running = 0;
    return 0;
  }
  // Kept aside because OpenPlaybackFile overwrites these fields with those of the next file. The
  // device is already open in this format, so a difference in one of them prevents the joining and
  // the playlist goes back to the old entry.
  int32_t channels = d.FileChannels, rate = d.PlayRate, bits = d.FileBits;
  CloseSourceFile(d);
  // Opened for its header only, which leaves the running output alone. That mode returns 1 on
  // success too, so the check below looks at SourceFile instead of the result.
  OpenPlaybackFile(gMainWindow, device, 0, 0, 1);
  if (!d.SourceFile || d.FileChannels != channels || d.PlayRate != rate || d.FileBits != bits) {
    gPlaylist.CurrentEntry = entry;
    SelectPlaylistEntry(entry);
    d.RemainingBytes = 0;
    return 0;
  }
  if (gPlaylistWindow) SetDlgItemTextA(gPlaylistWindow, 1142, gPlayFilePath);
  WritePlaybackLogLines(0);
  // ReadPlaybackData copies this state back into the record after the read; without these lines it
  // would overwrite the new file's section with the old one's.
  state->RemainingBytes = d.RemainingBytes;
  state->SectionStart = d.SectionStart;
  state->SectionBytes = d.SectionBytes;
  return HandleSeek(d.SourceFile, d.SectionStart);
}

// The loop-back: record 8's block into the first PLAYBACK input record, processed while
// monitoring runs.
void CopyToLoopback(HWND window, const uint8_t* block, int32_t bytes) {
  int l = FindPlaybackInputRecord();
  if (l < 0) return;
  DeviceState& loop = gDeviceStates[l];
  if (!loop.RingStart || loop.RingEnd <= loop.RingStart) return;
  // Remembers where this block begins before the copy moves NextBufferPos on.
  loop.BlockData = loop.NextBufferPos;
  int64_t left = bytes;
  const uint8_t* from = block;
  // Splits the copy at the end of the ring: with 1000 bytes of room, a block of 4000 goes in as
  // 1000 at the end and 3000 from the start.
  while (left > 0) {
    int64_t room = loop.RingEnd - loop.NextBufferPos;
    int64_t part = left < room ? left : room;
    std::memcpy(loop.NextBufferPos, from, static_cast<size_t>(part));
    loop.NextBufferPos += part;
    if (loop.NextBufferPos >= loop.RingEnd) loop.NextBufferPos = loop.RingStart;
    from += part;
    left -= part;
  }
  // Without monitoring the data is still copied, but not analysed. The channel check also keeps
  // the frame size below from being 0.
  if (!gMonitoring || loop.ChannelCount == 0) return;
  // The input-block steps of any other device: without the count the warm-up never ends (no
  // trigger), and open recordings would hold their pre-trigger part only.
  int frameBytes = loop.ChannelCount * (loop.BytesPerSample ? loop.BytesPerSample : 1);
  // Counts the input record's own block size. This equals the bytes copied because StartPlayback
  // takes over that size: 4096 bytes of 16-bit stereo are 1024 samples per channel.
  AddDeviceSampleCount(l, static_cast<uint64_t>(loop.BufferBytes) / frameBytes);
  uint32_t overload = FilterAndDecimateBlock(window, l);
  WriteBlockToOpenRecordings(l);
  if (gRingFlags & 1) WriteRingBufferFile(l);
  ProcessInputBlock(window, static_cast<uint8_t>(l), overload);
}

// The whole block is scaled, padding included, while countedBytes says how much of it came from
// the file. A closed gate and the mute both count as silenced.
void ApplyVolume(VolumePath path, DeviceState& d, uint8_t* block, int64_t countedBytes,
                 int* peaks[4]) {
  int silenced = gPlaybackGateClosed || gPlaybackMuted;
  ComputeVolumeFactors(gPlaylistSettings.VolumeDb, silenced, gPlaylist.VolumeFactor);
  int scale = IsVolumeScalingNeeded(path, gPlaylistSettings.VolumeDb, gPlaylist.IndividualActive,
                                    d.ChannelCount, silenced);
  ApplyPlaybackVolume(path, block, d.BufferBytes, d.BytesPerSample, d.ChannelCount,
                      gPlaylist.VolumeFactor, scale, countedBytes, peaks);
}

// Wraps on reaching the end and so expects the ring to hold whole blocks, as the three made by
// StartPlayback are.
void AdvanceNextBufferPos(DeviceState& d) {
  d.NextBufferPos += d.BufferBytes;
  if (d.NextBufferPos >= d.RingEnd) d.NextBufferPos = d.RingStart;
}

// The end of a record's data after its drain: the output closes and the run goes on.
void FinishPlayedFile(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  // Cleared first, so that the next file on this record does not begin in the drain of this one.
  d.DrainCount = 0;
  gPlaylist.DelayPending = 0;
  if (device == PLAYBACK_DEVICE_STATE) {
    ClosePlaybackOutput(window, device);
    ClearPlayingState(window);
    if (IsPlaybackInputUsed()) StopMonitoringSafely(window, 0);
  } else {
    StopMonitoringSafely(window, 0);
    if (IsPlaybackInputUsed()) ClearPlayingState(window);
  }
  // Has nothing left to do for the playback record, whose file went with its output; for a file
  // source without an output to close here, this releases the handle.
  CloseSourceFile(d);
  FinishOfflineFile(window, device);
}

// A failed queueing of a buffer ends the playback with a message instead of leaving it
// waiting for a buffer that never returns.
void FailWaveOutput(HWND window, int device, MMRESULT result, const char* call) {
  char text[512];
  char reason[256];
  if (waveOutGetErrorTextA(result, reason, sizeof reason) != MMSYSERR_NOERROR)
    std::snprintf(reason, sizeof reason, "Error %u", result);
  std::snprintf(text, sizeof text, "%s failed: %s", call, reason);
  QueueMessageBox(text, "Soundcard error:", MB_OK | MB_ICONWARNING);
  if (device == PLAYBACK_DEVICE_STATE) {
    StopPlayback(window, static_cast<uint8_t>(device));
  } else {
    StopMonitoringSafely(window, 0);
  }
  RunActionsAfterBlocks(window);
}

// The playback record has to be excluded by its index: StartPlayback gives it the type WAV_FILE,
// so IsFileSource is true for it as well.
bool IsNiDaqmxFileSource(int device) {
  return device < PLAYBACK_DEVICE_STATE && IsFileSource(gDeviceStates[device]) &&
         OutTypeOf(gDeviceStates[device]) == NI_DAQMX;
}

// Blocks of a file source with NI-DAQmx output go to the analysis as they are read, in order;
// the ones read while monitoring was starting wait for the first tick that may process them.
void AnalyseNiDaqmxFileSource(HWND window, int device) {
  DeviceState& d = gDeviceStates[device];
  const int frameBytes = d.ChannelCount * (d.BytesPerSample ? d.BytesPerSample : 1);
  // The conditions are tested again for each block, because processing one may stop monitoring or
  // close the file. While the output is being primed, blocks are just counted.
  while (gUnanalysedBlocks[device] > 0 && gMonitoring && !gSkipInputBlocks && !gPrimingOutput &&
         d.SourceFile && frameBytes > 0) {
    // When the road is not free the block stays counted, and a later call takes it up again in the
    // same order.
    if (!EnterDeviceBlockRoad(device)) return;
    // Count and position move on before the block is processed, so whatever looks at them
    // meanwhile sees just the blocks still waiting.
    --gUnanalysedBlocks[device];
    d.BlockData = gUnanalysed[device];
    gUnanalysed[device] += d.BufferBytes;
    if (gUnanalysed[device] >= d.RingEnd) gUnanalysed[device] = d.RingStart;
    AddDeviceSampleCount(device, static_cast<uint64_t>(d.BufferBytes) / frameBytes);
    d.SourcePosition += d.BufferBytes / frameBytes;
    uint32_t overload = FilterAndDecimateBlock(window, device);
    WriteBlockToOpenRecordings(device);
    if (gRingFlags & 1) WriteRingBufferFile(device);
    ProcessInputBlock(window, static_cast<uint8_t>(device), overload);
    // Asked again, since the processing just above may have ended monitoring.
    if (gMonitoring) FeedAcousticMonitors(device);
    LeaveDeviceBlockRoad(device);
    RunActionsAfterBlocks(window);
  }
}

// The end of a file source's data on NI-DAQmx: the lines go to 0 V, then the run ends as at
// the end of any file source.
void FinishNiDaqmxFileSource(HWND window, int device) {
  // FinishPlayedFile closes an output for the playback record only, so the task of a file source
  // has to be closed before it.
  CloseNiDaqmxOutput(window, device);
  FinishPlayedFile(window, device);
}

}  // namespace

// An inactive channel counts too when it serves as a trigger source, since its input is still
// needed.
int IsPlaybackInputUsed() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c] && !gChannelStates[c].UsedAsTriggerSource) continue;
    if (gConfig.DeviceType[c] == PLAYBACK) return 1;
  }
  return 0;
}

// Slot 10 plays the file picked for playback, the other slots the file in their settings. A record
// out of range gives an empty path.
const char* GetPlaybackSourcePath(uint8_t device) {
  if (device >= DEVICE_STATE_COUNT) return "";
  const uint8_t slot = SlotOf(gDeviceStates[device]);
  return slot == 10 ? gPlayFilePath : gConfig.WavSourcePath[slot];
}

int FindOutputHeaderDevice(const void* header) {
  // Unused header places are null, so without this test a null header would match the first of
  // them.
  if (!header) return -1;
  for (int d = 0; d < DEVICE_STATE_COUNT; ++d)
    for (int i = 0; i < MAX_WAVE_HEADERS; ++i)
      if (gDeviceStates[d].WaveHeaders[i] == header) return d;
  return -1;
}

void WritePlaybackLogLine(const char* path) {
  // Playback that can not be heard, by mute or by the closed gate, is not logged.
  if (gPlaybackGateClosed || gPlaybackMuted || !path || !path[0]) return;
  char stamp[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH + 8];
  FormatLocalDateTime(stamp, 1);
  ConvertDateFormat(gDateFormat, stamp);
  char line[2048 + 256];
  FormatPlaybackLogLine(stamp, gPlayFilePath, gPlaylistSettings.VolumeDb, line, sizeof line);
  // OPEN_ALWAYS with the seek to the end appends and creates the file when needed. If it can not
  // be opened, for instance while another program holds it for itself, the line is dropped without
  // a message.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  CloseHandle(file);
}

void LogTestSignalPlayback() {
  char stamp[TIME_STAMP_SIZE + DATE_FORMAT_GROWTH + 8];
  FormatLocalDateTime(stamp, 1);
  ConvertDateFormat(gDateFormat, stamp);
  char line[128];
  FormatTestSignalLogLine(stamp, line, sizeof line);
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c]) WriteLogLine(c, line, 0);
}

void SetAnalogOutputsToZero(HWND window, uint8_t device) {
  const DeviceState& d = gDeviceStates[device];
  TaskHandle task = nullptr;
  gNiDaqmx.DAQmxCreateTask("", &task);
  // The limit matches the zeros array below, from which the write takes one value per channel.
  int channels = d.ChannelCount < 36 ? d.ChannelCount : 36;
  for (int i = 0; i < channels; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Dev%d/ao%d", gConfig.OutDeviceNumber[SlotOf(d)], i);
    int32_t status = gNiDaqmx.DAQmxCreateAOVoltageChan(task, name, "", -10.0, 10.0,
                                                      DAQMX_UNITS_VOLTS, nullptr);
    // One refused line ends the attempt: the task is cleared and nothing is written, so the lines
    // added before it are not set either.
    if (status < 0) {
      char text[64];
      GetNiDaqmxErrorText(status, text, sizeof text);
      char caption[160];
      LoadPlaybackString(IDS_NIDAQMX_ERROR, "NIDAQmx error", caption, 64);
      std::snprintf(caption + std::strlen(caption), sizeof caption - std::strlen(caption),
                    " : DAQmxCreateAOVoltageChan (%s )", name);
      ShowPlaybackMessage(window, text, caption, MB_OK | MB_ICONINFORMATION);
      if (task) gNiDaqmx.DAQmxClearTask(task);
      return;
    }
  }
  double zeros[36] = {};
  int32_t written = 0;
  // One value per channel with automatic start, waiting up to 2 seconds. It needs no sample clock
  // and so works on a task without timing.
  gNiDaqmx.DAQmxWriteAnalogF64(task, 1, 1, 2.0, DAQMX_GROUP_BY_SCAN_NUMBER, zeros, &written,
                               nullptr);
  gNiDaqmx.DAQmxStopTask(task);
  gNiDaqmx.DAQmxClearTask(task);
}

int ReadPlaybackData(uint8_t device, uint8_t* block, unsigned int bytes, unsigned int* bytesRead) {
  DeviceState& d = gDeviceStates[device];
  // The reading works on a copy of the record's position, which is written back afterwards, so
  // looping and joining can move the section without knowing the record.
  PlaybackReadState state{d.RemainingBytes, d.SectionStart, d.SectionBytes, d.BytesPerSample};
  PlaybackReadOptions options{};
  options.Paused = gPauseButtonDown;
  options.SeamlessLoop = gPlayModeSettings.SeamlessLoop;
  options.LoopPlaying = gLoopPlaying;
  // A delay between entries rules out joining, since the next file would follow without a gap.
  options.PlaylistSeamless = gPlaylist.Running && !gPlaylistSettings.Delay;
  options.ContinuePlaylist = ContinueSeamlessPlaylist;
  options.Context = reinterpret_cast<void*>(static_cast<uintptr_t>(device));
  uint32_t n = 0;
  int result = d.SourceFile ? ReadPlaybackBlock(ReaderOf(d), &state, options, block, bytes, &n)
                            : 0;
  // Without a file the block still gets defined content: silence, with 0 bytes reported as read.
  if (!d.SourceFile) FillPlaybackSilence(block, bytes, d.BytesPerSample);
  d.RemainingBytes = state.RemainingBytes;
  d.SectionStart = state.SectionStart;
  d.SectionBytes = state.SectionBytes;
  *bytesRead = n;
  return result;
}

// Uses a handle of its own and touches no device record, so it can be asked while something plays.
// The format has to pass first, then the walk through the chunks.
int IsReadableSourceFile(const char* path) {
  int32_t rate = 0, bytesPerSample = 0, channels = 0;
  if (!ReadWavFormatInfo(path, &rate, &bytesPerSample, &channels, nullptr) || rate <= 0 ||
      bytesPerSample < 1 || bytesPerSample > PLAYBACK_MAX_BYTES_PER_SAMPLE || channels < 1)
    return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  WavFileLayout layout;
  WavWalkResult walk = WalkPlaybackFile({file, HandleRead, HandleSeek, HandleSize}, &layout);
  CloseHandle(file);
  return walk == WAV_WALK_OK ? 1 : 0;
}

// Returns 0 when the output is open and something else when not. BytesPerSample, ChannelCount,
// BufferBytes and HeaderCount must be set before, and with NI-DAQmx the ring as well, because
// blocks are read in here. A failure to open the device leaves the file open; StartPlayback closes
// it in failOpen.
int OpenPlaybackFile(HWND window, uint8_t device, double startSeconds, double endSeconds,
                     int headerOnly) {
  if (device >= DEVICE_STATE_COUNT) return 1;
  DeviceState& d = gDeviceStates[device];
  const uint8_t slot = SlotOf(d);
  const char* path = GetPlaybackSourcePath(device);
  if (device < PLAYBACK_DEVICE_STATE) {
    // The chunk's header, then its "file" field: tag, size, text.
    char time[80] = {};
    char text[FILE_TIME_TEXT_SIZE];
    // The text starts at 16, after the 8 bytes of the header, the tag and the size. 17 characters
    // are as many as NO_FILE_TIME has.
    if (ReadWavTimeChunk(path, time) && std::memcmp(time + 8, "file", 4) == 0)
      std::snprintf(text, sizeof text, "%.17s", time + 16);
    else
      std::snprintf(text, sizeof text, "%s", NO_FILE_TIME);
    // Recordings, names and call rows read the start time by channel.
    for (int i = 0; i < d.AssignedCount && i < CHANNEL_COUNT; ++i)
      if (d.ChannelList[i] < CHANNEL_COUNT)
        std::snprintf(gFileTimeTexts[d.ChannelList[i]], FILE_TIME_TEXT_SIZE, "%s", text);
  }

  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    char text[2048 + 64];
    std::snprintf(text, sizeof text, "%s cannot be opended!", path);
    ShowPlaybackMessage(window, text, MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
    return 1;
  }
  d.SourceFile = file;
  WavFileLayout layout;
  WavWalkResult walk = WalkPlaybackFile(ReaderOf(d), &layout);
  if (walk != WAV_WALK_OK) {
    // A file whose data was not found is refused without a message; the other refusals name their
    // reason.
    if (walk != WAV_WALK_NOT_FOUND) {
      char text[2048 + 160];
      std::snprintf(text, sizeof text, "%s%s", path, DescribeWavWalkRefusal(walk));
      ShowPlaybackMessage(window, text, MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
    }
    CloseSourceFile(d);
    return 1;
  }

  PlaybackSection section = ComputePlaybackSection(layout, startSeconds, endSeconds);
  d.RemainingBytes = d.SectionBytes = section.Bytes;
  d.SectionStart = section.Start;
  if (!HandleSeek(file, section.Start)) {
    CloseSourceFile(d);
    return 1;
  }
  int frameBytes = d.BytesPerSample * d.ChannelCount;
  // A file source's position is that of the block being analysed: one without output and one
  // on NI-DAQmx lines (AnalyseNiDaqmxFileSource) count the blocks they analyse from 0; one on
  // a sound card is played, and analysed, behind the blocks queued ahead.
  if (IsFileSource(d) && (OutTypeOf(d) == PLAYBACK || OutTypeOf(d) == NI_DAQMX))
    d.SourcePosition = 0;
  else
    d.SourcePosition = frameBytes > 0 ? -(d.BufferBytes * d.HeaderCount / frameBytes) : 0;
  const int32_t rate = ComputePlaybackRate(gConfig.OutSampleRate[slot],
                                           static_cast<int32_t>(layout.SampleRate));
  d.FileChannels = layout.Channels;
  d.PlayRate = rate;
  d.FileBits = layout.BitsPerSample;
  // No output was opened, so this is not the 0 of a running one. The header fields and the section
  // are set, and an open SourceFile tells success from failure.
  if (headerOnly) return 1;

  switch (OutTypeOf(d)) {
    case SOUND_CARD: {
      WAVEFORMATEXTENSIBLE format = {};
      format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
      format.Format.nChannels = layout.Channels;
      format.Format.nSamplesPerSec = static_cast<DWORD>(rate);
      format.Format.nAvgBytesPerSec = static_cast<DWORD>(layout.BlockAlign) * rate;
      format.Format.nBlockAlign = layout.BlockAlign;
      format.Format.wBitsPerSample = layout.BitsPerSample;
      // The extensible part adds 22 bytes to the 18 of the plain format.
      format.Format.cbSize = 22;
      format.Samples.wValidBitsPerSample = layout.BitsPerSample;
      format.dwChannelMask = 0;
      format.SubFormat = PCM_SUBFORMAT;
      // The plain format is the first part of the extensible one, so with the PCM tag and no extra
      // size the rest is ignored.
      if (gNoWaveFormatExtensible) {
        format.Format.wFormatTag = WAVE_FORMAT_PCM;
        format.Format.cbSize = 0;
      }
      HWAVEOUT handle = nullptr;
      MMRESULT result = waveOutOpen(&handle, gConfig.OutDeviceNumber[slot], &format.Format,
                                    reinterpret_cast<DWORD_PTR>(gMainWindow ? gMainWindow : window),
                                    0, CALLBACK_WINDOW | WAVE_ALLOWSYNC);
      if (result != MMSYSERR_NOERROR) return 1;
      d.Handle = handle;
      // Must be the window given to waveOutOpen, because DropQueuedOutputMessages searches that
      // window's queue.
      gOutputWindow[device] = gMainWindow ? gMainWindow : window;
      gPlaybackRunning = 1;
      return 0;
    }
    case NI_DAQMX: {
      TaskHandle task = nullptr;
      gNiDaqmx.DAQmxCreateTask("", &task);
      d.Handle = task;
      // Shows the error, then clears the task and the handle, so a later close does not touch a
      // task that is gone.
      auto fail = [&](int32_t status, const char* call) {
        ShowDaqmxFailure(window, status, call);
        if (d.Handle) gNiDaqmx.DAQmxClearTask(d.Handle);
        d.Handle = nullptr;
        return 1;
      };
      for (int i = 0; i < d.ChannelCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Dev%d/ao%d", gConfig.OutDeviceNumber[slot], i);
        int32_t status = gNiDaqmx.DAQmxCreateAOVoltageChan(d.Handle, name, "", -10.0, 10.0,
                                                          DAQMX_UNITS_VOLTS, nullptr);
        if (status < 0) return fail(status, " : DAQmxCreateAOVoltageChan");
      }
      // Four blocks counted in samples per channel, at 2 bytes each: 8192 bytes on 2 channels are
      // 2048, so the buffer gets 8192.
      uint64_t perChannel =
          d.ChannelCount > 0 ? NI_TASK_BUFFER_BLOCKS * uint64_t(d.BufferBytes / 2 / d.ChannelCount) : 0;
      int32_t status = gNiDaqmx.DAQmxCfgSampClkTiming(d.Handle, "", rate, DAQMX_EDGE_RISING,
                                                      DAQMX_SAMPLE_MODE_CONTINUOUS, perChannel);
      if (status < 0) return fail(status, " : DAQmxCfgSampClkTiming");
      // Otherwise the driver would repeat old samples from its buffer when a refill comes late.
      status = gNiDaqmx.DAQmxSetWriteRegenMode(d.Handle, DAQMX_REGEN_DO_NOT_ALLOW);
      if (status < 0) return fail(status, " : DAQmxSetWriteRegenMode");
      // Volume and meters belong to the playback output; a file source is put out as read.
      int peak1 = 0, peak2 = 0;
      const bool output = device == PLAYBACK_DEVICE_STATE;
      auto refill = [&](int prefill) {
        RefillNiDaqmxPlayback(window, device, prefill, output ? &peak1 : nullptr,
                              output ? &peak2 : nullptr);
        if (output) DrawPlaybackMeters(peak1, peak2, 0);
      };
      // While this is set, blocks are not analysed and a failed write does not stop monitoring;
      // the failed start reports it instead. It is cleared on each way out of the priming.
      gPrimingOutput = true;
      // The first call reads a block without writing, the second writes it and reads the next. The
      // task needs data in its buffer before it starts, as old samples are not repeated. The third
      // call, after the start, hands over more.
      refill(1);
      refill(0);
      if (!d.Handle) {  // the first write failed and stopped the output
        gPrimingOutput = false;
        return 1;
      }
      status = gNiDaqmx.DAQmxStartTask(d.Handle);
      if (status >= 0) refill(0);
      gPrimingOutput = false;
      if (status < 0) return fail(status, " : DAQmxStartTask (AO)");
      UpdatePlaybackTitle(gPlaylistWindow, device, 0);
      KillTimer(window, PLAYBACK_SERVICE);
      SetTimer(window, PLAYBACK_SERVICE, NI_SERVICE_PERIOD_MS, nullptr);
      gPlaybackRunning = 1;
      return 0;
    }
    case PLAYBACK:
      d.Handle = nullptr;
      // Without a device no buffer comes back to ask for the next block, so a timer is set for it.
      SetTimer(window, ACQUISITION_POLL, 3, nullptr);
      return 0;
    default:
      return 1;
  }
}

// Makes the next block and queues it. 0 also covers an end or an error that was dealt with here;
// another value tells the starter that the output could not be filled.
int RefillPlaybackBuffer(HWND window, uint8_t device, int first, int* peak1, int* peak2,
                         int* peak3, int* peak4) {
  if (device >= DEVICE_STATE_COUNT) return 1;
  DeviceState& d = gDeviceStates[device];
  if (!d.SourceFile || !d.RingStart || d.BufferBytes <= 0) return 1;
  const uint8_t type = OutTypeOf(d);
  // Such outputs are filled by RefillNiDaqmxPlayback. The 0 lets the fill loop of StartPlayback
  // pass for every kind of output.
  if (type == NI_DAQMX) return 0;
  int* peaks[4] = {peak1, peak2, peak3, peak4};
  for (int* p : peaks)
    if (p) *p = 0;

  uint8_t* block = d.NextBufferPos;
  // Each record drains on its own count: the playback output's end is no end of a file input.
  bool draining = d.DrainCount > 0;
  if (draining) {
    // With no output there are no queued buffers to wait for, so the drain is over at once.
    if (IsFileSource(d) && type == PLAYBACK) d.DrainCount = static_cast<uint8_t>(d.HeaderCount);
    // With 2 headers, the last data sets the count to 1, the next call queues silence and makes it
    // 2, and the one after ends here. By then the buffer with the last data has come back.
    if (d.DrainCount >= d.HeaderCount) {
      FinishPlayedFile(window, device);
      return 0;
    }
    ++d.DrainCount;
    // 8-bit samples are unsigned with their middle at 128; the wider ones are signed and silent at
    // 0.
    std::memset(block, d.BytesPerSample == 1 ? 128 : 0, static_cast<size_t>(d.BufferBytes));
  } else {
    uint32_t got = 0;
    // With no output to prime, the first call reads nothing. got stays 0, so for a file input the
    // whole block counts as padding.
    bool read = !(type == PLAYBACK && first);
    if (read) ReadPlaybackData(device, block, static_cast<uint32_t>(d.BufferBytes), &got);
    // A file input without output processes this block next: what the file did not fill is
    // padding, not input.
    if (type == PLAYBACK && IsFileSource(d) && device < PLAYBACK_DEVICE_STATE)
      d.BlockPadBytes = got < static_cast<uint32_t>(d.BufferBytes) ? d.BufferBytes - static_cast<int32_t>(got) : 0;
    if (peak1) ApplyVolume(VOLUME_PATH_SOUND_CARD, d, block, got, peaks);
    // Comes after the volume, so the input record receives the block as it is put out.
    if (device == PLAYBACK_DEVICE_STATE) CopyToLoopback(window, block, d.BufferBytes);
    // Starts the drain when the section is used up or a read brought nothing. A pause also brings
    // nothing but is no end, and neither is the first call that did not read.
    if (d.RemainingBytes <= 0 || (read && got == 0 && !gPauseButtonDown)) d.DrainCount = 1;
    // Once triggered, the rest of the file is not needed, so it is treated as if its data ended
    // here.
    if (gRunTriggered && gFileNameSettings.copyfiles && gWavFolderBatch.CancelAtFirstTrigger &&
        IsFileSource(d) && device < PLAYBACK_DEVICE_STATE)
      d.DrainCount = 1;
  }

  if (type == SOUND_CARD) {
    if (d.HeaderCount <= 0 || d.HeaderIndex < 0 || d.HeaderIndex >= d.HeaderCount) return 1;
    HWAVEOUT handle = static_cast<HWAVEOUT>(d.Handle);
    WAVEHDR* header = HeaderOf(d, d.HeaderIndex);
    if (!handle || !header) return 1;
    // A header has to be released from its last use before its fields change; on the first round
    // it has not been prepared yet.
    if (!first) waveOutUnprepareHeader(handle, header, sizeof(WAVEHDR));
    header->lpData = reinterpret_cast<LPSTR>(block);
    header->dwBufferLength = static_cast<DWORD>(d.BufferBytes);
    // The driver keeps its state in the flags, and waveOutPrepareHeader expects them to be 0.
    header->dwFlags = 0;
    header->dwLoops = 0;
    header->dwBytesRecorded = 0;
    MMRESULT result = waveOutPrepareHeader(handle, header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) result = waveOutWrite(handle, header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
      // During a start the caller reports the error and cleans up. Later there is no such caller,
      // so the run is stopped here and 0 returned.
      if (first) return static_cast<int>(result);
      FailWaveOutput(window, device, result, "waveOutWrite");
      return 0;
    }
    d.HeaderIndex = (d.HeaderIndex + 1) % d.HeaderCount;
  }
  d.NextBufferPos += d.BufferBytes;
  // Wraps as soon as another whole block would not fit, since the driver gets a block as one piece
  // of memory.
  if (d.RingEnd < d.NextBufferPos + d.BufferBytes) d.NextBufferPos = d.RingStart;
  if (d.WarmUpBytes > 0) d.WarmUpBytes -= d.BufferBytes;
  int frameBytes = d.BytesPerSample * d.ChannelCount;
  if (frameBytes > 0) d.SourcePosition += d.BufferBytes / frameBytes;
  return 0;
}

void RefillNiDaqmxPlayback(HWND window, uint8_t device, int prefill, int* peak1, int* peak2) {
  if (device >= DEVICE_STATE_COUNT) return;
  DeviceState& d = gDeviceStates[device];
  // -1 means that no new block was made, and the meters then keep their picture.
  if (peak1) *peak1 = -1;
  if (peak2) *peak2 = -1;
  if (!d.SourceFile || !d.Handle || !d.RingStart || d.BufferBytes <= 0 || d.ChannelCount <= 0)
    return;
  // A file source keeps its ring as read (the analysis reads it) and converts what it writes.
  const bool source = IsNiDaqmxFileSource(device);
  // Where the task reads on in the ring. The playback output uses BlockData for it; a file source
  // can not, because there BlockData is the block under analysis.
  uint8_t*& taskData = source ? gTaskData[device] : d.BlockData;
  int* peaks[4] = {peak1, peak2, nullptr, nullptr};
  auto newBlock = [&](bool zero) {
    uint8_t* block = d.NextBufferPos;
    if (zero) {
      std::memset(block, 0, static_cast<size_t>(d.BufferBytes));
      // Takes the count below 0 to measure the silence behind the data. From 0 with blocks of
      // 4096, the sixth zero block gives -24576, past the limit of -20480, and the next call ends
      // the run.
      d.RemainingBytes -= d.BufferBytes;
    } else {
      uint32_t got = 0;
      ReadPlaybackData(device, block, static_cast<uint32_t>(d.BufferBytes), &got);
      if (peak1) {
        *peak1 = 0;
        if (peak2) *peak2 = 0;
        ApplyVolume(VOLUME_PATH_NI_DAQMX, d, block, got, peaks);
      }
      if (source) ++gUnanalysedBlocks[device];
    }
    if (!source)
      ConvertOutputSamples(reinterpret_cast<int16_t*>(block), d.BufferBytes / 2, d.OutFormat);
  };
  if (prefill) {
    if (source) {
      // Output and analysis both start at the first block and then move on independently.
      taskData = gUnanalysed[device] = d.NextBufferPos;
      gUnanalysedBlocks[device] = 0;
    }
    newBlock(false);
    AdvanceNextBufferPos(d);
    return;
  }
  // The task takes 4 blocks at once, so the last data has been put out only when the task
  // has taken 4 more blocks behind it; a new block is made while less than one waits, and
  // writes may be partial, so 5 zero blocks made behind the data guarantee that.
  if (d.RemainingBytes < -(NI_TASK_BUFFER_BLOCKS + 1) * static_cast<int64_t>(d.BufferBytes)) {
    if (source)
      FinishNiDaqmxFileSource(window, device);
    else
      StopPlayback(window, device);
    return;
  }
  // Offers at most one block and not beyond the end of the ring. In a ring of 3072 frames, a write
  // position of 2748 leaves 324, and the rest follows from the start at a later call.
  int32_t frames = d.BufferBytes / 2 / d.ChannelCount;
  int32_t toEnd = static_cast<int32_t>((d.RingEnd - taskData) / 2 / d.ChannelCount);
  if (toEnd < frames) frames = toEnd;
  const int16_t* words = reinterpret_cast<const int16_t*>(taskData);
  std::vector<int16_t> converted;
  if (source && d.OutFormat != 0) {
    converted.assign(words, words + static_cast<size_t>(frames) * d.ChannelCount);
    ConvertOutputSamples(converted.data(), static_cast<int>(converted.size()), d.OutFormat);
    words = converted.data();
  }
  int32_t written = 0;
  // With a timeout of 0 the driver takes what fits and returns at once, so fewer frames than
  // offered may be written.
  int32_t status = gNiDaqmx.DAQmxWriteBinaryI16(d.Handle, frames, 0, 0.0,
                                               DAQMX_GROUP_BY_SCAN_NUMBER, words, &written,
                                               nullptr);
  if (status < 0 && written <= 0) {
    // A full buffer is the normal state between refills and no error. The position stays, and the
    // same data is offered again next time.
    if (status == DAQMX_ERROR_NO_ROOM_IN_BUFFER) {
      if (source) AnalyseNiDaqmxFileSource(window, device);
      return;
    }
    if (source) {
      // While priming, the failed start of the device ends the run.
      CloseNiDaqmxOutput(window, device);
      if (!gPrimingOutput) StopMonitoringSafely(window, 0);
    } else {
      StopPlayback(window, device);
    }
    char text[NIDAQMX_TEXT_SIZE + 64] = "NI-DAQmx Error Message : ";
    GetNiDaqmxErrorText(status, text + std::strlen(text), NIDAQMX_TEXT_SIZE);
    std::strcat(text, "#1");
    char caption[128];
    LoadPlaybackString(IDS_NIDAQMX_ERROR, "NIDAQmx error", caption, 64);
    std::strcat(caption, " DAQmxWriteBinaryI16");
    // Shown after the output was closed, so the messages a box lets through find no task left to
    // write to.
    ShowPlaybackMessage(window, text, caption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (written > 0) {
    taskData += static_cast<int64_t>(written) * d.ChannelCount * 2;
    if (taskData >= d.RingEnd) taskData = d.RingStart;
    // Bytes made but not yet taken by the task. In a ring of 12288, next 4096 and task 8192 give
    // -4096, so 8192. A block is added only below one block, which keeps the amount under two;
    // equal positions therefore mean empty, not full.
    int64_t queued = d.NextBufferPos - taskData;
    if (queued < 0) queued += d.RingBytes;
    if (queued < d.BufferBytes) {
      uint8_t* block = d.NextBufferPos;
      newBlock(d.RemainingBytes < 1);
      if (device == PLAYBACK_DEVICE_STATE) CopyToLoopback(window, block, d.BufferBytes);
      AdvanceNextBufferPos(d);
    }
  }
  if (source) AnalyseNiDaqmxFileSource(window, device);
}

// The buttons, the pending delay, the meters and the title are reset even when no file is open;
// the output and monitoring are dealt with only if one is.
void StopPlayback(HWND mainWindow, uint8_t device) {
  if (device >= DEVICE_STATE_COUNT) return;
  DeviceState& d = gDeviceStates[device];
  if (gConfig.AutoTransferWait) PokeAnalysisProgram(mainWindow, "**", "acqplay");
  ClearPlayingState(mainWindow);
  gPlaylist.DelayPending = 0;
  KillTimer(mainWindow, PLAYLIST_DELAY);
  EnterCriticalSection(&gProcessingLock);
  // The clear flag also drops the held peaks, so no old mark stays in the meters.
  DrawPlaybackMeters(0, 0, 1);
  UpdatePlaybackTitle(gPlaylistWindow, 0, 1);
  LeaveCriticalSection(&gProcessingLock);
  if (!d.SourceFile) return;
  ClosePlaybackOutput(mainWindow, device);
  if (IsPlaybackInputUsed()) StopMonitoringSafely(mainWindow, 0);
}

// Returns 1 when the file plays and 0 when it was refused or failed. The order matters: check the
// format, restart monitoring, set the sizes, allocate the ring, open the output and then fill it.
int StartPlayback(HWND mainWindow, double startSeconds, double endSeconds) {
  UpdatePlaylistGate();
  if (gPlaylistSettings.AutoLaunch) ShowPlaybackVolumeWindow(mainWindow);
  DeviceState& d = gDeviceStates[PLAYBACK_DEVICE_STATE];
  d.DrainCount = 0;
  // An open file means that this record is in use, and opening another would lose its handle.
  if (d.SourceFile) return FailStart(mainWindow);

  d.ConfigSlot = 10;
  int32_t rate = 0, bytesPerSample = 0, channels = 0;
  WavFileLayout layout;
  // Asked first to give the precise reason; other faults of the file get the general message
  // below.
  if (ReadWavLayout(gPlayFilePath, &layout) == WAV_WALK_NOT_PCM) {
    char text[2048 + 160];
    std::snprintf(text, sizeof text, "%s%s", gPlayFilePath, DescribeWavWalkRefusal(WAV_WALK_NOT_PCM));
    return RefuseStart(mainWindow, text);
  }
  if (!ReadWavFormatInfo(gPlayFilePath, &rate, &bytesPerSample, &channels, nullptr) ||
      rate <= 0 || bytesPerSample <= 0 || bytesPerSample > PLAYBACK_MAX_BYTES_PER_SAMPLE ||
      channels <= 0 || channels > PLAYBACK_MAX_CHANNELS)
    return RefuseStart(mainWindow, "The specified .wav file can not be read!");
  const uint8_t outType = gConfig.OutType[10];
  if (outType != SOUND_CARD && bytesPerSample == 1)
    return RefuseStart(mainWindow,
                       "8 bit files cannot be played. This problem can be solved by converting "
                       "the file into the 16 bit format.");
  d.BytesPerSample = static_cast<uint8_t>(bytesPerSample);
  const int32_t playRate = ComputePlaybackRate(gConfig.OutSampleRate[10], rate);
  d.PlayRate = playRate;
  gConfig.SampleRate[10] = playRate;
  if (IsPlaybackInputUsed()) {
    // Monitoring restarts before BufferBytes is taken over from the PLAYBACK input record, so the
    // size belongs to the run that receives the blocks.
    if (gMonitoring) StopMonitoring(mainWindow, 0);
    StartMonitoring(mainWindow);
  }
  if (outType != SOUND_CARD && bytesPerSample >= 3)
    return RefuseStart(mainWindow,
                       "24 bit and 32 bit .wav files cannot be played through the selected "
                       "output device! Convert the file to 16 bit.");

  d.ChannelCount = channels;
  d.BufferBytes = ComputePlaybackBufferBytes(channels, playRate, bytesPerSample);
  int loop = FindPlaybackInputRecord();
  // With equal sizes one output block fills exactly one input block, which the sample count in
  // CopyToLoopback relies on.
  if (loop >= 0 && gDeviceStates[loop].BufferBytes > 0) d.BufferBytes = gDeviceStates[loop].BufferBytes;
  if (d.BufferBytes <= 0) return RefuseStart(mainWindow, "The specified .wav file can not be read!");
  d.DeviceType = WAV_FILE;
  // One block more than there are headers, so the block being filled is not one that is still
  // queued.
  d.RingBytes = 3 * d.BufferBytes;
  d.OutFormat = gConfig.OutFormat[10];
  d.DeviceId = gConfig.OutDeviceNumber[10];
  d.Differential = gConfig.Differential[10];
  d.HeaderCount = 2;
  gPlaylist.IndividualActive = channels >= 2 && gPlaylistSettings.Individual;
  ShowVolumeRows(static_cast<HWND>(gPlaylist.VolumeWindow), channels - 1);
  UpdatePlaybackTitle(gPlaylistWindow, PLAYBACK_DEVICE_STATE, 0);
  gPlayButtonDown = 1;
  gMainButtons[PLAY_BUTTON - 1].Down = 1;
  gUiHooks.DrawMainButton(mainWindow, PLAY_BUTTON);
  TriggerSourceEntry(PLAY_TRIGGER_ENTRY) = 1;
  gButton3Down = 1;
  gUiHooks.DrawMainButton(mainWindow, BUTTON_3);
  WritePlaybackLogLines(1);
  ResetPlaybackPeakHold();
  if (gLoopButtonDown) gLoopPlaying = 1;
  MarkTouchPanelEntryByPath(gPlayFilePath);

  // Needs the sizes set above and has to precede the opening, which for NI-DAQmx already reads
  // blocks into the ring.
  if (AllocateDeviceBuffers(mainWindow, PLAYBACK_DEVICE_STATE) != 0) {
    char text[256];
    LoadPlaybackString(IDS_OUT_OF_MEMORY, "Out of memory", text, sizeof text);
    ShowPlaybackMessage(mainWindow, text, MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
    return FailStart(mainWindow);
  }
  // Undoes what the opening got done: the output first, while its headers and handle are valid,
  // then the file. gPlaybackRunning is cleared because a successful open followed by a failed fill
  // has set it.
  auto failOpen = [&](int error) {
    // Inside an unattended start it reports the error instead of its box.
    if (UnattendedStartAlert() || !IsAnyBlockRoadActive()) ShowSoundcardError(mainWindow, static_cast<MMRESULT>(error));
    if (d.Handle && outType == SOUND_CARD) CloseWaveOutput(PLAYBACK_DEVICE_STATE);
    else if (d.Handle && outType == NI_DAQMX) CloseNiDaqmxOutput(mainWindow, PLAYBACK_DEVICE_STATE);
    CloseSourceFile(d);
    gPlaybackRunning = 0;
    return FailStart(mainWindow);
  };
  int error = OpenPlaybackFile(mainWindow, PLAYBACK_DEVICE_STATE, startSeconds, endSeconds, 0);
  if (error != 0) return failOpen(error);
  d.HeaderIndex = 0;
  int peak1 = 0, peak2 = 0;
  // Queues both buffers before returning, so one is waiting while the other plays. If the second
  // fails, failOpen takes back the first.
  for (int i = 0; i < d.HeaderCount; ++i) {
    error = RefillPlaybackBuffer(mainWindow, PLAYBACK_DEVICE_STATE, 1, &peak1, &peak2, nullptr,
                                 nullptr);
    if (error != 0) return failOpen(error);
  }
  return 1;
}
