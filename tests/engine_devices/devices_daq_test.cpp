// NI-DAQmx inputs against our simulator nicaiu.dll (copied beside this executable): the task
// set-up and its start by the first poll, the poll that fills the ring at the board's real
// width, overruns, read errors that restart the task after a gap or stop monitoring, stalls;
// and the device types that open nothing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/number_text.h"
#include "common/timer_ids.h"
#include "drivers/nidaqmx.h"
#include "engine/block_road.h"
#include "engine/block_road_state.h"
#include "engine/control_output.h"
#include "engine/devices.h"
#include "engine/digital_io.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "engine/platform_hooks.h"
#include "engine/sample_conversion.h"
#include "engine/trigger.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "tests/engine_devices/device_test_window.h"
#include "ui/input_block_road.h"
#include "ui/timers.h"

namespace {

constexpr int RATE = 20000;
constexpr int BLOCK_FRAMES = 1000;  // 50 ms
constexpr int RING_BLOCKS = 4;
constexpr int SEQUENCE_FRAMES = 7919;  // not a multiple of the block

std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "device_tests_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A 16-bit two-channel WAV file of pseudo-random samples (0..4095 for the 12-bit boards).
std::vector<int16_t> WriteSequenceWav(const std::string& path, bool twelveBit) {
  std::vector<int16_t> samples(2 * SEQUENCE_FRAMES);
  uint32_t state = 12345;
  for (int16_t& s : samples) {
    state = state * 1664525u + 1013904223u;
    s = twelveBit ? static_cast<int16_t>((state >> 16) & 0xFFF) : static_cast<int16_t>(state >> 16);
  }
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream file(path, std::ios::binary);
  auto put32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
  file.write("RIFF", 4);
  put32(36 + dataBytes);
  file.write("WAVEfmt ", 8);
  put32(16);
  put16(1);
  put16(2);
  put32(RATE);
  put32(RATE * 4);
  put16(4);
  put16(16);
  file.write("data", 4);
  put32(dataBytes);
  file.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
  return samples;
}

struct BoardFormat {
  const char* Name;
  uint8_t Format;
  uint8_t BytesPerSample;
  int AiBits;
  // The ring value that a simulated WAV sample x becomes.
  int32_t (*Expected)(int16_t x);
  const char* ReadCall;
};

const BoardFormat BOARD_FORMATS[] = {
    {"16 bit int", FORMAT_16_INT, 2, 16, [](int16_t x) { return int32_t{x}; }, "DAQmxReadBinaryI16"},
    {"16 bit offs", FORMAT_16_OFFSET, 2, 16,
     [](int16_t x) { return int32_t{static_cast<uint16_t>(x)} - 32768; }, "DAQmxReadBinaryI16"},
    {"12 bit offs", FORMAT_12_OFFSET, 2, 16, [](int16_t x) { return (x - 2048) * 16; },
     "DAQmxReadBinaryI16"},
    {"24 bit int", FORMAT_24_INT, 3, 24, [](int16_t x) { return x * 256; }, "DAQmxReadBinaryI32"},
    {"32 bit int", FORMAT_32_INT, 4, 28, [](int16_t x) { return x * 4096; }, "DAQmxReadBinaryI32"},
};

class NiDaqmxDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateDeviceTestWindow();
    ASSERT_NE(window_, nullptr);
    StartCatchingMessageBoxes();
    scriptPath_ = TempPath("sim.ini");
    simLogPath_ = TempPath("sim.log");
    wavPath_ = TempPath("sequence.wav");
    logFolder_ = TempPath("logs");
    CreateDirectoryA(logFolder_.c_str(), nullptr);
    std::remove(simLogPath_.c_str());
    _putenv(("TOLVANE_NIDAQ_SIM=" + scriptPath_).c_str());
    _putenv(("TOLVANE_NIDAQ_SIM_LOG=" + simLogPath_).c_str());

