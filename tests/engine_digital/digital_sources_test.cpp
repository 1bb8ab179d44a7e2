// The outside switches as trigger sources: the device number in the line texts, latching, the
// joystick's table, the split source's rising edge and the playlist gate.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/joystick_state.h"
#include "engine/split_trigger.h"
#include "playback/playback_services.h"
#include "playback/playlist_gate.h"
#include "settings/settings_blocks.h"

namespace {

TEST(LineTextDeviceTest, DeviceNumberReplacesTheDigitsAfterDev) {
  const struct {
    const char* Text;
    int Device;
    const char* Expected;
    bool Changed;
  } cases[] = {
      {"Dev1/port0", 3, "Dev3/port0", true},
      {"Dev1/port0/line0:7", 0, "Dev0/port0/line0:7", true},
      // Above 9 the whole number goes in, and a two-digit board goes back to one digit.
      {"Dev1/port0", 12, "Dev12/port0", true},
      {"Dev12/port1", 2, "Dev2/port1", true},
      // No board number to replace: left alone.
      {"PXI1Slot2/port0", 3, "PXI1Slot2/port0", false},
      {"Dev/port0", 3, "Dev/port0", false},
      {"", 3, "", false},
      {"Dev1/port0", -1, "Dev1/port0", false},
  };
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.Text);
    EXPECT_EQ(SetLineTextDevice(text, sizeof text, c.Device), c.Changed) << c.Text << " " << c.Device;
    EXPECT_STREQ(text, c.Expected) << c.Text << " " << c.Device;
  }
}

TEST(LineTextDeviceTest, ResultThatDoesNotFitLeavesTheText) {
  char text[12] = "Dev1/port0";  // 10 characters: "Dev100/port0" needs 13 bytes
  EXPECT_FALSE(SetLineTextDevice(text, sizeof text, 100));
  EXPECT_STREQ(text, "Dev1/port0");
  EXPECT_TRUE(SetLineTextDevice(text, sizeof text, 10));
  EXPECT_STREQ(text, "Dev10/port0");
}

TEST(LineTextDeviceTest, InputAndOutputTextsEachGetTheirOwn) {
  std::strcpy(gNiDaqmxSettings.DiLines, "Dev1/port0");
  std::strcpy(gNiDaqmxSettings.DoLines, "Dev1/port1");
  SetDigitalInputDevice(4);
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev4/port0");
  EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev1/port1");
  SetDigitalOutputDevice(7);
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev4/port0");
  EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev7/port1");
}

class TriggerTableTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(gTriggerFlags, 0, sizeof gTriggerFlags); }
  void TearDown() override { std::memset(gTriggerFlags, 0, sizeof gTriggerFlags); }
};

TEST_F(TriggerTableTest, LatchFlipsTheToggleOnlyOnARisingEdge) {
  const int e = 40;
  // state, previous, toggle after each step
  LatchTriggerSource(e);
  EXPECT_EQ(TriggerSourceEntry(e), 1);
  EXPECT_EQ(TriggerPreviousEntry(e), 0);
  EXPECT_EQ(TriggerToggleEntry(e), 1);
  LatchTriggerSource(e);  // still active: no edge
  EXPECT_EQ(TriggerPreviousEntry(e), 1);
  EXPECT_EQ(TriggerToggleEntry(e), 1);
  TriggerSourceEntry(e) = 0;
  LatchTriggerSource(e);  // rises again
  EXPECT_EQ(TriggerPreviousEntry(e), 0);
  EXPECT_EQ(TriggerToggleEntry(e), 0);
  // Only this entry's three parts changed.
  int changed = 0;
  for (int i = 0; i < TRIGGER_FLAG_COUNT; ++i) changed += gTriggerFlags[i] != 0;
  EXPECT_EQ(changed, 1);  // the state; previous and toggle are back at 0
}

TEST_F(TriggerTableTest, LatchOutsideTheTableWritesNothing) {
  for (int e : {-1, TRIGGER_INDEX_COUNT, 1000}) LatchTriggerSource(e);
  for (int i = 0; i < TRIGGER_FLAG_COUNT; ++i) ASSERT_EQ(gTriggerFlags[i], 0) << i;
}

// Buttons 1|5 .. 4|8, north, south, west, east.
struct JoystickCase {
  const char* Name;
  JoystickReading Reading;
  int32_t Expected[JOYSTICK_SOURCE_COUNT];
};

constexpr uint32_t kCentre = 32767;

