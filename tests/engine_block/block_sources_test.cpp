// Trigger sources that block processing feeds or counts down, the marker inputs, the event
// marks, the processing lock around the display copy and the guard against nested calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform_hooks.h"
#include "analysis/call_services.h"
#include "playback/playback_services.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"
#include "tests/engine_block/block_fixture.h"

namespace {

TEST_F(BlockFixture, ChannelHitStaysVisibleForTwoMoreBlocks) {
  MakeDevice({64, 1, 2, 2, 4096});
  TriggerSourceEntry(1) = 2;   // a level hit of channel 1 in the block before
  TriggerSourceEntry(5) = 2;   // channel 5 is not served by this device
  const int32_t expected[] = {1, 0, 0};
  for (int32_t value : expected) {
    PlaceBlock(1024, 64);  // no step: the count-down does not depend on steps
    Process();
    EXPECT_EQ(TriggerSourceEntry(1), value);
  }
  EXPECT_EQ(TriggerSourceEntry(5), 2);
  TriggerSourceEntry(0) = 0x102;  // only the low byte counts
  Process();
  EXPECT_EQ(TriggerSourceEntry(0), 0x101);
}

TEST_F(BlockFixture, IntervalTimerSourceLastsFourBlocksWithSteps) {
  MakeDevice({});
  gIntervalDeadline = sNow - 1;
  PlaceBlock(1024, 128);
  Process();
  EXPECT_EQ(gTimeNow, sNow);
  EXPECT_EQ(gIntervalDeadline, sNow - 1 + 60);
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER), 3) << "set to 4, counted down at the block's end";

  PlaceBlock(1024, 64);  // a block without steps does not count down
  Process();
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER), 3);
  for (int32_t value : {2, 1, 0, 0}) {
    PlaceBlock(1024, 128);
    Process();
    EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER), value);
  }
  sNow += 60;  // the next interval
  PlaceBlock(1024, 128);
  Process();
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_INTERVAL_TIMER), 3);
  EXPECT_EQ(gIntervalDeadline, sNow - 1 + 60);
}

TEST_F(BlockFixture, PerBlockSources) {
  MakeDevice({});
  PlaceBlock(1024, 64);
  TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) = 1;
  TriggerSourceEntry(SOURCE_INDEX_CALL_CLASS) = 3;
  TriggerSourceEntry(SOURCE_INDEX_WAV_PLAYBACK) = 10;
  TriggerSourceEntry(SOURCE_INDEX_TIME_PROGRAM_FIRST + 2) = 7;
  TriggerSourceEntry(SOURCE_INDEX_TIME_PROGRAM_FIRST + 3) = 7;
  gRunTimes.IntervalStartTime = sNow - 60;  // the limited run time ends exactly now
  Process();
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED), 1) << "not later than start + period yet";
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_CALL_CLASS), 0);
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_WAV_PLAYBACK), 10) << "counted only while a channel uses it";
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_TIME_PROGRAM_FIRST + 2), 7) << "time program not evaluated";

  sNow += 1;
  gPlaybackTriggerUsed = 1;
  gTimeProgramBits = 1u << 2;
  Process();
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED), 0);
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_WAV_PLAYBACK), 9);
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_TIME_PROGRAM_FIRST + 2), 0) << "evaluated (inactive program)";
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_TIME_PROGRAM_FIRST + 3), 7);
}

// A 16-bit sample carries a mark when its least significant bit is 0 (1 with Invert).
TEST_F(BlockFixture, MarkerInputStateAndToggle) {
  MakeDevice({64, 1, 1, 2, 4096});
  const int e = SOURCE_INDEX_MARKER_FIRST;
  struct Block {
    uint8_t Low;  // low byte of every sample
    int32_t Current, Previous, Toggle;
  };
  const Block blocks[] = {{0x01, 0, 0, 0}, {0x00, 1, 0, 1}, {0x00, 1, 1, 1}, {0x01, 0, 1, 1}, {0x00, 1, 0, 0}};
  for (const Block& b : blocks) {
    for (size_t i = 0; i < ring.size(); i += 2) ring[i] = b.Low;
    PlaceBlock(1024, 128);
    Process();
    EXPECT_EQ(TriggerSourceEntry(e), b.Current);
    EXPECT_EQ(TriggerPreviousEntry(e), b.Previous);
    EXPECT_EQ(TriggerToggleEntry(e), b.Toggle);
    EXPECT_EQ(gBlockMarkSeen[0], b.Current);
    if (b.Current) {
      ASSERT_NE(gBlockFirstMark[0], nullptr);
      EXPECT_GE(gBlockFirstMark[0], Device().RingStart);
      EXPECT_LT(gBlockFirstMark[0], Device().RingEnd);
    } else {
      EXPECT_EQ(gBlockFirstMark[0], nullptr);
    }
  }
  gConfig.DiTimeCode[0] = 1;  // time-code inputs report no mark position
  Process();
  EXPECT_EQ(TriggerSourceEntry(e), 1);
  EXPECT_EQ(gBlockFirstMark[0], nullptr);
}

