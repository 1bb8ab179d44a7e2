// WAV file and WAV file folder inputs of the real program: a file of bat-like calls fed in as
// input must give the recordings that the same signal gives through the sound card, a folder
// is worked through file by file, and broken files are refused with a message, leaving
// nothing open.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_recording/recording_road.h"
#include "tests/e2e_recording/test_signal.h"
#include "tests/rig/rig_support.h"

namespace {

using namespace recording_road;

constexpr int kOpenFileNameCombo = 1148;  // file name box of the open-file dialog
constexpr int kOpenFileNameEdit = 1152;   // the same in the old-style dialog
constexpr char kFolderDialogCaption[] = "WAV File Folder Processing";

// Dialogs seen while the program ran on its own, and what was answered.
struct DialogLog {
  std::vector<std::string> Texts;
  bool Has(const char* part) const {
    for (const std::string& t : Texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& t : Texts) all += "  " + t + "\n";
    return all;
  }
};

bool IsOpenFileDialog(HWND dialog) {
  return GetDlgItem(dialog, kOpenFileNameCombo) || GetDlgItem(dialog, kOpenFileNameEdit);
}

class FileInputTest : public RecordingRoadTest {
 protected:
  // Answers the program's dialogs until done() holds and no preset chooser is open (a file
  // may be processed to its end before the chooser comes), or the time is up: the open-file
  // dialog gets filePath, the preset chooser is closed, every other box is logged and confirmed.
  template <typename Done>
  void RunAnswering(const std::string& filePath, DialogLog* seen, DWORD timeoutMs, Done done) {
    DWORD start = GetTickCount();
    std::vector<HWND> answered;
    auto chooserOpen = [&] {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs)
        if (GetCaption(dialog) == kPresetCaption) return true;
      return false;
    };
    while (GetTickCount() - start < timeoutMs && Running() && (!done() || chooserOpen())) {
      for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
        if (std::find(answered.begin(), answered.end(), dialog) != answered.end() && IsWindow(dialog))
          continue;
        answered.push_back(dialog);
        if (IsOpenFileDialog(dialog)) {
          HWND box = GetDlgItem(dialog, kOpenFileNameCombo);
          if (!box) box = GetDlgItem(dialog, kOpenFileNameEdit);
          SetWindowTextA(box, filePath.c_str());
          SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(filePath.c_str()));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        } else if (GetCaption(dialog) == kPresetCaption) {
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        } else {
          seen->Texts.push_back(DescribeDialog(dialog));
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        }
      }
      Sleep(100);
    }
  }

  bool LogHasStop() { return ReadLog().find(kStoppedLine) != std::string::npos; }

  // Monitoring of a WAV file input that plays without output, from an autostart to the end of
  // the file; the recordings are left in recordings_.
  void MonitorWavFile(const std::string& path, DialogLog* seen) {
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"typech0", "6"}, {"outtype0", "7"}}));
    Start("/AUT /DIR=" + recordings_);
    ASSERT_NE(WaitForMainWindow(), nullptr);
    RunAnswering(path, seen, 60000, [&] { return LogHasStop(); });
    ASSERT_TRUE(LogHasStop()) << "the run of the file did not end; dialogs:\n" << seen->All() << "LOG:\n" << ReadLog();
    Sleep(500);
    ExpectNoDialog("after the end of the file");
    CloseAndExpectCleanEnd();
  }

  std::vector<Recording> ReadRecordings(const std::string& folder) {
    std::vector<std::string> paths;
    FindFiles(folder, ".wav", &paths);
    std::vector<Recording> all;
    for (const std::string& path : paths) {
      Recording r;
      EXPECT_TRUE(ReadRecording(path, &r));
      all.push_back(r);
    }
    return all;
  }
};

// The samples of a file input arrive unchanged: each recording is the signal from its offs on,
// and it ends at the file's last frame at the latest (the silence that fills the last block
// read is not the file's).
void ExpectExactCopy(const std::vector<int16_t>& signal, const Recording& r) {
  EXPECT_LE(r.Offset + r.Samples.size(), signal.size())
      << r.Path << ": frames behind the end of the file, offs " << r.Offset << ", " << r.Samples.size() << " frames";
  int differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < r.Samples.size(); ++i) {
    const uint64_t at = r.Offset + i;
    if (at < signal.size() && r.Samples[i] != signal[at] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0) << r.Path << ": frames differ from the file at offs " << r.Offset << ", the first at " << first;
}

