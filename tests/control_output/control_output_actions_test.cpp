// The start and end actions for real: a program started with its command line, DDE pokes and
// executes reaching a fake peer, a sound file played into the rig's sink.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/main_window_handle.h"
#include "engine/channel_state.h"
#include "engine/control_output_windows.h"
#include "engine/device_state.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "playback/playback_services.h"
#include "playback/playback_windows.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/control_output/control_output_test_support.h"
#include "tests/dde/dde_test_support.h"
#include "tests/playback/wav_image.h"
#include "tests/rig/rig_support.h"
#include "tests/support/playback_reset.h"
#include "tools/probe/probe_lib.h"
#include "ui/dde_server.h"
#include "ui/startup.h"

namespace {

// Clearing the whole block first keeps anything from an earlier case out of this one. snprintf
// cuts a text that is too long for its field and still ends it with a NUL.
void SetTexts(int32_t action, uint32_t flags, const std::string& start, const std::string& end) {
  gCtrlOutSettings = CtrlOutSettings{};
  gCtrlOutSettings.action = action;
  gCtrlOutSettings.flags = static_cast<int32_t>(flags);
  std::snprintf(gCtrlOutSettings.start, sizeof gCtrlOutSettings.start, "%s", start.c_str());
  std::snprintf(gCtrlOutSettings.end, sizeof gCtrlOutSettings.end, "%s", end.c_str());
}

class ControlOutputActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initializer runs once per process, however many tests use the fixture; a critical
    // section must not be initialized twice. The comma expression only gives the variable a value
    // to hold.
    static bool lockReady = (InitializeCriticalSection(&gProcessingLock), true);  // as start-up
    (void)lockReady;
    gMainWindow = ControlOutputTestWindow();
    InstallWindowsPlatformHooks();
    StartCatchingMessageBoxes();
    // With a channel's bit left set by an earlier test, the first "on" here would be no rising
    // edge and its action would not run.
    gControlOutputState = gControlOutputPrevious = 0;
    gControlOutputTask = nullptr;
    StartControlOutputTask();  // a new run: masks, no task (no output flag)
  }
  void TearDown() override {
    gCtrlOutSettings = CtrlOutSettings{};
    QueuedMessageBox box;
    // The count is checked before the loop empties the queue, so a leftover box fails the test and
    // the loop then reports its text.
    EXPECT_EQ(QueuedMessageBoxCount(), 0);
    while (TakeQueuedMessageBox(&box)) ADD_FAILURE() << box.Caption << ": " << box.Text;
  }
};

// The program runs once per rising edge with the start text, the quoted recording path and the
// channel, and once per falling edge with the end text.
TEST_F(ControlOutputActionTest, ProgramStartsOncePerEdgeWithItsCommandLine) {
  const std::string folder = ControlOutputTempPath("programs");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string lamp = folder + "\\lamp.exe";
  // The copy runs from its own folder, and its starts are read from lamp.exe.log beside it. A log
  // from an earlier run is removed first, since the checks compare the whole file.
  ASSERT_TRUE(CopyFileA(BuildPathToWindows(FAKE_PROGRAM_EXE).c_str(), lamp.c_str(), FALSE));
  const std::string log = lamp + ".log";
  std::remove(log.c_str());
  // The program's path is quoted inside the texts because the temporary folder's name may hold
  // blanks. With both flags set the recording path comes before the channel.
  SetTexts(RUN_EXE, CtrlOutFlags::APPEND_FILE_NAME | CtrlOutFlags::APPEND_CHANNEL,
           "\"" + lamp + "\" on", "\"" + lamp + "\" off --now");
  std::snprintf(gChannelStates[2].FilePath, sizeof gChannelStates[2].FilePath,
                "C:\\bat nights\\site 4\\ch3 0001.wav");
  const std::string on = "\"" + lamp + "\" on \"C:\\bat nights\\site 4\\ch3 0001.wav\" 2";
  const std::string off = "\"" + lamp + "\" off --now \"C:\\bat nights\\site 4\\ch3 0001.wav\" 2";
  // The seven updates hold four edges, so the log must end as on, off, on, off. The repeated 1 and
  // 0 steps are the ones that must start nothing.
  struct Step {
    int On;
    const char* Runs;  // nullptr: nothing starts
  } steps[] = {{1, "on"}, {1, nullptr}, {1, nullptr}, {0, "off"}, {0, nullptr}, {1, "on"}, {0, "off"}};
  std::vector<std::string> expected;
  for (const Step& s : steps) {
    RunControlOutputAction(2, s.On);
    if (s.Runs) {
      expected.push_back(std::strcmp(s.Runs, "on") == 0 ? on : off);
      // The program runs on its own and may write its line after the call has returned, so the
      // test waits up to 10 seconds for the log to grow to the expected length.
      EXPECT_TRUE(PumpMessagesUntil([&] { return ReadTextLines(log).size() >= expected.size(); }, 10000));
    } else {
      PumpMessagesFor(400);  // time enough for a start that should not be
    }
    // The whole log is compared at each step, so a surplus start or a wrong order shows, not just
    // a wrong last line.
    EXPECT_EQ(ReadTextLines(log), expected);
  }
  // The log and the program go first: RemoveDirectoryA removes only an empty folder.
  std::remove(log.c_str());
  DeleteFileA(lamp.c_str());
  RemoveDirectoryA(folder.c_str());
  std::memset(gChannelStates[2].FilePath, 0, sizeof gChannelStates[2].FilePath);
}

