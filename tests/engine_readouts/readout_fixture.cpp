/*
 * Gives the readout tests a small engine state, a display surface in memory and hooks that record
 * output instead of producing it. SetUp rebuilds all of this and may be called again within a test
 * to start the next case afresh. The drawing code writes pixels through gDisplayBits, while texts
 * and sounds reach the static lists through gPlatformHooks.
 */
#include "readout_fixture.h"

#include <cstring>

#include "common/number_text.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/detection.h"
#include "engine/device_state.h"
#include "engine/fft.h"
#include "engine/platform_hooks.h"
#include "engine/strip_readouts.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"

// Static because the hook lambdas capture nothing and so cannot reach a fixture object. The values
// outlive a test, which is why SetUp resets them.
std::vector<DrawnText> ReadoutFixture::sTexts;
uint64_t ReadoutFixture::sTick;
std::vector<std::string> ReadoutFixture::sMemorySounds;
std::vector<int> ReadoutFixture::sVoiceSounds;
int ReadoutFixture::sVoiceResult;
std::vector<std::string> ReadoutFixture::sTrackedTexts;
int ReadoutFixture::sFlushes;

void ReadoutFixture::SetUp() {
  std::memset(&gConfig, 0, sizeof gConfig);
  gConfig.FftLength = 64;
  gConfig.Enlarge = 1;
  gConfig.SampleRate[0] = 48000;
  gConfig.Display = DISPLAY_SPECTROGRAM;
  std::memset(gChannelStates, 0, sizeof gChannelStates);
  std::memset(gDeviceStates, 0, sizeof gDeviceStates);
  std::memset(gStripDisplayState, 0, sizeof gStripDisplayState);
  std::memset(&gMonitorSettings, 0, sizeof gMonitorSettings);
  std::memset(gBlockPeaks, 0, sizeof gBlockPeaks);
  for (auto& a : gSpectrumAverages) a = SpectrumAverage{};
  gDeviceStates[0].AssignedCount = 2;
  gDeviceStates[0].ChannelList[0] = 0;
  gDeviceStates[0].ChannelList[kPosition] = kChannel;
  gDeviceStates[0].DeviceType = SOUND_CARD;
  gChannelStates[kChannel].StripX = kStripX;
  gChannelStates[kChannel].StripY = kStripY;
  gTrackFrequency = 0;
  gGridEnabled = 0;
  gOverloadSoundPending = 0;
  gTimeNow = 1000;
  gStripTitleHeight = STRIP_TITLE_HEIGHT;
  gStripRows = 0;
  gCurrentStripRow = 0;
  gChannelStripHeight = 40;
  gChannelStripWidth = 100;
  gStripLeft = 28;
  gChannelButtonLeft = -1;
  gDecimalSeparator = '.';

  surface.assign(static_cast<size_t>(kWidth) * kHeight, kSentinel);
  gDisplayWidth = kWidth;
  gDisplayHeight = kHeight;
  // Points one past the last pixel, so the pixels are reached at negative offsets. It must be set
  // again after each assign, which may move the buffer.
  gDisplayBits = reinterpret_cast<uint8_t*>(surface.data() + surface.size());
  // Needs gStripLeft, set above, to work out the gap.
  SetColumns(1);

  sTexts.clear();
  sMemorySounds.clear();
  sVoiceSounds.clear();
  sTrackedTexts.clear();
  sVoiceResult = 0;
  sFlushes = 0;
  sTick = 5000;
  // Has to come before the assignments below, as it would otherwise discard them.
  ResetPlatformHooks();
  gPlatformHooks.TickCountMs = [] { return sTick; };
  gPlatformHooks.DrawDisplayTextStyled = [](int x, int y, const char* text, uint32_t flags, uint32_t colour,
                                            uint32_t) { sTexts.push_back({x, y, text, flags, colour}); };
  gPlatformHooks.DrawDisplayText = [](int x, int y, const char* text) {
    // This hook receives no flags or colour; the all-ones flags tell its entries from styled ones.
    sTexts.push_back({x, y, text, 0xffffffffu, 0});
  };
  gPlatformHooks.FlushDisplayDrawing = [] { ++sFlushes; };
  gPlatformHooks.PlayMemorySound = [](const char* text, int whole) {
    sMemorySounds.push_back(std::string(text) + "|" + std::to_string(whole));
    return 1;
  };
  gPlatformHooks.PlayVoiceSound = [](int slot, int) {
    sVoiceSounds.push_back(slot);
    return sVoiceResult;
  };
  gPlatformHooks.DrawTrackedFrequency = [](const char* text) { sTrackedTexts.push_back(text); };
}

void ReadoutFixture::TearDown() {
  // The surface dies with the fixture object, so the global pointer is dropped first.
  gDisplayBits = nullptr;
  gDisplayWidth = gDisplayHeight = 0;
  for (auto& a : gSpectrumAverages) a = SpectrumAverage{};
  gDecimalSeparator = '.';
  gTrackFrequency = 0;
  gChannelButtonLeft = -1;
  ResetPlatformHooks();
}

// For a width of 700 the gap is 700 - 28 - 12 = 660 with one column and 350 - 28 - 12 = 310 with
// two. Another width replaces the surface, losing what was drawn; going back to kWidth takes a new
// SetUp.
void ReadoutFixture::SetColumns(int columns, int width) {
  gStripColumns = static_cast<uint8_t>(columns);
  gDisplayWidth = width;
  gStripGap = width / columns - gStripLeft - 12;
  if (width != kWidth) {
    surface.assign(static_cast<size_t>(width) * kHeight, kSentinel);
    gDisplayBits = reinterpret_cast<uint8_t*>(surface.data() + surface.size());
  }
}

// With one column of 700 this is 28 - 100 + 660 = 588 pixels right of kStripX.
int ReadoutFixture::ReadoutX() { return gStripLeft - gChannelStripWidth + gStripGap + kStripX; }

// Matches the exact position and keeps the drawing order; the result is empty when nothing was
// drawn there.
std::vector<DrawnText> ReadoutFixture::TextsAt(int x, int y) {
  std::vector<DrawnText> found;
  for (const DrawnText& t : sTexts)
    if (t.X == x && t.Y == y) found.push_back(t);
  return found;
}
