// A recording test: a synthetic device ring whose bytes tell frame, device channel and byte
// apart, the block road of the main window (count, write, split) and a reader of the files.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../engine_monitoring/log_fixture.h"
#include "engine/digital_io.h"
#include "engine/recording_io.h"
#include "engine/wav_chunks.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

// The byte that the device delivers at byte j of the sample of device channel k in frame f.
inline uint8_t RingByte(uint64_t frame, int deviceChannel, int byte) {
  return static_cast<uint8_t>(frame * 7 + frame / 253 + deviceChannel * 61 + byte * 17 + 1);
}

struct Chunk {
  std::string Id;
  uint32_t Size;
  size_t Offset;  // of the payload
};

// A WAV file cut into its chunks (sizes as stored, no pad bytes).
struct WavFile {
  std::string Bytes;
  std::vector<Chunk> Chunks;
  const uint8_t* At(size_t offset) const { return reinterpret_cast<const uint8_t*>(Bytes.data()) + offset; }
  const Chunk* Find(const char* id) const {
    for (const Chunk& c : Chunks)
      if (c.Id == id) return &c;
    return nullptr;
  }
  uint32_t Le32(size_t offset) const { return GetLe32(At(offset)); }
  uint16_t Le16(size_t offset) const { return GetLe16(At(offset)); }
};

inline WavFile ParseWav(const std::string& bytes) {
  WavFile file{bytes, {}};
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    Chunk c{bytes.substr(at, 4), file.Le32(at + 4), at + 8};
    file.Chunks.push_back(c);
    at += 8 + c.Size;
  }
  return file;
}

class WavRecordingTest : public LogFileTest {
 protected:
  static constexpr int kDevice = 0;

  void SetUp() override {
    LogFileTest::SetUp();
    savedBext_ = gBextEnabled;
    savedGps_ = gGpsSetupFlags;
    savedHooks_ = gRecordingHooks;
    gRecordingHooks = RecordingHooks{};
    gBextEnabled = 0;
    gGpsSetupFlags = 0;
    gRecordingFileSizeLimit = -1;
    gFileNameSettings.track = 1;
    gFileNameSettings.digits = 3;
    std::snprintf(gFileNameSettings.prefix, sizeof gFileNameSettings.prefix, "rec");
    std::memset(gConfig.FullScaleSpl, 0, sizeof gConfig.FullScaleSpl);
    std::snprintf(gRunStartTexts[0], RUN_START_TEXT_SIZE, "12/14/26 05:59:00.125");
  }
  void TearDown() override {
    gBextEnabled = savedBext_;
    gGpsSetupFlags = savedGps_;
    gRecordingHooks = savedHooks_;
    gRecordingFileSizeLimit = -1;
    gDeviceCount = 0;
    LogFileTest::TearDown();
  }

  // Device 0 with channelCount device channels of b bytes; the listed channels are assigned
  // (channel c reads device channel deviceChannels[i]).
  void SetUpDevice(int channelCount, int b, int blockFrames, int ringBlocks, std::vector<int> channels,
                   std::vector<int> deviceChannels, int32_t rate = 48000) {
    DeviceState& d = gDeviceStates[kDevice];
    d = DeviceState{};
    ring_.assign(static_cast<size_t>(channelCount * b * blockFrames * ringBlocks), 0);
    d.RingStart = ring_.data();
    d.RingEnd = ring_.data() + ring_.size();
    d.RingBytes = static_cast<int32_t>(ring_.size());
    d.BufferBytes = channelCount * b * blockFrames;
    d.BlockData = d.RingStart;
    d.BytesPerSample = static_cast<uint8_t>(b);
    d.ChannelCount = channelCount;
    d.AssignedCount = static_cast<int16_t>(channels.size());
    std::memset(d.ChannelList, CHANNEL_COUNT, sizeof d.ChannelList);
    for (size_t i = 0; i < channels.size(); ++i) {
      d.ChannelList[i] = static_cast<uint8_t>(channels[i]);
      gConfig.Active[channels[i]] = 1;
      gConfig.DeviceChannel[channels[i]] = static_cast<uint8_t>(deviceChannels[i]);
      gConfig.DeviceSlot[channels[i]] = 0;
      gChannelStates[channels[i]].DeviceIndex = kDevice;
    }
    gConfig.ActualSampleRate[0] = rate;
    gConfig.DeviceType[channels[0]] = 0;
    gDeviceCount = 1;
    channelCount_ = channelCount;
    b_ = b;
    blockFrames_ = blockFrames;
    nextBlock_ = 0;
  }

  // The next block arrives: filled in the ring and counted, as the block road does. Its
  // frames are those of the device's count.
  void DeliverBlock() {
    DeviceState& d = gDeviceStates[kDevice];
    const size_t blocks = ring_.size() / static_cast<size_t>(d.BufferBytes);
    uint8_t* block = d.RingStart + (nextBlock_ % blocks) * static_cast<size_t>(d.BufferBytes);
    for (int f = 0; f < blockFrames_; ++f)
      for (int k = 0; k < channelCount_; ++k)
        for (int j = 0; j < b_; ++j)
          block[(f * channelCount_ + k) * b_ + j] = RingByte(d.SampleCount + f, k, j);
    d.BlockData = block;
    AddDeviceSampleCount(kDevice, static_cast<uint64_t>(blockFrames_));
    ++nextBlock_;
  }

  // The trigger opens the channel's recording in the current block with its pre-trigger.
  int OpenWithPreTrigger(int channel, int preTriggerFrames) {
    DeviceState& d = gDeviceStates[kDevice];
    gChannelStates[channel].PreTriggerBytes = preTriggerFrames * channelCount_ * b_;
    gChannelStates[channel].RecordingOpen = 1;
    if (!OpenWavFile(channel)) return 0;
    return WriteRecordingStart(channel, d.BlockData, d.BlockData + d.BufferBytes);
  }

  // Further blocks go to the open recording.
  void RunBlocks(int channel, int count) {
    for (int i = 0; i < count; ++i) {
      DeliverBlock();
      if (!gChannelStates[channel].RecordingOpen) continue;
      WriteRecordingBlock(channel);
      SplitRecordingIfDue(channel);
    }
  }

 public:
  static std::string Read(const std::string& path) { return ReadFile(path); }
  // The bytes the file should hold for device frames first .. first + frames - 1.
  std::string ExpectedData(uint64_t first, uint64_t frames, const std::vector<int>& deviceChannels) const {
    std::string bytes;
    for (uint64_t f = first; f < first + frames; ++f)
      for (int k : deviceChannels)
        for (int j = 0; j < b_; ++j) bytes.push_back(static_cast<char>(RingByte(f, k, j)));
    return bytes;
  }

 protected:
  std::vector<std::string> WavFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(FolderText()))
      if (entry.path().extension() == ".wav") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::vector<uint8_t> ring_;
  int channelCount_ = 1;
  int b_ = 2;
  int blockFrames_ = 0;
  uint64_t nextBlock_ = 0;

 private:
  int32_t savedBext_ = 0;
  int32_t savedGps_ = 0;
  RecordingHooks savedHooks_{};
};
