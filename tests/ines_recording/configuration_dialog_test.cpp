// The Configuration dialog of the built tolvane_ines worked from outside as a user works it:
// opened by its menu command, list entries picked, values typed key by key, buttons pressed,
// a refused value answered; what it saved read from the configuration file the exit writes.
// And a run on a machine without sound cards: the board and the WAV entry are the whole device
// list, and the board records.
#include <algorithm>
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ines_recording/board_run.h"
#include "tools/probe/probe_lib.h"

namespace {

using namespace ines_board;

constexpr char kCaption[] = "Configuration";
constexpr DWORD kAnswerMs = 10000;

// The value of a key in the file's [Configuration] section.
std::string SavedValue(const std::string& key) {
  char value[512] = "";
  GetPrivateProfileStringA("Configuration", key.c_str(), "<missing>", value, sizeof value,
                           (ines_program::AppDataMakerFolder() + "TOLVANE.INI").c_str());
  return value;
}

class InesConfigurationDialogTest : public BoardRunTest {
 protected:
  void TearDown() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, kNoCardKey);
    BoardRunTest::TearDown();
  }

  // The menu command, as the menu sends it; the dialog once it is shown.
  HWND OpenConfiguration() {
    Command(IDM_CONFIGURATION);
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = ines_program::FindProcessWindow(program_.dwProcessId, ines_program::kDialogClass,
                                                                     kCaption)) != nullptr; },
            kStartMs);
    return dialog;
  }
  static LRESULT Send(HWND window, UINT message, WPARAM w, LPARAM l) {
    LRESULT result = 0;
    EXPECT_TRUE(SendWindowMessage(window, message, w, l, kAnswerMs, &result));
    return result;
  }
  // A list entry picked: the selection moves and the dialog hears of it.
  static void Choose(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    Send(list, CB_SETCURSEL, index, 0);
    Send(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  static void PickRow(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, IDC_CFG_CHANNELS);
    Send(list, LB_SETCURSEL, row, 0);
    Send(dialog, WM_COMMAND, MAKEWPARAM(IDC_CFG_CHANNELS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  // The field's text selected and typed over, one character message a key.
  static void Type(HWND dialog, int id, const std::string& text) {
    HWND edit = GetDlgItem(dialog, id);
    Send(edit, EM_SETSEL, 0, -1);
    for (unsigned char c : text) Send(edit, WM_CHAR, c, 1);
  }
  static std::vector<std::string> Entries(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> entries;
    const LRESULT count = Send(list, CB_GETCOUNT, 0, 0);
    // Asked for in UTF-16: an ANSI request across processes comes back unconverted.
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t wide[256] = L"";
      DWORD_PTR answer = 0;
      if (Send(list, CB_GETLBTEXTLEN, i, 0) < 256)
        SendMessageTimeoutW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide), SMTO_NORMAL, kAnswerMs, &answer);
      char text[512] = "";
      WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      entries.push_back(text);
    }
    return entries;
  }
  bool Gone(HWND dialog) const {
    return WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, kStartMs);
  }

  // The device list's entries as the test's own process sees this prefix's sound cards.
  static std::vector<std::string> ExpectedDevices() {
    std::vector<std::string> expected;
    const UINT cards = std::min<UINT>(waveInGetNumDevs(), 10);
    for (UINT d = 0; d < cards; ++d) {
      WAVEINCAPSA caps{};
      waveInGetDevCapsA(d, &caps, sizeof caps);
      char text[128];
      std::snprintf(text, sizeof text, "%u %s %u.%u", d, caps.szPname, (caps.vDriverVersion >> 8) & 0xFF,
                    caps.vDriverVersion & 0xFF);
      expected.push_back(text);
    }
    expected.push_back(std::to_string(cards) + " ines DAQ DAQ516");
    expected.push_back("WAV File");
    return expected;
  }

  // Wine may number the same cards in another order in another process (its device list in
  // the prefix's registry is written by the first process that asks). The program's list is
  // taken as the expected one when each card entry carries its own number, the cards are the
  // same set and the board and file entries follow; otherwise it is returned as it is.
  static std::vector<std::string> InAnyCardOrder(const std::vector<std::string>& entries) {
    const std::vector<std::string> expected = ExpectedDevices();
    if (entries.size() != expected.size()) return entries;
    const size_t cards = expected.size() - 2;
    std::vector<std::string> theirs, ours;
    for (size_t i = 0; i < cards; ++i) {
      const std::string number = std::to_string(i) + " ";
      if (entries[i].compare(0, number.size(), number)) return entries;
      theirs.push_back(entries[i].substr(number.size()));
      ours.push_back(expected[i].substr(number.size()));
    }
    std::sort(theirs.begin(), theirs.end());
    std::sort(ours.begin(), ours.end());
    if (theirs != ours || !std::equal(expected.begin() + cards, expected.end(), entries.begin() + cards))
      return entries;
    return expected;
  }

  // Wine loads no sound driver for a program of this file name.
  static constexpr char kNoCardName[] = "tolvane_ines_nocard.exe";
  static constexpr char kNoCardKey[] = "Software\\Wine\\AppDefaults\\tolvane_ines_nocard.exe";
  static void DisableSoundDriversFor() {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kNoCardKey) + "\\DllOverrides").c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const char* driver : {"winepulse.drv", "winealsa.drv", "wineoss.drv"})
      RegSetValueExA(key, driver, 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(key);
  }
};

