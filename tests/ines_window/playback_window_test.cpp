// Playback and the playlist of tolvane_ines in this test program's main window, through the
// rig's sound sink: what starts, what the playback log keeps, the rate the output device choice
// gives, and how the playlist window steps through its entries (delays stepped by delivering
// the timer messages, random draws from a sequence of the test).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/timer_ids.h"
#include "legacy/playback/output_device_dialog.h"
#include "legacy/playback/playback.h"
#include "legacy/playback/playlist_window.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/playlist_state.h"
#include "legacy/ui/commands.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/modal_driver.h"
#include "tools/probe/probe_lib.h"

namespace {

namespace fs = std::filesystem;

// Paths with letters beyond ASCII are kept as the program's narrow (ANSI) texts, never as
// std::filesystem paths, whose conversions differ.
void WriteWav(const std::string& path, int rate, int channels, int bytesPerSample, int frames) {
  // The file is built in memory first, as a 44-byte header and then the samples. 2205 frames of
  // one channel at 2 bytes make 4410 bytes of sound, a tenth of a second at 22050 Hz.
  std::vector<uint8_t> f;
  // Adds the n low bytes of v, lowest first, as WAV files store numbers: put(22050, 4) adds the
  // hex bytes 22 56 00 00.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t data = static_cast<uint32_t>(frames * channels * bytesPerSample);
  f.insert(f.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out the first 8 bytes, so it is the 44-byte header less 8, plus the
  // sound.
  put(36 + data, 4);
  f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bytesPerSample, 4);
  put(channels * bytesPerSample, 2);
  put(8 * bytesPerSample, 2);
  f.insert(f.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (int i = 0; i < frames * channels; ++i) put(static_cast<uint32_t>((i % 64) * 200), bytesPerSample);
  // Binary mode, or each byte 0x0A in the sound would gain a 0x0D before it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The paths of the log's lines, in order (each line: 17 characters of date and time, a blank).
std::vector<std::string> LoggedPaths(const fs::path& log) {
  std::vector<std::string> paths;
  const std::string text = ReadAll(log);
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    // 17 characters and the blank are skipped, so the path begins at character 18. A line must
    // have at least these 18, or the length would wrap round.
    paths.push_back(text.substr(at + 18, end - at - 18));
    at = end + 2;
  }
  return paths;
}

// Answers every box of this thread with OK and keeps its text.
class Boxes {
 public:
  // The texts are shared by all instances and emptied here, so one instance should live at a time,
  // as in the loop that makes a new one for each case.
  Boxes() {
    Texts().clear();
    timer_ = SetTimer(nullptr, 0, 30, &Boxes::Tick);
  }
  ~Boxes() { KillTimer(nullptr, timer_); }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
          char name[32] = "";
          GetClassNameA(window, name, sizeof name);
          if (!IsWindowVisible(window) || std::string(name) != "#32770" || GetDlgItem(window, 0xFFFF) == nullptr)
            return TRUE;  // message boxes have their text in static 0xFFFF
          char text[512] = "";
          GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
          Texts().push_back(text);
          // Posted and not sent, so the callback returns first; the posted OK is handled before
          // the next timer message, so the text of a box is kept once.
          PostMessageA(window, WM_COMMAND, IDOK, 0);
          return FALSE;
        },
        0);
  }
  UINT_PTR timer_;
};

// Lets messages run in slices of 20 ms, since a plain wait would keep the window from handling
// them. The condition is tested before the time, so one that already holds returns true without
// pumping.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    PumpMessagesFor(20);
  }
  return true;
}

class PlaybackWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InesTestWindow();
    folder_ = UseFreshConfigurationFolder("playback");
    calls_ = folder_.string() + "\\Nächte 2026";
    CreateDirectoryA(calls_.c_str(), nullptr);
    std::strcpy(gPlaybackLogPath, (folder_ / "playback.log").string().c_str());
    gConfig.OutType[PLAYBACK_SLOT] = SOUND_CARD;
    gConfig.OutDeviceNumber[PLAYBACK_SLOT] = 0;
    // A negative rate means that the rate comes from the file's header, as the output device test
    // shows; a positive one overrides it.
    gConfig.OutSampleRate[PLAYBACK_SLOT] = -44100;
    // The playlist settings are saved here and put back in TearDown, and the tests start from a
    // cleared copy with delays of 1 and 10 s.
    savedPlaylist_ = gPlaylistSettings;
    gPlaylistSettings = PlaylistSettings{};
    gPlaylistSettings.Dt1 = 1;
    gPlaylistSettings.Dt2 = 10;
  }
  // Order matters: the output stops and the playlist window closes while its settings and state
  // are still in place; these are reset afterwards.
  void TearDown() override {
    StopPlayback(gMainWindow);
    if (gPlaylistWindow) SendMessageA(gPlaylistWindow, WM_COMMAND, IDOK, 0);
    gPlaylistRandom = savedRandom_;
    gPlaylistSettings = savedPlaylist_;
    gPlaylist = PlaylistState{};
  }
  // The default length is a tenth of a second, so a test can wait for the end; longer files are
  // asked for where one must still be playing.
  std::string Wav(const std::string& name, int rate = 22050, int channels = 1, int frames = 2205) {
    const std::string path = calls_ + "\\" + name;
    WriteWav(path, rate, channels, 2, frames);
    return path;
  }
  std::string Log() const { return (folder_ / "playback.log").string(); }
  std::string Playing() const {
    char text[PATH_SIZE + 128] = "";
    GetDlgItemTextA(gPlaylistWindow, IDC_LIST_PLAYING, text, sizeof text);
    return text;
  }
  // Asks the output, not gPlaying: after a second start gPlaying is 0 while the file goes on
  // sounding.
  bool FilePlays() const { return IsPlaybackOutputBusy(); }
  // Delivers the timer message straight to the window, so a step happens when the test wants it
  // and not when time has passed.
  void Tick(UINT_PTR timer) { SendMessageA(gMainWindow, WM_TIMER, timer, 0); }
  fs::path folder_;
  std::string calls_;
  PlaylistSettings savedPlaylist_{};
  int (*savedRandom_)() = gPlaylistRandom;
};

TEST_F(PlaybackWindowTest, StartedFilesAreLoggedOnceAndRefusalsAreToldAndNotLogged) {
  // Long enough to be still playing when started again.
  const std::string mono = Wav("Grand Café ü.wav", 22050, 1, 22050 * 4);
  const std::string stereo = Wav("stereo 44.wav", 44100, 2, 44100 * 4);
  const std::string text = calls_ + "\\notes.txt";
  std::ofstream(text) << "not a sound";
  // In both sound rows BufferBytes is the largest power of two that fits in one second of sound:
  // 22050 Hz mono is 44100 bytes, so 32768; 44100 Hz stereo is 176400 bytes, so 131072.
  const struct {
    std::string Path;
    int Started;
    int32_t Rate, BufferBytes;
    std::string Box;
  } cases[] = {
      {mono, 1, 22050, 32768, ""},
      {stereo, 1, 44100, 131072, ""},
      {text, 0, 0, 0, "The specified .wav file can not be read!"},
      {calls_ + "\\missing.wav", 0, 0, 0, "The specified .wav file can not be read!"},
  };
  for (const auto& c : cases) {
    Boxes boxes;
    std::strcpy(gPlayFilePath, c.Path.c_str());
    EXPECT_EQ(StartPlayback(gMainWindow), c.Started) << c.Path;
    PumpMessagesFor(100);
    EXPECT_EQ(gPlaying, c.Started) << c.Path;
    if (c.Started) {
      EXPECT_EQ(gConfig.SampleRate[PLAYBACK_SLOT], c.Rate);
      EXPECT_EQ(gDevices[PLAYBACK_DEVICE].BufferBytes, c.BufferBytes);
      EXPECT_EQ(gDevices[PLAYBACK_DEVICE].RingBytes, 3 * c.BufferBytes);
      EXPECT_TRUE(Boxes::Texts().empty());
      // Play again while it plays: the file goes on, the button comes up.
      EXPECT_EQ(StartPlayback(gMainWindow), 0);
      EXPECT_TRUE(FilePlays());
      EXPECT_EQ(gPlaying, 0);
      StopPlayback(gMainWindow);
      EXPECT_FALSE(FilePlays());
    } else {
      EXPECT_EQ(Boxes::Texts(), std::vector<std::string>{c.Box}) << c.Path;
    }
  }
  EXPECT_EQ(LoggedPaths(Log()), (std::vector<std::string>{mono, stereo}));
  // Each line has 20 characters besides its path: 17 of date and time, the blank and the two of
  // the line end. Comparing the size shows that nothing else was written.
  EXPECT_EQ(ReadAll(Log()).size(), 2 * 20 + mono.size() + stereo.size());
  EXPECT_TRUE(HandlePlayCommand(IDM_RESET_PLAY_LOG, gMainWindow));
  EXPECT_EQ(ReadAll(Log()), "");
  std::strcpy(gPlayFilePath, mono.c_str());
  ASSERT_EQ(StartPlayback(gMainWindow), 1);
  EXPECT_EQ(LoggedPaths(Log()), std::vector<std::string>{mono}) << "a new log after the reset";
}

