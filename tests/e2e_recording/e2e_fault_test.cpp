// Faults in the middle of a recording, with the real program on a simulated NI-DAQmx board
// (its samples arrive unchanged, so every frame can be compared): the board stops delivering,
// and the disk refuses further bytes. The recording open at the fault is closed valid, the ones
// closed before stay as they were, the LOG tells what happened and monitoring goes on.
#include "tests/e2e_recording/recording_road.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace recording_road;

constexpr int kBytesPerFrame = 2;  // the board's channel is recorded as 16-bit mono
constexpr int kMessageBoxTextId = 0xFFFF;  // the text of a message box

// A short burst that is recorded and closed well before the fault, then a long one that is
// being recorded when the fault comes. The board loops the signal.
constexpr ToneBurst kEarlyBurst{2.0, 0.030, 40000.0, 8000};
constexpr ToneBurst kLongBurst{4.0, 2.0, 40000.0, 8000};

struct RecordingFile {
  std::string Path;
  std::string Bytes;
};

std::vector<RecordingFile> ReadRecordingFiles(const std::string& folder) {
  std::vector<std::string> paths;
  FindFiles(folder, ".wav", &paths);
  std::vector<RecordingFile> files;
  for (const std::string& path : paths) {
    RecordingFile file{path, ""};
    ReadWholeFile(path, &file.Bytes);
    files.push_back(file);
  }
  return files;
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// The LOG line written when a recording closes: name, TAB, its length.
std::string ClosedLine(const std::string& path, size_t frames) {
  return NameOf(path) + "\t" + FormatSeconds(static_cast<double>(frames) / kRate) + " s";
}

// Number of frames, from the start of the board's signal (looped), that differ from samples.
int CountDifferingFrames(const std::vector<int16_t>& signal, const std::vector<int16_t>& samples, uint64_t offset) {
  int differing = 0;
  for (size_t i = 0; i < samples.size(); ++i) differing += samples[i] != signal[(offset + i) % signal.size()];
  return differing;
}

uint64_t TotalDiskBytes(const std::string& folder) {
  ULARGE_INTEGER available, total, free;
  return GetDiskFreeSpaceExA(folder.c_str(), &available, &total, &free) ? total.QuadPart : 0;
}

class RecordingFaultTest : public RecordingRoadTest {
 protected:
  void TearDown() override {
    if (!mounted_.empty()) {
      // The files on it must be closed before it can go.
      if (info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
      if (info_.hProcess) WaitForSingleObject(info_.hProcess, kTimeoutMs);
      const uint64_t small = TotalDiskBytes(recordings_);
      // Lazily: the Wine server may still hold the folder open for a moment after the program.
      RunUnixShell("umount -l '" + mounted_ + "'", 0);
      DWORD start = GetTickCount();
      while (TotalDiskBytes(recordings_) == small && GetTickCount() - start < 10000) Sleep(100);
      EXPECT_NE(TotalDiskBytes(recordings_), small) << "the small file system on " << mounted_ << " stays mounted";
    }
    RecordingRoadTest::TearDown();
  }

  // Mounts a file system of the given size on the recordings folder; skips the test when the
  // machine does not allow it.
  void MountSmallDisk(uint64_t bytes) {
    const std::string path = UnixPathOf(recordings_);
    ASSERT_FALSE(path.empty()) << "no Unix path of " << recordings_;
    for (char c : path) ASSERT_TRUE(c != '\'' && c != '"') << path;
    ASSERT_TRUE(RunUnixShell("mount -t tmpfs -o size=" + std::to_string(bytes) + " tolvane_e2e '" + path + "'", 0));
    DWORD start = GetTickCount();
    while (TotalDiskBytes(recordings_) != bytes && GetTickCount() - start < 5000) Sleep(100);
    if (TotalDiskBytes(recordings_) != bytes)
      GTEST_SKIP() << "cannot mount a small file system (tmpfs) on " << path << " (needs root or a mount permission)";
    mounted_ = path;
  }

  std::string mounted_;  // Unix path of the small file system, unmounted at the end
  // Waits until the LOG holds text count times (or more); false on time-out.
  bool WaitForLogText(const std::string& text, int count, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs && Running()) {
      const std::string log = ReadLog();
      int found = 0;
      for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
      if (found >= count) return true;
      Sleep(100);
    }
    return false;
  }
};

// The board stops delivering while the long burst is being recorded. The monitoring watchdog
// sees no block for about a hundred timer ticks, stops monitoring (which closes the open
// recording) and starts it again, and again while the stall lasts; once samples flow, the
// restarted monitoring records again, counting its frames from its own start.
TEST_F(RecordingFaultTest, StalledBoardIsRestartedByTheWatchdogAndTheOpenRecordingClosedValid) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  constexpr double kStallStart = 5.0, kStallLength = 6.0;
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 6.0, {kEarlyBurst, kLongBurst});
  const std::string signalPath = folder_ + "board.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
  char stall[64];
  std::snprintf(stall, sizeof stall, "stall=%.1f %.1f\r\n", kStallStart, kStallLength);
  ASSERT_NO_FATAL_FAILURE(UseNiDaqmxBoard(signalPath, stall));
  ASSERT_NO_FATAL_FAILURE(SetConfigurationKeys({{"bWatchdog/enable", "1"}}));

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  const DWORD started = GetTickCount();
  // The early burst's recording is closed before the stall: keep its bytes.
  ASSERT_TRUE(WaitForLogText(".wav\t", 1, 8000)) << "the early burst's recording is not closed:\n" << ReadLog();
  std::vector<RecordingFile> before = ReadRecordingFiles(recordings_);
  ASSERT_GE(before.size(), 1u);
  // A restart, then the restarted board's first samples and its early burst's recording.
  EXPECT_TRUE(WaitForLogText(kStartedLine, 2, 15000)) << "no restart of monitoring in the LOG:\n" << ReadLog();
  const DWORD flowing = static_cast<DWORD>((kStallStart + kStallLength) * 1000) + 200;
  if (GetTickCount() - started < flowing) Sleep(flowing - (GetTickCount() - started));
  ASSERT_TRUE(WaitForLogText(".wav\t", 3, static_cast<DWORD>((kEarlyBurst.StartSeconds + 2.5) * 1000)))
      << "no recording after the stall:\n" << ReadLog() << ListFiles(recordings_);
  ExpectNoDialog("after the stall");
  ASSERT_TRUE(Running()) << "the program ended after the stall";
  CloseAndExpectCleanEnd();

  std::vector<RecordingFile> after = ReadRecordingFiles(recordings_);
  ASSERT_GE(after.size(), 3u) << ListFiles(recordings_);
  // The recording closed before the stall is untouched.
  EXPECT_EQ(after[0].Path, before[0].Path);
  EXPECT_TRUE(after[0].Bytes == before[0].Bytes) << after[0].Path << " changed after it was closed";

  std::vector<Recording> recordings(after.size());
  for (size_t k = 0; k < after.size(); ++k) {
    SCOPED_TRACE(after[k].Path);
    Recording& r = recordings[k];
    ASSERT_TRUE(ReadRecording(after[k].Path, &r));
    ASSERT_EQ(r.BytesPerSample, kBytesPerFrame);
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    EXPECT_EQ(CountDifferingFrames(signal, r.Samples, r.Offset), 0) << "frames that differ from the board's input at offs "
                                                                    << r.Offset;
    AddToSoxCheck(after[k].Path, r.Samples.size());
    std::printf("%s: offs %llu, %zu frames\n", after[k].Path.c_str(), static_cast<unsigned long long>(r.Offset),
                r.Samples.size());
  }
  // The recording open at the stall holds the long burst's start and ends where the board
  // stopped delivering: nothing is made up for the stall.
  const Recording& cut = recordings[1];
  const uint64_t stallFrame = static_cast<uint64_t>(kStallStart * kRate);
  EXPECT_LE(cut.Offset, static_cast<uint64_t>(kLongBurst.StartSeconds * kRate));
  EXPECT_LE(cut.Offset + cut.Samples.size(), stallFrame);
  EXPECT_GT(cut.Offset + cut.Samples.size() + 2 * kBlockFrames, stallFrame);
  // The restarted monitoring counts from its own start: its first recording holds the early
  // burst of the signal, which the board plays from its start again.
  const Recording& again = recordings[2];
  const uint64_t early = static_cast<uint64_t>(kEarlyBurst.StartSeconds * kRate);
  EXPECT_LE(again.Offset, early);
  EXPECT_GT(again.Offset + again.Samples.size(), early);

  // LOG: the cut recording's line, then a stop and a new start before the next recording.
  const std::string log = ReadLog();
  const size_t cutLine = log.find(ClosedLine(after[1].Path, cut.Samples.size()));
  ASSERT_NE(cutLine, std::string::npos) << "no LOG line \"" << ClosedLine(after[1].Path, cut.Samples.size())
                                        << "\" in:\n" << log;
  const size_t stopped = log.find(kStoppedLine, cutLine);
  const size_t restarted = log.find(kStartedLine, cutLine);
  const size_t againLine = log.find(ClosedLine(after[2].Path, again.Samples.size()));
  EXPECT_NE(stopped, std::string::npos) << log;
  EXPECT_NE(restarted, std::string::npos) << log;
  EXPECT_NE(againLine, std::string::npos) << log;
  EXPECT_LT(stopped, restarted) << log;
  EXPECT_LT(restarted, againLine) << log;
}