// The first marked frame is reported as the ring address of that whole frame (the recording
// starts there), stepping by the device's frame size and going on at RingStart past RingEnd.
TEST_F(BlockFixture, FirstMarkIsTheAddressOfTheMarkedFrameForEverySampleWidth) {
  struct Case {
    int Bytes, Channels, Channel;
    int MarkFrame;  // frame of the ring (may lie past its end: the scan wraps)
  };
  // One step scans frames 240 .. 271 of a ring of 256 frames.
  const Case cases[] = {{3, 3, 2, 250}, {3, 3, 0, 260}, {4, 3, 1, 247}, {4, 3, 2, 262},
                        {4, 1, 0, 270}, {2, 3, 1, 258}, {2, 5, 4, 241}};
  for (const Case& c : cases) {
    const int frameBytes = c.Bytes * c.Channels;
    MakeDevice({64, 2, c.Channels, c.Bytes, 256 * frameBytes});
    // Every sample's top 16 bits end in 1 (no mark) but the one at the marked frame.
    for (uint8_t& b : ring) b = 0x01;
    const int frame = c.MarkFrame % 256;
    *At(int64_t{frame} * frameBytes + c.Channel * c.Bytes + (c.Bytes > 2 ? c.Bytes - 2 : 0)) = 0x00;
    PlaceBlock(0, Device().StepBytes);  // one step, read from frame 224 on
    Process();
    const std::string where = std::to_string(c.Bytes) + " bytes, channel " + std::to_string(c.Channel) +
                              ", frame " + std::to_string(c.MarkFrame);
    EXPECT_EQ(gBlockMarkSeen[c.Channel], 1) << where;
    EXPECT_EQ(gBlockFirstMark[c.Channel], At(int64_t{frame} * frameBytes)) << where;
    for (int other = 0; other < c.Channels; ++other)
      if (other != c.Channel) {
        EXPECT_EQ(gBlockFirstMark[other], nullptr) << where << ", channel " << other;
      }
  }
}

TEST_F(BlockFixture, PlayButtonIsCopiedEveryStep) {
  MakeDevice({});
  gPlayButtonDown = 1;
  PlaceBlock(1024, 64);
  Process();
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_PLAY_BUTTON), 0) << "no step, no copy";
  PlaceBlock(1024, 128);
  Process();
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_PLAY_BUTTON), 1);
  gPlayButtonDown = 0;
}

std::vector<std::string> gDrawn;

TEST_F(BlockFixture, EventMarkFollowsTheSourceEntry) {
  MakeDevice({});
  gChannelStates[3].UsedAsTriggerSource = 1;
  gChannelStates[3].StripX = 10;
  gChannelStates[3].StripY = 200;
  gDrawn.clear();
  gPlatformHooks.DrawDisplayText = [](int x, int y, const char* text) {
    gDrawn.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
  };
  const std::string at = std::to_string(GetStripLeft() + 10 + 93) + "," +
                         std::to_string(200 - GetStripCaptionHeight() - 1) + ":";
  TriggerSourceEntry(3) = 2;
  PlaceBlock(1024, 64);
  Process();
  TriggerSourceEntry(3) = 0;
  Process();
  ASSERT_EQ(gDrawn.size(), 2u);
  EXPECT_EQ(gDrawn[0], at + "EVENT");
  EXPECT_EQ(gDrawn[1], at + std::string(17, ' ')) << "blanked once the entry is 0";
}

std::string gOrder;

