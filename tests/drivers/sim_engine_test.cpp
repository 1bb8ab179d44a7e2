// The simulated driver's functions, called directly with a clock the test moves.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/nicaiu_sim/sim_errors.h"
#include "tools/nicaiu_sim/sim_exports.h"
#include "tools/nicaiu_sim/sim_state.h"

namespace {

// The time in seconds that the engine sees. Tests move it by hand, and FakeSleep moves it whenever
// the engine waits, so a timed read finishes at once and the time it took can be checked closely.
double gFakeNow = 0;
double FakeNow() { return gFakeNow; }
void FakeSleep(double seconds) { gFakeNow += seconds; }

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The unnamed stream closes the file at the end of the statement, so the engine finds the complete
// text at its next call.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Compares each sample of one channel with the one a scan earlier in the interleaved data. Zero
// counts as positive, so every full period of a sine adds two.
int CountSignChanges(const std::vector<int16_t>& samples, size_t channel, size_t channels) {
  int changes = 0;
  for (size_t i = channel + channels; i < samples.size(); i += channels)
    if ((samples[i - channels] < 0) != (samples[i] < 0)) ++changes;
  return changes;
}

// Gives each test the fake clock and its own script and log. A test calls Load first, which resets
// the simulator so that task numbers begin at 1 again, then calls the driver functions directly,
// moves gFakeNow and checks results, gSim or the log.
class SimEngine : public testing::Test {
 protected:
  void SetUp() override {
    // The clock does not start at zero, so script times such as stall=0.1 come out right only when
    // they are counted from a start and not from the clock's origin.
    gFakeNow = 1000.0;
    SetSimClock(FakeNow, FakeSleep);
    // The test's name in the file names keeps tests apart when several processes run them side by
    // side.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    scriptPath_ = testing::TempDir() + "sim_engine_" + name + ".ini";
    logPath_ = testing::TempDir() + "sim_engine_" + name + ".log";
    std::remove(logPath_.c_str());
  }
  void TearDown() override {
    SetSimClock(nullptr, nullptr);
    // The state is reset before the files are deleted, so no task or path of this test reaches the
    // next one.
    ResetSim(SimScript(), "", "");
    std::remove(scriptPath_.c_str());
    std::remove(logPath_.c_str());
  }

  // Parses the text itself but also writes it to the script file, because digital reads look at
  // that file again later. A test that calls Load twice starts over with an empty set of tasks.
  void Load(const std::string& text) {
    WriteFile(scriptPath_, text);
    SimScript script;
    std::string error;
    ASSERT_TRUE(ParseSimScript(text, &script, &error)) << error;
    ResetSim(script, scriptPath_, logPath_);
  }

  // Goes all the way to a running task, so acquisition begins at the current fake time. The range
  // is symmetric around zero, and the clock asks for 100,000 scans, which also decides the size of
  // the input buffer at the rates used here.
  TaskHandle StartInputTask(const char* channels, double rate, double maxVolts = 10.0) {
    TaskHandle task = nullptr;
    EXPECT_EQ(DAQmxCreateTask("", &task), 0);
    EXPECT_EQ(DAQmxCreateAIVoltageChan(task, channels, "", DAQMX_TERMINAL_RSE, -maxVolts, maxVolts,
                                       DAQMX_UNITS_VOLTS, nullptr), 0);
    EXPECT_EQ(DAQmxCfgSampClkTiming(task, "", rate, DAQMX_EDGE_RISING, DAQMX_SAMPLE_MODE_CONTINUOUS,
                                    100000), 0);
    EXPECT_EQ(DAQmxStartTask(task), 0);
    return task;
  }

  // Appends what has arrived to the caller's samples, so that several reads join into one signal,
  // and returns the number of scans. It expects success; tests of failing reads call the driver
  // function themselves.
  int32_t ReadAvailable(TaskHandle task, std::vector<int16_t>* samples, uint32_t channels) {
    std::vector<int16_t> buffer(200000);
    int32_t read = -1;
    int32_t status = DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER,
                                        buffer.data(), static_cast<uint32_t>(buffer.size()), &read, nullptr);
    EXPECT_EQ(status, 0);
    // The count is in scans, so it is multiplied by the number of channels to get the number of
    // values.
    samples->insert(samples->end(), buffer.begin(), buffer.begin() + read * channels);
    return read;
  }

  std::string scriptPath_;
  std::string logPath_;
};

// In the default range of 10 V these amplitudes are half and a quarter of full scale, and the
// different frequencies show whether the channels were swapped.
const char TWO_SINES[] =
    "[Dev1/ai0]\nsignal=sine\nfrequency=1000\namplitude=5\n"
    "[Dev1/ai1]\nsignal=sine\nfrequency=3000\namplitude=2.5\n";

TEST_F(SimEngine, InputDeliversWhatTheClockHasAcquiredInterleavedByScan) {
  Load(TWO_SINES);
  TaskHandle task = StartInputTask("Dev1/ai0:1", 100000);
  std::vector<int16_t> samples;
  EXPECT_EQ(ReadAvailable(task, &samples, 2), 0);  // nothing at the start
  // 0.05 s at 100 kHz is 5000 scans; the later 0.15 s adds 15,000.
  gFakeNow += 0.05;
  EXPECT_EQ(ReadAvailable(task, &samples, 2), 5000);
  EXPECT_EQ(ReadAvailable(task, &samples, 2), 0);  // the clock has not moved
  gFakeNow += 0.15;
  EXPECT_EQ(ReadAvailable(task, &samples, 2), 15000);

  // The two reads join into one continuous 0.2 s of each sine.
  EXPECT_NEAR(CountSignChanges(samples, 0, 2), 400, 1);
  EXPECT_NEAR(CountSignChanges(samples, 1, 2), 1200, 1);
  int peak0 = 0, peak1 = 0;
  for (size_t i = 0; i < samples.size(); i += 2) {
    peak0 = std::max(peak0, std::abs(static_cast<int>(samples[i])));
    peak1 = std::max(peak1, std::abs(static_cast<int>(samples[i + 1])));
  }
  // A 1000 Hz period is 100 samples here, so a sample falls on the peak itself: 0.5 x 32767 =
  // 16383.5, and for the other channel 0.25 x 32767 = 8191.75.
  EXPECT_NEAR(peak0, 16384, 2);
  EXPECT_NEAR(peak1, 8192, 2);
}