TEST(JoystickTableTest, ButtonsAndQuartersOfTheRange) {
  const JoystickCase cases[] = {
      {"centred, no button", {kCentre, kCentre, 0, 0, 65535, 0, 65535}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"button 1", {kCentre, kCentre, 0x01, 0, 65535, 0, 65535}, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"button 5 is button 1", {kCentre, kCentre, 0x10, 0, 65535, 0, 65535}, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"buttons 2, 7 and 8", {kCentre, kCentre, 0xC2, 0, 65535, 0, 65535}, {0, 1, 1, 1, 0, 0, 0, 0}},
      {"button 9 drives nothing", {kCentre, kCentre, 0x100, 0, 65535, 0, 65535}, {0, 0, 0, 0, 0, 0, 0, 0}},
      // 65535 / 4 = 16383: the quarter point itself is not west, one below is.
      {"x on the west quarter point", {16383, kCentre, 0, 0, 65535, 0, 65535}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"x below the west quarter point", {16382, kCentre, 0, 0, 65535, 0, 65535}, {0, 0, 0, 0, 0, 0, 1, 0}},
      {"x on the east quarter point", {65535 - 16383, kCentre, 0, 0, 65535, 0, 65535}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"x above the east quarter point", {65535 - 16382, kCentre, 0, 0, 65535, 0, 65535}, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"north-east corner", {65535, 0, 0, 0, 65535, 0, 65535}, {0, 0, 0, 0, 1, 0, 0, 1}},
      {"south-west corner with button 4", {0, 65535, 0x08, 0, 65535, 0, 65535}, {0, 0, 0, 1, 0, 1, 1, 0}},
      // Range 801 from 100: the quarter is 200 (integer division), so x = 300 is not west
      // although 300 < 100 + 801 / 4.0.
      {"integer quarter, x", {300, 500, 0, 100, 901, 100, 901}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"integer quarter, x one below", {299, 500, 0, 100, 901, 100, 901}, {0, 0, 0, 0, 0, 0, 1, 0}},
      {"integer quarter, y", {500, 300, 0, 100, 901, 100, 901}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"integer quarter, south", {500, 702, 0, 100, 901, 100, 901}, {0, 0, 0, 0, 0, 1, 0, 0}},
  };
  for (const JoystickCase& c : cases) {
    int32_t states[JOYSTICK_SOURCE_COUNT];
    ComputeJoystickStates(c.Reading, states);
    for (int k = 0; k < JOYSTICK_SOURCE_COUNT; ++k) EXPECT_EQ(states[k], c.Expected[k]) << c.Name << ", entry " << 57 + k;
  }
}

TEST_F(TriggerTableTest, JoystickStatesLatchActiveAndOnlyClearInactiveEntries) {
  // Button 2's entry was active and latched; the north entry is off with a set latch.
  TriggerSourceEntry(58) = 1;
  TriggerPreviousEntry(58) = 1;
  TriggerToggleEntry(58) = 1;
  TriggerToggleEntry(61) = 1;
  const int32_t states[JOYSTICK_SOURCE_COUNT] = {1, 0, 0, 0, 1, 0, 0, 0};
  ApplyJoystickStates(states);
  EXPECT_EQ(TriggerSourceEntry(57), 1);
  EXPECT_EQ(TriggerToggleEntry(57), 1);  // rose
  EXPECT_EQ(TriggerSourceEntry(58), 0);
  EXPECT_EQ(TriggerPreviousEntry(58), 1);  // previous and latch kept
  EXPECT_EQ(TriggerToggleEntry(58), 1);
  EXPECT_EQ(TriggerSourceEntry(61), 1);
  EXPECT_EQ(TriggerToggleEntry(61), 0);  // rose: flipped back
  // The entries around the joystick's are untouched.
  EXPECT_EQ(TriggerSourceEntry(56), 0);
  EXPECT_EQ(TriggerSourceEntry(65), 0);
  ClearJoystickStates();
  for (int e = 57; e <= 64; ++e) EXPECT_EQ(TriggerSourceEntry(e), 0) << e;
  EXPECT_EQ(TriggerToggleEntry(57), 1);
}