// The disk takes no more bytes while the long burst is being recorded (every file the program
// writes is capped at a size the long recording passes). The recording is closed with a header
// that counts exactly the whole frames in the file, the one closed before stays byte for byte,
// the LOG says why the recording ended, and the program runs on and ends cleanly.
TEST_F(RecordingFaultTest, FullDiskClosesTheOpenRecordingWithTheDataItHolds) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  // Room for the early burst's recording (about 0.5 MB with its chunks), not for the long one.
  constexpr int kLimitKiB = 1024;
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 9.0, {kEarlyBurst, {4.0, 3.5, 40000.0, 8000}});
  const std::string signalPath = folder_ + "board.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
  ASSERT_NO_FATAL_FAILURE(UseNiDaqmxBoard(signalPath, ""));

  fileSizeLimitKiB_ = kLimitKiB;
  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  fileSizeLimitKiB_ = 0;
  const char kWriteError[] = "\tRecording_closed_after_write_error";
  ASSERT_TRUE(WaitForLogText(".wav\t", 1, 8000)) << "the early burst's recording is not closed:\n" << ReadLog();
  std::vector<RecordingFile> before = ReadRecordingFiles(recordings_);
  ASSERT_GE(before.size(), 1u);
  // The long recording reaches the cap about 2.7 s after its start.
  EXPECT_TRUE(WaitForLogText(kWriteError, 1, 8000)) << "no LOG line \"" << kWriteError + 1 << "\":\n"
                                                    << ReadLog() << ListFiles(recordings_);
  Sleep(500);
  ExpectNoDialog("after the write error");
  ASSERT_TRUE(Running()) << "the program ended after the write error";
  CloseAndExpectCleanEnd();

  std::vector<RecordingFile> after = ReadRecordingFiles(recordings_);
  ASSERT_GE(after.size(), 2u) << ListFiles(recordings_);
  EXPECT_EQ(after[0].Path, before[0].Path);
  EXPECT_TRUE(after[0].Bytes == before[0].Bytes) << after[0].Path << " changed after it was closed";
  Recording first;
  ASSERT_TRUE(ReadRecording(after[0].Path, &first));
  EXPECT_EQ(CountDifferingFrames(signal, first.Samples, first.Offset), 0);
  AddToSoxCheck(after[0].Path, first.Samples.size());

  // The cut recording: the header's sizes match the file, the data is whole frames of the
  // input from a block boundary less the pre-trigger on.
  const RecordingFile& cut = after[1];
  SCOPED_TRACE(cut.Path);
  const std::string& b = cut.Bytes;
  ASSERT_GE(b.size(), 44u);
  EXPECT_LE(b.size(), static_cast<size_t>(kLimitKiB) * 1024);
  ASSERT_EQ(b.compare(0, 4, "RIFF"), 0);
  ASSERT_EQ(b.compare(36, 4, "data"), 0);
  EXPECT_EQ(U32At(b, 4), b.size() - 8) << "RIFF size against the file's size";
  const uint32_t data = U32At(b, 40);
  ASSERT_LE(44ull + data, b.size());
  EXPECT_EQ(data % kBytesPerFrame, 0u) << "the data ends inside a frame";
  // Whatever follows the data (the "TIME" chunk and more, if they fitted) is whole chunks.
  size_t at = 44 + data;
  if (at < b.size()) {
    EXPECT_EQ(b.compare(at, 4, "TIME"), 0) << "the bytes after the data are no TIME chunk";
  }
  while (at + 8 <= b.size()) at += 8 + U32At(b, at + 4);
  EXPECT_EQ(at, b.size()) << "the bytes after the data are not whole chunks";
  // At most the block whose write failed is missing: the bytes of it that reached the disk
  // are not counted as written, so they are cut off.
  EXPECT_GE(44ull + data + kBlockFrames * kBytesPerFrame, static_cast<uint64_t>(kLimitKiB) * 1024)
      << "data stops more than a block before the cap";
  std::vector<int16_t> samples(data / kBytesPerFrame);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(U16At(b, 44 + 2 * i));
  int best = 1 << 30;
  uint64_t bestOffset = 0;
  for (uint64_t blocks = 1; blocks * kBlockFrames < signal.size(); ++blocks) {
    const uint64_t offset = blocks * kBlockFrames - kPreTriggerFrames;
    const int differing = CountDifferingFrames(signal, samples, offset);
    if (differing < best) best = differing, bestOffset = offset;
  }
  EXPECT_EQ(best, 0) << "the data is not the board's input from any block boundary less the pre-trigger (best offs "
                     << bestOffset << ")";
  EXPECT_LE(bestOffset, static_cast<uint64_t>(4.0 * kRate));
  AddToSoxCheck(cut.Path, samples.size());
  std::printf("%s: %zu bytes, data %u, offs %llu\n", cut.Path.c_str(), b.size(), data,
              static_cast<unsigned long long>(bestOffset));
  // Later recordings (the burst goes on after the cut) are whole files again.
  for (size_t k = 2; k < after.size(); ++k) {
    Recording r;
    EXPECT_TRUE(ReadRecording(after[k].Path, &r));
    if (!r.Samples.empty()) AddToSoxCheck(after[k].Path, r.Samples.size());
  }

  const std::string log = ReadLog();
  const size_t error = log.find(kWriteError);
  ASSERT_NE(error, std::string::npos) << log;
  EXPECT_LT(log.find(ClosedLine(after[0].Path, first.Samples.size())), error) << log;
  EXPECT_LT(error, log.rfind(kStoppedLine)) << log;
}

