/*
 * Puts the engine's global state into a known condition for each test and lays a hand-made ring
 * under device record 0. SetUp has to run before MakeDevice, which fills the zeroed configuration
 * and channel records only in part. PlaceBlock then fixes the block and the processed position
 * that the next Process call works from, and TakeSteps collects the resulting step count.
 */
#include "tests/engine_block/block_fixture.h"

#include <cstring>

#include "analysis/call_hooks_install.h"
#include "engine/platform_hooks.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

int BlockFixture::sCopies = 0;
uint64_t BlockFixture::sTick = 0;
int64_t BlockFixture::sNow = 0;

void BlockFixture::SetUp() {
  std::memset(&gConfig, 0, sizeof gConfig);
  std::memset(gChannelStates, 0, sizeof gChannelStates);
  std::memset(gDeviceStates, 0, sizeof gDeviceStates);
  std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
  gTimeProgramBits = 0;
  // Time programs are judged on the real clock: no row may be on at the hour the tests run.
  std::memset(gTimeIntervalTable, 0, sizeof gTimeIntervalTable);
  gPlaybackTriggerUsed = 0;
  gDisplayFrozen = 0;
  gOverloadSoundPending = 0;
  gSyncDeviceTriggers = 0;
  gMultichannelFile = 0;
  gRunTimes.TimerPeriod = 60;
  gRunTimes.IntervalStartTime = 0;
  sCopies = 0;
  sTick = 1000;
  sNow = 100000;
  // Well ahead of the fake clock, so the interval timer stays quiet until a test moves the
  // deadline or sNow.
  gIntervalDeadline = sNow + 1000;
  ResetPlatformHooks();
  InstallCallHooks();
  // The fakes are assigned last so that neither call above can replace them.
  gPlatformHooks.TickCountMs = [] { return sTick; };
  gPlatformHooks.CalendarSeconds = [] { return sNow; };
  gPlatformHooks.CopyDisplayToWindow = [](void*, int) { ++sCopies; };
}

void BlockFixture::TearDown() {
  ResetPlatformHooks();
  // The records point into ring and playingFile, which die with the fixture.
  std::memset(gDeviceStates, 0, sizeof gDeviceStates);
}

void BlockFixture::MakeDevice(const RingLayout& l) {
  layout = l;
  ring.assign(static_cast<size_t>(l.RingBytes), 0);
  gConfig.FftLength = static_cast<int16_t>(l.FftLength);
  gConfig.Overlap = static_cast<int16_t>(l.Overlap);
  gConfig.Enlarge = 1;
  gConfig.WindowType = 0;
  gConfig.SampleRate[0] = 48000;
  DeviceState& d = Device();
  d.RingStart = ring.data();
  d.RingEnd = ring.data() + ring.size();
  d.RingBytes = l.RingBytes;
  d.BytesPerSample = static_cast<uint8_t>(l.BytesPerSample);
  d.ChannelCount = l.ChannelCount;
  // The default layout gives 64 * 2 * 1 / 1 = 128 bytes.
  d.StepBytes = l.FftLength * l.BytesPerSample * l.ChannelCount / l.Overlap;
  d.BufferBytes = 4 * d.StepBytes;
  d.AvailableTimeMs = 10.0f;
  d.StepTimeMs = 1.0f;
  d.DeviceType = SOUND_CARD;
  d.ConfigSlot = 0;
  d.AssignedCount = static_cast<int16_t>(l.ChannelCount);
  d.SourceFile = &playingFile;
  for (int c = 0; c < l.ChannelCount; ++c) {
    d.ChannelList[c] = static_cast<uint8_t>(c);
    gConfig.Active[c] = 1;
    gConfig.DeviceChannel[c] = static_cast<uint8_t>(c);
    gChannelStates[c].DeviceIndex = 0;
    gChannelStates[c].TriggerThreshold = 2 * LEVEL_FULL_SCALE;  // the own detection never hits
    gChannelStates[c].UpperBin = 1;
  }
  PlaceBlock(0, 0);
}

int64_t BlockFixture::EndOffset() {
  const DeviceState& d = Device();
  int64_t end = (d.BlockData - d.RingStart) + d.StepBytes - int64_t{d.BytesPerSample} * layout.FftLength;
  // Near the ring start the offset can be negative: mono, 16 bit, overlap 2 and block 0 give 64 -
  // 128 = -64, which wraps to 4032 of 4096.
  return WrapRingOffset(d, end);
}

void BlockFixture::PlaceBlock(int64_t blockOffset, int64_t behind) {
  DeviceState& d = Device();
  // Set first, because EndOffset reads it. In the default layout, behind = 128 leaves one step to
  // process and 64 leaves none.
  d.BlockData = At(blockOffset);
  d.ProcessedPos = At(WrapRingOffset(d, EndOffset() - behind));
}

int BlockFixture::TakeSteps(int channel) {
  int steps = gChannelStates[channel].RecordingSteps;
  gChannelStates[channel].RecordingSteps = 0;
  return steps;
}
