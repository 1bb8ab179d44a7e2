// The digital input lines against our simulator nicaiu.dll (copied beside this executable):
// active-low states, previous states and latches, when nothing is read, the task calls of one
// read, the retry on the first board and the failures' stop request and box.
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
#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

namespace {

// The process id keeps the files of test runs going on at the same time apart. GetTempPathA ends
// the folder with a backslash, so the name follows directly.
std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "digital_io_tests_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// A file that does not exist gives an empty string, so a log that was removed and not written
// since counts as no calls.
std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The calls of the simulator's log, each as its function name and arguments up to the status.
std::vector<std::string> LoggedCalls(const std::string& log) {
  std::vector<std::string> calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    // Searching backwards from position 0 matches at the start of the line and nowhere else.
    if (line.rfind("DAQmx", 0) != 0) continue;
    // The leading blank and the equals sign keep this from matching " task=". Without a " t="
    // field find returns npos and substr keeps the whole line.
    size_t t = line.find(" t=");
    calls.push_back(line.substr(0, t));
  }
  return calls;
}

std::string FunctionOf(const std::string& call) { return call.substr(0, call.find(' ')); }

struct Entry {
  int32_t State, Previous, Toggle;
};
// k is the line number, 0 to 7. The three values come from parallel tables that share one index.
Entry LineEntry(int k) {
  int e = SOURCE_INDEX_DIO_FIRST + k;
  return {TriggerSourceEntry(e), TriggerPreviousEntry(e), TriggerToggleEntry(e)};
}

// Each test starts with the simulator loaded, all eight lines high (inactive) and settings under
// which reads take place. The engine keeps its settings, trigger entries, stop request and box
// queue in globals, so both SetUp and TearDown clear what one test could leave to the next.
class DigitalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scriptPath_ = TempPath("sim.ini");
    logPath_ = TempPath("sim.log");
    std::remove(logPath_.c_str());
    _putenv(("TOLVANE_NIDAQ_SIM=" + scriptPath_).c_str());
    _putenv(("TOLVANE_NIDAQ_SIM_LOG=" + logPath_).c_str());
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    gNiDaqDiDevice = NI_DAQMX;
    // With the NIDAQMX_DO flag set the port would serve the control output and no inputs would be
    // read.
    gControlOutputFlags = 0;
    std::strcpy(gNiDaqmxSettings.DiLines, "Dev1/port0");
    gNiDaqmxSettings.DiEnable = 1;
    gNiDaqmxSettings.DiPlaylist = 0;
    std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
    gDeviceStates[0].DeviceType = NI_DAQMX;
    gDeviceStates[0].DeviceId = 1;
    gDeviceCount = gInputDeviceCount = 1;
    // Taking the request also clears it. A stop or box left from before would spoil the counts the
    // tests compare.
    TakeStopMonitoringRequest();
    QueuedMessageBox box;
    while (TakeQueuedMessageBox(&box)) {}
    // An ASSERT inside a helper returns from that helper alone. This wrapper ends the caller too,
    // so no test goes on without a driver.
    ASSERT_NO_FATAL_FAILURE(Load(0xFF, ""));
  }

  void TearDown() override {
    UnloadNiDaqmxDriver();
    TakeStopMonitoringRequest();
    QueuedMessageBox box;
    while (TakeQueuedMessageBox(&box)) {}
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    gDeviceCount = gInputDeviceCount = 0;
    std::remove(scriptPath_.c_str());
    std::remove(logPath_.c_str());
  }

  // Two boards (Dev2 has no script section of its own but counts); the input port reads di.
  std::string Script(uint32_t di, const std::string& errors) {
    char text[256];
    std::snprintf(text, sizeof text, "[Devices]\ncount=2\n[Dev1]\ndi=0x%X\n", di);
    return std::string(text) + (errors.empty() ? "" : "[Errors]\n" + errors + "\n");
  }

  // Starts a case afresh: the log is removed, so CountCalls counts from this load on. The
  // temporary stream closes at the end of its statement, which puts the whole script on disk
  // before the driver is loaded.
  void Load(uint32_t di, const std::string& errors) {
    std::ofstream(scriptPath_, std::ios::binary) << Script(di, errors);
    std::remove(logPath_.c_str());
    ASSERT_TRUE(LoadNiDaqmxDriver());
  }

  // What the driver reads from now on, replaced in one step as the simulator wants it.
  void SetLines(uint32_t di) {
    // The new text is written beside the script and then moved over it, so a reader finds either
    // the old or the new content. Any [Errors] section is dropped, while the log and the loaded
    // driver stay as they are.
    const std::string next = scriptPath_ + ".new";
    std::ofstream(next, std::ios::binary) << Script(di, "");
    ASSERT_TRUE(MoveFileExA(next.c_str(), scriptPath_.c_str(), MOVEFILE_REPLACE_EXISTING));
  }

  std::vector<std::string> Calls() { return LoggedCalls(ReadTextFile(logPath_)); }

  int CountCalls(const std::string& function) {
    int n = 0;
    for (const std::string& call : Calls()) n += FunctionOf(call) == function;
    return n;
  }

  std::string scriptPath_, logPath_;
};