int BurstOf(const std::vector<ToneBurst>& tones, const Recording& r) {
  for (int k = 0; k < static_cast<int>(tones.size()); ++k) {
    const uint64_t onset = static_cast<uint64_t>(tones[k].StartSeconds * kRate);
    if (onset >= r.Offset && onset < r.Offset + r.Samples.size()) return k;
  }
  return -1;
}

TEST_F(FileInputTest, WavFileInputRecordsWhatTheSoundCardRecords) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  std::vector<ToneBurst> tones;
  for (const Burst& b : kBursts) tones.push_back(b.Tone);
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, kSignalSeconds, tones);
  const std::string signalPath = folder_ + "calls.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));

  DialogLog seen;
  ASSERT_NO_FATAL_FAILURE(MonitorWavFile(signalPath, &seen));
  EXPECT_TRUE(seen.Texts.empty()) << seen.All();
  const std::string log = ReadLog();
  EXPECT_NE(log.find("Monitoring_started_offline_from_file:\t" + signalPath), std::string::npos) << log;
  const std::string fileFolder = folder_ + "from_file\\";
  ASSERT_TRUE(MoveFileA(recordings_.c_str(), fileFolder.c_str()));
  CreateDirectoryA(recordings_.c_str(), nullptr);
  std::vector<Recording> fromFile = ReadRecordings(fileFolder);
  std::map<int, const Recording*> fileOfBurst;
  for (const Recording& r : fromFile) {
    SCOPED_TRACE(r.Path);
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    ASSERT_EQ(r.BytesPerSample, 2);
    ExpectExactCopy(signal, r);
    const int k = BurstOf(tones, r);
    ASSERT_GE(k, 0) << "a recording without a burst, offs " << r.Offset;
    EXPECT_TRUE(kBursts[k].InBand) << "a recording of the burst below the band";
    EXPECT_EQ(fileOfBurst.count(k), 0u) << "two recordings of burst " << k;
    fileOfBurst[k] = &r;
    // Pre-trigger, burst and hold, the end rounded up to whole blocks.
    const int64_t expected = kPreTriggerFrames + static_cast<int64_t>(tones[k].LengthSeconds * kRate) + kHoldFrames;
    const int64_t length = static_cast<int64_t>(r.Samples.size());
    EXPECT_GE(length, expected - kBlockFrames) << "expected about " << expected << " frames";
    EXPECT_LE(length, expected + 2 * kBlockFrames) << "expected about " << expected << " frames";
    EXPECT_EQ((length - kPreTriggerFrames) % kBlockFrames, 0) << "a recording is the pre-trigger and whole blocks";
    std::printf("file input: %s, burst %d, offs %llu, %lld frames\n", r.Path.c_str(), k,
                static_cast<unsigned long long>(r.Offset), static_cast<long long>(length));
    AddToSoxCheck(r.Path, r.Samples.size());
  }

  // The same signal through the sound card.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"typech0", "0"}}));
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  Sleep(1000);
  std::string reply = SendRigSoundCommand("feed file " + signalPath);
  ASSERT_TRUE(IsRigReplyOk(reply)) << reply;
  Sleep(static_cast<DWORD>(kSignalSeconds * 1000) + 1500);
  CloseAndExpectCleanEnd();
  std::vector<Recording> fromCard = ReadRecordings(recordings_);
  EXPECT_EQ(fromCard.size(), fromFile.size()) << "sound card:\n" << ListFiles(recordings_) << "file:\n" << ListFiles(fileFolder);
  for (const Recording& card : fromCard) {
    SCOPED_TRACE(card.Path);
    Placement p = PlaceRecording(signal, card.Samples);
    ASSERT_GE(p.Burst, 0);
    auto match = fileOfBurst.find(p.Burst);
    ASSERT_NE(match, fileOfBurst.end()) << "the file input has no recording of burst " << p.Burst;
    const Recording& file = *match->second;
    const int64_t lengthDifference = static_cast<int64_t>(card.Samples.size()) - static_cast<int64_t>(file.Samples.size());
    // The card's blocks fall anywhere on the burst, the file's always at the same place (one
    // block), and the card writes the block that ends a recording before the decision that
    // ends it, the file input does not (one more).
    EXPECT_LE(std::abs(lengthDifference), 2 * kBlockFrames) << "sound card " << card.Samples.size() << " frames, file " << file.Samples.size();
    // Same sample data where both hold the burst (the sound path is not bit-exact).
    const int64_t cardToFile = p.Shift - static_cast<int64_t>(file.Offset);
    int worst = 0;
    for (size_t i = 0; i < card.Samples.size(); ++i) {
      const int64_t j = cardToFile + static_cast<int64_t>(i);
      if (j < 0 || j >= static_cast<int64_t>(file.Samples.size())) continue;
      worst = std::max(worst, std::abs(card.Samples[i] - file.Samples[j]));
    }
    EXPECT_LE(worst, 4096);
  }
}

