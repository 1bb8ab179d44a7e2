// A playlist run by the real program: started over DDE, its entries heard in order through the
// sound card (the rig's sink) with the pauses between them, and its playlist.log.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"
#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"
#include "tools/probe/probe_lib.h"

namespace {

using namespace recording_road;

constexpr DWORD kDdeTimeoutMs = 5000;
// The entries are written at this rate, and frame counts of the sink's recording are turned into
// seconds with it.
constexpr int kSinkRate = 48000;
constexpr char kPlaylistCaption[] = "Quorvel-TOLVANE Playlist";

class PlaylistRunTest : public RecordingRoadTest {
 protected:
  // Returns an empty text as long as no log exists, so the test can poll it from before the run
  // begins.
  std::string PlaylistLog() {
    std::vector<std::string> logs;
    FindFiles(folder_ + "data\\", "playlist.log", &logs);
    std::string text;
    if (!logs.empty()) ReadWholeFile(logs[0], &text);
    return text;
  }
  HWND PlaylistWindow() {
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
      if (GetCaption(dialog) == kPlaylistCaption) return dialog;
    return nullptr;
  }
};

// First and last frame of the left channel's run of the value.
std::pair<long, long> FindRun(const std::vector<int16_t>& stereo, int16_t value) {
  // Stays -1 when the value never occurs. Interleaved pairs are stepped over, so i / 2 is the
  // frame: for {0,0, 5000,5000, 5000,5000} and 5000 the result is {1, 2}. Only the outermost
  // matches count; other values between them do not split the run.
  long first = -1, last = -1;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2)
    if (stereo[i] == value) {
      if (first < 0) first = static_cast<long>(i / 2);
      last = static_cast<long>(i / 2);
    }
  return {first, last};
}

TEST_F(PlaylistRunTest, DdeStartPlaysTheEntriesWithTheirPausesAndLogsTheRun) {
  ConfigureBatPreset();
  // A fatal assertion in a helper returns from the helper only, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  // The literal is split because \xE4 would otherwise take the following "c" as another hex digit.
  const std::string media = folder_ + "N\xE4" "chte 2026\\";
  CreateDirectoryA(media.c_str(), nullptr);
  std::string list;
  std::vector<std::string> entries;
  for (int i = 0; i < 3; ++i) {
    entries.push_back(media + "Grand Caf\xE9 \xFC " + std::to_string(i + 1) + ".wav");
    // Each entry is 0.3 s (14400 frames) of one constant level, 5000, 10000 or 15000, so the level
    // alone tells in the sink's recording which entry was playing.
    ASSERT_TRUE(WriteMonoWavFile(entries.back(), kSinkRate, std::vector<int16_t>(kSinkRate * 3 / 10, 5000 * (i + 1))));
    list += "#EXTINF:0,call " + std::to_string(i + 1) + "\r\n" + entries.back() + "\r\n";
  }
  const std::string listPath = media + "Abend.m3u";
  ASSERT_TRUE(WriteWholeFile(listPath, "#EXTM3U\r\n" + list));
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"outtype10", "0"},
                                                {"outdeviceid10", "0"},
                                                {"Playlist/file", listPath},
                                                {"Playlist/delay", "1"},
                                                {"Playlist/delayrandom", "0"},
                                                {"Playlist/dt1", "1.500000"},
                                                {"Playlist/timetable", "0"},
                                                {"PlayMode/createlogfile", "1"}}));
  Start("/DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  ASSERT_NO_FATAL_FAILURE(CloseChooser());
  std::string error;
  ASSERT_TRUE(WaitForDdeServer("TOLVANE", "main", kDdeTimeoutMs, &error)) << error;

  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string raw = std::string(temp) + "playlist_run_" + std::to_string(GetCurrentProcessId()) + ".raw";
  // Recording begins before the playlist does, so the start of the first entry is not missed.
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink record " + raw)));
  ASSERT_TRUE(ExecuteDdeCommand("TOLVANE", "main", "playlist_start", kDdeTimeoutMs, &error)) << error;
  const DWORD start = GetTickCount();
  // Also ends when the program exits or after 30 s; the checks of the log below then report what
  // is missing.
  while (PlaylistLog().find(" stopped") == std::string::npos && Running() && GetTickCount() - start < 30000)
    Sleep(200);
  Sleep(1500);  // the last entry still plays after the list has ended
  ASSERT_TRUE(IsRigReplyOk(SendRigSoundCommand("sink stop")));
  const std::string log = PlaylistLog();
  EXPECT_NE(log.find(" " + listPath + " started\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" " + listPath + " stopped\r\n"), std::string::npos) << log;
  // A missing " stopped" gives npos, the largest value, and would pass here; the two checks above
  // catch that case.
  EXPECT_LT(log.find(" started"), log.find(" stopped"));

  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadRigSinkRecording(raw, &samples));
  DeleteFileA(raw.c_str());
  std::pair<long, long> runs[3];
  for (int i = 0; i < 3; ++i) {
    runs[i] = FindRun(samples, static_cast<int16_t>(5000 * (i + 1)));
    ASSERT_GE(runs[i].first, 0) << "entry " << i + 1 << " was not heard";
    // Up to 480 frames (10 ms) may be missing from the 14400 at the exact level.
    EXPECT_GE(runs[i].second - runs[i].first + 1, kSinkRate * 3 / 10 - 480) << "entry " << i + 1;
  }
  for (int i = 0; i < 2; ++i) {
    // From the last frame of one entry to the first of the next: 1.5 s are 72000 frames, and the
    // bound of 1.48 s lets 960 of them go. Entries heard in the wrong order give a negative pause
    // and fail too. There is no upper bound.
    const double pause = static_cast<double>(runs[i + 1].first - runs[i].second) / kSinkRate;
    EXPECT_GE(pause, 1.48) << "after entry " << i + 1;
  }

  // The window shows the list; closing it leaves a program that ends cleanly.
  HWND playlist = PlaylistWindow();
  ASSERT_NE(playlist, nullptr);
  EXPECT_EQ(SendMessageA(GetDlgItem(playlist, 1607), LVM_GETITEMCOUNT, 0, 0), 3);
  // Posted rather than sent, so the test does not block in the dialog's handler; the loop below
  // waits up to 5 s for the window to go.
  PostMessageA(playlist, WM_COMMAND, IDOK, 0);
  const DWORD closing = GetTickCount();
  while (IsWindow(playlist) && GetTickCount() - closing < 5000) Sleep(50);
  EXPECT_FALSE(IsWindow(playlist));
  ExpectNoDialog("after the playlist");
  CloseAndExpectCleanEnd();
}

}  // namespace