TEST_F(DigitalInputTest, LinesHeldLowAreActive) {
  const struct {
    uint32_t Port;
    const char* Active;  // lines 0..7
  } cases[] = {
      {0xFF, "00000000"}, {0xFE, "10000000"}, {0x7F, "00000001"},
      {0x00, "11111111"}, {0xA5, "01011010"}, {0x1FE, "10000000"},  // bit 8 is no line
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(SetLines(c.Port));
    ReadDigitalInputs(0);
    std::string active;
    for (int k = 0; k < 8; ++k) active += static_cast<char>('0' + LineEntry(k).State);
    EXPECT_EQ(active, c.Active) << std::hex << c.Port;
    // The entries next to the lines' are not touched.
    EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_DIO_FIRST - 1), 0);
    EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_DIO_FIRST + 8), 0);
  }
  EXPECT_EQ(QueuedMessageBoxCount(), 0);
  EXPECT_FALSE(IsStopMonitoringRequested());
}

// The steps form one sequence and depend on their order, since the entries are not cleared in
// between. A read that is not quiet moves the old state to previous, stores the new one and flips
// the latch when the line goes from 0 to 1. In the last step state 0 becomes previous 0, the new
// state is 1 and the latch goes from 1 back to 0.
TEST_F(DigitalInputTest, PreviousStateAndLatchMoveOnlyOnReadsThatAreNotQuiet) {
  const struct {
    uint32_t Port;  // line 0 low = active
    int Quiet;
    Entry Line0;    // state, previous, toggle after the read
  } steps[] = {
      {0xFF, 0, {0, 0, 0}},
      {0xFE, 0, {1, 0, 1}},  // rises: the latch flips
      {0xFE, 0, {1, 1, 1}},  // held: no flip
      {0xFF, 1, {0, 1, 1}},  // quiet: the state only
      {0xFE, 1, {1, 1, 1}},  // quiet rise: no flip
      {0xFF, 0, {0, 1, 1}},
      {0xFE, 0, {1, 0, 0}},  // rises again
  };
  int n = 0;
  for (const auto& s : steps) {
    ASSERT_NO_FATAL_FAILURE(SetLines(s.Port));
    ReadDigitalInputs(s.Quiet);
    Entry got = LineEntry(0);
    EXPECT_EQ(got.State, s.Line0.State) << "step " << n;
    EXPECT_EQ(got.Previous, s.Line0.Previous) << "step " << n;
    EXPECT_EQ(got.Toggle, s.Line0.Toggle) << "step " << n;
    ++n;
  }
}

