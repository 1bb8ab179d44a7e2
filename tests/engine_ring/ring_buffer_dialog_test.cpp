// Dialog 185 run modeless on this thread and driven through its controls, and opened modally by
// menu command 246.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "ui/commands.h"
#include "ui/ring_buffer_dialog.h"
#include "ui/startup.h"
#include "tests/support/modal_driver.h"

namespace {

// The buffer starts empty, so a control without text compares equal to "".
std::string ControlText(HWND dialog, int control) {
  char text[256] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}

// Keeps at most one dialog open and puts the changed globals back after each test. The dialog is
// modeless and lives on the test's thread, so SendMessageA runs its procedure to the end before
// returning and results can be checked at once.
class RingBufferDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = new Configuration(gConfig);
    savedFlags_ = gRingFlags;
    savedSize_ = gRingBufferSize;
    std::memset(gConfig.Active, 0, sizeof gConfig.Active);
    gConfig.Active[0] = 1;
    gConfig.DeviceSlot[0] = 2;
    // The rate is stored under the device slot, not the channel: channel 0 points to slot 2, whose
    // rate gives the duration.
    gConfig.SampleRate[2] = 250000;
    gRingFlags = 2;
    gRingBufferSize = 4 << 20;
  }
  void TearDown() override {
    // The dialog goes before the globals are restored, because DestroyWindow still sends messages
    // to its procedure.
    if (dialog_) DestroyWindow(dialog_);
    gConfig = *savedConfig_;
    delete savedConfig_;
    gRingFlags = savedFlags_;
    gRingBufferSize = savedSize_;
  }
  // Globals must be set before this call, as the dialog fills its controls from them while it is
  // being created. A dialog left by an earlier call is destroyed first, which lets a loop open one
  // per case.
  HWND Open() {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_RING_BUFFER), nullptr,
                                 RingBufferDlgProc, 0);
    EXPECT_NE(dialog_, nullptr);
    return dialog_;
  }
  HWND Combo() { return GetDlgItem(dialog_, IDC_RING_SIZE); }
  // Chooses a list entry as the user does: the selection, then the combo's notification.
  void Choose(int index) {
    // CB_SETCURSEL doesn't notify the parent by itself, so the CBN_SELCHANGE has to be sent
    // separately or the duration would stay as it was.
    SendMessageA(Combo(), CB_SETCURSEL, index, 0);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDC_RING_SIZE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Combo()));
  }
  void Press(int control) {
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  bool Ticked(int control) { return IsDlgButtonChecked(dialog_, control) == BST_CHECKED; }

  HWND dialog_ = nullptr;

 private:
  Configuration* savedConfig_ = nullptr;
  int32_t savedFlags_ = 0;
  int32_t savedSize_ = 0;
};

