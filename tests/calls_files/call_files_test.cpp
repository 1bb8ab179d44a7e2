// The call list, call log and statistics files written from a real Detected Calls window
// in this process, on channel 3 with channel 1 active beside it. With CALL_FILES_OUTPUT set
// (a Unix folder) the files stay there for the outside readers of check_call_files.py.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "analysis/call_measurement.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "common/list_views.h"
#include "common/number_text.h"
#include "engine/channel_state.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "ui/startup.h"
#include "tests/support/call_analysis_setup.h"
#include "tests/support/kept_globals.h"
#include "tests/support/test_folders.h"
#include "tests/support/test_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace CallFlags;

constexpr int CH = 2;  // "ch3", the second active position
const std::string HTML_START =
    "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
    "CELLPADDING=2>\r\n";
const std::string HTML_TAIL = "</TABLE></BODY></HTML>";
const std::string XML_START =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- created by Quorvel-TOLVANE (www.quorvel.example) --> \r\n";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TraceTitle(int j) {
  char title[16];
  std::snprintf(title, sizeof title, "t%d", j);
  return title;
}

std::string Label(int id) {
  char text[2048] = "";
  GetDlgItemTextA(gDetectedCallsWindow, id, text, sizeof text);
  return text;
}

std::string CallFile(int kind, int recent) {
  char path[FILE_NAME_PATH_SIZE];
  BuildCallFileName(CH, path, kind, recent);
  return path;
}

// The output root: CALL_FILES_OUTPUT as a Wine drive path, else a temporary folder.
fs::path OutputRoot(bool* kept) {
  const char* unix = std::getenv("CALL_FILES_OUTPUT");
  *kept = unix && unix[0];
  if (!*kept) return fs::temp_directory_path() / ("call_files_" + std::to_string(GetCurrentProcessId()));
  std::string path = std::string("Z:") + unix;
  for (char& c : path)
    if (c == '/') c = '\\';
  return fs::path(path);
}

class CallFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    globals_.Keep(gConfig, gCallSettings, gChannelStates[CH], gDecimalSeparator, gLogResetEnabled, gConfigPath);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = OutputRoot(&kept_);
    folder_ = root_ / info->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::snprintf(gConfigPath, sizeof gConfigPath, "%s", (folder_ / "tolvane.ini").string().c_str());
    UseBase(folder_.string());
    SetUpCallAnalysis(CH, 1u | 1u << CH, ',');

    main_ = CreateTestMainWindow("CallFilesTestMain");
  }
  void TearDown() override {
    Close();
    DestroyWindow(main_);
    ReleaseCallTraceBuffers(CH);
    globals_.Restore();
    if (!kept_) RemoveTestFolder(root_);
  }
  // The recordings' base folder; the channel's folder below it is made.
  static void UseBase(const std::string& folder) {
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\", folder.c_str());
    std::error_code ignored;
    fs::create_directories(fs::path(folder) / "ch3", ignored);
  }
  // The window for the settings as they are now.
  void Open() {
    Close();
    OpenDetectedCallsWindow(main_);
    ASSERT_NE(gDetectedCallsWindow, nullptr);
  }
  static void Close() {
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
  }
  // A call of steps at 60 bins (58593 Hz) starting at the position, evaluated at its end.
  static void EvaluateAt(uint64_t position, int steps) {
    BeginCallMeasurement(CH, position, 1);
    for (int i = 0; i < steps; ++i) AddCallMeasurementStep(CH, 60, 1000, 1, 0, 0.0);
    EvaluateCall(CH);
  }
  static HWND Statistics() { return GetChannelCallStatisticsList(gDetectedCallsWindow, CH); }

  HWND main_ = nullptr;
  fs::path root_;
  fs::path folder_;
  bool kept_ = false;
  KeptGlobals globals_;
};

