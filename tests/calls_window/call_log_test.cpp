// The call log list of the Detected Calls window built in this process: rows per file, the
// rows of recordings beside their source file's and the rows a call counts in, durations read
// from WAV files, the summary written into the last row, class columns added while the call
// log file already holds records, and the lists and labels shown per channel.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/call_log.h"
#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "analysis/call_lists.h"
#include "engine/call_file_names.h"
#include "engine/channel_state.h"
#include "settings/channel_list.h"
#include "common/list_views.h"
#include "common/number_text.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/monitoring_state.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "tests/support/call_analysis_setup.h"
#include "tests/support/caught_boxes.h"
#include "tests/support/kept_globals.h"
#include "tests/support/list_view_cells.h"
#include "tests/support/reported_problems.h"
#include "tests/support/test_folders.h"
#include "tests/support/test_windows.h"
#include "ui/startup.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// The masks are unsigned, while the settings keep their flags as int32_t, so the tests combine
// them here first and cast once when storing.
constexpr uint32_t MEASURE = CallFlags::MEASUREMENTS_ON;
constexpr uint32_t CLASSIFY = CallFlags::CLASSIFY;
// Compared byte for byte with the start of an HTML call log. The row of column titles follows
// directly after the second line break, so the tests add this length to the row's length to find
// where the records begin.
constexpr char HTML_HEAD[] =
    "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
    "CELLPADDING=2>\r\n\r\n";

// Looks the column up by title because its position depends on the settings: the rule columns push
// "maxclass" and the classes to the right. A missing column gives a text of its own, so a failed
// check can tell it from an empty cell.
std::string Cell(HWND list, int row, const char* title) {
  const int column = FindDataColumn(list, title);
  if (column < 0) return "<no column>";
  return ListCell(list, row, column);
}

// Binary mode keeps "\r\n" as two bytes, so sizes and offsets in the string are those of the file.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held; binary mode stops "\n" from being widened to "\r\n", which would
// break WAV data and list lines.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Empty fields between tabs are kept, but an empty field after the last tab is not: "a\t\tb\t"
// gives "a", "" and "b". Records that end in empty cells therefore come back shorter than the
// header.
Texts SplitTabs(const std::string& line) {
  Texts fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// The separator goes before each title but the first, so titles a and b with "<", "|" and ">" give
// "<a|b>". The same helper builds text headers and HTML rows.
std::string Joined(const Texts& titles, const char* before, const char* between, const char* after) {
  std::string text = before;
  for (size_t i = 0; i < titles.size(); ++i) text += (i ? between : "") + titles[i];
  return text + after;
}

// Writes the lowest byte first, as RIFF files need: 36 in four bytes becomes 24 00 00 00 in hex.
// The value has 32 bits, so bytes must not exceed 4.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A PCM WAV file: its "data" chunk declares declared bytes and holds held bytes.
std::string WavBytes(int channels, int bits, int rate, uint32_t declared, uint32_t held) {
  // Bytes of one sample across all channels: 2 channels of 24 bits give 6. The byte rate below is
  // built from it.
  const int align = channels * bits / 8;
  std::string out = "RIFF";
  // The RIFF size counts what follows the size field: 4 bytes of "WAVE", 24 of the format chunk, 8
  // of the data chunk's head and the samples, so 36 + held. It uses held, so it fits the real file
  // length even when the data chunk declares more.
  PutLe(out, 36 + held, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  // Format tag 1 stands for PCM.
  PutLe(out, 1, 2);
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * align, 4);
  PutLe(out, align, 2);
  PutLe(out, bits, 2);
  out += "data";
  // May be larger than what follows, which imitates a recording whose data was cut off.
  PutLe(out, declared, 4);
  out.append(held, '\0');
  return out;
}

// Every test starts with measurements and classification on, a text call log, decimal commas and a
// folder and main window of its own. The Detected Calls window is not opened here, because the
// tests first choose the active channels, the device types and the flags that shape its lists.
// FileFormat is 0 for text, 1 for HTML and 2 for XML.
class CallLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = GetModuleHandleA(nullptr);
    // Has to come before the assignments below, since TearDown puts back the values found at this
    // point.
    globals_.Keep(gConfig, gCallSettings, gDetectedCallsReady, gDateFormat, gDecimalSeparator, gFileTimeTexts,
                  gConfigPath);

    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    folder_ = UseTestConfigFolder("call_log_" + std::to_string(GetCurrentProcessId()));

    SetUpCallChannels(0);
    // Sets the path only. Tests that need a readable source file write night.wav themselves.
    std::snprintf(gConfig.WavSourcePath[0], sizeof gConfig.WavSourcePath[0], "%s",
                  (folder_ / "night.wav").string().c_str());
    gCallSettings.Flags = static_cast<int32_t>(MEASURE | CLASSIFY);
    gCallSettings.Flags2 = 0;
    gCallSettings.MaxCallEntries = 1000;
    gCallSettings.FileFormat = 0;
    gDateFormat = 0;
    // A comma differs from the point of the C locale, so a duration formatted without regard to
    // this setting would show up as "1.5".
    gDecimalSeparator = ',';

    main_ = CreateTestMainWindow("CallLogTestMain");
    ASSERT_NE(main_, nullptr);
  }

  void TearDown() override {
    // The window goes before its main window and before the settings are put back. Clearing the
    // handle matters too: OpenFolderCallLog takes a non-null handle as proof that the window
    // opened, and a stale one would pass that check.
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
    DestroyWindow(main_);
    globals_.Restore();
    RemoveTestFolder(folder_);
  }

  // Channel 1 reads a WAV file folder; the window keeps its call log with the classes given.
  HWND OpenFolderCallLog(std::initializer_list<const char*> classes) {
    // Channel and device type are set before the window opens, and the class table is filled
    // before the columns are made from it. With Pip and Nyc and no rule flags the list gets the
    // columns of BASE_TITLES. Returns null when the window did not open.
    gConfig.Active[0] = 1;
    gConfig.DeviceType[0] = WAV_FILE_FOLDER;
    OpenDetectedCallsWindow(main_);
    if (!gDetectedCallsWindow) return nullptr;
    HWND table = FillCallClassTable(gDetectedCallsWindow, classes);
    HWND list = GetChannelCallLogList(gDetectedCallsWindow, 0);
    SetUpCallLogColumns(list, table);
    return list;
  }

  // The batch's file list holding the lines given, open at its start as the batch reads it.
  bool OpenBatchList(const std::string& lines) {
    // Replaces the list path, handle and offset in gWavFolderBatch, so a test has to save that
    // block before calling this. An empty text makes a list that is at its end at once; otherwise
    // each path stands on a line ending in "\r\n".
    const std::string listPath = (folder_ / "filelist.$$$").string();
    WriteBytes(listPath, lines);
    std::snprintf(gWavFolderBatch.ListPath, sizeof gWavFolderBatch.ListPath, "%s", listPath.c_str());
    // Sharing for deletion lets the list file be deleted or renamed while this handle is still
    // open.
    HANDLE listFile = CreateFileA(listPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (listFile == INVALID_HANDLE_VALUE) return false;
    gWavFolderBatch.ListFile = reinterpret_cast<intptr_t>(listFile);
    // Matches the position of the newly opened handle, which is the start of the file.
    gWavFolderBatch.ListOffset = 0;
    return true;
  }

  // Kind 2 names the call log file; kinds 0 and 1 name the call list and the statistics file. The
  // name follows the current settings, so ask for it after they are set.
  std::string CallLogPath() {
    char path[FILE_NAME_PATH_SIZE];
    BuildCallFileName(0, path, 2, 0);
    return path;
  }

  // Two files' rows, each written to the call log file as the end of a file writes it.
  void WriteTwoRecords(HWND list) {
    // The cells stand in the order of BASE_TITLES. Each write takes the list's last row, so the
    // row has to be written before the next one is appended; two writes at the end would store
    // b.wav twice. The empty cells, Nyc in the first row and Pip in the second, check that blanks
    // survive in the file.
    AppendListRow(list, {"01/06/25 22:00:00", "a.wav", "1,5", "Pip", "3", "0", "3", ""});
    ASSERT_EQ(WriteCallListFile(0, 0, 1), 1);
    AppendListRow(list, {"01/06/25 23:00:00", "b.wav", "2,0", "Nyc", "2", "1", "", "1"});
    ASSERT_EQ(WriteCallListFile(0, 0, 1), 1);
  }

  HWND main_ = nullptr;
  fs::path folder_;
  KeptGlobals globals_;
};