TEST_F(RingBufferDialogTest, ListsElevenSizesAndSelectsTheStoredOne) {
  Open();
  ASSERT_EQ(SendMessageA(Combo(), CB_GETCOUNT, 0, 0), 11);
  const char* sizes[] = {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024"};
  for (int i = 0; i < 11; ++i) {
    char text[16] = "";
    SendMessageA(Combo(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, sizes[i]) << i;
  }
  // Entry i stands for 2^i times 2^20 samples, so 4 << 20 selects entry 2. A stored value that
  // matches no entry, such as 3 << 20, 1000 or -1, falls back to entry 0.
  const struct Case {
    int32_t stored;
    int selected;
  } cases[] = {{4 << 20, 2}, {1024 << 20, 10}, {1 << 20, 0}, {0, 0}, {1000, 0}, {3 << 20, 0}, {-1, 0}};
  for (const Case& c : cases) {
    gRingBufferSize = c.stored;
    Open();
    EXPECT_EQ(SendMessageA(Combo(), CB_GETCURSEL, 0, 0), c.selected) << c.stored;
  }
}

TEST_F(RingBufferDialogTest, CheckBoxesShowTheFlagBits) {
  // Bit 0 is the enable box and bit 1 the marker box; the four rows cover each combination.
  const struct Case {
    int32_t flags;
    bool enabled;
    bool marked;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const Case& c : cases) {
    gRingFlags = c.flags;
    Open();
    EXPECT_EQ(Ticked(IDC_RING_ENABLE), c.enabled) << c.flags;
    EXPECT_EQ(Ticked(IDC_RING_MARK_OLDEST), c.marked) << c.flags;
  }
}

// The duration is the chosen samples per channel at channel 1's configured rate. The ring of
// each device holds that many frames whatever its channel count; dividing also by the number
// of active channels would show only a fraction of what the ring holds.
TEST_F(RingBufferDialogTest, DurationFollowsTheChosenSize) {
  Open();
  EXPECT_EQ(ControlText(dialog_, IDC_RING_DURATION), "00:00:16.777");  // 4 x 2^20 / 250 kHz
  const struct Case {
    int index;
    int active;
    int32_t rate;
    const char* duration;
  } cases[] = {
      {0, 1, 250000, "00:00:04.194"},
      {10, 1, 250000, "01:11:34.967"},
      {10, 8, 250000, "01:11:34.967"},
      {3, 2, 48000, "00:02:54.763"},
      {6, 1, 384000, "00:02:54.763"},
      {0, 1, 0, ""},  // no rate: nothing to show
  };
  // One dialog serves all rows: rate and active channels change beneath it, and Choose makes it
  // compute afresh. Entry 3 at 48 kHz is 8388608 / 48000 = 174.7627 s, shown rounded as 2 minutes
  // 54.763.
  for (const Case& c : cases) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gConfig.Active[ch] = ch < c.active;
    gConfig.SampleRate[2] = c.rate;
    Choose(c.index);
    EXPECT_EQ(ControlText(dialog_, IDC_RING_DURATION), c.duration) << c.index << " " << c.rate;
  }
}

TEST_F(RingBufferDialogTest, OkStoresTheBoxesAndTheSizeCancelNothing) {
  const struct Case {
    bool enable;
    bool mark;
    int index;
    int button;
    int32_t flags;
    int32_t size;
  } cases[] = {
      {true, false, 5, IDOK, 1, 32 << 20},
      {true, true, 10, IDOK, 3, 1024 << 20},
      {false, true, 0, IDOK, 2, 1 << 20},
      {false, false, 1, IDOK, 0, 2 << 20},
      {true, true, 8, IDCANCEL, 6, 7},
  };
  for (const Case& c : cases) {
    // Flags 6 and size 7 are values that no OK row expects, so a missing store would show. Bit 2
    // of the 6 is gone after OK: the flags are written whole from the two boxes, not merged into
    // the old value.
    gRingFlags = 6;
    gRingBufferSize = 7;
    Open();
    CheckDlgButton(dialog_, IDC_RING_ENABLE, c.enable ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog_, IDC_RING_MARK_OLDEST, c.mark ? BST_CHECKED : BST_UNCHECKED);
    Choose(c.index);
    Press(c.button);
    EXPECT_EQ(gRingFlags, c.flags) << c.index;
    EXPECT_EQ(gRingBufferSize, c.size) << c.index;
  }
}

// What the modal dialog of the menu command saw.
struct Seen {
  int count = 0;
  // Neither starting value can pass the checks below, so a callback that didn't run is noticed.
  int selected = -1;
};

TEST_F(RingBufferDialogTest, MenuCommandOpensTheDialog) {
  gInstance = GetModuleHandleA(nullptr);
  for (int button : {IDCANCEL, IDOK}) {
    gRingFlags = 2;
    gRingBufferSize = 4 << 20;
    Seen seen;
    // The driver must exist before the command is sent, because the command returns only after the
    // modal dialog has closed. The callback works on the open dialog, and the given button ends
    // it.
    ModalDriver driver("Ring Buffer Settings", button, [&seen](HWND dialog) {
      HWND combo = GetDlgItem(dialog, IDC_RING_SIZE);
      seen.count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
      seen.selected = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
      CheckDlgButton(dialog, IDC_RING_ENABLE, BST_CHECKED);
      // No CBN_SELCHANGE follows here, so OK has to read the selection from the combo itself to
      // store 16 << 20.
      SendMessageA(combo, CB_SETCURSEL, 4, 0);
    });
    EXPECT_TRUE(HandleSettingsCommand(IDM_RING_BUFFER_SETTINGS, nullptr));
    ASSERT_TRUE(driver.Shown()) << button << driver.Trouble();
    ASSERT_EQ(driver.Trouble(), "") << button;
    EXPECT_EQ(seen.count, 11);
    EXPECT_EQ(seen.selected, 2);
    // OK adds the ticked enable bit to the marker bit already shown, 2 + 1 = 3; Cancel leaves both
    // globals alone.
    EXPECT_EQ(gRingFlags, button == IDOK ? 3 : 2) << button;
    EXPECT_EQ(gRingBufferSize, button == IDOK ? 16 << 20 : 4 << 20) << button;
  }
}

}  // namespace
