// The recording files and LOG of tolvane_ines: splits, the LOG lines of both modes, the header
// a recording carries while it is written, what a full disk leaves, and the remaining minutes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ines_core/run_fixture.h"

namespace {

using namespace ines_run;

// Channel 2 (index 1) on a mono 16-bit card in slot 5 at 16000 Hz, FFT 512, 0.05 s buffers:
// 1024 frames a block; band 2..6 kHz, 0.1 s pre-trigger, 0.1 s hold.
constexpr int CH = 1;
constexpr int SLOT = 5;
constexpr int32_t RATE = 16000;
constexpr int64_t BLOCK = 1024;
constexpr int64_t PRE = 1600;

class RecordingFilesTest : public InesRunTest {
 protected:
  void SetUp() override {
    InesRunTest::SetUp();
    for (int32_t& active : gConfig.Active) active = 0;
    UseChannel(CH, SLOT, SOUND_CARD, 0, RATE);
    CopyText(gConfig.Name[CH], sizeof gConfig.Name[CH], "Site B");
    gConfig.SampleFormat[SLOT] = 1;
    gConfig.BufferLength[SLOT] = 0.05f;
    gConfig.FftLength = 512;
    gConfig.TriggerFreqLow[CH] = 2000;
    gConfig.TriggerFreqHigh[CH] = 6000;
    gConfig.TriggerLevel[CH] = 5;
    gConfig.Pretrigger[CH] = 0.1f;
    gConfig.HoldTime[CH] = 0.1f;
  }
  static Signal Burst(int64_t fromBlock, int64_t toBlock) {
    return ToneOn(0, 4000, 9000, RATE, fromBlock * BLOCK, toBlock * BLOCK);
  }
};

TEST_F(RecordingFilesTest, SplitFilesFollowOnFrameByFrameWithALogLineEach) {
  // 0.005 min at 16000 Hz: 4800 frames less the float's hair per file before a split.
  gMaxFileMinutes = 0.005f;
  gConfig.FileNumber[CH] = 8;
  StartRun();
  ASSERT_EQ(gChannels[CH].MaxFileSamples, 4799);
  const Signal burst = Burst(2, 6);
  FeedBlocks(0, 12, burst);
  StopRun();
  gMaxFileMinutes = 30;

  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 2u);
  uint64_t next = 2 * BLOCK - PRE;
  std::vector<size_t> lengths;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(files[i].substr(files[i].size() - 12), i == 0 ? "T0000009.WAV" : "T0000010.WAV");
    Recording r;
    ASSERT_TRUE(ReadRecording(files[i], &r));
    EXPECT_EQ(r.Offset, next) << "each part starts with the frame after the last one";
    EXPECT_EQ(r.TimeFrames, r.Samples.size());
    for (size_t j = 0; j < r.Samples.size(); ++j) ASSERT_EQ(r.Samples[j], burst(0, static_cast<int64_t>(next + j))) << j;
    next += r.Samples.size();
    lengths.push_back(r.Samples.size());
  }
  // Opened with the pre-trigger and block 2, then a block per road until the count passes
  // 4800 (block 5); the next part has blocks 6..8: heard up to block 5, the detection lasts
  // into block 6, the hold takes two more. That last part is shorter than the shortest
  // recording kept (0.2 s), and is kept all the same: it ends an event that was long enough.
  EXPECT_EQ(lengths, (std::vector<size_t>{PRE + 4 * BLOCK, 3 * BLOCK}));
  EXPECT_EQ(Log(CH), "\r\n05/03/07 09:35:15 T0000009.WAV 0.4 s\r\n05/03/07 09:35:15 T0000010.WAV 0.2 s");
}

TEST_F(RecordingFilesTest, WithoutSplitLengthEveryBlockStartsAFile) {
  gMaxFileMinutes = 0;
  StartRun();
  FeedBlocks(0, 4, Burst(2, 3));
  EXPECT_EQ(Recordings(CH).size(), 2u) << "the opening's file and the next block's";
  StopRun();
  gMaxFileMinutes = 30;
}

TEST_F(RecordingFilesTest, TimeStampModeLogsTheStartAndTheStop) {
  gCommentTimeStamp = 1;
  gFileNameSettings.DateTime = 1;
  gFileNameSettings.Track = 0;
  StartRun();
  FeedBlocks(0, 3, Burst(2, 3));
  EXPECT_EQ(Log(CH), "\r\n05/03/07 09:35:15 T2007-05-03 09_35_15.WAV started");
  FeedBlocks(0, 5, Silence());
  EXPECT_EQ(Log(CH), "\r\n05/03/07 09:35:15 T2007-05-03 09_35_15.WAV started"
                     "\r\n05/03/07 09:35:15 T2007-05-03 09_35_15.WAV stopped 0.4 s");
}

