// The device lists and the device page of the Configuration dialog under Wine: the rig's sound
// cards through waveIn, boards of our simulated driver (copied beside this test), and the
// "Filter channel selection" dialog. The dialog is opened modeless with a host procedure that
// does nothing of its own, so each test drives the page functions through the real controls.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/nidaqmx.h"
#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/monitoring_state.h"
#include "resources/configuration_ids.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "tests/rig/rig_support.h"
#include "tests/support/modal_driver.h"
#include "ui/configuration_devices.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"

namespace {

// Must be the number of the Configuration dialog in this program's resources; otherwise
// CreateDialogParamA returns null and Open() fails its assertion.
constexpr int IDD_CONFIGURATION = 125;

// The process id keeps the files of two test runs at the same time apart. GetTempPathA ends its
// result with a backslash, so the name follows directly.
std::string TempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "device_page_tests_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// Nonzero for WM_INITDIALOG lets Windows set the first focus, and zero for the rest leaves each
// message to the default handling. No notification reaches the page code this way, so the tests
// call its functions themselves after changing a control.
INT_PTR CALLBACK HostProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct SoundCard {
  std::string Name;
  DWORD Version;
};

// Looks at the first ten waveIn devices at most and leaves out a device whose query fails. The
// position in the result is the waveIn id as long as no query failed.
std::vector<SoundCard> RigSoundCards() {
  std::vector<SoundCard> cards;
  const UINT count = waveInGetNumDevs();
  for (UINT id = 0; id < count && id < 10; ++id) {
    WAVEINCAPSA caps;
    if (waveInGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR) cards.push_back({caps.szPname, caps.vDriverVersion});
  }
  return cards;
}

// Each test gets the edited configuration at its defaults, two simulated boards and no dialog yet.
// The usual order is to set gEditConfig and the global switches, call Open(), then ShowSlot(), and
// then compare controls with gEditConfig. The page functions work on globals, so SetUp saves the
// configurations and switches and TearDown puts them back.
class DevicePage : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = new Configuration(gConfig);
    savedEdit_ = new Configuration(gEditConfig);
    // The order matters: TearDown restores these five values by their index.
    savedBlocks_ = {gEnableSoundcards, gEnableDecimation, gNoWaveFormatExtensible, gDeviceUniform, gDioDevice};
    gInstance = GetModuleHandleA(nullptr);
    ApplyConfigurationDefaults(&gEditConfig, 0);
    // With every channel inactive and none marked as a trigger source, a test starts with no
    // channel in use and turns on only those it needs, as the sound card test does with channel
    // index 1.
    std::memset(gEditConfig.Active, 0, sizeof gEditConfig.Active);
    for (ChannelState& s : gChannelStates) s.UsedAsTriggerSource = 0;
    gEnableSoundcards = gEnableDecimation = gNoWaveFormatExtensible = gDeviceUniform = 0;
    gDialogChannel = 0;
    gSelectedDeviceSlot = 0;
    gMonitoring = 0;
    UseBoards(2);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    UnloadNiDaqmxDriver();
    gConfig = *saved_;
    gEditConfig = *savedEdit_;
    delete saved_;
    delete savedEdit_;
    gEnableSoundcards = savedBlocks_[0];
    gEnableDecimation = savedBlocks_[1];
    gNoWaveFormatExtensible = savedBlocks_[2];
    gDeviceUniform = savedBlocks_[3];
    gDioDevice = savedBlocks_[4];
    std::remove(TempPath("sim.ini").c_str());
  }

  // The simulated driver with boards Dev1..Dev<count>, loaded afresh; extra goes into the script.
  void UseBoards(int count, const std::string& extra = "") {
    // The script is written between unloading and loading, so the newly loaded driver starts from
    // the new one. The ofstream is a temporary: it is closed at the end of its statement, and the
    // text is on disk before LoadNiDaqmxDriver runs. A failed assertion here returns from this
    // helper only, but it still marks the test as failed.
    UnloadNiDaqmxDriver();
    const std::string path = TempPath("sim.ini");
    std::ofstream(path) << "[Devices]\ncount=" << count << "\n" << extra;
    _putenv(("TOLVANE_NIDAQ_SIM=" + path).c_str());
    ASSERT_TRUE(LoadNiDaqmxDriver());
  }

  void Open() {
    // A test may open the dialog again to see the lists built from changed boards or switches.
    // HostProc fills nothing at WM_INITDIALOG, so BuildDeviceLists has to be called here.
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr,
                                 HostProc, 0);
    ASSERT_NE(dialog_, nullptr);
    BuildDeviceLists(dialog_);
  }
  // The device page of a slot, as when the user picks it in 1038.
  void ShowSlot(int slot) {
    // CB_SETCURSEL sends the dialog no selection message, so the refill that would follow a user's
    // choice is called by hand.
    SendDlgItemMessageA(dialog_, IDC_CF_SLOT, CB_SETCURSEL, slot, 0);
    FillRateAndFormatLists(dialog_);
  }

  LRESULT Send(int control, UINT message, WPARAM w = 0, LPARAM l = 0) {
    return SendDlgItemMessageA(dialog_, control, message, w, l);
  }
  int Count(int control) { return static_cast<int>(Send(control, CB_GETCOUNT)); }
  int Selected(int control) { return static_cast<int>(Send(control, CB_GETCURSEL)); }
  std::string ItemText(int control, int index) {
    char text[256] = "";
    // An index of -1, which Selected() gives when nothing is chosen, yields an empty text.
    // CB_GETLBTEXT is not told the size of the buffer, so the entries must be shorter than 256
    // characters.
    if (index >= 0) Send(control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::vector<std::string> Texts(int control) {
    std::vector<std::string> texts;
    for (int i = 0; i < Count(control); ++i) texts.push_back(ItemText(control, i));
    return texts;
  }
  std::string SelectedText(int control) { return ItemText(control, Selected(control)); }
  std::vector<uint32_t> Data(int control) {
    std::vector<uint32_t> data;
    for (int i = 0; i < Count(control); ++i) data.push_back(static_cast<uint32_t>(Send(control, CB_GETITEMDATA, i)));
    return data;
  }
  void Choose(int control, const char* text) {
    // Starting at -1 searches the whole list from its top. The match covers the full text but
    // ignores case, and a text that is not listed fails the test instead of clearing the
    // selection.
    const LRESULT index = Send(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_NE(index, CB_ERR) << text;
    Send(control, CB_SETCURSEL, index);
  }
  // The control's own visibility: the modeless dialog itself is never shown.
  bool Visible(int control) { return (GetWindowLongA(GetDlgItem(dialog_, control), GWL_STYLE) & WS_VISIBLE) != 0; }
  bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(dialog_, control)) != 0; }
  bool Checked(int control) { return IsDlgButtonChecked(dialog_, control) == BST_CHECKED; }
  // CheckDlgButton sends no click notification. A test that changes a filter box must call
  // SwitchInputFilter afterwards for the page to follow.
  void Check(int control, bool on) { CheckDlgButton(dialog_, control, on ? BST_CHECKED : BST_UNCHECKED); }

  HWND dialog_ = nullptr;
  // Owned by the fixture from SetUp to TearDown, which copies both back into the globals before
  // deleting them.
  Configuration* saved_ = nullptr;
  Configuration* savedEdit_ = nullptr;
  std::vector<int32_t> savedBlocks_;
};