TEST_F(PlaybackWindowTest, OutputDeviceChoiceSetsThePlaybackRateAndKeepsNewFileNumbers) {
  const std::string file = Wav("Grand Café ü.wav");
  std::strcpy(gPlayFilePath, file.c_str());
  // Stored is the setting after OK, Played the rate the file then gets. "From file header" keeps
  // the 44100 typed but negates it, and the file plays at its own 22050; 0 is stored as it is and
  // also leaves the file's rate.
  const struct {
    const char* Name;
    int Radio;
    const char* Rate;
    int32_t Stored, Played;
  } cases[] = {
      {"other rate", IDC_OUT_OTHER_RATE, "48000", 48000, 48000},
      {"from file header", IDC_OUT_FROM_HEADER, "44100", -44100, 22050},
      {"zero", IDC_OUT_OTHER_RATE, "0", 0, 22050},
  };
  for (const auto& c : cases) {
    const int32_t number = gConfig.FileNumber[0];
    std::string shown;
    ModalDriver driver("Output device", IDOK, [&](HWND dialog) {
      char text[256] = "";
      GetDlgItemTextA(dialog, IDC_OUT_PATH, text, sizeof text);
      shown = text;
      // CheckRadioButton sends no notification, so the click is sent by hand before the rate is
      // typed.
      CheckRadioButton(dialog, IDC_OUT_FROM_HEADER, IDC_OUT_OTHER_RATE, c.Radio);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(c.Radio, BN_CLICKED), 0);
      SetDlgItemTextA(dialog, IDC_OUT_RATE, c.Rate);
      gConfig.FileNumber[0] = number + 7;  // a recording closed while the dialog was open
    });
    EXPECT_EQ(ShowPlaybackOutputDeviceDialog(gMainWindow), 1) << c.Name;
    EXPECT_EQ(driver.Trouble(), "") << c.Name;
    EXPECT_EQ(shown, file) << c.Name;
    EXPECT_EQ(gConfig.OutSampleRate[PLAYBACK_SLOT], c.Stored) << c.Name;
    EXPECT_EQ(gConfig.FileNumber[0], number + 7) << c.Name << ": the copy back must not set it back";
    ASSERT_EQ(StartPlayback(gMainWindow), 1) << c.Name;
    EXPECT_EQ(gConfig.SampleRate[PLAYBACK_SLOT], c.Played) << c.Name;
    StopPlayback(gMainWindow);
  }
}

