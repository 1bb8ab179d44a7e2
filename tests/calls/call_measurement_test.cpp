// The running call measurement step by step, its replay and the checks of the evaluation.
#include <vector>

#include "tests/calls/call_fixture.h"

namespace {

using namespace CallFlags;

// Drives the measurement of channel 0 with hand-made frequency bins and amplitudes and compares
// the record behind M() afterwards. A call passes from BeginCallMeasurement, which sets its start
// and interval, through AddCallMeasurementStep for the running values, to the gate and duration
// checks and NumberEvaluatedCall, which hands out the number and group. ReplayCallMeasurement is
// the second way in: it works the values out again from the trace buffers. The settings and the
// record are globals, so each table row sets the fields it depends on, and in the group test the
// rows build on one another.
class CallMeasurementTest : public CallTest {};

TEST_F(CallMeasurementTest, ResetPreparesAFreshRun) {
  // The threshold follows 10000 x 10^(dB / 20): -40 dB gives 100 and -20 dB gives 1000. Without
  // REJECT_QUIET it is 0, even though the first row also has a level of -40 dB.
  struct Case {
    int32_t flags2;
    float reject;
    int32_t threshold;
  } cases[] = {{0, -40.0f, 0}, {CallFlags2::REJECT_QUIET, -40.0f, 100}, {CallFlags2::REJECT_QUIET, -20.0f, 1000}};
  for (const Case& k : cases) {
    gCallSettings.Flags2 = k.flags2;
    gCallSettings.RejectThreshold = k.reject;
    // Leftovers of an earlier run, so that the zeros expected below prove the reset and not a
    // fresh record.
    M().StepCount = 7;
    M().StatisticsChanged = 1;
    CallReset(0);
    EXPECT_EQ(M().AmplitudeThreshold, k.threshold);
    EXPECT_EQ(M().StepCount, 0);
    EXPECT_EQ(M().StatisticsChanged, 0);
    // The low word 0x7fffffff lies above any start position early in a run, and an interval needs
    // a later start, so this value stands for "no previous call".
    EXPECT_EQ(M().PreviousStart, 0x7fffffff7fffffffull);
    ASSERT_NE(M().FrequencyTrace, nullptr);
    ASSERT_NE(M().AmplitudeTrace, nullptr);
    M().FrequencyTrace[CALL_TRACE_ENTRIES - 1] = 1;  // the whole buffer is ours (ASan)
  }
  // The first call after the reset has no interval.
  Feed(1000, {10});
  EXPECT_EQ(M().Interval, -1);
}

TEST_F(CallMeasurementTest, StepsGiveExtremesSumsAndSlopes) {
  gCallSettings.Flags = MIN_SLOPE | MAX_SLOPE;
  // A slope is the bin of step i minus the bin of step i - distance, booked at step i - distance /
  // 2. For the falling sweep with distance 2, step 2 gives 40 - 60 = -20 at step 2 - 1 = 1; step 3
  // gives -20 again, and the first of equal values stays. With three steps and distance 3 no pair
  // exists, so the start values of plus and minus 1000000000 remain.
  struct Case {
    const char* what;
    int distance;
    std::vector<int> bins;
    std::vector<int> amplitudes;
    int threshold;
    int min, minStep, max, maxStep, sum, loud, peakBin, peakStep, start, end;
    int minSlope, minSlopeStep, maxSlope, maxSlopeStep;
  } cases[] = {
      {"falling sweep", 2, {60, 50, 40, 30}, {100, 300, 200, 100}, 0, 30, 3, 60, 0, 180, 4, 50, 1, 60, 30,
       -20, 1, -20, 1},
      {"rise then fall", 1, {40, 45, 44, 30}, {100, 100, 500, 100}, 0, 30, 3, 45, 1, 159, 4, 44, 2, 40, 30,
       -14, 3, 5, 1},
      {"quiet steps skip extremes, not slopes", 2, {40, 10, 70, 50}, {500, 50, 50, 500}, 100, 40, 0, 50, 3, 90, 2,
       40, 0, 40, 50, 30, 1, 40, 2},
      {"three steps, window 3: no slope", 3, {40, 50, 60}, {100, 100, 100}, 0, 40, 0, 60, 2, 150, 3, 40, 0, 40, 60,
       1000000000, 0, -1000000000, 0},
      {"no loud step keeps the start extremes", 1, {40, 50}, {5, 5}, 10, 1000000000, 0, 0, 0, 0, 0, 40, 0, 40, 50,
       10, 1, 10, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.SlopeCalcDistance = k.distance;
    BeginCallMeasurement(0, 5000, 1);
    // Steps under this threshold stay out of the extremes, the sum and the loud count. In the
    // third row bins 10 and 70 are skipped, which leaves 40 + 50 = 90 from 2 loud steps, while the
    // slope 70 - 40 = 30 still counts.
    M().AmplitudeThreshold = k.threshold;
    for (size_t i = 0; i < k.bins.size(); ++i) AddCallMeasurementStep(0, k.bins[i], k.amplitudes[i], 1, 0, 0.0);
    EXPECT_EQ(M().StepCount, static_cast<int>(k.bins.size()));
    EXPECT_EQ(M().MinFrequencyBin, k.min);
    EXPECT_EQ(M().MinFrequencyStep, k.minStep);
    EXPECT_EQ(M().MaxFrequencyBin, k.max);
    EXPECT_EQ(M().MaxFrequencyStep, k.maxStep);
    EXPECT_EQ(M().FrequencySum, k.sum);
    EXPECT_EQ(M().LoudStepCount, k.loud);
    EXPECT_EQ(M().PeakFrequencyBin, k.peakBin);
    EXPECT_EQ(M().PeakStep, k.peakStep);
    EXPECT_EQ(M().StartFrequencyBin, k.start);
    EXPECT_EQ(M().EndFrequencyBin, k.end);
    EXPECT_EQ(M().MinSlope, k.minSlope);
    EXPECT_EQ(M().MinSlopeStep, k.minSlopeStep);
    EXPECT_EQ(M().MaxSlope, k.maxSlope);
    EXPECT_EQ(M().MaxSlopeStep, k.maxSlopeStep);
    double energy = 0.0;
    // Quiet steps add to the energy too: the third row expects 2 x 500² + 2 x 50² = 505000.
    for (int a : k.amplitudes) energy += static_cast<double>(a) * a;
    EXPECT_DOUBLE_EQ(M().EnergySum, energy);
  }
}

TEST_F(CallMeasurementTest, TimeSignalLevelTakesTheGivenEnergy) {
  // With this flag the last argument of each step is summed, 12.5 + 7.5; the squared amplitudes
  // would give 2000000 instead.
  gCallSettings.Flags2 = CallFlags2::TIME_SIGNAL_LEVEL;
  BeginCallMeasurement(0, 0, 1);
  AddCallMeasurementStep(0, 40, 1000, 1, 0, 12.5);
  AddCallMeasurementStep(0, 41, 1000, 1, 0, 7.5);
  EXPECT_DOUBLE_EQ(M().EnergySum, 20.0);
}

TEST_F(CallMeasurementTest, IntervalCountsFromThePreviousEvaluatedStart) {
  // Only the low 32 bits are compared, as unsigned numbers, and the new start must be the greater
  // one. 0x100000010 has the low word 0x10, which is below 0xfffffff0, so the result is -1
  // although the full position is later.
  struct Case {
    uint64_t previous, start;
    int32_t interval;
  } cases[] = {
      {1000, 26000, 25000},
      {26000, 26000, -1},                         // not later
      {30000, 20000, -1},                         // earlier
      {0xfffffff0ull, 0x100000010ull, -1},        // low words: the new one is smaller
      {0x100000000ull, 0x100000400ull, 0x400},    // high words do not matter
  };
  for (const auto& k : cases) {
    M().PreviousStart = k.previous;
    BeginCallMeasurement(0, k.start, 1);
    EXPECT_EQ(M().Interval, k.interval) << k.start;
    EXPECT_EQ(M().StartPosition, k.start);
  }
}

TEST_F(CallMeasurementTest, ReplayRebuildsTheCallFromItsTraceWithCurvature) {
  gCallSettings.Flags = CURVATURE | MAX_SLOPE;
  gCallSettings.SlopeCalcDistance = 1;
  // A bowed FM call: start 60, end 20, the middle above the straight line.
  const int bins[] = {60, 56, 48, 20};
  const int amps[] = {500, 400, 0, 300};
  BeginCallMeasurement(0, 100, 1);
  for (int i = 0; i < 4; ++i) {
    // The traces are filled directly, without AddCallMeasurementStep, so whatever the checks find
    // comes from the replay alone.
    M().FrequencyTrace[i] = static_cast<int16_t>(bins[i]);
    M().AmplitudeTrace[i] = static_cast<int16_t>(amps[i]);
  }
  // The replay takes its length from StepCount, which therefore has to be set by hand here.
  M().StepCount = 4;
  M().EnergySum = 99.0;
  ReplayCallMeasurement(0);
  EXPECT_EQ(M().StepCount, 4);
  // The live energy stays and the replay adds the squared trace amplitudes.
  EXPECT_DOUBLE_EQ(M().EnergySum, 99.0 + 500.0 * 500 + 400.0 * 400 + 300.0 * 300);
  EXPECT_EQ(M().StartFrequencyBin, 60);
  EXPECT_EQ(M().EndFrequencyBin, 20);
  EXPECT_EQ(M().MinFrequencyBin, 20);  // the step with amplitude 0 is not loud
  EXPECT_EQ(M().MaxFrequencyBin, 60);
  EXPECT_EQ(M().LoudStepCount, 3);
  EXPECT_EQ(M().PeakStep, 0);
  // The slopes over one step are -4, -8 and -28, so the greatest is still negative. A maximum that
  // started from 0 would hide it.
  EXPECT_EQ(M().MaxSlope, -4);
  // Line i/4 x (20 - 60) + 60: 60, 50, 40, 30; loud steps 0, 1, 3 deviate 0, 6, -10.
  EXPECT_FLOAT_EQ(M().Curvature, -4.0f / 3.0f);
  EXPECT_EQ(M().StartPosition, 100u);
}

TEST_F(CallMeasurementTest, LongCallsNeverWritePastTheTraces) {
  gCallSettings.Flags = TRACE | CURVATURE | MIN_SLOPE;
  gCallSettings.TraceMaxEntries = 20000;  // more than the buffers: limited
  BeginCallMeasurement(0, 0, 1);
  // The bins cycle through 40 to 46, so a trace entry can be checked from its index, and the
  // maximum of 46 is known for any long stretch.
  for (int i = 0; i < 3 * CALL_TRACE_ENTRIES; ++i) AddCallMeasurementStep(0, 40 + i % 7, 100, 1, 0, 0.0);
  EXPECT_EQ(M().StepCount, 3 * CALL_TRACE_ENTRIES);
  // The last entry that may be filled still holds the bin of its own step, so later steps neither
  // wrap round nor overwrite it.
  EXPECT_EQ(M().FrequencyTrace[CALL_TRACE_MAX_STEPS - 1], 40 + (CALL_TRACE_MAX_STEPS - 1) % 7);
  // A replay of an over-long count reads only the buffers.
  ReplayCallMeasurement(0);
  EXPECT_EQ(M().StepCount, 3 * CALL_TRACE_ENTRIES);
  EXPECT_EQ(M().MaxFrequencyBin, 46);
  // A negative count (hold taken off a short call) replays nothing.
  M().StepCount = -3;
  ReplayCallMeasurement(0);
  // The old maximum of 46 is gone: the replay clears the values before it looks at the count, and
  // the curvature stays 0 instead of dividing by no steps.
  EXPECT_EQ(M().MaxFrequencyBin, 0);
  EXPECT_EQ(M().Curvature, 0.0f);
  // Without buffers (allocation failed) the measurement goes on.
  ReleaseCallTraceBuffers(0);
  BeginCallMeasurement(0, 0, 1);
  AddCallMeasurementStep(0, 40, 100, 1, 0, 0.0);
  // A count with no traces behind it must not make the replay read through the missing buffers;
  // the count itself is kept.
  M().StepCount = 20;
  ReplayCallMeasurement(0);
  EXPECT_EQ(M().StepCount, 20);
}

TEST_F(CallMeasurementTest, GatesKeepTheRunningCall) {
  struct Case {
    const char* what;
    uint32_t flags, flags2;
    int recordingOpen, paused, gateSource, gateEntry, gateInvert;
    int open;
  } cases[] = {
      {"no options", 0, 0, 0, 1, 1, 0, 0, 1},
      {"only while saving, closed", 0, CallFlags2::ONLY_WHILE_SAVING, 0, 0, 0, 0, 0, 0},
      {"only while saving, open", 0, CallFlags2::ONLY_WHILE_SAVING, 1, 0, 0, 0, 0, 1},
      {"only unpaused, paused", ONLY_UNPAUSED, 0, 0, 1, 0, 0, 0, 0},
      {"gates, no gate set", ONLY_GATES_OPEN, 0, 0, 0, 0, 0, 0, 1},
      {"gates, source off", ONLY_GATES_OPEN, 0, 0, 0, 3, 0, 0, 0},
      {"gates, source on", ONLY_GATES_OPEN, 0, 0, 0, 3, 2, 0, 1},
      {"gates, inverted source on", ONLY_GATES_OPEN, 0, 0, 0, 3, 2, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(k.flags2);
    gChannelStates[0].RecordingOpen = k.recordingOpen;
    gPaused = k.paused;
    gTriggerLogicSettings.triggerand2 = k.gateSource;
    gTriggerLogicSettings.triggerandnot2 = k.gateInvert;
    // Gate sources count from 1, so source 3 reads entry 2, and source 0 means that no gate is
    // chosen, which counts as open.
    TriggerSourceEntry(2) = k.gateEntry;
    EXPECT_EQ(AreCallEvaluationGatesOpen(0), k.open);
  }
  // A closed gate leaves the call as it is: the next detection continues it.
  gCallSettings.Flags2 = CallFlags2::ONLY_WHILE_SAVING;
  gChannelStates[0].RecordingOpen = 0;
  Feed(4000, {40, 41, 42});
  CallRow* row = new CallRow;
  int newGroup = 0;
  // The return value 0 tells the caller that there is no row. Step count and call number are
  // untouched, so the call can still grow and be evaluated later.
  EXPECT_EQ(PrepareEvaluatedCallRow(0, row, &newGroup), 0);
  EXPECT_EQ(M().StepCount, 3);
  EXPECT_EQ(M().CallNumber, 0);
  delete row;
}

TEST_F(CallMeasurementTest, ShortCallsAreDroppedWithoutANumber) {
  // 250 kHz, 256-point FFT, overlap 4: a step is 0.256 ms.
  struct Case {
    // The comparison is strict: 7 steps last 1.792 ms and fall below 2 ms, 8 steps last 2.048 ms
    // and stay. A minimum of 0 drops nothing, not even a call of 0 steps, but the smallest
    // positive minimum here does.
    float minimum;
    int steps;
    bool dropped;
  } cases[] = {{0.0f, 0, false}, {0.0001f, 0, true}, {0.002f, 7, true}, {0.002f, 8, false}};
  for (const Case& k : cases) {
    M().PreviousStart = 10;
    M().CallNumber = 4;
    gCallSettings.MinCallDuration = k.minimum;
    BeginCallMeasurement(0, 100000, 1);
    M().StepCount = k.steps;
    M().LoudStepCount = k.steps;
    EXPECT_EQ(DropShortCall(0), k.dropped ? 1 : 0) << k.steps;
    if (k.dropped) {
      EXPECT_EQ(M().StepCount, 0);
      EXPECT_EQ(M().LoudStepCount, 0);
    } else {
      EXPECT_EQ(NumberEvaluatedCall(0), 0);
      EXPECT_EQ(M().CallNumber, 5);
      // Numbering is also what moves PreviousStart on, so the next interval counts from a call
      // that was kept.
      EXPECT_EQ(M().PreviousStart, 100000u);
    }
  }
}

TEST_F(CallMeasurementTest, GroupsBeginAfterLongIntervals) {
  gCallSettings.GroupTime = 0.3f;
  // The rows depend on their order, because each interval runs from the start of the row before.
  // The limit of 0.3 s is 75000 samples: 375000 - 275000 = 100000 opens group 1, while 400000 -
  // 375000 = 25000 stays in it.
  struct Case {
    uint32_t flags;
    uint64_t start;  // 250 kHz: 25000 samples = 0.1 s
    int newGroup, group;
  } cases[] = {
      {GROUPS, 250000, 0, 0},   // first call: interval -1
      {GROUPS, 275000, 0, 0},   // 0.1 s
      {GROUPS, 375000, 1, 1},   // 0.4 s
      {GROUPS, 400000, 0, 1},
      {0, 600000, 0, 1},        // 0.8 s, but without GROUPS the number stays
      {GROUPS, 700000, 1, 2},
  };
  int number = 0;
  for (const Case& k : cases) {
    gCallSettings.Flags = static_cast<int32_t>(k.flags);
    BeginCallMeasurement(0, k.start, 1);
    EXPECT_EQ(NumberEvaluatedCall(0), k.newGroup) << k.start;
    EXPECT_EQ(M().GroupNumber, k.group) << k.start;
    // The call number goes on across group changes; it does not restart with a new group.
    EXPECT_EQ(M().CallNumber, ++number);
  }
}

}  // namespace
