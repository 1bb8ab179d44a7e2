// The monitoring display of the built tolvane_ines on the simulated board, read back from the
// screen: the spectrogram row of a tone, the waveform and energy strips, the level meter's
// colours, the band marks; the buttons, the lines dragged with the mouse and the keyboard
// shortcuts, as messages posted to the window and keys sent as input; what the settings
// became, read from the configuration file the exit saves.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ines_recording/board_run.h"
#include "tests/rig/screen_capture.h"

namespace {

using namespace ines_board;

// 500 kHz scanned over two inputs: 250 kHz a channel, N = 256, 976.5625 Hz a bin; the
// spectrogram shows 128 rows from the first strip's top at 46, so bin b is at y = 175 - b.
constexpr double kBin = 976.5625;
constexpr int kTop = 46;
constexpr int kRows = 128;
constexpr int kToneBin = 20;
constexpr int kStripLeft = 26;
constexpr int kClientWidth = 700;
constexpr int kClientHeight = 480;
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

int RowY(int top, int row) { return top + kRows + 1 - row; }
bool Dark(COLORREF c) { return GetGValue(c) < 100; }
// Yellow, or one of the reds of an overload or a level above the threshold.
bool Yellowish(COLORREF c) { return GetRValue(c) == 255 && GetBValue(c) == 0; }

class InesDisplayTest : public BoardRunTest {
 protected:
  // Sections besides [Configuration], appended to the file WriteConfiguration wrote.
  void AppendSections(const std::string& text) {
    std::ofstream(ines_program::AppDataMakerFolder() + "TOLVANE.INI", std::ios::binary | std::ios::app) << text;
  }

  // The two channels: "bats" on input 0 with the tone, "quiet" on input 1 silent; the band of
  // both 15 .. 30 kHz; no trigger unless asked.
  std::vector<std::string> TwoChannels(const std::vector<std::string>& extra) {
    std::vector<std::string> lines = BoardChannels(0, "bats", 0, 1, "quiet", 1);
    for (const std::string& line : {"fo0=30000", "fo1=30000", "fpegel0=200", "fpegel1=200", "display=2",
                                    "disprangespectrogram=250", "enlarge=1"})
      lines.push_back(line);
    for (const std::string& line : extra) lines.push_back(line);
    return lines;
  }

  void StartSized(bool withDriver = true) {
    ASSERT_NO_FATAL_FAILURE(Start(withDriver, "bats"));
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    ASSERT_TRUE(WaitFor([&] { return GetClientRect(window_, &client) && client.right >= 600; }, 10000));
    client_ = client;
  }

  void Click(int x, int y) const {
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(window_, WM_MOUSEMOVE, 0, at);
    PostMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(window_, WM_LBUTTONUP, 0, at);
  }
  // Press, move in steps, release: as the mouse does it.
  void Drag(int x, int fromY, int toY) const {
    PostMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(x, fromY));
    PostMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, fromY));
    const int step = toY > fromY ? 1 : -1;
    for (int y = fromY + step; y != toY + step; y += step)
      PostMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(x, toY));
    Settle();
  }
  // Waits until the program has handled everything posted so far.
  void Settle() const {
    DWORD_PTR ignored;
    SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
  }

  // A fresh picture once the strips are drawn again from their left edge.
  Capture Picture() {
    Settle();
    Sleep(2500);
    return CaptureClientFromScreen(window_);
  }

  // The share of the strip's columns whose pixel in row y is dark.
  double DarkShare(const Capture& c, int y) const {
    int dark = 0, all = 0;
    for (int x = kStripLeft + 2; x < client_.right - 14; ++x, ++all) dark += Dark(c.At(x, y));
    return all ? static_cast<double>(dark) / all : 0;
  }
  template <typename Test>
  double Share(const Capture& c, int y, Test test) const {
    int hits = 0, all = 0;
    for (int x = kStripLeft + 2; x < client_.right - 14; ++x, ++all) hits += test(c.At(x, y));
    return all ? static_cast<double>(hits) / all : 0;
  }

  std::string Saved(const char* section, const char* key) const {
    char value[256] = "";
    GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value,
                             (ines_program::AppDataMakerFolder() + "TOLVANE.INI").c_str());
    return value;
  }

  int MeterX0() const { return kStripLeft + (client_.right - kStripLeft - 12) - 100; }

  RECT client_{};
};