    std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
    gDeviceCount = gInputDeviceCount = 1;
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    gConfig.SampleRate[0] = RATE;
    gConfig.BufferLength[0] = 0.05f;
    gConfig.Differential[0] = 0;
    gConfig.DeviceChannel[0] = 0;
    gConfig.DeviceChannel[1] = 3;
    gConfig.Gain[0] = 1;
    gConfig.Gain[1] = 10;
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\", logFolder_.c_str());
    std::snprintf(gConfig.Name[0], sizeof gConfig.Name[0], "daq0");
    std::snprintf(gConfig.Name[1], sizeof gConfig.Name[1], "daq1");
    gFileNameSettings.channelname = 1;  // LOG files straight in the base folder
    gWatchdogEnabled = 0;
    gWatchdogRestart = 0;
    gRingFlags = 0;
  }

  void TearDown() override {
    SetDeviceMessageHandler(nullptr);
    CloseInputDevice(window_, 0);
    UnloadNiDaqmxDriver();
    for (const char* name : {"daq0.log", "daq1.log"}) std::remove((logFolder_ + "\\" + name).c_str());
    RemoveDirectoryA(logFolder_.c_str());
    std::remove(scriptPath_.c_str());
    std::remove(wavPath_.c_str());
    EXPECT_TRUE(TakeCaughtMessageBoxes().empty()) << "a message box nobody expected";
  }

  // Dev1's ai0 and ai3 deliver the two channels of the sequence file.
  void LoadScript(const std::string& extra, int aiBits = 16, bool twelveBit = false) {
    sequence_ = WriteSequenceWav(wavPath_, twelveBit);
    std::ofstream(scriptPath_, std::ios::binary)
        << "[Dev1]\naibits=" << aiBits << "\n" << extra << "\n[Dev1/ai0]\nsignal=wav\nfile="
        << wavPath_ << "\nchannel=0\n[Dev1/ai3]\nsignal=wav\nfile=" << wavPath_
        << "\nchannel=1\n";
    ASSERT_TRUE(LoadNiDaqmxDriver());
  }

  // Places the script's [Errors] and device keys before the channel sections.
  void LoadScriptWithErrors(const std::string& errors, int aiBits = 16, const std::string& deviceKeys = "") {
    LoadScript(deviceKeys, aiBits);
    std::string text = ReadTextFile(scriptPath_) + "[Errors]\n" + errors + "\n";
    std::ofstream(scriptPath_, std::ios::binary) << text;
    ASSERT_TRUE(LoadNiDaqmxDriver());
  }

  void SetUpDevice(uint8_t format, uint8_t bytesPerSample) {
    DeviceState& d = gDeviceStates[0];
    d.DeviceType = NI_DAQMX;
    d.ConfigSlot = 0;
    d.DeviceId = 1;
    d.SampleFormat = format;
    d.BytesPerSample = bytesPerSample;
    d.ChannelCount = 2;
    d.AssignedCount = 2;
    d.ChannelList[0] = 0;
    d.ChannelList[1] = 1;
    d.BufferBytes = BLOCK_FRAMES * 2 * bytesPerSample;
    d.RingBytes = RING_BLOCKS * d.BufferBytes;
    d.SampleCount = 0;  // as monitoring start clears it
    gConfig.SampleFormat[0] = format;
  }

  // Polls on every timer-2 tick, appending each block's samples and the device's count after
  // it; at most `blocks` blocks, and none after a poll that stopped monitoring.
  void CollectBlocks(int blocks, DWORD timeoutMs) {
    SetDeviceMessageHandler([this, blocks](UINT message, WPARAM wParam, LPARAM) {
      if (message != WM_TIMER || wParam != ACQUISITION_POLL || blockCount_ >= blocks || stops_ > 0)
        return;
      NiDaqmxPollResult result = PollNiDaqmxDevice(window_, 0);
      if (result == NIDAQMX_POLL_STOPPED) ++stops_;
      if (result == NIDAQMX_POLL_RESTARTED) restartsAtBlock_.push_back(blockCount_);
      if (result != NIDAQMX_POLL_BLOCK) return;
      const DeviceState& d = gDeviceStates[0];
      positions_.push_back(d.BlockData - d.RingStart);
      counts_.push_back(d.SampleCount);
      for (int i = 0; i < d.BufferBytes; i += d.BytesPerSample)
        ring_.push_back(ReadSampleValue(d.BlockData + i, d.BytesPerSample));
      ++blockCount_;
    });
    PumpMessagesUntil([&] { return blockCount_ >= blocks || stops_ > 0; }, timeoutMs);
    SetDeviceMessageHandler(nullptr);
  }

  // The blocks collected from `firstBlock` to before `endBlock` equal the scripted signal from
  // scan 0 on.
  void ExpectSequenceInBlocks(size_t firstBlock, size_t endBlock, const BoardFormat& board) {
    for (size_t f = firstBlock * BLOCK_FRAMES; f < endBlock * BLOCK_FRAMES && f < ring_.size() / 2; ++f) {
      size_t scan = f - firstBlock * BLOCK_FRAMES;
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(ring_[2 * f + c], board.Expected(sequence_[2 * (scan % SEQUENCE_FRAMES) + c]))
            << board.Name << " frame " << f << " channel " << c;
    }
  }

  // Every collected frame equals the scripted signal from scan 0 on.
  void ExpectSequenceArrived(const BoardFormat& board) {
    ASSERT_FALSE(ring_.empty());
    size_t frames = ring_.size() / 2;
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c) {
        int16_t x = sequence_[2 * (f % SEQUENCE_FRAMES) + c];
        ASSERT_EQ(ring_[2 * f + c], board.Expected(x)) << board.Name << " frame " << f << " channel " << c;
      }
    EXPECT_EQ(gDeviceStates[0].SampleCount, static_cast<uint64_t>(frames));
    for (size_t b = 0; b < positions_.size(); ++b)
      EXPECT_EQ(positions_[b], static_cast<ptrdiff_t>((b % RING_BLOCKS) * gDeviceStates[0].BufferBytes))
          << "block " << b;
  }

  std::string ChannelLog(int channel) { return ReadTextFile(logFolder_ + "\\daq" + std::to_string(channel) + ".log"); }

  HWND window_ = nullptr;
  std::string scriptPath_, simLogPath_, wavPath_, logFolder_;
  std::vector<int16_t> sequence_;
  std::vector<int32_t> ring_;
  std::vector<ptrdiff_t> positions_;
  std::vector<uint64_t> counts_;
  std::vector<int> restartsAtBlock_;  // blocks collected before each restart
  int blockCount_ = 0;
  int stops_ = 0;
};

