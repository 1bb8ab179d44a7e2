// A monitoring run of tolvane_ines without windows: the configuration's defaults with the base
// directory in a fresh folder of the test, the road's hooks on a fixed clock, device rings of
// the test's own, blocks of a known signal fed as a device delivers them, and readers of the
// recordings and LOG files the run leaves.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#endif

#include "legacy/common/file_access.h"
#include "legacy/common/text_utils.h"
#include "legacy/drivers/sample_formats.h"
#include "legacy/engine/block_processing.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/log_comment_state.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/recording_files.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "tests/ines_core/recording_reader.h"

namespace ines_run {

// 3 May 2007, 09:35:15 local time.
inline LocalDateTime FixedNow() { return {2007, 5, 3, 9, 35, 15}; }
inline int64_t gTestSeconds = 1000;
inline int64_t TestSeconds() { return gTestSeconds; }
inline uint64_t gTestTickMs = 0;
inline uint64_t TestTick() { return gTestTickMs; }

// A signal: the 16-bit value of interleaved channel k at device frame f.
using Signal = std::function<int32_t(int k, int64_t f)>;

inline void EncodeSample(int32_t v, int bytes, uint8_t* out) {
  switch (bytes) {
    case 1:
      out[0] = static_cast<uint8_t>(v / 256 + 128);
      break;
    case 3:
      out[0] = 0x5A;  // below the top 16 bits: kept in the files, ignored by the analysis
      out[1] = static_cast<uint8_t>(v & 0xFF);
      out[2] = static_cast<uint8_t>((v >> 8) & 0xFF);
      break;
    case 4:
      out[0] = 0x11;
      out[1] = 0x22;
      out[2] = static_cast<uint8_t>(v & 0xFF);
      out[3] = static_cast<uint8_t>((v >> 8) & 0xFF);
      break;
    default:
      out[0] = static_cast<uint8_t>(v & 0xFF);
      out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
}

class InesRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = std::filesystem::temp_directory_path() / "ines_core_runs" / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_);
    const std::string documents = folder_.string() + kSeparator;
    ApplyConfigurationDefaultsTo(&gConfig, documents.c_str());
    CopyText(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, (folder_ / "data").string().append(kSeparator).c_str());
    gPaused = 0;
    gSaveCommentLabel = 0;
    gCommentTimeStamp = 0;
    ResetRoadHooks();
    gRoadHooks.LocalNow = FixedNow;
    gRoadHooks.NowSeconds = TestSeconds;
    gRoadHooks.TickMs = TestTick;
    gTestSeconds = 1000;
    gTestTickMs = 0;
    ResetRoadReports();
    ClearTriggerSources();
    for (ChannelState& c : gChannels) c = ChannelState{};
    for (DeviceState& d : gDevices) d = DeviceState{};
    gDeviceCount = 0;
    gLastRecordedChannel = -1;
    gCommentText[0] = 0;
    gCommentChannel = 0;
    gCommentPending = 0;
    std::memset(gCommentLogPending, 0, sizeof gCommentLogPending);
    std::memset(gCommentLabelPending, 0, sizeof gCommentLabelPending);
    std::memset(gPendingCommentText, 0, sizeof gPendingCommentText);
    gDataFileSizeLimit = -1;
    gOverloadPending = gAwaitingHandshake = 0;
    gDisplayFrozen = 0;
    gSessionText[0] = 0;
  }
  void TearDown() override {
    for (int d = 0; d < DEVICE_RECORD_COUNT; ++d) gDevices[d].RingStart = nullptr;
    FreeAnalysisBuffer();
    gDataFileSizeLimit = -1;
    ResetRoadHooks();
  }

  // Channel ch reads channel deviceChannel of slot's device of type, at rate.
  static void UseChannel(int ch, int slot, uint8_t type, int deviceChannel, int32_t rate) {
    gConfig.Active[ch] = 1;
    gConfig.DeviceSlot[ch] = static_cast<uint8_t>(slot);
    gConfig.DeviceType[ch] = type;
    gConfig.DeviceChannel[ch] = static_cast<uint8_t>(deviceChannel);
    gConfig.SampleRate[slot] = rate;
  }

  // What a monitoring start does without windows: records, rings, analysis buffer, texts.
  void StartRun() {
    gMonitoring = 1;
    SetActiveChannelsPaused(gPaused);
    BuildMonitorRecords(0);
    rings_.assign(gDeviceCount, {});
    for (int d = 0; d < gDeviceCount; ++d) {
      DeviceState& r = gDevices[d];
      rings_[d].assign(2 * static_cast<size_t>(r.RingBytes), 0);
      r.RingStart = r.BlockData = r.NextBufferPos = r.PrevBlock = rings_[d].data();
      r.RingEnd = r.RingStart + r.RingBytes;
      r.SampleCount = 0;
      gConfig.ActualSampleRate[r.ConfigSlot] = GetDeviceChannelRate(r);
    }
    ASSERT_EQ(AllocateAnalysisBuffer(), 1);
    CreateDataFolders(0);
    CopyText(gSessionText, sizeof gSessionText, "05/03/07 09:35:00");
  }

  // One buffer of the device as a sound card delivers it: written at NextBufferPos, taken
  // into the open recordings, processed.
  void FeedBlock(int device, const Signal& signal) {
    DeviceState& r = gDevices[device];
    uint8_t* at = r.NextBufferPos;
    const int64_t frames = FrameCount(r.BufferBytes, r.ChannelCount, r.BytesPerSample);
    for (int64_t f = 0; f < frames; ++f)
      for (int k = 0; k < r.ChannelCount; ++k)
        EncodeSample(signal(k, static_cast<int64_t>(r.SampleCount) + f), r.BytesPerSample,
                     at + (f * r.ChannelCount + k) * r.BytesPerSample);
    r.NextBufferPos += r.BufferBytes;
    if (r.NextBufferPos >= r.RingEnd) r.NextBufferPos = r.RingStart;
    r.BlockData = at;
    TakeBlockIntoRecordings(device);
    ProcessInputBlock(nullptr, device);
  }
  void FeedBlocks(int device, int count, const Signal& signal) {
    for (int i = 0; i < count; ++i) FeedBlock(device, signal);
  }

  // The recordings part of a monitoring stop.
  static void StopRun() {
    for (int d = 0; d < gDeviceCount; ++d)
      for (int i = 0; i < CountDecidingChannels(gDevices[d]); ++i) {
        const int ch = gDevices[d].ChannelList[i];
        if (!gChannels[ch].RecordingOpen) continue;
        gChannels[ch].RecordingOpen = 0;
        CloseWavFile(ch, 1);
        LogRecordingDuration(ch);
      }
    gMonitoring = 0;
  }

  // The recordings of a channel, in name order. On Windows the folder is listed by the C
  // library's own (ANSI) names, as the program writes them, so that names outside ASCII match.
  std::vector<std::string> Recordings(int ch) const {
    const std::string prefix = std::string(gConfig.BaseDirectory) + gConfig.Name[ch] + "\\";
    std::vector<std::string> found;
#ifdef _WIN32
    _finddata_t entry;
    const intptr_t find = _findfirst((prefix + "*.WAV").c_str(), &entry);
    for (int more = find == -1 ? -1 : 0; more == 0; more = _findnext(find, &entry))
      if (!(entry.attrib & _A_SUBDIR)) found.push_back(prefix + entry.name);
    if (find != -1) _findclose(find);
#else
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      const std::string path = entry.path().string();
      if (entry.is_regular_file() && path.compare(0, prefix.size(), prefix) == 0 && path.size() > 4 &&
          path.compare(path.size() - 4, 4, ".WAV") == 0)
        found.push_back(path);
    }
#endif
    std::sort(found.begin(), found.end());
    return found;
  }
  static std::string Log(int ch) { return ReadAll(GetChannelLogPath(ch)); }

#ifdef _WIN32
  static constexpr const char* kSeparator = "\\";
#else
  static constexpr const char* kSeparator = "/";
#endif
  std::filesystem::path folder_;
  std::vector<std::vector<uint8_t>> rings_;
};

// A sine of amplitude a and frequency hz at rate, on interleaved channel k only (others 0),
// between device frames from and to.
inline Signal ToneOn(int k, double hz, double a, int32_t rate, int64_t from, int64_t to) {
  return [=](int channel, int64_t f) -> int32_t {
    if (channel != k || f < from || f >= to) return 0;
    return static_cast<int32_t>(std::lround(a * std::sin(2 * 3.141592653589793 * hz * f / rate)));
  };
}
inline Signal Silence() {
  return [](int, int64_t) { return 0; };
}

}  // namespace ines_run