// Cards come before boards, and with decimation each device is followed by its decimated twin
// under the same number. The item data of a card is its id times 256, that of a board is 4 plus
// 256 times the board number, and each decimated entry has 201. One card therefore gives 0, 201,
// 260, 201, 516, 201.
TEST_F(DevicePage, ListsTheRigSoundCardsAndTheBoards) {
  const std::vector<SoundCard> cards = RigSoundCards();
  ASSERT_FALSE(cards.empty()) << "the rig's sound server gives waveIn devices";
  // One card, two boards and decimation give the list 1, 1, 2, 2, 4, 4; with more cards the
  // boards move down by the cards before them.
  gEnableSoundcards = 1;
  gEnableDecimation = 1;
  Open();
  std::vector<std::string> texts;
  std::vector<uint32_t> data;
  const int n = static_cast<int>(cards.size()) < 3 ? static_cast<int>(cards.size()) : 3;
  // The list holds ten entries at most: with three cards and decimation the boards after
  // the fourth entry pair still fit.
  for (int id = 0; id < n; ++id) {
    char text[256];
    // The high byte is the major and the low byte the minor version, so 0x0105 is shown as "1.5".
    std::snprintf(text, sizeof text, "%d %s %u.%u", id + 1, cards[id].Name.c_str(),
                  static_cast<unsigned>(cards[id].Version >> 8 & 0xFF), static_cast<unsigned>(cards[id].Version & 0xFF));
    texts.push_back(text);
    texts.push_back(std::string(text) + " decimated");
    data.push_back(static_cast<uint32_t>(id) * 256);
    data.push_back(201);
  }
  // The expected texts are built for three cards at most; on a rig with more, the comparison would
  // fail without anything being wrong with the page, so the test is skipped.
  if (static_cast<int>(cards.size()) > n) GTEST_SKIP() << "the rig lists " << cards.size() << " cards";
  texts.push_back(std::to_string(n + 1) + " NI-DAQmx Dev1");
  texts.push_back(std::to_string(n + 1) + " NI-DAQmx Dev1 decimated");
  texts.push_back(std::to_string(n + 3) + " NI-DAQmx Dev2");
  texts.push_back(std::to_string(n + 3) + " NI-DAQmx Dev2 decimated");
  data.insert(data.end(), {4 + 256, 201, 4 + 512, 201});
  EXPECT_EQ(Texts(IDC_CF_DEVICE), texts);
  EXPECT_EQ(Texts(IDC_CF_SLOT), texts);
  EXPECT_EQ(Data(IDC_CF_DEVICE), data);
  EXPECT_EQ(Data(IDC_CF_SLOT), data);
  // The expected count is not the list's length: one card and two boards give 1 + 4 = 5 here,
  // while the list shows 2 + 4 = 6 entries.
  EXPECT_EQ(GetDeviceEntryCount(), n + 4);
  // The number of the last board found: 2 here, 3 with three boards and 0 with none, as the next
  // test shows.
  EXPECT_EQ(gDioDevice, 2);
  EXPECT_EQ(Texts(IDC_CF_DEVICE_CHANNEL), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));

  // The channel rows name the card by its product name.
  gEditConfig.DeviceType[3] = SOUND_CARD;
  gEditConfig.DeviceNumber[3] = 0;
  char row[64];
  FormatChannelDeviceText(3, row, sizeof row);
  // A name of 24 or more characters keeps its last 21 behind "...", so the row never exceeds 24
  // characters. A name of 31 characters loses its first 10; one of 23 is shown whole.
  const std::string name = cards[0].Name.size() >= 24 ? "..." + cards[0].Name.substr(cards[0].Name.size() - 21)
                                                      : cards[0].Name;
  EXPECT_EQ(row, name);
}

