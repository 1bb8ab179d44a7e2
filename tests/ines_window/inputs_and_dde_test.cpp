// The trigger inputs and the DDE side of tolvane_ines inside this test program: the joystick
// sources through a recording joystick layer, the external play trigger, the DDE server's
// handshake and the client's pokes and executes to a peer of our own, and word files read
// from the program's "messages" folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/joystick_triggers.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/engine/voice_messages.h"
#include "legacy/engine/voice_output.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "legacy/ui/dde_client.h"
#include "legacy/ui/dde_server.h"
#include "legacy/ui/play_inputs.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tools/probe/probe_lib.h"

namespace {

// ---- joystick -----------------------------------------------------------------------------

struct FakeJoystick {
  // Present decides whether a position query is answered, Caps whether a range query is. They are
  // separate so that a joystick can answer the first and fail the second.
  bool Present[2];
  bool Caps[2];
  JoystickRange Range;
  JoystickPosition Position;
  // Captures, thresholds and releases in the order they were made, as text that a test can compare
  // in one step.
  std::vector<std::string> Calls;
};
// The functions put into the layer capture nothing, so what they answer from and write to has to
// be global.
FakeJoystick gFake;

void UseFakeJoystick() {
  gJoystickLayer.GetPosition = [](unsigned id, JoystickPosition* p) {
    // The id is checked first, since the arrays hold two entries and a larger id would read past
    // them.
    if (id > 1 || !gFake.Present[id]) return 0;
    *p = gFake.Position;
    return 1;
  };
  gJoystickLayer.GetRange = [](unsigned id, JoystickRange* r) {
    if (id > 1 || !gFake.Caps[id]) return 0;
    *r = gFake.Range;
    return 1;
  };
  gJoystickLayer.SetCapture = [](void*, unsigned id, unsigned period) {
    gFake.Calls.push_back("capture " + std::to_string(id) + " " + std::to_string(period));
    return 1;
  };
  gJoystickLayer.SetThreshold = [](unsigned id, unsigned threshold) {
    gFake.Calls.push_back("threshold " + std::to_string(id) + " " + std::to_string(threshold));
    return 1;
  };
  gJoystickLayer.ReleaseCapture = [](unsigned id) {
    gFake.Calls.push_back("release " + std::to_string(id));
    return 1;
  };
}

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFake = {};
    gFake.Range = {0, 65535, 0, 65535, 10};
    UseFakeJoystick();
    ClearTriggerSources();
  }
  void TearDown() override {
    // The layer is a global of the whole program; without this, later tests would go on talking to
    // the fake.
    UseWindowsJoystickLayer();
    ClearTriggerSources();
  }
};

TEST_F(JoystickTest, CaptureCountsTheJoysticksThatAnswer) {
  // The threshold is a quarter of the range, rounded down: 65535 / 4 gives 16383. The period is
  // 100 unless the device's shortest is longer, as with 250. Only one joystick is released, even
  // after two were captured.
  const struct {
    const char* Name;
    bool Present0, Caps0, Present1, Caps1;
    uint32_t PeriodMin;
    int Captured;
    std::vector<std::string> Calls;
    const char* Released;
  } cases[] = {
      {"none", false, false, false, false, 10, 0, {}, nullptr},
      {"the second", false, false, true, true, 10, 1, {"capture 1 100", "threshold 1 16383"}, "release 1"},
      {"both, slow device", true, true, true, true, 250, 2,
       {"capture 0 250", "threshold 0 16383", "capture 1 250", "threshold 1 16383"}, "release 1"},
      // Remembered although its capabilities fail: the last that answered a position query.
      {"second without capabilities", true, true, true, false, 10, 1, {"capture 0 100", "threshold 0 16383"}, "release 1"},
  };
  for (const auto& c : cases) {
    gFake = {};
    gFake.Present[0] = c.Present0;
    gFake.Caps[0] = c.Caps0;
    gFake.Present[1] = c.Present1;
    gFake.Caps[1] = c.Caps1;
    gFake.Range = {0, 65535, 0, 65535, c.PeriodMin};
    EXPECT_EQ(StartJoystickCapture(InesTestWindow()), c.Captured) << c.Name;
    EXPECT_EQ(gFake.Calls, c.Calls) << c.Name;
    gFake.Calls.clear();
    ReleaseJoystickCapture();
    // A null Released stands for no release call at all, as when no joystick answered.
    EXPECT_EQ(gFake.Calls, c.Released ? std::vector<std::string>{c.Released} : std::vector<std::string>{}) << c.Name;
  }
}

