// The run-time driver layer: without a driver, and against our simulator nicaiu.dll
// (copied beside this executable), always through gNiDaqmx.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/nidaqmx.h"

namespace {

// The script in InjectedReadErrorArrivesWithTheSimulatorsText spells this same number as text, so
// the two must change together.
const int32_t INJECTED_FAILURE = -209100;  // the simulator's code for scripted failures

// The process id in the name keeps two test runs at the same time from sharing a script or a log.
// GetTempPathA returns the folder with its trailing backslash, so the name is appended directly.
std::string TempFilePath(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "daq_tests_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// _putenv changes the C runtime's table and the process environment together, so a DLL loaded
// afterwards can see the value. An empty value, as TearDown passes, removes the variable.
void SetEnvironment(const char* name, const std::string& value) {
  _putenv((std::string(name) + "=" + value).c_str());
}

// A file that cannot be opened gives an empty string, so a search in a log that was not written
// fails with npos instead of stopping the test. Binary mode keeps the line ends as they were
// written.
std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces the file in one step, so that the driver never reads it half-written.
void ReplaceTextFile(const std::string& path, const std::string& text) {
  // The temporary file lies beside the target, hence on the same volume, where the move is a
  // rename and not a copy.
  std::string temporary = path + ".new";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is moved.
  std::ofstream(temporary, std::ios::binary) << text;
  ASSERT_TRUE(MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// Uses the performance counter, which does not jump when the system time is set. Only differences
// between two calls have a meaning.
double SecondsNow() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The boards a device search finds: those on which "Dev" k "/ai0" can be created.
std::vector<int> FindInputBoards() {
  // Tries the numbers 0 to 7 with a task of their own each. The result of creating the task is not
  // checked: without a driver the channel call fails as well, so the number is left out.
  std::vector<int> boards;
  for (int k = 0; k < 8; ++k) {
    TaskHandle task = nullptr;
    gNiDaqmx.DAQmxCreateTask("", &task);
    std::string channel = "Dev" + std::to_string(k) + "/ai0";
    if (gNiDaqmx.DAQmxCreateAIVoltageChan(task, channel.c_str(), "", DAQMX_TERMINAL_DEFAULT, -10.0,
                                          10.0, DAQMX_UNITS_VOLTS, nullptr) == 0)
      boards.push_back(k);
    // The task is cleared whether or not the channel was accepted, so a search leaves no task
    // behind for any number it tried.
    gNiDaqmx.DAQmxClearTask(task);
  }
  return boards;
}

// Walks one channel of interleaved samples from its second scan on and compares each sample with
// the one a scan earlier. Zero counts as positive, so a sine gives two changes per period, also
// when a sample falls exactly on the zero crossing.
int CountSignChanges(const std::vector<int16_t>& samples, size_t channel, size_t channels) {
  int changes = 0;
  for (size_t i = channel + channels; i < samples.size(); i += channels)
    if ((samples[i - channels] < 0) != (samples[i] < 0)) ++changes;
  return changes;
}

// Tries three ways for loading to fail: a folder that does not exist, a DLL that does not exist,
// and a DLL that loads but lacks the functions. After each one the entries of gNiDaqmx must still
// be callable and return NIDAQMX_DRIVER_MISSING, so callers need no check of Available before a
// call.
TEST(NiDaqmxWithoutDriver, FindsNoBoardsAndFailsEveryCallQuietly) {
  const char* absent[] = {"no_such_driver_dir\\nicaiu.dll", "tolvane_absent_driver.dll",
                          "kernel32.dll" /* present, but without the driver's functions */};
  for (const char* path : absent) {
    EXPECT_FALSE(LoadNiDaqmxDriver(path)) << path;
    EXPECT_FALSE(gNiDaqmx.Available) << path;
    EXPECT_TRUE(FindInputBoards().empty()) << path;

    TaskHandle task = nullptr;
    EXPECT_EQ(gNiDaqmx.DAQmxCreateTask("", &task), NIDAQMX_DRIVER_MISSING);
    uint32_t value = 0;
    int32_t read = 0;
    EXPECT_EQ(gNiDaqmx.DAQmxReadDigitalU32(task, 1, 0.0, DAQMX_GROUP_BY_CHANNEL, &value, 1, &read,
                                           nullptr), NIDAQMX_DRIVER_MISSING);
    char text[2048];
    GetNiDaqmxErrorText(NIDAQMX_DRIVER_MISSING, text, sizeof text);
    EXPECT_STREQ(text, "The NI-DAQmx driver (nicaiu.dll) is not installed.");
  }
  // gNiDaqmx is shared by the whole executable, so the test leaves it unloaded for the tests that
  // follow.
  UnloadNiDaqmxDriver();
}

// Runs each test against a freshly loaded simulator with its own script and log. The order
// matters: SetUp puts both paths into the environment, LoadWithScript writes the script and loads
// the DLL, and the test then makes its calls and searches the log for them.
class NiDaqmxWithSimulator : public testing::Test {
 protected:
  void SetUp() override {
    scriptPath_ = TempFilePath("script.ini");
    logPath_ = TempFilePath("calls.log");
    // Lines left by an earlier test would otherwise satisfy the searches in this one, as the log
    // path is the same for every test of the process.
    std::remove(logPath_.c_str());
    SetEnvironment("TOLVANE_NIDAQ_SIM", scriptPath_);
    SetEnvironment("TOLVANE_NIDAQ_SIM_LOG", logPath_);
  }
  void TearDown() override {
    // The simulator goes first, while its variables and files still exist; these are removed only
    // after it is unloaded.
    UnloadNiDaqmxDriver();
    SetEnvironment("TOLVANE_NIDAQ_SIM", "");
    SetEnvironment("TOLVANE_NIDAQ_SIM_LOG", "");
    std::remove(scriptPath_.c_str());
    std::remove(logPath_.c_str());
  }

  // Writes the script, then loads the simulator, which reads it on its first call.
  void LoadWithScript(const std::string& script) {
    std::ofstream(scriptPath_, std::ios::binary) << script;
    // No path is given, so the default driver name is looked up and the simulator beside the
    // executable is found. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(LoadNiDaqmxDriver());
    ASSERT_TRUE(gNiDaqmx.Available);
  }

  // Creates the task, adds the channels with a range of -10 to 10 V and sets the sample clock. The
  // caller still has to call DAQmxStartTask, which lets it take the time just before the start.
  TaskHandle StartInputTask(const char* channels, double rate) {
    TaskHandle task = nullptr;
    EXPECT_EQ(gNiDaqmx.DAQmxCreateTask("", &task), 0);
    EXPECT_EQ(gNiDaqmx.DAQmxCreateAIVoltageChan(task, channels, "", DAQMX_TERMINAL_RSE, -10.0, 10.0,
                                                DAQMX_UNITS_VOLTS, nullptr), 0);
    EXPECT_EQ(gNiDaqmx.DAQmxCfgSampClkTiming(task, "", rate, DAQMX_EDGE_RISING,
                                             DAQMX_SAMPLE_MODE_CONTINUOUS, 40000), 0);
    return task;
  }

  std::string scriptPath_;
  std::string logPath_;
};

// Devices are numbered from 1, so count=2 gives Dev1 and Dev2, and the search must see Dev0
// refused. The search also fills the log, whose order is checked afterwards.
TEST_F(NiDaqmxWithSimulator, FindsTheScriptedBoardsAndTheirCategory) {
  LoadWithScript("[Devices]\ncount=2\n[Dev2]\ncategory=14644\n");
  EXPECT_EQ(FindInputBoards(), (std::vector<int>{1, 2}));
  int32_t category = 0;
  EXPECT_EQ(gNiDaqmx.DAQmxGetDevProductCategory("Dev2", &category), 0);
  EXPECT_EQ(category, 14644);

  // Each call is one line of the log, in the order made.
  std::string log = ReadTextFile(logPath_);
  // Dev0 is probed first, so its task is number 1 and that of Dev1 number 2. This line is compared
  // with all its arguments, including the default terminal as -1 and the null scale name.
  size_t dev0 = log.find("DAQmxCreateAIVoltageChan task=1 chan=\"Dev0/ai0\" name=\"\" term=-1 min=-10 "
                         "max=10 units=10348 scale=(null) -> -209002");
  size_t dev1 = log.find("DAQmxCreateAIVoltageChan task=2 chan=\"Dev1/ai0\"");
  size_t query = log.find("DAQmxGetDevProductCategory device=\"Dev2\" -> 0 category=14644");
  // A text that is not found gives npos, the largest size_t. A missing Dev1 line therefore fails
  // the second comparison, but a missing query would pass both, which is why it has a check of its
  // own.
  EXPECT_NE(dev0, std::string::npos) << log;
  EXPECT_LT(dev0, dev1);
  EXPECT_LT(dev1, query);
  EXPECT_NE(query, std::string::npos);
}

// Runs against the real clock, so the limits on time are one-sided or loose while the sample
// values are checked closely.
TEST_F(NiDaqmxWithSimulator, ReadsTheScriptedSinesNoFasterThanTheClock) {
  LoadWithScript(
      "[Dev1/ai0]\nsignal=sine\nfrequency=1000\namplitude=5\n"
      "[Dev1/ai1]\nsignal=sine\nfrequency=3000\namplitude=2.5\n");
  const double rate = 100000;
  const int32_t wanted = 20000;  // 0.2 s
  TaskHandle task = StartInputTask("Dev1/ai0:1", rate);
  // Taken before the start, so the measured time is at least as long as the task has run and the
  // upper bound in the loop holds.
  double start = SecondsNow();
  ASSERT_EQ(gNiDaqmx.DAQmxStartTask(task), 0);

  std::vector<int16_t> samples;
  // Room for 50,000 scans of two channels, which is 0.5 s at this rate, while a pass of the loop
  // normally waits about 10 ms.
  std::vector<int16_t> buffer(2 * 50000);
  int32_t total = 0;
  while (total < wanted) {
    Sleep(10);
    int32_t read = 0;
    ASSERT_EQ(gNiDaqmx.DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0,
                                          DAQMX_GROUP_BY_SCAN_NUMBER, buffer.data(),
                                          static_cast<uint32_t>(buffer.size()), &read, nullptr), 0);
    total += read;
    // Never more than the time since the start has acquired.
    ASSERT_LE(total, (SecondsNow() - start) * rate + 1);
    // The read count is in scans, samples per channel, so two values are taken for each.
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + 2 * read);
  }
  EXPECT_GE(SecondsNow() - start, 0.2 - 1e-3);
  // The last read can go past the 20,000 scans wanted. The surplus is cut off, since it would add
  // sign changes to the counts below.
  samples.resize(2 * wanted);

  // 0.2 s of 1000 Hz is 200 periods with two sign changes each, 400 in all; 3000 Hz gives 1200.
  // The slack of 2 allows for the ends.
  EXPECT_NEAR(CountSignChanges(samples, 0, 2), 400, 2);
  EXPECT_NEAR(CountSignChanges(samples, 1, 2), 1200, 2);
  int peak0 = 0, peak1 = 0;
  for (size_t i = 0; i < samples.size(); i += 2) {
    peak0 = std::max(peak0, std::abs(static_cast<int>(samples[i])));
    peak1 = std::max(peak1, std::abs(static_cast<int>(samples[i + 1])));
  }
  // 5 V in a 10 V range is half of full scale, 0.5 x 32767 = 16383.5; 2.5 V is a quarter, 8191.75.
  EXPECT_NEAR(peak0, 16384, 2);
  EXPECT_NEAR(peak1, 8192, 2);

  // A counted read with a timeout waits for its samples. Take the backlog first: a slow loop
  // above may have left samples waiting.
  int32_t read = 0;
  ASSERT_EQ(gNiDaqmx.DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0,
                                        DAQMX_GROUP_BY_SCAN_NUMBER, buffer.data(),
                                        static_cast<uint32_t>(buffer.size()), &read, nullptr), 0);
  double before = SecondsNow();
  ASSERT_EQ(gNiDaqmx.DAQmxReadBinaryI16(task, 10000, 2.0, DAQMX_GROUP_BY_SCAN_NUMBER, buffer.data(),
                                        static_cast<uint32_t>(buffer.size()), &read, nullptr), 0);
  EXPECT_EQ(read, 10000);
  // 10,000 samples take 0.1 s; the backlog's clock was read a moment before `before`, and on a
  // loaded machine that moment can be tens of milliseconds.
  EXPECT_GE(SecondsNow() - before, 0.05);
  EXPECT_EQ(gNiDaqmx.DAQmxStopTask(task), 0);
  EXPECT_EQ(gNiDaqmx.DAQmxClearTask(task), 0);
  EXPECT_NE(ReadTextFile(logPath_).find("DAQmxCfgSampClkTiming task=1 source=\"\" rate=100000 "
                                        "edge=10280 mode=10123 samps=40000 -> 0"),
            std::string::npos);
}

// The script line gives the code and the number of the first call that fails. With no third number
// the failures go on, so calls 3 and 4 both return the code.
TEST_F(NiDaqmxWithSimulator, InjectedReadErrorArrivesWithTheSimulatorsText) {
  LoadWithScript("[Errors]\nReadBinaryI16=-209100 3\n");
  TaskHandle task = StartInputTask("Dev1/ai0", 10000);
  ASSERT_EQ(gNiDaqmx.DAQmxStartTask(task), 0);
  int16_t data[1000];
  std::vector<int32_t> results;
  for (int call = 0; call < 4; ++call)
    results.push_back(gNiDaqmx.DAQmxReadBinaryI16(task, DAQMX_READ_ALL_AVAILABLE, 0.0,
                                                  DAQMX_GROUP_BY_SCAN_NUMBER, data, 1000, nullptr,
                                                  nullptr));
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, INJECTED_FAILURE, INJECTED_FAILURE}));
  char text[2048];
  GetNiDaqmxErrorText(results[2], text, sizeof text);
  EXPECT_STREQ(text, "Simulator: injected failure.");
  // A text cut to the caller's buffer, as a short message box takes it.
  char shortText[11];
  // Eleven bytes hold ten characters and the terminating zero, which is exactly "Simulator:".
  GetNiDaqmxErrorText(results[2], shortText, sizeof shortText);
  EXPECT_STREQ(shortText, "Simulator:");
  gNiDaqmx.DAQmxClearTask(task);
}

