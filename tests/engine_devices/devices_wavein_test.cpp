// Sound-card inputs against the rig: the feeder plays a known sequence into the sound
// server's source at the device's own rate and format, and every buffer that comes back
// (MM_WIM_DATA, queued again at once) must hold it sample for sample. Needs the rig
// (scripts/run-wine or scripts/test).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/devices.h"
#include "engine/digital_io.h"
#include "engine/sample_conversion.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/engine_devices/device_test_window.h"
#include "tests/rig/rig_support.h"

namespace {

constexpr int SEQUENCE_FRAMES = 4801;  // shares no factor with the block sizes
constexpr int HEADERS = 3;

std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "device_tests_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

struct WaveFormatCase {
  int Rate;
  int Channels;
  int Bytes;
  std::string Describe() const {
    return std::to_string(Rate) + " Hz, " + std::to_string(Channels) + " ch, " +
           std::to_string(8 * Bytes) + " bit";
  }
};

// Pseudo-random full-scale samples of the case's width, interleaved.
std::vector<int32_t> MakeSequence(const WaveFormatCase& f) {
  std::vector<int32_t> values(static_cast<size_t>(SEQUENCE_FRAMES) * f.Channels);
  uint32_t state = 777u + static_cast<uint32_t>(f.Rate + f.Channels + f.Bytes);
  for (int32_t& v : values) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<int32_t>(state) >> (32 - 8 * f.Bytes);
  }
  return values;
}

void WriteRawFile(const std::string& path, const std::vector<int32_t>& values, int bytes) {
  std::vector<uint8_t> raw(values.size() * bytes);
  StoreSamplesAtWidth(values.data(), static_cast<int64_t>(values.size()), bytes, raw.data());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(raw.data()), raw.size());
}

class WaveInDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("status"))) << "no rig feeder (run under scripts/run-wine)";
    window_ = CreateDeviceTestWindow();
    ASSERT_NE(window_, nullptr);
    StartCatchingMessageBoxes();
    std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
    gDeviceCount = gInputDeviceCount = 1;
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    for (auto& m : gMonitorSettings.Channel) m.Mode = 0;
    gNoWaveFormatExtensible = 0;
    gWatchdogEnabled = gWatchdogRestart = 0;
    gRingFlags = 0;
  }
  void TearDown() override {
    SetDeviceMessageHandler(nullptr);
    CloseInputDevice(window_, 0);
    SendRigSoundCommand("source 48000 2 s16le", 15000);
    SendRigSoundCommand("feed silence");
    std::remove(TempPath("sequence.raw").c_str());
    EXPECT_TRUE(TakeCaughtMessageBoxes().empty()) << "a message box nobody expected";
  }

  // A 40 ms block and a ring of four and a half blocks: the half block stays empty.
  void SetUpSoundCard(const WaveFormatCase& f, int16_t deviceId) {
    DeviceState& d = gDeviceStates[0];
    d.DeviceType = SOUND_CARD;
    d.ConfigSlot = 0;
    d.DeviceId = deviceId;
    d.BytesPerSample = static_cast<uint8_t>(f.Bytes);
    d.ChannelCount = f.Channels;
    d.AssignedCount = 1;
    int frameBytes = f.Channels * f.Bytes;
    d.BufferBytes = f.Rate / 25 * frameBytes;
    d.RingBytes = 4 * d.BufferBytes + d.BufferBytes / 2 / frameBytes * frameBytes;
    d.HeaderCount = HEADERS;
    d.SampleCount = 0;  // as monitoring start clears it
    gConfig.SampleRate[0] = f.Rate;
    gConfig.ActualSampleRate[0] = 0;
  }

  HWND window_ = nullptr;
};

