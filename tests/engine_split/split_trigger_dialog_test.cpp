// Dialog 1901 run modeless on this thread and driven through its controls.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ui/split_trigger_dialog.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "ui/joystick.h"

namespace {

// Runs the dialog as a modeless window and checks it against the global settings it reads and
// writes. The fixture saves those globals, sets known values and puts the originals back after
// each test. A test sets the globals first and then opens the dialog, because the controls are
// filled while the window is being created. It then edits controls and presses a button by sending
// messages, which reach the dialog procedure directly on this thread, so no message loop is
// needed.
std::string ComboText(HWND combo, int index) {
  // CB_GETLBTEXT takes no buffer size, so this must hold the longest entry. For an index outside
  // the list nothing is copied and the result stays empty.
  char text[2100] = "";
  SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

class SplitTriggerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = new Configuration(gConfig);
    savedSizes_ = gMaxFileSize;
    savedSource_ = gSplitTrigger;
    savedJoystick_ = gJoystickPresent;
    std::strcpy(gConfig.Name[0], "left");
    // Channel names are 0-based and source codes 1-based: Name[7] is listed at position 8 as
    // "level of roof".
    std::strcpy(gConfig.Name[7], "roof");
    gMaxFileSize.minutes = 2.5f;
    gSplitTrigger = 20;
    gJoystickPresent = 0;
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    gConfig = *savedConfig_;
    delete savedConfig_;
    gMaxFileSize = savedSizes_;
    gSplitTrigger = savedSource_;
    gJoystickPresent = savedJoystick_;
  }
  HWND Open() {
    // Lets a test open the dialog repeatedly, each time filled from the current globals.
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SPLIT_TRIGGER),
                                 nullptr, SplitTriggerDlgProc, 0);
    EXPECT_NE(dialog_, nullptr);
    return dialog_;
  }
  HWND Combo() { return GetDlgItem(dialog_, IDC_SPLIT_TRIGGER_SOURCE); }
  std::string MinutesText() {
    char text[64] = "";
    GetDlgItemTextA(dialog_, IDC_SPLIT_MAX_MINUTES, text, sizeof text);
    return text;
  }
  void Press(int control) {
    // Built like a real button click: control id in the low word, notification code in the high
    // word, button handle in lParam.
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }

  HWND dialog_ = nullptr;

 private:
  Configuration* savedConfig_ = nullptr;
  // The whole struct is kept, so a change to channelMinutes is undone too.
  MaxFileSizeSettings savedSizes_{};
  int32_t savedSource_ = 0;
  uint8_t savedJoystick_ = 0;
};

TEST_F(SplitTriggerDialogTest, FillsFromTheSettingsWithSourceCodesAsListPositions) {
  Open();
  EXPECT_EQ(MinutesText(), "2.5");
  HWND combo = Combo();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 20);
  // Position 0 is "disabled", so the count is one more than the last code.
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), TRIGGER_WAV_PLAYBACK + 1);
  struct Row {
    int index;
    const char* text;
  } rows[] = {
      {0, "disabled"},          {1, "level of left"},
      {8, "level of roof"},     {9, "any channel (OR)"},
      {10, "any key"},          {18, "key 8"},
      {20, "button2"},          {26, "interval timer"},
      {34, "time program 8"},   {35, "DIO bit 0"},
      {43, "reserved"},         {56, "call class other than \"?\""},
      {57, ".wav file playback"},
  };
  for (const Row& row : rows) EXPECT_EQ(ComboText(combo, row.index), row.text) << row.index;
}

