// The joystick through the winmm seam: which joysticks are captured and how, and what a poll
// puts into the trigger table (no joystick exists on the test machines).
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/block_processing.h"
#include "ui/joystick.h"

namespace {

// A default instance is unplugged but willing to be captured. Present and Captures are
// independent, so a test can have a joystick that answers reads yet refuses the capture.
struct FakeJoystick {
  bool Present = false;        // position and capabilities read
  bool Captures = true;        // joySetCapture succeeds
  JOYINFOEX Position{};
  JOYCAPSA Caps{};
};

// Slots for ids 0 and 1. Fakes that look into the array turn down higher ids before indexing.
FakeJoystick gFake[2];
// Calls in the order they arrive. Capability reads are not logged, so an expected list never
// mentions them.
std::vector<std::string> gCalls;
// Not a real window: the fakes only compare the handle, and it must not reach a function that
// would use it.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));

// Logs before any check, so even a read of an unplugged joystick leaves a "pos" entry.
MMRESULT WINAPI FakeGetPosEx(UINT id, JOYINFOEX* info) {
  gCalls.push_back("pos " + std::to_string(id));
  if (id > 1 || !gFake[id].Present) return JOYERR_UNPLUGGED;
  // The caller has to fill in dwSize and ask for the buttons before the call; a request without
  // either fails here instead of passing unnoticed.
  if (info->dwSize != sizeof *info || !(info->dwFlags & JOY_RETURNBUTTONS)) return MMSYSERR_INVALPARAM;
  // Copying Position overwrites the whole structure, including these two request fields, which the
  // tests leave at 0. They are kept aside and put back.
  DWORD size = info->dwSize, flags = info->dwFlags;
  *info = gFake[id].Position;
  info->dwSize = size;
  info->dwFlags = flags;
  return JOYERR_NOERROR;
}

MMRESULT WINAPI FakeGetDevCaps(UINT_PTR id, JOYCAPSA* caps, UINT size) {
  if (id > 1 || !gFake[id].Present) return JOYERR_UNPLUGGED;
  if (size != sizeof *caps) return MMSYSERR_INVALPARAM;
  *caps = gFake[id].Caps;
  return JOYERR_NOERROR;
}

// The window appears in the log text only when it is the wrong one, so the expected strings stay
// short and a wrong handle still fails the comparison.
MMRESULT WINAPI FakeSetCapture(HWND window, UINT id, UINT period, BOOL changed) {
  gCalls.push_back("capture " + std::to_string(id) + " period " + std::to_string(period) + " changed " +
                   std::to_string(changed) + (window == kWindow ? "" : " other window"));
  // Present is not consulted: capturing an unplugged joystick would succeed here and show up as an
  // unexpected entry in gCalls.
  return id <= 1 && gFake[id].Captures ? JOYERR_NOERROR : JOYERR_NOCANDO;
}

MMRESULT WINAPI FakeSetThreshold(UINT id, UINT threshold) {
  gCalls.push_back("threshold " + std::to_string(id) + " " + std::to_string(threshold));
  return JOYERR_NOERROR;
}

MMRESULT WINAPI FakeReleaseCapture(UINT id) {
  gCalls.push_back("release " + std::to_string(id));
  return JOYERR_NOERROR;
}

// The X range is fixed while Y varies, so a threshold taken from the wrong axis shows: Y from 1000
// to 9003 gives 8003 / 4 = 2000, X would give 16383.
JOYCAPSA Caps(UINT yMin, UINT yMax, UINT periodMin, UINT periodMax) {
  JOYCAPSA caps{};
  caps.wXmin = 0;
  caps.wXmax = 65535;
  caps.wYmin = yMin;
  caps.wYmax = yMax;
  caps.wPeriodMin = periodMin;
  caps.wPeriodMax = periodMax;
  return caps;
}

class JoystickSeamTest : public ::testing::Test {
 protected:
  // Also called by hand for each row of the capture table, so it has to reset everything a
  // previous row may have changed.
  void SetUp() override {
    gJoystickApi = {FakeGetPosEx, FakeGetDevCaps, FakeSetCapture, FakeSetThreshold, FakeReleaseCapture};
    gFake[0] = gFake[1] = FakeJoystick{};
    gCalls.clear();
    gJoystickPresent = 0;
    gJoystickId = 0;
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  }
  void TearDown() override {
    ResetJoystickApi();
    gJoystickPresent = 0;
    gJoystickId = 0;
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  }

