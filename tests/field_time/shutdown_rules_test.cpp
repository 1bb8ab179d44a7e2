// The decisions of the shut-down schedule: the monitoring window, each mode's step on timer
// ticks and after the dialog, acting once per minute, and the daily file-number reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/shutdown_rules.h"

namespace {

// The "from" time goes into the ShutDown fields and the "until" time into the WakeUp fields, so
// monitoring is expected between "until" and "from", the reverse of the argument order. A nonzero
// advanced makes the time program's state decide instead of these times.
ShutdownSettings Schedule(uint8_t mode, int fromHour, int fromMinute, int untilHour, int untilMinute,
                          int advanced = 0) {
  // Value-initialised, so each field not set below is zero.
  ShutdownSettings s{};
  s.ShutDown_enable = 1;
  s.ShutDown_mode = mode;
  s.ShutDown_hour = fromHour;
  s.ShutDown_min = fromMinute;
  s.WakeUp_hour = untilHour;
  s.WakeUp_min = untilMinute;
  s.WakeUp_advanced = advanced;
  return s;
}

int At(int hour, int minute) { return hour * 60 + minute; }

// The window includes its first minute and excludes its last: with 18:00 to 06:00, minute 1080 is
// inside and minute 360 outside. It may cross midnight, and equal times give no window rather than
// a whole day.
TEST(MonitoringWindow, UntilToFromOnTheCircleOfTheDay) {
  struct Case {
    int FromHour, FromMinute, UntilHour, UntilMinute;
    std::vector<std::pair<int, bool>> Minutes;
  } cases[] = {
      // from 06:00 until 18:00: monitoring runs 18:00..06:00.
      {6, 0, 18, 0, {{At(18, 0), true}, {At(23, 59), true}, {At(5, 59), true}, {At(6, 0), false}, {At(17, 59), false}}},
      // from 18:00 until 08:00: monitoring runs 08:00..18:00.
      {18, 0, 8, 0, {{At(8, 0), true}, {At(17, 59), true}, {At(18, 0), false}, {At(7, 59), false}, {At(0, 0), false}}},
      {6, 30, 6, 30, {{At(6, 30), false}, {At(12, 0), false}}},  // an empty window
  };
  for (const Case& c : cases) {
    const ShutdownSettings s = Schedule(ShutdownMode::PAUSE, c.FromHour, c.FromMinute, c.UntilHour, c.UntilMinute);
    // The program state passed in is the opposite of the expected result, so a decision that read
    // it while advanced is 0 would fail in each row.
    for (const auto& [minute, inside] : c.Minutes)
      EXPECT_EQ(IsInMonitoringWindow(s, minute, !inside), inside) << c.FromHour << "-" << c.UntilHour << " at " << minute;
  }
  // With a time program the program's state is the window, whatever the times say.
  const ShutdownSettings program = Schedule(ShutdownMode::PAUSE, 6, 0, 18, 0, 1);
  // Both moments contradict the clock times: 12:00 lies outside 18:00..06:00 and 20:00 inside it,
  // so the results can come only from the program state.
  EXPECT_TRUE(IsInMonitoringWindow(program, At(12, 0), true));
  EXPECT_FALSE(IsInMonitoringWindow(program, At(20, 0), false));
}

struct Tick {
  int Minute;       // of the day
  bool Program;     // state of the time program
  // True for the check made after the dialog, false for a timer tick.
  bool Manual;
  ShutdownStep Step;
};

// Runs the ticks in order (one whole minute apart unless the same minute repeats).
void ExpectSteps(const char* what, const ShutdownSettings& s, const std::vector<Tick>& ticks,
                 ShutdownScheduleState state = {0, -1, 0}) {
  // A multiple of 1440, so adding the minute of the day gives an absolute minute that agrees with
  // it.
  int64_t day = 20000 * 1440LL;
  // Below any minute of the day, so the first tick never moves to the next day.
  int previous = -1;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const Tick& t = ticks[i];
    // A smaller minute means midnight has passed: 23:00 (1380) followed by 05:59 (359) adds a day.
    // An equal minute keeps the same absolute minute, which is how the tables test a repeated
    // tick.
    if (t.Minute < previous) day += 1440;
    previous = t.Minute;
    // The same state passes through the whole sequence, so each expected step depends on the ticks
    // before it and the order of a table matters.
    EXPECT_EQ(DecideShutdownStep(s, t.Minute, day + t.Minute, t.Program, t.Manual, &state), t.Step)
        << what << ", tick " << i << " at " << t.Minute / 60 << ":" << t.Minute % 60;
  }
}

