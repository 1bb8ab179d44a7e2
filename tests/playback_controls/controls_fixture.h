// The playback windows and inputs as the program runs them: a stand-in main window of the
// program's menu with the real timer, wave-output and menu command handling, the program's
// dialogs, real WAV files of constant sample values in a folder with non-ASCII letters, and the
// rig's sound sink to hear which file played.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/main_window_handle.h"
#include "tests/playback/playback_test_files.h"
#include "tests/support/kept_globals.h"
#include "tests/support/test_windows.h"

extern std::vector<std::string> gControlsBoxes;  // message boxes the code under test showed
extern int gControlsHousekeepingTicks;           // housekeeping timer messages of the main stand-in

// The main stand-in: class "TolWClassP_controls", caption "Quorvel TOLVANE (controls test)".
HWND ControlsMainWindow();


// The sink's recording of what played meanwhile.
class SinkRecording {
 public:
  SinkRecording();
  ~SinkRecording();
  // Stops the recording and returns its samples (both channels interleaved).
  std::vector<int16_t> Stop();

 private:
  std::string raw_;
  bool running_ = false;
};
// The constant values heard, in order of their first appearance (runs of a few frames count;
// silence is left out).
std::vector<int16_t> ValuesHeard(const std::vector<int16_t>& samples);
// The frames of silence (both channels at most 1 apart from 0) in a row, the longest run.
size_t LongestSilence(const std::vector<int16_t>& samples);

bool IsMenuChecked(UINT item);

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A playlist file of the entries, one path per line.
  void WritePlaylist(const std::vector<std::string>& entries, const char* name = "list.txt");
  bool WaitForPlaybackEnd(DWORD timeoutMs = 15000);

  KeptGlobals kept_;
  std::string folder_;       // ends with '\'
  std::string listPath_;
  std::vector<std::string> files_;  // removed after the test
};