TEST_F(DevicePage, WithoutSoundCardsTheFirstBoardIsNumberOne) {
  // A value no listing here would give, so that the 0 expected below proves that BuildDeviceLists
  // wrote it.
  gDioDevice = 5;
  UseBoards(0);
  Open();
  EXPECT_EQ(Count(IDC_CF_DEVICE), 0);
  EXPECT_EQ(gDioDevice, 0) << "no board found";
  UseBoards(3);
  gEditConfig.DeviceType[0] = SOUND_CARD;
  Open();
  EXPECT_EQ(Texts(IDC_CF_SLOT), (std::vector<std::string>{"1 NI-DAQmx Dev1", "2 NI-DAQmx Dev2", "3 NI-DAQmx Dev3"}));
  EXPECT_EQ(gDioDevice, 3);
  // Shown channel 1 was a sound card on slot 0: it is bound to the board there now.
  EXPECT_EQ(gEditConfig.DeviceType[0], NI_DAQMX);
  EXPECT_EQ(gEditConfig.DeviceNumber[0], 1);
  // Channel index 4 is not the shown one, so it remains a sound card although none is listed. Its
  // row then has no name to show and falls back to "-".
  gEditConfig.DeviceType[4] = SOUND_CARD;
  char row[64];
  FormatChannelDeviceText(4, row, sizeof row);
  EXPECT_STREQ(row, "-");
}