// Pause acts on a change, not on a level: the first tick at 12:00 is outside the window but gives
// no stop, because nothing was started.
TEST(ShutdownSchedule, PauseStartsAndStopsOnTheWindowEdges) {
  const ShutdownSettings s = Schedule(ShutdownMode::PAUSE, 6, 0, 18, 0);
  ExpectSteps("pause 06:00 until 18:00", s,
              {{At(12, 0), false, false, SHUTDOWN_STEP_NONE},
               {At(17, 59), false, false, SHUTDOWN_STEP_NONE},
               {At(18, 0), false, false, SHUTDOWN_STEP_START_MONITORING},
               {At(18, 0), false, false, SHUTDOWN_STEP_NONE},
               {At(23, 0), false, false, SHUTDOWN_STEP_NONE},
               {At(5, 59), false, false, SHUTDOWN_STEP_NONE},
               {At(6, 0), false, false, SHUTDOWN_STEP_STOP_MONITORING},
               {At(6, 1), false, false, SHUTDOWN_STEP_NONE}});
  // The first tick inside the window starts monitoring: start-up and the dialog leave state 0.
  ExpectSteps("pause, started at night", s, {{At(2, 0), false, true, SHUTDOWN_STEP_START_MONITORING}});
  // With a time program its edges count.
  ExpectSteps("pause with a time program", Schedule(ShutdownMode::PAUSE, 6, 0, 18, 0, 1),
              {{At(10, 0), false, false, SHUTDOWN_STEP_NONE},
               {At(10, 1), true, false, SHUTDOWN_STEP_START_MONITORING},
               {At(10, 2), true, false, SHUTDOWN_STEP_NONE},
               {At(10, 3), false, false, SHUTDOWN_STEP_STOP_MONITORING}});
}

TEST(ShutdownSchedule, ShutdownAndCloseActOnceInTheirMinute) {
  for (uint8_t mode : {ShutdownMode::SHUTDOWN, ShutdownMode::CLOSE}) {
    const std::string what = mode == ShutdownMode::SHUTDOWN ? "shutdown" : "close";
    // The dialog's check at 06:00 also finds the minute used up. The last 06:00 follows 06:01, so
    // it counts as the next day: its absolute minute is 1440 higher and the step is due again.
    ExpectSteps(what.c_str(), Schedule(mode, 6, 0, 18, 0),
                {{At(5, 59), false, false, SHUTDOWN_STEP_NONE},
                 {At(6, 0), false, false, SHUTDOWN_STEP_ACT},
                 {At(6, 0), false, false, SHUTDOWN_STEP_NONE},
                 {At(6, 0), false, true, SHUTDOWN_STEP_NONE},
                 {At(6, 1), false, false, SHUTDOWN_STEP_NONE},
                 {At(6, 0), false, false, SHUTDOWN_STEP_ACT}});  // the next day
    // After the dialog, inside the minute, too.
    ExpectSteps(what.c_str(), Schedule(mode, 22, 15, 6, 0), {{At(22, 15), false, true, SHUTDOWN_STEP_ACT}});
  }
}

