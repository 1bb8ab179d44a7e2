// The rig pins the regional settings so no test depends on the machine's; a test can switch
// the decimal separator and the program sees it through every API it might read it with.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/rig/rig_support.h"

namespace {

std::string LocaleDecimal() {
  char text[16] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text);
  return text;
}

std::string ProfileDecimal() {
  char text[16] = "";
  GetProfileStringA("intl", "sDecimal", "", text, sizeof text);
  return text;
}

// What a program started afterwards reads.
std::string RegistryDecimal() {
  char text[16] = "";
  DWORD size = sizeof text;
  RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\International", "sDecimal", RRF_RT_REG_SZ, nullptr,
               text, &size);
  return text;
}

TEST(RigRegional, DecimalSeparatorIsPinned) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(LocaleDecimal(), ".");
  EXPECT_EQ(ProfileDecimal(), ".");
  EXPECT_EQ(RegistryDecimal(), ".");
}

TEST(RigRegional, DecimalSeparatorCanBeSwitched) {
  for (const char* separator : {",", "."}) {
    SCOPED_TRACE(separator);
    ASSERT_TRUE(SetRegionalDecimalSeparator(separator));
    EXPECT_EQ(LocaleDecimal(), separator);
    EXPECT_EQ(ProfileDecimal(), separator);
    EXPECT_EQ(RegistryDecimal(), separator);
  }
}

}  // namespace
