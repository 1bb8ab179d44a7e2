#include "engine/trigger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/paths.h"
#include "engine/block_processing.h"
#include "engine/call_flags.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/file_numbers.h"
#include "engine/log_file.h"
#include "engine/platform_hooks.h"
#include "engine/playback_flags.h"
#include "engine/recording_io.h"
#include "engine/recording_tools.h"
#include "engine/strip_readouts.h"
#include "settings/trigger_flags.h"
#include "engine/wav_recording.h"
#include "settings/field_records.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

uint8_t gJoystickPresent;
int32_t gTriggeringDisabled;
int32_t gPromptChannel = -1;
int32_t gDiskErrorCount;

namespace {

constexpr char ENGINE_CAPTION[] = "Quorvel TOLVANE";
constexpr char OPEN_FAILED_TEXT[] = "Unable to create .wav file!";
constexpr char WRITE_FAILED_TEXT[] = "An error occurred while writing data onto disk. Disk full?";
constexpr char FOLDER_MADE_AGAIN_ALERT[] = "FOLDER";
constexpr char FOLDER_MADE_AGAIN_WORD[] = " Recordings_folder_made_again";
constexpr char STATUS_TRIGGERED[] = "TRG  ";
constexpr char STATUS_GATE_CLOSED[] = "! ";
constexpr char STATUS_WIND_RAIN[] = "w ";
constexpr char STATUS_IDLE[] = "              ";    // 14 blanks
constexpr char CAPTION_NO_RECORDING[] = "             ";  // 13 blanks
constexpr int CAPTION_MIN_LENGTH = 30;
constexpr uint32_t MESSAGE_BOX_OK = 0;
constexpr int32_t CONTROL_OUTPUT_FOLLOWS_TRIGGER = 2;

// Source indexes read as they stand: channel levels, the buttons and the play button, the
// permanent and timer sources and the time programs.
bool IgnoresToggleAndInvert(int e) {
  return e <= 7 || (e >= 18 && e <= 21) || (e >= 23 && e <= 33);
}

// Digital inputs and the joystick are the sources that may be inverted.
bool IsInvertible(int e) { return (e >= 34 && e <= 41) || (e >= 57 && e <= 64); }

int32_t LowByte(int32_t value) { return value & 0xff; }

void AppendStatus(char* status, const char* text) {
  size_t used = std::strlen(status);
  std::snprintf(status + used, TRIGGER_STATUS_TEXT_SIZE - used, "%s", text);
}

bool IsPlaybackFilePlaying() { return gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile != nullptr; }

// Triggers are held back until the device has counted as many frames as a block has bytes of
// one channel. The rule was the block's bytes of all channels: a device of n channels then held
// every trigger back n times as long (an 8-channel file at 192 kHz lost its calls of the first
// 2.7 s). Divided by the channel count, one channel waits exactly as long as before and every
// other count as long as one channel does.
bool IsDeviceWarmingUp(const DeviceState& d) {
  const int64_t channels = d.ChannelCount > 0 ? d.ChannelCount : 1;
  const int64_t frames = d.BufferBytes > 0 ? d.BufferBytes / channels : 0;
  return d.SampleCount < static_cast<uint64_t>(frames);
}

// Waiting for the dXML record needs its record window, where the record is entered and
// saved; without one nothing would ever end the wait.
bool AsksForDxmlWait() {
  const uint32_t flags = static_cast<uint32_t>(gDxmlFlags);
  return (flags & DxmlFlags::ENABLED) && (flags & DxmlFlags::WAIT_FOR_INPUT) && gDxml.RecordWindow != nullptr;
}

bool WaitsForDxmlRecord() { return AsksForDxmlWait() && gDxmlPromptPending; }

void PlayStartStopSound(int channel, int slot) {
  if (gMonitorSettings.Channel[channel].SayStartStop) gPlatformHooks.PlayVoiceSound(slot, 0);
}

// A failed open after the base directory moved to the default data folder: the status
// window shows it and the channel's LOG says so.
void ReportBaseDirectorySwitch(void* window, int channel) {
  if (!gStatusEnabled) {
    gStatusEnabled = 1;
    gPlatformHooks.ShowStatusWindow(window);
  }
  gPlatformHooks.AddStatusAlert("HDD");
  WriteBaseDirectorySwitchedLines(channel);
  gPlatformHooks.OpenChannelLogFile(channel);
}

// The channel's recordings folder was removed while monitoring and has been made again: the
// status window and the channel's LOG (in the new folder) say so, once for each removal.
void ReportRemadeRecordingsFolder(int channel) {
  gPlatformHooks.AddStatusAlert(FOLDER_MADE_AGAIN_ALERT);
  WriteLogEvent(channel, FOLDER_MADE_AGAIN_WORD);
}

// OpenWavFile with the fall-back to the default data folder. 1 when a file is open. A missing
// folder below the base directory is made again first: the drive is there and has room.
int OpenWithFallback(void* window, int channel) {
  if (OpenWavFile(channel)) return 1;
  if (MakeMissingFoldersBelow(gConfig.BaseDirectory, gChannelStates[channel].FilePath)) {
    ReportRemadeRecordingsFolder(channel);
    if (OpenWavFile(channel)) return 1;
  }
  if (gPlatformHooks.SwitchBaseDirectoryToDefault(window)) {
    gDiskErrorCount += 1;
    int opened = OpenWavFile(channel);
    ReportBaseDirectorySwitch(window, channel);
    return opened;
  }
  if (gStatusEnabled) gPlatformHooks.AddStatusAlert("HDD");
  if (gDiskErrorCount == 0) QueueMessageBox(OPEN_FAILED_TEXT, ENGINE_CAPTION, MESSAGE_BOX_OK);
  // Also keeps the write-failure box of later writes from appearing.
  gDiskErrorCount += 10;
  return 0;
}

uint8_t* RingAddress(const DeviceState& d, int64_t offset) { return d.RingStart + WrapRingOffset(d, offset); }

// The pre-trigger and the newly processed data of the block go into the file just opened;
// the blocks after it are appended by the block writer.
void WriteFirstData(int channel, const DeviceState& d, int32_t blockSteps) {
  const uint8_t* writeStart = d.BlockData;
  const int e = ResolveTriggerSourceIndex(channel, gConfig.TriggerSource[channel]);
  if (e >= SOURCE_INDEX_MARKER_FIRST && e < SOURCE_INDEX_MARKER_FIRST + CHANNEL_COUNT &&
      gBlockFirstMark[e - SOURCE_INDEX_MARKER_FIRST])
    writeStart = gBlockFirstMark[e - SOURCE_INDEX_MARKER_FIRST];
  const int64_t blockOffset = d.BlockData - d.RingStart;
  int64_t current = static_cast<int64_t>(d.StepBytes) * blockSteps;
  // The last block of a file holds silence behind the file's end: it is not the source's.
  if (d.BlockPadBytes > 0) {
    current = std::min(current, BlockInputBytes(d));
    const int64_t markAt = RingDistance(d, d.BlockData, writeStart);
    if (markAt < d.BufferBytes) current = std::max(current, markAt);
  }
  const uint8_t* end = RingAddress(d, blockOffset + current);
  if (WriteRecordingStart(channel, writeStart, end)) return;
  gDiskErrorCount += 1;
  if (gDiskErrorCount < 2) QueueMessageBox(WRITE_FAILED_TEXT, ENGINE_CAPTION, MESSAGE_BOX_OK);
}

void OpenTriggeredRecording(void* window, uint8_t device, int channel, int32_t blockSteps) {
  ChannelState& cs = gChannelStates[channel];
  const DeviceState& d = gDeviceStates[device];
  if (gFileNameSettings.track) gConfig.FileNumber[channel] += 1;
  cs.RecordingOpen = 1;
  const bool dxmlWait = AsksForDxmlWait();
  if (dxmlWait) {
    gDxmlPromptPending = 1;
    gDisplayFrozen = 1;
  }
  if (!OpenWithFallback(window, channel)) {
    // A file that could not be created is never treated as open: no writes, no close, and
    // the track number and the dXML wait are taken back, so the next trigger tries afresh.
    cs.RecordingOpen = 0;
    cs.HoldCountdown = 0;
    if (gFileNameSettings.track) gConfig.FileNumber[channel] -= 1;
    if (dxmlWait) {
      gDxmlPromptPending = 0;
      gDisplayFrozen = 0;
    }
    return;
  }
  PlayStartStopSound(channel, VOICE_SOUND_START);
  WriteFirstData(channel, d, blockSteps);
  if (gFileNameSettings.closefiles && cs.RecordingOpen) WriteWavHeaderAndClose(channel);
}

bool IsRecordingTooShort(int channel) {
  const ChannelState& cs = gChannelStates[channel];
  if (gConfig.MinDuration[channel] > 0 && cs.SamplesWritten < cs.MinFileSamples) return true;
  return cs.MinSyllableSamples > 0 && cs.MaxHitSamples < cs.MinSyllableSamples;
}

void CloseExpiredRecording(int channel) {
  ChannelState& cs = gChannelStates[channel];
  const int32_t written = cs.SamplesWritten;
  cs.RecordingOpen = 0;
  // Keep or reject first: a rejected recording is only deleted, so that nothing a close sets
  // off (file-name prompt, transfer, echo playback, dXML record) sees a file about to go.
  if (gConfig.Increment[channel] && written != 0 && IsRecordingTooShort(channel)) {
    DiscardWavFile(channel);
    PlayStartStopSound(channel, VOICE_SOUND_STOP);
    if (gFileNameSettings.track) gConfig.FileNumber[channel] -= 1;
    RemoveRecordingFromTrackLog(cs.FilePath);
    SaveFileNumber(channel);
  } else {
    CloseWavFile(channel, 1);
    PlayStartStopSound(channel, VOICE_SOUND_STOP);
    if (!gConfig.Increment[channel]) {
      // An empty recording was removed by the close, which also took its track number back.
      if (written != 0) {
        if (gFileNameSettings.track) gConfig.FileNumber[channel] -= 1;
        SaveFileNumber(channel);
        LogRecordingDuration(channel, 1);
      }
    } else if (written != 0) {
      LogRecordingDuration(channel, 1);
    }
  }
  cs.HitSamples = 0;
  cs.MaxHitSamples = 0;
  ClearRecordingCaption(channel);
}

void PlayPendingOverloadSound(int channel) {
  if (!gOverloadSoundPending || !gMonitorSettings.Channel[channel].SayOverload) return;
  if (gPlatformHooks.PlayVoiceSound(VOICE_SOUND_OVERLOAD, 1)) gOverloadSoundPending = 0;
}

// The hold counts down by the frames the block brought. A file input counts its own frames
// (every channel of the file in a frame), so its hold is as long for any channel count; by the
// samples of the heard channels alone, a file of three channels heard on one would run out
// three times too fast. Other devices count the samples of their assigned channels.
void CountDownHold(int channel, const DeviceState& d, int32_t blockSteps) {
  ChannelState& cs = gChannelStates[channel];
  if (cs.HoldCountdown > 0) {
    const int64_t bytes = d.BytesPerSample > 0 ? d.BytesPerSample : 1;
    const int64_t assigned = d.AssignedCount > 0 ? d.AssignedCount : 1;
    const int64_t perFrame = IsFileSource(d.DeviceType) && d.ChannelCount > 0 ? bytes * d.ChannelCount : bytes * assigned;
    const int64_t frames = static_cast<int64_t>(d.StepBytes) * blockSteps / perFrame;
    cs.HoldCountdown = static_cast<int32_t>(cs.HoldCountdown > frames ? cs.HoldCountdown - frames : 0);
  } else if (cs.RecordingOpen) {
    CloseExpiredRecording(channel);
  }
}

}  // namespace

