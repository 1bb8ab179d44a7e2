/*
 * Checks two helpers that work on real windows: one marks the chosen date format in a menu, the
 * other reads a time field from an edit control. The fixture adds saving and restoring the global
 * gDateFormat to the window of its base class.
 */
#include "common/time_controls.h"

#include "common/time_stamps.h"
#include "settings/settings_blocks.h"
#include "tests/text/list_view_fixture.h"

class TimeControls : public ListViewWindowTest {
 protected:
  void SetUp() override {
    ListViewWindowTest::SetUp();
    savedFormat_ = gDateFormat;
  }
  void TearDown() override {
    gDateFormat = savedFormat_;
    ListViewWindowTest::TearDown();
  }
  uint8_t savedFormat_ = 0;
};

TEST_F(TimeControls, CheckDateFormatMenuItemChecksOnlyTheChosenFormat) {
  // The position in this array is the format number; the command ids themselves have gaps.
  const UINT commands[] = {231, 232, 233, 259, 270, 271};
  HMENU bar = CreateMenu();
  HMENU formats = CreatePopupMenu();
  // The items start out checked, so the helper must also clear the marks of the others. Format 6
  // has no item and leaves none checked.
  for (UINT id : commands) AppendMenuA(formats, MF_STRING | MF_CHECKED, id, "format");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(formats), "Options");
  // From here the window owns the menu, and DestroyWindow frees both.
  ASSERT_TRUE(SetMenu(window_, bar));
  for (int format = 0; format <= 6; ++format) {
    gDateFormat = static_cast<uint8_t>(format);
    CheckDateFormatMenuItem(window_, gDateFormat);
    for (int i = 0; i < 6; ++i) {
      const bool checked = GetMenuState(bar, commands[i], MF_BYCOMMAND) & MF_CHECKED;
      EXPECT_EQ(checked, i == format) << "format " << format << " item " << commands[i];
    }
  }
}

TEST_F(TimeControls, ReadTimeEditValue) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, window_, nullptr, GetModuleHandleA(nullptr), nullptr);
  const struct {
    const char* text;
    int kind;
    int value;
  } cases[] = {
      {"08", TIME_FIELD_HOUR, 8}, {"24", TIME_FIELD_HOUR, 0}, {"32", TIME_FIELD_DAY, 1},
      {"59", TIME_FIELD_SECOND, 59}, {"", TIME_FIELD_MINUTE, 0}, {"-7", TIME_FIELD_DAY, 0},
  };
  for (const auto& c : cases) {
    SetWindowTextA(edit, c.text);
    EXPECT_EQ(ReadTimeEditValue(edit, c.kind), c.value) << c.text;
  }
}