// Covers the digital port in both directions. The input value must follow the script file while
// the driver stays loaded; the output can be observed only through the log.
TEST_F(NiDaqmxWithSimulator, DigitalInputsFollowTheScriptAndOutputsAreLogged) {
  LoadWithScript("[Dev1]\ndi=0xA5\n");
  // Each read uses a new task, from creation to clearing, so nothing of an earlier read is left
  // when the script changes. The start value 0xDEAD is neither expected result, so a read that
  // stores nothing is noticed.
  auto readPort = [] {
    TaskHandle task = nullptr;
    uint32_t value = 0xDEAD;
    int32_t read = 0;
    EXPECT_EQ(gNiDaqmx.DAQmxCreateTask("", &task), 0);
    EXPECT_EQ(gNiDaqmx.DAQmxCreateDIChan(task, "Dev1/port0", "", DAQMX_LINES_ONE_CHANNEL), 0);
    EXPECT_EQ(gNiDaqmx.DAQmxStartTask(task), 0);
    EXPECT_EQ(gNiDaqmx.DAQmxReadDigitalU32(task, 1, 0.0, DAQMX_GROUP_BY_CHANNEL, &value, 1, &read,
                                           nullptr), 0);
    EXPECT_EQ(read, 1);
    gNiDaqmx.DAQmxStopTask(task);
    gNiDaqmx.DAQmxClearTask(task);
    return value;
  };
  EXPECT_EQ(readPort(), 0xA5u);
  ReplaceTextFile(scriptPath_, "[Dev1]\ndi=0x5A\n");
  EXPECT_EQ(readPort(), 0x5Au);

  TaskHandle out = nullptr;
  ASSERT_EQ(gNiDaqmx.DAQmxCreateTask("", &out), 0);
  ASSERT_EQ(gNiDaqmx.DAQmxCreateDOChan(out, "Dev1/port0", "", DAQMX_LINES_ONE_CHANNEL), 0);
  ASSERT_EQ(gNiDaqmx.DAQmxStartTask(out), 0);
  const uint32_t word = 0x3C;
  int32_t written = 0;
  EXPECT_EQ(gNiDaqmx.DAQmxWriteDigitalU32(out, 1, 0, 0.0, DAQMX_GROUP_BY_CHANNEL, &word, &written,
                                          nullptr), 0);
  EXPECT_EQ(written, 1);
  gNiDaqmx.DAQmxStopTask(out);
  gNiDaqmx.DAQmxClearTask(out);
  // The two port reads used tasks 1 and 2, and numbers of cleared tasks are not given out again,
  // so the output task is number 3.
  EXPECT_NE(ReadTextFile(logPath_).find("DAQmxWriteDigitalU32 task=3 samps=1 autostart=0 timeout=0 "
                                        "layout=0 value=0x3C -> 0 written=1 port=0x3C"),
            std::string::npos)
      << ReadTextFile(logPath_);
}