size_t CountOf(const std::string& text, const char* part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A second program run recording into the folder that "/DIR" names, which already holds the
// first run's recordings, goes on with the next numbers and leaves those recordings alone.
TEST_F(FileInputTest, SecondRunIntoTheSameFolderKeepsTheFirstRunsRecordings) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  std::vector<ToneBurst> tones;
  for (const Burst& b : kBursts) tones.push_back(b.Tone);
  const std::string signalPath = folder_ + "calls.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, MakeToneBurstSignal(kRate, kSignalSeconds, tones)));
  DialogLog seen;
  ASSERT_NO_FATAL_FAILURE(MonitorWavFile(signalPath, &seen));
  std::vector<std::string> first;
  FindFiles(recordings_, ".wav", &first);
  ASSERT_FALSE(first.empty()) << ReadLog();
  std::map<std::string, std::string> kept;
  for (const std::string& path : first) ASSERT_TRUE(ReadWholeFile(path, &kept[path]));

  Start("/AUT /DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  RunAnswering(signalPath, &seen, 60000, [&] { return CountOf(ReadLog(), kStoppedLine) >= 2; });
  ASSERT_EQ(CountOf(ReadLog(), kStoppedLine), 2u) << seen.All() << ReadLog();
  Sleep(500);
  CloseAndExpectCleanEnd();

  std::vector<std::string> all;
  FindFiles(recordings_, ".wav", &all);
  EXPECT_EQ(all.size(), 2 * first.size());
  for (const auto& [path, bytes] : kept) {
    std::string now;
    EXPECT_TRUE(ReadWholeFile(path, &now)) << path;
    EXPECT_TRUE(now == bytes) << path << " was replaced by the second run";
  }
}

// A file input heard through NI-DAQmx analog outputs (offset-binary codes) on channel 2: the run
// goes through the file at the output's pace and ends with it, the recordings hold the file's
// own samples, and the lines receive the file in the output code.
TEST_F(FileInputTest, WavFileInputPlaysThroughNiDaqmxOutputs) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const ToneBurst tone{1.2, 0.05, 45000.0, 8000};
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 3.0, {tone});
  const std::string signalPath = folder_ + "calls_ni.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
  const std::string capture = folder_ + "ao.raw";
  const std::string script = folder_ + "ao_sim.txt";
  ASSERT_TRUE(WriteWholeFile(script, "[Dev1]\r\nao=2\r\naocapture=" + capture + "\r\n"));
  ASSERT_TRUE(CopyFileA((SelfFolder() + "nicaiu.dll").c_str(), (folder_ + "nicaiu.dll").c_str(), FALSE));
  ASSERT_TRUE(SetEnvironmentVariableA("TOLVANE_NIDAQ_SIM", script.c_str()));
  // Channel 2 alone takes the input; channel 1 is off.
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"active0", "0"}, {"active1", "1"},
                                                {"typech1", "6"}, {"id1", "1"}, {"channel1", "0"},
                                                {"outtype1", "4"}, {"outdeviceid1", "1"},
                                                {"outformat1", "1"}}));
  Start("/AUT /DIR=" + recordings_);
  ASSERT_NE(WaitForMainWindow(), nullptr);
  DialogLog seen;
  const DWORD started = GetTickCount();
  RunAnswering(signalPath, &seen, 60000, [&] { return LogHasStop(); });
  ASSERT_TRUE(LogHasStop()) << "the run of the file did not end; dialogs:\n" << seen.All() << "LOG:\n" << ReadLog();
  EXPECT_GE(GetTickCount() - started, 2500u) << "the file went faster than its output plays";
  EXPECT_TRUE(seen.Texts.empty()) << seen.All();
  Sleep(500);
  CloseAndExpectCleanEnd();
  std::vector<Recording> recordings = ReadRecordings(recordings_);
  ASSERT_EQ(recordings.size(), 1u) << ListFiles(recordings_);
  ExpectExactCopy(signal, recordings[0]);
  AddToSoxCheck(recordings[0].Path, recordings[0].Samples.size());
  // The LOG gives the recording its place in the file: the end of the block (16384 frames) in
  // which the tone's start was taken for a trigger, a few blocks after it. (It stood at minus
  // the frames queued ahead for the output, -00:00:00.683, for every recording.)
  const std::string log = ReadLog();
  const std::string name = recordings[0].Path.substr(recordings[0].Path.find_last_of('\\') + 1);
  const size_t named = log.find("\t" + name + "\t");
  ASSERT_NE(named, std::string::npos) << log;
  const size_t line = log.rfind('\n', named) + 1;
  int hours = 0, minutes = 0;
  double seconds = -1;
  ASSERT_EQ(std::sscanf(log.substr(line, named - line).c_str(), "%d:%d:%lf", &hours, &minutes, &seconds), 3) << log;
  seconds += 60.0 * minutes + 3600.0 * hours;
  EXPECT_NE(log[line], '-') << log;
  EXPECT_GT(seconds, tone.StartSeconds) << log;
  EXPECT_LE(seconds, tone.StartSeconds + 4 * 16384.0 / kRate) << log;
  std::string words;
  ASSERT_TRUE(ReadWholeFile(capture, &words));
  ASSERT_GE(words.size(), signal.size() * 2);
  size_t differing = 0;
  for (size_t i = 0; i < signal.size(); ++i) {
    const uint16_t word = static_cast<uint8_t>(words[2 * i]) | static_cast<uint8_t>(words[2 * i + 1]) << 8;
    if (word != static_cast<uint16_t>(signal[i] - 0x8000)) ++differing;
  }
  EXPECT_EQ(differing, 0u) << "the lines did not get the file in offset binary";
}

