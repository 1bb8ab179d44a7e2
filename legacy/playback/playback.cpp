/*
 * Starts, stops and displays the playback that runs through the device record PLAYBACK_DEVICE. A
 * start checks the WAV header, sizes and allocates the buffers, opens the file and the output, and
 * queues all headers before gPlaying becomes 1. SourceFile and Handle of the record together tell
 * whether the output is in use, so the failure and stop paths must leave both empty or the next
 * start is refused. StartPlaybackQuietly does the work; StartPlayback adds the message boxes. Each
 * refusal brings the Play button up again.
 */
#include "legacy/playback/playback.h"

#include <mmsystem.h>

#include "legacy/common/program_windows.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/input_devices.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/timer_ids.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/engine/wav_format.h"
#include "legacy/engine/wav_source.h"
#include "legacy/playback/playback_sizes.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "resources/ines/resource.h"

namespace {

constexpr int PLAY_BUTTON = 14;
constexpr int TRIGGER3_BUTTON = 13;
constexpr int TRIGGER_SET_BY_PLAY = 21;  // "button3 (set by play)"
constexpr int METER_SLOTS = 10;
constexpr char UNREADABLE[] = "The specified .wav file can not be read!";
constexpr char EIGHT_BIT[] =
    "8 bit files cannot be played. This problem can be solved by converting the file into the 16 bit format.";

void NoButton(HWND, int, int) {}
void NoMenu(HWND) {}

// What the last refusal was, for the box of StartPlayback.
bool gOutOfMemory;
// Kept beside the refusal text because ShowSoundcardError takes the code. Like gOutOfMemory it is
// reset at the start of each attempt, so an old failure cannot pick the wrong box.
MMRESULT gSoundcardError;

// The peak mark of one meter and the second in which it was reached.
struct HeldPeak {
  int16_t Value;
  int64_t Time;
};
HeldPeak gHeldPeaks[METER_SLOTS];

void AppendPlaybackLogLine(const char* path) {
  const std::string line = FormatPlaybackLogLine(gRoadHooks.LocalNow(), path);
  // OPEN_ALWAYS makes the log on first use and keeps its content later; the write then starts at
  // the end.
  HANDLE file = CreateFileA(gPlaybackLogPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;  // not reported
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// Undoes a start that failed after the buffers were allocated, whether or not the output was
// opened. The buffers themselves are not freed here.
void CloseFailedPlayback(HWND window) {
  DeviceState& record = gDevices[PLAYBACK_DEVICE];
  HWAVEOUT output = static_cast<HWAVEOUT>(record.Handle);
  if (output) {
    // The reset must come first: it hands queued buffers back, and a buffer still queued can be
    // neither unprepared nor left behind when the output is closed.
    waveOutReset(output);
    for (int i = 0; i < record.HeaderCount; ++i)
      if (record.Headers[i]) waveOutUnprepareHeader(output, static_cast<WAVEHDR*>(record.Headers[i]), sizeof(WAVEHDR));
    waveOutClose(output);
    record.Handle = nullptr;
  }
  CloseWavSource(record);
  record.SourceFile = nullptr;
  ReleasePlayButton(window);
}

}  // namespace

PlaybackNotices gPlaybackNotices = {NoButton, NoMenu};

// Returns 1 when playing and 0 otherwise. The checks that need no resources come first, so up to
// the buffer allocation a refusal has nothing to undo. An empty refusal with a result of 0 is a
// silent failure.
int StartPlaybackQuietly(HWND window, std::string* refusal) {
  refusal->clear();
  gOutOfMemory = false;
  gSoundcardError = MMSYSERR_NOERROR;
  DeviceState& record = gDevices[PLAYBACK_DEVICE];
  if (IsPlaybackOutputBusy()) {
    // The file that plays goes on.
    ReleasePlayButton(window);
    return 0;
  }
  record.EndBlocks = 0;
  record.ConfigSlot = PLAYBACK_SLOT;
  int32_t rate = 0, bytesPerSample = 0, channels = 0;
  if (!ReadWavFormatInfo(gPlayFilePath, &rate, &bytesPerSample, &channels)) {
    *refusal = UNREADABLE;
    ReleasePlayButton(window);
    return 0;
  }
  // 8-bit samples (1 byte each) are accepted only for an output of type SOUND_CARD.
  if (gConfig.OutType[PLAYBACK_SLOT] != SOUND_CARD && bytesPerSample == 1) {
    *refusal = EIGHT_BIT;
    ReleasePlayButton(window);
    return 0;
  }
  record.BytesPerSample = static_cast<uint8_t>(bytesPerSample);
  // The chosen rate replaces the header's from here on, and the buffer sizes are computed from it.
  rate = ChoosePlaybackRate(gConfig.OutSampleRate[PLAYBACK_SLOT], rate);
  gConfig.SampleRate[PLAYBACK_SLOT] = rate;
  const PlaybackSizes sizes = ComputePlaybackSizes(channels, rate, bytesPerSample);
  record.BufferBytes = sizes.BufferBytes;
  record.RingBytes = sizes.RingBytes;
  record.DeviceType = WAV_FILE;
  record.OutFormat = gConfig.OutFormat[PLAYBACK_SLOT];
  record.DeviceId = gConfig.DeviceNumber[PLAYBACK_SLOT];
  record.Differential = gConfig.Differential[PLAYBACK_SLOT];
  record.HeaderCount = 2;
  record.ChannelCount = channels;
  // A non-zero result means failure here.
  if (AllocateDeviceBuffers(window, PLAYBACK_DEVICE)) {
    char text[128] = "Out of memory";
    LoadStringA(gInstance, IDS_OUT_OF_MEMORY, text, sizeof text);
    *refusal = text;
    gOutOfMemory = true;
    ReleasePlayButton(window);
    return 0;
  }
  if (OpenPlaybackFile(window, PLAYBACK_DEVICE) != 0) {
    // An output that cannot be opened is not reported.
    CloseFailedPlayback(window);
    return 0;
  }
  record.HeaderIndex = 0;
  int peak = 0;
  // Both buffers are queued before the start counts as done, so that one can play while the other
  // is filled. An error at the second one closes the output, which drops the first as well.
  for (int i = 0; i < record.HeaderCount; ++i) {
    const int error = RefillPlaybackBuffer(window, PLAYBACK_DEVICE, 1, &peak);
    if (error != 0) {
      char text[MAXERRORLENGTH] = "";
      waveOutGetErrorTextA(static_cast<MMRESULT>(error), text, sizeof text);
      *refusal = std::string("Soundcard error: ") + text;
      gSoundcardError = static_cast<MMRESULT>(error);
      CloseFailedPlayback(window);
      return 0;
    }
  }
  DrawLevelMeter(gPlaylistWindow, 104, 8, 8, peak, 0);
  gPlaying = 1;
  gPlaybackNotices.ShowMainButton(window, PLAY_BUTTON, 1);
  TriggerSourceEntry(TRIGGER_SET_BY_PLAY) = 1;
  gPlaybackNotices.ShowMainButton(window, TRIGGER3_BUTTON, 1);
  AppendPlaybackLogLine(gPlayFilePath);
  // Comes after the meter was drawn, so the peak held from that first draw does not carry into the
  // run.
  ResetPlaybackPeakHold();
  return 1;
}

// The two flags are tested before the general warning because those failures also bring a refusal
// text. An empty text means that no box is shown.
int StartPlayback(HWND window) {
  std::string refusal;
  const int started = StartPlaybackQuietly(window, &refusal);
  if (started || refusal.empty()) return started;
  if (gOutOfMemory)
    MessageBoxA(window, refusal.c_str(), MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
  else if (gSoundcardError)
    ShowSoundcardError(window, gSoundcardError);
  else
    MessageBoxA(window, refusal.c_str(), ERROR_CAPTION, MB_OK | MB_ICONWARNING);
  return started;
}

bool IsPlaybackOutputBusy() {
  const DeviceState& record = gDevices[PLAYBACK_DEVICE];
  return record.SourceFile != nullptr || record.Handle != nullptr;
}

void StopPlayback(HWND window) {
  // With an idle output nothing is done at all, so a pending playlist delay keeps running.
  if (!IsPlaybackOutputBusy()) return;
  CloseInputDevice(window, PLAYBACK_DEVICE);
  gDevices[PLAYBACK_DEVICE].SourceFile = nullptr;
  ReleasePlayButton(window);
  gPlaylist.DelayPending = 0;
  // Without this the timer could still fire for a delay that the stop has just cancelled.
  KillTimer(gMainWindow, PLAYLIST_DELAY_TIMER);
}

void ReleasePlayButton(HWND window) {
  gPlaying = 0;
  gPlaybackNotices.ShowMainButton(window, PLAY_BUTTON, 0);
}

void EndPlayback(HWND window) {
  gPlaylist.DelayPending = 0;
  ReleasePlayButton(window);
}

// Clears slots 8 and 9 only. Their times can stay, since the next value above 0 sets a new one.
void ResetPlaybackPeakHold() {
  gHeldPeaks[8].Value = 0;
  gHeldPeaks[9].Value = 0;
}

// Draws a frame and 101 upright lines, one per percent, for a value on the 16-bit scale. The peak
// hold lives in the slot, so two meters with the same slot share it. Each GDI object made here
// must be deleted and the context released, or repeated drawing uses up the handles.
void DrawLevelMeter(HWND window, int x, int y, int slot, int value, int clear) {
  if (!window || slot < 0 || slot >= METER_SLOTS) return;
  HDC context = GetDC(window);
  if (!context) return;
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(context, white);
  MoveToEx(context, x - 2, y + 19, nullptr);
  LineTo(context, x + 102, y + 19);
  LineTo(context, x + 102, y - 2);
  SelectObject(context, grey);
  LineTo(context, x - 2, y - 2);
  LineTo(context, x - 2, y + 19);
  HeldPeak& held = gHeldPeaks[slot];
  const int64_t now = gRoadHooks.NowSeconds();
  // Clearing comes before the comparison, so the value of this call can already set the new peak.
  if (clear) held = HeldPeak{};
  if (value > held.Value) {
    // The absolute value of -32768 is 32768, one more than int16_t holds, so it is cut to 32767.
    held.Value = static_cast<int16_t>(value > 32767 ? 32767 : value);
    held.Time = now;
  }
  // Counted in whole seconds: a peak reached in second 10 still shows in second 11 and is gone in
  // second 12.
  if (held.Time + 1 < now) held.Value = 0;
  const int level = static_cast<int>(value / 32768.0 * 100);
  const int hold = static_cast<int>(held.Value / 32768.0 * 100);
  for (int i = 0; i <= 100; ++i) {
    COLORREF colour = RGB(192, 192, 192);
    // The hold mark is two lines wide. Colours go by position, not by value: dark green below 40,
    // bright green below 80, yellow from there on.
    if (i < level || i == hold || i == hold - 1)
      colour = i < 40 ? RGB(0, 128, 0) : i < 80 ? RGB(0, 200, 0) : RGB(255, 255, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    SelectObject(context, pen);
    MoveToEx(context, x + i, y, nullptr);
    LineTo(context, x + i, y + 19);
    // The pen must leave the context before it is deleted, as GDI does not delete a selected one
    // properly.
    SelectObject(context, old);
    DeleteObject(pen);
  }
  SelectObject(context, old);
  DeleteObject(white);
  DeleteObject(grey);
  ReleaseDC(window, context);
}
