// A WAV file as the input of tolvane_ines with no output ("process as fast as possible"): the
// program's main window in this test runs the file through timer 2 and the block road until
// the file's end stops the run by itself; the recordings hold the file's samples at their
// "offs", and the LOG speaks of the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "legacy/common/text_utils.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "resources/ines/resource.h"
#include "tests/e2e_recording/test_signal.h"
#include "tests/ines_core/recording_reader.h"
#include "tests/ines_recording/board_run.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/caught_boxes.h"
#include "tests/support/test_windows.h"

namespace {

constexpr int kFileRate = 96000;
constexpr int64_t kFileFrames = 4 * kFileRate;
// The FFT length 256 doubled up to the 0.1 s buffer length; 0.05 s pre-trigger, 0.2 s hold.
constexpr int64_t kBlock = 16384;
constexpr int64_t kPre = 4800;
constexpr int64_t kHoldBlocks = 2;
constexpr int kChannel = 3;
constexpr int kSlot = 1;

struct FileBurst {
  int64_t From;
  int64_t Frames;
  double Hz;
  double Amplitude;
};
// Two calls in the band, the second one close to the end, and a loud tone below the band.
const FileBurst kBursts[] = {{4 * kBlock + kBlock / 2, 3000, 30000, 8000},
                             {12 * kBlock + kBlock / 2, 4000, 6000, 12000},
                             {21 * kBlock + kBlock / 2, 4000, 25000, 8000}};

int16_t FileSample(int64_t f) {
  double v = 0;
  for (const FileBurst& b : kBursts)
    if (f >= b.From && f < b.From + b.Frames) v += b.Amplitude * std::sin(2 * 3.141592653589793 * b.Hz * (f - b.From) / kFileRate);
  return f < kFileFrames ? static_cast<int16_t>(std::lround(v)) : 0;
}

void WriteMonoWav(const std::string& path) {
  std::vector<int16_t> samples(kFileFrames);
  for (int64_t f = 0; f < kFileFrames; ++f) samples[static_cast<size_t>(f)] = FileSample(f);
  EXPECT_TRUE(WriteMonoWavFile(path, kFileRate, samples)) << path;
}

// The configuration of a run: channel (named name) reads the night's file from slot without
// output; the recordings go below the folder's "rec". Returns the base directory.
std::string UseNightFile(const char* folderName, int channel, int slot, const char* name, std::string* source) {
  const std::filesystem::path folder = UseFreshConfigurationFolder(folderName);
  *source = (folder / "night.wav").string();
  WriteMonoWav(*source);
  ApplyConfigurationDefaults(&gConfig);
  const std::string base = (folder / "rec").string() + "\\";
  CopyText(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, base.c_str());
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gConfig.Active[ch] = 0;
  gConfig.Active[channel] = 1;
  CopyText(gConfig.Name[channel], sizeof gConfig.Name[channel], name);
  gConfig.DeviceSlot[channel] = slot;
  gConfig.DeviceType[channel] = WAV_FILE;
  gConfig.DeviceChannel[channel] = 0;
  gConfig.TriggerFreqLow[channel] = 15000;
  gConfig.TriggerFreqHigh[channel] = 45000;
  gConfig.TriggerLevel[channel] = 5;
  gConfig.Pretrigger[channel] = 0.05f;
  gConfig.HoldTime[channel] = 0.2f;
  gConfig.FftLength = 256;
  gConfig.BufferLength[slot] = 0.1f;
  gConfig.OutType[slot] = NO_OUTPUT;
  CopyText(gConfig.WavSourcePath[slot], sizeof gConfig.WavSourcePath[slot], source->c_str());
  return base;
}

// Starts monitoring by the menu command and runs the window's messages until the run ends (or
// two minutes pass). Returns the milliseconds it took.
ULONGLONG RunUntilTheFileEnds(HWND window) {
  SendMessageA(window, WM_COMMAND, IDM_START, 0);
  EXPECT_EQ(gMonitoring, 1);
  const ULONGLONG started = GetTickCount64();
  PumpMessagesUntil([] { return !gMonitoring; }, 120000);
  return GetTickCount64() - started;
}

TEST(InesWavFileInput, WithoutOutputTheFileRunsToItsEndAndItsCallsAreRecorded) {
  HWND window = InesTestWindow();
  std::string source;
  const std::string base = UseNightFile("wav_file_input", kChannel, kSlot, "roost", &source);
  StartCatchingMessageBoxes();
  const ULONGLONG tookMs = RunUntilTheFileEnds(window);
  StopCatchingMessageBoxes();
  ASSERT_EQ(gMonitoring, 0) << "the file's end did not stop the run";
  RecordProperty("file_seconds_per_wall_second", std::to_string(4000.0 / static_cast<double>(tookMs + 1)));
  EXPECT_TRUE(TakeCaughtMessageBoxes().empty());

  // The two calls in the band, each from the pre-trigger before its block to the hold.
  const std::vector<std::string> files = ines_board::RecordingsIn(base + "roost");
  ASSERT_EQ(files.size(), 2u);
  const int64_t firstBlocks[] = {4, 21};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    ines_run::Recording r;
    ASSERT_TRUE(ines_run::ReadRecording(files[i], &r));
    EXPECT_EQ(r.Rate, static_cast<uint32_t>(kFileRate));
    EXPECT_EQ(static_cast<int64_t>(r.Offset), firstBlocks[i] * kBlock - kPre);
    EXPECT_EQ(static_cast<int64_t>(r.Samples.size()), kPre + (2 + kHoldBlocks) * kBlock);
    int mismatches = 0;
    for (size_t s = 0; s < r.Samples.size(); ++s) mismatches += r.Samples[s] != FileSample(r.Offset + s);
    EXPECT_EQ(mismatches, 0);
    // No live recording before: an empty "file" text.
    ASSERT_EQ(r.ChunksAfterData, std::vector<std::string>{"TIME"});
    EXPECT_EQ(r.Bytes.substr(r.ChunkOffsets[0] + 16, 20), std::string(20, '\0'));
    ines_board::ListForSoxCheck(files[i], r.Samples.size(), kFileRate);
  }