// The DDE server and the peer process are started once for the suite and shared through the static
// members. Each test still gets the base fixture's fresh state, and stops at once if either of the
// two did not start.
class ControlOutputDdeTest : public ControlOutputActionTest {
 protected:
  static void SetUpTestSuite() {
    gInstanceNumber = 9;  // "TOLVANE9": never meets a running program
    sServerStarted = StartDdeServer() == 1;
    // Removed before the peer starts, so that the log holds only lines of this run.
    std::remove(LogPath().c_str());
    std::string error;
    sFake = StartChildProcess(QuotedProbeExe() + " fake-server LampPeer main --seconds 120 --log " +
                                  QuoteCommandArgument(LogPath()),
                              &error);
    if (sFake) WaitForDdeServer("LampPeer", "main", 15000, &error);
  }
  static void TearDownTestSuite() {
    if (sFake) {
      // The posted WM_CLOSE lets the peer end by itself. If it is still running after 5 seconds it
      // is terminated, so no process outlives the suite.
      if (HWND window = FindWindowByClassAndCaption(FAKE_DDE_SERVER_CLASS, "LampPeer", 0))
        PostMessageA(window, WM_CLOSE, 0, 0);
      if (!WaitForProcessExit(sFake, 5000, nullptr)) TerminateProcess(sFake, 1);
      CloseHandle(sFake);
    }
    StopDdeServer();
  }
  void SetUp() override {
    ControlOutputActionTest::SetUp();
    ASSERT_TRUE(sServerStarted);
    ASSERT_NE(sFake, nullptr);
  }
  static std::string LogPath() { return testing::TempDir() + "ctrlout_lamp_peer.log"; }
  // Gives the lines from index from onwards: with 5 lines and from = 3, the last two. The caller
  // counts the lines before it acts and so sees only what its own actions added. When nothing was
  // added the result is empty.
  static std::vector<std::string> LogFrom(size_t from) {
    std::vector<std::string> lines = ReadLines(LogPath());
    return from < lines.size() ? std::vector<std::string>(lines.begin() + from, lines.end())
                               : std::vector<std::string>{};
  }
  static inline bool sServerStarted;
  static inline HANDLE sFake;
};

TEST_F(ControlOutputDdeTest, PokesAndExecutesReachThePeerOnTheEdges) {
  std::snprintf(gChannelStates[5].FilePath, sizeof gChannelStates[5].FilePath, "C:\\r 1.wav");
  // The texts are split at the semicolons into server, topic, item and data; an execute logs no
  // item. The number before a poke's data is one more than its length, as with a terminating NUL:
  // "on 5" gives 5, "off 5" gives 6.
  struct Case {
    int32_t Action;
    uint32_t Flags;
    std::vector<std::string> Logged;  // after on, on, off
  } cases[] = {
      {DDE_POKE, CtrlOutFlags::APPEND_CHANNEL,
       {"POKE\tmain\tlamp\t1\t5\ton 5", "POKE\tmain\tlamp\t1\t6\toff 5"}},
      {DDE_POKE, CtrlOutFlags::APPEND_FILE_NAME,
       {"POKE\tmain\tlamp\t1\t14\ton C:\\r 1.wav", "POKE\tmain\tlamp\t1\t15\toff C:\\r 1.wav"}},
      {DDE_EXECUTE, CtrlOutFlags::APPEND_CHANNEL, {"EXECUTE\tmain\ton 5", "EXECUTE\tmain\toff 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Logged[0]);
    SetTexts(c.Action, c.Flags, "LampPeer;main;lamp;on", "LampPeer;main;lamp;off");
    const size_t before = ReadLines(LogPath()).size();
    // The second 1 is no edge, so three updates leave two lines.
    for (int on : {1, 1, 0}) RunControlOutputAction(5, on);
    // The log is read without a wait, so both lines must be there when the calls return. For an
    // execute, the first 7 characters are the word and index 7 is its tab; the search from 8
    // therefore finds the tab after the topic, and the last tab starts the text.
    std::vector<std::string> logged = LogFrom(before);
    // An execute's line holds DDEML's own columns between the topic and the text.
    if (c.Action == DDE_EXECUTE)
      for (std::string& line : logged) line = line.substr(0, line.find('\t', 8)) + line.substr(line.rfind('\t'));
    EXPECT_EQ(logged, c.Logged);
  }
  EXPECT_EQ(NoResponsePosts(), 0);
  std::memset(gChannelStates[5].FilePath, 0, sizeof gChannelStates[5].FilePath);
}

// A peer that is not there is told once per monitoring run, however often the output fires.
TEST_F(ControlOutputDdeTest, MissingPeerIsToldOncePerMonitoringRun) {
  SetTexts(DDE_EXECUTE, 0, "NoSuchLampPeer;main;;on", "NoSuchLampPeer;main;;off");
  // The counter runs on through the whole process, so the test works with the difference.
  const int before = NoResponsePosts();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    // This call is what allows the message again. Without it the second run would add no post and
    // the wait below would run out.
    StartControlOutputTask();  // each monitoring start
    // All six updates are edges, so the missing peer is tried six times in each run.
    for (int i = 0; i < 3; ++i) {
      RunControlOutputAction(0, 1);
      RunControlOutputAction(0, 0);
    }
    EXPECT_TRUE(PumpMessagesUntil([&] { return NoResponsePosts() - before >= run; }, 5000));
    // After the first post has arrived, a surplus one gets 300 ms to show up before the exact
    // count is checked.
    PumpMessagesFor(300);
    EXPECT_EQ(NoResponsePosts() - before, run);
    std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "DDE server does not respond!");
  }
}

