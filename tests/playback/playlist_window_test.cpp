// The playlist window against the rig's sound sink: rows and files, the run with its pauses
// and "stop after each file", the time tables on the test clock, and the playlist log.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/timer_ids.h"
#include "engine/device_state.h"
#include "engine/platform_hooks.h"
#include "engine/playback_flags.h"
#include "engine/processing_lock.h"
#include "engine/trigger.h"
#include "engine/unattended_reports.h"
#include "field/field_services.h"
#include "playback/playback_windows.h"
#include "playback/playlist_rows.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"
#include "settings/field_records.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "tests/engine_devices/device_test_window.h"
#include "tests/playback/playback_test_files.h"
#include "tests/playback/wav_image.h"
#include "tests/rig/rig_support.h"
#include "tests/support/caught_boxes.h"
#include "tests/support/kept_globals.h"
#include "tests/support/playback_reset.h"
#include "tests/support/reported_problems.h"
#include "tests/support/test_clock.h"
#include "ui/input_block_road.h"

namespace {

// Texts of the message boxes since the last clear. TearDown expects it to be empty, so a test that
// provokes a box has to check and clear it.
std::vector<std::string> gBoxes;

// Answers at once with IDOK, so that no modal box can hold up the run.
int RecordBox(void*, const char* text, const char*, uint32_t) {
  gBoxes.emplace_back(text);
  return IDOK;
}

// Takes the part of the program's main window: it passes finished sound buffers on and lets two
// timers drive the list. Without a message pump none of this happens, which is why the tests wait
// with PumpMessagesUntil and not with a plain sleep.
LRESULT CALLBACK MainStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_WOM_DONE) {
    HandleWaveOutDone(window, lParam);
    return 0;
  }
  // The end of a pause between two entries. Under a time table the tick is swallowed, since there
  // the moments alone decide about starts.
  if (message == WM_TIMER && wParam == PLAYLIST_DELAY) {
    if (!gPlaylistSettings.Timetable) PlayDelayedPlaylistEntry();
    return 0;
  }
  // The main window's housekeeping step of the playlist.
  if (message == WM_TIMER && wParam == HOUSEKEEPING) {
    // The next entry starts only when nothing plays and no pause is running. Without the test of
    // DelayPending, a tick during the pause would ask for the next entry again.
    if (gPlaylistWindow && !gPlaybackRunning && !gPlaylist.DelayPending && !gPlaylistSettings.Timetable)
      PlayNextPlaylistEntry(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Made on the first call and then shared by all tests, so the class is registered just once. The
// window has no WS_VISIBLE and stays hidden.
HWND MainStandIn() {
  static HWND window;
  if (window) return window;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = MainStandInProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "PlaylistMainStandIn";
  RegisterClassA(&windowClass);
  window = CreateWindowA("PlaylistMainStandIn", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
  return window;
}

std::string PlaylistLogPath() {
  char folder[2048] = "";
  GetUserDataFolder(folder, sizeof folder, 0);
  CreateDirectoryPath(folder);  // as start-up makes it
  // The file name is appended directly, so the folder text has to end with a separator.
  return std::string(folder) + "playlist.log";
}

// The ends of the log lines after the time stamp (" started", " stopped").
std::vector<std::string> LogWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cutting at the last blank makes time stamps and paths with blanks harmless: "12/17/26
    // 10:00:00.123 d:\my list.txt started" gives " started", with its blank. A line without a
    // blank adds nothing.
    const size_t blank = line.rfind(' ');
    if (blank != std::string::npos) words.push_back(line.substr(blank));
  }
  return words;
}

// Looked up on each call, because tests close and reopen the window and an old handle would be
// dead.
HWND List() { return GetDlgItem(gPlaylistWindow, IDC_PL_LIST); }

// The column is found by its header and not by a fixed number, since the start column exists only
// with the time table. A missing column gives "<no column>", which differs from an empty cell.
std::string Cell(int row, const char* header) {
  char text[2048] = "";
  const int column = FindListViewColumn(List(), header);
  if (column < 0) return "<no column>";
  GetListCellText(List(), row, column, text, sizeof text);
  return text;
}

// Reads the rows from the list control itself, so the checks see what the user would see.
std::vector<std::string> Paths() {
  std::vector<std::string> paths;
  for (int i = 0; i < GetPlaylistEntryCount(); ++i) paths.push_back(Cell(i, "path"));
  return paths;
}

std::string Text(int id) {
  char text[2048] = "";
  GetDlgItemTextA(gPlaylistWindow, id, text, sizeof text);
  return text;
}

// Delivers the click notification straight to the dialog and returns when it has been handled. It
// does not toggle a check box, so a test sets the new state with CheckDlgButton first.
void Press(int id) { SendMessageA(gPlaylistWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class PlaylistWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static makes this happen once per process, as initialising a critical section twice is
    // undefined. The comma expression just supplies a value to store.
    static bool lockReady = (InitializeCriticalSection(&gProcessingLock), true);
    (void)lockReady;
    kept_.Keep(gPlaylistSettings, gPlayModeSettings, gTimeTableLocation, gTriggerLogicSettings, gPlaybackLogPath);
    gMainWindow = MainStandIn();
    InstallWindowsPlatformHooks();
    // Has to follow the installation of the hooks, so that the recorder is the one that stays in
    // place.
    gPlatformHooks.ShowMessageBox = RecordBox;
    gBoxes.clear();
    ResetPlaybackOutput();
    gPlaylistSettings = PlaylistSettings{};
    // The two ends of the pause in seconds. With Delay still 0, no pause is made until a test asks
    // for one.
    gPlaylistSettings.Dt1 = 1;
    gPlaylistSettings.Dt2 = 10;
    gPlayModeSettings.CreateLogFile = 1;
    folder_ = MakePlaybackTestFolder();
    std::snprintf(gPlaybackLogPath, sizeof gPlaybackLogPath, "%splayback.log", folder_.c_str());
    // The tests read both logs as a whole, so lines of an earlier test would count as entries
    // played in this one.
    DeleteFileA(gPlaybackLogPath);
    DeleteFileA(PlaylistLogPath().c_str());
    for (int i = 0; i < 4; ++i) {
      wavs_.push_back(folder_ + "Grand Caf\xE9 \xFC " + std::to_string(i + 1) + ".wav");
      // The values are 4000, 8000, 12000 and 16000, all within 16 bits, and tell the files apart
      // in a recording. At 48000 Hz, 0.25 s makes 12000 frames.
      WriteConstantWav(wavs_.back(), static_cast<int16_t>(4000 * (i + 1)), 0.25);
    }
  }
  void TearDown() override {
    // The order matters: with the timers gone no tick can start another entry, then the playback
    // ends, and only then does the window close. The WAV files are deleted last, when nothing
    // should hold them open.
    KillTimer(gMainWindow, HOUSEKEEPING);
    KillTimer(gMainWindow, PLAYLIST_DELAY);
    if (gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile) StopPlayback(gMainWindow, PLAYBACK_DEVICE_STATE);
    if (gPlaylistWindow) SendMessageA(gPlaylistWindow, WM_COMMAND, IDOK, 0);
    PumpMessagesFor(50);
    // A window left open would carry over into the next test, where OpenList would load into it
    // and not make a new one.
    EXPECT_EQ(gPlaylistWindow, nullptr);
    for (const std::string& wav : wavs_) DeleteFileA(wav.c_str());
    EXPECT_TRUE(gBoxes.empty()) << "a message box nobody expected: " << (gBoxes.empty() ? "" : gBoxes[0]);
  }

  void OpenWindow() {
    CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLAYLIST), gMainWindow, PlaylistDlgProc, 0);
    // A failed assertion leaves only this helper, not the test that called it. A caller that
    // cannot go on without the window has to ask HasFatalFailure().
    ASSERT_NE(gPlaylistWindow, nullptr);
  }

  // A playlist file with the text, opened in the window.
  void OpenList(const std::string& text, const char* name = "list.txt") {
    // The list reaches the window through the settings: a new window picks the file up while it
    // opens, an open one is told to load it.
    listPath_ = folder_ + name;
    WriteTextFile(listPath_, text);
    std::snprintf(gPlaylistSettings.PlaylistFile, sizeof gPlaylistSettings.PlaylistFile, "%s", listPath_.c_str());
    if (!gPlaylistWindow) OpenWindow();
    else LoadPlaylist(1);
  }

  // Builds list lines from indexes into wavs_. With a start, each line gets the same one:
  // Lines({0}, "08:00:00") is the time, a tab, the first file and a line end.
  std::string Lines(std::initializer_list<int> entries, const char* start = nullptr) {
    std::string text;
    for (int i : entries) text += (start ? std::string(start) + "\t" : "") + wavs_[i] + "\r\n";
    return text;
  }

  bool WaitForPlaybackEnd(DWORD timeoutMs = 15000) {
    // Waits for the flag and for the closed source file, so that the next start finds the device
    // free. It returns true at once when nothing plays, so it also suits ticks that start nothing.
    return PumpMessagesUntil([] { return !gPlaybackRunning && !gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile; },
                             timeoutMs);
  }

  // The files the playback log names, in order.
  std::vector<std::string> PlayedFiles() {
    std::vector<std::string> played;
    std::istringstream lines(ReadTextFile(gPlaybackLogPath));
    std::string line;
    // The four names differ in their digit, so a log line matches one of them at most. Files
    // outside wavs_, such as missing.wav, are not counted here even if the log names them.
    while (std::getline(lines, line))
      for (size_t i = 0; i < wavs_.size(); ++i)
        if (line.find(wavs_[i]) != std::string::npos) played.push_back(wavs_[i]);
    return played;
  }

  KeptGlobals kept_;
  std::string folder_, listPath_;
  std::vector<std::string> wavs_;
};