// Goes through the three ends of a counted read: it waits until the samples are there, gives up at
// the timeout, or is refused because the array is too small for the count.
TEST_F(SimEngine, CountedReadsWaitForTheirSamplesOrTimeOut) {
  Load(TWO_SINES);
  TaskHandle task = StartInputTask("Dev1/ai0", 100000);
  std::vector<int16_t> buffer(100000);
  int32_t read = 0;
  double before = gFakeNow;
  // No scan is waiting yet, so the engine must sleep through FakeSleep until 10,000 scans have
  // arrived, 0.1 s at this rate. The tolerance allows a wait that runs slightly past the last one.
  EXPECT_EQ(DAQmxReadBinaryI16(task, 10000, 1.0, DAQMX_GROUP_BY_CHANNEL, buffer.data(), 100000, &read,
                               nullptr), 0);
  EXPECT_EQ(read, 10000);
  EXPECT_NEAR(gFakeNow - before, 0.1, 0.0005);

  before = gFakeNow;
  EXPECT_EQ(DAQmxReadBinaryI16(task, 50000, 0.05, DAQMX_GROUP_BY_CHANNEL, buffer.data(), 100000, &read,
                               nullptr), SIM_ERROR_TIMEOUT);
  // A timed-out read must use up its whole timeout and no more. 0.05 s at 100 kHz brings about
  // 5000 of the 50,000 samples asked for.
  EXPECT_NEAR(gFakeNow - before, 0.05, 1e-9);
  EXPECT_NEAR(read, 5000, 20);  // what had arrived is handed over with the error

  // 200,000 samples cannot fit the 100,000 values of the array, whatever the timeout.
  EXPECT_EQ(DAQmxReadBinaryI16(task, 200000, 1.0, DAQMX_GROUP_BY_CHANNEL, buffer.data(), 100000, &read,
                               nullptr), SIM_ERROR_BUFFER_TOO_SMALL);
}

TEST_F(SimEngine, GroupByChannelPutsEachChannelInOneRun) {
  Load("[Dev1/ai2]\nsignal=sine\nfrequency=250\namplitude=10\n");
  TaskHandle task = StartInputTask("Dev1/ai1:2", 1000);
  // 4 ms at 1000 Hz is four scans. Grouped by channel, all four samples of ai1 come before the
  // first of ai2; grouped by scan they would alternate.
  gFakeNow += 0.004;
  int16_t data[8] = {};
  int32_t read = 0;
  ASSERT_EQ(DAQmxReadBinaryI16(task, 4, 0.0, DAQMX_GROUP_BY_CHANNEL, data, 8, &read, nullptr), 0);
  // ai1 is silent, ai2 a quarter period per sample: 0, +full, 0, -full.
  EXPECT_EQ(std::vector<int16_t>(data, data + 8), (std::vector<int16_t>{0, 0, 0, 0, 0, 32767, 0, -32767}));
}

TEST_F(SimEngine, AStallHoldsBackSamplesOfEveryTaskOnTheDevice) {
  // The first number is when the stall begins and the second how long it lasts, in seconds: from
  // 0.1 s to 0.3 s here. After 0.2 s only the first 0.1 s is delivered, 1000 scans at 10 kHz, and
  // at 0.25 s still nothing more.
  Load("[Dev1]\nstall=0.1 0.2\n");
  TaskHandle task = StartInputTask("Dev1/ai0", 10000);
  std::vector<int16_t> samples;
  gFakeNow += 0.2;
  EXPECT_EQ(ReadAvailable(task, &samples, 1), 1000);
  gFakeNow += 0.05;
  EXPECT_EQ(ReadAvailable(task, &samples, 1), 0);

  // A task started again during the stall waits for its end too.
  ASSERT_EQ(DAQmxClearTask(task), 0);
  // Started at 0.25 s, with the stall still running until 0.3 s. At 0.35 s only the last 0.05 s
  // counts, 500 scans instead of 1000, so the stall belongs to the device and not to the task.
  task = StartInputTask("Dev1/ai0", 10000);
  gFakeNow += 0.1;
  EXPECT_EQ(ReadAvailable(task, &samples, 1), 500);  // the stall ended 0.05 s after the start
}

TEST_F(SimEngine, InjectedErrorsHitTheCountedCallsOnly) {
  // The numbers are the code, the first call that fails and how many calls fail. Reads 3 and 4
  // fail and read 5 works again; for StartTask only the second call fails.
  Load("[Errors]\nReadBinaryI16=-209100 3 2\nStartTask=-50103 2 1\n");
  TaskHandle task = StartInputTask("Dev1/ai0", 1000);
  std::vector<int32_t> results;
  int16_t data[100];
  for (int call = 1; call <= 5; ++call) {
    int32_t read = -1;
    results.push_back(DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER,
                                         data, 100, &read, nullptr));
    // A failed read must set the count to 0 and not leave the caller's old value, here -1.
    if (results.back() != 0) {
      EXPECT_EQ(read, 0);
    }
  }
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, -209100, -209100, 0}));

  ASSERT_EQ(DAQmxStopTask(task), 0);
  // StartInputTask made the first start, so this is the second one and takes the injected error.
  // The task stays usable, and the next start succeeds.
  EXPECT_EQ(DAQmxStartTask(task), -50103);
  EXPECT_EQ(DAQmxStartTask(task), 0);

  char text[256];
  ASSERT_EQ(DAQmxGetErrorString(-209100, text, sizeof text), 0);
  EXPECT_STREQ(text, "Simulator: injected failure.");
  ASSERT_EQ(DAQmxGetErrorString(-50103, text, sizeof text), 0);
  // A code without a text of its own still gets a message that contains the number.
  EXPECT_STREQ(text, "Simulator: error -50103.");
}