// The first call writes the start and its record in one go; each further record goes over
// the closing tail, which follows it again. The recent twin is written the same way.
TEST_F(CallFiles, NewFilesAndAppendsInEachFormat) {
  gLogResetEnabled = 1;
  struct Case {
    int format;
    std::string start, first, second, tail;
  } cases[] = {
      {0, "number\tclass\tgroup\tduration\tmax frequency\r\n", "1\t?\t0\t0,002\t58593\r\n",
       "2\t?\t0\t0,002\t58593\r\n", ""},
      {1,
       HTML_START + "\r\n<TR><TD>number</TD><TD>class</TD><TD>group</TD><TD>duration</TD><TD>max frequency</TD></TR>",
       "<TR><TD>1</TD><TD>?</TD><TD>0</TD><TD>0,002</TD><TD>58593</TD></TR>",
       "<TR><TD>2</TD><TD>?</TD><TD>0</TD><TD>0,002</TD><TD>58593</TD></TR>", HTML_TAIL},
      {2, XML_START + "<calls>\r\n",
       "<record><number>1</number><class>?</class><group>0</group><duration>0,002</duration>"
       "<max_frequency>58593</max_frequency></record>",
       "<record><number>2</number><class>?</class><group>0</group><duration>0,002</duration>"
       "<max_frequency>58593</max_frequency></record>",
       "</calls>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    gCallSettings.FileFormat = k.format;
    ResetCallCounters();
    Open();
    EvaluateAt(250000, 8);
    for (int recent = 0; recent < 2; ++recent) EXPECT_EQ(ReadText(CallFile(0, recent)), k.start + k.first + k.tail);
    EvaluateAt(275000, 8);
    for (int recent = 0; recent < 2; ++recent)
      EXPECT_EQ(ReadText(CallFile(0, recent)), k.start + k.first + k.second + k.tail);
  }
}

// The labels under the lists show the main files' paths with a file per recording or per
// day; the recent twins never replace them.
TEST_F(CallFiles, LabelsShowThePathsOfFilesPerRecordingOrDay) {
  gLogResetEnabled = 1;
  struct Case {
    const char* what;
    uint32_t flags, flags2;
    bool shown;
  } cases[] = {
      {"one file", 0, 0, false},
      {"per recording", LOG_PER_FILE, 0, true},
      {"per day", 0, CallFlags2::LOG_PER_DAY, true},
      {"per session", 0, CallFlags2::LOG_PER_SESSION, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | CLASSIFY | DURATION | k.flags);
    gCallSettings.Flags2 = static_cast<int32_t>(k.flags2);
    std::snprintf(gChannelStates[CH].FilePath, CHANNEL_PATH_SIZE, "%s\\ch3\\rec 7.wav", folder_.string().c_str());
    Open();
    SetDlgItemTextA(gDetectedCallsWindow, CALL_LIST_LABEL_ID, "-");
    SetDlgItemTextA(gDetectedCallsWindow, CALL_STATISTICS_LABEL_ID, "-");
    EvaluateAt(250000, 8);
    EXPECT_EQ(WriteCallStatisticsFile(CH, 0), 1);
    EXPECT_EQ(WriteCallStatisticsFile(CH, 1), 1);
    EXPECT_EQ(Label(CALL_LIST_LABEL_ID), k.shown ? CallFile(0, 0) : "-");
    EXPECT_EQ(Label(CALL_STATISTICS_LABEL_ID), k.shown ? CallFile(1, 0) : "-");
    EXPECT_TRUE(fs::exists(CallFile(0, 0)));
    EXPECT_TRUE(fs::exists(CallFile(0, 1)));
  }
  // One file per recording lies beside the channel's recording.
  gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | LOG_PER_FILE);
  gCallSettings.Flags2 = 0;
  EXPECT_EQ(CallFile(0, 0), (folder_ / "ch3" / "rec 7_calls.txt").string());
}