TEST_F(PlaylistWindowTest, RowsCarryTheFileCellsAndStartTimes) {
  gPlaylistSettings.Timetable = 1;
  // Three ways to give a start: before a tab, on a line of its own, and not at all, which means 0
  // s. The two # lines must not become rows.
  OpenList("#EXTM3U\r\n#EXTINF:1,first\r\n00:01:30\t" + wavs_[0] + "\r\n12.5\r\n" + wavs_[1] + "\r\n" +
               folder_ + "missing.wav\r\n",
           "list.m3u");
  ASSERT_EQ(GetPlaylistEntryCount(), 3);
  EXPECT_EQ(Cell(0, "#"), "1");
  EXPECT_EQ(Cell(2, "#"), "3");
  EXPECT_EQ(Cell(0, "start"), "90 s");
  EXPECT_EQ(Cell(1, "start"), "12.5 s");
  EXPECT_EQ(Cell(2, "start"), "0 s");
  EXPECT_EQ(Cell(0, "filename"), "Grand Caf\xE9 \xFC 1.wav");
  EXPECT_EQ(Cell(0, "samplerate"), "48000 Hz");
  EXPECT_EQ(Cell(0, "channels"), "2");
  EXPECT_EQ(Cell(0, "duration"), "0.250");
  // A file that cannot be read keeps its row and its path; only the cells taken from its header
  // stay empty.
  EXPECT_EQ(Cell(2, "samplerate"), "");
  EXPECT_EQ(Cell(2, "path"), folder_ + "missing.wav");
  EXPECT_EQ(Text(IDC_PL_FILE_TEXT), listPath_);
  EXPECT_EQ(Text(IDC_PL_START_TIME), "90 s");
  EXPECT_EQ(GetSelectedPlaylistEntry(), 0);

  // "hh:mm:ss" shows the same times in the other form.
  CheckDlgButton(gPlaylistWindow, IDC_PL_HH_MM_SS, BST_CHECKED);
  Press(IDC_PL_HH_MM_SS);
  EXPECT_EQ(Cell(0, "start"), "1:30.0");
  EXPECT_EQ(Cell(1, "start"), "12.5");

  // Dn moves a row with its start time; Up at the top only keeps it.
  Press(IDC_PL_DOWN);
  // The selection goes along with the moved row, from 0 to 1, while the numbers in the first
  // column stay in order.
  EXPECT_EQ(Paths(), (std::vector<std::string>{wavs_[1], wavs_[0], folder_ + "missing.wav"}));
  EXPECT_EQ(Cell(1, "start"), "1:30.0");
  EXPECT_EQ(Cell(0, "start"), "12.5");
  EXPECT_EQ(Cell(1, "#"), "2");
  EXPECT_EQ(GetSelectedPlaylistEntry(), 1);
  SelectPlaylistEntry(0);
  Press(IDC_PL_UP);
  EXPECT_EQ(Cell(0, "path"), wavs_[1]);

  // A start time typed into the field goes into the selected row, and Save writes them all.
  SetDlgItemTextA(gPlaylistWindow, IDC_PL_START_TIME, "0:45");
  // Setting the text makes the edit control send EN_CHANGE, so the cell follows without a button.
  // "0:45" is shown as 45.0 because the window is in the hh:mm:ss form.
  EXPECT_EQ(Cell(0, "start"), "45.0");
  Press(IDC_PL_SAVE);
  // The start times are saved in the form that the window shows at the time.
  EXPECT_EQ(ReadTextFile(listPath_), "45.0\t" + wavs_[1] + "\r\n1:30.0\t" + wavs_[0] + "\r\n0.0\t" + folder_ +
                                     "missing.wav\r\n");
  // Without the time table the rows lose their start column, and the file its times.
  CheckDlgButton(gPlaylistWindow, IDC_PL_TIMETABLE, BST_UNCHECKED);
  Press(IDC_PL_TIMETABLE);
  EXPECT_EQ(Cell(0, "start"), "<no column>");
  Press(IDC_PL_SAVE);
  EXPECT_EQ(ReadTextFile(listPath_), wavs_[1] + "\r\n" + wavs_[0] + "\r\n" + folder_ + "missing.wav\r\n");
  // Delete takes the selected row; the next one takes its place.
  SelectPlaylistEntry(1);
  Press(IDC_PL_DELETE);
  EXPECT_EQ(Paths(), (std::vector<std::string>{wavs_[1], folder_ + "missing.wav"}));
  // Row 2 has moved up to row 1, and the selection stays at that position.
  EXPECT_EQ(GetSelectedPlaylistEntry(), 1);
  EXPECT_EQ(Cell(1, "#"), "2");
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistWindowTest, FailedSaveIsToldAndKeepsFileAndRows) {
  OpenList(Lines({0, 1}));
  const std::string before = ReadTextFile(listPath_);
  // A folder under the name of the side file makes the save fail, as in the test of
  // WritePlaylistFile.
  CreateDirectoryA((listPath_ + ".new").c_str(), nullptr);
  // A row is removed first, so that the rows and the old file differ. Otherwise the last check
  // could not tell kept rows from reloaded ones.
  Press(IDC_PL_DELETE);
  Press(IDC_PL_SAVE);
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_NE(gBoxes[0].find(listPath_), std::string::npos) << gBoxes[0];
  gBoxes.clear();
  EXPECT_EQ(ReadTextFile(listPath_), before);
  EXPECT_EQ(Paths(), (std::vector<std::string>{wavs_[1]}));  // not loaded again from the old file
  RemoveDirectoryA((listPath_ + ".new").c_str());
  DeleteFileA(listPath_.c_str());
}