class PlaylistWindowTest : public PlaybackWindowTest {
 protected:
  void SetUp() override {
    PlaybackWindowTest::SetUp();
    list_ = (folder_ / "Lockrufe.m3u").string();
  }
  // Writes the playlist file and opens the window on it.
  void OpenOn(const std::string& text) {
    // Binary mode keeps the line ends as each test writes them, "\r\n" or "\n". The stream is
    // closed at the end of the statement, before the window reads the file.
    std::ofstream(list_, std::ios::binary) << text;
    std::strcpy(gPlaylistSettings.PlaylistFile, list_.c_str());
    OpenPlaylistWindow(gMainWindow);
    ASSERT_NE(gPlaylistWindow, nullptr);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendDlgItemMessageA(gPlaylistWindow, IDC_LIST_ENTRIES, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[PATH_SIZE] = "";
      SendDlgItemMessageA(gPlaylistWindow, IDC_LIST_ENTRIES, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    return entries;
  }
  // The entries stand in a submenu that is the last item of the fourth menu, so its place is
  // counted from the end.
  std::vector<UINT> MenuIds() const {
    HMENU play = GetSubMenu(GetMenu(gMainWindow), 3);
    HMENU entries = GetSubMenu(play, GetMenuItemCount(play) - 1);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(entries); ++i) ids.push_back(GetMenuItemID(entries, i));
    return ids;
  }
  void Press(int id) { SendMessageA(gPlaylistWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string list_;
};

TEST_F(PlaylistWindowTest, ExampleFileGivesTwoEntriesAndTwoMenuItemsAndASecondOpenShowsTheSameWindow) {
  const std::string a = Wav("Grand Café ü.wav"), b = Wav("Waldkauz 2.wav");
  OpenOn("#EXTM3U\r\n" + a + "\r\n" + b + "\r\n");
  HWND first = gPlaylistWindow;
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(MenuIds(), (std::vector<UINT>{300, 301}));
  char shown[PATH_SIZE] = "";
  GetDlgItemTextA(gPlaylistWindow, IDC_LIST_FILE, shown, sizeof shown);
  EXPECT_EQ(std::string(shown), list_);
  OpenPlaylistWindow(gMainWindow);
  EXPECT_EQ(gPlaylistWindow, first) << "the open window comes to the front";
  int windows = 0;
  // The counter's address goes through the LPARAM, because a lambda used as a callback cannot
  // capture. TRUE goes on to the next window, so a second playlist window would be counted.
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM n) -> BOOL {
    char caption[64] = "";
    GetWindowTextA(w, caption, sizeof caption);
    if (std::string(caption) == "Quorvel-TOLVANE Playlist") ++*reinterpret_cast<int*>(n);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 1);
  // The second menu item plays the second entry.
  EXPECT_TRUE(HandlePlayCommand(301, gMainWindow));
  EXPECT_EQ(LoggedPaths(Log()), std::vector<std::string>{b});
  StopPlayback(gMainWindow);
  // LF endings, a comment line and a line of two characters: the same two entries.
  SendMessageA(gPlaylistWindow, WM_COMMAND, IDOK, 0);
  OpenOn("#EXTM3U\n#EXTINF:2,Kauz\nab\n" + a + "\n" + b);
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(MenuIds(), (std::vector<UINT>{300, 301}));
}

TEST_F(PlaylistWindowTest, DelaysAreStoredInOrderInBothOrders) {
  OpenOn("");
  // A minus sign is dropped and the smaller value becomes Dt1: "5" and "-2" are stored as 2 and 5.
  const struct {
    const char* First;
    const char* Second;
    float Dt1, Dt2;
    const char* Shown;
  } cases[] = {{"5", "-2", 2, 5, "2.0 ... 5.0 s"}, {"8", "2", 2, 8, "2.0 ... 8.0 s"}, {"-3", "1.5", 1.5f, 3, "1.5 ... 3.0 s"}};
  for (const auto& c : cases) {
    gPlaylistSettings.DelayRandom = 0;
    ModalDriver driver("Delay settings", IDOK, [&](HWND dialog) {
      CheckDlgButton(dialog, IDC_DELAY_RANDOM, BST_CHECKED);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_DELAY_RANDOM, BN_CLICKED), 0);
      SetDlgItemTextA(dialog, IDC_DELAY_T1, c.First);
      SetDlgItemTextA(dialog, IDC_DELAY_T2, c.Second);
    });
    Press(IDC_LIST_SET_DELAY);
    EXPECT_EQ(driver.Trouble(), "");
    EXPECT_FLOAT_EQ(gPlaylistSettings.Dt1, c.Dt1) << c.First << " " << c.Second;
    EXPECT_FLOAT_EQ(gPlaylistSettings.Dt2, c.Dt2) << c.First << " " << c.Second;
    char text[64] = "";
    GetDlgItemTextA(gPlaylistWindow, IDC_LIST_DELAY_TEXT, text, sizeof text);
    EXPECT_STREQ(text, c.Shown);
  }
}