// The list's columns for the classes Pip and Nyc without rule flags. Classes come last, so the
// first class added later gets index 8.
const Texts BASE_TITLES = {"timestamp", "filename", "duration", "maxclass", "n", "?", "Pip", "Nyc"};

TEST_F(CallLogTest, NewFilesGetTheirStampAndNameAndTheOldestRowGoes) {
  // Channel 3 reads a folder and channel 1 acts as the sound card, so both sources of the time
  // stamp are tried in one window.
  gConfig.Active[0] = 1;
  gConfig.Active[2] = 1;
  gConfig.DeviceType[2] = WAV_FILE_FOLDER;
  gCallSettings.MaxCallEntries = 2;
  gDateFormat = 2;  // DD.MM.YY
  OpenDetectedCallsWindow(main_);
  ASSERT_NE(gDetectedCallsWindow, nullptr);
  HWND folderLog = GetChannelCallLogList(gDetectedCallsWindow, 2);
  HWND cardLog = GetChannelCallLogList(gDetectedCallsWindow, 0);
  SetUpCallLogColumns(cardLog, nullptr);
  // The start times are kept as month/day/year, so with date format 2 "06/01/25" has to appear as
  // "01.06.25". Channel 1 gets a time as well, to prove further down that a sound card ignores it.
  std::snprintf(gFileTimeTexts[0], FILE_TIME_TEXT_SIZE, "12/31/98 01:02:03");
  std::snprintf(gFileTimeTexts[2], FILE_TIME_TEXT_SIZE, "06/01/25 22:59:58");

  AppendCallLogEntry(2, "C:\\data\\night 1\\a.wav");
  AppendCallLogEntry(5, "C:\\data\\x.wav");  // not active: no list, nothing happens
  // Switched on for b.wav alone: its row keeps the whole path while the rows of c.wav and d.wav
  // show the bare name, so the flag acts when a row is added.
  gCallSettings.Flags2 = CallFlags2::FULL_PATH;
  AppendCallLogEntry(2, "C:\\data\\night 1\\b.wav");
  gCallSettings.Flags2 = 0;
  std::snprintf(gFileTimeTexts[2], FILE_TIME_TEXT_SIZE, "06/02/25 00:00:01");
  AppendCallLogEntry(2, "C:\\data\\c.wav");
  AppendCallLogEntry(2, "d.wav");
  // Four rows were added and a limit of 2 leaves three, so a.wav, the oldest, is gone.
  ASSERT_EQ(GetListViewRowCount(folderLog), 3);  // MaxCallEntries + 1
  // c.wav and d.wav share a stamp because the start time was changed once, before c.wav.
  const char* expected[3][2] = {{"01.06.25 22:59:58", "C:\\data\\night 1\\b.wav"},
                                {"02.06.25 00:00:01", "c.wav"},
                                {"02.06.25 00:00:01", "d.wav"}};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(ListRowCells(folderLog, row)[0], expected[row][0]) << row;
    EXPECT_EQ(ListRowCells(folderLog, row)[1], expected[row][1]) << row;
  }

  // A sound card's file is stamped now, not with a file's start.
  AppendCallLogEntry(0, "C:\\data\\e.wav");
  ASSERT_EQ(GetListViewRowCount(cardLog), 1);
  const std::string stamp = ListRowCells(cardLog, 0)[0];
  // "DD.MM.YY hh:mm:ss" has 17 characters; anything a stamp may carry after them is left out of
  // the comparison. The exact time cannot be predicted, so the checks below look at the shape
  // alone.
  EXPECT_NE(stamp.substr(0, 17), "31.12.98 01:02:03");
  ASSERT_GE(stamp.size(), 17u);
  EXPECT_EQ(stamp[2], '.');
  EXPECT_EQ(stamp[5], '.');
  EXPECT_EQ(ListRowCells(cardLog, 0)[1], "e.wav");
}