// An HDROP of the files at a point of the window's client area.
HGLOBAL MakeDrop(const std::vector<std::string>& files, POINT point) {
  // The header is followed by the names, each with its zero, and one more zero that ends the list.
  // For "a.wav" and "b.wav" that is sizeof(DROPFILES) + 6 + 6 + 1. GHND clears the memory, so the
  // last zero need not be written.
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string& file : files) bytes += file.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = point;
  // The point is in client coordinates, not screen coordinates, and the names are single-byte
  // text.
  drop->fNC = FALSE;
  drop->fWide = FALSE;
  char* names = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
  for (const std::string& file : files) {
    std::memcpy(names, file.c_str(), file.size() + 1);
    names += file.size() + 1;
  }
  GlobalUnlock(memory);
  // The handle goes out with WM_DROPFILES, and this code does not free it afterwards.
  return memory;
}

TEST_F(PlaylistWindowTest, DroppedFilesGoInAtTheRowUnderThePoint) {
  OpenList(Lines({0, 1}));
  RECT row = {};
  // LVM_GETITEMRECT reads from left which rectangle is wanted and then overwrites it with the
  // result.
  row.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageA(List(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  POINT point = {row.left + 5, (row.top + row.bottom) / 2};
  // The rectangle is relative to the list control, but a drop point is relative to the dialog that
  // gets the message.
  MapWindowPoints(List(), gPlaylistWindow, &point, 1);
  const std::vector<std::string> dropped = {wavs_[2], wavs_[3], wavs_[0], folder_ + "no dot"};
  SendMessageA(gPlaylistWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped, point)), 0);
  // The files go in before row 1 in their given order. The name without an extension is left out,
  // while wavs_[0] goes in although the list already holds it.
  EXPECT_EQ(Paths(), (std::vector<std::string>{wavs_[0], wavs_[2], wavs_[3], wavs_[0], wavs_[1]}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Cell(i, "#"), std::to_string(i + 1));
  // The last of the three inserted rows, at 1 to 3, is selected.
  EXPECT_EQ(GetSelectedPlaylistEntry(), 3);
  // Below the last row they are appended; a dropped playlist file replaces the rows.
  SendMessageA(gPlaylistWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({wavs_[3]}, POINT{5, 5})), 0);
  EXPECT_EQ(Cell(5, "path"), wavs_[3]);
  const std::string other = folder_ + "other.TXT";
  WriteTextFile(other, wavs_[2] + "\r\n");
  SendMessageA(gPlaylistWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other}, point)), 0);
  // The extension is recognised in capitals too, and the dropped list becomes the current playlist
  // file.
  EXPECT_EQ(Paths(), (std::vector<std::string>{wavs_[2]}));
  EXPECT_STREQ(gPlaylistSettings.PlaylistFile, other.c_str());
  DeleteFileA(other.c_str());
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistWindowTest, NextEntryAtTheLastRow) {
  OpenList(Lines({0, 1, 2}));
  const struct Case {
    int Loop;
    int Result;
  } cases[] = {{0, 0}, {1, 1}};
  for (const Case& c : cases) {
    gPlaylistSettings.Loop = c.Loop;
    SelectPlaylistEntry(2);
    // Both cases select row 0; only the result differs. 0 tells the caller that the list is over,
    // 1 that it goes on.
    EXPECT_EQ(SelectNextPlaylistEntry(), c.Result) << c.Loop;
    EXPECT_EQ(GetSelectedPlaylistEntry(), 0);
    EXPECT_EQ(gPlaylist.CurrentEntry, 0);
  }
  SelectPlaylistEntry(0);
  EXPECT_EQ(SelectNextPlaylistEntry(), 1);
  EXPECT_EQ(GetSelectedPlaylistEntry(), 1);
  DeleteFileA(listPath_.c_str());
}

