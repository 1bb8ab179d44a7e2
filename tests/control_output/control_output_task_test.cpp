// The digital output task at monitoring start and the state words written to it, through the
// NI-DAQmx simulator.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/main_window_handle.h"
#include "drivers/nidaqmx.h"
#include "engine/control_output_windows.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/platform_hooks.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/control_output/control_output_test_support.h"
#include "tools/probe/probe_lib.h"

namespace {

constexpr uint32_t DO = CtrlOutFlags::NIDAQMX_DO;

// Each test starts from one NI-DAQmx board with id 1 as the only input device, lines on that same
// board, no channel active and no task. The program's state is global, so a test that changes more
// than this has to put it back itself.
class ControlOutputTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMainWindow = ControlOutputTestWindow();
    InstallWindowsPlatformHooks();
    StartCatchingMessageBoxes();
    while (QueuedMessageBoxCount()) TakeQueuedMessageBox(&box_);
    gCtrlOutSettings = CtrlOutSettings{};
    gControlOutputState = gControlOutputPrevious = 0;
    gControlOutputTask = nullptr;
    std::snprintf(gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, "Dev1/port0");
    std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
    gDeviceStates[0].DeviceType = NI_DAQMX;
    gDeviceStates[0].DeviceId = 1;
    gDeviceCount = 1;
    // StopControlOutputs switches off the active channels, and each switch-off is a write. An
    // entry left set would add words that the test does not expect.
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
  }
  void TearDown() override {
    gControlOutputTask = nullptr;
    gDeviceCount = 0;
    while (QueuedMessageBoxCount()) TakeQueuedMessageBox(&box_);
    // Queued boxes are dropped here, but boxes that were shown are not: a test that expects one
    // must take it before it ends.
    EXPECT_TRUE(TakeCaughtMessageBoxes().empty()) << "a message box nobody expected";
  }
  // Empties the queue as it reads, so a second call gives only what was queued since.
  std::vector<QueuedMessageBox> TakeQueued() {
    std::vector<QueuedMessageBox> boxes;
    while (TakeQueuedMessageBox(&box_)) boxes.push_back(box_);
    return boxes;
  }
  QueuedMessageBox box_;
};

TEST_F(ControlOutputTaskTest, NoTaskWithoutTheOutputOrItsLinesButTheMasksAreSet) {
  // Each case lacks one thing: the output flag, or a usable text for the lines. A text of a single
  // character counts as no lines, just like an empty one.
  struct Case {
    const char* Name;
    uint32_t Flags;
    const char* Lines;
  } cases[] = {{"flag clear", CtrlOutFlags::ACTIVE_LOW | CtrlOutFlags::TRIGGER_STATE, "Dev1/port0"},
               {"one character", DO, "D"},
               {"empty", DO, ""}};
  SimulatorSession sim("[Dev1]\n");
  ASSERT_TRUE(sim.Loaded());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    gControlOutputFlags = static_cast<int32_t>(c.Flags);
    std::snprintf(gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, "%s", c.Lines);
    // Zeroed for each case, so the masks checked below can only come from this start.
    std::memset(gControlOutputMasks, 0, sizeof gControlOutputMasks);
    StartControlOutputTask();
    EXPECT_EQ(gControlOutputTask, nullptr);
    // Channel 0 has mask 1 and channel 7 has mask 128.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gControlOutputMasks[i], 1 << i) << i;
  }
  // One session spans the three cases, so the empty list shows that none of them called the
  // driver.
  EXPECT_TRUE(sim.Calls().empty());
  // With no task the word is never written, even with the output flag.
  gControlOutputFlags = DO;
  RunControlOutputAction(0, 1);
  // The state word follows the channel even though there is no task to write it to.
  EXPECT_EQ(gControlOutputState, 1u);
  EXPECT_TRUE(sim.Calls().empty());
}

TEST_F(ControlOutputTaskTest, FailedLinesAreTriedAgainOnTheFirstInputDevice) {
  // Dev1 has no output lines: only Dev2's port takes the channel.
  SimulatorSession sim("[Dev1]\ndolines=0\n[Dev2]\ndolines=8\n");
  ASSERT_TRUE(sim.Loaded());
  gControlOutputFlags = DO;
  // The lines name Dev1 but the first input device is board 2, so the second try is made with
  // "Dev2/port0".
  gDeviceStates[0].DeviceId = 2;
  StartControlOutputTask();
  EXPECT_NE(gControlOutputTask, nullptr);
  // The retry changes the setting itself, not just the text handed to the driver.
  EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev2/port0");
  // Both tries use task 1: a failed channel creation does not lead to a second DAQmxCreateTask.
  const std::vector<std::string> expected = {
      "DAQmxCreateTask name=\"\" -> 0 task=1",
      "DAQmxCreateDOChan task=1 lines=\"Dev1/port0\" name=\"\" grouping=1 -> -209003",
      "DAQmxCreateDOChan task=1 lines=\"Dev2/port0\" name=\"\" grouping=1 -> 0",
      "DAQmxStartTask task=1 -> 0"};
  EXPECT_EQ(sim.Calls(), expected);
  // The first failure stays silent because the second try succeeded.
  EXPECT_TRUE(TakeCaughtMessageBoxes().empty());
  StopControlOutputs();
  EXPECT_EQ(gControlOutputTask, nullptr);
}