// Files of one to eight channels: program channel k reads file channel k, each channel holds its
// own call (another time and frequency), and every run ends at the end of the file with one
// recording per heard channel that is an exact copy of its own channel of the file, the call
// followed by the whole hold (or the rest of the file), however many channels the file has.
TEST_F(FileInputTest, EveryChannelOfAMultiChannelFileIsRecordedAndTheRunEnds) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  constexpr double kSeconds = 3.5;
  struct Case {
    int Channels;
    uint32_t ExtraDataBytes;
    int Heard;  // the one heard channel, or -1: all of them
  } cases[] = {{1, 0, -1}, {2, 0, -1}, {2, 250000, -1}, {3, 0, -1}, {8, 0, -1}, {3, 0, 1}, {8, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Channels) + " channels" + (c.ExtraDataBytes ? ", cut short" : "") +
                 (c.Heard >= 0 ? ", channel " + std::to_string(c.Heard + 1) + " heard alone" : ""));
    auto heard = [&](int k) { return c.Heard < 0 || k == c.Heard; };
    std::vector<ToneBurst> tones;
    std::vector<std::vector<int16_t>> signals;
    for (int k = 0; k < c.Channels; ++k) {
      // Far enough apart that no recording starts before the call of the channel ahead.
      tones.push_back({0.4 + 0.35 * k, 0.03, 30000.0 + 4000.0 * k, 8000});
      signals.push_back(MakeToneBurstSignal(kRate, kSeconds, {tones.back()}));
    }
    const std::string path = folder_ + "channels" + std::to_string(c.Channels) + "_" + std::to_string(c.ExtraDataBytes) +
                             "_" + std::to_string(c.Heard + 1) + ".wav";
    ASSERT_TRUE(WriteWholeFile(path, MultiChannelWavBytes(kRate, signals, c.ExtraDataBytes)));
    DeleteTree(recordings_);
    CreateDirectoryA(recordings_.c_str(), nullptr);
    std::vector<std::pair<std::string, std::string>> keys;
    for (int k = 0; k < 8; ++k) {
      const std::string n = std::to_string(k);
      keys.push_back({"active" + n, k < c.Channels && heard(k) ? "1" : "0"});
      keys.push_back({"typech" + n, "6"});
      keys.push_back({"id" + n, "0"});
      keys.push_back({"channel" + n, n});
    }
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys(keys));
    DialogLog seen;
    ASSERT_NO_FATAL_FAILURE(MonitorWavFile(path, &seen));
    EXPECT_TRUE(seen.Texts.empty()) << seen.All();
    // Every channel triggered on its own call: one recording in each channel's folder, holding
    // that channel's samples, with the start times in its "TIME" chunk.
    std::vector<std::string> paths;
    FindFiles(recordings_, ".wav", &paths);
    EXPECT_EQ(static_cast<int>(paths.size()), c.Heard < 0 ? c.Channels : 1) << ListFiles(recordings_);
    for (int k = 0; k < c.Channels; ++k) {
      if (!heard(k)) continue;
      SCOPED_TRACE("channel " + std::to_string(k + 1));
      const std::string folder = "\\channel" + std::to_string(k + 1) + "\\";
      std::vector<std::string> own;
      for (const std::string& p : paths)
        if (p.find(folder) != std::string::npos) own.push_back(p);
      EXPECT_EQ(own.size(), 1u) << ListFiles(recordings_);
      if (own.size() != 1) continue;
      Recording r;
      EXPECT_TRUE(ReadRecording(own[0], &r));
      EXPECT_EQ(r.TimeFrames, r.Samples.size());
      ASSERT_EQ(r.BytesPerSample, 2);
      EXPECT_EQ(BurstOf({tones[k]}, r), 0) << "offs " << r.Offset << ", " << r.Samples.size() << " frames";
      ExpectExactCopy(signals[k], r);
      // The hold runs in the file's frames: the call's end, the hold, and the end rounded up to
      // whole blocks (the last hit may come a block after the call's end, and the hit is seen
      // one block more); the file's end cuts it short.
      const uint64_t callEnd = static_cast<uint64_t>((tones[k].StartSeconds + tones[k].LengthSeconds) * kRate);
      const uint64_t end = r.Offset + r.Samples.size();
      const uint64_t fileFrames = signals[k].size();
      EXPECT_GE(end, std::min<uint64_t>(callEnd + kHoldFrames, fileFrames)) << "offs " << r.Offset << ", " << r.Samples.size() << " frames";
      EXPECT_LE(end, callEnd + kHoldFrames + 3 * kBlockFrames) << "offs " << r.Offset << ", " << r.Samples.size() << " frames";
      std::printf("%d channels, channel %d: offs %llu, %zu frames, %lld frames behind the call\n", c.Channels, k + 1,
                  static_cast<unsigned long long>(r.Offset), r.Samples.size(),
                  static_cast<long long>(end) - static_cast<long long>(callEnd));
    }
    if (HasFatalFailure()) return;
  }
}