TEST_F(InesDisplayTest, EachDisplayModeShowsTheToneWhereItMustBe) {
  WriteBoard(std::string(kBoardHead) + "[Input1]\ntone=" + std::to_string(kToneBin * kBin) + " 9.99\n");
  WriteConfiguration(TwoChannels({"disprangewaveform=100", "disprangeamplitude=100"}));
  AppendSections("[Grid]\r\nenable=0\r\n");
  ASSERT_NO_FATAL_FAILURE(StartSized());

  // Spectrogram: the tone's row dark in nearly every column of "bats", rows far from it and
  // the silent channel's strip light.
  Capture c = Picture();
  ASSERT_FALSE(c.Pixels.empty());
  const int quietTop = kTop + kRows + 20;
  EXPECT_GT(DarkShare(c, RowY(kTop, kToneBin)), 0.9);
  // The tone lies on its bin: its row darker than both neighbours, which leak half of it.
  int peaks = 0, columns = 0;
  for (int x = kStripLeft + 2; x < client_.right - 14; ++x, ++columns) {
    const int at = GetGValue(c.At(x, RowY(kTop, kToneBin)));
    peaks += at < GetGValue(c.At(x, RowY(kTop, kToneBin - 1))) && at < GetGValue(c.At(x, RowY(kTop, kToneBin + 1)));
  }
  EXPECT_GT(peaks, columns * 9 / 10) << "the tone is not drawn at its own row";
  EXPECT_LT(DarkShare(c, RowY(kTop, 80)), 0.05);
  EXPECT_LT(DarkShare(c, RowY(kTop, 5)), 0.05);
  EXPECT_LT(DarkShare(c, RowY(quietTop, kToneBin)), 0.05);
  // The band's marks beside the strip (XOR on light grey) and its dark-red dots in the columns.
  const COLORREF inverted = RGB(63, 63, 63);
  EXPECT_EQ(c.At(kStripLeft - 2, RowY(kTop, 15)), inverted);
  EXPECT_EQ(c.At(kStripLeft - 2, RowY(kTop, 30)), inverted);
  EXPECT_GT(Share(c, RowY(kTop, 30), [](COLORREF p) { return p == RGB(192, 0, 0); }), 0.9);
  // The meter of the 9.99 V tone: level 99, every colour band lit; the silent one unlit.
  const int meterY = kTop - 9;
  EXPECT_EQ(c.At(MeterX0() + 20, meterY), RGB(0, 128, 0));
  EXPECT_EQ(c.At(MeterX0() + 50, meterY), RGB(0, 200, 0));
  EXPECT_EQ(c.At(MeterX0() + 80, meterY), RGB(255, 255, 0));
  EXPECT_EQ(c.At(MeterX0() + 98, meterY), RGB(255, 64, 0));
  EXPECT_EQ(c.At(MeterX0() + 100, meterY), kLightGrey);
  EXPECT_EQ(c.At(MeterX0() + 50, quietTop - 9), kLightGrey);

  // A click on the waveform button's edge line does nothing; inside it, the waveform shows.
  Click(164, 12);
  c = Picture();
  EXPECT_GT(DarkShare(c, RowY(kTop, kToneBin)), 0.9) << "the edge click changed the display";
  Click(170, 12);
  c = Picture();
  const int height = (client_.bottom - 49) / 2 - 20;
  const int centre = kTop + height / 2 + 1;
  EXPECT_GT(Share(c, centre, Yellowish), 0.9) << "the tone's line crosses the centre";
  EXPECT_GT(Share(c, kTop + 3, Yellowish), 0.9) << "at full scale it reaches the top";
  const int quietWaveTop = kTop + height + 20;
  EXPECT_GT(Share(c, quietWaveTop + height / 2 - 10, [](COLORREF p) { return p == RGB(0, 0, 0); }), 0.9);

  // Energy: bars from the base line in the tone's strip, none in the silent one.
  Click(220, 12);
  c = Picture();
  EXPECT_GT(Share(c, kTop + height, Yellowish), 0.9);
  EXPECT_GT(Share(c, quietWaveTop + height, [](COLORREF p) { return p == RGB(0, 0, 0); }), 0.9);

  EXPECT_EQ(StopAndClose(), 0u);
  EXPECT_EQ(Saved("Configuration", "display"), "3");
}