TEST_F(WaveInDeviceTest, FedSequenceArrivesInTheRingSampleForSample) {
  const WaveFormatCase cases[] = {
      {48000, 1, 2},  {48000, 2, 2},  {48000, 1, 3},  {48000, 2, 3},
      {192000, 1, 2}, {192000, 2, 2}, {192000, 1, 3}, {192000, 2, 3},
  };
  const std::string rawPath = TempPath("sequence.raw");
  for (const WaveFormatCase& f : cases) {
    SCOPED_TRACE(f.Describe());
    // 24-bit devices hear a 32-bit source whose low bytes are 0 (the server converts exactly).
    std::string format = f.Bytes == 2 ? "s16le" : "s32le";
    std::string reply = SendRigSoundCommand(
        "source " + std::to_string(f.Rate) + " " + std::to_string(f.Channels) + " " + format, 15000);
    ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
    std::vector<int32_t> sequence = MakeSequence(f);
    if (f.Bytes == 2) {
      WriteRawFile(rawPath, sequence, 2);
    } else {
      std::vector<int32_t> wide(sequence.size());
      for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<int32_t>(static_cast<uint32_t>(sequence[i]) << 8);
      WriteRawFile(rawPath, wide, 4);
    }
    reply = SendRigSoundCommand("feed file " + rawPath + " loop");
    ASSERT_TRUE(IsRigReplyOk(reply)) << reply;

    // The device code must be exact every time; the content may suffer from the rig alone
    // (a sound server that lags behind the feeder under load), so it gets three tries.
    std::string contentProblem;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      SetUpSoundCard(f, static_cast<int16_t>(WAVE_MAPPER));
      DeviceState& d = gDeviceStates[0];
      const int frameBytes = f.Channels * f.Bytes;
      const int blocksWanted = 40;  // 1.6 s
      std::vector<uint8_t> received;
      std::vector<ptrdiff_t> offsets;
      int foreign = 0, requeueErrors = 0;
      SetDeviceMessageHandler([&](UINT message, WPARAM, LPARAM lParam) {
        if (message != MM_WIM_DATA) return;
        WAVEHDR* header = reinterpret_cast<WAVEHDR*>(lParam);
        if ((header->dwUser & 0x7F) != 0) ++foreign;
        uint8_t* data = reinterpret_cast<uint8_t*>(header->lpData);
        offsets.push_back(data - d.RingStart);
        received.insert(received.end(), data, data + header->dwBytesRecorded);
        // The main window's bookkeeping, then the next ring position is queued.
        d.BlockData = data;
        AddDeviceSampleCount(0, static_cast<uint64_t>(d.BufferBytes / d.ChannelCount / d.BytesPerSample));
        if (static_cast<int>(offsets.size()) < blocksWanted && RequeueWaveInBuffer(window_, 0, 0) != 0)
          ++requeueErrors;
      });
      ASSERT_EQ(StartInputDevice(window_, 0), 1);
      EXPECT_EQ(gConfig.ActualSampleRate[0], f.Rate);
      ASSERT_EQ(StartWaveIn(window_, 0), 1);
      PumpMessagesUntil([&] { return static_cast<int>(offsets.size()) >= blocksWanted; }, 10000);
      ASSERT_EQ(static_cast<int>(offsets.size()), blocksWanted);
      EXPECT_EQ(foreign, 0);
      EXPECT_EQ(requeueErrors, 0);
      EXPECT_EQ(d.SampleCount, static_cast<uint64_t>(blocksWanted) * d.BufferBytes / frameBytes);

      // Closing frees the headers; buffers the reset returned never reach the window.
      int afterClose = 0;
      SetDeviceMessageHandler([&](UINT message, WPARAM, LPARAM) { afterClose += message == MM_WIM_DATA; });
      CloseInputDevice(window_, 0);
      EXPECT_EQ(d.Handle, nullptr);
      for (int i = 0; i < HEADERS; ++i) EXPECT_EQ(d.WaveHeaders[i], nullptr);
      PumpMessagesFor(100);
      EXPECT_EQ(afterClose, 0);
      SetDeviceMessageHandler(nullptr);

      // Buffers come back in the order queued and use the four whole blocks of the ring.
      for (size_t b = 0; b < offsets.size(); ++b)
        ASSERT_EQ(offsets[b], static_cast<ptrdiff_t>((b % 4) * d.BufferBytes)) << "block " << b;
      ASSERT_EQ(received.size(), static_cast<size_t>(blocksWanted) * d.BufferBytes);

      // Past the server's start-up (0.3 s), find where in the sequence the data stands and
      // check every frame from there on.
      size_t frames = received.size() / frameBytes;
      auto sampleAt = [&](size_t frame, int c) {
        return ReadSampleValue(received.data() + frame * frameBytes + c * f.Bytes, f.Bytes);
      };
      auto matchesAt = [&](size_t frame, size_t k, size_t count) {
        for (size_t i = 0; i < count; ++i)
          for (int c = 0; c < f.Channels; ++c)
            if (sampleAt(frame + i, c) != sequence[((k + i) % SEQUENCE_FRAMES) * f.Channels + c])
              return false;
        return true;
      };
      size_t first = static_cast<size_t>(f.Rate) * 3 / 10;
      size_t alignment = SEQUENCE_FRAMES;
      for (size_t k = 0; k < SEQUENCE_FRAMES && alignment == SEQUENCE_FRAMES; ++k)
        if (matchesAt(first, k, 8)) alignment = k;
      size_t wrong = 0, firstWrong = 0;
      for (size_t i = 0; first + i < frames; ++i)
        if (!matchesAt(first + i, alignment + i, 1) && wrong++ == 0) firstWrong = first + i;
      if (alignment == SEQUENCE_FRAMES) {
        contentProblem = "the fed sequence was not found";
      } else if (wrong != 0) {
        contentProblem = std::to_string(wrong) + " wrong frames, the first " +
                         std::to_string(firstWrong) + " of " + std::to_string(frames);
      } else {
        contentProblem.clear();
        break;
      }
      std::printf("%s, attempt %d: %s (rig: %s)\n", f.Describe().c_str(), attempt,
                  contentProblem.c_str(), SendRigSoundCommand("status").c_str());
    }
    EXPECT_EQ(contentProblem, "");
  }
}

