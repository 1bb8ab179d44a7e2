/*
 * Checks that a text naming physical channels becomes the right list of devices, kinds, indexes
 * and line masks, in the order written, and that malformed texts are refused.
 */
#include "tools/nicaiu_sim/sim_channels.h"

#include <gtest/gtest.h>

TEST(SimChannels, ParsesTheFormsTheProgramAndTestsUse) {
  struct Case {
    const char* Text;
    std::vector<SimPhysicalChannel> Expected;
  };
  // A range keeps its direction, so ai2:1 gives 2 and then 1. A port without lines gets the full
  // mask; line2:5 sets bits 2 to 5, 0x04 + 0x08 + 0x10 + 0x20 = 0x3C.
  const Case cases[] = {
      {"Dev1/ai3", {{1, SIM_CHANNEL_AI, 3, 0}}},
      {"dev2/AI0:2", {{2, SIM_CHANNEL_AI, 0, 0}, {2, SIM_CHANNEL_AI, 1, 0}, {2, SIM_CHANNEL_AI, 2, 0}}},
      {"Dev1/ai2:1", {{1, SIM_CHANNEL_AI, 2, 0}, {1, SIM_CHANNEL_AI, 1, 0}}},
      {"Dev1/ai0, Dev3/ai7", {{1, SIM_CHANNEL_AI, 0, 0}, {3, SIM_CHANNEL_AI, 7, 0}}},
      {"Dev10/ao1", {{10, SIM_CHANNEL_AO, 1, 0}}},
      {"Dev1/port0", {{1, SIM_CHANNEL_PORT, 0, 0xFFFFFFFFu}}},
      {"Dev1/port0/line2:5", {{1, SIM_CHANNEL_PORT, 0, 0x3Cu}}},
      {"Dev1/port1/line7", {{1, SIM_CHANNEL_PORT, 1, 0x80u}}},
  };
  for (const Case& c : cases) {
    std::vector<SimPhysicalChannel> channels;
    ASSERT_TRUE(ParsePhysicalChannels(c.Text, &channels)) << c.Text;
    // Must hold before the loop, which indexes Expected by the parsed count.
    ASSERT_EQ(channels.size(), c.Expected.size()) << c.Text;
    for (size_t i = 0; i < channels.size(); ++i) {
      EXPECT_EQ(channels[i].Device, c.Expected[i].Device) << c.Text;
      EXPECT_EQ(channels[i].Kind, c.Expected[i].Kind) << c.Text;
      EXPECT_EQ(channels[i].Index, c.Expected[i].Index) << c.Text;
      EXPECT_EQ(channels[i].LineMask, c.Expected[i].LineMask) << c.Text;
    }
  }
}

TEST(SimChannels, RefusesMalformedTexts) {
  // One bad part refuses the whole text, as the trailing comma after a valid channel shows.
  const char* bad[] = {"",        "Dev1",          "Dev1/",          "Dev/ai0",   "Dev1/ai",
                       "Dev1/ci0", "Dev1/ai0:",    "Dev1/ai0x",      "Dev1/ai0,", "Dev1/port0/line40",
                       "Dev1/port0/ln1", "Dev1\\ai0", "Dev999/ai0"};
  for (const char* text : bad) {
    std::vector<SimPhysicalChannel> channels;
    EXPECT_FALSE(ParsePhysicalChannels(text, &channels)) << text;
  }
  std::vector<SimPhysicalChannel> channels;
  EXPECT_FALSE(ParsePhysicalChannels(nullptr, &channels));
}