TEST_F(FileInputTest, FolderInputProcessesEveryFileInOrder) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // Three files in two folders, one in-band call each, at different places in the file.
  const std::string batch = folder_ + "night\\";
  CreateDirectoryA(batch.c_str(), nullptr);
  CreateDirectoryA((batch + "later\\").c_str(), nullptr);
  const std::pair<std::string, ToneBurst> files[] = {
      {batch + "a.wav", {1.0, 0.05, 40000.0, 8000}},
      {batch + "B.wav", {2.0, 0.05, 50000.0, 8000}},
      {batch + "later\\c.wav", {1.5, 0.05, 30000.0, 8000}},
  };
  std::map<std::string, std::vector<int16_t>> signals;
  for (const auto& [path, tone] : files) {
    signals[path] = MakeToneBurstSignal(kRate, 3.0, {tone});
    ASSERT_TRUE(WriteMonoWavFile(path, kRate, signals[path]));
  }
  // Not a .wav: not listed.
  ASSERT_TRUE(WriteWholeFile(batch + "notes.txt", "x"));
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"typech0", "2"}, {"outtype0", "7"}}));
  Start("/DIR=" + recordings_);
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  DialogLog seen;
  RunAnswering(files[0].first, &seen, 5000, [] { return false; });  // the chooser
  // Button 1 ("Start").
  PostMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(14, 10));
  PostMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(14, 10));
  RunAnswering(files[0].first, &seen, 90000, [&] { return seen.Has("processing report"); });
  ASSERT_TRUE(seen.Has("processing report")) << "dialogs:\n" << seen.All() << "LOG:\n" << ReadLog();
  EXPECT_TRUE(seen.Has(kFolderDialogCaption)) << seen.All();
  EXPECT_TRUE(seen.Has("You are about to process 3 files in 2 folders.")) << seen.All();
  EXPECT_TRUE(seen.Has("3 files in 2 folders successfully processed.")) << seen.All();
  EXPECT_FALSE(seen.Has("ended prematurely")) << seen.All();
  Sleep(500);
  CloseAndExpectCleanEnd();

  // One run per file, in list order.
  const std::string log = ReadLog();
  size_t at = 0;
  for (const auto& [path, tone] : files) {
    const size_t found = log.find("Monitoring_started_offline_from_file:\t" + path, at);
    EXPECT_NE(found, std::string::npos) << "no run of " << path << " after the earlier ones:\n" << log;
    if (found != std::string::npos) at = found + 1;
  }
  std::vector<Recording> recordings = ReadRecordings(recordings_);
  ASSERT_EQ(recordings.size(), 3u) << ListFiles(recordings_);
  // Each recording is one file's call; the files' runs count from 0 each.
  int matched = 0;
  for (const Recording& r : recordings) {
    for (const auto& [path, tone] : files) {
      const std::vector<int16_t>& s = signals[path];
      if (r.Path.find(path.substr(path.find_last_of('\\') + 1, 1) + ".wav") == std::string::npos) continue;
      // A frame behind the end of the file is not the file's either.
      size_t differing = 0, first = 0;
      for (size_t i = 0; i < r.Samples.size(); ++i) {
        const bool inFile = r.Offset + i < s.size();
        if ((!inFile || r.Samples[i] != s[r.Offset + i]) && differing++ == 0) first = i;
      }
      std::printf("%s: offs %llu, %zu frames, %zu differ from %s (first at %zu)\n", r.Path.c_str(),
                  static_cast<unsigned long long>(r.Offset), r.Samples.size(), differing, path.c_str(), first);
      if (differing == 0) ++matched;
    }
    AddToSoxCheck(r.Path, r.Samples.size());
  }
  EXPECT_EQ(matched, 3) << ListFiles(recordings_);
  EXPECT_EQ(GetFileAttributesA((folder_ + "data\\filelist.$$$").c_str()), INVALID_FILE_ATTRIBUTES) << "the list file stays";
}