TEST(NiDaqmxPollPeriodTest, QuarterOfTheBufferLengthAtMost100Ms) {
  const struct {
    float Seconds;
    UINT Ms;
  } cases[] = {{0.3f, 75}, {1.0f, 100}, {0.4f, 100}, {0.05f, 12}, {0.001f, 0},
               {65.8f, 66} /* the length is truncated to 16 bits of ms first */};
  for (const auto& c : cases) EXPECT_EQ(GetNiDaqmxPollPeriod(c.Seconds), c.Ms) << c.Seconds;
}

TEST_F(NiDaqmxDeviceTest, TaskIsSetUpFromTheChannelsAndTheSlot) {
  const struct {
    const char* Name;
    int32_t Category;
    int32_t Differential;
    int32_t Terminal;
  } cases[] = {
      {"single-ended", 0, 0, DAQMX_TERMINAL_RSE},
      {"differential", 0, 1, DAQMX_TERMINAL_DIFF},
      {"category that asks for the default", 14644, 1, DAQMX_TERMINAL_DEFAULT},
  };
  for (const auto& c : cases) {
    std::remove(simLogPath_.c_str());
    LoadScript("category=" + std::to_string(c.Category));
    SetUpDevice(FORMAT_16_INT, 2);
    gConfig.Differential[0] = c.Differential;
    gConfig.ActualSampleRate[0] = 0;
    ASSERT_EQ(StartInputDevice(window_, 0), 1) << c.Name;
    EXPECT_EQ(gConfig.ActualSampleRate[0], RATE);
    const DeviceState& d = gDeviceStates[0];
    EXPECT_NE(d.Handle, nullptr);
    const uint32_t task = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.Handle));
    // Nothing of the rest of the start lies between the task's start and its first read: the
    // first poll starts it.
    EXPECT_EQ(ReadTextFile(simLogPath_).find("DAQmxStartTask"), std::string::npos) << c.Name;
    EXPECT_EQ(PollNiDaqmxDevice(window_, 0), NIDAQMX_POLL_NO_BLOCK);
    EXPECT_NE(ReadTextFile(simLogPath_).find("DAQmxStartTask task=" + std::to_string(task) + " -> 0"),
              std::string::npos);
    EXPECT_EQ(d.AcquirePos, d.RingStart);
    EXPECT_EQ(d.BlockData, d.RingEnd - d.BufferBytes);
    EXPECT_EQ(d.ProcessedPos, d.RingEnd - d.BufferBytes);
    EXPECT_EQ(d.RingEnd - d.RingStart, d.RingBytes);
    CloseInputDevice(window_, 0);
    EXPECT_EQ(gDeviceStates[0].Handle, nullptr);

    std::string log = ReadTextFile(simLogPath_);
    std::string term = " term=" + std::to_string(c.Terminal) + " ";
    // Gain 1 gives +-10 V, gain 10 +-1 V.
    EXPECT_NE(log.find("chan=\"Dev1/ai0\" name=\"\"" + term + "min=-10 max=10 units=10348"), std::string::npos)
        << c.Name << "\n" << log;
    EXPECT_NE(log.find("chan=\"Dev1/ai3\" name=\"\"" + term + "min=-1 max=1 units=10348"), std::string::npos)
        << c.Name << "\n" << log;
    // Room for two blocks of samples per channel, as bytes per channel.
    size_t timing = log.find("rate=20000 edge=10280 mode=10123 samps=" +
                             std::to_string(2 * d.BufferBytes / d.ChannelCount) + " -> 0");
    EXPECT_NE(timing, std::string::npos) << log;
    // The driver's buffer holds 10 s of the board (not the clock's two blocks, 0.1 s here):
    // a read that comes late on a busy machine still finds every sample.
    size_t buffer = log.find("DAQmxCfgInputBuffer task=" + std::to_string(task) + " samps=200000 -> 0");
    size_t start = log.find("DAQmxStartTask");
    size_t stop = log.find("DAQmxStopTask");
    size_t clear = log.find("DAQmxClearTask");
    EXPECT_NE(buffer, std::string::npos) << log;
    EXPECT_LT(timing, buffer);
    EXPECT_LT(buffer, start);
    EXPECT_LT(start, stop);
    EXPECT_LT(stop, clear);
    UnloadNiDaqmxDriver();
  }
}

