/*
 * Defines the counters and flags of a monitoring run, and works out pause state, logged channels
 * and the end of the limited trigger afresh on each call from the shared configuration, device and
 * trigger tables.
 */
#include "engine/monitoring_state.h"

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

int32_t gMonitoring;
int32_t gSkipInputBlocks;
int32_t gWatchdogTicks;

namespace {
constexpr uint8_t PERMANENT_LIMITED_SOURCE = 25;
}  // namespace

void SetActiveChannelsPaused(int paused) {
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c]) gChannelStates[c].Armed = paused ? 0 : 1;
}

int CountLoggedChannels(int device) {
  const int count = gDeviceStates[device].AssignedCount;
  if (count <= 0) return 0;
  return gMultichannelFile ? 1 : (count < CHANNEL_COUNT ? count : CHANNEL_COUNT);
}

bool IsLimitedPermanentTriggerOver() {
  if (!gMonitoring) return false;
  bool any = false;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    if (gConfig.TriggerSource[c] != PERMANENT_LIMITED_SOURCE) return false;
    any = true;
  }
  // With no active channel the answer is false. Only the low byte counts, so an entry of 0x0100 is
  // over.
  return any && (TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) & 0xFF) == 0;
}