// The call log file keeps ten times its header's length in blanks behind the header when
// class columns may be added later.
TEST_F(CallFiles, CallLogFilesKeepHeadRoomForClassColumns) {
  struct Case {
    int format;
    bool padded;
  } cases[] = {{0, true}, {1, true}, {2, true}, {0, false}, {1, false}};
  const char* const cells[] = {"12/16/26 10:00:00", "a&b.wav", "1,5", "?", "2", "2"};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.format) + (k.padded ? " padded" : ""));
    // Padded and plain files in folders of their own.
    UseBase((folder_ / (k.padded ? "padded" : "plain")).string());
    gCallSettings.FileFormat = k.format;
    const uint32_t multiple = k.padded ? static_cast<uint32_t>(MULTIPLE_CLASSES) : 0u;
    gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | CLASSIFY | multiple);
    gCallSettings.Flags2 = static_cast<int32_t>(CallFlags2::COMPOSITE_CLASSES);
    Open();
    HWND log = GetChannelCallLogList(gDetectedCallsWindow, CH);
    SetUpCallLogColumns(log, nullptr);
    for (int row = 0; row < 2; ++row) {
      const int index = AppendListViewRow(log, cells[0]);
      for (int c = 1; c < 6; ++c) SetListCellText(log, index, c, cells[c]);
      ASSERT_EQ(WriteCallListFile(CH, 0, 1), 1);
    }
    std::string header, record, expected;
    if (k.format == 0) {
      header = "timestamp\tfilename\tduration\tmaxclass\tn\t?";
      record = "12/16/26 10:00:00\ta&b.wav\t1,5\t?\t2\t2\r\n";
      expected = header + std::string(k.padded ? 10 * header.size() : 0, ' ') + "\r\n" + record + record;
    } else if (k.format == 1) {
      header = "<TR><TD>timestamp</TD><TD>filename</TD><TD>duration</TD><TD>maxclass</TD><TD>n</TD><TD>?</TD></TR>";
      record = "<TR><TD>12/16/26 10:00:00</TD><TD>a&amp;b.wav</TD><TD>1,5</TD><TD>?</TD><TD>2</TD><TD>2</TD></TR>";
      expected = HTML_START + "\r\n" + header + std::string(k.padded ? 10 * header.size() : 0, ' ') + record +
                 record + HTML_TAIL;
    } else {
      record =
          "<record><timestamp>12/16/26 10:00:00</timestamp><filename>a&amp;b.wav</filename><duration>1,5</duration>"
          "<maxclass>?</maxclass><n>2</n><unknown>2</unknown></record>";
      expected = XML_START + "<calls>\r\n" + record + record + "</calls>";
    }
    EXPECT_EQ(ReadText(CallFile(2, 0)), expected);
  }
}

// Statistics: the columns of each mask, rewritten whole each time; with an empty class
// table the one row "?".
TEST_F(CallFiles, StatisticsColumnsOfEachMask) {
  gLogResetEnabled = 1;
  struct Case {
    uint32_t groups;
    int recent;
    const char* text;
  } cases[] = {
      {0, 0, "class\tcalls total\r\n?\t11\r\n"},
      {0, 1, "class\tcalls recent\r\n?\t12\r\n"},
      {GROUPS, 0, "class\tcalls total\tgroups total\r\n?\t11\t12\r\n"},
      {GROUPS, 1, "class\tcalls recent\tgroups recent\r\n?\t14\t15\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.groups) + " " + std::to_string(k.recent));
    UseBase((folder_ / (k.groups ? "groups" : "calls")).string());
    gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | CLASSIFY | k.groups);
    Open();
    HWND list = Statistics();
    ASSERT_EQ(GetListViewRowCount(list), 1);
    for (int c = 1; c < GetListColumnCount(list); ++c) SetListCellText(list, 0, c, std::to_string(10 + c).c_str());
    // A longer first version: the file is rewritten, not overwritten in place.
    SetListCellText(list, 0, 0, "? and a long class name");
    ASSERT_EQ(WriteCallStatisticsFile(CH, k.recent), 1);
    SetListCellText(list, 0, 0, "?");
    ASSERT_EQ(WriteCallStatisticsFile(CH, k.recent), 1);
    EXPECT_EQ(ReadText(CallFile(1, k.recent)), k.text);
  }
}

