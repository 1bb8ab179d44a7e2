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
  std::memset(&gEditConfig, 0, sizeof gEditConfig);
  std::strcpy(gConfig.Name[0], "bats");
  // A name of 2,048 characters set by other means fits its field whole, and the copies carry
  // it whole; the field after it and the record's last field come along untouched.
  ASSERT_GE(sizeof gConfig.Name[6], 2049u);
  std::memset(gConfig.Name[6], 'a', 2048);
  gConfig.Name[6][2048] = 0;
  gConfig.DeviceSlot[0] = 7;
  gConfig.Notes = 3;
  CopyConfigToEdit();
  EXPECT_EQ(strnlen(gEditConfig.Name[6], sizeof gEditConfig.Name[6]), 2048u);
  EXPECT_EQ(gEditConfig.DeviceSlot[0], 7);
  EXPECT_EQ(gEditConfig.Notes, 3);
  std::strcpy(gEditConfig.Name[0], "changed");
  gEditConfig.Name[6][100] = 0;
  // A cancelled dialog leaves the live record as it was.
  EXPECT_STREQ(gConfig.Name[0], "bats");
  EXPECT_EQ(strnlen(gConfig.Name[6], sizeof gConfig.Name[6]), 2048u);
  gEditConfig.Notes = 5;
  CopyEditToConfig();
  EXPECT_STREQ(gConfig.Name[0], "changed");
  EXPECT_EQ(std::strlen(gConfig.Name[6]), 100u);
  EXPECT_EQ(gConfig.Notes, 5);
  EXPECT_EQ(std::memcmp(&gConfig, &gEditConfig, sizeof gConfig), 0);
}