// The rig's card through waveIn's format query, at the source's default format and with the
// source loaded again at another rate and width.
TEST_F(DevicePage, ProbesTheRigSoundCard) {
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("status"))) << "no rig feeder (run under scripts/run-wine)";
  gEnableSoundcards = 1;
  UseBoards(0);
  gEditConfig.Active[1] = 1;
  // Device channels count from 0: the only active channel uses index 1 of slot 0, so
  // CountSlotChannels must give 2.
  gEditConfig.DeviceSlot[1] = 0;
  gEditConfig.DeviceChannel[1] = 1;  // the queries ask for two channels
  EXPECT_EQ(CountSlotChannels(0), 2);
  // The rig's sound server takes every rate and width in shared mode; a query record built
  // wrong is refused whatever the source, and then only the slot's own rate would be listed.
  std::vector<std::string> tableRates;
  for (int32_t rate : SOUND_CARD_RATES) tableRates.push_back(std::to_string(rate));
  struct SourceCase {
    const char* Source;
    int32_t Rate;
    uint8_t Format;
    int PlainFirst;
    std::vector<std::string> Rates;
    const char* Bits;
  } cases[] = {
      {"source 48000 2 s16le", 48000, 1, 0, tableRates, "16 bit"},
      {"source 96000 2 s32le", 96000, 2, 0, tableRates, "24 bit"},
      {"source 22050 1 s16le", 22050, 0, 1, tableRates, "8 bit"},
      {"source 22050 1 s16le", 12345, 1, 0, tableRates, "16 bit"},
  };
  cases[3].Rates.push_back("12345");  // a rate outside the table is added at the end
  // Each round loads the source before Open() and ShowSlot(), so that the format queries meet the
  // new source. The rate and format of slot 0 are set anew each time, because the end of a round
  // overwrites them with 192000 and 24 bit.
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + " slot " + std::to_string(c.Rate));
    const std::string reply = SendRigSoundCommand(c.Source, 15000);
    ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
    gNoWaveFormatExtensible = c.PlainFirst;
    gEditConfig.SampleRate[0] = c.Rate;
    gEditConfig.SampleFormat[0] = c.Format;
    Open();
    ShowSlot(0);
    EXPECT_EQ(Texts(IDC_CF_RATE), c.Rates);
    EXPECT_EQ(SelectedText(IDC_CF_RATE), std::to_string(c.Rate));
    EXPECT_EQ(Texts(IDC_CF_FORMAT), (std::vector<std::string>{"8 bit", "16 bit", "24 bit"}));
    EXPECT_EQ(SelectedText(IDC_CF_FORMAT), c.Bits);
    EXPECT_EQ(gEditConfig.SampleFormat[0], c.Format);
    EXPECT_FALSE(Visible(IDC_CF_DIFFERENTIAL));
    // Reading the page back: the width from the chosen text, the rate from the list.
    Choose(IDC_CF_FORMAT, "24 bit");
    Choose(IDC_CF_RATE, "192000");
    ReadInputDeviceControls(dialog_);
    EXPECT_EQ(gEditConfig.SampleFormat[0], 2);
    EXPECT_EQ(gEditConfig.SampleRate[0], 192000);
  }
  // Gives the rig back the source of the first case, so that later tests do not meet the 22050 Hz
  // mono one.
  SendRigSoundCommand("source 48000 2 s16le", 15000);
}

// The derived fields follow from rate, width and channels. At 96000 Hz, 24 bit and two channels a
// block has 24 / 8 * 2 = 6 bytes, and a second has 96000 * 6 = 576000. The extensible form has tag
// 0xFFFE and announces 22 extra bytes; the plain form has tag 1 and announces none.
TEST(ProbeWaveFormat, ExtensibleAndPlainRecords) {
  // {00000001-0000-0010-8000-00AA00389B71}
  const unsigned char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  struct RecordCase {
    ProbeFormat Format;
    WORD Tag;
    WORD BlockAlign;
    DWORD BytesPerSecond;
    WORD ExtraSize;
  } cases[] = {
      {{96000, 24, 2, true}, 0xFFFE, 6, 576000, 22},
      {{44100, 16, 1, false}, 1, 2, 88200, 0},
      {{384000, 8, 8, true}, 0xFFFE, 8, 3072000, 22},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Format.Rate) + " Hz " + std::to_string(c.Format.Bits) + " bit");
    WAVEFORMATEXTENSIBLE record;
    // A nonzero fill shows up any field that BuildProbeWaveFormat leaves unset. The valid bits,
    // channel mask and subformat are checked for the plain record too, so the function must write
    // the whole structure in both forms.
    std::memset(&record, 0x5A, sizeof record);
    BuildProbeWaveFormat(c.Format, &record);
    EXPECT_EQ(record.Format.wFormatTag, c.Tag);
    EXPECT_EQ(record.Format.nChannels, c.Format.Channels);
    EXPECT_EQ(record.Format.nSamplesPerSec, static_cast<DWORD>(c.Format.Rate));
    EXPECT_EQ(record.Format.wBitsPerSample, c.Format.Bits);
    EXPECT_EQ(record.Format.nBlockAlign, c.BlockAlign);
    EXPECT_EQ(record.Format.nAvgBytesPerSec, c.BytesPerSecond);
    EXPECT_EQ(record.Format.cbSize, c.ExtraSize);
    EXPECT_EQ(record.Samples.wValidBitsPerSample, c.Format.Bits);
    EXPECT_EQ(record.dwChannelMask, 0u);
    EXPECT_EQ(std::memcmp(&record.SubFormat, pcm, sizeof pcm), 0);
  }
}

// A placeholder counts from the end of the list: with three boards the second last is index 1,
// which is board number 2. Only the shown channel is resolved and bound to that device, here
// turning from a WAV file into a board channel; a placeholder in another channel must survive the
// listing.
TEST_F(DevicePage, PlaceholderSlotOfTheShownChannel) {
  UseBoards(3);
  gDialogChannel = 2;
  gEditConfig.DeviceSlot[2] = DEVICE_SLOT_SECOND_LAST;
  gEditConfig.DeviceType[2] = WAV_FILE;
  gEditConfig.DeviceChannel[2] = 9;
  gEditConfig.DeviceSlot[5] = DEVICE_SLOT_LAST;  // not shown: stays as it is
  Open();
  EXPECT_EQ(gEditConfig.DeviceSlot[2], 1);
  EXPECT_EQ(gSelectedDeviceSlot, 1);
  EXPECT_EQ(Selected(IDC_CF_DEVICE), 1);
  EXPECT_EQ(Selected(IDC_CF_SLOT), 1);
  EXPECT_EQ(gEditConfig.DeviceType[2], NI_DAQMX);
  EXPECT_EQ(gEditConfig.DeviceNumber[2], 2);
  EXPECT_EQ(Selected(IDC_CF_DEVICE_CHANNEL), 0) << "a device channel above 7 shows entry 0";
  EXPECT_EQ(gEditConfig.DeviceSlot[5], DEVICE_SLOT_LAST);
}