TEST_F(SimEngine, RefusesWhatTheDeviceCannotDo) {
  Load("[Dev1]\nai=4\nmaxrate=200000\n");
  struct Case {
    const char* Channel;
    int32_t Terminal;
    double Max;
    int32_t Expected;
  };
  // ai=4 allows ai0 to ai3, so ai4 is the first index refused. An output channel is refused for an
  // input task, and a device other than Dev1 does not exist here.
  const Case channelCases[] = {
      {"Dev1/ai3", DAQMX_TERMINAL_DEFAULT, 10, 0},
      {"Dev1/ai3", DAQMX_TERMINAL_DIFF, 1, 0},
      {"Dev1/ai4", DAQMX_TERMINAL_RSE, 10, SIM_ERROR_INVALID_CHANNEL},
      {"Dev0/ai0", DAQMX_TERMINAL_RSE, 10, SIM_ERROR_INVALID_DEVICE},
      {"Dev2/ai0", DAQMX_TERMINAL_RSE, 10, SIM_ERROR_INVALID_DEVICE},
      {"Dev1/ao0", DAQMX_TERMINAL_RSE, 10, SIM_ERROR_INVALID_CHANNEL},
      {"Dev1/ai0", 12345, 10, SIM_ERROR_INVALID_VALUE},
      {"Dev1/ai0", DAQMX_TERMINAL_RSE, -20, SIM_ERROR_INVALID_VALUE},  // min above max
  };
  // Each case has a new task, so a channel accepted or refused in one case cannot change the
  // result of the next.
  for (const Case& c : channelCases) {
    TaskHandle task = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &task), 0);
    EXPECT_EQ(DAQmxCreateAIVoltageChan(task, c.Channel, "", c.Terminal, -10, c.Max, DAQMX_UNITS_VOLTS,
                                       nullptr), c.Expected) << c.Channel << " " << c.Terminal;
    EXPECT_EQ(DAQmxClearTask(task), 0);
  }

  TaskHandle task = nullptr;
  ASSERT_EQ(DAQmxCreateTask("", &task), 0);
  ASSERT_EQ(DAQmxCreateAIVoltageChan(task, "Dev1/ai0", "", -1, -10, 10, DAQMX_UNITS_VOLTS, ""), 0);
  // A task holds inputs or outputs, not both. The refused call leaves the input channel in place,
  // and the task is configured and started with it below.
  EXPECT_EQ(DAQmxCreateAOVoltageChan(task, "Dev1/ao0", "", -10, 10, DAQMX_UNITS_VOLTS, nullptr),
            SIM_ERROR_MIXED_CHANNELS);
  // A sampled input needs its clock before the start, so this fails until DAQmxCfgSampClkTiming
  // has succeeded.
  EXPECT_EQ(DAQmxStartTask(task), SIM_ERROR_NO_SAMPLE_CLOCK);
  // The limit is inclusive: one above maxrate is refused, and the next call accepts maxrate
  // itself.
  EXPECT_EQ(DAQmxCfgSampClkTiming(task, nullptr, 200001, DAQMX_EDGE_RISING, DAQMX_SAMPLE_MODE_CONTINUOUS,
                                  1000), SIM_ERROR_RATE_TOO_HIGH);
  EXPECT_EQ(DAQmxCfgSampClkTiming(task, nullptr, 200000, DAQMX_EDGE_RISING, DAQMX_SAMPLE_MODE_CONTINUOUS,
                                  1000), 0);
  EXPECT_EQ(DAQmxStartTask(task), 0);
  EXPECT_EQ(DAQmxCreateAIVoltageChan(task, "Dev1/ai1", "", -1, -10, 10, DAQMX_UNITS_VOLTS, ""),
            SIM_ERROR_TASK_RUNNING);

  // One running task per device's inputs: a leaked task blocks the next start.
  TaskHandle second = nullptr;
  ASSERT_EQ(DAQmxCreateTask("", &second), 0);
  ASSERT_EQ(DAQmxCreateAIVoltageChan(second, "Dev1/ai1", "", -1, -10, 10, DAQMX_UNITS_VOLTS, ""), 0);
  ASSERT_EQ(DAQmxCfgSampClkTiming(second, nullptr, 1000, DAQMX_EDGE_RISING, DAQMX_SAMPLE_MODE_CONTINUOUS,
                                  1000), 0);
  // The second task could be created and configured while the first one runs; only the start
  // claims the device's inputs. Clearing the first task, without stopping it, releases them.
  EXPECT_EQ(DAQmxStartTask(second), SIM_ERROR_RESOURCE_RESERVED);
  ASSERT_EQ(DAQmxClearTask(task), 0);
  EXPECT_EQ(DAQmxStartTask(second), 0);
  EXPECT_EQ(DAQmxStopTask(task), SIM_ERROR_INVALID_TASK);  // cleared handles are dead
  EXPECT_EQ(DAQmxClearTask(nullptr), SIM_ERROR_INVALID_TASK);

  TaskHandle named = nullptr, same = nullptr;
  EXPECT_EQ(DAQmxCreateTask("ai", &named), 0);
  // A name can be held by one task at a time. Tasks created with an empty name do not collide, as
  // the two above show.
  EXPECT_EQ(DAQmxCreateTask("ai", &same), SIM_ERROR_DUPLICATE_TASK_NAME);
}