class SplitTriggerTest : public TriggerTableTest {
 protected:
  void SetUp() override {
    savedSplit_ = gSplitTrigger;
    Reset();
  }
  // One open recording on channel 2, nothing remembered.
  void Reset() {
    TriggerTableTest::SetUp();
    std::memset(&gDeviceStates[0], 0, sizeof gDeviceStates[0]);
    gDeviceCount = 1;
    gMultichannelFile = 0;
    gDeviceStates[0].AssignedCount = 1;
    gDeviceStates[0].ChannelList[0] = 1;  // channel 2
    gChannelStates[1].RecordingOpen = 1;
    gChannelStates[1].SplitRequest = 0;
    ResetSplitTriggerState();
  }
  void TearDown() override {
    gSplitTrigger = savedSplit_;
    gChannelStates[1].RecordingOpen = 0;
    gChannelStates[1].SplitRequest = 0;
    gDeviceCount = 0;
    TriggerTableTest::TearDown();
  }
  int32_t savedSplit_ = 0;
};

TEST_F(SplitTriggerTest, OnlyARisingEdgeSplits) {
  const struct {
    const char* Name;
    int32_t Source;       // SplitTrg
    int Entry;            // the entry the ticks set
    const char* Ticks;    // the entry's value on each tick: '0', '1', '4' (timer count), 'h' (0x100)
    const char* Splits;   // split requested on the tick
    const char* Returns;  // CheckSplitTrigger's result
  } cases[] = {
      {"stays active", 35, 34, "11111", "10000", "11111"},
      {"two presses", 35, 34, "0110011", "0100010", "0110011"},
      {"never active", 35, 34, "000", "000", "000"},
      {"counted source", 26, 25, "4440", "1000", "1110"},
      {"only the high byte set", 35, 34, "hh", "00", "00"},
      {"another entry", 36, 34, "11", "00", "00"},
      {"no split source", 0, 34, "11", "00", "00"},
      {"code outside the table", 200, 34, "11", "00", "00"},
  };
  for (const auto& c : cases) {
    Reset();
    gSplitTrigger = c.Source;
    std::string splits, returns;
    for (const char* t = c.Ticks; *t; ++t) {
      TriggerSourceEntry(c.Entry) = *t == 'h' ? 0x100 : *t - '0';
      returns += static_cast<char>('0' + CheckSplitTrigger(nullptr));
      splits += gChannelStates[1].SplitRequest ? '1' : '0';
      gChannelStates[1].SplitRequest = 0;
    }
    EXPECT_EQ(splits, c.Splits) << c.Name;
    EXPECT_EQ(returns, c.Returns) << c.Name;
  }
}

TEST_F(SplitTriggerTest, AClosedRecordingIsNotMarked) {
  gSplitTrigger = 35;
  gChannelStates[1].RecordingOpen = 0;
  TriggerSourceEntry(34) = 1;
  EXPECT_EQ(CheckSplitTrigger(nullptr), 1);
  EXPECT_EQ(gChannelStates[1].SplitRequest, 0);
}

class PlaylistGateTest : public TriggerTableTest {
 protected:
  void TearDown() override {
    gPlaylist.Running = 0;
    gPlaylistSettings.Gate = 0;
    gTriggerLogicSettings.triggerandnotplay = 0;
    gPlaylistHold = 0;
    TriggerTableTest::TearDown();
  }
};

TEST_F(PlaylistGateTest, HoldFollowsTheGateSource) {
  const struct {
    const char* Name;
    int32_t Running, Gate, Invert, Source;  // Source: the gate's entry (code - 1 = 34)
    int32_t Hold;
  } cases[] = {
      {"gate source off", 1, 35, 0, 0, 1},
      {"gate source on", 1, 35, 0, 1, 0},
      {"counted value on", 1, 35, 0, 4, 0},
      {"inverted, source on", 1, 35, 1, 1, 1},
      {"inverted, source off", 1, 35, 1, 0, 0},
      {"no playlist running", 0, 35, 0, 0, 0},
      {"no playlist running, inverted", 0, 35, 1, 1, 0},
      {"no gate", 1, 0, 0, 0, 0},
      {"gate outside the table", 1, 500, 0, 0, 0},
      {"negative gate", 1, -3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    gPlaylist.Running = c.Running;
    gPlaylistSettings.Gate = c.Gate;
    gTriggerLogicSettings.triggerandnotplay = c.Invert;
    TriggerSourceEntry(34) = c.Source;
    gPlaylistHold = 1 - c.Hold;  // the opposite, so that a missed write shows
    UpdatePlaylistGate();
    EXPECT_EQ(gPlaylistHold, c.Hold) << c.Name;
    // The playback's silence and its log follow the same flag.
    EXPECT_EQ(gPlaybackGateClosed, c.Hold) << c.Name;
  }
}

}  // namespace
