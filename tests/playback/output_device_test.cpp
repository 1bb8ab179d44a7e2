// Dialog 140 with the rig's sound cards (two more sinks loaded for the test) and the NI-DAQmx
// simulator: the listed outputs, the rate sign, the wrapper's copy back.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/nidaqmx.h"
#include "playback/playback_windows.h"
#include "resources/playback_dialog_ids.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/engine_devices/device_test_window.h"
#include "tests/rig/rig_support.h"
#include "tests/support/kept_globals.h"
#include "tests/support/modal_driver.h"
#include "tests/support/scripted_dialog.h"

namespace {

// One entry of the device list. Data holds a device number times 256 plus a low byte: sound card 2
// gives 512, NI-DAQmx device 1 gives 4 + 256, and "no output" is 7.
struct Item {
  std::string Text;
  LRESULT Data;
};

// Copies the list out of the combo box, because the control and its texts are gone once the dialog
// closes.
std::vector<Item> Devices(HWND dialog) {
  std::vector<Item> items;
  const int count = static_cast<int>(SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[256] = "";
    SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back({text, SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_GETITEMDATA, i, 0)});
  }
  return items;
}

// The process id keeps test runs at the same time apart. GetTempPathA ends its result with a
// backslash, so the name follows directly.
std::string TempFile(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "output_device_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// Selecting an item or a radio button by message does not notify the parent, so the tests send the
// WM_COMMAND that a user's click would have caused.
void Command(HWND dialog, int id, int code) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class OutputDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Wine lists its default device and the rig's sink; one more sound card is loaded before
    // the first wave call lists them. The marker tells that the load has finished.
    const std::string marker = TempFile("sink_loaded");
    // A marker left by an earlier run would end the wait below before the sink is there.
    std::remove(marker.c_str());
    // The marker is touched only if the load succeeds; otherwise the wait runs out after 15
    // seconds and the count of sound cards in the first test tells of it.
    RunUnixShell("pactl load-module module-null-sink sink_name=tolvane_extra_a && touch '" + UnixPathOf(marker) + "'",
                 10000);
    PumpMessagesUntil([&] { return GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, 15000);
    std::remove(marker.c_str());
  }
  static void TearDownTestSuite() {
    // The module is found by the prefix of its sink name. With -r xargs runs nothing when no such
    // module is loaded.
    RunUnixShell("pactl list short modules | grep tolvane_extra_ | cut -f1 | xargs -r -n1 pactl unload-module", 10000);
  }
  void SetUp() override {
    // The globals go to kept_ before the lines below and the tests change them.
    kept_.Keep(gConfig, gEditConfig, gEnableSoundcards, gWlzhPlayerFlags, gWlzhIgnoreOverlappedError,
               gSelectedDeviceSlot);
    script_ = TempFile("sim.ini");
    UseDevice("[Dev1]\nao=2\n");
    gEnableSoundcards = 1;
    gSelectedDeviceSlot = 10;
  }
  void TearDown() override {
    // The driver is unloaded before the script it was loaded with is deleted.
    UnloadNiDaqmxDriver();
    std::remove(script_.c_str());
  }
  // Replaces the simulated hardware in the middle of a test. The driver is unloaded first, and the
  // temporary stream closes the script at the end of its statement, so the following load meets a
  // complete file and the variable that names it.
  void UseDevice(const std::string& script) {
    UnloadNiDaqmxDriver();
    std::ofstream(script_, std::ios::binary) << script;
    _putenv(("TOLVANE_NIDAQ_SIM=" + script_).c_str());
    ASSERT_TRUE(LoadNiDaqmxDriver());
  }
  // Opens the dialog just to read its list and cancels it, which is why the result must be 0. The
  // argument decides whether the "no output" entry is offered.
  std::vector<Item> ListedItems(int allowNoOutput) {
    std::vector<Item> items;
    EXPECT_EQ(RunScripted(IDD_OUTPUT_DEVICE_SETTINGS, OutputDeviceSettingsDlgProc,
                          [&](HWND dialog) {
                            items = Devices(dialog);
                            Command(dialog, IDCANCEL, BN_CLICKED);
                          },
                          allowNoOutput),
              0);
    return items;
  }
  KeptGlobals kept_;
  std::string script_;
};