// Follows one output task from an empty buffer through full, partly drained and starved. The
// capture file gathers the accepted samples and is compared at the end.
TEST_F(SimEngine, OutputBufferTakesOnlyWhatFitsAndDrainsWithTheClock) {
  std::string capture = testing::TempDir() + "sim_engine_capture.raw";
  // The capture's exact size is checked below, so nothing from an earlier run may be left in it.
  std::remove(capture.c_str());
  Load("[Dev1]\naocapture=" + capture + "\n");
  TaskHandle task = nullptr;
  ASSERT_EQ(DAQmxCreateTask("", &task), 0);
  ASSERT_EQ(DAQmxCreateAOVoltageChan(task, "Dev1/ao0:1", "", -10, 10, DAQMX_UNITS_VOLTS, nullptr), 0);
  ASSERT_EQ(DAQmxCfgSampClkTiming(task, "", 1000, DAQMX_EDGE_RISING, DAQMX_SAMPLE_MODE_CONTINUOUS, 400), 0);
  ASSERT_EQ(DAQmxSetWriteRegenMode(task, DAQMX_REGEN_DO_NOT_ALLOW), 0);
  // Without regeneration there is nothing to repeat, so a start with no data written is refused.
  EXPECT_EQ(DAQmxStartTask(task), SIM_ERROR_OUTPUT_BUFFER_EMPTY);

  std::vector<int16_t> block(2 * 300);
  // The values run from 0 to 599, so each one tells its place in the block: scan i holds 2i and 2i
  // + 1.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i);
  int32_t written = -1;
  EXPECT_EQ(DAQmxWriteBinaryI16(task, 300, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, block.data(), &written, nullptr), 0);
  EXPECT_EQ(written, 300);
  EXPECT_EQ(DAQmxWriteBinaryI16(task, 300, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, block.data(), &written, nullptr),
            DAQMX_ERROR_NO_ROOM_IN_BUFFER);
  // A write that does not fit whole still puts in what it can: 400 - 300 = 100 scans. The caller
  // must read the count along with the error, or it would send those scans twice.
  EXPECT_EQ(written, 100);
  EXPECT_EQ(DAQmxWriteBinaryI16(task, 300, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, block.data(), &written, nullptr),
            DAQMX_ERROR_NO_ROOM_IN_BUFFER);
  EXPECT_EQ(written, 0);

  ASSERT_EQ(DAQmxStartTask(task), 0);
  gFakeNow += 0.25;  // 250 scans played
  EXPECT_EQ(DAQmxWriteBinaryI16(task, 300, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, block.data(), &written, nullptr),
            DAQMX_ERROR_NO_ROOM_IN_BUFFER);
  // The full buffer played 250 scans, so 250 of the 300 offered fit and it is full again.
  EXPECT_EQ(written, 250);

  // Starved: the clock outruns the data; the write reports the lost scans in the log.
  gFakeNow += 1.0;
  // In 1 s the clock wants 1000 scans but the buffer held 400, so 600 are counted as underflow.
  // The empty buffer then takes the whole block.
  EXPECT_EQ(DAQmxWriteBinaryI16(task, 300, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, block.data(), &written, nullptr), 0);
  EXPECT_NE(ReadFile(logPath_).find("written=300 peak=599 underflow=600"), std::string::npos);

  std::string raw = ReadFile(capture);
  // The sum lists the scans each write accepted, times two channels of two bytes each: 950 x 4 =
  // 3800 bytes. Refused scans and the underflow leave no trace in the file.
  ASSERT_EQ(raw.size(), (300 + 100 + 250 + 300) * 2 * sizeof(int16_t));
  int16_t joint[2] = {};
  // The first write gave 600 values, so value 599 is its last and the next one begins the second
  // write. Copying avoids reading int16_t from a byte address that need not be aligned.
  std::memcpy(joint, raw.data() + 599 * sizeof(int16_t), sizeof joint);
  EXPECT_EQ(joint[0], 599);  // the first write's last sample, then the second's first
  EXPECT_EQ(joint[1], 0);
  std::remove(capture.c_str());
}

TEST_F(SimEngine, OnDemandVoltageWriteSetsTheOutputs) {
  Load("");
  TaskHandle task = nullptr;
  ASSERT_EQ(DAQmxCreateTask("", &task), 0);
  ASSERT_EQ(DAQmxCreateAOVoltageChan(task, "Dev1/ao0:1", "", -10, 10, DAQMX_UNITS_VOLTS, nullptr), 0);
  const double volts[2] = {1.25, -2.5};
  int32_t written = 0;
  // With autostart 0 a stopped task refuses the write; the same call with autostart 1 starts it by
  // itself. No sample clock is needed for a single sample per channel.
  EXPECT_EQ(DAQmxWriteAnalogF64(task, 1, 0, 2.0, DAQMX_GROUP_BY_SCAN_NUMBER, volts, &written, nullptr),
            SIM_ERROR_TASK_NOT_RUNNING);
  EXPECT_EQ(DAQmxWriteAnalogF64(task, 1, 1, 2.0, DAQMX_GROUP_BY_SCAN_NUMBER, volts, &written, nullptr), 0);
  EXPECT_EQ(written, 1);
  // The state of Dev1 is at index 0 of Runs, one below its device number.
  EXPECT_DOUBLE_EQ(gSim.Runs[0].AoVolts[0], 1.25);
  EXPECT_DOUBLE_EQ(gSim.Runs[0].AoVolts[1], -2.5);
  EXPECT_NE(ReadFile(logPath_).find("values=1.25,-2.5 -> 0 written=1"), std::string::npos);
}