// A first device that is no board has no board number: its id would name another board (a sound
// card's 0 gives "Dev0"), so the text keeps naming the configured board and the failure shows.
TEST_F(ControlOutputTaskTest, FirstDeviceThatIsNoBoardGivesNoRetry) {
  // Id 2 is the telling one: the simulator's Dev2 does have lines, so a retry built from a sound
  // card's or file's id would succeed and leave a task.
  struct Case {
    const char* Name;
    uint8_t Type;
    int DeviceId;
  } cases[] = {{"sound card 0", SOUND_CARD, 0}, {"sound card 2", SOUND_CARD, 2}, {"WAV file 2", WAV_FILE, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SimulatorSession sim("[Dev1]\ndolines=0\n[Dev2]\ndolines=8\n");
    ASSERT_TRUE(sim.Loaded());
    gControlOutputFlags = DO;
    std::snprintf(gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, "Dev1/port0");
    gDeviceStates[0].DeviceType = c.Type;
    gDeviceStates[0].DeviceId = c.DeviceId;
    StartControlOutputTask();
    EXPECT_EQ(gControlOutputTask, nullptr);
    EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev1/port0");
    // Exactly one creation call, with the configured lines, shows that no other board was tried.
    EXPECT_EQ(sim.CallsOf("DAQmxCreateDOChan"),
              std::vector<std::string>{
                  "DAQmxCreateDOChan task=1 lines=\"Dev1/port0\" name=\"\" grouping=1 -> -209003"});
    std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "NIDAQmx error : DAQmxCreateDOChan");
  }
}

TEST_F(ControlOutputTaskTest, GivingUpShowsTheCallAndLeavesNoTask) {
  // In the first case the retry goes to Dev3, which the script does not define, so both tries fail
  // and yet only one box appears. In the second the lines are accepted and DAQmxStartTask fails by
  // script.
  struct Case {
    const char* Name;
    const char* Script;
    int DeviceId;
    const char* Caption;
  } cases[] = {
      {"both creations fail", "[Dev1]\ndolines=0\n", 3, "NIDAQmx error : DAQmxCreateDOChan"},
      {"start fails", "[Dev1]\n[Errors]\nStartTask=-200479\n", 1, "NIDAQmx error : DAQmxStartTask (DO)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SimulatorSession sim(c.Script);
    ASSERT_TRUE(sim.Loaded());
    gControlOutputFlags = DO;
    std::snprintf(gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, "Dev1/port0");
    gDeviceStates[0].DeviceId = c.DeviceId;
    StartControlOutputTask();
    EXPECT_EQ(gControlOutputTask, nullptr);
    std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, c.Caption);
    // rfind with position 0 tests for a prefix. The simulator's own wording shows that the box
    // carries the driver's error text.
    EXPECT_EQ(boxes[0].Text.rfind("Simulator: ", 0), 0u) << boxes[0].Text;
    // The task made for it is not left behind.
    std::vector<std::string> calls = sim.Calls();
    ASSERT_FALSE(calls.empty());
    // The driver still holds the task when a later call fails, so the last call must clear it;
    // setting only the handle to null would leave it behind.
    EXPECT_EQ(calls.back(), "DAQmxClearTask task=1 -> 0");
    // Monitoring goes on without the output: nothing is written.
    RunControlOutputAction(1, 1);
    RunControlOutputAction(1, 0);
    EXPECT_TRUE(sim.CallsOf("DAQmxWriteDigitalU32").empty());
  }
}