// The disk really fills up: the recordings folder is a small file system. When its free space
// drops below the reserve while a recording is open, the housekeeping timer stops monitoring as
// disk full (closing the recording as a whole file) and, as the default data folder lies on the
// same drive, tells the user; nothing restarts.
TEST_F(RecordingFaultTest, LowFreeSpaceStopsMonitoringAsDiskFull) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 9.0, {kEarlyBurst, {4.0, 3.5, 40000.0, 8000}});
  const std::string signalPath = folder_ + "board.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
  ASSERT_NO_FATAL_FAILURE(UseNiDaqmxBoard(signalPath, ""));
  // Room for the early burst's recording and about 2 s of the long one above the reserve of
  // 4,000,000 bytes.
  ASSERT_NO_FATAL_FAILURE(MountSmallDisk(5u << 20));
  if (IsSkipped()) return;

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  ASSERT_TRUE(WaitForLogText(".wav\t", 1, 8000)) << "the early burst's recording is not closed:\n" << ReadLog();
  std::vector<RecordingFile> before = ReadRecordingFiles(recordings_);
  ASSERT_GE(before.size(), 1u);
  const char kDiskFullStop[] = "\tMonitoring_stopped_(disk_full)";
  EXPECT_TRUE(WaitForLogText(kDiskFullStop, 1, 8000)) << "no LOG line \"" << kDiskFullStop + 1 << "\":\n" << ReadLog();
  // The message to the user; then the program waits, not monitoring.
  HWND message = nullptr;
  DWORD start = GetTickCount();
  while (!message && GetTickCount() - start < 5000) {
    for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
      char text[256] = "";
      GetDlgItemTextA(dialog, kMessageBoxTextId, text, sizeof text);
      if (std::strstr(text, "Disk full?")) message = dialog;
    }
    Sleep(100);
  }
  EXPECT_NE(message, nullptr) << "no disk-full message";
  if (message) {
    PostMessageA(message, WM_COMMAND, IDOK, 0);
    start = GetTickCount();
    while (IsWindow(message) && GetTickCount() - start < kTimeoutMs) Sleep(50);
  }
  Sleep(500);
  for (HWND dialog : LookAtWindows(info_.dwProcessId).Dialogs) {
    char text[256] = "";
    GetDlgItemTextA(dialog, kMessageBoxTextId, text, sizeof text);
    std::string children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      children += " [" + GetClass(child) + " " + std::to_string(GetDlgCtrlID(child)) + " " + GetCaption(child) + "]";
    ADD_FAILURE() << "after the disk-full message: " << DescribeDialog(dialog) << " " << text << children;
  }
  ASSERT_TRUE(Running()) << "the program ended after the disk-full stop";
  CloseAndExpectCleanEnd();

  std::vector<RecordingFile> after = ReadRecordingFiles(recordings_);
  ASSERT_EQ(after.size(), 2u) << "no recording after the stop:\n" << ListFiles(recordings_);
  EXPECT_TRUE(after[0].Bytes == before[0].Bytes) << after[0].Path << " changed after it was closed";
  std::vector<Recording> recordings(after.size());
  for (size_t k = 0; k < after.size(); ++k) {
    SCOPED_TRACE(after[k].Path);
    ASSERT_TRUE(ReadRecording(after[k].Path, &recordings[k]));
    EXPECT_EQ(CountDifferingFrames(signal, recordings[k].Samples, recordings[k].Offset), 0);
    AddToSoxCheck(after[k].Path, recordings[k].Samples.size());
  }
  // The stop came before the long burst's end, and each LOG line in its place.
  const Recording& cut = recordings[1];
  EXPECT_LT(cut.Offset + cut.Samples.size(), static_cast<uint64_t>(7.5 * kRate));
  const std::string log = ReadLog();
  const size_t cutLine = log.find(ClosedLine(after[1].Path, cut.Samples.size()));
  EXPECT_NE(cutLine, std::string::npos) << log;
  EXPECT_LT(cutLine, log.find(kDiskFullStop)) << log;
  EXPECT_EQ(log.find(kStartedLine, log.find(kDiskFullStop)), std::string::npos) << "monitoring started again:\n" << log;
}

