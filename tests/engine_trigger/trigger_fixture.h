// A triggered-recording test: device 0 delivers 16-bit blocks whose samples tell frame and
// device channel apart (loud channels lie far above the trigger threshold, quiet ones far
// below), the main window's block road writes open recordings and then processes the block,
// and real recordings come out in a temp folder.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../engine_monitoring/log_fixture.h"
#include "analysis/call_services.h"
#include "engine/block_processing.h"
#include "engine/digital_io.h"
#include "engine/levels.h"
#include "engine/platform_hooks.h"
#include "engine/recording_io.h"
#include "engine/trigger.h"
#include "engine/wav_chunks.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "playback/playback_services.h"

inline std::vector<int> gTestSounds;               // slot * 10 + noStop
inline std::vector<std::string> gTestAlerts;
inline std::vector<int> gTestControlOutputs;       // channel * 10 + on
inline int gTestSwitchResult = 0;                  // SwitchBaseDirectoryToDefault's answer
inline std::string gTestSwitchFolder;              // where the switch moves the base directory
inline int gTestStatusShown = 0;

class TriggerTest : public LogFileTest {
 protected:
  static constexpr int kFft = 64;
  static constexpr int kStepFrames = kFft;  // overlap 1
  static constexpr int kBlockFrames = 4 * kStepFrames;
  static constexpr int kRingBlocks = 16;
  static constexpr int16_t kLoud = 20000;

  void SetUp() override {
    LogFileTest::SetUp();
    savedLogic_ = gTriggerLogicSettings;
    savedMonitor_ = gMonitorSettings;
    savedPlayMode_ = gPlayModeSettings;
    savedHooks_ = gRecordingHooks;
    savedDxml_ = gDxml.Flags;
    savedStatus_ = gStatusEnabled;
    savedControl_ = gControlOutputFlags;
    savedGps_ = gGpsSetupFlags;
    savedCall_ = gCallSettingsFlags;
    savedUsv_ = gUsvMonitoring;

    const std::string base = gConfig.BaseDirectory;
    std::memset(&gConfig, 0, sizeof gConfig);
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", base.c_str());
    for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "Bat%d", c + 1);
    gConfig.FftLength = kFft;
    gConfig.Overlap = 1;
    gConfig.Enlarge = 1;
    for (auto& d : gDeviceStates) d = DeviceState{};
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    gTriggerLogicSettings = TriggerLogicSettings{};
    std::memset(&gMonitorSettings, 0, sizeof gMonitorSettings);
    gPlayModeSettings.DisableTrigger = 0;
    gPlayButtonDown = 0;
    gRecordingHooks = RecordingHooks{};
    gDxml.Flags = 0;
    gDxml.WaitingForInput = 0;
    gDxml.RecordWindow = nullptr;
    gStatusEnabled = 0;
    gControlOutputFlags = 0;
    gGpsSetupFlags = 0;
    gCallSettingsFlags = 0;
    gUsvMonitoring = 0;
    ResetTriggerRunState();
    gSyncDeviceTriggers = 0;
    gTimeProgramBits = 0;
    gPlaybackTriggerUsed = 0;
    gRecordingFileSizeLimit = -1;
    gFileNameSettings.track = 1;
    gFileNameSettings.digits = 3;
    std::snprintf(gFileNameSettings.prefix, sizeof gFileNameSettings.prefix, "rec");