TEST_F(DevicePage, BoardThatVanishesAfterTheListing) {
  // Dev2 answers the first listing (eight channel creations) and no later one.
  UseBoards(2, "[Errors]\nDAQmxCreateAIVoltageChan=-200220 9\n");
  gEditConfig.DeviceSlot[0] = 1;
  // A value to recognise later: the page must list it while the board is there and must not
  // overwrite it once the lists are empty.
  gEditConfig.SampleRate[1] = 500000;
  Open();
  ASSERT_EQ(Count(IDC_CF_DEVICE), 2);
  EXPECT_EQ(gEditConfig.DeviceNumber[0], 2);
  ShowSlot(1);
  EXPECT_EQ(SelectedText(IDC_CF_RATE), "500000");
  // The refill after the board went away: nothing is listed, the page still works on slot 0.
  BuildDeviceLists(dialog_);
  EXPECT_EQ(Count(IDC_CF_DEVICE), 0);
  EXPECT_EQ(gEditConfig.DeviceSlot[0], 0);
  EXPECT_EQ(gDioDevice, 0);
  // The slot list is empty now, so its selection reads as -1. The page must fall back to slot 0
  // instead of using that as an index.
  FillRateAndFormatLists(dialog_);
  EXPECT_EQ(gSelectedDeviceSlot, 0);
  EXPECT_EQ(Count(IDC_CF_RATE), 0);
  EXPECT_EQ(Count(IDC_CF_FORMAT), 0);
  ReadInputDeviceControls(dialog_);  // nothing selected: nothing read, nothing indexed
  EXPECT_EQ(gEditConfig.SampleRate[1], 500000);
}

// Slot 0 is the board itself and slot 1 its decimated twin. The twin offers the board's rate
// divided by 20 down to 2: 250000 / 20 = 12500 is first, 250000 / 3 = 83333 last but one and
// 250000 / 2 = 125000 last. Changing the rate of slot 0 would therefore change the list expected
// for slot 1.
TEST_F(DevicePage, BoardListsAndDecimatedRates) {
  gEnableDecimation = 1;
  gEditConfig.SampleRate[0] = 250000;
  gEditConfig.SampleFormat[0] = 1;
  gEditConfig.Differential[0] = 1;
  gEditConfig.SampleRate[1] = 25000;
  // Stored as a shift but shown as a factor: 3 appears as 1 << 3 = 8. The position in the list
  // equals the shift, so choosing entry 4 below stores 4.
  gEditConfig.DecimationGainShift = 3;
  Open();
  ShowSlot(0);
  EXPECT_EQ(Count(IDC_CF_RATE), BOARD_RATE_COUNT);
  EXPECT_EQ(SelectedText(IDC_CF_RATE), "250000");
  EXPECT_EQ(Texts(IDC_CF_FORMAT), (std::vector<std::string>{"16 bit int", "16 bit offs", "12 bit int",
                                                            "12 bit offs", "24 bit int", "32 bit int"}));
  EXPECT_EQ(Selected(IDC_CF_FORMAT), 1);
  EXPECT_TRUE(Visible(IDC_CF_DIFFERENTIAL));
  EXPECT_TRUE(Checked(IDC_CF_DIFFERENTIAL));
  EXPECT_FALSE(Visible(IDC_CF_DECIMATION_GAIN));
  EXPECT_TRUE(Visible(IDC_CF_BUFFER));

  ShowSlot(1);
  EXPECT_EQ(Texts(IDC_CF_RATE),
            (std::vector<std::string>{"12500", "13157", "13888", "14705", "15625", "16666", "17857", "19230", "20833",
                                      "22727", "25000", "27777", "31250", "35714", "41666", "50000", "62500",
                                      "83333", "125000"}));
  EXPECT_EQ(SelectedText(IDC_CF_RATE), "25000");
  EXPECT_EQ(Texts(IDC_CF_FORMAT), (std::vector<std::string>{"8 bit", "16 bit"}));
  EXPECT_EQ(SelectedText(IDC_CF_FORMAT), "16 bit");
  EXPECT_FALSE(Enabled(IDC_CF_FORMAT));
  EXPECT_FALSE(Visible(IDC_CF_DIFFERENTIAL));
  EXPECT_TRUE(Visible(IDC_CF_DECIMATION_GAIN));
  EXPECT_EQ(SelectedText(IDC_CF_DECIMATION_GAIN), "8");
  char label[32];
  GetDlgItemTextA(dialog_, IDC_CF_DECIMATION_GAIN_LABEL, label, sizeof label);
  EXPECT_STREQ(label, "Gain:");
  for (int control : {IDC_CF_BUFFER_LABEL, IDC_CF_BUFFER, IDC_CF_BUFFER_UNIT, IDC_CF_BUFFER_COUNT_LABEL,
                      IDC_CF_BUFFER_COUNT})
    EXPECT_FALSE(Visible(control)) << control;
  Send(IDC_CF_DECIMATION_GAIN, CB_SETCURSEL, 4);
  // Entry 18 is the last of the 19 divided rates, 125000. The width list is disabled on this page,
  // and reading the page leaves the format at 1.
  Send(IDC_CF_RATE, CB_SETCURSEL, 18);
  ReadInputDeviceControls(dialog_);
  EXPECT_EQ(gEditConfig.DecimationGainShift, 4);
  EXPECT_EQ(gEditConfig.SampleRate[1], 125000);
  EXPECT_EQ(gEditConfig.SampleFormat[1], 1);

  // The board's page again: a rate missing from the list is added and selected.
  gEditConfig.SampleRate[0] = 123456;
  ShowSlot(0);
  EXPECT_EQ(Count(IDC_CF_RATE), BOARD_RATE_COUNT + 1);
  EXPECT_EQ(SelectedText(IDC_CF_RATE), "123456");
  // Slot 1 disabled the list, so showing the board's own page has to enable it again.
  EXPECT_TRUE(Enabled(IDC_CF_FORMAT));
}