  // The offline start line names the file; each recording starts at its input position.
  const std::string log = ines_run::ReadAll(base + "roost\\roost.LOG");
  std::smatch found;
  const std::string position = R"((\d\d):(\d\d):(\d\d\.\d))";
  ASSERT_TRUE(std::regex_match(
      log, found,
      std::regex("\r\n\r\n" + ines_board::RegexQuote(base + "roost") + "\r\n.+ Monitoring started offline from file: " +
                 ines_board::RegexQuote(source) + "\r\n" + position + " T0000001\\.WAV 0\\.7 s\r\n" + position +
                 " T0000002\\.WAV 0\\.7 s\r\n" + ines_board::kDateTime + " Monitoring stopped")))
      << log;
  for (int i = 0; i < 2; ++i) {
    const double seconds = std::stod(found[3 * i + 1]) * 3600 + std::stod(found[3 * i + 2]) * 60 + std::stod(found[3 * i + 3]);
    EXPECT_GE(seconds, static_cast<double>(firstBlocks[i] * kBlock) / kFileRate - 0.05) << i;
    EXPECT_LE(seconds, static_cast<double>((firstBlocks[i] + 2) * kBlock) / kFileRate + 0.05) << i;
  }
}

TEST(InesWavFileInput, StartedWhileTheWindowIsMinimisedItRecordsAsWell) {
  HWND window = InesTestWindow();
  std::string source;
  // Another channel and slot than the last run's: what the records of that run would give
  // does not pass for this one.
  const std::string base = UseNightFile("wav_file_minimised", 6, 2, "meadow", &source);
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  StartCatchingMessageBoxes();
  RunUntilTheFileEnds(window);
  StopCatchingMessageBoxes();
  ShowWindow(window, SW_RESTORE);
  ASSERT_EQ(gMonitoring, 0) << "the file's end did not stop the run";
  EXPECT_TRUE(TakeCaughtMessageBoxes().empty());
  const std::vector<std::string> files = ines_board::RecordingsIn(base + "meadow");
  ASSERT_EQ(files.size(), 2u) << "a minimised window runs the same devices";
  ines_run::Recording r;
  ASSERT_TRUE(ines_run::ReadRecording(files[1], &r));
  EXPECT_EQ(static_cast<int64_t>(r.Offset), 21 * kBlock - kPre);
}

// A WAV file input that can't be opened ends the start: its message comes once, after the
// start, and its channel's LOG gets no line for a run that never started. A device prepared
// before it gets its start line and the stop line.
TEST(InesWavFileInput, FileThatCantBeOpenedEndsTheStartWithItsMessage) {
  HWND window = InesTestWindow();
  const struct {
    const char* What;
    int Missing;  // the channel of the missing file, on slot 4
    bool MeadowLogged;
  } cases[] = {
      {"the missing file's device first", 1, false},
      {"the missing file's device after the night's", 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string source;
    const std::string base = UseNightFile("wav_file_failed_start", 6, 2, "meadow", &source);
    gConfig.Active[c.Missing] = 1;
    CopyText(gConfig.Name[c.Missing], sizeof gConfig.Name[c.Missing], "hedge");
    gConfig.DeviceSlot[c.Missing] = 4;
    gConfig.DeviceType[c.Missing] = WAV_FILE;
    gConfig.OutType[4] = NO_OUTPUT;
    CopyText(gConfig.WavSourcePath[4], sizeof gConfig.WavSourcePath[4], (base + "missing.wav").c_str());
    StartCatchingMessageBoxes();
    SendMessageA(window, WM_COMMAND, IDM_START, 0);
    // Timer ticks of the second that follows show nothing more.
    PumpMessagesUntil([] { return false; }, 1000);
    StopCatchingMessageBoxes();
    const std::vector<CaughtBox> boxes = TakeCaughtMessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].Text, "The specified .wav file can not be read!");
      EXPECT_EQ(boxes[0].Caption, "Quorvel-TOLVANE Error");
    }
    EXPECT_EQ(gMonitoring, 0);
    EXPECT_EQ(ines_run::ReadAll(base + "hedge\\hedge.LOG"), "") << "a run that never started";
    const std::string meadow = ines_run::ReadAll(base + "meadow\\meadow.LOG");
    if (c.MeadowLogged) {
      EXPECT_TRUE(std::regex_match(meadow, std::regex("\r\n\r\n" + ines_board::RegexQuote(base + "meadow") +
                                                      "\r\n.+ Monitoring started offline from file: " +
                                                      ines_board::RegexQuote(source) + "\r\n" +
                                                      ines_board::kDateTime + " Monitoring stopped")))
          << meadow;
    } else {
      EXPECT_EQ(meadow, "") << "a device never started gets no stop line";
    }
  }
}

}  // namespace