// Every update writes, whether or not it is an edge. In the first case the words are 1, 5, 5 and 4
// for the four updates; the stop then turns channel 0 off again, which leaves 4, and channel 2
// off, which gives 0. Active low writes the complement of each word.
TEST_F(ControlOutputTaskTest, WordsWrittenForEachUpdateAndAllOffWhenTheDevicesClose) {
  const char* const write = "DAQmxWriteDigitalU32 task=1 samps=1 autostart=0 timeout=0 layout=0 ";
  struct Case {
    const char* Name;
    uint32_t Flags;
    std::vector<std::string> Values;  // the words written, in order
  } cases[] = {
      // Channel 0 on, channel 2 on (twice), channel 0 off; the close turns 0 and 2 off.
      {"file state", DO, {"0x1", "0x5", "0x5", "0x4", "0x4", "0x0"}},
      {"trigger state, active low", DO | CtrlOutFlags::TRIGGER_STATE | CtrlOutFlags::ACTIVE_LOW,
       {"0xFFFFFFFE", "0xFFFFFFFA", "0xFFFFFFFA", "0xFFFFFFFB", "0xFFFFFFFB", "0xFFFFFFFF"}},
      {"any trigger", DO | CtrlOutFlags::ANY_TRIGGER, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SimulatorSession sim("[Dev1]\n");
    ASSERT_TRUE(sim.Loaded());
    gControlOutputFlags = static_cast<int32_t>(c.Flags);
    gControlOutputState = gControlOutputPrevious = 0;
    // Channels 0 and 2 must be active for the stop to switch them off; these are the last two
    // words of each list.
    gConfig.Active[0] = gConfig.Active[2] = 1;
    StartControlOutputTask();
    ASSERT_NE(gControlOutputTask, nullptr);
    RunControlOutputAction(0, 1);
    RunControlOutputAction(2, 1);
    RunControlOutputAction(2, 1);
    RunControlOutputAction(0, 0);
    // The devices close: every active channel goes off, then the task ends.
    StopControlOutputs();
    EXPECT_EQ(gControlOutputTask, nullptr);
    std::vector<std::string> expected;
    for (const std::string& v : c.Values) {
      // The port holds the eight lines of the word.
      char port[16];
      // The port shows the low 8 bits: 0xFFFFFFFE becomes 0xFE. In base 16 stoul accepts the 0x in
      // front.
      std::snprintf(port, sizeof port, "0x%X", static_cast<unsigned>(std::stoul(v, nullptr, 16) & 0xFF));
      // The brackets are needed: without them two plain character pointers would be added, which
      // does not compile.
      expected.push_back(write + ("value=" + v) + " -> 0 written=1 port=" + port);
    }
    EXPECT_EQ(sim.CallsOf("DAQmxWriteDigitalU32"), expected);
    std::vector<std::string> calls = sim.Calls();
    ASSERT_GE(calls.size(), 2u);
    // The task is stopped before it is cleared, and both come after the last write.
    EXPECT_EQ(calls[calls.size() - 2].rfind("DAQmxStopTask task=1 -> 0", 0), 0u);
    EXPECT_EQ(calls.back(), "DAQmxClearTask task=1 -> 0");
    // The state word holds 1 for "on" under either polarity, so it ends at 0 even where the last
    // word written was all ones.
    EXPECT_EQ(gControlOutputState, 0u);
  }
  gConfig.Active[0] = gConfig.Active[2] = 0;
}

TEST_F(ControlOutputTaskTest, EachFailingWriteShowsOneBoxQueuedInsideABlock) {
  // The second and third writes fail.
  SimulatorSession sim("[Dev1]\n[Errors]\nWriteDigitalU32=-200000 2 2\n");
  ASSERT_TRUE(sim.Loaded());
  gControlOutputFlags = DO;
  StartControlOutputTask();
  ASSERT_NE(gControlOutputTask, nullptr);
  // Inside block processing nothing may open a message loop.
  ASSERT_TRUE(EnterDeviceBlockRoad(0));
  // Four updates make four writes, of which the middle two fail; each failure queues a box of its
  // own.
  for (int on : {1, 0, 1, 0}) RunControlOutputAction(3, on);
  // Between entering and leaving the block the failures may only be queued, so no box has been
  // shown yet.
  EXPECT_TRUE(TakeCaughtMessageBoxes().empty());
  LeaveDeviceBlockRoad(0);
  std::vector<QueuedMessageBox> boxes = TakeQueued();
  ASSERT_EQ(boxes.size(), 2u);
  for (const QueuedMessageBox& b : boxes) {
    EXPECT_STREQ(b.Caption, "NIDAQmx error : DAQmxWriteDigitalU32");
    EXPECT_EQ(std::string(b.Text).rfind("Simulator: ", 0), 0u) << b.Text;
    EXPECT_EQ(b.Type, static_cast<uint32_t>(MB_OK | MB_ICONINFORMATION));
  }
  // The task lives on: every update still writes.
  EXPECT_NE(gControlOutputTask, nullptr);
  // The failed writes are in the simulator's log too, so the count is 4 and not 2.
  EXPECT_EQ(sim.CallsOf("DAQmxWriteDigitalU32").size(), 4u);
  StopControlOutputs();
}

// The switch-off at monitoring stop runs outside any block: its failure shows at once.
TEST_F(ControlOutputTaskTest, FailingWriteAtTheStopShowsAtOnce) {
  SimulatorSession sim("[Dev1]\n[Errors]\nWriteDigitalU32=-200000 2\n");
  ASSERT_TRUE(sim.Loaded());
  gControlOutputFlags = DO;
  // Without the active channel the stop would write nothing, and the scripted failure of the
  // second write would never come.
  gConfig.Active[4] = 1;
  StartControlOutputTask();
  ASSERT_NE(gControlOutputTask, nullptr);
  RunControlOutputAction(4, 1);
  // The first write, for channel 4 on, succeeds; the one made here to switch it off is the second
  // and fails.
  StopControlOutputs();
  gConfig.Active[4] = 0;
  std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "NIDAQmx error : DAQmxWriteDigitalU32");
  EXPECT_EQ(QueuedMessageBoxCount(), 0);
  // The failed write does not keep the stop from ending the task.
  EXPECT_EQ(gControlOutputTask, nullptr);
}

}  // namespace
