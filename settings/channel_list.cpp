/*
 * Converts between channel numbers and positions among the active channels by scanning
 * gConfig.Active on each call, so a changed selection counts at once and there is nothing to
 * refresh. The control id tables are indexed by position, not by channel number.
 */
#include "settings/channel_list.h"

#include <cstring>

#include "settings/configuration.h"

int CountActiveChannels() {
  int count = 0;
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) count += gConfig.Active[ch] != 0;
  return count;
}

int ChannelToActivePosition(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT || !gConfig.Active[channel]) return 0;
  int position = 0;
  for (int ch = 0; ch < channel; ++ch) position += gConfig.Active[ch] != 0;
  return position;
}

// -1 when there is none.
static int FindActiveChannel(int position) {
  if (position < 0) return -1;
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
    // With channels 1, 4 and 6 active, position 1 is counted down to 0 at channel 1 and matches at
    // channel 4.
    if (gConfig.Active[ch] && position-- == 0) return ch;
  }
  return -1;
}

int ActivePositionToChannel(int position) {
  const int channel = FindActiveChannel(position);
  return channel < 0 ? 0 : channel;
}

// Uses the -1 helper because ActivePositionToChannel answers 0 both for channel 0 and for no
// channel.
int GetActiveChannelName(int position, char* name) {
  const int channel = FindActiveChannel(position);
  if (channel < 0) return 0;
  const size_t length = strnlen(gConfig.Name[channel], sizeof gConfig.Name[channel] - 1);
  std::memcpy(name, gConfig.Name[channel], length);
  name[length] = 0;
  return 1;
}

static int ControlIdAt(const int (&ids)[CHANNEL_COUNT], int position) {
  return position >= 0 && position < CHANNEL_COUNT ? ids[position] : 0;
}

int GetCallListControlId(int position) {
  // The ids have a gap at 1146, the first statistics list, so they cannot be computed from the
  // first one.
  static const int ids[CHANNEL_COUNT] = {1145, 1147, 1148, 1149, 1150, 1151, 1152, 1153};
  return ControlIdAt(ids, position);
}

int GetCallStatisticsControlId(int position) {
  static const int ids[CHANNEL_COUNT] = {1146, 1154, 1155, 1156, 1157, 1158, 1159, 1160};
  return ControlIdAt(ids, position);
}

int GetCallLogListControlId(int position) {
  static const int ids[CHANNEL_COUNT] = {1162, 1163, 1164, 1165, 1166, 1167, 1168, 1169};
  return ControlIdAt(ids, position);
}