TEST_F(SimEngine, DigitalInputsFollowTheScriptFileAndOutputsKeepOtherLines) {
  Load("[Dev1]\ndi=0xA5\n");
  // Returns the first status that is not 0 and skips the steps after it, so the caller sees the
  // cause and not a later error.
  auto readPort = [](uint32_t* value) {
    TaskHandle task = nullptr;
    EXPECT_EQ(DAQmxCreateTask("", &task), 0);
    int32_t status = DAQmxCreateDIChan(task, "Dev1/port0", "", DAQMX_LINES_ONE_CHANNEL);
    if (!status) status = DAQmxStartTask(task);
    int32_t read = 0;
    if (!status) status = DAQmxReadDigitalU32(task, 1, 0.0, DAQMX_GROUP_BY_CHANNEL, value, 1, &read, nullptr);
    // Both calls run after a failure too, so that no task or port reservation is left over from a
    // refused read.
    DAQmxStopTask(task);
    DAQmxClearTask(task);
    return status;
  };
  uint32_t value = 0;
  ASSERT_EQ(readPort(&value), 0);
  EXPECT_EQ(value, 0xA5u);
  // Only the file changes; there is no new Load. The next read must notice this by itself.
  WriteFile(scriptPath_, "[Dev1]\ndi=0x5A\n");
  ASSERT_EQ(readPort(&value), 0);
  EXPECT_EQ(value, 0x5Au);
  // A text that does not parse must not replace the last good script, so the value stays 0x5A.
  WriteFile(scriptPath_, "[Dev1]\ndi=0x");  // caught half-written
  ASSERT_EQ(readPort(&value), 0);
  EXPECT_EQ(value, 0x5Au);

  TaskHandle out = nullptr;
  ASSERT_EQ(DAQmxCreateTask("", &out), 0);
  ASSERT_EQ(DAQmxCreateDOChan(out, "Dev1/port0/line4:7", "", DAQMX_LINES_ONE_CHANNEL), 0);
  const uint32_t word = 0xFFFFFF3Cu;
  int32_t written = 0;
  EXPECT_EQ(DAQmxWriteDigitalU32(out, 1, 0, 0.0, DAQMX_GROUP_BY_CHANNEL, &word, &written, nullptr),
            SIM_ERROR_TASK_NOT_RUNNING);
  // This task is not cleared in the test, so it still holds the port when readPort tries to open
  // it as an input below.
  ASSERT_EQ(DAQmxStartTask(out), 0);
  EXPECT_EQ(DAQmxWriteDigitalU32(out, 1, 0, 0.0, DAQMX_GROUP_BY_CHANNEL, &word, &written, nullptr), 0);
  EXPECT_EQ(gSim.Runs[0].DoState, 0x30u);  // only the channel's lines change
  // The port serves one direction at a time.
  EXPECT_EQ(readPort(&value), SIM_ERROR_RESOURCE_RESERVED);

  TaskHandle wide = nullptr;
  ASSERT_EQ(DAQmxCreateTask("", &wide), 0);
  EXPECT_EQ(DAQmxCreateDOChan(wide, "Dev1/port0/line8", "", DAQMX_LINES_ONE_CHANNEL),
            SIM_ERROR_INVALID_CHANNEL);
  EXPECT_EQ(DAQmxCreateDOChan(wide, "Dev1/port0", "", 0), SIM_ERROR_INVALID_VALUE);
}