// The gate list offers the joystick sources (codes 58 to 65) only while a joystick was
// captured; a gate beyond the list becomes "nothing".
TEST_F(PlaylistWindowTest, GateListHoldsTheJoystickSourcesOnlyWithAJoystick) {
  // This global is not among those that SetUp keeps, so the test puts it back by hand.
  const uint8_t savedJoystick = gJoystickPresent;
  const struct Case {
    uint8_t Joystick;
    // Item 0 is "nothing" and the others are shifted by 18: code 57 is item 39, the last of 40.
    // The eight joystick codes make it 48 items, with 65 as item 47.
    int Gate, Items, Kept;
  } cases[] = {{0, 57, 40, 57}, {0, 60, 40, 0}, {1, 60, 48, 60}, {1, 65, 48, 65}, {1, 66, 48, 0}};
  for (const Case& c : cases) {
    gJoystickPresent = c.Joystick;
    gPlaylistSettings.Gate = c.Gate;
    OpenWindow();
    // A break and not a return, so that the saved joystick state is still restored below.
    if (HasFatalFailure()) break;
    const HWND gate = GetDlgItem(gPlaylistWindow, IDC_PL_GATE);
    EXPECT_EQ(SendMessageA(gate, CB_GETCOUNT, 0, 0), c.Items) << c.Gate << " joystick " << int(c.Joystick);
    EXPECT_EQ(gPlaylistSettings.Gate, c.Kept) << c.Gate << " joystick " << int(c.Joystick);
    EXPECT_EQ(SendMessageA(gate, CB_GETCURSEL, 0, 0), c.Kept ? c.Kept - 18 : 0) << c.Gate;
    // Closed in each round, because every case has to open a new window with its own gate and
    // joystick state.
    SendMessageA(gPlaylistWindow, WM_COMMAND, IDOK, 0);
    PumpMessagesFor(50);
  }
  gJoystickPresent = savedJoystick;
}

