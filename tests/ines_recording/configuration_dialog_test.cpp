// The Configuration dialog of the built tolvane_ines worked from outside as a user works it:
// opened by its menu command, list entries picked, values typed key by key, buttons pressed,
// a refused value answered; what it saved read from the configuration file the exit writes.
// A WAV file picked through the device list's file entry and its file dialog, which the next
// start records from; OK while a recording closes under the dialog. And a run on a machine
// without sound cards: the board and the WAV entry are the whole device list, and the board
// records.
#include <algorithm>
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e_recording/test_signal.h"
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
  // The program's open-file dialog, answered with the path typed into its name box and Open.
  bool AnswerOpenFileDialog(const std::string& path) {
    HWND open = nullptr, name = nullptr;
    WaitFor([&] {
      open = ines_program::FindProcessWindow(program_.dwProcessId, ines_program::kDialogClass, "Open");
      name = open ? GetDlgItem(open, 1148) : nullptr;  // the name box, 1152 in the old-style dialog
      if (open && !name) name = GetDlgItem(open, 1152);
      return name != nullptr;
    }, kStartMs);
    if (!name) return false;
    Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(open, WM_COMMAND, IDOK, 0);
    return Gone(open);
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

// Channel "bats" moves from the board to the device list's WAV entry; its "File..." button opens
// the file dialog, answered with a night's file whose name and folder hold letters outside
// ASCII. The entry then names the file; after OK, Monitoring > Start plays the file (without
// output, as the slot is set) into the channel, which records its call sample for sample, and
// the run ends with the file.
TEST_F(InesConfigurationDialogTest, AWavFilePickedThroughTheFileEntryIsTheInputOfTheNextStart) {
  constexpr int kFileRate = 96000;
  const ToneBurst call{0.8, 0.05, 30000.0, 8000};
  const std::vector<int16_t> samples = MakeToneBurstSignal(kFileRate, 2.0, {call});
  const std::string folder = work_ + "N\xE4" "chte 2026\\";
  const std::string file = folder + "Grand Caf\xE9 \xFC.wav";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(WriteMonoWavFile(file, kFileRate, samples));
  const UINT cards = std::min<UINT>(waveInGetNumDevs(), 10);
  const int fileEntry = static_cast<int>(cards) + 1;  // behind the cards and the board
  WriteBoard(kBoardHead);
  std::vector<std::string> keys = BoardChannel(0, "bats", 0);
  keys.push_back("outtype" + std::to_string(fileEntry) + "=7");  // no output: as fast as analysed
  WriteConfiguration(keys);
  ASSERT_NO_FATAL_FAILURE(Start(true, "bats", false));

  HWND dialog = OpenConfiguration();
  ASSERT_TRUE(dialog) << "no Configuration dialog";
  ASSERT_EQ(Entries(dialog, IDC_CFG_DEVICE).back(), "WAV File");
  PickRow(dialog, 0);
  Choose(dialog, IDC_CFG_DEVICE, fileEntry);
  ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_CFG_WAV_FILE))) << "no \"File...\" for the file entry";
  ASSERT_TRUE(ClickDialogControl(dialog, IDC_CFG_WAV_FILE));
  ASSERT_TRUE(AnswerOpenFileDialog(file)) << "no open-file dialog";
  ASSERT_EQ(Entries(dialog, IDC_CFG_DEVICE).back(), "File : Grand Caf\xE9 \xFC.wav");
  ASSERT_TRUE(ClickDialogControl(dialog, IDOK));
  ASSERT_TRUE(Gone(dialog));

  Command(IDM_START);
  ASSERT_TRUE(WaitFor([&] { return CountLines("bats", " Monitoring stopped") >= 1; }, kRunMs)) << Log("bats");
  EXPECT_EQ(TakeMessageBox(500), "");
  EXPECT_NE(Log("bats").find(" Monitoring started offline from file: " + file + "\r\n"), std::string::npos)
      << Log("bats");
  PostMessageA(window_, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(program_.hProcess, kStartMs), WAIT_OBJECT_0);
  EXPECT_EQ(SavedValue("typech0"), "6");
  EXPECT_EQ(SavedValue("id0"), std::to_string(fileEntry));

  const std::vector<std::string> files = Recordings("bats");
  ASSERT_EQ(files.size(), 1u) << Log("bats");
  ines_run::Recording r;
  ASSERT_TRUE(ines_run::ReadRecording(files[0], &r));
  EXPECT_EQ(r.Rate, static_cast<uint32_t>(kFileRate));
  const int64_t first = static_cast<int64_t>(call.StartSeconds * kFileRate);
  const int64_t last = static_cast<int64_t>((call.StartSeconds + call.LengthSeconds) * kFileRate);
  EXPECT_LE(static_cast<int64_t>(r.Offset), first);
  EXPECT_GE(static_cast<int64_t>(r.Offset + r.Samples.size()), last) << "the recording misses the call";
  int differing = 0;
  for (size_t i = 0; i < r.Samples.size(); ++i) {
    const size_t at = static_cast<size_t>(r.Offset) + i;
    differing += r.Samples[i] != (at < samples.size() ? samples[at] : 0);
  }
  EXPECT_EQ(differing, 0) << "frames that are not the file's at their offset";
}