TEST_F(RecordingFilesTest, FileBeingWrittenReadsUpToItsLastBlock) {
  StartRun();
  FeedBlocks(0, 4, Burst(2, 8));
  ASSERT_TRUE(gChannels[CH].RecordingOpen);
  // As a crash would leave it: the header counts what is in the file so far, no chunk yet.
  const std::string bytes = ReadAll(gChannels[CH].FilePath);
  const uint32_t data = static_cast<uint32_t>(2 * (PRE + 2 * BLOCK));
  ASSERT_EQ(bytes.size(), 44u + data);
  EXPECT_EQ(U32At(bytes, 4), 36 + data);
  EXPECT_EQ(U32At(bytes, 40), data);
  EXPECT_EQ(U32At(bytes, 24), static_cast<uint32_t>(RATE));
  StopRun();
}

TEST_F(RecordingFilesTest, FullDiskIsReportedOnceAndTheFileKeepsWhatWasCounted) {
  StartRun();
  // The disk takes the header, the opening's pre-trigger and block and half of one more block.
  gDataFileSizeLimit = 44 + 2 * (PRE + BLOCK) + BLOCK;
  FeedBlocks(0, 6, Burst(2, 10));
  EXPECT_EQ(TakeRoadReports(), static_cast<uint32_t>(REPORT_WRITE_FAILED));
  EXPECT_TRUE(gChannels[CH].RecordingOpen) << "monitoring goes on";
  EXPECT_EQ(gChannels[CH].SamplesWritten, PRE + BLOCK);
  StopRun();
  EXPECT_EQ(TakeRoadReports(), 0u);
  // The counted samples with no half block behind them, then the chunk: a whole file.
  Recording r;
  ASSERT_TRUE(ReadRecording(gChannels[CH].FilePath, &r));
  EXPECT_EQ(r.Samples.size(), static_cast<size_t>(PRE + BLOCK));
  EXPECT_EQ(r.ChunksAfterData, (std::vector<std::string>{"TIME"}));
  EXPECT_EQ(r.TimeFrames, PRE + BLOCK);
}

// Numbers begun again (a reset, another configuration on the same folder) never replace the
// recordings of an earlier run: a taken number is passed over.
TEST_F(RecordingFilesTest, TakenNumbersArePassedOverAndTheirFilesKept) {
  gConfig.FileNumber[CH] = 0;
  StartRun();
  const std::string folder = std::string(gConfig.BaseDirectory) + gConfig.Name[CH] + "\\";
  const char* const kEarlier[] = {"T0000001.WAV", "T0000002.WAV"};
  for (const char* name : kEarlier) ASSERT_TRUE(AppendTextToFile((folder + name).c_str(), name));
  FeedBlocks(0, 6, Burst(2, 3));
  StopRun();

  for (const char* name : kEarlier) EXPECT_EQ(ReadAll(folder + name), name) << "an earlier recording was replaced";
  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[2], folder + "T0000003.WAV");
  Recording r;
  EXPECT_TRUE(ReadRecording(files[2], &r));
  EXPECT_EQ(gConfig.FileNumber[CH], 3);
  EXPECT_EQ(Log(CH), "\r\n05/03/07 09:35:15 T0000003.WAV 0.4 s");
}

