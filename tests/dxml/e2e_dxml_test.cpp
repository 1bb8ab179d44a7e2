// dXML records in the real program: a WAV file input is monitored while the record window is
// filled in; every recording the run closes carries the record as its "dXML" chunk, read back
// by python's wave module, sox, a small chunk walker and xmllint; the entry histories are files
// in the user data folder; one record per channel; "wait for input" holds the triggers until
// the record is saved, and the save hands the recording to the analysis program (the probe's
// fake DDE server).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/dxml_ids.h"
#include "tests/automation/fake_analysis_server.h"
#include "tests/e2e_recording/recording_road.h"
#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"

namespace {

using namespace recording_road;

// The field names as a user typed them into the structure file (ANSI here, UTF-8 in the file).
constexpr char kSiteName[] = "Grand Caf\xE9 \xFC";
constexpr char kSiteElementUtf8[] = "Grand_Caf\xC3\xA9_\xC3\xBC";

std::string Utf8(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0],
                                  static_cast<int>(wide.size())));
  std::string utf8(wide.size() * 3, '\0');
  utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0],
                                  static_cast<int>(utf8.size()), nullptr, nullptr));
  return utf8;
}

// A structure file as written by hand: a site (free text), a count (int) and a yes/no field.
std::string StructureText() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<dXMLdBStructure>\r\n"
         "<field><name>" + Utf8(kSiteName) + "</name><type>text</type><size>40</size>"
         "<validation>no</validation></field>"
         "<field><name>count</name><type>int</type><size>4</size></field>"
         "<field><name>bat</name><type>bool</type></field>"
         "</dXMLdBStructure>";
}

struct Chunk {
  std::string Id;
  uint32_t Size;
};
struct ChunkWalk {
  std::string Head;  // "riff R file F end E"
  std::vector<Chunk> Chunks;
  int Count(const char* id) const {
    return static_cast<int>(std::count_if(Chunks.begin(), Chunks.end(), [&](const Chunk& c) { return c.Id == id; }));
  }
  std::string Ids() const {
    std::string ids;
    for (const Chunk& c : Chunks) ids += (ids.empty() ? "" : ",") + c.Id;
    return ids;
  }
};

class DxmlRun : public RecordingRoadTest {
 protected:
  void TearDown() override {
    fake_analysis_server::Stop();
    RecordingRoadTest::TearDown();
  }