TEST_F(NiDaqmxDeviceTest, ScriptedSignalArrivesInTheRingAtTheBoardWidth) {
  for (const BoardFormat& board : BOARD_FORMATS) {
    std::remove(simLogPath_.c_str());
    LoadScript("", board.AiBits, board.Format == FORMAT_12_OFFSET);
    SetUpDevice(board.Format, board.BytesPerSample);
    ring_.clear();
    positions_.clear();
    blockCount_ = 0;
    ASSERT_EQ(StartInputDevice(window_, 0), 1) << board.Name;
    CollectBlocks(10, 5000);
    CloseInputDevice(window_, 0);
    ASSERT_EQ(blockCount_, 10) << board.Name;
    EXPECT_EQ(stops_, 0);
    ExpectSequenceArrived(board);
    EXPECT_NE(ReadTextFile(simLogPath_).find(board.ReadCall), std::string::npos) << board.Name;
    EXPECT_EQ(gNiDaqmxOverruns[0], 0u);
    UnloadNiDaqmxDriver();
  }
}

TEST_F(NiDaqmxDeviceTest, FullRingKeepsTheSamplesInTheDriverAndLogsAnOverrun) {
  const BoardFormat& board = BOARD_FORMATS[3];  // 24-bit
  LoadScript("", board.AiBits);
  SetUpDevice(board.Format, board.BytesPerSample);
  ASSERT_EQ(StartInputDevice(window_, 0), 1);
  CollectBlocks(2, 3000);
  ASSERT_EQ(blockCount_, 2);
  // Nobody polls for three rings' worth of time.
  Sleep(3 * RING_BLOCKS * BLOCK_FRAMES * 1000 / RATE);
  CollectBlocks(14, 8000);
  ASSERT_EQ(blockCount_, 14);
  EXPECT_EQ(stops_, 0);
  // No block was overwritten or skipped: the backlog came out of the driver in order.
  ExpectSequenceArrived(board);
  EXPECT_GE(gNiDaqmxOverruns[0], 1u);
  std::string log = ChannelLog(0);
  EXPECT_NE(log.find("NI-DAQmx read overrun"), std::string::npos) << log;
  EXPECT_NE(ChannelLog(1).find("NI-DAQmx read overrun"), std::string::npos);
  // One line per episode, not one per tick.
  EXPECT_LE(gNiDaqmxOverruns[0], 2u);
}

TEST_F(NiDaqmxDeviceTest, StallDeliversNoBlocksAndTheSignalGoesOnAfterIt) {
  LoadScript("stall=0.2 0.4");
  SetUpDevice(FORMAT_16_INT, 2);
  ASSERT_EQ(StartInputDevice(window_, 0), 1);
  DWORD start = GetTickCount();
  CollectBlocks(12, 5000);
  DWORD elapsed = GetTickCount() - start;
  ASSERT_EQ(blockCount_, 12);
  EXPECT_EQ(stops_, 0);
  EXPECT_GE(elapsed, 12u * 50u + 350u) << "the stall held nothing back";
  ExpectSequenceArrived(BOARD_FORMATS[0]);
}