TEST_F(JoystickTest, DirectionsAndButtonsLatchTheirSources) {
  gFake.Present[0] = gFake.Caps[0] = true;
  gFake.Range = {1000, 9000, 0, 800, 10};  // quarters: 2000 in X, 200 in Y
  ASSERT_EQ(StartJoystickCapture(InesTestWindow()), 1);
  // West holds below 1000 + 2000 = 3000 and east above 9000 - 2000 = 7000; north holds below 200
  // and south above 800 - 200 = 600. The limits themselves do not count: 2999 and 601 give west
  // and south, while 3000 and 600 give nothing.
  const struct {
    const char* Name;
    uint32_t X, Y;
    int North, South, West, East;
  } positions[] = {
      {"top left", 1500, 100, 1, 0, 1, 0},
      {"centre", 5000, 400, 0, 0, 0, 0},
      {"bottom right", 8500, 700, 0, 1, 0, 1},
      {"just inside the quarter", 2999, 601, 0, 1, 1, 0},
      {"on the quarter", 3000, 600, 0, 0, 0, 0},
  };
  for (const auto& p : positions) {
    gFake.Position = {p.X, p.Y, 0};
    // With 1 as the last argument the poll reads the directions, with 0 the buttons.
    PollJoystick(InesTestWindow(), 1);
    EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_NORTH), p.North) << p.Name;
    EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_SOUTH), p.South) << p.Name;
    EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_WEST), p.West) << p.Name;
    EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_EAST), p.East) << p.Name;
  }
  // West went on twice (top left, then the quarter): its latch flipped twice; east once.
  EXPECT_EQ(TriggerSourceToggle(TRIGGER_JOYSTICK_WEST), 0);
  EXPECT_EQ(TriggerSourceToggle(TRIGGER_JOYSTICK_EAST), 1);

  // Buttons 1 and 3 held; a poll of the buttons leaves the directions alone.
  gFake.Position = {1500, 100, 0x5};
  PollJoystick(InesTestWindow(), 0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_B1), 1);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_B1 + 1), 0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_B1 + 2), 1);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_B1 + 3), 0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_WEST), 0);
  PollJoystick(InesTestWindow(), 0);  // still held: no new edge
  EXPECT_EQ(TriggerSourceToggle(TRIGGER_JOYSTICK_B1), 1);
  // Letting go clears the entry but not the latch, which flips only when a button goes down.
  gFake.Position.Buttons = 0;
  PollJoystick(InesTestWindow(), 0);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_JOYSTICK_B1), 0);
  EXPECT_EQ(TriggerSourceToggle(TRIGGER_JOYSTICK_B1), 1);
}

// Runs against the real Windows layer and so needs a machine without a joystick. The polls and the
// release must cope with nothing having been captured.
TEST(WindowsJoystick, NoJoystickOnTheRigCapturesNothing) {
  UseWindowsJoystickLayer();
  ClearTriggerSources();
  EXPECT_EQ(StartJoystickCapture(InesTestWindow()), 0);
  PollJoystick(InesTestWindow(), 1);
  PollJoystick(InesTestWindow(), 0);
  for (int code = TRIGGER_JOYSTICK_B1; code <= TRIGGER_JOYSTICK_EAST; ++code) EXPECT_EQ(TriggerSourceEntry(code), 0);
  ReleaseJoystickCapture();
}

// ---- external play trigger ----------------------------------------------------------------

std::vector<WPARAM> gPlayCommands;