// A recording's row and the rows a call counts in. A folder batch's source file has the last
// row, added at the start and holding every call of the file; its recordings get rows of their
// own, put before it, only with a call list file per recording. A sound card's recording row is
// the last one. Calls come before, during (two) and after the recording.
TEST_F(CallLogTest, RecordingRowsStandBeforeTheSourceFileAndCountTheirOwnCalls) {
  // Each case sends the same four calls. In the first, night.wav counts all 4 and T0000001.wav the
  // 2 made while the recording was open. For the sound card the first call finds no row and the
  // last finds no open recording, so its row ends at 2. A recordingRow of -1 means the recording
  // has no row of its own.
  struct Case {
    const char* what;
    uint8_t type;
    uint32_t flags;
    int32_t maxEntries;
    Texts names, counts;  // the rows' file names and "n"
    int recordingRow;
  } cases[] = {
      {"folder, a file per recording", WAV_FILE_FOLDER, CallFlags::LOG_PER_FILE, 1000,
       {"T0000001.wav", "night.wav"}, {"2", "4"}, 0},
      {"folder, one call list", WAV_FILE_FOLDER, 0, 1000, {"night.wav"}, {"4"}, -1},
      {"folder, a file per recording, one row kept", WAV_FILE_FOLDER, CallFlags::LOG_PER_FILE, 0,
       {"night.wav"}, {"4"}, -1},
      {"sound card", 0, CallFlags::LOG_PER_FILE, 1000, {"T0000001.wav"}, {"2"}, 0},
  };
  HWND list = OpenFolderCallLog({"Pip"});
  ASSERT_NE(list, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window and its columns serve all cases, so rows left from the case before would be
    // counted again.
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    gCallSettings.Flags = static_cast<int32_t>(MEASURE | CLASSIFY | c.flags);
    gCallSettings.MaxCallEntries = c.maxEntries;
    gConfig.DeviceType[0] = c.type;
    if (c.type == WAV_FILE_FOLDER) AppendCallLogEntry(0, "C:\\data\\night.wav");  // as the start does
    CountCallInCallLog(gDetectedCallsWindow, 0, "Pip");
    // The open flag is what ties calls to the recording's row. It is set before the row is added
    // and cleared before the last call, so that this call reaches the source file's row alone.
    gChannelStates[0].RecordingOpen = 1;
    AddRecordingCallLogRow(0, "C:\\data\\ch1\\T0000001.wav");
    CountCallInCallLog(gDetectedCallsWindow, 0, "Pip");
    CountCallInCallLog(gDetectedCallsWindow, 0, "Pip");
    // Asked while the recording is still open, because the row belongs to the running recording.
    EXPECT_EQ(GetRecordingCallLogRow(0), c.recordingRow);
    gChannelStates[0].RecordingOpen = 0;
    CountCallInCallLog(gDetectedCallsWindow, 0, "Pip");
    Texts names, counts;
    for (int row = 0; row < GetListViewRowCount(list); ++row) {
      names.push_back(Cell(list, row, "filename"));
      counts.push_back(Cell(list, row, "n"));
      // Every call is a Pip, so the class column has to agree with the total in each row.
      EXPECT_EQ(Cell(list, row, "Pip"), counts.back()) << row;
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(counts, c.counts);
  }
}

TEST_F(CallLogTest, DurationComesFromTheWavHeaderOfTheFile) {
  HWND list = OpenFolderCallLog({"Pip"});
  ASSERT_NE(list, nullptr);
  SetCallLogDuration(gDetectedCallsWindow, 0, "C:\\none.wav");  // no rows: nothing happens
  // Two rows with different durations show that the last row alone is changed: the first has to
  // keep 7,7 in every case.
  AppendListRow(list, {"01/06/25 22:00:00", "first.wav", "7,7"});
  AppendListRow(list, {"01/06/25 22:00:00", "last.wav", "9,9"});
  // 144000 bytes at 48000 samples of 2 bytes per second make 1.5 seconds.
  const std::string good = WavBytes(1, 16, 48000, 144000, 144000);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    char separator;
    const char* duration;
  };
  // The expected value is data bytes / (rate * bytes per frame), to one decimal. 13230 frames at
  // 44100 give 0.3 and 20000 bytes at 8000 give 2.5. The cut file declares 10 seconds but holds
  // 48000 bytes, so 0.5 shows that the bytes present count. Thirty bytes end inside the format
  // chunk. The garbage text needs its length of 24 spelled out, as it contains zero bytes.
  const Case cases[] = {
      {"mono 16 bit", good, ',', "1,5"},
      {"mono 16 bit, point", good, '.', "1.5"},
      {"stereo 16 bit", WavBytes(2, 16, 44100, 44100 * 4 * 3, 44100 * 4 * 3), ',', "3,0"},
      {"stereo 24 bit", WavBytes(2, 24, 44100, 13230 * 6, 13230 * 6), ',', "0,3"},
      {"mono 8 bit", WavBytes(1, 8, 8000, 20000, 20000), ',', "2,5"},
      {"data cut short", WavBytes(1, 16, 48000, 960000, 48000), ',', "0,5"},
      {"truncated header", good.substr(0, 30), ',', ""},
      {"garbage", std::string("RIFF\x10\0\0\0JUNKJUNKJUNKJUNK", 24), ',', ""},
      {"no file", "", ',', ""},
  };
  for (const Case& c : cases) {
    const std::string path = (folder_ / "input.wav").string();
    // Takes away the file of the case before, without which "no file" would find the garbage and
    // prove nothing.
    fs::remove(path);
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    gDecimalSeparator = c.separator;
    // Puts an old value back first, so an empty result shows that the cell was cleared and not
    // merely left untouched.
    SetListCellText(list, 1, 2, "9,9");
    SetCallLogDuration(gDetectedCallsWindow, 0, path.c_str());
    EXPECT_EQ(Cell(list, 1, "duration"), c.duration) << c.name;
    EXPECT_EQ(Cell(list, 0, "duration"), "7,7") << c.name;
  }
}