// A read that fails after the board delivered (its buffer overflowed while the machine
// stalled) does not end the run: the task starts again, the LOG names the error and the gap,
// the device counts on past the lost frames, and no box waits for anybody. Before, monitoring
// stopped for the rest of the night.
TEST_F(NiDaqmxDeviceTest, ReadErrorRestartsTheTaskAfterALoggedGap) {
  gDecimalSeparator = ',';
  for (int watchdog = 0; watchdog <= 1; ++watchdog) {
    SCOPED_TRACE(watchdog ? "watchdog on" : "watchdog off");
    std::remove(simLogPath_.c_str());
    LoadScript("overflow=0.3");
    SetUpDevice(FORMAT_16_INT, 2);
    gWatchdogEnabled = watchdog;
    stops_ = blockCount_ = 0;
    ring_.clear();
    positions_.clear();
    counts_.clear();
    restartsAtBlock_.clear();
    ASSERT_EQ(StartInputDevice(window_, 0), 1);
    CollectBlocks(16, 8000);
    ASSERT_EQ(blockCount_, 16);
    EXPECT_EQ(stops_, 0);
    ASSERT_EQ(restartsAtBlock_.size(), 1u);
    const size_t before = static_cast<size_t>(restartsAtBlock_[0]);
    ASSERT_GT(before, 0u);
    EXPECT_EQ(gWatchdogRestart, 0) << "nothing for the watchdog to restart";
    EXPECT_EQ(QueuedMessageBoxCount(), 0);
    EXPECT_TRUE(TakeCaughtMessageBoxes().empty());

    // Both channels' LOG: the driver's error, then the gap in seconds and samples.
    for (int channel = 0; channel <= 1; ++channel) {
      std::string log = ChannelLog(channel);
      size_t error = log.find("\tNI-DAQmx read error: Simulator: the input buffer overflowed");
      size_t gap = log.find("\tNI-DAQmx input restarted after a gap of ");
      EXPECT_NE(error, std::string::npos) << log;
      ASSERT_NE(gap, std::string::npos) << log;
      EXPECT_LT(error, gap);
      int whole = -1, thousandths = -1;
      unsigned long long samples = 0;
      ASSERT_EQ(std::sscanf(log.c_str() + gap, "\tNI-DAQmx input restarted after a gap of %d,%3d s (%llu samples)",
                            &whole, &thousandths, &samples), 3)
          << log;
      EXPECT_EQ(whole * 1000 + thousandths, static_cast<int>((samples * 1000 + RATE / 2) / RATE)) << log;
      // Blocks up to the gap count on from frame 0, those after it past the lost frames.
      for (size_t b = 0; b < counts_.size(); ++b)
        EXPECT_EQ(counts_[b], (b + 1) * BLOCK_FRAMES + (b >= before ? samples : 0)) << "block " << b;
      // Lost: less than the run so far.
      EXPECT_LT(samples, static_cast<unsigned long long>(RATE) * 8);
    }
    // Before the gap the board's frames from scan 0; after it the restarted task's, again from
    // its scan 0, in the ring blocks that follow.
    ExpectSequenceInBlocks(0, before, BOARD_FORMATS[0]);
    ExpectSequenceInBlocks(before, positions_.size(), BOARD_FORMATS[0]);
    for (size_t b = 0; b < positions_.size(); ++b)
      EXPECT_EQ(positions_[b], static_cast<ptrdiff_t>((b % RING_BLOCKS) * gDeviceStates[0].BufferBytes)) << b;
    std::string sim = ReadTextFile(simLogPath_);
    EXPECT_NE(sim.find("overrun=1"), std::string::npos) << sim;
    CloseInputDevice(window_, 0);
    for (const char* name : {"daq0.log", "daq1.log"}) std::remove((logFolder_ + "\\" + name).c_str());
    UnloadNiDaqmxDriver();
  }
  gWatchdogEnabled = 0;
}