TEST_F(PlaylistWindowTest, WithDelayTheFirstPlaysAtOnceAndTheNextAfterTheDelayOnceTheOutputIsIdle) {
  const std::string a = Wav("Grand Café ü.wav"), b = Wav("Waldkauz 2.wav");
  gPlaylistSettings.Delay = 1;
  gPlaylistSettings.Dt1 = 2;
  OpenOn(a + "\r\n" + b + "\r\n");
  Press(IDC_LIST_START);
  EXPECT_TRUE(FilePlays());
  EXPECT_EQ(Playing(), a);
  EXPECT_EQ(gPlaylist.DelayPending, 0);
  // While it plays, timer 1 moves nothing, also once the short file was read and closed and
  // only its last blocks are still playing.
  Tick(HOUSEKEEPING_TIMER);
  EXPECT_EQ(gPlaylist.DelayPending, 0);
  EXPECT_EQ(Playing(), a);
  EXPECT_EQ(LoggedPaths(Log()), std::vector<std::string>{a});
  ASSERT_TRUE(PumpUntil([&] { return !FilePlays(); }, 20000)) << "the first file ends";
  EXPECT_EQ(gPlaying, 0);
  Tick(HOUSEKEEPING_TIMER);  // the first tick that finds the output idle
  EXPECT_FALSE(FilePlays());
  EXPECT_EQ(gPlaylist.DelayPending, 1);
  EXPECT_EQ(Playing(), b + " (delayed)");
  EXPECT_EQ(PlaylistDelayMs(0), 2000u);
  // KillTimer succeeds for a running timer, so it proves that the delay was started; it also stops
  // it, so the test decides when the delay ends.
  EXPECT_TRUE(KillTimer(gMainWindow, PLAYLIST_DELAY_TIMER)) << "timer 3 runs the delay";
  Tick(HOUSEKEEPING_TIMER);
  EXPECT_FALSE(FilePlays()) << "timer 1 waits for the delay";
  Tick(PLAYLIST_DELAY_TIMER);  // the delay is over
  EXPECT_TRUE(FilePlays());
  EXPECT_EQ(Playing(), b);
  EXPECT_EQ(LoggedPaths(Log()), (std::vector<std::string>{a, b}));
  // The list is over as soon as its last entry has started, not when that has finished playing.
  EXPECT_EQ(gPlaylist.Running, 0) << "the end of the list without loop mode";
  // With a random delay the draw spreads over Dt1 to Dt2: 32767 gives 2 + 4 = 6 s, and 16384 /
  // 32767 x 4 adds about 2, so 4 s.
  gPlaylistSettings.DelayRandom = 1;
  gPlaylistSettings.Dt2 = 6;
  EXPECT_EQ(PlaylistDelayMs(32767), 6000u);
  EXPECT_EQ(PlaylistDelayMs(16384), 4000u);
}

TEST_F(PlaylistWindowTest, RandomOrderEndsOnlyWithTheHighestDraw) {
  const std::string a = Wav("a call.wav"), b = Wav("b call.wav"), c = Wav("c call.wav");
  gPlaylistSettings.Random = 1;
  OpenOn(a + "\r\n" + b + "\r\n" + c + "\r\n");
  static std::deque<int> draws;
  // A draw r picks entry r x 3 / 32767 without its fraction: 20000 gives 1, 32766 gives 2, 0 gives
  // 0. 32767 gives 3, past the last entry, and ends the list.
  draws = {20000, 32766, 0, 32767};
  gPlaylistRandom = [] {
    const int r = draws.empty() ? 0 : draws.front();
    if (!draws.empty()) draws.pop_front();
    return r;
  };
  Press(IDC_LIST_START);  // the selected entry first, then the draws choose
  // Five rounds for four draws: the last round checks that an ended list starts nothing more.
  for (int i = 0; i < 5; ++i) {
    StopPlayback(gMainWindow);
    Tick(HOUSEKEEPING_TIMER);
  }
  EXPECT_EQ(LoggedPaths(Log()), (std::vector<std::string>{a, b, c, a}));
  EXPECT_EQ(gPlaylist.Running, 0);
  EXPECT_EQ(Playing(), "none");
}