int32_t ReadChannelTriggerState(int channel) {
  ChannelState& cs = gChannelStates[channel];
  const int e = ResolveTriggerSourceIndex(channel, gConfig.TriggerSource[channel]);
  int32_t state = 0;
  if (e == 22) {
    state = LowByte(ChannelButtonEntry(channel));
  } else if (e >= 0 && e < TRIGGER_INDEX_COUNT) {
    if (IgnoresToggleAndInvert(e)) {
      state = LowByte(TriggerSourceEntry(e));
    } else {
      state = LowByte(gConfig.Toggle[channel] && e >= 9 ? TriggerToggleEntry(e) : TriggerSourceEntry(e));
      if (gConfig.Invert[channel] && IsInvertible(e)) state = !state;
    }
  }
  if (gDigitalInputPerChannel && channel < CHANNEL_COUNT && LowByte(TriggerSourceEntry(SOURCE_INDEX_DIO_FIRST + channel)))
    state = 1;
  if (cs.ManualTrigger) {
    state = 1;
    cs.ManualTrigger = 0;
  }
  return state ? 1 : 0;
}

int IsTriggerGateOpen(int32_t source, int32_t invert) {
  if (source <= 0 || source > TRIGGER_INDEX_COUNT) return 1;
  const bool on = LowByte(TriggerSourceEntry(source - 1)) != 0;
  return (invert ? !on : on) ? 1 : 0;
}