// While monitoring, the dialog stays open over the close of a recording (T0000001); OK then
// keeps the file number the close advanced, so the next burst's recording is T0000002 and the
// first one keeps its burst; the exit saves the number of the last recording.
TEST_F(InesConfigurationDialogTest, OkAfterARecordingClosedUnderTheDialogKeepsTheNextNumber) {
  WriteBoard(std::string(kBoardHead) + "[Input1]\n" + Burst(MidBlockSeconds(20), 0.05, 40000, 4) +
             Burst(MidBlockSeconds(44), 0.05, 40000, 4));
  WriteConfiguration(BoardChannels(0, "bats", 0, 1, "quiet", 1));
  ASSERT_NO_FATAL_FAILURE(Start(true, "bats"));
  HWND dialog = OpenConfiguration();
  ASSERT_TRUE(dialog) << "no Configuration dialog";
  ASSERT_EQ(CountLines("bats", ".WAV "), 0) << "the first recording closed before the dialog was open";
  ASSERT_TRUE(WaitFor([&] { return CountLines("bats", ".WAV ") >= 1; }, kRunMs)) << Log("bats");
  ASSERT_TRUE(IsWindowVisible(dialog));
  ASSERT_EQ(CountLines("bats", ".WAV "), 1) << "the second burst came under the dialog";
  ASSERT_TRUE(ClickDialogControl(dialog, IDOK));
  ASSERT_TRUE(Gone(dialog));
  EXPECT_EQ(TakeMessageBox(500), "");
  ASSERT_TRUE(WaitFor([&] { return CountLines("bats", ".WAV ") >= 2; }, kRunMs)) << Log("bats");
  EXPECT_EQ(StopAndClose(), 0u);

  const std::vector<std::string> files = Recordings("bats");
  ASSERT_EQ(files.size(), 2u) << Log("bats");
  const int64_t bursts[] = {20, 44};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(std::filesystem::path(files[i]).filename().string(), "T000000" + std::to_string(i + 1) + ".WAV");
    ines_run::Recording r;
    ASSERT_TRUE(ines_run::ReadRecording(files[i], &r));
    const Expected want = BurstRecording(bursts[i], bursts[i]);
    EXPECT_EQ(static_cast<int64_t>(r.Offset), want.Offset);
    EXPECT_EQ(static_cast<int64_t>(r.Samples.size()), want.Frames);
    EXPECT_TRUE(HoldsTheInput(r, 0));
  }
  EXPECT_EQ(SavedValue("filenumber0"), "2");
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