// A timer tick acts directly, while the dialog's check outside the window only asks.
TEST(ShutdownSchedule, SleepAtItsTimeOrWhenTheProgramTurnsOff) {
  const ShutdownSettings times = Schedule(ShutdownMode::SLEEP, 6, 0, 18, 0);
  ExpectSteps("sleep at 06:00", times,
              {{At(5, 59), false, false, SHUTDOWN_STEP_NONE},
               {At(6, 0), false, false, SHUTDOWN_STEP_ACT},
               {At(6, 0), false, false, SHUTDOWN_STEP_NONE}});
  // The dialog closed at 07:00 (outside the window 18:00..06:00) asks; at 20:00 it does not.
  ExpectSteps("sleep asked at 07:00", times, {{At(7, 0), false, true, SHUTDOWN_STEP_ASK_SLEEP}});
  ExpectSteps("sleep not asked at 20:00", times, {{At(20, 0), false, true, SHUTDOWN_STEP_NONE}});

  const ShutdownSettings program = Schedule(ShutdownMode::SLEEP, 6, 0, 18, 0, 1);
  // The first tick has the program off and does nothing, since sleep needs a change from on to
  // off.
  ExpectSteps("sleep with a time program", program,
              {{At(17, 0), false, false, SHUTDOWN_STEP_NONE},
               {At(18, 0), true, false, SHUTDOWN_STEP_NONE},
               {At(5, 59), true, false, SHUTDOWN_STEP_NONE},
               {At(6, 0), false, false, SHUTDOWN_STEP_ACT},
               {At(6, 1), false, false, SHUTDOWN_STEP_NONE}});
  ExpectSteps("sleep with a time program, asked while it is off", program,
              {{At(9, 0), false, true, SHUTDOWN_STEP_ASK_SLEEP}});
  // The dialog's check gives no step but still records that the program is on; otherwise 22:01
  // would not be seen as a switch-off. That minute is not the set 06:00, so the change alone
  // causes the action.
  ExpectSteps("sleep with a time program, not asked while it is on", program,
              {{At(22, 0), true, true, SHUTDOWN_STEP_NONE}, {At(22, 1), false, false, SHUTDOWN_STEP_ACT}});
}

TEST(ShutdownSchedule, AManualSleepCountsForItsMinuteAndUnknownModesDoNothing) {
  ShutdownScheduleState state{0, -1, 0};
  const ShutdownSettings times = Schedule(ShutdownMode::SLEEP, 6, 0, 18, 0);
  const int64_t minute = 30000LL * 1440 + At(6, 0);
  // 06:00 is the excluded end of the window, so the dialog's check asks even in the sleep minute
  // itself.
  EXPECT_EQ(DecideShutdownStep(times, At(6, 0), minute, false, true, &state), SHUTDOWN_STEP_ASK_SLEEP);
  // Marks this absolute minute as used, so the timer tick that follows in it must not act again.
  NoteShutdownAction(minute, &state);
  EXPECT_EQ(DecideShutdownStep(times, At(6, 0), minute, false, false, &state), SHUTDOWN_STEP_NONE);
  ShutdownSettings odd = times;
  odd.ShutDown_mode = 4;
  // One day later, so the minute noted above cannot be the reason for doing nothing; only the mode
  // differs from a schedule that sleeps at 06:00.
  EXPECT_EQ(DecideShutdownStep(odd, At(6, 0), minute + 1440, false, false, &state), SHUTDOWN_STEP_NONE);
}

// The reset fires when the hour changes to the configured one. Setting 4 means hour 3: hours 2, 3,
// 3 give no, yes, no, and 3 after 4 fires again.
TEST(TrackNumberReset, OncePerDayOnTheFirstTickOfItsHour) {
  struct Case {
    const char* What;
    int Setting;  // hour + 1
    // The hour taken as already seen before the row's first step. With 0, a start in hour 0 does
    // not clear, but 23 followed by 0 does.
    int32_t LastHour;
    std::vector<std::pair<int, bool>> Hours;
  } cases[] = {
      {"at 3", 4, 0, {{2, false}, {3, true}, {3, false}, {4, false}, {3, true}}},
      {"at midnight: not at a start in hour 0, then when the clock passes midnight", 1, 0,
       {{0, false}, {23, false}, {0, true}, {0, false}}},
      {"a start within the hour clears at once", 15, 0, {{14, true}, {14, false}}},
      {"off", 0, 0, {{0, false}, {23, false}, {0, false}}},
  };
  for (const Case& c : cases) {
    // A copy for each row, updated by every step, so the hours of a row must run in order.
    int32_t last = c.LastHour;
    for (const auto& [hour, clear] : c.Hours)
      EXPECT_EQ(StepTrackNumberReset(hour, c.Setting, &last), clear) << c.What << " at hour " << hour;
  }
  // The rows step their own variable, so this reads the global as it stands; it holds only while
  // nothing else in the test program has changed it.
  EXPECT_EQ(gLastTrackResetHour, 0) << "program start counts as hour 0 seen";
}

}  // namespace