// The sound file plays through the output device into the rig's sink, without appends.
TEST_F(ControlOutputActionTest, SoundFilePlaysIntoTheSink) {
  DeviceState& output = gDeviceStates[PLAYBACK_DEVICE_STATE];
  ResetPlaybackOutput();
  // A tone of 1 kHz at half scale, half a second, stereo.
  const int frames = RIG_SAMPLE_RATE / 2;
  // A frame takes 4 bytes, two channels of 16 bits. Channel 1 of frame 3 starts at byte (3 * 2 +
  // 1) * 2 = 14.
  std::vector<uint8_t> data(static_cast<size_t>(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    const int16_t v = static_cast<int16_t>(16384 * std::sin(2 * 3.14159265358979 * 1000.0 * i / RIG_SAMPLE_RATE));
    for (int ch = 0; ch < 2; ++ch) std::memcpy(&data[(static_cast<size_t>(i) * 2 + ch) * 2], &v, 2);
  }
  const std::string wav = ControlOutputTempPath("chirp.wav");
  const std::vector<uint8_t> bytes = MakeWavImageFromData(2, RIG_SAMPLE_RATE, 2, data).Bytes();
  // WriteTextFile opens the file in binary mode, so the WAV bytes pass through the string
  // unchanged, zeros included.
  WriteTextFile(wav, std::string(bytes.begin(), bytes.end()));
  // Both append flags are set and the channel has another path, so an append made by mistake would
  // change the file name checked below.
  SetTexts(PLAY_SOUND, CtrlOutFlags::APPEND_FILE_NAME | CtrlOutFlags::APPEND_CHANNEL, wav, "");
  std::snprintf(gChannelStates[1].FilePath, sizeof gChannelStates[1].FilePath, "C:\\other.wav");

  const std::string raw = ControlOutputTempPath("sink.raw");
  // The recording has to run before the action starts the sound, or the beginning of the tone
  // would be missing.
  std::string reply = SendRigSoundCommand("sink record " + raw);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  RunControlOutputAction(1, 1);
  EXPECT_STREQ(gConfig.WavSourcePath[10], wav.c_str());
  EXPECT_STREQ(gPlayFilePath, wav.c_str());
  // SourceFile is set while a file plays. Without this check, a playback that never started would
  // pass the wait below at once.
  EXPECT_NE(output.SourceFile, nullptr) << "the playback did not start";
  // The end of each wave buffer reaches the test window as a message, so the playback can only
  // finish while this thread pumps.
  EXPECT_TRUE(PumpMessagesUntil([&] { return output.SourceFile == nullptr; }, 15000));
  Sleep(300);
  reply = SendRigSoundCommand("sink stop");
  EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadRigSinkRecording(raw, &samples));
  DeleteFileA(raw.c_str());
  // The tone is there at its level: most of its half second near half scale.
  int loud = 0;
  // Only the first channel of each frame is looked at. A sine with a peak of 16384 is beyond 15000
  // for about a quarter of the time, so a tenth of the frames leaves room for losses.
  for (size_t i = 0; i + 1 < samples.size(); i += 2)
    if (std::abs(samples[i]) > 15000) ++loud;
  EXPECT_GT(loud, frames / 10) << samples.size() / 2 << " frames recorded";
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // The few counts above 16384 allow for rounding; a higher peak would mean that the level was
  // changed on the way.
  EXPECT_LE(peak, 16390);
  RunControlOutputAction(1, 0);  // no end text: nothing plays
  EXPECT_EQ(output.SourceFile, nullptr);
  std::remove(wav.c_str());
  std::memset(gChannelStates[1].FilePath, 0, sizeof gChannelStates[1].FilePath);
  EXPECT_TRUE(TakeCaughtMessageBoxes().empty());
}

}  // namespace