// Files of a folder that the WAV reader refuses are passed over without a box; the batch goes
// on with the next file and its report counts them apart.
TEST_F(FileInputTest, FolderBatchSkipsFilesTheReaderRefuses) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const std::string batch = folder_ + "mixed\\";
  CreateDirectoryA(batch.c_str(), nullptr);
  const std::pair<std::string, ToneBurst> good[] = {
      {batch + "b.wav", {1.0, 0.05, 40000.0, 8000}},
      {batch + "d.wav", {1.5, 0.05, 45000.0, 8000}},
  };
  for (const auto& [path, tone] : good)
    ASSERT_TRUE(WriteMonoWavFile(path, kRate, MakeToneBurstSignal(kRate, 2.5, {tone})));
  // The first entry is refused (the start's own pick), the third one after a finished file.
  ASSERT_TRUE(WriteWholeFile(batch + "a.wav", "this is not a sound file at all, just some text"));
  std::string noChannels = "RIFF";
  noChannels += std::string("\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x00\x00", 20);
  noChannels += std::string(10, '\0') + std::string("\x10\x00", 2) + "data" + std::string(4, '\0');
  noChannels += std::string(64, '\0');
  ASSERT_TRUE(WriteWholeFile(batch + "c.wav", noChannels));
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"typech0", "2"}, {"outtype0", "7"}}));
  Start("/DIR=" + recordings_);
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  DialogLog seen;
  RunAnswering(good[0].first, &seen, 5000, [] { return false; });  // the chooser
  PostMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(14, 10));
  PostMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(14, 10));
  RunAnswering(good[0].first, &seen, 60000, [&] { return seen.Has("processing report"); });
  ASSERT_TRUE(seen.Has("processing report")) << "dialogs:\n" << seen.All() << "LOG:\n" << ReadLog();
  EXPECT_TRUE(seen.Has("You are about to process 4 files in 1 folder.")) << seen.All();
  EXPECT_TRUE(seen.Has("2 files in 1 folder successfully processed.")) << seen.All();
  EXPECT_TRUE(seen.Has("2 files could not be read and were skipped.")) << seen.All();
  EXPECT_FALSE(seen.Has("not a valid .WAV file")) << seen.All();
  EXPECT_FALSE(seen.Has("Soundcard error")) << seen.All();
  EXPECT_FALSE(seen.Has("ended prematurely")) << seen.All();
  Sleep(500);
  CloseAndExpectCleanEnd();
  const std::string log = ReadLog();
  for (const auto& [path, tone] : good)
    EXPECT_NE(log.find("Monitoring_started_offline_from_file:\t" + path), std::string::npos) << log;
  for (const char* bad : {"a.wav", "c.wav"})
    EXPECT_EQ(log.find("Monitoring_started_offline_from_file:\t" + batch + bad), std::string::npos) << log;
  std::vector<Recording> recordings = ReadRecordings(recordings_);
  EXPECT_EQ(recordings.size(), 2u) << ListFiles(recordings_);
  for (const Recording& r : recordings) AddToSoxCheck(r.Path, r.Samples.size());
}

