/*
 * Checks that ReadDecimalSeparator takes the first character of the user's sDecimal setting,
 * stores it in gDecimalSeparator and falls back to a comma. The tests change the real value in the
 * current user's registry. The fixture therefore remembers that value and the global before a test
 * and restores both afterwards.
 */
#include "common/regional_settings.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/number_text.h"
#include "common/time_stamps.h"

// The separator follows [Intl] sDecimal, which Windows keeps under this key.
class RegionalSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    // The size goes in as the room in saved_ and comes back as the bytes read.
    DWORD size = sizeof saved_;
    // A missing value is no error here: TearDown then deletes what the test wrote instead of
    // writing the old text back.
    hadValue_ = RegQueryValueExA(key_, "sDecimal", nullptr, nullptr, reinterpret_cast<BYTE*>(saved_), &size) ==
                ERROR_SUCCESS;
    savedSeparator_ = gDecimalSeparator;
  }
  void TearDown() override {
    if (hadValue_) {
      SetValue(saved_);
    } else {
      RegDeleteValueA(key_, "sDecimal");
    }
    RegCloseKey(key_);
    gDecimalSeparator = savedSeparator_;
  }
  void SetValue(const char* value) {
    ASSERT_EQ(RegSetValueExA(key_, "sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(lstrlenA(value) + 1)),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
  char saved_[64] = "";
  bool hadValue_ = false;
  char savedSeparator_ = ',';
};

TEST_F(RegionalSettings, SeparatorFollowsTheRegistry) {
  SetValue(",");
  EXPECT_EQ(ReadDecimalSeparator(), ',');
  EXPECT_EQ(gDecimalSeparator, ',');
  SetValue(".");
  EXPECT_EQ(ReadDecimalSeparator(), '.');
  EXPECT_EQ(gDecimalSeparator, '.');
  SetValue(".,x");  // only the first character counts
  EXPECT_EQ(ReadDecimalSeparator(), '.');
}

TEST_F(RegionalSettings, SeparatorWrittenThroughTheProfile) {
  // The profile call ends up at the same registry value, so the fixture's restore covers this test
  // too.
  ASSERT_TRUE(WriteProfileStringA("Intl", "sDecimal", ","));
  EXPECT_EQ(ReadDecimalSeparator(), ',');
  ASSERT_TRUE(WriteProfileStringA("Intl", "sDecimal", "."));
  EXPECT_EQ(ReadDecimalSeparator(), '.');
  char number[] = "12.5";
  ApplyDecimalSeparator(number);
  EXPECT_STREQ(number, "12.5");
}

TEST_F(RegionalSettings, MissingOrEmptyGivesComma) {
  SetValue("");
  // Starts from a point, so the comma below can't be a leftover of the global.
  gDecimalSeparator = '.';
  EXPECT_EQ(ReadDecimalSeparator(), ',');
  RegDeleteValueA(key_, "sDecimal");
  gDecimalSeparator = '.';
  EXPECT_EQ(ReadDecimalSeparator(), ',');
}