// With FULL_PATH the folder of the recordings comes first in each format; a class name and
// a folder with markup characters keep every file well-formed.
TEST_F(CallFiles, StatisticsWithTheFolderAndMarkupCharacters) {
  UseBase((folder_ / "R&D").string());
  gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | CLASSIFY);
  gCallSettings.Flags2 = static_cast<int32_t>(CallFlags2::FULL_PATH);
  const std::string folder = (folder_ / "R&D" / "ch3").string() + "\\";
  std::string escapedFolder = folder;
  escapedFolder.replace(escapedFolder.find("R&D"), 3, "R&amp;D");
  struct Case {
    int format;
    std::string text;
  } cases[] = {
      {0, folder + "\r\nclass\tcalls\r\nPip&Nyc <1>\t3\r\n?\t1\r\n"},
      {1, HTML_START + "<TR><TD>" + escapedFolder + "</TD></TR>\r\n<TR><TD>class</TD><TD>calls</TD></TR>" +
              "<TR><TD>Pip&amp;Nyc &lt;1&gt;</TD><TD>3</TD></TR><TR><TD>?</TD><TD>1</TD></TR>" + HTML_TAIL},
      {2, XML_START + "<callclasses>\r\n<path>" + escapedFolder + "</path>" +
              "<record><class>Pip&amp;Nyc &lt;1&gt;</class><calls>3</calls></record>" +
              "<record><class>?</class><calls>1</calls></record></callclasses>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    gCallSettings.FileFormat = k.format;
    Open();
    HWND list = Statistics();
    SetListCellText(list, 0, 1, "1");
    const int row = AppendListViewRow(list, "?");
    SetListCellText(list, 0, 0, "Pip&Nyc <1>");
    SetListCellText(list, 0, 1, "3");
    SetListCellText(list, row, 1, "1");
    ASSERT_EQ(WriteCallStatisticsFile(CH, 0), 1);
    EXPECT_EQ(ReadText(CallFile(1, 0)), k.text);
  }
}

// A recording "Grand Café ü.wav" in a folder "Nächte 2026" (the code page's bytes): the
// XML files hold the names in UTF-8, as they declare, and every reader takes them (the outside
// check reads all three formats of each file and compares them); text and HTML keep the bytes.
TEST_F(CallFiles, NamesOutsideAsciiInEveryFormat) {
  const std::string base = folder_.string() + "\\N\xe4" "chte 2026";
  ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((base + "\\ch3").c_str(), nullptr));
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\", base.c_str());
  const std::string recording = base + "\\ch3\\Grand Caf\xe9 \xfc.wav";
  std::snprintf(gChannelStates[CH].FilePath, CHANNEL_PATH_SIZE, "%s", recording.c_str());
  gChannelStates[CH].RecordingOpen = 1;
  gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | CLASSIFY | DURATION | FILE_NAME);
  gCallSettings.Flags2 = static_cast<int32_t>(CallFlags2::FULL_PATH);
  const std::string utf8Folder = "N\xc3\xa4" "chte 2026";
  const std::string utf8Name = "Grand Caf\xc3\xa9 \xc3\xbc.wav";
  for (int format = 0; format < 3; ++format) {
    SCOPED_TRACE(format);
    gCallSettings.FileFormat = format;
    ResetCallCounters();
    Open();
    EvaluateAt(250000, 8);
    HWND log = GetChannelCallLogList(gDetectedCallsWindow, CH);
    SetUpCallLogColumns(log, nullptr);
    const int row = AppendListViewRow(log, "12/16/26 10:00:00");
    const char* const cells[] = {recording.c_str(), "1,5", "?", "1", "1"};
    for (int c = 1; c < 6; ++c) SetListCellText(log, row, c, cells[c - 1]);
    ASSERT_EQ(WriteCallListFile(CH, 0, 1), 1);
    ASSERT_EQ(WriteCallStatisticsFile(CH, 0), 1);
    for (int kind = 0; kind < 3; ++kind) {
      const std::string text = ReadText(CallFile(kind, 0));
      ASSERT_FALSE(text.empty()) << kind;
      const bool xml = format == 2;
      // The call list names the recording, the call log its path, the statistics the folder.
      EXPECT_NE(text.find(xml ? utf8Folder : "N\xe4" "chte 2026"), std::string::npos) << kind << ": " << text;
      if (kind != 1) EXPECT_NE(text.find(xml ? utf8Name : "Grand Caf\xe9 \xfc.wav"), std::string::npos) << kind;
      if (xml) EXPECT_EQ(text.find("\xe9"), std::string::npos) << kind << ": a byte of the code page";
    }
  }
}