TEST_F(CallLogTest, SummaryFillsTheLastRow) {
  // Set before the columns are made: the rules put eleven more of them between the duration and
  // "maxclass", which is why the cells below are addressed by title.
  gCallSettings.Flags2 = CallFlags2::RIREDEV_RULES;
  HWND list = OpenFolderCallLog({"Pip", "Nyc"});
  ASSERT_NE(list, nullptr);
  SummarizeCallLogRow(gDetectedCallsWindow, 0);  // no rows: nothing happens
  AppendListRow(list, {"01/06/25 22:00:00", "a.wav"});
  AppendListRow(list, {"01/06/25 23:00:00", "b.wav"});
  // Gives the first row a count that could be summarized, so its empty result cells at the end
  // prove that the summary keeps to the last row.
  SetListCellText(list, 0, FindDataColumn(list, "Pip"), "4");
  SetListCellText(list, 1, FindDataColumn(list, "n"), "11");
  SetListCellText(list, 1, FindDataColumn(list, "Pip"), "10");
  SetListCellText(list, 1, FindDataColumn(list, "Nyc"), "1");
  SummarizeCallLogRow(gDetectedCallsWindow, 0);
  const Texts titles = ReadListColumnTitles(list);
  const Texts last = ListRowCells(list, 1);
  // Pip has 10 of the 11 calls and so becomes the "maxclass"; the rule columns name the bat
  // activity and the group Pipistrelloid. The counts set above stay as they were.
  const Texts expected = {"01/06/25 23:00:00", "b.wav", "", "bat", "Pipistrelloid", "10", "", "", "Pip", "10", "",
                          "", "", "", "Pip", "11", "", "10", "1"};
  EXPECT_EQ(titles.size(), expected.size());
  EXPECT_EQ(last, expected);
  EXPECT_EQ(Cell(list, 0, "maxclass"), "");
  EXPECT_EQ(Cell(list, 0, "bat activity"), "");
}

