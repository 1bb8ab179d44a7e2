#include "engine/monitoring_state.h"

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "field/field_services.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

int32_t gMonitoring;
int32_t gSkipInputBlocks;
int32_t gWatchdogTicks;

namespace {
// Stored time value of offset 0 from the sun event.
constexpr int32_t SUN_OFFSET_ZERO = 10000;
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

void SetSunRelativeDefaultTimes(int program) {
  if (program < 0 || program >= TIME_PROGRAM_COUNT) return;
  bool anyFrom = false, anyTo = false;
  for (int r = 0; r < TIME_PROGRAM_ROWS; ++r) {
    const TimeIntervalRow& row = gTimeIntervalTable[r][program];
    if (row.HourFrom >= 0 || row.MinuteFrom >= 0) anyFrom = true;
    if (row.HourTo >= 0 || row.MinuteTo >= 0) anyTo = true;
  }
  TimeIntervalRow& first = gTimeIntervalTable[0][program];
  if (!anyFrom && gTimeProgramSpans[program][0] != TIME_ABSOLUTE) first.HourFrom = first.MinuteFrom = SUN_OFFSET_ZERO;
  if (!anyTo && gTimeProgramSpans[program][1] != TIME_ABSOLUTE) first.HourTo = first.MinuteTo = SUN_OFFSET_ZERO;
}

bool IsLimitedPermanentTriggerOver() {
  if (!gMonitoring) return false;
  bool any = false;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    if (gConfig.TriggerSource[c] != PERMANENT_LIMITED_SOURCE) return false;
    any = true;
  }
  return any && (TriggerSourceEntry(SOURCE_INDEX_PERMANENT_LIMITED) & 0xFF) == 0;
}