TEST_F(SimEngine, ErrorStringsReportTheirSizeAndTruncate) {
  Load("");
  std::string full = SimErrorText(SIM_ERROR_TIMEOUT);
  // With no buffer the call returns the size needed, including the terminating zero, so a caller
  // can ask first and allocate afterwards.
  EXPECT_EQ(DAQmxGetErrorString(SIM_ERROR_TIMEOUT, nullptr, 0), static_cast<int32_t>(full.size() + 1));
  char small[11];
  // Filled with x, so a missing terminating zero would show up in the comparison. Eleven bytes
  // leave room for ten characters.
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(DAQmxGetErrorString(SIM_ERROR_TIMEOUT, small, sizeof small), 0);
  EXPECT_STREQ(small, full.substr(0, 10).c_str());
  // For code 0 the old content must be replaced by an empty text, not left standing.
  char text[64] = "junk";
  EXPECT_EQ(DAQmxGetErrorString(0, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(DAQmxGetErrorString(DAQMX_ERROR_NO_ROOM_IN_BUFFER, text, sizeof text), 0);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(std::string(text).rfind("Simulator: ", 0), 0u);
}

TEST_F(SimEngine, EveryCallIsOneLineOfTheLog) {
  Load("[Dev2]\ncategory=15858\n");
  TaskHandle task = nullptr;
  DAQmxCreateTask("", &task);
  // The results of some calls are not checked here: the log lines compared below contain them,
  // including that of the refused channel.
  DAQmxCreateAIVoltageChan(task, "Dev7/ai0", "", DAQMX_TERMINAL_DIFF, -1, 1, DAQMX_UNITS_VOLTS, nullptr);
  int32_t category = 0;
  EXPECT_EQ(DAQmxGetDevProductCategory("Dev2", &category), 0);
  EXPECT_EQ(category, 15858);
  EXPECT_EQ(DAQmxGetDevProductCategory("Dev3", &category), SIM_ERROR_INVALID_DEVICE);
  DAQmxClearTask(task);

  std::istringstream log(ReadFile(logPath_));
  std::vector<std::string> lines;
  // Each line ends with a time field, which is cut off at its last " t=" so that only the call and
  // its result are compared.
  for (std::string line; std::getline(log, line);) lines.push_back(line.substr(0, line.rfind(" t=")));
  const std::vector<std::string> expected = {
      "DAQmxCreateTask name=\"\" -> 0 task=1",
      "DAQmxCreateAIVoltageChan task=1 chan=\"Dev7/ai0\" name=\"\" term=10106 min=-1 max=1 units=10348 "
      "scale=(null) -> -209002",
      "DAQmxGetDevProductCategory device=\"Dev2\" -> 0 category=15858",
      "DAQmxGetDevProductCategory device=\"Dev3\" -> -209002 category=0",
      "DAQmxClearTask task=1 -> 0",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace

namespace {

TEST_F(SimEngine, WideReadsGiveCodesAtTheDeviceResolution) {
  // ai0: +5 V of a 10 V range; ai1: -2.5 V; the same scans read at 16 and at 24 bits.
  const struct {
    int Bits;
    // The highest code for the resolution, 2^(Bits - 1) - 1, to which the range's upper limit of
    // 10 V corresponds.
    int32_t Top;
  } cases[] = {{16, 32767}, {24, 8388607}, {32, 2147483647}};
  for (const auto& c : cases) {
    Load("[Dev1]\naibits=" + std::to_string(c.Bits) +
         "\n[Dev1/ai0]\nsignal=sine\nfrequency=250\namplitude=5\n"
         "[Dev1/ai1]\nsignal=sine\nfrequency=250\namplitude=2.5\n");
    TaskHandle task = StartInputTask("Dev1/ai0:1", 1000);
    gFakeNow += 0.001;  // scan 1: a quarter period in, the sines at their peaks
    std::vector<int32_t> codes(4);
    int32_t read = 0;
    // One millisecond at 1000 Hz makes one scan available, scan 0, where both sines are zero. The
    // array has room for two scans, so the count of 1 comes from the clock.
    ASSERT_EQ(DAQmxReadBinaryI32(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER,
                                 codes.data(), 4, &read, nullptr), 0);
    ASSERT_EQ(read, 1);
    EXPECT_EQ(codes[0], 0) << c.Bits;  // scan 0: sin(0)
    EXPECT_EQ(codes[1], 0) << c.Bits;
    gFakeNow += 0.001;
    ASSERT_EQ(DAQmxReadBinaryI32(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER,
                                 codes.data(), 4, &read, nullptr), 0);
    ASSERT_EQ(read, 1);
    // Scan 1 is a quarter period in. At 24 bits 0.5 x 8388607 = 4194303.5, which llround takes
    // away from zero to 4194304; at 16 bits 16383.5 becomes 16384.
    EXPECT_EQ(codes[0], static_cast<int32_t>(std::llround(0.5 * c.Top))) << c.Bits;
    EXPECT_EQ(codes[1], static_cast<int32_t>(std::llround(0.25 * c.Top))) << c.Bits;
    EXPECT_NE(ReadFile(logPath_).find("DAQmxReadBinaryI32 task="), std::string::npos);
    DAQmxClearTask(task);
  }
}

TEST_F(SimEngine, WideReadsOfAWavSignalMoveTheSamplesUp) {
  std::string wav = testing::TempDir() + "sim_engine_wide.wav";
  // One channel, samples 100, -200, 300, -400.
  const int16_t samples[] = {100, -200, 300, -400};
  {
    // The block around the stream ends its life, so the file is closed and complete before the
    // script that names it is loaded.
    std::ofstream file(wav, std::ios::binary);
    auto put32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    // The RIFF size counts everything after this field: 36 bytes of headers and 8 bytes of
    // samples.
    put32(36 + 8);
    file.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, 1000 Hz, 2000 bytes per second, 2 bytes
    // per frame and 16 bits. The rate equals the task's, so each scan meets one sample of the
    // file.
    put32(16), put16(1), put16(1), put32(1000), put32(2000), put16(2), put16(16);
    file.write("data", 4);
    put32(8);
    file.write(reinterpret_cast<const char*>(samples), 8);
  }
  std::string text = "[Dev1]\naibits=24\n[Dev1/ai0]\nsignal=wav\nfile=" + wav + "\n";
  WriteFile(scriptPath_, text);
  SimScript script;
  std::string error;
  // Load would only parse the text; this test goes through the function that reads a script from
  // its file.
  ASSERT_TRUE(LoadSimScriptFile(scriptPath_.c_str(), &script, &error)) << error;
  ResetSim(script, scriptPath_, logPath_);
  TaskHandle task = StartInputTask("Dev1/ai0", 1000);
  gFakeNow += 0.004;
  std::vector<int32_t> codes(8);
  int32_t read = 0;
  ASSERT_EQ(DAQmxReadBinaryI32(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER,
                               codes.data(), 8, &read, nullptr), 0);
  ASSERT_EQ(read, 4);
  // Samples of 16 bits move up by 8 bits to fill 24, a factor of 256: 100 becomes 25600 and -200
  // becomes -51200. Multiplying instead of shifting keeps the sign right.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(codes[i], samples[i] * 256) << i;
  DAQmxClearTask(task);
  std::remove(wav.c_str());
}

}  // namespace

namespace {

// The steps are inclusive at their upper end: up to 100 Hz at least 1000 scans, up to 10 kHz
// 10,000, up to 1 MHz 100,000, above that 1,000,000. A larger request from the clock wins over the
// minimum, so 20,000 at 10 kHz stays 20,000.
TEST(SimInputBuffer, HoldsWhatTheClockAskedForAtLeastTheRateMinimum) {
  const struct {
    double Rate;
    uint64_t Requested, Configured, Scripted, Scans;
  } cases[] = {
      {100, 10, 0, 0, 1000},           {101, 10, 0, 0, 10000},      {10000, 20000, 0, 0, 20000},
      {10001, 4000, 0, 0, 100000},     {500000, 10000, 0, 0, 100000}, {1000000, 100000, 0, 0, 100000},
      {1000001, 10, 0, 0, 1000000},    {500000, 300000, 0, 0, 300000},
      {500000, 10000, 50, 0, 50},          // the task's own size, even below the minimum
      {500000, 300000, 5000000, 0, 5000000},
      {500000, 300000, 5000000, 2000, 2000},  // the script's size replaces everything
  };
  for (const auto& c : cases)
    EXPECT_EQ(SimInputBufferScans(c.Rate, c.Requested, c.Configured, c.Scripted), c.Scans)
        << c.Rate << " " << c.Requested << " " << c.Configured;
}

// Reads that come later than the buffer lasts find the samples overwritten: every read fails
// from then on, counted or not, until the task is stopped and started again.
TEST_F(SimEngine, InputReadTooLateFailsAsOverwrittenUntilTheTaskStartsAgain) {
  const struct {
    const char* Script;
    double Rate;
    uint64_t Buffer;  // scans
  } cases[] = {
      {"", 100000, 100000},                  // the count the sample clock asked for
      {"[Dev1]\naibuffer=700\n", 10000, 700},  // a small buffer from the script
  };
  for (const auto& c : cases) {
    Load(std::string(c.Script) + TWO_SINES);
    TaskHandle task = StartInputTask("Dev1/ai0:1", c.Rate);
    std::vector<int16_t> samples;
    // Exactly a full buffer waits: nothing is lost yet.
    gFakeNow += static_cast<double>(c.Buffer) / c.Rate;
    // The boundary case: as many unread scans as the buffer holds are still delivered in full.
    EXPECT_EQ(ReadAvailable(task, &samples, 2), static_cast<int32_t>(c.Buffer)) << c.Script;
    // The last read emptied the buffer, so now three scans more than it holds have come in, and
    // the oldest three are gone.
    gFakeNow += static_cast<double>(c.Buffer + 3) / c.Rate;
    // Larger than the input buffer, so that the calls below cannot be refused for a short array
    // instead of the overwritten samples.
    std::vector<int16_t> buffer(2 * (c.Buffer + 10));
    int32_t read = -1;
    for (int32_t count : {DAQMX_READ_ALL_AVAILABLE, DAQMX_READ_ALL_AVAILABLE, 10}) {
      EXPECT_EQ(DAQmxReadBinaryI16(task, count, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, buffer.data(),
                                   static_cast<uint32_t>(buffer.size()), &read, nullptr),
                SIM_ERROR_INPUT_OVERWRITTEN)
          << c.Script << " count " << count;
      EXPECT_EQ(read, 0);
    }
    gFakeNow += 0.001;  // time alone does not clear it
    EXPECT_EQ(DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, buffer.data(),
                                 static_cast<uint32_t>(buffer.size()), &read, nullptr),
              SIM_ERROR_INPUT_OVERWRITTEN);
    // Stopping and starting is what clears the error; the task keeps its channels and clock, so
    // nothing is configured again.
    ASSERT_EQ(DAQmxStopTask(task), 0);
    ASSERT_EQ(DAQmxStartTask(task), 0);
    gFakeNow += 0.01;
    std::vector<int16_t> again;
    // 0.01 s after the new start, Rate / 100 scans have arrived. Scans from before the stop are
    // not among them.
    EXPECT_EQ(ReadAvailable(task, &again, 2), static_cast<int32_t>(c.Rate / 100)) << c.Script;
    // A new start begins at scan 0 again.
    EXPECT_EQ(std::vector<int16_t>(again.begin(), again.begin() + 20),
              std::vector<int16_t>(samples.begin(), samples.begin() + 20));
    ASSERT_EQ(DAQmxClearTask(task), 0);
  }
  char text[512];
  ASSERT_EQ(DAQmxGetErrorString(SIM_ERROR_INPUT_OVERWRITTEN, text, sizeof text), 0);
  EXPECT_EQ(std::string(text).rfind("Simulator: ", 0), 0u) << text;
  EXPECT_NE(std::string(text).find("overwritten"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("no longer available"), std::string::npos) << text;
}

// A task's own input buffer size replaces what the sample clock asked for; the script's
// aibuffer= still wins over both.
TEST_F(SimEngine, TaskInputBufferReplacesTheClocksCountUnlessTheScriptSetsOne) {
  const struct {
    const char* Script;
    uint32_t Configured;  // 0: no DAQmxCfgInputBuffer
    bool Overflows;       // after 2.5 s unread at 10 kHz
  } cases[] = {
      {"", 0, true},                     // the clock's 1,000 scans, raised to 10,000: 1 s
      {"", 30000, false},                // 3 s
      {"", 20000, true},                 // 2 s
      {"[Dev1]\naibuffer=1000\n", 30000, true},
  };
  for (const auto& c : cases) {
    // The cases share one log path and each uses task 1, so a line from an earlier case could
    // otherwise pass for this one's.
    std::remove(logPath_.c_str());
    Load(std::string(c.Script) + TWO_SINES);
    TaskHandle task = nullptr;
    ASSERT_EQ(DAQmxCreateTask("", &task), 0);
    ASSERT_EQ(DAQmxCreateAIVoltageChan(task, "Dev1/ai0", "", DAQMX_TERMINAL_RSE, -10, 10, DAQMX_UNITS_VOLTS, nullptr), 0);
    ASSERT_EQ(DAQmxCfgSampClkTiming(task, "", 10000, DAQMX_EDGE_RISING, DAQMX_SAMPLE_MODE_CONTINUOUS, 1000), 0);
    // The size is set after the clock and before the start, since a running task refuses it.
    if (c.Configured) ASSERT_EQ(DAQmxCfgInputBuffer(task, c.Configured), 0);
    ASSERT_EQ(DAQmxStartTask(task), 0);
    // 25,000 scans at 10 kHz. They fit in 30,000 but not in 20,000, nor in the 1000 that the
    // script sets against the task's 30,000.
    gFakeNow += 2.5;
    std::vector<int16_t> buffer(40000);
    int32_t read = -1;
    int32_t status = DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER,
                                        buffer.data(), static_cast<uint32_t>(buffer.size()), &read, nullptr);
    EXPECT_EQ(status, c.Overflows ? SIM_ERROR_INPUT_OVERWRITTEN : 0) << c.Script << c.Configured;
    EXPECT_EQ(read, c.Overflows ? 0 : 25000) << c.Script << c.Configured;
    if (c.Configured) {
      // The log names both the size asked for and the one in effect, so with aibuffer=1000 the
      // call succeeds but reports buffer=1000.
      const std::string line = "DAQmxCfgInputBuffer task=1 samps=" + std::to_string(c.Configured) +
                               " -> 0 buffer=" + (c.Script[0] ? "1000" : std::to_string(c.Configured));
      EXPECT_NE(ReadFile(logPath_).find(line), std::string::npos) << ReadFile(logPath_);
    }
    ASSERT_EQ(DAQmxClearTask(task), 0);
  }

  // Only a stopped input task with channels takes a size, and only a size above 0.
  Load(TWO_SINES);
  TaskHandle empty = nullptr, output = nullptr;
  ASSERT_EQ(DAQmxCreateTask("", &empty), 0);
  EXPECT_EQ(DAQmxCfgInputBuffer(empty, 1000), SIM_ERROR_NO_CHANNELS);
  ASSERT_EQ(DAQmxCreateTask("", &output), 0);
  ASSERT_EQ(DAQmxCreateAOVoltageChan(output, "Dev1/ao0", "", -10, 10, DAQMX_UNITS_VOLTS, nullptr), 0);
  EXPECT_EQ(DAQmxCfgInputBuffer(output, 1000), SIM_ERROR_INVALID_VALUE);
  TaskHandle input = StartInputTask("Dev1/ai0", 10000);
  EXPECT_EQ(DAQmxCfgInputBuffer(input, 1000), SIM_ERROR_TASK_RUNNING);
  // Once stopped, the task is past the running check, so the next refusal is due to the size of 0.
  ASSERT_EQ(DAQmxStopTask(input), 0);
  EXPECT_EQ(DAQmxCfgInputBuffer(input, 0), SIM_ERROR_INVALID_VALUE);
  EXPECT_EQ(DAQmxCfgInputBuffer(nullptr, 1000), SIM_ERROR_INVALID_TASK);
}

// overflow= makes the running task's buffer overflow once at its time, however promptly it is
// read; a new start reads again, and no later time overflows it.
TEST_F(SimEngine, ScriptedOverflowHitsTheRunningTaskOnceAtItsTime) {
  // The time is in seconds after the start of the task. The buffer itself is never close to full
  // here, so only the script can cause the error.
  Load(std::string("[Dev1]\noverflow=0.5\n") + TWO_SINES);
  TaskHandle task = StartInputTask("Dev1/ai0:1", 10000);
  std::vector<int16_t> samples;
  std::vector<int16_t> buffer(20000);
  int32_t read = -1;
  auto readAll = [&] {
    return DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, buffer.data(),
                              static_cast<uint32_t>(buffer.size()), &read, nullptr);
  };
  gFakeNow += 0.25;
  EXPECT_EQ(ReadAvailable(task, &samples, 2), 2500);
  gFakeNow += 0.24;
  // At 0.49 s, just before the scripted time, reading still works and 4900 scans have been taken
  // in all.
  EXPECT_EQ(ReadAvailable(task, &samples, 2), 2400);
  gFakeNow += 0.02;  // 0.51 s after the start
  EXPECT_EQ(readAll(), SIM_ERROR_INPUT_OVERWRITTEN);
  EXPECT_EQ(read, 0);
  gFakeNow += 0.01;
  EXPECT_EQ(readAll(), SIM_ERROR_INPUT_OVERWRITTEN);
  ASSERT_EQ(DAQmxStopTask(task), 0);
  ASSERT_EQ(DAQmxStartTask(task), 0);
  // These reads cover 2 s after the new start and so pass 0.5 s again, which shows that the
  // overflow is used up.
  for (int i = 0; i < 10; ++i) {
    gFakeNow += 0.2;
    std::vector<int16_t> again;
    EXPECT_EQ(ReadAvailable(task, &again, 2), 2000) << i;
  }
  ASSERT_EQ(DAQmxStopTask(task), 0);
  // Acquisition is counted on after the overflow: 0.52 s at 10 kHz is 5200 scans against the 4900
  // read. The second run reads all of its 20,000.
  EXPECT_NE(ReadFile(logPath_).find("read=4900 acquired=5200 overrun=1"), std::string::npos) << ReadFile(logPath_);
  EXPECT_NE(ReadFile(logPath_).find("read=20000 acquired=20000 overrun=0"), std::string::npos) << ReadFile(logPath_);
}

// The stop's log line counts the scans read against those acquired, for a caller that checks
// nothing was lost; an overflow nobody read is counted as lost too.
TEST_F(SimEngine, StopOfAnInputTaskLogsScansReadAcquiredAndLoss) {
  Load(TWO_SINES);
  TaskHandle task = StartInputTask("Dev1/ai0", 100000);
  std::vector<int16_t> samples;
  gFakeNow += 0.25;
  ReadAvailable(task, &samples, 1);
  // The total is 0.75 s, 75,000 scans, of which 25,000 were read. The 50,000 still waiting fit in
  // the buffer, so the stop reports no overrun.
  gFakeNow += 0.5;
  ASSERT_EQ(DAQmxStopTask(task), 0);
  ASSERT_EQ(DAQmxStartTask(task), 0);
  // The overflow must be noticed by the stop itself, as no read came to discover it. The counts
  // start from 0 with the new start: 2 s at 100 kHz is 200,000.
  gFakeNow += 2.0;  // more than the 100,000-scan buffer, never read
  ASSERT_EQ(DAQmxStopTask(task), 0);
  std::string log = ReadFile(logPath_);
  EXPECT_NE(log.find("DAQmxStopTask task=1 -> 0 read=25000 acquired=75000 overrun=0 "), std::string::npos) << log;
  EXPECT_NE(log.find("DAQmxStopTask task=1 -> 0 read=0 acquired=200000 overrun=1 "), std::string::npos) << log;
}

}  // namespace
