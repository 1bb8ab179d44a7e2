#include "settings/configuration.h"

#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

TEST(ConfigurationRecord, LayoutKeepsFieldOrder) {
  EXPECT_EQ(sizeof(Configuration), 44132u);
  EXPECT_EQ(offsetof(Configuration, Active), 0u);
  EXPECT_LT(offsetof(Configuration, Name), offsetof(Configuration, DeviceSlot));
  EXPECT_LT(offsetof(Configuration, FullScaleSpl), offsetof(Configuration, DispRangeWaveform));
  EXPECT_LT(offsetof(Configuration, OutOversampleTaps), offsetof(Configuration, FftLength));
  EXPECT_EQ(offsetof(Configuration, Notes) + sizeof(int32_t), sizeof(Configuration));
}

TEST(ConfigurationRecord, EditCopiesAreWholeAndIndependent) {
  std::memset(&gConfig, 0, sizeof gConfig);
  std::strcpy(gConfig.Name[0], "bats");
  CopyConfigToEdit();
  std::strcpy(gEditConfig.Name[0], "changed");
  // A cancelled dialog leaves the live record as it was.
  EXPECT_STREQ(gConfig.Name[0], "bats");
  CopyEditToConfig();
  EXPECT_STREQ(gConfig.Name[0], "changed");
  // A name of 2,048 characters still fits.
  std::memset(gConfig.Name[1], 'a', 2048);
  gConfig.Name[1][2048] = 0;
  EXPECT_EQ(std::strlen(gConfig.Name[1]), 2048u);
}