// Where starting the task again cannot mend the read, monitoring stops as before: the box
// after the poll (none while the watchdog restarts monitoring) and the LOG name the failure.
TEST_F(NiDaqmxDeviceTest, ReadErrorThatARestartDoesNotMendStopsMonitoring) {
  const struct {
    const char* Name;
    const char* DeviceKeys;
    const char* Errors;
    const char* Caption;      // of the box
    const char* TextEnd;      // of the box's text
    const char* LogLine;
    int Restarts;
    bool WatchdogAsked;       // gWatchdogRestart set, the box quiet with the watchdog
  } cases[] = {
      {"a read fails before the first block", "", "ReadBinaryI16=-209100 1 1", "NIDAQmx error", " #1",
       "\tNI-DAQmx read error: Simulator: ", 0, true},
      {"the restarted task fails again before a block", "", "ReadBinaryI16=-209100 30", "NIDAQmx error",
       " #1", "\tNI-DAQmx read error: Simulator: ", 1, true},
      {"the restart's start fails", "overflow=0.3", "StartTask=-209100 2 1",
       "NIDAQmx error : DAQmxStartTask (AI)", "", "\tNI-DAQmx restart error: Simulator: ", 0, true},
      {"the first poll's start fails", "", "StartTask=-209100 1 1", "NIDAQmx error : DAQmxStartTask (AI)", "",
       "\tNI-DAQmx start error: Simulator: ", 0, false},
  };
  for (const auto& c : cases)
    for (int watchdog = 0; watchdog <= 1; ++watchdog) {
      SCOPED_TRACE(std::string(c.Name) + (watchdog ? ", watchdog on" : ", watchdog off"));
      LoadScriptWithErrors(c.Errors, 16, c.DeviceKeys);
      SetUpDevice(FORMAT_16_INT, 2);
      gWatchdogEnabled = watchdog;
      gWatchdogRestart = 0;
      stops_ = blockCount_ = 0;
      restartsAtBlock_.clear();
      ASSERT_EQ(StartInputDevice(window_, 0), 1);
      CollectBlocks(1000, 5000);
      EXPECT_EQ(stops_, 1);
      EXPECT_EQ(static_cast<int>(restartsAtBlock_.size()), c.Restarts);
      EXPECT_EQ(gWatchdogRestart, c.WatchdogAsked ? 1 : 0);
      EXPECT_TRUE(TakeCaughtMessageBoxes().empty()) << "no box inside the poll";
      if (watchdog && c.WatchdogAsked) {
        EXPECT_EQ(QueuedMessageBoxCount(), 0);
      } else {
        ASSERT_EQ(QueuedMessageBoxCount(), 1);
        QueuedMessageBox box;
        ASSERT_EQ(TakeQueuedMessageBox(&box), 1);
        std::string text = box.Text;
        EXPECT_STREQ(box.Caption, c.Caption);
        EXPECT_EQ(text.rfind("Simulator: ", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.TextEnd)), c.TextEnd) << text;
      }
      EXPECT_NE(ChannelLog(0).find(c.LogLine), std::string::npos) << ChannelLog(0);
      CloseInputDevice(window_, 0);
      std::remove((logFolder_ + "\\daq0.log").c_str());
      std::remove((logFolder_ + "\\daq1.log").c_str());
      UnloadNiDaqmxDriver();
    }
  gWatchdogEnabled = gWatchdogRestart = 0;
}

// Block processing of device 0 as timer 2 runs it: where each block lay and the frames counted
// when it was processed.
struct ProcessedBlock {
  ptrdiff_t Offset;
  uint64_t SampleCount;
};
std::vector<ProcessedBlock> gProcessedBlocks;
int gStopAtBlock;        // the block (1-based) that stops monitoring; 0 none
bool gStopRequestOnly;   // asks for the stop (as a block does under the road) or stops at once
HWND gStopWindow;

void NoteProcessedBlock(int flag) {
  if (flag != 0) return;  // block processing reads the digital inputs with 0, once per block
  const DeviceState& d = gDeviceStates[0];
  gProcessedBlocks.push_back({d.BlockData - d.RingStart, d.SampleCount});
  if (static_cast<int>(gProcessedBlocks.size()) != gStopAtBlock) return;
  if (gStopRequestOnly)
    StopMonitoringSafely(gStopWindow, 0);
  else
    StopMonitoring(gStopWindow, 0);
}