TEST_F(PlaylistWindowTest, StopAfterEachFilePlaysOneEntryPerStart) {
  OpenList(Lines({0, 1, 2}));
  CheckDlgButton(gPlaylistWindow, IDC_PL_STOP_AFTER_EACH, BST_CHECKED);
  Press(IDC_PL_STOP_AFTER_EACH);
  // The timer runs on purpose: stopping has to hold although the ticks keep looking for a next
  // entry.
  SetTimer(gMainWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr);
  for (int start = 0; start < 2; ++start) {
    Press(IDC_PL_START);
    EXPECT_EQ(Text(IDC_PL_PLAYING), wavs_[start]);
    ASSERT_TRUE(WaitForPlaybackEnd());
    // The housekeeping ticks go on without starting another entry.
    PumpMessagesFor(600);
    EXPECT_EQ(gPlaylist.Running, 0);
    // The list stops but moves the selection on, so the second press plays the second file without
    // any choice by the user.
    EXPECT_EQ(GetSelectedPlaylistEntry(), start + 1);
    EXPECT_EQ(Text(IDC_PL_PLAYING), "none");
  }
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[0], wavs_[1]}));
  // A stop after one file is no end of the list, so neither run writes " stopped".
  EXPECT_EQ(LogWords(ReadTextFile(PlaylistLogPath())), (std::vector<std::string>{" started", " started"}));
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistWindowTest, EntriesPlayInOrderAndALoggedRunEnds) {
  // Also a first entry that cannot start: " started" then " stopped".
  OpenList(Lines({0, 1, 2}));
  SetTimer(gMainWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr);
  Press(IDC_PL_START);
  // Running is needed in the condition, because between two entries nothing plays for a moment
  // although the list goes on.
  ASSERT_TRUE(PumpMessagesUntil([] { return !gPlaylist.Running && !gPlaybackRunning; }, 20000));
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[0], wavs_[1], wavs_[2]}));
  const std::string log = ReadTextFile(PlaylistLogPath());
  EXPECT_EQ(LogWords(log), (std::vector<std::string>{" started", " stopped"}));
  EXPECT_NE(log.find(" " + listPath_ + " started\r\n"), std::string::npos) << log;

  // The window is already open, so this loads into it. The playable second file shows that the
  // list ends at the missing one and does not skip it.
  OpenList(folder_ + "missing.wav\r\n" + wavs_[0] + "\r\n");
  DeleteFileA(PlaylistLogPath().c_str());
  Press(IDC_PL_START);
  // Checked without pumping: the failed start has already ended the list when the press returns.
  EXPECT_EQ(gPlaylist.Running, 0);
  EXPECT_EQ(LogWords(ReadTextFile(PlaylistLogPath())), (std::vector<std::string>{" started", " stopped"}));
  // Told in the status window and the LOG, never by a box that would wait for a click.
  EXPECT_TRUE(gBoxes.empty());
  PumpMessagesFor(300);
  EXPECT_EQ(gPlaybackRunning, 0);
  DeleteFileA(listPath_.c_str());
}

constexpr char kEightBitRefused[] =
    "8 bit files cannot be played. This problem can be solved by converting the file into the 16 bit format.";

// An 8-bit file in the folder, which the NI-DAQmx outputs, made the output, refuse before they
// open.
std::string WriteRefusedWav(const std::string& folder) {
  // Changes gConfig, so a caller has to create its ReportedProblems first, which keeps it.
  gConfig.OutType[10] = NI_DAQMX;
  const std::string path = folder + "acht Bit \xFC.wav";
  const std::vector<uint8_t> bytes = MakeWavImage(2, RIG_SAMPLE_RATE, 1, RIG_SAMPLE_RATE / 4).Bytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

// The entry after the end of one starts with nobody at the machine, at once or after its
// pause: an output that refuses it ends the list with a report, not with a box; the entry that
// "Start" plays keeps its box.
TEST_F(PlaylistWindowTest, AnEntryTheOutputRefusesAfterTheFirstIsReportedWithoutABox) {
  ReportedProblems reported("playlist_refused");  // keeps gConfig
  const std::string refused = WriteRefusedWav(folder_);
  // The second entry could not be mistaken for the refused one, and it must not play either.
  OpenList(refused + "\r\n" + Lines({1}));
  SetTimer(gMainWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr);
  const struct {
    const char* Name;
    int Delay;
    bool ByStart;
  } cases[] = {
      {"next entry", 0, false},
      {"after the pause", 1, false},
      {"Start", 0, true},
  };
  int told = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    gPlaylistSettings.Delay = c.Delay;
    SelectPlaylistEntry(0);
    if (c.ByStart) {
      Press(IDC_PL_START);
    } else {
      // Running with nothing playing is what a housekeeping tick finds after an entry has ended.
      // The tick then starts the next entry, or its pause, without a click.
      gPlaylist.Running = 1;  // as at the end of the entry before
    }
    // The pause has to be over as well; the second case fails only after its delay of 1 s.
    ASSERT_TRUE(PumpMessagesUntil([] { return !gPlaylist.Running && !gPlaylist.DelayPending; }, 20000));
    PumpMessagesFor(300);
    EXPECT_EQ(gPlaybackRunning, 0) << "the entry behind the refused one does not play";
    EXPECT_EQ(gBoxes, c.ByStart ? std::vector<std::string>{kEightBitRefused} : std::vector<std::string>{});
    EXPECT_EQ(reported.TakeAlerts(), c.ByStart ? std::vector<std::string>{} : std::vector<std::string>{"PLAYLIST"});
    told += c.ByStart ? 0 : 1;
    // The alerts are taken away in each round, but the log texts add up: one after the first case,
    // two after the second, and still two after "Start", which tells by a box.
    EXPECT_EQ(reported.LogTexts(), std::vector<std::string>(told, kEightBitRefused));
    gBoxes.clear();
  }
  EXPECT_TRUE(PlayedFiles().empty());
  // No unattended start may remain marked, or a later refusal would be told in the wrong way.
  EXPECT_EQ(UnattendedStartAlert(), nullptr);
  DeleteFileA(refused.c_str());
  DeleteFileA(listPath_.c_str());
}