// A trace of 10000 points is written whole; 10 steps with 25 entries give 10 points under
// the header's t0..t24.
TEST_F(CallFiles, TracesAreWrittenWhole) {
  struct Case {
    const char* folder;
    int maxEntries, steps, points;
  } cases[] = {{"long", CALL_TRACE_MAX_STEPS, CALL_TRACE_MAX_STEPS, CALL_TRACE_MAX_STEPS}, {"short", 25, 10, 10}};
  for (const Case& k : cases) {
    UseBase((folder_ / k.folder).string());
    gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | MAX_FREQ | TRACE);
    gCallSettings.TraceMaxEntries = k.maxEntries;
    for (int format = 0; format < 3; ++format) {
      SCOPED_TRACE(std::string(k.folder) + " " + std::to_string(format));
      gCallSettings.FileFormat = format;
      ResetCallCounters();
      Open();
      EvaluateAt(250000, k.steps);
      std::string titles, points;
      for (int j = 0; j < k.maxEntries; ++j) {
        const std::string t = TraceTitle(j);
        if (format == 0) titles.append("\t").append(t);
        else titles.append("<TD>").append(t).append("</TD>");
      }
      for (int j = 0; j < k.points; ++j) {
        const std::string t = TraceTitle(j);
        if (format == 0) points += "\t58593";
        else if (format == 1) points += "<TD>58593</TD>";
        else points.append("<").append(t).append(">58593</").append(t).append(">");
      }
      std::string expected;
      if (format == 0)
        expected = "number\tmax frequency\ttrace interval" + titles + "\r\n1\t58593\t0,000" + points + "\r\n";
      else if (format == 1)
        expected = HTML_START + "\r\n<TR><TD>number</TD><TD>max frequency</TD><TD>trace interval</TD>" + titles +
                   "</TR><TR><TD>1</TD><TD>58593</TD><TD>0,000</TD>" + points + "</TR>" + HTML_TAIL;
      else
        expected = XML_START + "<calls>\r\n<record><number>1</number><max_frequency>58593</max_frequency>"
                   "<trace_interval>0,000</trace_interval>" + points +
                   "</record></calls>";
      const std::string text = ReadText(CallFile(0, 0));
      EXPECT_EQ(text.size(), expected.size());
      EXPECT_TRUE(text == expected) << text.substr(0, 300);
    }
  }
}

// No list, no record: nothing is written, not even a new file's start, and a statistics
// file keeps what it holds. A file that cannot be created is skipped.
TEST_F(CallFiles, NothingIsWrittenWithoutTheListOrTheFolder) {
  Open();
  EvaluateAt(250000, 8);
  ASSERT_EQ(WriteCallStatisticsFile(CH, 0), 1);
  const std::string statistics = ReadText(CallFile(1, 0));
  fs::remove(CallFile(0, 0));
  // A channel without a position in the window.
  gConfig.Active[5] = 0;
  EXPECT_EQ(WriteCallListFile(5, 0, 0), 0);
  EXPECT_EQ(WriteCallStatisticsFile(5, 0), 0);
  Close();
  EXPECT_EQ(WriteCallListFile(CH, 0, 0), 0);
  EXPECT_EQ(WriteCallListFile(CH, 0, 1), 0);
  EXPECT_EQ(WriteCallStatisticsFile(CH, 0), 0);
  EXPECT_FALSE(fs::exists(CallFile(0, 0)));
  EXPECT_FALSE(fs::exists(CallFile(2, 0)));
  EXPECT_EQ(ReadText(CallFile(1, 0)), statistics);

  Open();
  EvaluateAt(275000, 8);
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s\\missing\\", folder_.string().c_str());
  EXPECT_EQ(WriteCallListFile(CH, 0, 0), 0);
  EXPECT_EQ(WriteCallStatisticsFile(CH, 0), 0);
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

}  // namespace