// A composite class counted while the text call log holds two records: the list gets its
// column and the file's header line is rewritten in its padding; the records stay.
TEST_F(CallLogTest, ClassColumnRewritesTheTextHeadInPlace) {
  // With these two flags on, the header is written with spaces ten times its own length behind it,
  // the room that later class columns use.
  gCallSettings.Flags |= CallFlags::MULTIPLE_CLASSES;
  gCallSettings.Flags2 = CallFlags2::COMPOSITE_CLASSES;
  HWND list = OpenFolderCallLog({"Pip", "Nyc"});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(ReadListColumnTitles(list), BASE_TITLES);
  WriteTwoRecords(list);
  const std::string path = CallLogPath();
  const std::string before = ReadBytes(path);
  const std::string oldHeader = Joined(BASE_TITLES, "", "\t", "");
  ASSERT_EQ(before.substr(0, oldHeader.size()), oldHeader);
  const size_t headEnd = before.find("\r\n") + 2;
  // The titles and tabs take 48 characters, so the header line has 48 * 11 + 2 = 530 bytes with
  // its line break.
  ASSERT_EQ(headEnd, oldHeader.size() * 11 + 2);

  // One call does three things: it adds the missing column, sets its cell in the last row to 1 and
  // raises that row's "n" from 2 to 3.
  IncrementClassCounters(gDetectedCallsWindow, 0, "Pip_Nyc");
  Texts titles = BASE_TITLES;
  titles.push_back("Pip_Nyc");
  EXPECT_EQ(ReadListColumnTitles(list), titles);
  EXPECT_EQ(Cell(list, 1, "Pip_Nyc"), "1");
  EXPECT_EQ(Cell(list, 1, "n"), "3");

  const std::string after = ReadBytes(path);
  // An equal size means the header grew into its padding: 56 characters of titles now leave 472
  // spaces in the same 530 bytes, and the records keep their offsets.
  ASSERT_EQ(after.size(), before.size());
  const std::string newHeader = Joined(titles, "", "\t", "");
  EXPECT_EQ(after.substr(0, headEnd), newHeader + std::string(headEnd - 2 - newHeader.size(), ' ') + "\r\n");
  EXPECT_EQ(after.substr(headEnd), before.substr(headEnd));

  // The next record has the new column, under the new header.
  ASSERT_EQ(WriteCallListFile(0, 0, 1), 1);
  // getline stops at "\n", so each line still ends in "\r", which is checked and removed before
  // splitting.
  std::stringstream lines(ReadBytes(path));
  std::string line;
  std::vector<Texts> table;
  while (std::getline(lines, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    table.push_back(SplitTabs(line));
  }
  // The header, the two old records and b.wav once more, as the last row was written again.
  ASSERT_EQ(table.size(), 4u);
  // The last title still carries the padding, so the spaces behind it are cut before comparing.
  table[0].back().erase(table[0].back().find_last_not_of(' ') + 1);
  EXPECT_EQ(table[0], titles);
  // The old records were written without the new column, and SplitTabs drops the empty Nyc at the
  // end of this one, which leaves seven fields.
  EXPECT_EQ(table[1], (Texts{"01/06/25 22:00:00", "a.wav", "1,5", "Pip", "3", "0", "3"}));
  EXPECT_EQ(table[2], (Texts{"01/06/25 23:00:00", "b.wav", "2,0", "Nyc", "2", "1", "", "1"}));
  EXPECT_EQ(table[3], (Texts{"01/06/25 23:00:00", "b.wav", "2,0", "Nyc", "3", "1", "", "1", "1"}));
}

TEST_F(CallLogTest, ClassColumnRewritesTheHtmlHeadInPlace) {
  gCallSettings.Flags |= CallFlags::MULTIPLE_CLASSES;
  gCallSettings.Flags2 = CallFlags2::COMPOSITE_CLASSES;
  gCallSettings.FileFormat = 1;
  HWND list = OpenFolderCallLog({"Pip", "Nyc"});
  ASSERT_NE(list, nullptr);
  WriteTwoRecords(list);
  const std::string path = CallLogPath();
  const std::string before = ReadBytes(path);
  const std::string oldRow = Joined(BASE_TITLES, "<TR><TD>", "</TD><TD>", "</TD></TR>");
  // The padding follows the title row with no line break. The row has 122 characters, so 1220
  // spaces stand between it and the first record.
  const size_t headEnd = std::strlen(HTML_HEAD) + oldRow.size() * 11;
  ASSERT_EQ(before.substr(0, headEnd), HTML_HEAD + oldRow + std::string(oldRow.size() * 10, ' '));
  ASSERT_EQ(before.substr(headEnd, 4), "<TR>");

  // Adds the column directly, without counting a call. The result is the new column's index, 8
  // behind the eight base columns.
  EXPECT_EQ(AddCallLogClassColumn(list, "Myo_Nyc", path.c_str()), 8);
  Texts titles = BASE_TITLES;
  titles.push_back("Myo_Nyc");
  const std::string newRow = Joined(titles, "<TR><TD>", "</TD><TD>", "</TD></TR>");
  const std::string after = ReadBytes(path);
  ASSERT_EQ(after.size(), before.size());
  // The longer row takes 16 characters from the padding, 9 for the cell tags and 7 for the title;
  // the head ends where it did.
  EXPECT_EQ(after.substr(0, headEnd),
            HTML_HEAD + newRow + std::string(headEnd - std::strlen(HTML_HEAD) - newRow.size(), ' '));
  EXPECT_EQ(after.substr(headEnd), before.substr(headEnd));
  // The closing tags have 22 characters and must still end the file.
  EXPECT_EQ(after.substr(after.size() - 22), "</TABLE></BODY></HTML>");
}

// A call log started without room behind its header (padding off then) is written anew with
// the longer head; every record is kept and nothing is left beside it.
TEST_F(CallLogTest, HeadThatNoLongerFitsRewritesTheWholeFile) {
  for (int format : {0, 1}) {
    // The pass before turned the class flags on. They have to be off again here, or the records
    // would be written behind a padded header.
    gCallSettings.Flags = static_cast<int32_t>(MEASURE | CLASSIFY);
    gCallSettings.Flags2 = 0;
    gCallSettings.FileFormat = format;
    // A new window gives a list without the Pip_Nyc column of the pass before, so the index is 8
    // both times.
    if (gDetectedCallsWindow) DestroyWindow(gDetectedCallsWindow);
    gDetectedCallsWindow = nullptr;
    HWND list = OpenFolderCallLog({"Pip", "Nyc"});
    ASSERT_NE(list, nullptr);
    WriteTwoRecords(list);
    const std::string path = CallLogPath();
    const std::string before = ReadBytes(path);
    const std::string oldHead = format == 0 ? Joined(BASE_TITLES, "", "\t", "\r\n")
                                            : HTML_HEAD + Joined(BASE_TITLES, "<TR><TD>", "</TD><TD>", "</TD></TR>");
    ASSERT_EQ(before.substr(0, oldHead.size()), oldHead) << format;

    // Turned on after the records were written: the file has no padding, yet the header now has to
    // grow.
    gCallSettings.Flags |= CallFlags::MULTIPLE_CLASSES;
    gCallSettings.Flags2 = CallFlags2::COMPOSITE_CLASSES;
    EXPECT_EQ(AddCallLogClassColumn(list, "Pip_Nyc", path.c_str()), 8) << format;
    Texts titles = BASE_TITLES;
    titles.push_back("Pip_Nyc");
    const std::string header = format == 0 ? Joined(titles, "", "\t", "")
                                           : Joined(titles, "<TR><TD>", "</TD><TD>", "</TD></TR>");
    // The rewritten head gets full padding for its new length, so later classes fit in place. In a
    // text file the line break comes after the spaces; in HTML there is none.
    const std::string newHead = (format == 0 ? "" : HTML_HEAD) + header + std::string(header.size() * 10, ' ') +
                                (format == 0 ? "\r\n" : "");
    const std::string after = ReadBytes(path);
    // Both cuts together start the rest right behind the old head: for text, the line break is
    // first included and then skipped, as newHead brings its own.
    const std::string oldRest = before.substr(oldHead.size() - (format == 0 ? 2 : 0));
    EXPECT_EQ(after, newHead + oldRest.substr(format == 0 ? 2 : 0)) << format;
    // This is the name of a second file beside the log, which must not outlive the rewrite.
    EXPECT_FALSE(fs::exists(path + ".new")) << format;
    fs::remove(path);
  }
}

TEST_F(CallLogTest, XmlAndMissingCallLogFilesAreLeftAlone) {
  gCallSettings.Flags |= CallFlags::MULTIPLE_CLASSES;
  gCallSettings.Flags2 = CallFlags2::COMPOSITE_CLASSES;
  gCallSettings.FileFormat = 2;
  HWND list = OpenFolderCallLog({"Pip", "Nyc"});
  ASSERT_NE(list, nullptr);
  WriteTwoRecords(list);
  const std::string path = CallLogPath();
  const std::string before = ReadBytes(path);
  ASSERT_NE(before.find("<record>"), std::string::npos);
  // The list gets its column even though an XML log is not touched; its file has no title row to
  // extend.
  EXPECT_EQ(AddCallLogClassColumn(list, "Pip_Nyc", path.c_str()), 8);
  EXPECT_EQ(ReadBytes(path), before);

  for (int format : {0, 1}) {
    gCallSettings.FileFormat = format;
    const std::string missing = (folder_ / ("missing" + std::to_string(format) + ".txt")).string();
    // Pip_Nyc already has index 8, so Eser becomes 9 for text and Myo 10 for HTML. The missing
    // file must not be created by the attempt.
    EXPECT_EQ(AddCallLogClassColumn(list, format ? "Myo" : "Eser", missing.c_str()), 9 + format);
    EXPECT_FALSE(fs::exists(missing)) << format;
  }
  // A file that is not a call log of that format stays as it is.
  const std::string foreign = (folder_ / "foreign.html").string();
  // Valid HTML, but without the call log's own head, so there is no title row to replace.
  WriteBytes(foreign, "<HTML><BODY>notes</BODY></HTML>");
  gCallSettings.FileFormat = 1;
  AddCallLogClassColumn(list, "Mdau", foreign.c_str());
  EXPECT_EQ(ReadBytes(foreign), "<HTML><BODY>notes</BODY></HTML>");
}

// The end of a folder's file completes channel 1's row in the Detected Calls window (not in
// the main window) and appends it to the call log file. The list is at its end, so the batch
// finishes; started over DDE, it shows no report.
TEST_F(CallLogTest, EndOfAFolderFileCompletesAndWritesItsRow) {
  gCallSettings.Flags2 = CallFlags2::RIREDEV_RULES;
  HWND list = OpenFolderCallLog({"Pip", "Nyc"});
  ASSERT_NE(list, nullptr);
  // 288000 bytes at 96000 bytes per second make the 3.0 seconds expected in the row.
  WriteBytes(gConfig.WavSourcePath[0], WavBytes(1, 16, 48000, 96000 * 3, 96000 * 3));
  AppendListRow(list, {"01/06/25 22:00:00", "night.wav"});
  SetListCellText(list, 0, FindDataColumn(list, "n"), "11");
  SetListCellText(list, 0, FindDataColumn(list, "Pip"), "10");
  SetListCellText(list, 0, FindDataColumn(list, "Nyc"), "1");

  // The fixture does not keep these, so they are saved here and put back before the results are
  // compared.
  const DeviceState savedDevice = gDeviceStates[0];
  const WavFolderBatch savedBatch = gWavFolderBatch;
  const int32_t savedRunning = gFolderBatchRunning;
  const int32_t savedCopy = gFileNameSettings.copyfiles;
  const int32_t savedMonitoring = gMonitoring;
  gDeviceStates[0].DeviceType = WAV_FILE_FOLDER;
  gDeviceStates[0].ConfigSlot = 0;
  gFileNameSettings.copyfiles = 0;
  gMonitoring = 0;
  // With 1 the batch counts as started over DDE. The test of the refused start uses 0 and gets the
  // report box.
  gFolderBatchRunning = 1;
  ASSERT_TRUE(OpenBatchList(""));

  EXPECT_EQ(FinishOfflineFile(main_, 0), 0);
  // The results are copied out first, so the checks below do not depend on the state put back in
  // between.
  const std::string duration = Cell(list, 0, "duration");
  const std::string maxClass = Cell(list, 0, "maxclass");
  const std::string group = Cell(list, 0, "ProBat 1");
  const std::string file = ReadBytes(CallLogPath());

  gDeviceStates[0] = savedDevice;
  gWavFolderBatch = savedBatch;
  gFolderBatchRunning = savedRunning;
  gFileNameSettings.copyfiles = savedCopy;
  gMonitoring = savedMonitoring;

  EXPECT_EQ(duration, "3,0");
  EXPECT_EQ(maxClass, "Pip");
  EXPECT_EQ(group, "Pipistrelloid");
  const size_t lineEnd = file.find("\r\n");
  ASSERT_NE(lineEnd, std::string::npos);
  // Comparing all that follows the header shows that exactly one record was written, its 19 cells
  // in column order.
  EXPECT_EQ(file.substr(lineEnd + 2),
            "01/06/25 22:00:00\tnight.wav\t3,0\tbat\tPipistrelloid\t10\t\t\tPip\t10\t\t\t\t\tPip\t11\t\t10\t1\r\n");
}

// The next file's start is the program's own: a start it refuses tells it in the status window
// and the LOG, not in a box, and the batch ends with its report.
TEST_F(CallLogTest, NextFolderFileStartThatIsRefusedOpensNoBox) {
  KeptGlobals batch;
  batch.Keep(gDeviceStates[0], gWavFolderBatch, gFolderBatchRunning, gFileNameSettings, gMonitoring, gDeviceCount);
  ReportedProblems reported("wav_folder_next", {0});
  gConfig.DeviceType[0] = WAV_FILE_FOLDER;
  gDeviceStates[0].DeviceType = WAV_FILE_FOLDER;
  gDeviceStates[0].ConfigSlot = 0;
  gFileNameSettings.copyfiles = 0;
  gMonitoring = 0;
  gDeviceCount = 0;
  gFolderBatchRunning = 0;
  // 1000 lies between 512 and 1024 and is no power of two, so the start of next.wav is refused.
  gConfig.FftLength = 1000;
  const std::string next = (folder_ / "next.wav").string();
  WriteBytes(gConfig.WavSourcePath[0], WavBytes(1, 16, 48000, 9600, 9600));
  WriteBytes(next, WavBytes(1, 16, 48000, 9600, 9600));
  // One more file in the list makes the end of night.wav lead to a start, unlike the empty list of
  // the test before.
  ASSERT_TRUE(OpenBatchList(next + "\r\n"));

  // A message box waits for an answer, so without catching the test would hang at the batch's
  // report.
  StartCatchingMessageBoxes();
  EXPECT_EQ(FinishOfflineFile(main_, 0), 0);
  const std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
  StopCatchingMessageBoxes();

  EXPECT_EQ(gMonitoring, 0);
  const std::string refusal = "The FFT size 1000 is not a power of two from ";
  ASSERT_EQ(boxes.size(), 1u) << "only the batch's report";
  EXPECT_EQ(boxes[0].Text.find(refusal), std::string::npos) << boxes[0].Text;
  const std::vector<std::string> logs = reported.LogTexts();
  ASSERT_EQ(logs.size(), 1u);
  // rfind from position 0 can match at the start alone, so this checks that the entry begins with
  // the refusal.
  EXPECT_EQ(logs[0].rfind(refusal, 0), 0u) << logs[0];
  EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>({"WAVBATCH"}));
}