// Fills the output buffer before the start, checks that a further block is refused, and then lets
// playback make room. The channels are added by two calls to one task, which must then take both
// interleaved.
TEST_F(NiDaqmxWithSimulator, OutputTaskTakesBlocksUntilItsBufferIsFull) {
  LoadWithScript("");
  TaskHandle task = nullptr;
  ASSERT_EQ(gNiDaqmx.DAQmxCreateTask("", &task), 0);
  ASSERT_EQ(gNiDaqmx.DAQmxCreateAOVoltageChan(task, "Dev1/ao0", "", -10.0, 10.0, DAQMX_UNITS_VOLTS,
                                              nullptr), 0);
  ASSERT_EQ(gNiDaqmx.DAQmxCreateAOVoltageChan(task, "Dev1/ao1", "", -10.0, 10.0, DAQMX_UNITS_VOLTS,
                                              nullptr), 0);
  const int32_t block = 1000;
  ASSERT_EQ(gNiDaqmx.DAQmxCfgSampClkTiming(task, nullptr, 44100, DAQMX_EDGE_RISING,
                                           DAQMX_SAMPLE_MODE_CONTINUOUS, 4 * block), 0);
  // Without regeneration each sample is played once, so a written block keeps its place in the
  // buffer until it has been played.
  ASSERT_EQ(gNiDaqmx.DAQmxSetWriteRegenMode(task, DAQMX_REGEN_DO_NOT_ALLOW), 0);
  std::vector<int16_t> data(2 * block, 1000);
  int32_t written = 0;
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(gNiDaqmx.DAQmxWriteBinaryI16(task, block, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER,
                                           data.data(), &written, nullptr), 0);
  // Four blocks of 1000 scans fill the 4000-scan buffer exactly, so nothing of the fifth fits and
  // the count must come back as 0.
  EXPECT_EQ(gNiDaqmx.DAQmxWriteBinaryI16(task, block, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, data.data(),
                                         &written, nullptr), DAQMX_ERROR_NO_ROOM_IN_BUFFER);
  EXPECT_EQ(written, 0);
  ASSERT_EQ(gNiDaqmx.DAQmxStartTask(task), 0);
  // 60 ms at 44,100 Hz is about 2646 scans, enough room for the next block of 1000.
  Sleep(60);  // more than one block plays
  EXPECT_EQ(gNiDaqmx.DAQmxWriteBinaryI16(task, block, 0, 0.0, DAQMX_GROUP_BY_SCAN_NUMBER, data.data(),
                                         &written, nullptr), 0);
  gNiDaqmx.DAQmxStopTask(task);
  gNiDaqmx.DAQmxClearTask(task);

  // The outputs back to 0 V with an on-demand task.
  ASSERT_EQ(gNiDaqmx.DAQmxCreateTask("", &task), 0);
  ASSERT_EQ(gNiDaqmx.DAQmxCreateAOVoltageChan(task, "Dev1/ao0:1", "", -10.0, 10.0, DAQMX_UNITS_VOLTS,
                                              nullptr), 0);
  const double zeros[2] = {0.0, 0.0};
  // The task has no sample clock and no start call: the third argument, autostart, is 1 and starts
  // it. One sample per channel takes one value for each of the two outputs.
  EXPECT_EQ(gNiDaqmx.DAQmxWriteAnalogF64(task, 1, 1, 2.0, DAQMX_GROUP_BY_SCAN_NUMBER, zeros, &written,
                                         nullptr), 0);
  gNiDaqmx.DAQmxStopTask(task);
  gNiDaqmx.DAQmxClearTask(task);
  EXPECT_NE(ReadTextFile(logPath_).find("DAQmxWriteAnalogF64 task=2 samps=1 autostart=1 timeout=2 "
                                        "layout=1 values=0,0 -> 0 written=1"),
            std::string::npos);
}

}  // namespace