void FormatRecordingCaption(int channel, char* text, size_t size) {
  const ChannelState& cs = gChannelStates[channel];
  if (cs.HoldCountdown <= 0) {
    std::snprintf(text, size, "%s", CAPTION_NO_RECORDING);
    return;
  }
  const uint8_t slot = gConfig.DeviceSlot[channel];
  double rate = slot < SLOT_COUNT ? gConfig.SampleRate[slot] : 0;
  if (gMultichannelFile) rate *= gDeviceStates[cs.DeviceIndex % DEVICE_STATE_COUNT].AssignedCount;
  const double seconds = rate > 0 ? cs.SamplesWritten / rate : 0.0;
  int length = std::snprintf(text, size, "%s (%.1f s)      ", cs.FilePath + GetFileNameOffset(cs.FilePath), seconds);
  while (length >= 0 && length < CAPTION_MIN_LENGTH && static_cast<size_t>(length) + 1 < size) {
    text[length++] = ' ';
    text[length] = '\0';
  }
}

void DecideChannelTrigger(void* window, uint8_t device, int channel, int32_t blockSteps, char* text) {
  if (device >= DEVICE_STATE_COUNT || channel < 0 || channel >= CHANNEL_COUNT) return;
  ChannelState& cs = gChannelStates[channel];
  const DeviceState& d = gDeviceStates[device];
  int32_t state = ReadChannelTriggerState(channel);

  if (blockSteps != 0) {
    char status[TRIGGER_STATUS_TEXT_SIZE] = "";
    const TriggerLogicSettings& logic = gTriggerLogicSettings;
    const bool gate1 = IsTriggerGateOpen(logic.triggerand, logic.triggerandnot);
    const bool gate2 = IsTriggerGateOpen(logic.triggerand2, logic.triggerandnot2);
    if (!gate1 || !gate2) AppendStatus(status, STATUS_GATE_CLOSED);
    if (cs.WindRainBlock != 0) std::snprintf(status, sizeof status, "%s", STATUS_WIND_RAIN);

    if (gTriggeringDisabled) state = 0;
    if (gFilePromptOpen && gPromptChannel == channel) state = 0;
    if (gPlayModeSettings.DisableTrigger && gPlayButtonDown) state = 0;
    if (IsPlaybackFilePlaying() && gDailyAlarm.TestSignal_direct) state = 1;
    if (IsDeviceWarmingUp(d)) state = 0;
    if (WaitsForDxmlRecord()) state = 0;

    if (state) {
      gTriggerSeen = 1;
      gRunTriggered = 1;
      AppendStatus(status, STATUS_TRIGGERED);
      if (cs.Armed && gate1 && gate2 && cs.WindRainBlock == 0) {
        cs.HoldCountdown = cs.HoldReload;
        if (!cs.RecordingOpen) OpenTriggeredRecording(window, device, channel, blockSteps);
      }
    } else {
      AppendStatus(status, STATUS_IDLE);
    }

    if (gControlOutputFlags & CONTROL_OUTPUT_FOLLOWS_TRIGGER) gPlatformHooks.RunControlOutputAction(channel, state);
    // The call's text buffer carries the recording text of the caption.
    FormatRecordingCaption(channel, text, TRIGGER_TEXT_BUFFER_SIZE);
    DrawTriggerCaption(channel, status, text, cs.HoldCountdown > 0);
  }

  PlayPendingOverloadSound(channel);
  CountDownHold(channel, d, blockSteps);
}