    ResetPlatformHooks();
    gPlatformHooks.TickCountMs = [] { return uint64_t{1000}; };
    gPlatformHooks.CalendarSeconds = [] { return int64_t{100000}; };
    gIntervalDeadline = 200000;
    gRunTimes.TimerPeriod = 60;
    gRunTimes.IntervalStartTime = 100000;
    gTestSounds.clear();
    gTestAlerts.clear();
    gTestControlOutputs.clear();
    gTestSwitchResult = 0;
    gTestSwitchFolder = FolderText();
    gTestStatusShown = 0;
    gPlatformHooks.PlayVoiceSound = [](int slot, int noStop) {
      gTestSounds.push_back(slot * 10 + noStop);
      return 1;
    };
    gPlatformHooks.AddStatusAlert = [](const char* alert) { gTestAlerts.push_back(alert); };
    gPlatformHooks.RunControlOutputAction = [](int channel, int on) { gTestControlOutputs.push_back(channel * 10 + on); };
    gPlatformHooks.ShowStatusWindow = [](void*) { ++gTestStatusShown; };
    gPlatformHooks.SwitchBaseDirectoryToDefault = [](void*) {
      if (gTestSwitchResult)
        std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", gTestSwitchFolder.c_str());
      return gTestSwitchResult;
    };
    QueuedMessageBox box;
    while (TakeQueuedMessageBox(&box)) {
    }
  }

  void TearDown() override {
    QueuedMessageBox box;
    while (TakeQueuedMessageBox(&box)) {
    }
    for (int c = 0; c < CHANNEL_COUNT; ++c)
      if (gChannelStates[c].FileHandle) CloseRecordingFile(gChannelStates[c].FileHandle);
    ResetPlatformHooks();
    gTriggerLogicSettings = savedLogic_;
    gMonitorSettings = savedMonitor_;
    gPlayModeSettings = savedPlayMode_;
    gRecordingHooks = savedHooks_;
    gDxml.Flags = savedDxml_;
    gDxml.WaitingForInput = 0;
    gDxml.RecordWindow = nullptr;
    gStatusEnabled = savedStatus_;
    gControlOutputFlags = savedControl_;
    gGpsSetupFlags = savedGps_;
    gCallSettingsFlags = savedCall_;
    gUsvMonitoring = savedUsv_;
    ResetTriggerRunState();
    gPlayButtonDown = 0;
    gRecordingFileSizeLimit = -1;
    gDeviceCount = 0;
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    LogFileTest::TearDown();
  }

  // Run state that a decision leaves behind; cleared before and after every test.
  static void ResetTriggerRunState() {
    gTriggeringDisabled = 0;
    gDiskErrorCount = 0;
    gFilePromptOpen = 0;
    gPromptChannel = -1;
    gDigitalInputPerChannel = 0;
    gDisplayFrozen = 0;
    gOverloadSoundPending = 0;
  }

  // Device 0: deviceChannels 16-bit channels; channels[i] reads device channel i. Every
  // channel is armed, triggers on its own level unless told otherwise and has no pre-trigger,
  // a one-block hold and no minimum lengths.
  void MakeDevice(int deviceChannels, std::vector<int> channels) {
    DeviceState& d = gDeviceStates[0];
    d = DeviceState{};
    channelCount_ = deviceChannels;
    const int frameBytes = 2 * deviceChannels;
    ring_.assign(static_cast<size_t>(kBlockFrames * frameBytes * kRingBlocks), 0);
    d.RingStart = ring_.data();
    d.RingEnd = ring_.data() + ring_.size();
    d.RingBytes = static_cast<int32_t>(ring_.size());
    d.BytesPerSample = 2;
    d.ChannelCount = deviceChannels;
    d.StepBytes = kStepFrames * frameBytes;
    d.BufferBytes = kBlockFrames * frameBytes;
    d.AvailableTimeMs = 1000.0f;
    d.StepTimeMs = 0.0f;
    d.DeviceType = SOUND_CARD;
    d.AssignedCount = static_cast<int16_t>(channels.size());
    std::memset(d.ChannelList, CHANNEL_COUNT, sizeof d.ChannelList);
    // The block before the first one: the first delivered block is processed whole.
    d.BlockData = d.RingStart + (kRingBlocks - 1) * static_cast<int64_t>(d.BufferBytes);
    d.ProcessedPos = d.BlockData + d.StepBytes - 2 * kFft;
    gConfig.SampleRate[0] = 48000;
    gConfig.ActualSampleRate[0] = 48000;
    for (size_t i = 0; i < channels.size(); ++i) {
      const int c = channels[i];
      d.ChannelList[i] = static_cast<uint8_t>(c);
      gConfig.Active[c] = 1;
      gConfig.DeviceSlot[c] = 0;
      gConfig.DeviceChannel[c] = static_cast<uint8_t>(i);
      gConfig.Increment[c] = 1;
      gConfig.FileNumber[c] = 5;
      ChannelState& s = gChannelStates[c];
      s.DeviceIndex = 0;
      s.Armed = 1;
      s.TriggerThreshold = 1000;
      s.UpperBin = 1;
      s.HoldReload = kBlockFrames;
    }
    gDeviceCount = 1;
    loud_.clear();
    delivered_ = 0;
  }

  // The sample of device channel k in device frame f: loud ones far above the threshold.
  int16_t SampleAt(uint64_t frame, int k, bool loud) const {
    const int16_t small = static_cast<int16_t>(k * 100 + frame % 97);
    return loud ? static_cast<int16_t>(kLoud + small) : small;
  }

  // Quiet blocks that carry the device past its warm-up (mono: two blocks).
  void WarmUp(int blocks = 2) {
    SetLoud({});
    Deliver(blocks);
  }

  // Which device channels are loud in the next block.
  void SetLoud(std::set<int> loud) { loud_ = std::move(loud); }

  // One block down the block road: filled and counted, appended to open recordings, then
  // processed (which decides the triggers).
  void Deliver(int blocks = 1) {
    for (int i = 0; i < blocks; ++i) {
      DeviceState& d = gDeviceStates[0];
      FillNextBlock(0);
      const int writers = gMultichannelFile ? 1 : d.AssignedCount;
      for (int p = 0; p < writers; ++p) {
        const int c = d.ChannelList[p];
        if (c >= CHANNEL_COUNT || !gChannelStates[c].RecordingOpen) continue;
        WriteRecordingBlock(c);
        SplitRecordingIfDue(c);
      }
      ProcessInputBlock(nullptr, 0, 0);
    }
  }

  // One block down the road of a file input read without output: counted, processed first,
  // then appended to the recordings that were open before it. padFrames: the frames at the
  // block's end that the file no longer filled (its last block), words of 1 there.
  void DeliverFileBlock(int padFrames = 0) {
    DeviceState& d = gDeviceStates[0];
    FillNextBlock(padFrames);
    d.BlockPadBytes = padFrames * 2 * channelCount_;
    const int writers = gMultichannelFile ? 1 : d.AssignedCount;
    bool wasOpen[CHANNEL_COUNT] = {};
    for (int p = 0; p < writers; ++p)
      wasOpen[p] = d.ChannelList[p] < CHANNEL_COUNT && gChannelStates[d.ChannelList[p]].RecordingOpen;
    ProcessInputBlock(nullptr, 0, 0);
    for (int p = 0; p < writers; ++p) {
      const int c = d.ChannelList[p];
      if (!wasOpen[p] || !gChannelStates[c].RecordingOpen) continue;
      WriteRecordingBlock(c);
      SplitRecordingIfDue(c);
    }
  }

  // The next block of the ring filled, made the device's block and counted.
  void FillNextBlock(int padFrames) {
    DeviceState& d = gDeviceStates[0];
    const uint64_t index = delivered_ % kRingBlocks;
    uint8_t* block = d.RingStart + index * static_cast<uint64_t>(d.BufferBytes);
    for (int f = 0; f < kBlockFrames; ++f)
      for (int k = 0; k < channelCount_; ++k) {
        const uint64_t frame = delivered_ * kBlockFrames + f;
        const int16_t v = f < kBlockFrames - padFrames ? SampleAt(frame, k, loud_.count(k) != 0) : int16_t{1};
        std::memcpy(block + (f * channelCount_ + k) * 2, &v, 2);
        loudFrames_[frame * 8 + k] = loud_.count(k) != 0;
      }
    d.BlockData = block;
    AddDeviceSampleCount(0, kBlockFrames);
    ++delivered_;
  }

  // The 16-bit data that a file of the listed device channels holds for device frames
  // first .. first + frames - 1.
  std::string ExpectedData(uint64_t first, uint64_t frames, const std::vector<int>& deviceChannels) {
    std::string bytes;
    for (uint64_t f = first; f < first + frames; ++f)
      for (int k : deviceChannels) {
        const int16_t v = SampleAt(f, k, loudFrames_[f * 8 + k]);
        bytes.append(reinterpret_cast<const char*>(&v), 2);
      }
    return bytes;
  }

  std::vector<std::string> WavFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FolderText()))
      if (entry.path().extension() == ".wav") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  // A fresh case in the same test: open recordings are let go (an open file cannot be removed
  // on Windows), the recordings removed, the channel records and the trigger table cleared.
  void StartCase() {
    for (auto& s : gChannelStates) {
      if (s.FileHandle) CloseRecordingFile(s.FileHandle);
      s = ChannelState{};
    }
    for (const std::string& f : WavFiles()) {
      std::error_code error;
      std::filesystem::remove(f, error);
    }
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  }

  // The "data" chunk of a WAV file.
  static std::string DataOf(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < WAV_HEADER_SIZE) return "<short>";
    const uint32_t size = GetLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + WAV_DATA_SIZE_OFFSET);
    return bytes.substr(WAV_HEADER_SIZE, size);
  }

  static uint16_t FileChannels(const std::string& path) {
    const std::string bytes = ReadFile(path);
    return bytes.size() >= WAV_HEADER_SIZE ? GetLe16(reinterpret_cast<const uint8_t*>(bytes.data()) + 22) : 0;
  }

  static int QueuedBoxes(const char* text) {
    std::vector<QueuedMessageBox> boxes;
    QueuedMessageBox box;
    int count = 0;
    while (TakeQueuedMessageBox(&box)) boxes.push_back(box);
    for (const auto& b : boxes) {
      if (std::strcmp(b.Text, text) == 0) ++count;
      QueueMessageBox(b.Text, b.Caption, b.Type);
    }
    return count;
  }

  std::vector<uint8_t> ring_;
  int channelCount_ = 1;
  std::set<int> loud_;
  uint64_t delivered_ = 0;
  std::vector<bool> loudFrames_ = std::vector<bool>(8 * kBlockFrames * 64);

 private:
  TriggerLogicSettings savedLogic_{};
  MonitorSettings savedMonitor_{};
  PlayModeSettings savedPlayMode_{};
  RecordingHooks savedHooks_{};
  int32_t savedDxml_ = 0;
  int32_t savedStatus_ = 0;
  int32_t savedControl_ = 0;
  int32_t savedGps_ = 0;
  int32_t savedCall_ = 0;
  int32_t savedUsv_ = 0;
};