TEST_F(DevicePage, BufferRoundTripAndTypedNumbers) {
  // This length is not offered as it stands: the page selects 0.020, and reading the page back
  // stores 0.02. Merely showing and reading a slot can thus change its buffer length, while the
  // count of 16 and the rate survive unchanged.
  gEditConfig.BufferLength[0] = 0.0125f;
  gEditConfig.BufferCount[0] = 16;
  gEditConfig.SampleRate[0] = 200000;
  Open();
  ShowSlot(0);
  EXPECT_EQ(SelectedText(IDC_CF_BUFFER), "0.020");
  EXPECT_EQ(SelectedText(IDC_CF_BUFFER_COUNT), "16");
  ReadInputDeviceControls(dialog_);
  EXPECT_FLOAT_EQ(gEditConfig.BufferLength[0], 0.02f);
  EXPECT_EQ(gEditConfig.BufferCount[0], 16);
  EXPECT_EQ(gEditConfig.SampleRate[0], 200000);

  // The cases build on each other: the first stores 96000, and the next three are refused and must
  // leave that value in place. "44100,0" shows that a decimal comma ends the whole number instead
  // of spoiling it.
  struct Typed {
    const char* Rate;
    int32_t Stored;
  } rates[] = {{"96000", 96000}, {"0", 96000}, {"-5", 96000}, {"fast", 96000}, {"44100,0", 44100}};
  for (const Typed& t : rates) {
    SetDlgItemTextA(dialog_, IDC_CF_RATE, t.Rate);
    ReadInputDeviceControls(dialog_);
    EXPECT_EQ(gEditConfig.SampleRate[0], t.Stored) << t.Rate;
  }
  // A comma is taken as the decimal sign. The refused 0 below must leave 2.5 standing, so the two
  // steps need this order.
  SetDlgItemTextA(dialog_, IDC_CF_HIGH_PASS_CUTOFF, "2,5");
  ReadInputDeviceControls(dialog_);
  EXPECT_FLOAT_EQ(gEditConfig.HighPassCutoff[0], 2.5f);
  SetDlgItemTextA(dialog_, IDC_CF_HIGH_PASS_CUTOFF, "0");
  ReadInputDeviceControls(dialog_);
  EXPECT_FLOAT_EQ(gEditConfig.HighPassCutoff[0], 2.5f) << "a cut-off of 0 is not taken";
}