TEST_F(WaveInDeviceTest, RefusedDeviceEndsTheStartWithAMessageAndNothingOpen) {
  SetUpSoundCard({48000, 2, 2}, 77);  // no such wave-input device
  EXPECT_EQ(StartInputDevice(window_, 0), 0);
  const DeviceState& d = gDeviceStates[0];
  EXPECT_EQ(d.Handle, nullptr);
  for (int i = 0; i < HEADERS; ++i) EXPECT_EQ(d.WaveHeaders[i], nullptr);
  std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Soundcard error:");
  EXPECT_NE(boxes[0].Text.find("\n\nThe combination of sample rate, bit-depth and/or channel number is "
                               "not supported by the selected audio interface hardware. Chose a "
                               "compatible format!"),
            std::string::npos)
      << boxes[0].Text;
  EXPECT_GT(boxes[0].Text.find("\n\n"), 0u) << "the wave-input error text comes first";

  // While the watchdog restarts monitoring the open error is not shown.
  gWatchdogEnabled = gWatchdogRestart = 1;
  EXPECT_EQ(StartInputDevice(window_, 0), 0);
  EXPECT_TRUE(TakeCaughtMessageBoxes().empty());
  gWatchdogEnabled = gWatchdogRestart = 0;
}

// The sound server takes either description, so only the description itself shows which one
// is asked for; then plain PCM must also open and deliver.
TEST_F(WaveInDeviceTest, PlainPcmOpensWhenTheExtensibleFormatIsSwitchedOff) {
  struct Case {
    WaveFormatCase Format;
    int Plain;
  } cases[] = {{{48000, 2, 2}, 1}, {{96000, 1, 3}, 1}, {{44100, 4, 4}, 1}, {{48000, 2, 2}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Format.Describe() + (c.Plain ? ", plain" : ", extensible"));
    SetUpSoundCard(c.Format, static_cast<int16_t>(WAVE_MAPPER));
    gNoWaveFormatExtensible = c.Plain;
    WAVEFORMATEXTENSIBLE format;
    std::memset(&format, 0x5a, sizeof format);
    DescribeWaveInFormat(gDeviceStates[0], &format);
    EXPECT_EQ(format.Format.wFormatTag, c.Plain ? WAVE_FORMAT_PCM : WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(format.Format.cbSize, c.Plain ? 0 : 22);
    EXPECT_EQ(format.Format.nChannels, c.Format.Channels);
    EXPECT_EQ(format.Format.nSamplesPerSec, static_cast<DWORD>(c.Format.Rate));
    EXPECT_EQ(format.Format.nBlockAlign, c.Format.Channels * c.Format.Bytes);
    EXPECT_EQ(format.Format.nAvgBytesPerSec, static_cast<DWORD>(c.Format.Rate * c.Format.Channels * c.Format.Bytes));
    EXPECT_EQ(format.Format.wBitsPerSample, 8 * c.Format.Bytes);
    if (!c.Plain) {
      EXPECT_EQ(format.Samples.wValidBitsPerSample, 8 * c.Format.Bytes);
      EXPECT_EQ(format.dwChannelMask, 0u);
      EXPECT_EQ(format.SubFormat.Data1, 1u);  // PCM
    }
  }

  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("feed sine 1000 10000")));
  SetUpSoundCard({48000, 2, 2}, static_cast<int16_t>(WAVE_MAPPER));
  gNoWaveFormatExtensible = 1;
  int returned = 0;
  SetDeviceMessageHandler([&](UINT message, WPARAM, LPARAM) { returned += message == MM_WIM_DATA; });
  ASSERT_EQ(StartInputDevice(window_, 0), 1);
  ASSERT_EQ(StartWaveIn(window_, 0), 1);
  EXPECT_TRUE(PumpMessagesUntil([&] { return returned >= 2; }, 5000));
  CloseInputDevice(window_, 0);
  gNoWaveFormatExtensible = 0;
}

}  // namespace