// One tick of timer 2 takes every whole block the board has delivered, in ring order, each
// once; a stop inside a block (at once, or asked for until the road is done) ends the tick.
// A tick once took one block only: with a board buffer shorter than the tick the program fell
// behind the board and the driver overwrote what it had not read.
TEST_F(NiDaqmxDeviceTest, OnePollTickProcessesEveryWaitingBlockUntilAStop) {
  const struct {
    const char* Name;
    int StopAt;
    bool RequestOnly;
    size_t Processed;  // 0: every block that waits, at least 3
  } cases[] = {
      {"no stop", 0, false, 0},
      {"stop inside the 2nd block", 2, false, 2},
      {"stop asked for in the 2nd block", 2, true, 2},
  };
  for (const auto& c : cases) {
    LoadScript("");
    SetUpDevice(FORMAT_16_INT, 2);
    DeviceState& d = gDeviceStates[0];
    d.RingBytes = 8 * d.BufferBytes;  // room for the blocks that wait, and more
    gProcessedBlocks.clear();
    gStopAtBlock = c.StopAt;
    gStopRequestOnly = c.RequestOnly;
    gStopWindow = window_;
    gPlatformHooks.ReadDigitalInputs = NoteProcessedBlock;
    ASSERT_EQ(StartInputDevice(window_, 0), 1) << c.Name;
    ASSERT_EQ(PollNiDaqmxDevice(window_, 0), NIDAQMX_POLL_NO_BLOCK) << "the first poll starts the task";
    gMonitoring = 1;
    gSkipInputBlocks = 0;
    // Three and a half blocks are acquired before the tick comes.
    Sleep(3 * 50 + 25);
    PollAcquisitionInputs(window_);
    ResetPlatformHooks();
    if (c.Processed)
      ASSERT_EQ(gProcessedBlocks.size(), c.Processed) << c.Name;
    else
      ASSERT_GE(gProcessedBlocks.size(), 3u) << c.Name;
    for (size_t b = 0; b < gProcessedBlocks.size(); ++b) {
      EXPECT_EQ(gProcessedBlocks[b].Offset, static_cast<ptrdiff_t>(b * d.BufferBytes)) << c.Name << " block " << b;
      EXPECT_EQ(gProcessedBlocks[b].SampleCount, (b + 1) * BLOCK_FRAMES) << c.Name << " block " << b;
    }
    if (c.StopAt) {
      EXPECT_EQ(gMonitoring, 0) << c.Name;
      EXPECT_EQ(d.Handle, nullptr) << c.Name << ": the stop closed the board";
    } else {
      EXPECT_EQ(gMonitoring, 1);
      EXPECT_EQ(d.SampleCount, gProcessedBlocks.size() * BLOCK_FRAMES);
    }
    gMonitoring = 0;
    CloseInputDevice(window_, 0);
    TakeStopMonitoringRequest();
    UnloadNiDaqmxDriver();
  }
}

TEST_F(NiDaqmxDeviceTest, FailedSetUpClearsTheTaskAndNamesTheCall) {
  const struct {
    const char* Errors;
    const char* Caption;
  } cases[] = {
      {"CreateAIVoltageChan=-209100 2 1", "NIDAQmx error : DAQmxCreateAIVoltageChan (Dev1/ai3 )"},
      {"CfgSampClkTiming=-209100", "NIDAQmx error : DAQmxCfgSampClkTiming"},
      {"CfgInputBuffer=-209100", "NIDAQmx error : DAQmxCfgInputBuffer"},
  };
  for (const auto& c : cases)
    for (int quiet = 0; quiet <= 1; ++quiet) {
      std::remove(simLogPath_.c_str());
      LoadScriptWithErrors(c.Errors);
      SetUpDevice(FORMAT_16_INT, 2);
      gWatchdogEnabled = quiet;
      gWatchdogRestart = quiet;
      EXPECT_EQ(StartInputDevice(window_, 0), 0) << c.Caption;
      EXPECT_EQ(gDeviceStates[0].Handle, nullptr) << c.Caption;
      std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
      if (quiet) {
        EXPECT_TRUE(boxes.empty()) << c.Caption;
      } else {
        ASSERT_EQ(boxes.size(), 1u) << c.Caption;
        EXPECT_EQ(boxes[0].Caption, c.Caption);
        EXPECT_EQ(boxes[0].Text.rfind("Simulator: ", 0), 0u) << boxes[0].Text;
      }
      // Nothing stays open: the task was cleared and no timer polls it.
      std::string log = ReadTextFile(simLogPath_);
      EXPECT_NE(log.find("DAQmxClearTask"), std::string::npos) << c.Caption << "\n" << log;
      int ticks = 0;
      SetDeviceMessageHandler([&](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_TIMER && wParam == ACQUISITION_POLL) ++ticks;
      });
      PumpMessagesFor(60);
      SetDeviceMessageHandler(nullptr);
      EXPECT_EQ(ticks, 0) << c.Caption;
      UnloadNiDaqmxDriver();
    }
  gWatchdogEnabled = gWatchdogRestart = 0;
}

