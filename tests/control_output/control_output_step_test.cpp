// The control-output state word, its edges and the texts the actions get.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/control_output.h"

namespace {

CtrlOutSettings MakeSettings(int32_t action, uint32_t flags, const char* start, const char* end) {
  CtrlOutSettings s{};
  s.action = action;
  s.flags = static_cast<int32_t>(flags);
  std::snprintf(s.start, sizeof s.start, "%s", start);
  std::snprintf(s.end, sizeof s.end, "%s", end);
  return s;
}

// Runs a sequence of (channel, on) updates and keeps what each asked for.
struct Runner {
  CtrlOutSettings Settings;
  const char* Path = "";
  bool Task = true;
  uint32_t State = 0, Previous = 0;
  std::vector<std::string> Commands;  // every non-empty command, in order
  std::vector<uint32_t> Words;        // every word asked to be written

  bool Step(int channel, int on) {
    ControlOutputStep step;
    bool ok = StepControlOutput(Settings, channel, on, Path, Task, &State, &Previous, &step);
    if (step.Action != CTRL_OUT_NONE) Commands.push_back(step.Command);
    if (step.WriteWord) Words.push_back(step.Word);
    EXPECT_EQ(Previous, State);
    return ok;
  }
};

}  // namespace

TEST(ControlOutputStep, StartRunsOnceOnEachRisingEdgeAndEndOnEachFallingEdge) {
  SetControlOutputMasks();
  struct Case {
    const char* Name;
    const char* Start;
    const char* End;
    std::vector<std::pair<int, int>> Updates;
    std::vector<std::string> Commands;
  } cases[] = {
      {"held on runs once", "lamp on", "lamp off", {{2, 1}, {2, 1}, {2, 1}, {2, 0}, {2, 0}},
       {"lamp on 2", "lamp off 2"}},
      {"two events", "a", "b", {{0, 1}, {0, 0}, {0, 1}, {0, 0}}, {"a 0", "b 0", "a 0", "b 0"}},
      // An empty text runs nothing, whatever would be appended.
      {"empty start", "", "stop", {{5, 1}, {5, 1}, {5, 0}, {5, 1}, {5, 0}}, {"stop 5", "stop 5"}},
      {"empty end", "go", "", {{1, 1}, {1, 0}}, {"go 1"}},
      // Other channels' edges do not count as this channel's.
      {"channels apart", "s", "e", {{0, 1}, {3, 1}, {0, 1}, {3, 0}, {0, 0}},
       {"s 0", "s 3", "e 3", "e 0"}},
      // Off while already off is no falling edge.
      {"off first", "s", "e", {{4, 0}, {4, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Runner r{MakeSettings(RUN_EXE, CtrlOutFlags::APPEND_CHANNEL, c.Start, c.End)};
    for (auto [channel, on] : c.Updates) EXPECT_TRUE(r.Step(channel, on));
    EXPECT_EQ(r.Commands, c.Commands);
  }
}

TEST(ControlOutputStep, AppendsFollowTheFlagsAndTheAction) {
  SetControlOutputMasks();
  const char* path = "C:\\bat data\\night 1\\ch3_0001.wav";
  struct Case {
    int32_t Action;
    uint32_t Flags;
    const char* Expected;
  } cases[] = {
      // A command line keeps the path with its blanks as one argument.
      {RUN_EXE, CtrlOutFlags::APPEND_FILE_NAME | CtrlOutFlags::APPEND_CHANNEL,
       "run.exe -x \"C:\\bat data\\night 1\\ch3_0001.wav\" 2"},
      {RUN_EXE, CtrlOutFlags::APPEND_FILE_NAME, "run.exe -x \"C:\\bat data\\night 1\\ch3_0001.wav\""},
      {RUN_EXE, CtrlOutFlags::APPEND_CHANNEL, "run.exe -x 2"},
      {RUN_EXE, 0, "run.exe -x"},
      // DDE data goes as it is: the peer gets the path, not a command line.
      {DDE_POKE, CtrlOutFlags::APPEND_FILE_NAME | CtrlOutFlags::APPEND_CHANNEL,
       "run.exe -x C:\\bat data\\night 1\\ch3_0001.wav 2"},
      {DDE_EXECUTE, CtrlOutFlags::APPEND_CHANNEL, "run.exe -x 2"},
      // A sound file is played as named.
      {PLAY_SOUND, CtrlOutFlags::APPEND_FILE_NAME | CtrlOutFlags::APPEND_CHANNEL, "run.exe -x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    Runner r{MakeSettings(c.Action, c.Flags, "run.exe -x", "")};
    r.Path = path;
    r.Step(2, 1);
    ASSERT_EQ(r.Commands.size(), 1u);
    EXPECT_EQ(r.Commands[0], c.Expected);
  }
  // No action: nothing runs, the word is still kept.
  Runner none{MakeSettings(CTRL_OUT_NONE, CtrlOutFlags::APPEND_CHANNEL, "run.exe", "x")};
  none.Step(2, 1);
  EXPECT_TRUE(none.Commands.empty());
  EXPECT_EQ(none.State, 4u);
}

// cmd takes the quotes off an appended path: with a start text that runs cmd or a batch file,
// "&", "|", "<", ">", "^" and "%" in the path become "_" (a name "a&b" would run "b", "%NAME%"
// would expand). Other programs get the path as it is.
TEST(ControlOutputStep, PathsForCmdLoseTheCharactersCmdActsOn) {
  SetControlOutputMasks();
  const char* path = "C:\\R&D\\x|y<1>^2 %TEMP% 50%.wav";
  const char* safe = "\"C:\\R_D\\x_y_1__2 _TEMP_ 50_.wav\"";
  const char* kept = "\"C:\\R&D\\x|y<1>^2 %TEMP% 50%.wav\"";
  struct Case {
    const char* Start;
    bool ThroughCmd;
  } cases[] = {
      {"cmd /c copy", true},
      {"CMD.EXE /c move", true},
      {"C:\\Windows\\System32\\cmd.exe /k", true},
      {"\"C:\\Windows\\System32\\cmd.exe\" /c type", true},
      {"C:\\tools\\sort.bat", true},
      {"\"C:\\my tools\\sort night.CMD\" -v", true},
      {"  cmd /c echo", true},
      {"copier.exe /c", false},
      {"C:\\cmdtools\\run.exe", false},
      {"notepad.exe C:\\x.bat", false},
      {"\"C:\\a.bat dir\\run.exe\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Start);
    Runner r{MakeSettings(RUN_EXE, CtrlOutFlags::APPEND_FILE_NAME, c.Start, "")};
    r.Path = path;
    r.Step(1, 1);
    ASSERT_EQ(r.Commands.size(), 1u);
    EXPECT_EQ(r.Commands[0], std::string(c.Start) + " " + (c.ThroughCmd ? safe : kept));
  }
}

TEST(ControlOutputStep, WordFollowsTheChannelsAndTheOutputFlags) {
  SetControlOutputMasks();
  const uint32_t DO = CtrlOutFlags::NIDAQMX_DO;
  struct Case {
    const char* Name;
    uint32_t Flags;
    bool Task;
    std::vector<uint32_t> Words;  // after channel 0 on, channel 2 on, channel 0 off
  } cases[] = {
      {"active high", DO, true, {0x1u, 0x5u, 0x4u}},
      {"active low", DO | CtrlOutFlags::ACTIVE_LOW, true, {~0x1u, ~0x5u, ~0x4u}},
      {"any trigger", DO | CtrlOutFlags::ANY_TRIGGER, true, {}},
      {"no DO flag", CtrlOutFlags::ACTIVE_LOW, true, {}},
      {"no task", DO, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Runner r{MakeSettings(CTRL_OUT_NONE, c.Flags, "", "")};
    r.Task = c.Task;
    r.Step(0, 1);
    r.Step(2, 1);
    r.Step(0, 0);
    EXPECT_EQ(r.Words, c.Words);
    EXPECT_EQ(r.State, 0x4u);
  }
  // Channels 1 and 3 on, active low: the complement of 5; channel 8 drives line 7.
  Runner low{MakeSettings(CTRL_OUT_NONE, DO | CtrlOutFlags::ACTIVE_LOW, "", "")};
  low.Step(0, 1);
  low.Step(2, 1);
  EXPECT_EQ(low.Words.back(), ~5u);
  Runner high{MakeSettings(CTRL_OUT_NONE, DO, "", "")};
  high.Step(7, 1);
  EXPECT_EQ(high.Words.back(), 0x80u);
}

TEST(ControlOutputStep, ChannelsOutsideTheEightChangeNothing) {
  SetControlOutputMasks();
  for (int channel : {-1, 8, 9, 1000}) {
    Runner r{MakeSettings(RUN_EXE, CtrlOutFlags::NIDAQMX_DO, "s", "e")};
    r.State = r.Previous = 0x3;
    EXPECT_FALSE(r.Step(channel, 1));
    EXPECT_FALSE(r.Step(channel, 0));
    EXPECT_EQ(r.State, 0x3u);
    EXPECT_TRUE(r.Commands.empty());
    EXPECT_TRUE(r.Words.empty());
  }
}

TEST(ControlOutputStep, LongTextsAndPathsAreCutNotOverrun) {
  SetControlOutputMasks();
  CtrlOutSettings s = MakeSettings(RUN_EXE, CtrlOutFlags::APPEND_FILE_NAME | CtrlOutFlags::APPEND_CHANNEL, "", "");
  std::memset(s.start, 'a', sizeof s.start);  // no terminating NUL at all
  std::string path(CHANNEL_PATH_SIZE - 1, 'p');
  Runner r{s};
  r.Path = path.c_str();
  r.Step(7, 1);
  ASSERT_EQ(r.Commands.size(), 1u);
  EXPECT_EQ(r.Commands[0], std::string(sizeof s.start - 1, 'a') + " \"" + path + "\" 7");
}
