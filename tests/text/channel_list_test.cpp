/*
 * Checks how channel numbers map to positions among the active channels, how an active channel's
 * name is copied out, and which control ids belong to positions 0 to 7. The channel tests work on
 * the global gConfig, so their fixture saves the whole structure, switches the channels off, gives
 * them known names and puts the structure back afterwards. The control id test needs no
 * configuration and runs without the fixture.
 */
#include "settings/channel_list.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "settings/configuration.h"

class ActiveChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(&saved_, &gConfig, sizeof saved_);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      gConfig.Active[ch] = 0;
      // Names count from 1 and indexes from 0, so channel 5 is called "channel6".
      std::snprintf(gConfig.Name[ch], sizeof gConfig.Name[ch], "channel%d", ch + 1);
    }
  }
  void TearDown() override { std::memcpy(&gConfig, &saved_, sizeof saved_); }
  static inline Configuration saved_;
};

TEST_F(ActiveChannels, PositionsAndChannelsOfTwoActiveChannels) {
  gConfig.Active[2] = 1;
  gConfig.Active[5] = 1;
  EXPECT_EQ(CountActiveChannels(), 2);
  EXPECT_EQ(ActivePositionToChannel(0), 2);
  EXPECT_EQ(ActivePositionToChannel(1), 5);
  // Position 2 lies behind the last active channel. The answer 0 is also a valid channel number,
  // so a caller can't tell a miss from the result alone.
  EXPECT_EQ(ActivePositionToChannel(2), 0);
  EXPECT_EQ(ActivePositionToChannel(-1), 0);
  EXPECT_EQ(ChannelToActivePosition(5), 1);
  EXPECT_EQ(ChannelToActivePosition(2), 0);
  EXPECT_EQ(ChannelToActivePosition(3), 0);
  EXPECT_EQ(ChannelToActivePosition(8), 0);
  EXPECT_EQ(ChannelToActivePosition(-1), 0);
  char name[2049] = "unchanged";
  EXPECT_EQ(GetActiveChannelName(1, name), 1);
  EXPECT_STREQ(name, "channel6");
  std::strcpy(name, "unchanged");
  EXPECT_EQ(GetActiveChannelName(2, name), 0);
  EXPECT_STREQ(name, "unchanged");
}

TEST_F(ActiveChannels, AllOrNoneActive) {
  EXPECT_EQ(CountActiveChannels(), 0);
  EXPECT_EQ(ActivePositionToChannel(0), 0);
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gConfig.Active[ch] = 1;
  EXPECT_EQ(CountActiveChannels(), 8);
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
    EXPECT_EQ(ChannelToActivePosition(ch), ch);
    EXPECT_EQ(ActivePositionToChannel(ch), ch);
  }
}

TEST_F(ActiveChannels, NameOfAFullFieldWithoutEndIsCutAt2048) {
  gConfig.Active[0] = 1;
  // Fills the field to its last byte and leaves no terminating zero, so the copy has to stop by
  // length.
  std::memset(gConfig.Name[0], 'a', sizeof gConfig.Name[0]);
  char name[2049 + 8];
  std::memset(name, '#', sizeof name);
  ASSERT_EQ(GetActiveChannelName(0, name), 1);
  EXPECT_EQ(std::strlen(name), 2048u);
  // The terminating zero goes to name[2048]; the mark right behind it must survive.
  EXPECT_EQ(name[2049], '#');
}

TEST(CallListControlIds, TableAndOutOfRange) {
  const int calls[] = {1145, 1147, 1148, 1149, 1150, 1151, 1152, 1153};
  // The ids are no single run: 1146 stands between 1145 and 1147, so they can't be had by adding
  // the position to a base.
  const int statistics[] = {1146, 1154, 1155, 1156, 1157, 1158, 1159, 1160};
  const int logs[] = {1162, 1163, 1164, 1165, 1166, 1167, 1168, 1169};
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(GetCallListControlId(p), calls[p]);
    EXPECT_EQ(GetCallStatisticsControlId(p), statistics[p]);
    EXPECT_EQ(GetCallLogListControlId(p), logs[p]);
  }
  for (int p : {-1, 8, 100}) {
    EXPECT_EQ(GetCallListControlId(p), 0);
    EXPECT_EQ(GetCallStatisticsControlId(p), 0);
    EXPECT_EQ(GetCallLogListControlId(p), 0);
  }
}