// The display is painted to the window outside the processing lock: block processing takes
// no lock for it, and a caller that holds the lock around the block copies after leaving it.
TEST_F(BlockFixture, DisplayCopyOutsideTheProcessingLock) {
  MakeDevice({});
  gPlatformHooks.EnterProcessingLock = [] { gOrder += "E"; };
  gPlatformHooks.LeaveProcessingLock = [] { gOrder += "L"; };
  gPlatformHooks.CopyDisplayToWindow = [](void* window, int flags) {
    gOrder += "C";
    EXPECT_EQ(window, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(flags, 0);
  };
  for (bool deferred : {false, true}) {
    SCOPED_TRACE(deferred);
    gOrder.clear();
    PlaceBlock(1024, 128);
    if (deferred) {
      gDisplayCopyDeferred = 1;
      gPlatformHooks.EnterProcessingLock();
    }
    ProcessInputBlock(reinterpret_cast<void*>(0x1234), 0, 0);
    if (deferred) {
      gPlatformHooks.LeaveProcessingLock();
      gDisplayCopyDeferred = 0;
      CopyDeferredDisplay();
      CopyDeferredDisplay();  // one copy per waiting block
    }
    EXPECT_EQ(gOrder, deferred ? "ELC" : "C");
  }
}

int gNestedTarget;

// A nested call (from a message loop under the display copy, say) for the same device returns
// at once; another device is processed.
TEST_F(BlockFixture, NestedCallForTheSameDeviceIsRefused) {
  MakeDevice({});
  gDeviceStates[1] = gDeviceStates[0];
  gDeviceStates[1].ChannelList[0] = 1;
  gConfig.Active[1] = 1;
  gChannelStates[1] = gChannelStates[0];
  for (int target : {0, 1}) {
    SCOPED_TRACE(target);
    gNestedTarget = target;
    sCopies = 0;
    gPlatformHooks.CopyDisplayToWindow = [](void*, int) {
      if (++sCopies == 1) ProcessInputBlock(nullptr, static_cast<uint8_t>(gNestedTarget), 0);
    };
    PlaceBlock(1024, 256);
    gDeviceStates[1].BlockData = gDeviceStates[0].BlockData;
    gDeviceStates[1].ProcessedPos = gDeviceStates[0].ProcessedPos;
    Process();
    EXPECT_EQ(sCopies, target == 0 ? 1 : 2);
    EXPECT_EQ(TakeSteps(0), 2);
    EXPECT_EQ(TakeSteps(1), target == 0 ? 0 : 2);
  }
  ProcessInputBlock(nullptr, DEVICE_STATE_COUNT, 0);  // no such record: nothing happens
}

}  // namespace

namespace {

int gLinkDraws;

TEST_F(BlockFixture, PositionLineMovesWithTheDrawingColumn) {
  struct Case {
    const char* Name;
    uint8_t Display;
    int32_t Frozen;
    int32_t StartX, LineX;
    int64_t Behind;
    int Draws;
    int32_t LineAfter;
  };
  const Case cases[] = {
      {"moved by four steps", 1, 0, 10, 9, 512, 2, 13},
      {"no step, line already there", 1, 0, 10, 9, 64, 0, 9},
      {"no step, line elsewhere", 1, 0, 10, 3, 64, 2, 9},
      {"no display", 0, 0, 10, 3, 512, 0, 3},
      {"frozen", 1, 1, 10, 3, 512, 0, 3},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    MakeDevice({});
    gLinkDraws = 0;
    gPlatformHooks.DrawDeviceChannelLinks = [](uint8_t device) {
      EXPECT_EQ(device, 0);
      ++gLinkDraws;
    };
    gConfig.Display = t.Display;
    gDisplayFrozen = t.Frozen;
    Device().DisplayX = t.StartX;
    Device().PositionLineX = t.LineX;
    PlaceBlock(1024, t.Behind);
    Process();
    EXPECT_EQ(gLinkDraws, t.Draws) << "the old line is inverted away, the new one in";
    EXPECT_EQ(Device().PositionLineX, t.LineAfter);
  }
}

int gExported[CHANNEL_COUNT];

TEST_F(BlockFixture, DetectedCallsExportAfterAPauseOfTwiceTheGroupTime) {
  struct Case {
    const char* Name;
    int32_t Flags;
    uint64_t SampleCount, LastCall;
    int Exported;
  };
  const uint64_t wrap = uint64_t{1} << 32;
  const Case cases[] = {
      {"pause of exactly twice the group time", 0x200003, 2500, 0, 0},
      {"longer pause", 0x200003, 3000, 0, 1},
      {"low 32 bits taken unsigned across their wrap", 0x200003, wrap + 500, wrap - 2600, 1},
      {"call measurement off", 0x000003, 3000, 0, 0},
      {"one of the low bits off", 0x200001, 3000, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Name);
    SetUp();
    MakeDevice({});
    gCallSettingsFlags = t.Flags;
    gCallSettings.GroupTime = 1.0f;
    gConfig.SampleRate[0] = 1000;
    gConfig.SampleRate[1] = 0;  // channel 7's slot: no rate, never divided by
    gConfig.DeviceSlot[7] = 1;
    Device().SampleCount = t.SampleCount;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gCallMeasurements[c].PreviousStart = t.LastCall;
      gCallMeasurements[c].StatisticsChanged = 0;
      gExported[c] = 0;
    }
    gPlatformHooks.ExportDetectedCalls = [](int channel, int) {
      ++gExported[channel];
      return channel == 3 ? 1 : 0;  // only channel 3 had a class in its group
    };
    PlaceBlock(1024, 64);
    Process();
    EXPECT_EQ(gExported[0], t.Exported);
    EXPECT_EQ(gExported[7], 0);
    EXPECT_EQ(gCallMeasurements[3].StatisticsChanged, t.Exported);
    EXPECT_EQ(gCallMeasurements[0].StatisticsChanged, 0);
  }
  gCallSettingsFlags = 0;
}

}  // namespace