// A name without the track number repeats within one second (two triggers, a split) and on a
// restart into the same folder: the next free "_2", "_3" ... is taken, never an earlier file.
// Channel names in the ANSI code page, as the program keeps them.
TEST_F(RecordingFilesTest, NamesWithoutTrackNumberNeverReplaceARecording) {
  struct Case {
    const char* What;
    const char* Channel;
    int DateTime;
    float MaxMinutes;
    const char* Earlier;  // a file of the folder before the run, null when none
    std::vector<std::string> Files;
    std::string Log;
  };
  const std::string stamp = "05/03/07 09:35:15 ";
  const Case cases[] = {
      {"two triggers in one second", "Grand Caf\xE9 \xFC", 1, 30, nullptr,
       {"T2007-05-03 09_35_15.WAV", "T2007-05-03 09_35_15_2.WAV"},
       "\r\n" + stamp + "T2007-05-03 09_35_15.WAV 0.5 s\r\n" + stamp + "T2007-05-03 09_35_15_2.WAV 0.4 s"},
      // 0.007 min: the first call (0.55 s) is split, the second (0.36 s) is not.
      {"a split in the same second", "N\xE4" "chte split", 1, 0.007f, nullptr,
       {"T2007-05-03 09_35_15.WAV", "T2007-05-03 09_35_15_2.WAV", "T2007-05-03 09_35_15_3.WAV"},
       "\r\n" + stamp + "T2007-05-03 09_35_15.WAV 0.5 s\r\n" + stamp + "T2007-05-03 09_35_15_2.WAV 0.1 s\r\n" + stamp +
           "T2007-05-03 09_35_15_3.WAV 0.4 s"},
      {"prefix only, after an earlier run", "Site B", 0, 30, "T.WAV",
       {"T.WAV", "T_2.WAV", "T_3.WAV"},
       "\r\n" + stamp + "T_2.WAV 0.5 s\r\n" + stamp + "T_3.WAV 0.4 s"},
  };
  // A call over blocks 2..6 and another in block 14, the hold closing each in between.
  const Signal first = Burst(2, 6);
  const Signal second = Burst(14, 15);
  const Signal calls = [&](int k, int64_t f) { return first(k, f) + second(k, f); };
  gFileNameSettings.Track = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    CopyText(gConfig.Name[CH], sizeof gConfig.Name[CH], c.Channel);
    gFileNameSettings.DateTime = c.DateTime;
    gMaxFileMinutes = c.MaxMinutes;
    StartRun();
    const std::string folder = std::string(gConfig.BaseDirectory) + gConfig.Name[CH] + "\\";
    if (c.Earlier) {
      ASSERT_TRUE(AppendTextToFile((folder + c.Earlier).c_str(), "earlier"));
    }
    FeedBlocks(0, 20, calls);
    StopRun();

    std::vector<std::string> expected;
    for (const std::string& name : c.Files) expected.push_back(folder + name);
    ASSERT_EQ(Recordings(CH), expected);
    if (c.Earlier) {
      EXPECT_EQ(ReadAll(folder + c.Earlier), "earlier") << "an earlier recording was replaced";
    }
    // Each recording holds its own part of the calls.
    uint64_t previousEnd = 0;
    for (const std::string& path : expected) {
      if (c.Earlier && path == folder + c.Earlier) continue;
      SCOPED_TRACE(path);
      Recording r;
      ASSERT_TRUE(ReadRecording(path, &r));
      EXPECT_GE(r.Offset, previousEnd);
      for (size_t j = 0; j < r.Samples.size(); ++j) ASSERT_EQ(r.Samples[j], calls(0, static_cast<int64_t>(r.Offset + j))) << j;
      previousEnd = r.Offset + r.Samples.size();
    }
    EXPECT_EQ(Log(CH), c.Log);
  }
  gMaxFileMinutes = 30;
}

// The minutes one channel of the first device can record. A board's rate is its scan rate,
// shared by the inputs it scans: one channel gets the quantised rate over their number, as a
// sound card's channel gets the slot's rate.
TEST(InesRemainingMinutes, OfOneChannelOfTheFirstDevice) {
  struct Case {
    const char* What;
    int64_t FreeBytes;
    uint8_t Slot;
    uint8_t Type;
    int32_t Channels;
    int32_t Rate;
    uint8_t BytesPerSample;
    int Result;
    const char* Text;
  };
  const Case cases[] = {
      {"10 MB at 22050 Hz, 16 bits", 10000000, 0, SOUND_CARD, 1, 22050, 2, 1, "4"},
      {"rounds to the nearest minute", 5292000 * 2 - 1, 2, SOUND_CARD, 1, 44100, 2, 1, "2"},
      {"a stereo card, per channel", 10584000, 3, SOUND_CARD, 2, 44100, 2, 1, "2"},
      {"no width counts 2 bytes", 2646000, 0, SOUND_CARD, 1, 22050, 0, 1, "1"},
      {"under half a minute", 600000, 0, SOUND_CARD, 1, 22050, 2, 1, "0"},
      // 500 kHz scanned over two inputs: 250 kHz each; 3 GB at 16 bits last 100 minutes.
      {"a board's channel", 3000000000, 1, INES_BOARD, 2, 500000, 2, 1, "100"},
      // 44100 Hz asked of the board: 5 MHz / 113 = 44247 Hz on its one input.
      {"a board's quantised rate", 1592892000, 1, INES_BOARD, 1, 44100, 2, 1, "300"},
      {"a WAV file at its own rate", 10584000, 4, WAV_FILE, 2, 44100, 2, 1, "2"},
      {"playback slots do not count", 10000000, 8, SOUND_CARD, 1, 22050, 2, 0, ""},
      {"no rate", 10000000, 0, SOUND_CARD, 1, 0, 2, 0, ""},
      {"free space unknown", -1, 0, SOUND_CARD, 1, 22050, 2, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    gDevices[0].ConfigSlot = c.Slot;
    gDevices[0].DeviceType = c.Type;
    gDevices[0].ChannelCount = c.Channels;
    gDevices[0].BytesPerSample = c.BytesPerSample;
    gConfig.SampleRate[c.Slot % SLOT_COUNT] = c.Rate;
    char text[32] = "x";
    EXPECT_EQ(FormatRemainingMinutes(c.FreeBytes, text, sizeof text), c.Result);
    EXPECT_STREQ(text, c.Text);
  }
  gDevices[0] = DeviceState{};
}

}  // namespace