// First and last frame of each run of the value in the left channel.
struct SampleRun {
  // -1 means that the value was not found.
  long First = -1, Last = -1;
};
// Gives the span from the first to the last frame with exactly this value; gaps inside it do not
// show. The samples alternate left and right, so the step of 2 stays on the left channel, and
// index 24000 is frame 12000.
SampleRun FindRun(const std::vector<int16_t>& stereo, int16_t value) {
  SampleRun run;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2)
    if (stereo[i] == value) {
      if (run.First < 0) run.First = static_cast<long>(i / 2);
      run.Last = static_cast<long>(i / 2);
    }
  return run;
}

TEST_F(PlaylistWindowTest, RandomPausesLieBetweenTheTwoDelays) {
  gPlaylistSettings.Delay = 1;
  gPlaylistSettings.DelayRandom = 1;
  OpenList(Lines({0, 1, 2}));
  EXPECT_EQ(Text(IDC_PL_DELAY_TEXT), "1 ... 10 s");
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string raw = std::string(temp) + "playlist_sink_" + std::to_string(GetCurrentProcessId()) + ".raw";
  // The recording starts before the list, so the pauses can be measured in recorded frames and not
  // by the time of the messages.
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink record " + raw)));
  SetTimer(gMainWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr);
  Press(IDC_PL_START);
  ASSERT_TRUE(PumpMessagesUntil([] { return !gPlaylist.Running && !gPlaybackRunning && !gPlaylist.DelayPending; },
                                60000));
  // The sink records a little longer than the playback flags last, so that the end of the third
  // file is included.
  Sleep(300);
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink stop")));
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadRigSinkRecording(raw, &samples));
  DeleteFileA(raw.c_str());
  SampleRun runs[3];
  for (int i = 0; i < 3; ++i) {
    runs[i] = FindRun(samples, static_cast<int16_t>(4000 * (i + 1)));
    ASSERT_GE(runs[i].First, 0) << "entry " << i << " never sounded";
    // Up to 480 of the 12000 frames may be missing, which is 10 ms at 48000 Hz.
    EXPECT_GE(runs[i].Last - runs[i].First + 1, RIG_SAMPLE_RATE / 4 - 480) << i;
  }
  for (int i = 0; i < 2; ++i) {
    // Distance from the last frame of one file to the first of the next: 48000 frames are a pause
    // of 1 s.
    const double pause = static_cast<double>(runs[i + 1].First - runs[i].Last) / RIG_SAMPLE_RATE;
    // The pause is at least the shorter delay; the longer one bounds it, with room for a
    // loaded machine's late timer.
    EXPECT_GE(pause, 0.98) << i;
    EXPECT_LE(pause, 10.0 + 3.0) << i;
  }
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistWindowTest, FailedDelayedStartEndsTheList) {
  gPlaylistSettings.Delay = 1;
  // The missing file stands in the middle: the first entry proves that the list ran, the last one
  // that it did not go on.
  OpenList(Lines({0}) + folder_ + "missing.wav\r\n" + Lines({1}));
  SetTimer(gMainWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr);
  Press(IDC_PL_START);
  // Running stays set through the pause, so it alone marks the end here.
  ASSERT_TRUE(PumpMessagesUntil([] { return !gPlaylist.Running; }, 20000));
  // Gives further ticks the chance to start the last entry, which must not happen.
  PumpMessagesFor(300);
  EXPECT_EQ(gPlaylist.DelayPending, 0);
  EXPECT_EQ(gPlaybackRunning, 0);
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[0]}));
  EXPECT_EQ(LogWords(ReadTextFile(PlaylistLogPath())), (std::vector<std::string>{" started", " stopped"}));
  DeleteFileA(listPath_.c_str());
}