// The custom filter file and its gain are exempt from the copying. Each slot gets its own file
// name and a gain running 1, 2, 3, 4, 1 and so on, so that a value copied from slot 1 would be
// noticed.
TEST_F(DevicePage, UniformSettingsGoToAllElevenSlots) {
  for (int s = 0; s < SLOT_COUNT; ++s) {
    std::snprintf(gEditConfig.CustomFilterFile[s], 64, "slot%d.flf", s);
    gEditConfig.FirGain[s] = s % 4 + 1;
  }
  gDeviceUniform = 1;
  Open();
  ShowSlot(1);
  Choose(IDC_CF_RATE, "96000");
  ReadInputDeviceControls(dialog_);
  for (int s = 0; s < SLOT_COUNT; ++s) {
    EXPECT_EQ(gEditConfig.SampleRate[s], 96000) << s;
    // Slot 1 is the page that was read: its file and gain come from the controls, so the seeded
    // values are not expected there.
    if (s == 1) continue;
    EXPECT_EQ(gEditConfig.CustomFilterFile[s], "slot" + std::to_string(s) + ".flf");
    EXPECT_EQ(gEditConfig.FirGain[s], s % 4 + 1);
  }
  gDeviceUniform = 0;
  Choose(IDC_CF_RATE, "48000");
  ReadInputDeviceControls(dialog_);
  EXPECT_EQ(gEditConfig.SampleRate[1], 48000);
  EXPECT_EQ(gEditConfig.SampleRate[0], 96000) << "without the uniform setting only the slot";
}

// SwitchInputFilter is told which box has just changed. Turning one filter on clears the flag and
// the box of the other and swaps the visible controls; turning the active one off leaves both at 0
// and hides the shared controls as well. The format is set to 0 because the wider formats do not
// allow filters.
TEST_F(DevicePage, HighPassAndCustomFilterExcludeEachOther) {
  gEditConfig.SampleFormat[0] = 0;
  gEditConfig.HighPass[0] = 0;
  gEditConfig.CustomFilter[0] = 1;
  Open();
  ShowSlot(0);
  EXPECT_TRUE(Visible(IDC_CF_CUSTOM_FILTER_FILE));
  EXPECT_FALSE(Visible(IDC_CF_HIGH_PASS_CUTOFF));
  EXPECT_TRUE(Visible(IDC_CF_FILTER_CHANNELS));
  Check(IDC_CF_HIGH_PASS, true);
  SwitchInputFilter(dialog_, IDC_CF_HIGH_PASS);
  EXPECT_EQ(gEditConfig.HighPass[0], 1);
  EXPECT_EQ(gEditConfig.CustomFilter[0], 0);
  EXPECT_FALSE(Checked(IDC_CF_CUSTOM_FILTER));
  EXPECT_TRUE(Visible(IDC_CF_HIGH_PASS_CUTOFF));
  EXPECT_TRUE(Visible(IDC_CF_TAPS));
  EXPECT_FALSE(Visible(IDC_CF_CUSTOM_FILTER_FILE));
  EXPECT_FALSE(Visible(IDC_CF_FIR_GAIN));
  Check(IDC_CF_CUSTOM_FILTER, true);
  SwitchInputFilter(dialog_, IDC_CF_CUSTOM_FILTER);
  EXPECT_EQ(gEditConfig.HighPass[0], 0);
  EXPECT_EQ(gEditConfig.CustomFilter[0], 1);
  EXPECT_FALSE(Checked(IDC_CF_HIGH_PASS));
  Check(IDC_CF_CUSTOM_FILTER, false);
  SwitchInputFilter(dialog_, IDC_CF_CUSTOM_FILTER);
  EXPECT_EQ(gEditConfig.HighPass[0] + gEditConfig.CustomFilter[0], 0);
  EXPECT_FALSE(Visible(IDC_CF_FILTER_CHANNELS));
  EXPECT_FALSE(Visible(IDC_CF_TAPS));
}

TEST_F(DevicePage, CustomFilterFilesOfBothFolders) {
  char maker[PATH_TEXT_SIZE], program[PATH_TEXT_SIZE];
  GetUserDataFolder(maker, sizeof maker, 1);
  GetProgramFolder(program, sizeof program);
  ASSERT_TRUE(maker[0] && program[0]);
  CreateDirectoryA(maker, nullptr);  // a fresh prefix has none yet
  const std::string files[] = {std::string(maker) + "dp_test_night.flf", std::string(program) + "dp_test_MEMS.flf",
                               std::string(program) + "dp_test_other.txt"};
  for (const std::string& f : files) std::ofstream(f) << "x";
  // The leading dot marks a file of the program folder, and the page must find the stored name in
  // that form. Files of the user data folder are listed first and without a dot; the .txt file
  // must not be listed at all.
  std::snprintf(gEditConfig.CustomFilterFile[0], 64, ".dp_test_MEMS.flf");
  gEditConfig.CustomFilter[0] = 1;
  gEditConfig.SampleFormat[0] = 0;
  Open();
  ShowSlot(0);
  // The real folders may hold other filter files, so only names with the test's own prefix are
  // compared.
  std::vector<std::string> ours;
  for (const std::string& t : Texts(IDC_CF_CUSTOM_FILTER_FILE))
    if (t.find("dp_test_") != std::string::npos) ours.push_back(t);
  EXPECT_EQ(ours, (std::vector<std::string>{"dp_test_night.flf", ".dp_test_MEMS.flf"}));
  EXPECT_EQ(SelectedText(IDC_CF_CUSTOM_FILTER_FILE), ".dp_test_MEMS.flf");
  Choose(IDC_CF_CUSTOM_FILTER_FILE, "dp_test_night.flf");
  ReadInputDeviceControls(dialog_);
  EXPECT_STREQ(gEditConfig.CustomFilterFile[0], "dp_test_night.flf");
  for (const std::string& f : files) std::remove(f.c_str());
}