// A broken file as input: its own message and nothing else (no sound card box: no output
// failed), no LOG lines of a run that never ran, the file is not held open, and the program
// ends normally.
TEST_F(FileInputTest, BrokenWavFilesAreRefusedAndLeftClosed) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  auto header = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits, uint32_t dataBytes) {
    std::string h = "RIFF";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { h += static_cast<char>(v); h += static_cast<char>(v >> 8); };
    u32(36 + dataBytes);
    h += "WAVEfmt ";
    u32(16), u16(tag), u16(channels), u32(rate), u32(rate * align), u16(align), u16(bits);
    h += "data";
    u32(dataBytes);
    return h;
  };
  const char* const notValid = " is not a valid .WAV file!";
  const char* const notPcm = " holds samples that are not integer PCM";
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;  // behind the path
  };
  const Case cases[] = {
      {"empty.wav", "", notValid},
      {"text.wav", "this is not a sound file at all, just some text", notValid},
      {"cut.wav", header(1, 1, kRate, 2, 16, 1000).substr(0, 30), notValid},
      {"absurd.wav", header(1, 0, 0, 0, 16, 0x7FFFFFF0u) + std::string(64, '\0'), notValid},
      {"float.wav", header(3, 2, kRate, 8, 32, 8000) + std::string(8000, '\x3f'), notPcm},
      {"nodata.wav", header(1, 1, kRate, 2, 16, 0).substr(0, 36) + "LIST" + std::string(12, '\0'), notValid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = folder_ + c.Name;
    ASSERT_TRUE(WriteWholeFile(path, c.Bytes));
    DeleteTree(recordings_);
    CreateDirectoryA(recordings_.c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"typech0", "6"}, {"outtype0", "7"}}));
    Start("/AUT /DIR=" + recordings_);
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // An autostart nobody attends tells the refusal once in the LOG (and the status window),
    // not in a box.
    const std::string refusal = path + c.Message;
    DialogLog seen;
    RunAnswering(path, &seen, 15000, [&] { return ReadLog().find(refusal) != std::string::npos; });
    Sleep(1500);
    RunAnswering(path, &seen, 2000, [] { return false; });
    EXPECT_TRUE(seen.Texts.empty()) << "boxes on an autostart:\n" << seen.All();
    const std::string log = ReadLog();
    const size_t first = log.find(refusal);
    ASSERT_NE(first, std::string::npos) << "no LOG line on the broken file:\n" << log;
    EXPECT_EQ(log.find(refusal, first + 1), std::string::npos) << "told more than once:\n" << log;
    EXPECT_EQ(log.find("Soundcard error:"), std::string::npos) << log;
    ASSERT_TRUE(Running()) << "the program ended on a broken input file";
    EXPECT_EQ(ReadLog().find("Monitoring_"), std::string::npos) << "LOG lines of a run that never ran:\n" << ReadLog();
    std::vector<std::string> wavs;
    FindFiles(recordings_, ".wav", &wavs);
    EXPECT_TRUE(wavs.empty()) << ListFiles(recordings_);
    // Nobody holds the file: it opens without sharing and can be removed.
    HANDLE alone = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(alone, INVALID_HANDLE_VALUE) << "the program still holds the file open";
    if (alone != INVALID_HANDLE_VALUE) CloseHandle(alone);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    CloseAndExpectCleanEnd();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