// Runs the same window by time table. The test moves the clock and calls the timer step itself, so
// the moments come without waiting, while the files still play in real time.
class PlaylistTimetableTest : public PlaylistWindowTest {
 protected:
  void SetUp() override {
    PlaylistWindowTest::SetUp();
    // Has to come after the base SetUp, which resets all playlist settings.
    gPlaylistSettings.Timetable = 1;
  }
  // One tick of the main window's timers.
  void Tick() { ServicePlaylistTimetable(gMainWindow); }
  void TickAndFinish() {
    Tick();
    ASSERT_TRUE(WaitForPlaybackEnd());
  }
  TestClock clock_;
};

TEST_F(PlaylistTimetableTest, RelativeRowsStartASecondAfterTheirMomentsAndEnd) {
  clock_.SetLocal(2026, 6, 10, 12, 0);
  OpenList("0\t" + wavs_[0] + "\r\n10\t" + wavs_[1] + "\r\n25\t" + wavs_[2] + "\r\n");
  Press(IDC_PL_START);
  EXPECT_EQ(gPlaylist.Running, 1);
  const int64_t start = clock_.Now();
  // A row starts once the clock has passed its moment, not at it: the row for 10 s is still silent
  // at +10 and plays at +11. Played counts all files so far.
  const struct Step {
    int At;
    size_t Played;
  } steps[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {24, 2}, {25, 2}, {26, 3}};
  for (const Step& s : steps) {
    clock_.SetNow(start + s.At);
    TickAndFinish();
    EXPECT_EQ(PlayedFiles().size(), s.Played) << "at +" << s.At << " s";
  }
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[0], wavs_[1], wavs_[2]}));
  // After its last row a table relative to the start is over and ends by itself.
  EXPECT_EQ(gPlaylist.Running, 0);
  EXPECT_EQ(LogWords(ReadTextFile(PlaylistLogPath())), (std::vector<std::string>{" started", " stopped"}));
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistTimetableTest, RowsOfEqualTimesFollowEachOther) {
  clock_.SetLocal(2026, 6, 10, 12, 0);
  OpenList(Lines({0, 1, 2}, "0 s"));
  Press(IDC_PL_START);
  clock_.Advance(1);
  // The clock stands still during the three ticks. Each later row is due at once, because its
  // moment is not later than the last start, and none is lost.
  for (int i = 0; i < 3; ++i) TickAndFinish();
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[0], wavs_[1], wavs_[2]}));
  EXPECT_EQ(gPlaylist.Running, 0);
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistTimetableTest, AMomentDuringPlaybackIsSkipped) {
  clock_.SetLocal(2026, 6, 10, 12, 0);
  // Written again with 2 s of sound, so that the first file is still playing at the second tick.
  WriteConstantWav(wavs_[0], 4000, 2.0);
  OpenList("0\t" + wavs_[0] + "\r\n1\t" + wavs_[1] + "\r\n3\t" + wavs_[2] + "\r\n");
  Press(IDC_PL_START);
  clock_.Advance(1);
  Tick();
  ASSERT_EQ(gPlaybackRunning, 1);
  clock_.Advance(1);
  Tick();  // row 1 falls while row 0 plays
  // The row is passed over for good and the selection waits at row 2. Its moment, 3 s, is passed
  // at the last tick, when the clock stands at 4 s.
  EXPECT_EQ(GetSelectedPlaylistEntry(), 2);
  ASSERT_TRUE(WaitForPlaybackEnd());
  clock_.Advance(2);
  TickAndFinish();
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[0], wavs_[2]}));
  EXPECT_EQ(gPlaylist.Running, 0);
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistTimetableTest, AbsoluteTimesStartAtTheNextOfThem) {
  gPlaylistSettings.StartBase = ABSOLUTE_TIME;
  clock_.UseOffset(60);
  clock_.SetLocal(2026, 6, 10, 12, 0);
  const int64_t noon = clock_.Now();
  OpenList(Lines({0}, "08:00:00") + Lines({1}, "20:00:00"));
  EXPECT_EQ(Cell(0, "start"), "08:00:00.0");
  Press(IDC_PL_START);
  // At noon the row for 20:00 comes first, so the table does not begin at its top.
  EXPECT_EQ(GetSelectedPlaylistEntry(), 1);
  EXPECT_EQ(gPlaylist.NextStartTime, noon + 8 * 3600);
  clock_.SetNow(noon + 8 * 3600 + 1);
  TickAndFinish();
  EXPECT_EQ(gPlaylist.NextStartTime, noon + 20 * 3600);  // 08:00 of the next day
  EXPECT_EQ(GetSelectedPlaylistEntry(), 0);
  clock_.SetNow(noon + 20 * 3600 + 1);
  TickAndFinish();
  // 32 h after noon is 20:00 of the next day: the table goes round again.
  EXPECT_EQ(gPlaylist.NextStartTime, noon + 32 * 3600);
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[1], wavs_[0]}));
  // A table of absolute times has no end of its own, so only Stop ends it and writes " stopped".
  EXPECT_EQ(gPlaylist.Running, 1);
  Press(IDC_PL_STOP);
  EXPECT_EQ(gPlaylist.Running, 0);
  EXPECT_EQ(LogWords(ReadTextFile(PlaylistLogPath())), (std::vector<std::string>{" started", " stopped"}));
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistTimetableTest, SunsetRowStartsBeforeSunset) {
  gPlaylistSettings.StartBase = RELATIVE_TO_SUNSET;
  clock_.UseOffset(120);
  clock_.SetLocal(2026, 6, 10, 12, 0);
  // Must be set before the list opens and the sunset is computed, as both use it.
  gTimeTableLocation = {63.4f, 10.4f};
  OpenList(Lines({0}, "-1800"));
  EXPECT_EQ(Text(IDC_PL_OFFSET1), "63.4");
  Press(IDC_PL_START);
  const int sunset = ComputeSunriseSunset(2);
  const int64_t midnight = clock_.Now() - 12 * 3600;
  EXPECT_EQ(gPlaylist.NextStartTime, midnight + 60 * sunset - 1800);
  // Exactly at the moment nothing may start yet; one second later the file plays.
  clock_.SetNow(gPlaylist.NextStartTime);
  TickAndFinish();
  EXPECT_TRUE(PlayedFiles().empty());
  clock_.Advance(1);
  TickAndFinish();
  EXPECT_EQ(PlayedFiles(), (std::vector<std::string>{wavs_[0]}));
  DeleteFileA(listPath_.c_str());
}