TEST_F(DigitalInputTest, NothingIsReadWhenTheInputsAreNotInUse) {
  const struct {
    const char* Name;
    int32_t Flags;
    const char* Lines;
    int32_t Enable, Playlist;
    uint8_t Device;
    bool Read;
  } cases[] = {
      {"DI enable", 0, "Dev1/port0", 1, 0, NI_DAQMX, true},
      {"DI playlist alone", 0, "Dev1/port0", 0, 1, NI_DAQMX, true},
      {"two characters", 0, "D1", 1, 0, NI_DAQMX, true},
      {"port serves the control output", CtrlOutFlags::NIDAQMX_DO, "Dev1/port0", 1, 1, NI_DAQMX, false},
      {"line text of one character", 0, "D", 1, 1, NI_DAQMX, false},
      {"empty line text", 0, "", 1, 1, NI_DAQMX, false},
      {"neither enable nor playlist", 0, "Dev1/port0", 0, 0, NI_DAQMX, false},
      {"inputs of another device type", 0, "Dev1/port0", 1, 1, SOUND_CARD, false},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Load(0x00, ""));
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    gControlOutputFlags = c.Flags;
    std::strcpy(gNiDaqmxSettings.DiLines, c.Lines);
    gNiDaqmxSettings.DiEnable = c.Enable;
    gNiDaqmxSettings.DiPlaylist = c.Playlist;
    gNiDaqDiDevice = c.Device;
    // One quiet and one normal read, hence two created tasks where reading is allowed and none
    // elsewhere.
    for (int quiet : {1, 0}) ReadDigitalInputs(quiet);
    EXPECT_EQ(CountCalls("DAQmxCreateTask"), c.Read ? 2 : 0) << c.Name;
    if (!c.Read) EXPECT_EQ(LineEntry(0).State, 0) << c.Name;
    // "D1" names no board: only its read that is not quiet reports.
    const bool fails = c.Read && std::strlen(c.Lines) == 2;
    EXPECT_EQ(QueuedMessageBoxCount(), fails ? 1 : 0) << c.Name;
    EXPECT_EQ(TakeStopMonitoringRequest(), fails ? 1 : 0) << c.Name;
    QueuedMessageBox box;
    // Emptied so that the next case counts its own boxes.
    while (TakeQueuedMessageBox(&box)) {}
  }
}