// Reads the control's own style bit. IsWindowVisible would also be false when a parent window is
// hidden. A control that does not exist counts as not shown.
bool Shown(HWND window, int id) { return (GetWindowLongA(GetDlgItem(window, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// The text starts empty in case the control is missing, and is cut at 2047 characters.
std::string TextOf(HWND window, int id) {
  char text[2048] = "";
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

// Makes all lists visible beforehand, so any list found hidden later was hidden by
// ShowCallListChannel. SW_SHOWNA shows them without activating them.
void ShowAllLists(HWND window) {
  for (int p = 0; p < CHANNEL_COUNT; ++p)
    for (int id : {GetCallListControlId(p), GetCallLogListControlId(p), GetCallStatisticsControlId(p)})
      ShowWindow(GetDlgItem(window, id), SW_SHOWNA);
}

std::string CallFileName(int channel, int kind) {
  char path[FILE_NAME_PATH_SIZE];
  BuildCallFileName(channel, path, kind, 0);
  return path;
}

TEST_F(CallLogTest, WithoutClassificationOnlyTheCallListAndItsLabelShow) {
  gConfig.Active[1] = 1;
  gConfig.Active[3] = 1;
  gCallSettings.Flags = static_cast<int32_t>(MEASURE);
  OpenDetectedCallsWindow(main_);
  HWND window = gDetectedCallsWindow;
  ASSERT_NE(window, nullptr);
  ShowAllLists(window);
  // The argument counts active channels, not channel numbers: with indexes 1 and 3 active,
  // position 1 is index 3. The list controls go by position and the file names by channel, hence p
  // == 1 but CallFileName(3, 0).
  ShowCallListChannel(1);
  for (int p = 0; p < CHANNEL_COUNT; ++p) {
    EXPECT_EQ(Shown(window, GetCallListControlId(p)), p == 1) << p;
    EXPECT_FALSE(Shown(window, GetCallLogListControlId(p))) << p;
    EXPECT_FALSE(Shown(window, GetCallStatisticsControlId(p))) << p;
  }
  EXPECT_TRUE(Shown(window, CALL_LIST_LABEL_ID));
  EXPECT_EQ(TextOf(window, CALL_LIST_LABEL_ID), CallFileName(3, 0));
  EXPECT_FALSE(Shown(window, CALL_LOG_LABEL_ID));
  EXPECT_FALSE(Shown(window, CALL_STATISTICS_LABEL_ID));
}

// Without a call log the statistics list is still shown, and its label names its file.
// A label hidden before is not made visible.
TEST_F(CallLogTest, WithClassificationTheStatisticsLabelNamesItsFile) {
  gConfig.Active[1] = 1;
  gConfig.Active[3] = 1;
  OpenDetectedCallsWindow(main_);
  HWND window = gDetectedCallsWindow;
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(gCallLogKept, 0);
  // A text no file name can match proves that the label is written anew.
  SetDlgItemTextA(window, CALL_STATISTICS_LABEL_ID, "stale");
  ShowAllLists(window);
  ShowCallListChannel(1);
  for (int p = 0; p < CHANNEL_COUNT; ++p) {
    EXPECT_EQ(Shown(window, GetCallListControlId(p)), p == 1) << p;
    EXPECT_FALSE(Shown(window, GetCallLogListControlId(p))) << p;
    EXPECT_EQ(Shown(window, GetCallStatisticsControlId(p)), p == 1) << p;
  }
  EXPECT_EQ(TextOf(window, CALL_STATISTICS_LABEL_ID), CallFileName(3, 1));
  EXPECT_TRUE(Shown(window, CALL_STATISTICS_LABEL_ID));
  EXPECT_FALSE(Shown(window, CALL_LOG_LABEL_ID));

  ShowWindow(GetDlgItem(window, CALL_STATISTICS_LABEL_ID), SW_HIDE);
  ShowWindow(GetDlgItem(window, CALL_LIST_LABEL_ID), SW_HIDE);
  // Set after the window is open, so the call log list of position 0 appears below. The labels
  // stay hidden, yet their texts change to the files of channel index 1.
  gCallLogKept = 1;
  ShowCallListChannel(0);
  EXPECT_FALSE(Shown(window, CALL_STATISTICS_LABEL_ID));
  EXPECT_FALSE(Shown(window, CALL_LIST_LABEL_ID));
  EXPECT_FALSE(Shown(window, CALL_LOG_LABEL_ID));
  EXPECT_EQ(TextOf(window, CALL_STATISTICS_LABEL_ID), CallFileName(1, 1));
  EXPECT_EQ(TextOf(window, CALL_LOG_LABEL_ID), CallFileName(1, 2));
  EXPECT_TRUE(Shown(window, GetCallLogListControlId(0)));
}

TEST_F(CallLogTest, ClearingAColumnOfAnEmptyStatisticsListChangesNothing) {
  gConfig.Active[4] = 1;
  OpenDetectedCallsWindow(main_);
  HWND statistics = GetChannelCallStatisticsList(gDetectedCallsWindow, 4);
  ASSERT_NE(statistics, nullptr);
  // With no rows left, column 1 and the much higher 40 are both cleared; neither may add a row or
  // alter a title.
  ClearListViewRows(statistics);
  const Texts titles = ReadListColumnTitles(statistics);
  ClearCallListColumn(gDetectedCallsWindow, 4, 1);
  ClearCallListColumn(gDetectedCallsWindow, 4, 40);
  EXPECT_EQ(GetListViewRowCount(statistics), 0);
  EXPECT_EQ(ReadListColumnTitles(statistics), titles);
}

}  // namespace