TEST_F(SplitTriggerDialogTest, JoystickSourcesAreListedOnlyWithAJoystick) {
  struct Case {
    uint8_t joystick;
    int32_t stored;
    int count;
    // Stored codes outside the current list, negative ones included, select position 0.
    int selected;
  } cases[] = {
      {0, TRIGGER_WAV_PLAYBACK, TRIGGER_WAV_PLAYBACK + 1, TRIGGER_WAV_PLAYBACK},
      {0, TRIGGER_JOYSTICK_BUTTON_FIRST, TRIGGER_WAV_PLAYBACK + 1, 0},
      {1, TRIGGER_JOYSTICK_BUTTON_FIRST, TRIGGER_JOYSTICK_EAST + 1, TRIGGER_JOYSTICK_BUTTON_FIRST},
      {1, TRIGGER_JOYSTICK_EAST, TRIGGER_JOYSTICK_EAST + 1, TRIGGER_JOYSTICK_EAST},
      {1, TRIGGER_SOURCE_COUNT, TRIGGER_JOYSTICK_EAST + 1, 0},
      {0, -3, TRIGGER_WAV_PLAYBACK + 1, 0},
  };
  for (const Case& c : cases) {
    gJoystickPresent = c.joystick;
    gSplitTrigger = c.stored;
    Open();
    EXPECT_EQ(SendMessageA(Combo(), CB_GETCOUNT, 0, 0), c.count) << c.stored;
    EXPECT_EQ(SendMessageA(Combo(), CB_GETCURSEL, 0, 0), c.selected) << c.stored;
    // Showing a source as off changes nothing until OK.
    EXPECT_EQ(gSplitTrigger, c.stored);
  }
  gJoystickPresent = 1;
  Open();
  EXPECT_EQ(ComboText(Combo(), TRIGGER_JOYSTICK_BUTTON_FIRST), "joystick b1 | b5");
  EXPECT_EQ(ComboText(Combo(), TRIGGER_JOYSTICK_EAST), "joystick east");
}

TEST_F(SplitTriggerDialogTest, OkStoresTheEditedValues) {
  struct Case {
    const char* typed;
    float minutes;
  } cases[] = {{"12", 12.0f}, {"0,5", 0.5f}, {"1.25", 1.25f}, {"abc", 2.5f}};
  for (const Case& c : cases) {
    // Reset each round, since the previous OK stored its own values; "abc" expects 2.5 because
    // unreadable text keeps the old minutes.
    gMaxFileSize.minutes = 2.5f;
    gSplitTrigger = 20;
    Open();
    SetDlgItemTextA(dialog_, IDC_SPLIT_MAX_MINUTES, c.typed);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog has to pick up the selection without that
    // notification.
    SendMessageA(Combo(), CB_SETCURSEL, TRIGGER_DIO_FIRST, 0);
    Press(IDOK);
    EXPECT_FLOAT_EQ(gMaxFileSize.minutes, c.minutes) << c.typed;
    EXPECT_EQ(gSplitTrigger, TRIGGER_DIO_FIRST) << c.typed;
  }
  // "disabled" stores 0.
  Open();
  // The loop left a nonzero source, so storing 0 is a visible change.
  SendMessageA(Combo(), CB_SETCURSEL, 0, 0);
  Press(IDOK);
  EXPECT_EQ(gSplitTrigger, 0);
}

TEST_F(SplitTriggerDialogTest, CancelLeavesTheSettings) {
  float channelMinutes = gMaxFileSize.channelMinutes[3] = 7.0f;
  Open();
  SetDlgItemTextA(dialog_, IDC_SPLIT_MAX_MINUTES, "99");
  SendMessageA(Combo(), CB_SETCURSEL, 3, 0);
  Press(IDCANCEL);
  EXPECT_FLOAT_EQ(gMaxFileSize.minutes, 2.5f);
  EXPECT_EQ(gSplitTrigger, 20);
  EXPECT_FLOAT_EQ(gMaxFileSize.channelMinutes[3], channelMinutes);
}

TEST_F(SplitTriggerDialogTest, MinutesEditTakesFourCharacters) {
  Open();
  // Just enough for "1.25". The limit applies to typing, not to text set by SetDlgItemTextA.
  EXPECT_EQ(SendDlgItemMessageA(dialog_, IDC_SPLIT_MAX_MINUTES, EM_GETLIMITTEXT, 0, 0), 4);
}

}  // namespace