// A moment of the table comes with nobody at the machine: a file that cannot be read, or one
// that the output refuses, ends the table with a report in the status window and the LOG.
TEST_F(PlaylistTimetableTest, AFileThatCannotPlayEndsTheTableWithoutABox) {
  // Has to exist before the cases are built, because WriteRefusedWav changes the output type.
  ReportedProblems reported("timetable_refused");  // keeps gConfig
  const std::string missing = folder_ + "missing.wav";
  const struct {
    std::string File;
    std::string Told;
  } cases[] = {
      {missing, missing + " can not be read: the playlist was stopped."},
      {WriteRefusedWav(folder_), kEightBitRefused},
  };
  std::vector<std::string> told;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    // The playlist log is read afresh for each case, whereas the reported texts add up in told.
    DeleteFileA(PlaylistLogPath().c_str());
    clock_.SetLocal(2026, 6, 10, 12, 0);
    OpenList("0\t" + c.File + "\r\n5\t" + wavs_[0] + "\r\n");
    Press(IDC_PL_START);
    clock_.Advance(1);
    Tick();
    EXPECT_EQ(gPlaylist.Running, 0);
    EXPECT_EQ(gPlaybackRunning, 0);
    // The clock is now at 11 s, past the 5 s of the second row, but the ended table must not play
    // it.
    clock_.Advance(10);
    Tick();
    EXPECT_TRUE(PlayedFiles().empty());
    EXPECT_EQ(gBoxes, std::vector<std::string>{});
    EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>{"PLAYLIST"});
    told.push_back(c.Told);
    EXPECT_EQ(reported.LogTexts(), told);
    EXPECT_EQ(LogWords(ReadTextFile(PlaylistLogPath())), (std::vector<std::string>{" started", " stopped"}));
  }
  DeleteFileA(cases[1].File.c_str());
  DeleteFileA(listPath_.c_str());
}

// A channel that listens to the playback starts monitoring with each file: under a moment of the
// table its refusal is reported too, and the file still plays.
TEST_F(PlaylistTimetableTest, AMonitoringStartThatFailsUnderAMomentIsReportedAndTheFilePlays) {
  ReportedProblems reported("timetable_monitoring");
  gConfig.DeviceType[1] = PLAYBACK;
  // 1000 is no power of two, so the monitoring start refuses it while the playback itself has no
  // objection.
  gConfig.FftLength = 1000;  // refused by the monitoring start
  clock_.SetLocal(2026, 6, 10, 12, 0);
  OpenList("0\t" + wavs_[0] + "\r\n");
  // Catches boxes in addition to RecordBox, which sees only those that go through the platform
  // hook.
  StartCatchingMessageBoxes();
  Press(IDC_PL_START);
  clock_.Advance(1);
  TickAndFinish();
  const std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
  StopCatchingMessageBoxes();
  // The text behind the check is read only when the check fails, so the empty list is not indexed.
  EXPECT_EQ(boxes.size(), 0u) << boxes[0].Text;
  EXPECT_EQ(PlayedFiles(), std::vector<std::string>{wavs_[0]});
  EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>{"PLAYLIST"});
  const std::vector<std::string> told = reported.LogTexts();
  ASSERT_EQ(told.size(), 1u);
  // A search limited to position 0 tests for the beginning, so the rest of the message may change.
  EXPECT_EQ(told[0].rfind("The FFT size 1000 is not a power of two", 0), 0u) << told[0];
  DeleteFileA(listPath_.c_str());
}

TEST_F(PlaylistTimetableTest, ATableWithoutRowsDoesNotStart) {
  clock_.SetLocal(2026, 6, 10, 12, 0);
  OpenList("");
  Press(IDC_PL_START);
  EXPECT_EQ(gPlaylist.Running, 0);
  clock_.Advance(5);
  Tick();
  EXPECT_EQ(gPlaybackRunning, 0);
  // Even this start is logged, and its end at once after it.
  EXPECT_EQ(LogWords(ReadTextFile(PlaylistLogPath())), (std::vector<std::string>{" started", " stopped"}));
  DeleteFileA(listPath_.c_str());
}

}  // namespace