// A quiet read makes the same six calls as a normal one, and no task is kept from one read to the
// next. Two reads therefore log 12 calls, the second one's starting at index 6.
TEST_F(DigitalInputTest, EachReadIsOneTaskOfItsOwn) {
  ReadDigitalInputs(0);
  ReadDigitalInputs(1);
  std::vector<std::string> calls = Calls();
  // Has to be an ASSERT, because the loop below indexes up to calls[11].
  ASSERT_EQ(calls.size(), 12u);
  for (int read = 0; read < 2; ++read) {
    const std::string task = "task=" + std::to_string(read + 1);
    const std::vector<std::string> expected = {
        "DAQmxCreateTask name=\"\" -> 0 " + task,
        "DAQmxCreateDIChan " + task + " lines=Dev1/port0 name=\"\" grouping=1 -> 0",
        "DAQmxStartTask " + task + " -> 0",
        "DAQmxReadDigitalU32 " + task + " samps=1 timeout=0 fill=0 size=1 -> 0 read=1 value=0xFF",
        "DAQmxStopTask " + task + " -> 0",
        "DAQmxClearTask " + task + " -> 0",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(calls[6 * read + i], expected[i]);
  }
}

// When the channel cannot be created for the configured board, the board number in the text is
// replaced by the first input device's and the channel is tried once more. The new text stays in
// the settings, so later reads start from it.
TEST_F(DigitalInputTest, LineTextOfAnotherBoardIsRetriedOnTheFirstInputDevice) {
  std::strcpy(gNiDaqmxSettings.DiLines, "Dev7/port0");
  ASSERT_NO_FATAL_FAILURE(SetLines(0xFD));
  ReadDigitalInputs(0);
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev1/port0");
  EXPECT_EQ(LineEntry(1).State, 1);
  std::vector<std::string> chans;
  for (const std::string& call : Calls())
    if (FunctionOf(call) == "DAQmxCreateDIChan") chans.push_back(call.substr(call.find("lines=")));
  // The refused attempt and the retry, in that order.
  ASSERT_EQ(chans.size(), 2u);
  EXPECT_EQ(chans[0].rfind("lines=Dev7/port0 ", 0), 0u) << chans[0];
  EXPECT_EQ(chans[0].find("-> 0"), std::string::npos) << chans[0];
  EXPECT_EQ(chans[1], "lines=Dev1/port0 name=\"\" grouping=1 -> 0");
  EXPECT_EQ(QueuedMessageBoxCount(), 0);
  EXPECT_FALSE(IsStopMonitoringRequested());

  // Dev2 as the first input device: the retry takes its number.
  std::strcpy(gNiDaqmxSettings.DiLines, "Dev7/port0");
  gDeviceStates[0].DeviceId = 2;
  // A quiet read retries and rewrites the text as well.
  ReadDigitalInputs(1);
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev2/port0");
}

TEST_F(DigitalInputTest, FirstDeviceThatIsNoBoardGivesNoRetry) {
  // A sound card's number is no board: the user's text stays as it is and the failure counts.
  std::strcpy(gNiDaqmxSettings.DiLines, "Dev7/port0");
  gDeviceStates[0].DeviceType = SOUND_CARD;
  gDeviceStates[0].DeviceId = 0;
  ReadDigitalInputs(0);
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev7/port0");
  // One attempt means no retry, and the matching clear shows that the task is released although
  // its channel failed.
  EXPECT_EQ(CountCalls("DAQmxCreateDIChan"), 1);
  EXPECT_EQ(CountCalls("DAQmxClearTask"), 1);
  QueuedMessageBox box;
  ASSERT_TRUE(TakeQueuedMessageBox(&box));
  EXPECT_STREQ(box.Caption, "NIDAQmx error : DAQmxCreateDIChan");
}

// The three errors hit successive stages of a read: creating the channel, starting the task and
// reading. Whichever fails, the lines stay unset, the task is cleared, and the caption names the
// failing call.
TEST_F(DigitalInputTest, FailureRequestsOneStopAndQueuesOneBoxPerRun) {
  const struct {
    const char* Errors;
    const char* Caption;
    const char* Text;
  } cases[] = {
      {"CreateDIChan=-200220", "NIDAQmx error : DAQmxCreateDIChan", "Simulator: error -200220."},
      {"StartTask=-200479", "NIDAQmx error : DAQmxStartTask (DI)", "Simulator: error -200479."},
      {"ReadDigitalU32=-200279", "NIDAQmx error : DAQmxReadDigitalU32", "Simulator: error -200279."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Errors);
    ASSERT_NO_FATAL_FAILURE(Load(0x00, c.Errors));
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    // Three blocks of one run: the first reports, the others wait for the stop.
    for (int block = 0; block < 3; ++block) ReadDigitalInputs(0);
    EXPECT_EQ(LineEntry(0).State, 0) << "a failed read set a line";
    // Three normal reads but one task: after the first failure the other two return before they
    // create anything.
    EXPECT_EQ(CountCalls("DAQmxCreateTask"), 1);
    EXPECT_EQ(CountCalls("DAQmxClearTask"), 1) << "the failed task is left behind";
    EXPECT_EQ(TakeStopMonitoringRequest(), 1);
    ASSERT_EQ(QueuedMessageBoxCount(), 1);
    QueuedMessageBox box;
    ASSERT_TRUE(TakeQueuedMessageBox(&box));
    EXPECT_STREQ(box.Caption, c.Caption);
    EXPECT_STREQ(box.Text, c.Text);
    EXPECT_EQ(box.Type, static_cast<uint32_t>(MB_OK | MB_ICONINFORMATION));

    // Quiet reads (the timer's) fail silently, before and after the stop was taken.
    for (int tick = 0; tick < 3; ++tick) ReadDigitalInputs(1);
    EXPECT_FALSE(IsStopMonitoringRequested());
    EXPECT_EQ(QueuedMessageBoxCount(), 0);
    // One task from the normal reads plus three from the quiet ones. Quiet reads are not held back
    // after a failure, and equal numbers of creates and clears show that none leaves a task
    // behind.
    EXPECT_EQ(CountCalls("DAQmxCreateTask"), 4);
    EXPECT_EQ(CountCalls("DAQmxClearTask"), 4);

    // The stop was taken: the next run reports again.
    ReadDigitalInputs(0);
    EXPECT_EQ(TakeStopMonitoringRequest(), 1);
    EXPECT_EQ(QueuedMessageBoxCount(), 1);
    while (TakeQueuedMessageBox(&box)) {}
  }
}

// Without a loaded driver the read fails at the channel stage and reports like any other failure
// there. TearDown then unloads a second time, so unloading has to tolerate a driver that is
// already gone.
TEST_F(DigitalInputTest, MissingDriverIsReportedAsAFailedChannel) {
  UnloadNiDaqmxDriver();
  ReadDigitalInputs(0);
  EXPECT_EQ(TakeStopMonitoringRequest(), 1);
  QueuedMessageBox box;
  ASSERT_TRUE(TakeQueuedMessageBox(&box));
  EXPECT_STREQ(box.Caption, "NIDAQmx error : DAQmxCreateDIChan");
  EXPECT_EQ(LineEntry(0).State, 0);
}

}  // namespace
