/*
 * Turns the free bytes of the base directory's drive into a time text, using the first device's
 * rate and sample width; refusals return before text is written.
 */
#include "engine/recording_time_left.h"

#include <cstring>

#include "common/time_stamps.h"
#include "engine/device_state.h"
#include "settings/configuration.h"
#include "settings/disk_space.h"

int FormatRemainingRecordingTime(char* text, int withHours) {
  const double bytes = gFreeDiskBytesQuery(gConfig.BaseDirectory);
  if (bytes < 0.0) return 0;
  const DeviceState& device = gDeviceStates[0];
  if (device.ConfigSlot >= 8) return 0;
  const int rate = gConfig.SampleRate[device.ConfigSlot];
  if (rate <= 0) return 0;
  // For example, 960000 bytes at rate 48000 and width 2 give 10 s; width 0 counts as 2.
  const double seconds = device.BytesPerSample ? bytes / rate / device.BytesPerSample
                                               : bytes / rate * 0.5;
  FormatHoursMinutesSeconds(text, seconds, 0, 0, withHours, 1);
  if (char* dot = std::strchr(text, '.')) *dot = 0;
  return 1;
}