  // Joystick id at a centred position with the given buttons and x.
  void Place(int id, DWORD x, DWORD buttons) {
    gFake[id].Present = true;
    gFake[id].Position.dwXpos = x;
    gFake[id].Position.dwYpos = 32767;
    gFake[id].Position.dwButtons = buttons;
    // A maximum of 0 means no capabilities were set yet; ranges a test has already chosen survive
    // another Place.
    if (gFake[id].Caps.wXmax == 0) gFake[id].Caps = Caps(0, 65535, 10, 1000);
  }
};

TEST_F(JoystickSeamTest, CaptureTakesEveryAnsweringJoystick) {
  // The expected period is 50 brought into the joystick's own limits: a minimum of 100 raises it
  // to 100, a maximum of 20 cuts it to 20. The threshold is a quarter of the Y range in whole
  // numbers, such as 65535 / 4 = 16383 or 400 / 4 = 100. A refused capture is followed by no
  // threshold call.
  const struct {
    const char* Name;
    bool Present0, Present1, Captures1;
    JOYCAPSA Caps1;
    int Captured;
    uint8_t Id;
    std::vector<std::string> Calls;  // capture and threshold calls
  } cases[] = {
      {"none", false, false, true, Caps(0, 65535, 10, 1000), 0, 0, {}},
      {"only the second", false, true, true, Caps(0, 65535, 10, 1000), 1, 1,
       {"capture 1 period 50 changed 1", "threshold 1 16383"}},
      {"both: the second is polled", true, true, true, Caps(0, 65535, 10, 1000), 2, 1,
       {"capture 0 period 50 changed 1", "threshold 0 16383", "capture 1 period 50 changed 1",
        "threshold 1 16383"}},
      {"second refuses the capture", true, true, false, Caps(0, 65535, 10, 1000), 1, 0,
       {"capture 0 period 50 changed 1", "threshold 0 16383", "capture 1 period 50 changed 1"}},
      {"period raised to the minimum, quarter of a Y range from 1000", false, true, true,
       Caps(1000, 9003, 100, 1000), 1, 1, {"capture 1 period 100 changed 1", "threshold 1 2000"}},
      {"period cut to the maximum", false, true, true, Caps(0, 400, 10, 20), 1, 1,
       {"capture 1 period 20 changed 1", "threshold 1 100"}},
  };
  for (const auto& c : cases) {
    SetUp();
    gFake[0].Present = c.Present0;
    gFake[0].Caps = Caps(0, 65535, 10, 1000);
    gFake[1].Present = c.Present1;
    gFake[1].Captures = c.Captures1;
    gFake[1].Caps = c.Caps1;
    gJoystickId = 7;  // nothing captured leaves it
    EXPECT_EQ(StartJoystickCapture(kWindow), c.Captured) << c.Name;
    if (c.Captured) EXPECT_EQ(gJoystickId, c.Id) << c.Name;
    std::vector<std::string> calls;
    // Position reads are left out, so the table does not fix how often a joystick is probed.
    for (const std::string& call : gCalls)
      if (call.rfind("pos ", 0) != 0) calls.push_back(call);
    EXPECT_EQ(calls, c.Calls) << c.Name;
  }
}

TEST_F(JoystickSeamTest, PollReadsTheCapturedJoystickIntoItsEntries) {
  Place(1, 100, 0x10);  // far west, button 5
  gJoystickPresent = 1;
  gJoystickId = 1;
  ASSERT_EQ(PollJoystick(), 1);
  // The whole log is compared: one position read, and none of joystick 0.
  EXPECT_EQ(gCalls, std::vector<std::string>{"pos 1"});
  // Button 5 shares entry 57 with button 1, and x = 100 lies below the west quarter point 16383,
  // which sets entry 63.
  for (int e = 57; e <= 64; ++e) EXPECT_EQ(TriggerSourceEntry(e), e == 57 || e == 63 ? 1 : 0) << e;
  EXPECT_EQ(TriggerToggleEntry(57), 1);

  // The capabilities are read on every poll: a wider range moves the quarter point past x.
  gFake[1].Caps.wXmin = 0;
  gFake[1].Caps.wXmax = 400;  // quarter 100: x = 100 is not west
  ASSERT_EQ(PollJoystick(), 1);
  EXPECT_EQ(TriggerSourceEntry(63), 0);
  EXPECT_EQ(TriggerPreviousEntry(63), 0);  // cleared entries keep previous and latch
  EXPECT_EQ(TriggerToggleEntry(63), 1);
  // The button is still held, so this poll latches it again: previous becomes 1.
  EXPECT_EQ(TriggerSourceEntry(57), 1);
  EXPECT_EQ(TriggerPreviousEntry(57), 1);
}

TEST_F(JoystickSeamTest, FailedPollLeavesTheEntries) {
  Place(0, 100, 0x01);
  gJoystickPresent = 1;
  gJoystickId = 0;
  ASSERT_EQ(PollJoystick(), 1);
  int32_t before[TRIGGER_FLAG_COUNT];
  // The copy includes the previous and toggle parts. Latching the old states again would turn
  // entry 57's previous value from 0 to 1 and be caught, although its state stays 1.
  std::memcpy(before, gTriggerFlags, sizeof before);
  gFake[0].Present = false;  // unplugged
  EXPECT_EQ(PollJoystick(), 0);
  EXPECT_EQ(std::memcmp(before, gTriggerFlags, sizeof before), 0);
  // Shows that the comparison was not made between two empty tables.
  EXPECT_EQ(TriggerSourceEntry(57), 1);
  EXPECT_EQ(TriggerSourceEntry(63), 1);
}

TEST_F(JoystickSeamTest, WithoutAJoystickTheEntriesAreClearedUnread) {
  Place(0, 100, 0x01);
  for (int e = 57; e <= 64; ++e) TriggerSourceEntry(e) = 1;
  // The neighbours on both sides start at 1, so clearing one entry too many would show.
  TriggerSourceEntry(56) = 1;
  TriggerSourceEntry(65) = 1;
  gJoystickPresent = 0;
  EXPECT_EQ(PollJoystick(), 0);
  EXPECT_TRUE(gCalls.empty());
  for (int e = 57; e <= 64; ++e) EXPECT_EQ(TriggerSourceEntry(e), 0) << e;
  EXPECT_EQ(TriggerSourceEntry(56), 1);
  EXPECT_EQ(TriggerSourceEntry(65), 1);
}

TEST_F(JoystickSeamTest, ReleaseFreesThePolledJoystickOnly) {
  gJoystickPresent = 0;
  ReleaseJoystickCapture();
  EXPECT_TRUE(gCalls.empty());
  // Two captured joysticks with the second one polled, as in the "both" row of the capture table.
  // A release of joystick 0 would add an entry and fail the comparison.
  gJoystickPresent = 2;
  gJoystickId = 1;
  ReleaseJoystickCapture();
  EXPECT_EQ(gCalls, std::vector<std::string>{"release 1"});
}

}  // namespace