TEST_F(InesConfigurationDialogTest, PickedAndTypedValuesAreSavedAndABadOneIsRefusedByName) {
  WriteBoard(kBoardHead);
  WriteConfiguration(BoardChannel(0, "bats", 0));
  ASSERT_NO_FATAL_FAILURE(Start(true, "bats", false));
  const UINT cards = std::min<UINT>(waveInGetNumDevs(), 10);
  ASSERT_GE(cards, 1u) << "the rig offers sound cards";

  HWND dialog = OpenConfiguration();
  ASSERT_TRUE(dialog) << "no Configuration dialog";
  EXPECT_EQ(InAnyCardOrder(Entries(dialog, IDC_CFG_DEVICE)), ExpectedDevices());
  // Channel 2: on, on the board, named, its level, a pre-trigger over the limit, a hold time
  // below zero; the board's range 2.5 V.
  PickRow(dialog, 1);
  Send(GetDlgItem(dialog, IDC_CFG_ACTIVE), BM_CLICK, 0, 0);
  Choose(dialog, IDC_CFG_DEVICE, static_cast<int>(cards));
  Type(dialog, IDC_CFG_NAME, "Grand Caf\xE9");
  Type(dialog, IDC_CFG_LEVEL, "25");
  Type(dialog, IDC_CFG_PRETRIGGER, "75");
  Type(dialog, IDC_CFG_HOLD, "-1");
  Choose(dialog, IDC_CFG_GAIN, 12);
  ASSERT_TRUE(ClickDialogControl(dialog, IDOK));
  const std::string refused = TakeMessageBox(kStartMs);
  EXPECT_NE(refused.find("\"Hold time:\""), std::string::npos) << refused;
  ASSERT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
  Type(dialog, IDC_CFG_HOLD, "0.5");
  ASSERT_TRUE(ClickDialogControl(dialog, IDOK));
  ASSERT_TRUE(Gone(dialog));
  EXPECT_EQ(TakeMessageBox(500), "");

  PostMessageA(window_, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(program_.hProcess, kStartMs), WAIT_OBJECT_0);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(program_.hProcess, &code);
  EXPECT_EQ(code, 0u);
  const struct {
    const char* Key;
    std::string Value;
  } saved[] = {
      {"active1", "1"},           {"id1", std::to_string(cards)}, {"typech1", "2"},
      {"name1", "Grand Caf\xE9"}, {"fpegel1", "25.000000"},       {"pretrigger1", "60.000000"},
      {"fhold1", "0.500000"},     {"gain1", "2500"},              {"name0", "bats"},
      {"active0", "1"},
  };
  for (const auto& s : saved) EXPECT_EQ(SavedValue(s.Key), s.Value) << s.Key;
}

TEST_F(InesConfigurationDialogTest, WithoutSoundCardsTheBoardAndTheFileEntryAreTheDevicesAndTheBoardRecords) {
  DisableSoundDriversFor();
  WriteBoard(std::string(kBoardHead) + "[Input1]\n" + Burst(MidBlockSeconds(12), 0.05, 40000, 4));
  WriteConfiguration(BoardChannels(0, "bats", 0, 1, "quiet", 1));
  ASSERT_NO_FATAL_FAILURE(Start(true, "bats", true, kNoCardName));

  HWND dialog = OpenConfiguration();
  ASSERT_TRUE(dialog) << "no Configuration dialog";
  EXPECT_EQ(Entries(dialog, IDC_CFG_DEVICE), (std::vector<std::string>{"0 ines DAQ DAQ516", "WAV File"}));
  ASSERT_TRUE(ClickDialogControl(dialog, IDCANCEL));
  ASSERT_TRUE(Gone(dialog));
  ASSERT_TRUE(WaitFor([&] { return CountLines("bats", ".WAV ") >= 1; }, kRunMs)) << Log("bats");
  EXPECT_EQ(TakeMessageBox(500), "") << "no box on a machine without sound cards";
  EXPECT_EQ(StopAndClose(), 0u);
  const std::vector<std::string> files = Recordings("bats");
  ASSERT_EQ(files.size(), 1u);
  ines_run::Recording r;
  ASSERT_TRUE(ines_run::ReadRecording(files[0], &r));
  const Expected want = BurstRecording(12, 12);
  EXPECT_EQ(static_cast<int64_t>(r.Offset), want.Offset);
  EXPECT_EQ(static_cast<int64_t>(r.Samples.size()), want.Frames);
  EXPECT_TRUE(HoldsTheInput(r, 0));
}

}  // namespace
