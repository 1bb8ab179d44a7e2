// A small display surface with a one-column strip layout, a recording text hook and a fake
// clock for the per-block readouts of the strips.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display_surface.h"

struct DrawnText {
  int X, Y;
  std::string Text;
  uint32_t Flags;
  uint32_t TextColour;
};

class ReadoutFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 200;
  static constexpr int kChannel = 2;   // on ChannelList position 1 of device 0
  static constexpr int kPosition = 1;
  static constexpr int kStripX = 0;
  static constexpr int kStripY = 60;
  static constexpr uint32_t kSentinel = 0x123456;

  void SetUp() override;
  void TearDown() override;

  // Columns of the strip layout: 1 or 2 over the surface width (gStripGap follows).
  void SetColumns(int columns, int width = kWidth);
  uint32_t At(int x, int y) { return ReadDisplayPixel(x, y); }
  // The pixel a Windows colour value gives.
  static uint32_t Px(uint32_t colour) { return PixelFromColour(colour); }
  // x of the text area of the test channel.
  int ReadoutX();
  // Texts drawn with the styled hook (and the plain one, Flags = 0xffffffff).
  std::vector<DrawnText> TextsAt(int x, int y);

  std::vector<uint32_t> surface;
  static std::vector<DrawnText> sTexts;
  static uint64_t sTick;
  static std::vector<std::string> sMemorySounds;  // text and "|whole"
  static std::vector<int> sVoiceSounds;
  static int sVoiceResult;
  static std::vector<std::string> sTrackedTexts;
  static int sFlushes;
};