// The program is killed while a long burst is being recorded (no close, no exit code of its
// own, as in a crash). The open recording is still a WAV file that readers open, and its header
// counts the samples up to within a second of the kill: every one of them the board's input.
TEST_F(RecordingFaultTest, AKilledProgramLeavesTheOpenRecordingReadableUpToItsLastSecond) {
  ConfigureBatPreset();
  if (HasFatalFailure()) return;
  const std::vector<int16_t> signal = MakeToneBurstSignal(kRate, 12.0, {{2.0, 8.0, 40000.0, 8000}});
  const std::string signalPath = folder_ + "board.wav";
  ASSERT_TRUE(WriteMonoWavFile(signalPath, kRate, signal));
  ASSERT_NO_FATAL_FAILURE(UseNiDaqmxBoard(signalPath, ""));

  ASSERT_NO_FATAL_FAILURE(StartMonitoring());
  std::vector<std::string> paths;
  DWORD start = GetTickCount();
  while (paths.empty() && GetTickCount() - start < 10000 && Running()) {
    FindFiles(recordings_, ".wav", &paths);
    if (paths.empty()) Sleep(20);
  }
  ASSERT_EQ(paths.size(), 1u) << "no recording of the burst:\n" << ListFiles(folder_);
  const DWORD opened = GetTickCount();
  Sleep(3000);
  ASSERT_TRUE(Running()) << "the program ended while recording";
  ASSERT_TRUE(TerminateProcess(info_.hProcess, 9));
  WaitForSingleObject(info_.hProcess, kTimeoutMs);
  const double recordedSeconds = (GetTickCount() - opened) / 1000.0;

  std::string b;
  ASSERT_TRUE(ReadWholeFile(paths[0], &b));
  ASSERT_GE(b.size(), 44u) << paths[0];
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32At(b, 16), 16u);
  EXPECT_EQ(U16At(b, 20), 1u);
  EXPECT_EQ(U16At(b, 22), 1u);
  EXPECT_EQ(U32At(b, 24), static_cast<uint32_t>(kRate));
  EXPECT_EQ(U32At(b, 28), static_cast<uint32_t>(kRate * kBytesPerFrame));
  EXPECT_EQ(U16At(b, 32), kBytesPerFrame);
  EXPECT_EQ(U16At(b, 34), 8 * kBytesPerFrame);
  ASSERT_EQ(b.substr(36, 4), "data");
  const uint32_t data = U32At(b, 40);
  EXPECT_EQ(U32At(b, 4), data + 36);
  const uint64_t inFile = b.size() - 44;
  std::printf("killed %.1f s after the open: data size %u, %llu bytes behind the header\n", recordedSeconds, data,
              static_cast<unsigned long long>(inFile));
  EXPECT_LE(data, inFile);
  EXPECT_LE(inFile - data, static_cast<uint64_t>(kRate * kBytesPerFrame)) << "the header lags more than a second";
  // Blocks come at the board's pace: what had come a second before the kill is in.
  EXPECT_GE(data, static_cast<uint64_t>((recordedSeconds - 1.0) * kRate) * kBytesPerFrame);
  ASSERT_EQ(data % kBytesPerFrame, 0u);

  // The samples are the board's input from a frame one pre-trigger before a block boundary.
  std::vector<int16_t> samples(data / kBytesPerFrame);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(U16At(b, 44 + 2 * i));
  int64_t offs = -1;
  for (int64_t block = 1; block * kBlockFrames < static_cast<int64_t>(signal.size()) && offs < 0; ++block) {
    const int64_t first = block * kBlockFrames - kPreTriggerFrames;
    if (first >= 0 && CountDifferingFrames(signal, samples, static_cast<uint64_t>(first)) == 0) offs = first;
  }
  EXPECT_GE(offs, 0) << "the samples are not the board's input from any block's pre-trigger on";
  AddToSoxCheck(paths[0], samples.size());
}

}  // namespace
