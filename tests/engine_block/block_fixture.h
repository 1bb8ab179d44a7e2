// A synthetic input device for block processing: one ring in gDeviceStates[0], channels set by
// hand, a fake clock and counting platform hooks.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"

struct RingLayout {
  int FftLength = 64;
  int Overlap = 1;
  int ChannelCount = 1;
  int BytesPerSample = 2;
  int RingBytes = 4096;
};

class BlockFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds device 0 with a zeroed ring; channels 0.. ChannelCount-1 on inputs 0..; the step
  // and block sizes follow the layout (a block is four steps).
  void MakeDevice(const RingLayout& layout);
  DeviceState& Device() { return gDeviceStates[0]; }
  uint8_t* At(int64_t offset) { return ring.data() + offset; }
  // Block at offset with the processed position `behind` bytes before the block's end
  // position (ring-wrapped).
  void PlaceBlock(int64_t blockOffset, int64_t behind);
  int64_t EndOffset();
  // Steps processed since the last call to this (counted by the channel's detection).
  int TakeSteps(int channel);
  void Process(uint32_t overloadMask = 0) { ProcessInputBlock(nullptr, 0, overloadMask); }

  std::vector<uint8_t> ring;
  RingLayout layout;
  int playingFile = 0;  // SourceFile points here: every step counts in RecordingSteps

  static int sCopies;
  static uint64_t sTick;
  static int64_t sNow;
};