// Showing a slot is enough to write to gEditConfig: for formats 2, 4 and 5 both filter flags are
// cleared. For 0 and 1 both stay set, giving the sum 2, since it is SwitchInputFilter and not the
// refill that makes the filters exclude each other.
TEST_F(DevicePage, WideSlotsCannotBeFiltered) {
  struct WidthCase {
    uint8_t Format;
    bool Filters;
  } cases[] = {{0, true}, {1, true}, {2, false}, {4, false}, {5, false}};
  Open();
  for (const WidthCase& w : cases) {
    SCOPED_TRACE("format " + std::to_string(w.Format));
    gEditConfig.SampleFormat[1] = w.Format;
    gEditConfig.HighPass[1] = 1;
    gEditConfig.CustomFilter[1] = 1;
    ShowSlot(1);
    EXPECT_EQ(Enabled(IDC_CF_HIGH_PASS), w.Filters);
    EXPECT_EQ(Enabled(IDC_CF_CUSTOM_FILTER), w.Filters);
    EXPECT_EQ(Checked(IDC_CF_HIGH_PASS), w.Filters);
    EXPECT_EQ(gEditConfig.HighPass[1] + gEditConfig.CustomFilter[1], w.Filters ? 2 : 0);
  }
}

// The filter channel dialog is modal: a timer of this thread works it while it runs.

TEST_F(DevicePage, FilterChannelDialogKeepsTheHiddenChannels) {
  // Each bit is one channel, and toggling a box flips its bit. 0xA5F3 ends in 1111 0011; flipping
  // bits 1 and 3 gives 1111 1001, hence 0xA5F9. The boxes of bits 8 to 15 are hidden, yet their
  // bits (0xA5 here) must come through OK unchanged. Cancel stores nothing.
  struct MaskCase {
    int32_t Mask;
    std::vector<int> Toggle;
    int Button;
    int32_t Stored;
  } cases[] = {
      {0xA5F3, {1, 3}, IDOK, 0xA5F9},
      {0x7FFF0F0F, {0, 7}, IDOK, 0x0F8E},  // bits above the sixteen channels are dropped
      {0xFFFF, {0, 1, 2}, IDCANCEL, 0xFFFF},
  };
  Open();
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Mask));
    gEditConfig.FilterChannelMask[1] = c.Mask;
    // Slot 0 holds a mark of its own, so that a dialog writing to the wrong slot is noticed.
    gEditConfig.FilterChannelMask[0] = 0x1234;
    ShowSlot(1);
    std::vector<int> hidden;
    // DialogBoxParamA does not return until the dialog ends, so the driver must exist before that
    // call. Its callback only records what is hidden and clicks the boxes; the results are
    // compared after the dialog has closed. BM_CLICK acts like a user's click, notification
    // included, unlike CheckDlgButton.
    ModalDriver driver("Filter channel selection", c.Button, [&](HWND dialog) {
      for (int i = 0; i < IDC_FC_COUNT; ++i)
        if (!IsWindowVisible(GetDlgItem(dialog, IDC_FC_FIRST + i))) hidden.push_back(i);
      for (int box : c.Toggle) SendMessageA(GetDlgItem(dialog, IDC_FC_FIRST + box), BM_CLICK, 0, 0);
    });
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_FILTER_CHANNELS), dialog_,
                                           FilterChannelSelectionDlgProc, reinterpret_cast<LPARAM>(dialog_));
    // Checked first, because without a dialog that was shown and worked the result, the hidden
    // list and the mask would say nothing.
    ASSERT_TRUE(driver.Shown()) << driver.Trouble();
    ASSERT_EQ(driver.Trouble(), "");
    EXPECT_EQ(result, c.Button);
    EXPECT_EQ(hidden, (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(gEditConfig.FilterChannelMask[1], c.Stored);
    EXPECT_EQ(gEditConfig.FilterChannelMask[0], 0x1234) << "only the slot of the device page";
  }
}

}  // namespace
