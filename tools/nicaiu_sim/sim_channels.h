// Physical channel texts: "Dev1/ai0", "Dev1/ai0:3", "Dev2/ao1", "Dev1/port0",
// "Dev1/port0/line2:5", and comma-separated lists of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum SimChannelKind { SIM_CHANNEL_AI, SIM_CHANNEL_AO, SIM_CHANNEL_PORT };

struct SimPhysicalChannel {
  int Device = 0;          // k of "Dev" k
  SimChannelKind Kind = SIM_CHANNEL_AI;
  int Index = 0;           // analog channel number, or the port number
  uint32_t LineMask = 0;   // ports: the lines named; 0xFFFFFFFF for the whole port
};

// A range "ai0:3" gives one entry per channel; a port item gives one entry with its
// line mask. False for any item that is not of these forms.
bool ParsePhysicalChannels(const char* text, std::vector<SimPhysicalChannel>* channels);