  // The structure file named in [dXML] and the dXML keys.
  void UseDxml(int flags, std::vector<std::pair<std::string, std::string>> more = {}) {
    structure_ = folder_ + "Struktur Caf\xE9.xml";
    ASSERT_TRUE(WriteWholeFile(structure_, StructureText()));
    ASSERT_EQ(Lint(structure_), "0");
    more.push_back({"dXML/flags", std::to_string(flags)});
    more.push_back({"dXML/dbstrufilename", structure_});
    more.push_back({"bconfigured", "1"});
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(more));
  }

  // The program's record window: the dialog with the entries and the step buttons.
  HWND FindRecordWindow() {
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
      if (GetDlgItem(dialog, IDC_DR_ENTRY) && GetDlgItem(dialog, IDC_DR_NEXT)) return dialog;
    return nullptr;
  }

  // The entries of the shown record as a user types them.
  static void Fill(HWND record, const std::string& site, const std::string& count, bool bat) {
    SendMessageA(GetDlgItem(record, IDC_DR_ENTRY + 0), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(site.c_str()));
    SendMessageA(GetDlgItem(record, IDC_DR_ENTRY + 1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(count.c_str()));
    SendMessageA(GetDlgItem(record, IDC_DR_CHECK + 2), BM_SETCHECK, bat ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  static void Click(HWND record, int button) {
    SendMessageA(record, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(record, button)));
  }
  static void Menu(HWND record, int command) { SendMessageA(record, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
  static std::string EntryText(HWND record, int row) {
    char text[512] = "";
    SendMessageA(GetDlgItem(record, IDC_DR_ENTRY + row), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
  }

  // Starts monitoring the file into recordings_; fill gets the record window before the file
  // is chosen; the run is followed to its stop, other boxes are answered with OK into seen_.
  // The record window is returned.
  HWND RunFile(const std::string& path, const std::function<void(HWND)>& fill) {
    Start("/AUT /DIR=" + recordings_);
    if (!WaitForMainWindow()) return nullptr;
    HWND record = nullptr;
    for (DWORD start = GetTickCount(); !record && GetTickCount() - start < kTimeoutMs && Running(); Sleep(100))
      record = FindRecordWindow();
    if (!record) {
      ADD_FAILURE() << "no dXML record window; " << DescribeShownWindows();
      return nullptr;
    }
    bool filled = false;
    std::vector<HWND> answered;
    DWORD stoppedAt = 0, seenFileDialog = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 90000 && Running(); Sleep(100)) {
      if (!stoppedAt && ReadLog().find(kStoppedLine) != std::string::npos) stoppedAt = GetTickCount();
      if (stoppedAt && GetTickCount() - stoppedAt > 2000) break;
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
        if (dialog == record || GetCaption(dialog).empty()) continue;
        if (std::find(answered.begin(), answered.end(), dialog) != answered.end() && IsWindow(dialog)) continue;
        HWND box = GetDlgItem(dialog, 1148);  // file name of the open-file dialog
        if (!box) box = GetDlgItem(dialog, 1152);
        if (box) {
          // A user takes a second; the record is filled in before the file starts.
          if (!seenFileDialog) seenFileDialog = GetTickCount();
          if (GetTickCount() - seenFileDialog < 1000) continue;
          if (!filled) fill(record), filled = true;
          answered.push_back(dialog);
          SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
          continue;
        }
        answered.push_back(dialog);
        if (GetCaption(dialog) == kPresetCaption) {
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        } else {
          seen_.push_back(DescribeDialog(dialog));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        }
      }
    }
    EXPECT_TRUE(filled) << "no open-file dialog came";
    EXPECT_TRUE(stoppedAt) << "the run of the file did not end; LOG:\n" << ReadLog() << DescribeShownWindows();
    return record;
  }

  // The close box of the record window, then the program's close.
  void CloseAll(HWND record) {
    if (IsWindow(record)) {
      PostMessageA(record, WM_CLOSE, 0, 0);
      for (DWORD start = GetTickCount(); IsWindow(record) && GetTickCount() - start < 10000;) Sleep(50);
      EXPECT_FALSE(IsWindow(record)) << "the close box left the record window open";
    }
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectCleanEnd());
  }

  std::vector<std::string> Recordings(const std::string& folder) {
    std::vector<std::string> paths;
    FindFiles(folder, ".wav", &paths);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // A Unix command's output (with its exit code in the last line).
  std::string Shell(const std::string& command) {
    const std::string out = folder_ + "shell.txt";
    DeleteFileA(out.c_str());
    const std::string unixOut = UnixPathOf(out);
    if (unixOut.empty() || !RunUnixShell("(" + command + ") > '" + unixOut + ".part' 2>&1; echo $? >> '" + unixOut +
                                             ".part'; mv '" + unixOut + ".part' '" + unixOut + "'",
                                         60000))
      return "the shell did not start";
    std::string text;
    for (DWORD start = GetTickCount(); !ReadWholeFile(out, &text) && GetTickCount() - start < 60000;) Sleep(100);
    DeleteFileA(out.c_str());
    return text;
  }

  // xmllint's verdict on a file: "0" when well-formed.
  // (A copy with an ASCII name: the shell gets its command line in the ANSI code page.)
  std::string Lint(const std::string& path) {
    const std::string copy = folder_ + "lint.xml";
    if (!CopyFileA(path.c_str(), copy.c_str(), FALSE)) return "no file " + path;
    std::string text = Shell("xmllint --noout '" + UnixPathOf(copy) + "'");
    DeleteFileA(copy.c_str());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // The value of an XPath expression over the file (UTF-8).
  std::string XPath(const std::string& path, const std::string& expression) {
    std::string text = Shell("xmllint --xpath '" + expression + "' '" + UnixPathOf(path) + "'");
    text.resize(text.find_last_of('\n', text.size() - 2) + 1);  // the exit code's line
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // The folder of the entry histories: "Configurations\dXMLHistory" in the user data folder
  // below the data folder that path.txt names.
  std::string HistoryFolder() {
    std::vector<std::string> texts;
    FindFiles(folder_ + "data\\", ".txt", &texts);
    for (const std::string& path : texts) {
      const std::string folder = FolderOf(path);
      if (EndsWithNoCase(folder, "\\Configurations\\dXMLHistory\\")) return folder;
    }
    ADD_FAILURE() << "no history files:\n" << ListFiles(folder_ + "data\\");
    return folder_;
  }

  // The chunks as the python walker sees them; the data of the last dXML chunk goes to payload.
  ChunkWalk Walk(const std::string& recording, const std::string& payload) {
    ChunkWalk walk;
    std::istringstream lines(Shell("/usr/bin/python3 '" DXML_CHUNK_READER "' '" + UnixPathOf(recording) + "' dXML '" +
                                   UnixPathOf(payload) + "'"));
    std::getline(lines, walk.Head);
    std::string id;
    uint32_t size;
    while (lines >> id >> size) walk.Chunks.push_back({id, size});
    return walk;
  }

  // Python's wave module and sox read the recording: their frame counts.
  std::string OutsideFrameCounts(const std::string& recording) {
    const std::string unix = UnixPathOf(recording);
    return Shell("/usr/bin/python3 -c 'import sys, wave; print(wave.open(sys.argv[1]).getnframes())' '" + unix +
                 "'; soxi -s '" + unix + "'; sox '" + unix + "' -n stat 2>/dev/null");
  }

  // Checks one recording: a well-formed file whose last chunk is its only dXML chunk, read by
  // the outside readers; the chunk's data is left in payload (xmllint reads it).
  void ExpectRecordingWithChunk(const std::string& recording, const std::string& payload) {
    SCOPED_TRACE(recording);
    Recording r;
    ASSERT_TRUE(ReadRecording(recording, &r));
    const std::string frames = std::to_string(r.Samples.size());
    EXPECT_EQ(OutsideFrameCounts(recording), frames + "\n" + frames + "\n0\n");
    DeleteFileA(payload.c_str());
    const ChunkWalk walk = Walk(recording, payload);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(recording, &bytes));
    const std::string size = std::to_string(bytes.size());
    EXPECT_EQ(walk.Head, "riff " + std::to_string(bytes.size() - 8) + " file " + size + " end " + size);
    // (The walker's ids lose their trailing blanks.)
    EXPECT_EQ(walk.Ids().compare(0, 14, "fmt,data,TIME,"), 0) << walk.Ids();
    EXPECT_EQ(walk.Count("dXML"), 1) << walk.Ids();
    EXPECT_TRUE(!walk.Chunks.empty() && walk.Chunks.back().Id == "dXML") << walk.Ids();
    EXPECT_EQ(Lint(payload), "0");
  }

  void StartFakeServer() {
    serverLog_ = folder_ + "quibra.log";
    ASSERT_TRUE(fake_analysis_server::Start(serverLog_, 300)) << "the fake server did not come up";
  }
  // The recordings handed over, in order.
  std::vector<std::string> Pokes() const {
    std::vector<std::string> paths;
    for (const std::vector<std::string>& cells : fake_analysis_server::Pokes(serverLog_)) paths.push_back(cells.back());
    return paths;
  }

  std::string structure_;
  std::string serverLog_;
  std::vector<std::string> seen_;
};

std::string Record(const std::string& siteUtf8, const std::string& count, const char* bat) {
  return "<record><" + std::string(kSiteElementUtf8) + ">" + siteUtf8 + "</" + kSiteElementUtf8 + "><count>" + count +
         "</count><bat>" + bat + "</bat></record>";
}

// The default history bit with dXML input on (flags 9): every recording of the run carries the
// record entered while monitoring, the histories keep the entries, and a later save replaces
// the last recording's record.
TEST_F(DxmlRun, EveryRecordingOfTheRunCarriesTheRecord) {
  ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
  ASSERT_NO_FATAL_FAILURE(UseDxml(9, {{"typech0", "6"}, {"outtype0", "7"}}));
  std::vector<ToneBurst> tones;
  for (const Burst& b : kBursts) tones.push_back(b.Tone);
  const std::string signal = folder_ + "calls.wav";
  ASSERT_TRUE(WriteMonoWavFile(signal, kRate, MakeToneBurstSignal(kRate, kSignalSeconds, tones)));
  const std::string site = "Rivi\xE8re & <Nord> \xFC";
  HWND record = RunFile(signal, [&](HWND w) { Fill(w, site, "12", true); });
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(seen_.empty()) << seen_[0];
  const std::vector<std::string> recordings = Recordings(recordings_);
  ASSERT_EQ(recordings.size(), 3u) << ListFiles(recordings_);
  const std::string payload = folder_ + "payload.xml";
  for (const std::string& path : recordings) {
    ASSERT_NO_FATAL_FAILURE(ExpectRecordingWithChunk(path, payload));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(payload, &text));
    EXPECT_NE(text.find("<DXML>" + Record("Rivi\xC3\xA8re &amp; &lt;Nord&gt; \xC3\xBC", "12", "1") + "</DXML>"),
              std::string::npos)
        << text;
    EXPECT_EQ(XPath(payload, "string(/DXML/record[1]/*[1])"), "Rivi\xC3\xA8re & <Nord> \xC3\xBC");
    EXPECT_EQ(XPath(payload, "count(//record)"), "1");
  }
  // The histories, one file per field in the user data folder (yes/no fields have none).
  const std::string history = HistoryFolder();
  std::string text;
  EXPECT_TRUE(ReadWholeFile(history + kSiteName + ".txt", &text)) << ListFiles(history);
  EXPECT_EQ(text, site);
  EXPECT_TRUE(ReadWholeFile(history + "count.txt", &text));
  EXPECT_EQ(text, "12");
  EXPECT_FALSE(ReadWholeFile(history + "bat.txt", &text));

  // Saved again with another count: the last recording holds the new record, still once.
  std::string before;
  ASSERT_TRUE(ReadWholeFile(recordings.back(), &before));
  Fill(record, site, "7", false);
  Menu(record, IDM_DR_SAVE);
  const std::string name = recordings.back().substr(recordings.back().find_last_of('\\') + 1);
  EXPECT_EQ(GetCaption(record), "saved to " + name);
  ASSERT_NO_FATAL_FAILURE(ExpectRecordingWithChunk(recordings.back(), payload));
  ASSERT_TRUE(ReadWholeFile(payload, &text));
  EXPECT_NE(text.find(Record("Rivi\xC3\xA8re &amp; &lt;Nord&gt; \xC3\xBC", "7", "0")), std::string::npos) << text;
  std::string after;
  ASSERT_TRUE(ReadWholeFile(recordings.back(), &after));
  // Everything ahead of the chunk as it was, but for the RIFF size.
  const size_t at = before.rfind("dXML");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(after.compare(8, at - 8, before, 8, at - 8), 0);
  EXPECT_EQ(after.compare(at, 4, "dXML"), 0);
  EXPECT_EQ(ReadWholeFile(history + "count.txt", &text) ? text : "", "12\r\n7");

  // A recording another program holds is not written: the title says so, the file is as it was.
  HANDLE held = CreateFileA(recordings.back().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Fill(record, site, "8", false);
  Menu(record, IDM_DR_SAVE);
  EXPECT_EQ(GetCaption(record), "dXML metadata record (NOT saved!!!" + name + ")");
  CloseHandle(held);
  ASSERT_TRUE(ReadWholeFile(recordings.back(), &before));
  EXPECT_TRUE(before == after) << "the held recording changed";
  ASSERT_NO_FATAL_FAILURE(CloseAll(record));
}

// Program channels 2, 5 and 7 read the three channels of a file: each channel's recording
// carries the record of its place among the active channels, and a sidecar file beside it
// holds the same XML; with one file for all channels that file carries every record.
TEST_F(DxmlRun, EachChannelCarriesItsOwnRecord) {
  ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
  constexpr int kChannels[] = {1, 4, 6};
  std::vector<std::pair<std::string, std::string>> keys;
  for (int k = 0; k < 8; ++k) {
    const std::string n = std::to_string(k);
    keys.push_back({"active" + n, "0"});
    keys.push_back({"typech" + n, "6"});
    keys.push_back({"outtype" + n, "7"});
    keys.push_back({"id" + n, "0"});
  }
  std::vector<std::vector<int16_t>> signals;
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(kChannels[k]);
    keys.push_back({"active" + n, "1"});
    keys.push_back({"channel" + n, std::to_string(k)});
    signals.push_back(MakeToneBurstSignal(kRate, 3.0, {{0.4 + 0.35 * k, 0.03, 30000.0 + 4000.0 * k, 8000}}));
  }
  // ENABLED, PER_CHANNEL, HISTORY and SIDECAR.
  ASSERT_NO_FATAL_FAILURE(UseDxml(0x4D, keys));
  const std::string signal = folder_ + "three.wav";
  ASSERT_TRUE(WriteWholeFile(signal, MultiChannelWavBytes(kRate, signals)));
  auto fillEach = [&](HWND w) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(GetCaption(w), "dXML metadata record (channel #" + std::to_string(k + 1) + " of 3 channels)");
      Fill(w, "site " + std::to_string(kChannels[k] + 1), std::to_string(k), k == 1);
      Click(w, IDC_DR_NEXT);
    }
  };
  HWND record = RunFile(signal, fillEach);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(seen_.empty()) << seen_[0];
  EXPECT_EQ(EntryText(record, 0), "site 2") << "three steps came round to the first record";
  const std::string payload = folder_ + "payload.xml";
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("channel " + std::to_string(kChannels[k] + 1));
    const std::vector<std::string> own = Recordings(recordings_ + "channel" + std::to_string(kChannels[k] + 1) + "\\");
    ASSERT_EQ(own.size(), 1u) << ListFiles(recordings_);
    ASSERT_NO_FATAL_FAILURE(ExpectRecordingWithChunk(own[0], payload));
    std::string text, sidecar;
    ASSERT_TRUE(ReadWholeFile(payload, &text));
    const std::string expected =
        "<DXML>" + Record("site " + std::to_string(kChannels[k] + 1), std::to_string(k), k == 1 ? "1" : "0") + "</DXML>";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    const std::string sidecarPath = own[0].substr(0, own[0].size() - 4) + ".xml";
    ASSERT_TRUE(ReadWholeFile(sidecarPath, &sidecar)) << ListFiles(recordings_);
    EXPECT_EQ(sidecar, text) << "the sidecar holds the chunk's data";
    EXPECT_EQ(Lint(sidecarPath), "0");
  }
  ASSERT_NO_FATAL_FAILURE(CloseAll(record));

  // One file for the channels ([Configuration] total): it carries all three records.
  DeleteTree(recordings_);
  CreateDirectoryA(recordings_.c_str(), nullptr);
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"total", "1"}}));
  record = RunFile(signal, fillEach);
  ASSERT_NE(record, nullptr);
  const std::vector<std::string> all = Recordings(recordings_);
  ASSERT_EQ(all.size(), 1u) << ListFiles(recordings_);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(all[0], &bytes));
  const ChunkWalk walk = Walk(all[0], payload);
  EXPECT_EQ(walk.Count("dXML"), 1) << walk.Ids();
  EXPECT_EQ(Lint(payload), "0");
  EXPECT_EQ(XPath(payload, "count(//record)"), "3");
  EXPECT_EQ(XPath(payload, "string(/DXML/record[3]/*[1])"), "site 7");
  ASSERT_NO_FATAL_FAILURE(CloseAll(record));
}