TEST_F(OutputDeviceTest, SoundCardsThenNiDaqmxDevicesThenNoOutput) {
  const UINT cards = waveOutGetNumDevs();
  // The names are collected only for the failure message, to show which cards were found when the
  // count is wrong.
  std::string names;
  for (UINT id = 0; id < cards; ++id) {
    WAVEOUTCAPSA caps = {};
    waveOutGetDevCapsA(id, &caps, sizeof caps);
    names += std::string(caps.szPname) + "; ";
  }
  ASSERT_EQ(cards, 3u) << names;  // three sound cards
  gEditConfig.OutType[10] = NI_DAQMX;
  gEditConfig.OutDeviceNumber[10] = 1;
  std::vector<Item> items = ListedItems(0);
  ASSERT_EQ(items.size(), 4u);
  for (UINT id = 0; id < cards; ++id) {
    WAVEOUTCAPSA caps = {};
    ASSERT_EQ(waveOutGetDevCapsA(id, &caps, sizeof caps), MMSYSERR_NOERROR);
    // The text starts with the position counted from 1 and ends with the driver version, high byte
    // first: 0x0501 on the first card gives "1 name 5.1".
    char text[128];
    std::snprintf(text, sizeof text, "%u %s %u.%u", id + 1, caps.szPname, HIBYTE(caps.vDriverVersion),
                  LOBYTE(caps.vDriverVersion));
    EXPECT_EQ(items[id].Text, text);
    EXPECT_EQ(items[id].Data, static_cast<LRESULT>(id * 256));
  }
  // The numbering runs on behind the three sound cards, so the NI-DAQmx device is entry 4 at index
  // 3.
  EXPECT_EQ(items[3].Text, "4 NI-DAQ Dev1");
  EXPECT_EQ(items[3].Data, 4 + 256);

  // Without sound cards only the NI-DAQmx device, and for a file source "no output".
  gEnableSoundcards = 0;
  items = ListedItems(1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Text, "1 NI-DAQ Dev1");
  EXPECT_EQ(items[1].Text, "no output - process as fast as possible");
  EXPECT_EQ(items[1].Data, 7);

  // A device without analog output line 0 is not listed.
  UseDevice("[Dev1]\nao=0\n");
  gEnableSoundcards = 1;
  items = ListedItems(0);
  // The three sound cards remain; neither Dev1 nor "no output" is among them.
  EXPECT_EQ(items.size(), 3u);
}

TEST_F(OutputDeviceTest, SetUpSelectsTheSavedOrTheFirstDevice) {
  // Type and Number are the saved device, Selected is the list index expected for it. The three
  // sound cards take 0 to 2, so Dev1 is at 3. A saved device that is missing also changes the
  // edited settings to sound card 0, and that stays even though the dialog is cancelled.
  const struct Case {
    uint8_t Type, Number;
    uint8_t StoredType, StoredNumber;
    int Selected;
  } cases[] = {
      {NI_DAQMX, 1, NI_DAQMX, 1, 3},
      {SOUND_CARD, 2, SOUND_CARD, 2, 2},
      {NI_DAQMX, 7, SOUND_CARD, 0, 0},    // not present: the first item
      {SOUND_CARD, 9, SOUND_CARD, 0, 0},
  };
  for (const Case& c : cases) {
    gEditConfig.OutType[10] = c.Type;
    gEditConfig.OutDeviceNumber[10] = c.Number;
    // A value that no expected index has, so a script that did not run fails the comparison.
    LRESULT selected = -1;
    RunScripted(IDD_OUTPUT_DEVICE_SETTINGS, OutputDeviceSettingsDlgProc, [&](HWND dialog) {
      selected = SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_GETCURSEL, 0, 0);
      Command(dialog, IDCANCEL, BN_CLICKED);
    });
    EXPECT_EQ(selected, c.Selected) << int(c.Type) << "/" << int(c.Number);
    EXPECT_EQ(gEditConfig.OutType[10], c.StoredType);
    EXPECT_EQ(gEditConfig.OutDeviceNumber[10], c.StoredNumber);
  }
}