TEST_F(PlaylistWindowTest, BadEntriesAreToldInTheLabelAndSkippedWithoutABox) {
  const std::string a = Wav("Grand Café ü.wav"), d = Wav("Waldkauz 2.wav");
  const std::string text = calls_ + "\\notes.txt";
  std::ofstream(text) << "not a sound";
  const std::string missing = calls_ + "\\missing.wav";
  // With the drive and the extension this is 2107 characters, more than the 2047 a line may have.
  const std::string tooLong = "C:\\" + std::string(2100, 'x') + ".wav";
  OpenOn(a + "\r\n" + missing + "\r\n" + tooLong + "\r\n" + text + "\r\n" + d + "\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, missing, text, d})) << "the long line is skipped";
  EXPECT_NE(Playing().find("longer than 2047 characters skipped"), std::string::npos) << Playing();
  Boxes boxes;
  Press(IDC_LIST_START);
  EXPECT_EQ(Playing(), a);
  const struct {
    std::string Path;
    bool Plays;
  } steps[] = {{missing, false}, {text, false}, {d, true}};
  for (const auto& s : steps) {
    // Stopping makes the output idle, and the tick then moves to the next entry: one round per
    // entry, bad ones included.
    StopPlayback(gMainWindow);
    Tick(HOUSEKEEPING_TIMER);
    // Longer than the 30 ms of the box timer, so a box that wrongly appears would be kept and
    // answered.
    PumpMessagesFor(100);
    EXPECT_EQ(FilePlays(), s.Plays) << s.Path;
    if (s.Plays)
      EXPECT_EQ(Playing(), s.Path);
    else
      EXPECT_EQ(Playing(), s.Path + " - skipped: The specified .wav file can not be read!");
  }
  EXPECT_TRUE(Boxes::Texts().empty()) << Boxes::Texts().front();
  EXPECT_EQ(LoggedPaths(Log()), (std::vector<std::string>{a, d}));
}

// A drop of one file at a point of the playlist window's client area, as Explorer sends it.
void DropOn(HWND window, const std::string& file, POINT at) {
  // The 2 extra bytes are zero from GMEM_ZEROINIT: one ends the name, the other ends the list.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + file.size() + 2);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = at;
  // With fNC at FALSE the point counts from the window's client area, not from the screen.
  drop->fNC = FALSE;
  drop->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), file.c_str(), file.size());
  GlobalUnlock(memory);
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

TEST_F(PlaylistWindowTest, DroppedFileGoesBeforeTheEntryItLandsOnOrAtTheEnd) {
  const std::string a = Wav("a call.wav"), b = Wav("b call.wav"), c = Wav("c call.wav");
  // Neither file is written in this test: a dropped name goes on the list without the file being
  // there.
  const std::string d = calls_ + "\\Grand Café ü.wav", e = calls_ + "\\notes.txt";
  OpenOn(a + "\r\n" + b + "\r\n" + c + "\r\n");
  HWND list = GetDlgItem(gPlaylistWindow, IDC_LIST_ENTRIES);
  RECT third{};
  ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third)), LB_ERR);
  POINT onThird{(third.left + third.right) / 2, (third.top + third.bottom) / 2};
  // LB_GETITEMRECT answers in the list's own coordinates, while the drop point must be in those of
  // the playlist window.
  MapWindowPoints(list, gPlaylistWindow, &onThird, 1);
  DropOn(gPlaylistWindow, d, onThird);
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, d, c}));
  RECT last{};
  // After the first drop the list has four entries, so index 3 is the last; the point 20 pixels
  // below it lies on no entry.
  SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
  POINT below{(last.left + last.right) / 2, last.bottom + 20};
  MapWindowPoints(list, gPlaylistWindow, &below, 1);
  DropOn(gPlaylistWindow, e, below);  // any file type is taken
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, d, c, e}));
}

}  // namespace