// Notes the commands and still hands every message on, so the window is created and behaves like
// an ordinary one.
LRESULT CALLBACK CommandRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gPlayCommands.push_back(wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CommandRecorderWindow() {
  // The static initialiser runs once, so the class is registered and the window created a single
  // time, however many tests ask for it. It is never shown.
  static HWND window = [] {
    WNDCLASSA c = {};
    c.lpfnWndProc = CommandRecorder;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "InesPlayCommandRecorder";
    RegisterClassA(&c);
    return CreateWindowA(c.lpszClassName, "", 0, 0, 0, 10, 10, nullptr, nullptr, c.hInstance, nullptr);
  }();
  return window;
}

TEST(ExternalPlayTrigger, ActiveInputStartsPlaybackOnlyWhileNothingPlays) {
  const HWND window = CommandRecorderWindow();
  // The playlist window is taken out of play for the test and put back at the end, together with
  // the other globals changed here.
  const HWND playlist = gPlaylistWindow;
  gPlaylistWindow = nullptr;
  // Input 3 listens to source 36, so source 37 alone leaves it inactive. While playing, the input
  // is still reported as active but sends no command.
  const struct {
    const char* Name;
    uint8_t Input;
    int Code;
    int Playing;
    int Active;
    size_t Commands;
  } cases[] = {
      {"disabled", 0, 36, 0, 0, 0},
      {"DIO bit 2", 3, 36, 0, 1, 1},
      {"DIO bit 2 while playing", 3, 36, 1, 1, 0},
      {"DIO bit 2, another bit on", 3, 37, 0, 0, 0},
      {"joystick b1", 9, TRIGGER_JOYSTICK_B1, 0, 1, 1},
      {"joystick east", 16, TRIGGER_JOYSTICK_EAST, 0, 1, 1},
  };
  for (const auto& c : cases) {
    ClearTriggerSources();
    gPlayCommands.clear();
    gPlayMode.ExtTrigger = c.Input;
    gPlaying = c.Playing;
    // The entry is returned by reference, so a test can switch a source on directly without any
    // device.
    TriggerSourceEntry(c.Code) = 1;
    EXPECT_EQ(PollPlaybackControlInputs(window), c.Active) << c.Name;
    EXPECT_EQ(gPlayCommands.size(), c.Commands) << c.Name;
    // The guard keeps the cases without a command from reading the first element of an empty list.
    if (!gPlayCommands.empty()) EXPECT_EQ(gPlayCommands[0], static_cast<WPARAM>(IDM_PLAY_START)) << c.Name;
  }
  gPlayMode.ExtTrigger = 0;
  gPlaying = 0;
  gPlaylistWindow = playlist;
  ClearTriggerSources();
}

// ---- DDE ------------------------------------------------------------------------------------

class FakePeer {
 public:
  FakePeer(const std::string& service, const std::string& log) : log_(log) {
    // A log left by an earlier run would otherwise be mixed into what this peer receives.
    std::remove(log.c_str());
    // The thread outlives the constructor, so the service name is captured by copy. The log path
    // and the stop flag are members that are ready before the thread starts, and they last until
    // the destructor has joined it.
    thread_ = std::thread([this, service] {
      FakeDdeServerOptions options;
      options.Service = service;
      options.Topic = "main";
      options.LogPath = log_;
      options.Stop = &stop_;
      std::string error;
      RunFakeDdeServer(options, &error);
    });
    std::string error;
    // Waits until the server answers, so that a test does not send to a peer that is still
    // starting.
    ready_ = WaitForDdeServer(service.c_str(), "main", 10000, &error);
  }
  ~FakePeer() {
    // The flag has to be set before the join, or the join would wait for a server that was never
    // told to stop. Without the join, destroying a running thread would end the whole process.
    stop_ = true;
    thread_.join();
  }
  bool Ready() const { return ready_; }
  std::string Log() const {
    // Binary mode keeps the line ends as they were written, because the tests compare the log
    // exactly.
    std::ifstream in(log_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::string log_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  bool ready_ = false;
};

class DdeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InesTestWindow();
    folder_ = UseFreshConfigurationFolder("dde");
    ASSERT_EQ(StartDdeServer(), 1);
    ResetRoadReports();
  }
  void TearDown() override {
    StopDdeServer();
    // Taking the reports also empties them, so none is carried over into the next test.
    TakeRoadReports();
  }
  // A poke of another thread, with this thread's messages pumped so that the server answers.
  bool PokeFromOutside(const char* topic, const char* item, const std::string& text) {
    // The server belongs to this thread and answers through its messages. A poke made from here
    // without pumping would wait for itself, so the client gets its own thread, and the flag is
    // atomic as both threads use it.
    std::atomic<bool> done{false};
    bool result = false;
    std::thread client([&] {
      std::string error;
      result = PokeDdeItem("TOLVANE", topic, item, text.c_str(), 3000, &error);
      done = true;
    });
    while (!done) PumpMessagesFor(20);
    // The result is a plain bool; it may be read only after the join, when the client has finished
    // writing it.
    client.join();
    return result;
  }
  std::filesystem::path folder_;
};

TEST_F(DdeTest, HandshakeAdvancesTheChannelsOfThatExactPathAndEndsTheWait) {
  // Channels 0 and 1 share one path, so a match moves both on, 10 to 11 and 20 to 21. A path that
  // matches no channel is still acknowledged and ends the wait, whereas a refused poke leaves the
  // wait at 1. The comparison is case-sensitive.
  const struct {
    const char* Name;
    const char* Topic;
    std::string Text;
    bool Acknowledged;
    std::vector<int32_t> Numbers;  // channels 0, 1, 2 after the poke, from 10, 20, 30
    int Waiting;
  } cases[] = {
      {"exact path, a file of two channels", "main", "C:\\Nächte\\bat\\T0000001.WAV", true, {11, 21, 30}, 0},
      {"other case", "main", "c:\\nächte\\bat\\t0000001.wav", true, {10, 20, 30}, 0},
      {"no channel's path", "main", "C:\\elsewhere.wav", true, {10, 20, 30}, 0},
      {"another topic", "other", "C:\\Nächte\\bat\\T0000001.WAV", false, {10, 20, 30}, 1},
      {"longer than its room", "main", std::string(600, 'x'), false, {10, 20, 30}, 1},
  };
  for (const auto& c : cases) {
    // Numbers, paths and the waiting flag are set anew for each case, since a match changes them
    // and would shift the next case's expected values.
    const int32_t before[3] = {10, 20, 30};
    for (int ch = 0; ch < 3; ++ch) gConfig.FileNumber[ch] = before[ch];
    std::strcpy(gChannels[0].FilePath, "C:\\Nächte\\bat\\T0000001.WAV");
    std::strcpy(gChannels[1].FilePath, "C:\\Nächte\\bat\\T0000001.WAV");
    std::strcpy(gChannels[2].FilePath, "C:\\Nächte\\bat\\T0000002.WAV");
    gAwaitingHandshake = 1;
    EXPECT_EQ(PokeFromOutside(c.Topic, "handshake", c.Text), c.Acknowledged) << c.Name;
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(gConfig.FileNumber[ch], c.Numbers[ch]) << c.Name << ", channel " << ch;
    EXPECT_EQ(gAwaitingHandshake, c.Waiting) << c.Name;
  }
  EXPECT_FALSE(PokeFromOutside("main", "status", "x")) << "no other item";
  // The channel paths are globals, so they are emptied again for the tests that follow.
  for (ChannelState& state : gChannels) state.FilePath[0] = 0;
  gAwaitingHandshake = 0;
}

TEST_F(DdeTest, PlayTakesThePathPokedAndALongerTextChangesNothing) {
  const std::string keep = gPlayFilePath;
  EXPECT_TRUE(PokeFromOutside("main", "play", "C:\\Nächte\\call 1.wav"));
  EXPECT_STREQ(gPlayFilePath, "C:\\Nächte\\call 1.wav");
  // A text that does not fit is refused as a whole: the path poked before stays, rather than a
  // shortened one taking its place.
  EXPECT_FALSE(PokeFromOutside("main", "play", "C:\\" + std::string(600, 'y') + ".wav"));
  EXPECT_STREQ(gPlayFilePath, "C:\\Nächte\\call 1.wav");
  EXPECT_FALSE(PokeFromOutside("other", "play", "C:\\other.wav"));
  EXPECT_STREQ(gPlayFilePath, "C:\\Nächte\\call 1.wav");
  std::strcpy(gPlayFilePath, keep.c_str());
}

TEST_F(DdeTest, ClientPokesAndExecutesArriveAsTheFieldsSay) {
  // The peer runs in this process under the service name that the analysis pokes and the command
  // texts address.
  FakePeer quibra("Quibra", (folder_ / "quibra.log").string());
  ASSERT_TRUE(quibra.Ready());
  EXPECT_EQ(PokeAnalysisProgram(gMainWindow, "C:\\Nächte\\T0000001.WAV", "openfile"), 1);
  EXPECT_EQ(PokeAnalysisProgram(gMainWindow, "**", "acqplay"), 1);
  EXPECT_EQ(PokeAnalysisProgram(gMainWindow, "x", "openfile"), 0) << "one character is not sent";
  // The fields are service, topic, item and data, parted by semicolons, and blanks around each are
  // dropped. The last argument chooses between a poke (1) and an execute (0).
  EXPECT_EQ(SendDdeCommand(gMainWindow, "  Quibra ; main ; lamp ;  on  ", 1), 1);
  // Empty data is sent as "." and fields after the fourth are ignored, as the log below shows.
  EXPECT_EQ(SendDdeCommand(gMainWindow, "Quibra;main;lamp;;ignored;fields", 1), 1);
  EXPECT_EQ(SendDdeCommand(gMainWindow, "Quibra;main;;open now", 0), 1);
  // 1024 characters are one more than the data may have, just as the 64 of the item below are one
  // over its limit.
  const std::string tooLong = "Quibra;main;lamp;" + std::string(1024, 'd');
  EXPECT_EQ(SendDdeCommand(gMainWindow, tooLong.c_str(), 1), 0) << "data longer than 1,023 characters";
  EXPECT_EQ(SendDdeCommand(gMainWindow, ("Quibra;main;" + std::string(64, 'i') + ";on").c_str(), 1), 0)
      << "an item longer than 63 characters";
  const std::string path = "C:\\Nächte\\T0000001.WAV";
  // Each line holds kind, topic, item, format, length and data. The length counts the closing
  // zero: "on" gives 3, "." gives 2 and "open now" gives 9. The path's length is computed because
  // the bytes taken by "ä" depend on the encoding. Calls that returned 0 leave no line.
  EXPECT_EQ(quibra.Log(),
            "POKE\tmain\topenfile\t1\t" + std::to_string(path.size() + 1) + "\t" + path + "\n" +
                "POKE\tmain\tacqplay\t1\t3\t**\n"
                "POKE\tmain\tlamp\t1\t3\ton\n"
                "POKE\tmain\tlamp\t1\t2\t.\n"
                "EXECUTE\tmain\t\t0\t9\topen now\n");
  EXPECT_EQ(TakeRoadReports(), 0u);
}

TEST_F(DdeTest, MissingPeerIsSilentForTheAnalysisProgramAndToldOncePerRunForAControlOutput) {
  EXPECT_EQ(PokeAnalysisProgram(gMainWindow, "C:\\a.wav", "openfile"), 0);
  EXPECT_EQ(TakeRoadReports(), 0u);
  // Three failures in a row leave a single report. Taking it does not arm it again; only
  // ResetRoadReports does, which marks a new run.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendDdeCommand(gMainWindow, "Nobody;main;lamp;on", 1), 0);
  EXPECT_EQ(TakeRoadReports(), static_cast<uint32_t>(REPORT_DDE_NO_SERVER));
  EXPECT_EQ(SendDdeCommand(gMainWindow, "Nobody;main;lamp;on", 1), 0);
  EXPECT_EQ(TakeRoadReports(), 0u) << "once per run";
  ResetRoadReports();
  EXPECT_EQ(SendDdeCommand(gMainWindow, "Nobody;main;lamp;on", 1), 0);
  EXPECT_EQ(TakeRoadReports(), static_cast<uint32_t>(REPORT_DDE_NO_SERVER)) << "a new run";
}

// ---- word files -----------------------------------------------------------------------------

std::vector<uint8_t> WordFile(int dataBytes) {
  std::vector<uint8_t> file(44 + dataBytes, 0x11);
  auto put32 = [&](int at, uint32_t v) {
    // Writes the lowest byte first, the order RIFF files use.
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(file.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  put32(4, 36 + dataBytes);
  std::memcpy(file.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  // Two 16-bit fields in one write: PCM format 1 in the low half, one channel in the high half.
  // Offset 32 is packed the same way, with 2 bytes per sample frame and 16 bits per sample.
  put32(20, 1 | (1 << 16));
  put32(24, 22050);
  put32(28, 44100);
  put32(32, 2 | (16 << 16));
  std::memcpy(file.data() + 36, "data", 4);
  put32(40, dataBytes);
  return file;
}

TEST(VoiceFiles, TruncatedAndLyingWordsAreLeftOutAndTheOthersSpeak) {
  char folder[MAX_PATH];
  GetModuleFileNameA(nullptr, folder, MAX_PATH);
  // The words are looked for beside the running program, so the test has to build and remove a
  // folder there instead of in the temporary one.
  const std::filesystem::path messages = std::filesystem::path(folder).parent_path() / "messages";
  std::filesystem::remove_all(messages);
  std::filesystem::create_directories(messages);
  auto write = [&](const std::string& word, std::vector<uint8_t> bytes) {
    std::ofstream((messages / (word + ".wav")).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  for (const char* word : {"0", "5", "point"}) write(word, WordFile(2000));
  std::vector<uint8_t> truncated = WordFile(2000);
  // The header still promises 2000 data bytes, but the file ends after 1000 bytes in all.
  truncated.resize(1000);
  write("70", truncated);
  std::vector<uint8_t> lying = WordFile(2000);
  // Byte 41 is the second byte of the data length, so 2000 (0x07D0) becomes 0x7FD0, or 32720, in a
  // file of 2044 bytes.
  lying[41] = 0x7F;  // data far beyond the file
  write("23", lying);
  std::vector<uint8_t> longer = WordFile(2000);
  // The file grows to 5044 bytes while its header still says 2000 of data, so 44 + 2000 = 2044 are
  // kept.
  longer.resize(longer.size() + 3000, 0x22);
  write("start", longer);

  LoadVoiceMessages();
  EXPECT_EQ(gVoiceSlots[5].size(), 2044u);
  // The word "70" has slot 94, while "5" and "23" have the slots of their own numbers.
  EXPECT_TRUE(gVoiceSlots[94].empty()) << "truncated \"70\"";
  EXPECT_TRUE(gVoiceSlots[23].empty()) << "lying \"23\"";
  EXPECT_EQ(gVoiceSlots[VOICE_START].size(), 2044u) << "read only as far as its header says";
  EXPECT_TRUE(gVoiceSlots[VOICE_STOP].empty()) << "missing";
  // "75" needs the word "70", which was left out, so nothing is played although "5" is there. The
  // last two texts lie outside the numbers that can be spoken.
  EXPECT_EQ(PlayMemorySound("75", 0), 0);
  EXPECT_EQ(PlayMemorySound("23", 0), 0);
  EXPECT_EQ(PlayMemorySound("-1", 0), 0);
  EXPECT_EQ(PlayMemorySound("1000", 0), 0);
  std::vector<uint8_t> out(VOICE_BUFFER_BYTES);
  // The four words are joined behind one header, 44 + 4 * 2000 = 8044 bytes. Digits after the
  // point are spoken one by one, so the zero in "05" is heard.
  EXPECT_EQ(ComposeVoiceMessage("5.05", 0, out.data(), VOICE_BUFFER_BYTES), 44 + 2000 * 4) << "\"5\" \"point\" \"0\" \"5\"";
  EXPECT_EQ(PlayMemorySound("5.05", 0), 1);
  // The slots are global; emptying them keeps these made-up words out of later tests.
  for (auto& slot : gVoiceSlots) slot.clear();
  std::filesystem::remove_all(messages);
}

}  // namespace
