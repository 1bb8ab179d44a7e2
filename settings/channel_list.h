// The active channels of gConfig and the lists shown per active channel.
// Positions are 0-based ranks among the active channels, in channel order.
#pragma once

int CountActiveChannels();

// 0 also for a channel that is not active or out of range.
int ChannelToActivePosition(int channel);

// 0 when there is no n-th active channel.
int ActivePositionToChannel(int position);

// Copies the Name of the n-th active channel (name holds 2049 bytes); 0 when there is none.
int GetActiveChannelName(int position, char* name);

// Control ids of the lists of the Detected Calls window per position 0..7, else 0.
int GetCallListControlId(int position);
int GetCallStatisticsControlId(int position);
int GetCallLogListControlId(int position);