// "Wait for input": after the first recording no call triggers until the record is saved; the
// title says so. The save stores the record, ends the wait and hands the recording to the
// analysis program (which the close had handed it to already).
TEST_F(DxmlRun, WaitForInputHoldsTheTriggersUntilTheSave) {
  ASSERT_NO_FATAL_FAILURE(ConfigureBatPreset());
  ASSERT_NO_FATAL_FAILURE(StartFakeServer());
  // ENABLED, HISTORY and WAIT_FOR_INPUT.
  ASSERT_NO_FATAL_FAILURE(UseDxml(0x89, {{"typech0", "6"}, {"outtype0", "7"}, {"autotransfer", "1"}}));
  std::vector<ToneBurst> tones;
  for (const Burst& b : kBursts) tones.push_back(b.Tone);
  const std::string signal = folder_ + "calls.wav";
  ASSERT_TRUE(WriteMonoWavFile(signal, kRate, MakeToneBurstSignal(kRate, kSignalSeconds, tones)));
  HWND record = RunFile(signal, [&](HWND w) { Fill(w, "Moor", "3", true); });
  ASSERT_NE(record, nullptr);
  const std::vector<std::string> recordings = Recordings(recordings_);
  ASSERT_EQ(recordings.size(), 1u) << "the later calls triggered while the record waited:\n" << ListFiles(recordings_);
  Sleep(500);
  EXPECT_EQ(GetCaption(record), "Trigger disabled - waiting for input!");
  for (DWORD start = GetTickCount(); Pokes().empty() && GetTickCount() - start < 10000;) Sleep(100);
  EXPECT_EQ(Pokes(), std::vector<std::string>{recordings[0]}) << "the close hands the recording over";

  Fill(record, "Moor", "4", true);
  Menu(record, IDM_DR_SAVE);
  const std::string name = recordings[0].substr(recordings[0].find_last_of('\\') + 1);
  EXPECT_EQ(GetCaption(record), "saved to " + name);
  Sleep(600);
  EXPECT_EQ(GetCaption(record), "saved to " + name) << "no longer waiting";
  for (DWORD start = GetTickCount(); Pokes().size() < 2 && GetTickCount() - start < 10000;) Sleep(100);
  EXPECT_EQ(Pokes(), (std::vector<std::string>{recordings[0], recordings[0]}));
  const std::string payload = folder_ + "payload.xml";
  ASSERT_NO_FATAL_FAILURE(ExpectRecordingWithChunk(recordings[0], payload));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(payload, &text));
  EXPECT_NE(text.find(Record("Moor", "4", "1")), std::string::npos) << text;
  ASSERT_NO_FATAL_FAILURE(CloseAll(record));
}

}  // namespace