TEST_F(InesDisplayTest, DraggedLinesStoreTheirBinsCentreAndWholePercent) {
  WriteBoard(std::string(kBoardHead) + "[Input1]\ntone=" + std::to_string(kToneBin * kBin) + " 1\n");
  WriteConfiguration(TwoChannels({"fpegel0=5", "disprangeamplitude=10"}));
  AppendSections("[Monitor]\r\nmode0=4\r\ncenter0=40000\r\n[Grid]\r\nenable=0\r\n");
  ASSERT_NO_FATAL_FAILURE(StartSized());
  Picture();

  // The heterodyne mark (row 40) to row 64: 62,500 Hz, a whole 100 Hz step.
  Drag(300, RowY(kTop, 40), RowY(kTop, 64));
  // The upper line (bin 30) up to row 75; the lower one (bin 15) dragged beyond it stops a bin
  // below, at 74.
  Drag(300, RowY(kTop, 30), RowY(kTop, 75));
  Drag(300, RowY(kTop, 15), RowY(kTop, 85));
  // The silent channel's lower line down past the base line: 0.
  const int quietTop = kTop + kRows + 20;
  Drag(300, RowY(quietTop, 15), RowY(quietTop, -9));

  // Energy display at a range of 10 %: the threshold of "bats" (5 %, half the strip) dragged
  // to three quarters of it, 7.5 %: whole percent, 7.
  Click(220, 12);
  Picture();
  const int height = (client_.bottom - 49) / 2 - 20;
  const auto y = [&](int row) { return kTop + height + 1 - row; };
  Drag(300, y(height / 2), y(height * 3 / 4));

  EXPECT_EQ(StopAndClose(), 0u);
  EXPECT_EQ(Saved("Monitor", "center0"), "62500");
  EXPECT_EQ(Saved("Configuration", "fo0"), "73242.187500");
  EXPECT_EQ(Saved("Configuration", "fu0"), "72265.625000");
  EXPECT_EQ(Saved("Configuration", "fu1"), "0.000000");
  EXPECT_EQ(Saved("Configuration", "fo1"), "30000.000000") << "the other channel's upper line was not moved";
  EXPECT_EQ(Saved("Configuration", "fpegel0"), "7.000000");
}

TEST_F(InesDisplayTest, ButtonsStepRangeAndContrastToTheirLimits) {
  WriteBoard(std::string(kBoardHead) + "[Input1]\ntone=20000 1\n");
  WriteConfiguration(TwoChannels({"dispspectrogramcontrast=98", "disprangewaveform=3"}));
  ASSERT_NO_FATAL_FAILURE(StartSized());
  Click(248, 9);  // contrast up: 100
  Click(248, 9);  // stays 100
  Click(170, 12);  // waveform
  Click(248, 20);  // range down: 1.5 is cut to 2
  Click(248, 20);
  Settle();
  EXPECT_EQ(StopAndClose(), 0u);
  EXPECT_EQ(Saved("Configuration", "dispspectrogramcontrast"), "100.000000");
  EXPECT_EQ(Saved("Configuration", "disprangewaveform"), "2.000000");
}

TEST_F(InesDisplayTest, StartButtonPopsBackUpWhenTheStartFails) {
  WriteBoard(std::string(kBoardHead));
  WriteConfiguration(TwoChannels({}));
  // No driver beside the program: the autostart fails, and so does the button's start.
  ASSERT_NO_FATAL_FAILURE(StartSized(false));
  for (std::string text; !(text = TakeMessageBox(3000)).empty();) {
  }
  const auto face = [&] { return CaptureClientFromScreen(window_).At(20, 6); };
  Settle();
  EXPECT_EQ(face(), RGB(255, 255, 255)) << "raised before the click";
  Click(20, 12);
  EXPECT_FALSE(TakeMessageBox(10000).empty()) << "the failed start says why";
  for (std::string text; !(text = TakeMessageBox(2000)).empty();) {
  }
  Settle();
  EXPECT_TRUE(WaitFor([&] { return face() == RGB(255, 255, 255); }, 10000)) << "the start button stayed down";
  EXPECT_EQ(StopAndClose(), 0u);
}

