// The evaluation of ended calls on a real Detected Calls window: rows, class counts,
// groups, the row limit and the call list file.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/call_measurement.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "common/list_views.h"
#include "common/number_text.h"
#include "engine/block_processing.h"
#include "engine/call_file_names.h"
#include "engine/channel_state.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"
#include "tests/support/call_analysis_setup.h"
#include "tests/support/kept_globals.h"
#include "tests/support/list_view_cells.h"
#include "tests/support/test_folders.h"
#include "tests/support/test_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace CallFlags;
using Texts = std::vector<std::string>;

// Runs measurement, evaluation, list view and file together on channel 0. The settings changed
// here are globals, so they are kept before the first change and restored after the windows are
// gone.
class CallEvaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    globals_.Keep(gConfig, gCallSettings, gConfigPath);
    folder_ = UseTestConfigFolder("call_evaluation_" + std::to_string(GetCurrentProcessId()));
    // The folder is stored with a closing backslash, and it has to be set before BuildCallFileName
    // derives the call file's path from the configuration.
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\", folder_.string().c_str());
    SetUpCallAnalysis(0, 1u, '.');

    main_ = CreateTestMainWindow("CallEvaluationTestMain");
    OpenDetectedCallsWindow(main_);
    ASSERT_NE(gDetectedCallsWindow, nullptr);
    BuildCallFileName(0, callFile_, 0, 0);
    // The recordings' folder, which the first recording would make.
    fs::create_directories(fs::path(callFile_).parent_path());
  }
  void TearDown() override {
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    // The handle is a global that outlives the test, so it is cleared to keep a destroyed window
    // from being used later.
    gDetectedCallsWindow = nullptr;
    DestroyWindow(main_);
    ReleaseCallTraceBuffers(0);
    globals_.Restore();
    RemoveTestFolder(folder_);
  }
  // A call of steps at 60 bins (58593 Hz) starting at the position, evaluated at its end.
  static void EvaluateAt(uint64_t position, int steps) {
    BeginCallMeasurement(0, position, 1);
    // At 250000 samples per second and 64 samples per step, 8 steps last 512 / 250000 = 0.002048
    // s, while 2 steps last 0.000512 s.
    for (int i = 0; i < steps; ++i) AddCallMeasurementStep(0, 60, 1000, 1, 0, 0.0);
    EvaluateCall(0);
  }
  static HWND Calls() { return GetChannelCallList(gDetectedCallsWindow, 0); }
  static HWND Statistics() { return GetChannelCallStatisticsList(gDetectedCallsWindow, 0); }
  std::string FileText() const {
    // Binary mode keeps the carriage returns, which the expected texts contain. A file that does
    // not exist gives an empty string.
    std::ifstream in(callFile_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  HWND main_ = nullptr;
  fs::path folder_;
  char callFile_[FILE_NAME_PATH_SIZE] = "";
  KeptGlobals globals_;
};

TEST_F(CallEvaluation, RowsCountsGroupsAndTheFile) {
  EvaluateAt(250000, 8);  // 0.002048 s
  EvaluateAt(275000, 8);  // 0.1 s later
  EvaluateAt(400000, 8);  // 0.5 s: a new group
  ASSERT_EQ(GetListViewRowCount(Calls()), 3);
  // Bin 60 lies at 60 * 976.5625 = 58593.75 Hz, and the cell shows the whole hertz without
  // rounding up. The duration 0.002048 is cut to three decimals.
  EXPECT_EQ(ListRowCells(Calls(), 0), (Texts{"1", "?", "0", "0.002", "58593"}));
  EXPECT_EQ(ListRowCells(Calls(), 1), (Texts{"2", "?", "0", "0.002", "58593"}));
  EXPECT_EQ(ListRowCells(Calls(), 2), (Texts{"3", "?", "1", "0.002", "58593"}));
  // Statistics row "?": 3 calls; the first group counted once, the current group holds one.
  HWND statistics = Statistics();
  const int unknown = FindListViewItem(statistics, "?");
  ASSERT_GE(unknown, 0);
  EXPECT_EQ(GetListCellNumber(statistics, unknown, 1), 3);
  EXPECT_EQ(GetListCellNumber(statistics, unknown, 2), 1);
  EXPECT_EQ(GetListCellNumber(statistics, unknown, 3), 1);
  EXPECT_EQ(gCallMeasurements[0].StatisticsChanged, 1);
  // "?" is no class: the call-class trigger source stays off.
  EXPECT_EQ(TriggerSourceEntry(SOURCE_INDEX_CALL_CLASS), 0);
  // The file: the header of the list, then one line per call.
  EXPECT_EQ(FileText(),
            "number\tclass\tgroup\tduration\tmax frequency\r\n"
            "1\t?\t0\t0.002\t58593\r\n2\t?\t0\t0.002\t58593\r\n3\t?\t1\t0.002\t58593\r\n");
}

TEST_F(CallEvaluation, HtmlFileKeepsItsTailBehindEveryRecord) {
  gCallSettings.FileFormat = 1;
  // SetUp built the name while the former format was set, so it is built again after the change.
  BuildCallFileName(0, callFile_, 0, 0);
  EvaluateAt(250000, 8);
  EvaluateAt(275000, 8);
  const std::string text = FileText();
  const std::string tail = "</TABLE></BODY></HTML>";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // The first place where the tail is found must also be the end of the file. A second record
  // appended behind the old tail would leave an earlier match and fail here.
  EXPECT_EQ(text.find(tail), text.size() - tail.size()) << "the tail only once";
  EXPECT_NE(text.find("<TR><TD>2</TD><TD>?</TD><TD>0</TD><TD>0.002</TD><TD>58593</TD></TR>"), std::string::npos);
}

TEST_F(CallEvaluation, TheListKeepsMaxCallEntriesPlusOneRows) {
  gCallSettings.MaxCallEntries = 2;
  // Six calls start 0.1 s apart, at 250000 up to 375000, so twice as many are evaluated as the
  // list may hold.
  for (int i = 0; i < 6; ++i) EvaluateAt(250000 + 25000ull * i, 4);
  ASSERT_EQ(GetListViewRowCount(Calls()), 3);
  // With three of six rows left and number 6 in the last one, it is older rows that made room,
  // while the numbering runs on.
  EXPECT_EQ(ListRowCells(Calls(), 2)[0], "6");
  char last[CALL_CLASS_TEXT_SIZE];
  GetLastCallListField(0, last);
  EXPECT_STREQ(last, "?");
}

TEST_F(CallEvaluation, DroppedAndGatedCallsLeaveNoRow) {
  gCallSettings.MinCallDuration = 0.001f;
  EvaluateAt(250000, 2);  // 0.5 ms: dropped
  EXPECT_EQ(GetListViewRowCount(Calls()), 0);
  // A call below the minimum duration does not use up a number, so the next accepted call would
  // still be number 1.
  EXPECT_EQ(gCallMeasurements[0].CallNumber, 0);
  gCallSettings.Flags2 = CallFlags2::ONLY_WHILE_SAVING;
  // Eight steps last about 2 ms and pass the 1 ms minimum, so here it is the saving condition that
  // holds the call back.
  EvaluateAt(250000, 8);
  EXPECT_EQ(GetListViewRowCount(Calls()), 0);
  EXPECT_EQ(gCallMeasurements[0].StepCount, 8) << "the call stays running";
  EXPECT_FALSE(fs::exists(callFile_));
}

TEST_F(CallEvaluation, WithoutTheWindowNoFileIsStarted) {
  DestroyWindow(gDetectedCallsWindow);
  // TearDown destroys the window if this handle is set, so it must be null after the early
  // DestroyWindow.
  gDetectedCallsWindow = nullptr;
  EvaluateAt(250000, 8);
  // The call is still counted without a window; what is missing is the row and, with it, the file
  // record.
  EXPECT_EQ(gCallMeasurements[0].CallNumber, 1);
  EXPECT_FALSE(fs::exists(callFile_)) << "no list, no record and no header";
  // The buffer starts with text so that the check below proves an empty string was written, not
  // that the buffer was left alone.
  char last[CALL_CLASS_TEXT_SIZE] = "x";
  GetLastCallListField(0, last);
  EXPECT_STREQ(last, "");
}

}  // namespace