TEST_F(NiDaqmxDeviceTest, NoneFailsSilentlyAndDecimatedGetsADoubleRing) {
  DeviceState& d = gDeviceStates[0];
  d.DeviceType = DEVICE_NONE;
  EXPECT_EQ(StartInputDevice(window_, 0), 0);

  std::memset(&d, 0, sizeof d);
  d.DeviceType = DECIMATED;
  d.ConfigSlot = 2;
  d.RingBytes = 6000;
  d.BufferBytes = 1000;
  gConfig.SampleRate[2] = 44100;
  gConfig.ActualSampleRate[2] = 0;
  gTriggeringDisabled = 1;
  gFilePromptOpen = 1;
  ASSERT_EQ(StartInputDevice(window_, 0), 1);
  EXPECT_EQ(gConfig.ActualSampleRate[2], 44100);
  EXPECT_EQ(d.RingEnd - d.RingStart, 6000);
  for (uint8_t* p : {d.BlockData, d.DecimatedWritePos, d.NextBufferPos, d.ProcessedPos})
    EXPECT_EQ(p, d.RingStart);
  // The ring and the mixing ring behind it are zero and writable.
  for (int i = 0; i < 2 * 6000; ++i) ASSERT_EQ(d.RingStart[i], 0) << i;
  std::memset(d.RingStart, 1, 2 * 6000);
  EXPECT_EQ(gTriggeringDisabled, 0);
  EXPECT_EQ(gFilePromptOpen, 0);
}

TEST_F(NiDaqmxDeviceTest, ClosingStopsTheControlOutputTaskOnlyWhenOutputsGoToDigitalLines) {
  LoadScript("");
  for (int toLines = 0; toLines <= 1; ++toLines) {
    std::remove(simLogPath_.c_str());
    TaskHandle task = nullptr;
    ASSERT_EQ(gNiDaqmx.DAQmxCreateTask("", &task), 0);
    ASSERT_EQ(gNiDaqmx.DAQmxCreateDOChan(task, "Dev1/port0/line0:7", "", DAQMX_LINES_ONE_CHANNEL), 0);
    ASSERT_EQ(gNiDaqmx.DAQmxStartTask(task), 0);
    gControlOutputTask = task;
    gControlOutputFlags = toLines ? 1 : 0;
    gDeviceStates[0].DeviceType = DEVICE_NONE;
    CloseInputDevice(window_, 0);
    std::string log = ReadTextFile(simLogPath_);
    bool stopped = log.find("DAQmxStopTask") != std::string::npos &&
                   log.find("DAQmxClearTask") != std::string::npos;
    EXPECT_EQ(stopped, toLines == 1) << log;
    EXPECT_EQ(gControlOutputTask == nullptr, toLines == 1);
    if (gControlOutputTask) gNiDaqmx.DAQmxClearTask(gControlOutputTask);
    gControlOutputTask = nullptr;
  }
  gControlOutputFlags = 0;
}

TEST_F(NiDaqmxDeviceTest, FileInputThatCannotOpenItsFileLeavesNothingOpen) {
  // Without a playback engine every file fails to open. Neither says so here: a broken file
  // input is reported once by the check at monitoring start, and the sound-card box is only
  // for an output that failed.
  for (uint8_t type : {WAV_FILE, WAV_FILE_FOLDER}) {
    DeviceState& d = gDeviceStates[0];
    d.DeviceType = type;
    d.ConfigSlot = 1;
    d.HeaderCount = 4;
    d.BufferBytes = 4096;
    d.RingBytes = 4 * 4096;
    gConfig.OutType[1] = SOUND_CARD;
    EXPECT_EQ(StartInputDevice(window_, 0), 0) << int{type};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.WaveHeaders[i], nullptr) << int{type};
    EXPECT_EQ(d.Handle, nullptr);
    EXPECT_EQ(d.SourceFile, nullptr);
    EXPECT_TRUE(TakeCaughtMessageBoxes().empty()) << int{type};
  }
}

}  // namespace