// Keys sent as input to the program's window in front.
void SendKeys(const std::vector<std::pair<WORD, bool>>& keys) {
  std::vector<INPUT> inputs;
  for (const auto& [key, down] : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST_F(InesDisplayTest, ShortcutsStartAndToggleAndTheFirstExitWritesTheDefaults) {
  WriteBoard(std::string(kBoardHead) + "[Input1]\ntone=20000 1\n");
  WriteConfiguration(TwoChannels({}));
  ASSERT_NO_FATAL_FAILURE(StartSized());
  SetForegroundWindow(window_);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; }, 10000));

  // Enter toggles: the run stops; Ctrl+S starts it again.
  SendKeys({{VK_RETURN, true}, {VK_RETURN, false}});
  ASSERT_TRUE(WaitFor([&] { return CountLines("bats", " Monitoring stopped") == 1; }, kStartMs)) << Log("bats");
  SendKeys({{VK_CONTROL, true}, {'S', true}, {'S', false}, {VK_CONTROL, false}});
  ASSERT_TRUE(WaitFor([&] { return CountLines("bats", " Monitoring started") == 2; }, kStartMs)) << Log("bats");

  EXPECT_EQ(StopAndClose(), 0u);
  // The packed defaults: Ctrl+S for Start first, Ctrl+C with the popup bit seventh, Numpad 6
  // for the 16th playlist entry last.
  EXPECT_EQ(Saved("SHORTCUTS", "e0"), "34799718");
  EXPECT_EQ(Saved("SHORTCUTS", "e3"), std::to_string(148 | 78 << 16));
  EXPECT_EQ(Saved("SHORTCUTS", "e6"), "167968874");
  EXPECT_EQ(Saved("SHORTCUTS", "e32"), std::to_string(315 | 58 << 16));
  EXPECT_EQ(Saved("SHORTCUTS", "e33"), "<missing>");
}

TEST_F(InesDisplayTest, ShortcutFileWithAGapAndTheSinglePopupEntry) {
  WriteBoard(std::string(kBoardHead));
  WriteConfiguration(TwoChannels({}));
  // Start, the About box alone in the popup, Stop; e3 is missing, so e4 is never read.
  const int popupAbout = 107 | 1 << 27;
  AppendSections("[SHORTCUTS]\r\ne0=" + std::to_string(102 | 19 << 16 | 1 << 25) + "\r\ne1=" +
                 std::to_string(popupAbout) + "\r\ne2=" + std::to_string(103 | 15 << 16 | 1 << 25) +
                 "\r\ne4=" + std::to_string(104 | 16 << 16 | 1 << 25) + "\r\n");
  ASSERT_NO_FATAL_FAILURE(StartSized());

  // A right click runs the one popup entry at once: the About box opens, no menu.
  PostMessageA(window_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 300));
  PostMessageA(window_, WM_RBUTTONUP, 0, MAKELPARAM(300, 300));
  HWND about = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (about = ines_program::FindProcessWindow(program_.dwProcessId, ines_program::kDialogClass,
                                                    "About Quorvel TOLVANE")) != nullptr;
  }, 10000));
  PostMessageA(about, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); }, 10000));

  EXPECT_EQ(StopAndClose(), 0u);
  EXPECT_EQ(Saved("SHORTCUTS", "e1"), std::to_string(popupAbout));
  EXPECT_EQ(Saved("SHORTCUTS", "e2"), std::to_string(103 | 15 << 16 | 1 << 25));
  EXPECT_EQ(Saved("SHORTCUTS", "e3"), "<missing>");
  EXPECT_EQ(Saved("SHORTCUTS", "e4"), "<missing>") << "the section is written whole";
}

}  // namespace