TEST_F(OutputDeviceTest, TypedRateKeepsItsValueUnderBothRadios) {
  gEditConfig.OutType[10] = NI_DAQMX;
  gEditConfig.OutDeviceNumber[10] = 1;
  gEditConfig.OutSampleRate[10] = 44100;
  std::vector<int32_t> stored;
  std::string formats;
  RunScripted(IDD_OUTPUT_DEVICE_SETTINGS, OutputDeviceSettingsDlgProc, [&](HWND dialog) {
    // A positive stored rate opens the dialog with the "other rate" radio chosen.
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OD_OTHER_RATE), BST_CHECKED);
    SetDlgItemTextA(dialog, IDC_OD_RATE, "10");
    Command(dialog, IDC_OD_RATE, CBN_EDITCHANGE);
    // The edited settings are read while the dialog is still open: they follow the controls at
    // once and do not wait for OK.
    stored.push_back(gEditConfig.OutSampleRate[10]);
    CheckRadioButton(dialog, IDC_OD_HEADER_RATE, IDC_OD_OTHER_RATE, IDC_OD_HEADER_RATE);
    Command(dialog, IDC_OD_HEADER_RATE, BN_CLICKED);
    // The header radio keeps the typed rate with a minus sign: 10 becomes -10, and going back to
    // the other radio makes it 10 again.
    stored.push_back(gEditConfig.OutSampleRate[10]);
    CheckRadioButton(dialog, IDC_OD_HEADER_RATE, IDC_OD_OTHER_RATE, IDC_OD_OTHER_RATE);
    Command(dialog, IDC_OD_OTHER_RATE, BN_CLICKED);
    stored.push_back(gEditConfig.OutSampleRate[10]);
    // The NI-DAQmx code formats, the second chosen.
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_OD_FORMAT, CB_GETCOUNT, 0, 0), 4);
    SendDlgItemMessageA(dialog, IDC_OD_FORMAT, CB_SETCURSEL, 1, 0);
    Command(dialog, IDC_OD_FORMAT, CBN_SELCHANGE);
    Command(dialog, IDOK, BN_CLICKED);
  });
  EXPECT_EQ(stored, (std::vector<int32_t>{10, -10, 10}));
  EXPECT_EQ(gEditConfig.OutFormat[10], 1);
}

TEST_F(OutputDeviceTest, OkCopiesOnlyTheOutputFieldsAndCancelNothing) {
  HWND owner = CreateDeviceTestWindow();
  gConfig.OutType[10] = SOUND_CARD;
  gConfig.OutDeviceNumber[10] = 0;
  // A marker value in a field that has nothing to do with outputs; the second half checks that the
  // dialog does not write it back.
  gConfig.FileNumber[0] = 17;
  gWlzhPlayerFlags = 16 + 4;
  {
    // The dialog call below blocks until the dialog ends, so the driver has to exist before it.
    // The inner blocks end the first driver before the second one starts.
    ModalDriver driver("Output Device Settings for Playback", IDCANCEL, [](HWND dialog) {
      // Index 3 is Dev1, behind the three sound cards.
      SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_SETCURSEL, 3, 0);
      Command(dialog, IDC_OD_DEVICE, CBN_SELCHANGE);
    });
    EXPECT_EQ(ShowPlaybackOutputDeviceDialog(owner), 0);
    EXPECT_TRUE(driver.Trouble().empty()) << driver.Trouble();
  }
  EXPECT_EQ(gConfig.OutType[10], SOUND_CARD);
  {
    // A recording closes while the dialog is open and moves its channel's file number on.
    ModalDriver driver("Output Device Settings for Playback", IDOK, [](HWND dialog) {
      // The wrapper must copy just the output fields back. Copying the whole edited configuration
      // would turn this 18 into the 17 it held when the dialog opened.
      gConfig.FileNumber[0] = 18;
      SendDlgItemMessageA(dialog, IDC_OD_DEVICE, CB_SETCURSEL, 3, 0);
      Command(dialog, IDC_OD_DEVICE, CBN_SELCHANGE);
    });
    EXPECT_EQ(ShowPlaybackOutputDeviceDialog(owner), 1);
    EXPECT_TRUE(driver.Trouble().empty()) << driver.Trouble();
  }
  EXPECT_EQ(gConfig.FileNumber[0], 18);
  EXPECT_EQ(gConfig.OutType[10], NI_DAQMX);
  EXPECT_EQ(gConfig.OutDeviceNumber[10], 1);
  // The hidden player options come back as they were.
  EXPECT_EQ(gWlzhPlayerFlags, 16 + 4);
}

}  // namespace
