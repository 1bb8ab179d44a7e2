// LOG comments of tolvane_ines: which channel gets a comment when, in its LOG and as an "LBL "
// chunk behind its recording, while other channels record or not and while later comments
// for other channels come in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/engine/log_comments.h"
#include "tests/ines_core/run_fixture.h"

namespace {

using namespace ines_run;

// Channel 1 (index 0) records on a mono 16-bit card in slot 1, channel 3 (index 2) listens on
// one in slot 3; both at 16000 Hz with 1024-frame blocks and a 4 kHz trigger band.
constexpr int REC = 0;
constexpr int IDLE = 2;
constexpr int32_t RATE = 16000;
constexpr int64_t BLOCK = 1024;

class LogCommentsTest : public InesRunTest {
 protected:
  void SetUp() override {
    InesRunTest::SetUp();
    for (int32_t& active : gConfig.Active) active = 0;
    const int slots[] = {1, 3};
    const int channels[] = {REC, IDLE};
    const char* names[] = {"Roost", "Meadow"};
    for (int i = 0; i < 2; ++i) {
      const int ch = channels[i];
      UseChannel(ch, slots[i], SOUND_CARD, 0, RATE);
      CopyText(gConfig.Name[ch], sizeof gConfig.Name[ch], names[i]);
      gConfig.SampleFormat[slots[i]] = 1;
      gConfig.BufferLength[slots[i]] = 0.05f;
      gConfig.TriggerFreqLow[ch] = 2000;
      gConfig.TriggerFreqHigh[ch] = 6000;
      gConfig.TriggerLevel[ch] = 5;
      gConfig.Pretrigger[ch] = 0.1f;
      gConfig.HoldTime[ch] = 0.1f;
    }
    gConfig.FftLength = 512;
    gKeepComment = 0;
  }
  void TearDown() override {
    gCommentTimeStamp = gSaveCommentLabel = 0;
    InesRunTest::TearDown();
  }
  static int DeviceOf(int ch) { return gChannels[ch].DeviceRow; }
  static Signal Burst() { return ToneOn(0, 4000, 9000, RATE, 0, 2 * BLOCK); }

  // The recording channel has a file open; the idle one has none.
  void StartRecording() {
    StartRun();
    FeedBlocks(DeviceOf(REC), 2, Burst());
    FeedBlocks(DeviceOf(IDLE), 2, Silence());
    ASSERT_TRUE(gChannels[REC].RecordingOpen);
    ASSERT_FALSE(gChannels[IDLE].RecordingOpen);
  }
  // What the menu command does after the dialog's OK.
  static void GiveComment(const std::string& text, int target) {
    CopyText(gCommentText, sizeof gCommentText, text.c_str());
    gCommentChannel = static_cast<uint8_t>(target);
    MarkCommentTargets();
    WriteCommentToLogs(0);
    WriteWavComment(0);
  }
  // Silence until the hold has closed the recording.
  void CloseRecording() {
    FeedBlocks(DeviceOf(REC), 4, Silence());
    ASSERT_FALSE(gChannels[REC].RecordingOpen);
  }
  // The "LBL " chunks behind the data of the channel's only recording, as their 63 characters.
  std::vector<std::string> Labels(int ch) const {
    const std::vector<std::string> files = Recordings(ch);
    std::vector<std::string> labels;
    if (files.size() != 1) return {"recordings: " + std::to_string(files.size())};
    Recording r;
    if (!ReadRecording(files[0], &r)) return {"unreadable"};
    for (size_t i = 0; i < r.ChunksAfterData.size(); ++i)
      if (r.ChunksAfterData[i] == "LBL ") labels.push_back(r.Bytes.substr(r.ChunkOffsets[i] + 8, 65));
    return labels;
  }
  static std::string Padded(const std::string& text) { return (text + std::string(63, ' ')).substr(0, 63) + "\r\n"; }
};

TEST_F(LogCommentsTest, WaitingCommentKeepsItsTextWhenAnotherChannelGetsOne) {
  // 70 characters: the LOG takes them all, the chunk the first 63.
  const std::string first = "Pipistrelles leaving the roost, counted 14 at the gap under the eaves.";
  ASSERT_EQ(first.size(), 70u);
  StartRecording();
  GiveComment(first, REC + 1);
  EXPECT_TRUE(gCommentPending);
  const std::string before = Log(REC);
  GiveComment("mower started", IDLE + 1);
  EXPECT_NE(Log(IDLE).find(" mower started"), std::string::npos) << "an idle channel gets it at once";
  EXPECT_EQ(Log(REC), before) << "the recording channel waits for its close";
  EXPECT_TRUE(gCommentPending);

  CloseRecording();
  const std::string log = Log(REC);
  ASSERT_GE(log.size(), first.size() + 1);
  EXPECT_EQ(log.substr(log.size() - first.size() - 1), " " + first) << log;
  EXPECT_EQ(log.find("mower"), std::string::npos) << log;
  EXPECT_EQ(Labels(REC), (std::vector<std::string>{Padded(first)}));
  EXPECT_FALSE(gCommentPending);
}

TEST_F(LogCommentsTest, TargetsAndTimeStampModeDecideWhoGetsTheCommentWhen) {
  struct Case {
    const char* What;
    int Target;
    int TimeStamp;
    bool RecordingLogNow, IdleLogNow, RecordingLogAtClose, RecordingLabel;
  };
  const Case cases[] = {
      {"all channels", 0, 0, false, true, true, true},
      {"the recording channel", REC + 1, 0, false, false, true, true},
      {"the idle channel", IDLE + 1, 0, false, true, false, false},
      {"time stamps: at once, recording or not", REC + 1, 1, true, false, false, true},
      {"time stamps, all channels", 0, 1, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TearDown();
    SetUp();
    gCommentTimeStamp = c.TimeStamp;
    gConfig.FileNumber[REC] = 40;
    StartRecording();
    const std::string recordingBefore = Log(REC);
    const std::string idleBefore = Log(IDLE);
    GiveComment("fox at the feeder", c.Target);
    const std::string line = c.TimeStamp ? "\r\n05/03/07 09:35:15 fox at the feeder" : " fox at the feeder";
    EXPECT_EQ(Log(REC), recordingBefore + (c.RecordingLogNow ? line : ""));
    EXPECT_EQ(Log(IDLE), idleBefore + (c.IdleLogNow ? line : ""));

    const std::string afterGiving = Log(REC);
    CloseRecording();
    const std::string closeLine = c.TimeStamp ? "\r\n05/03/07 09:35:15 T0000041.WAV stopped 0.3 s"
                                              : "\r\n05/03/07 09:35:15 T0000041.WAV 0.3 s";
    EXPECT_EQ(Log(REC), afterGiving + closeLine + (c.RecordingLogAtClose ? line : ""));
    EXPECT_EQ(Labels(REC), c.RecordingLabel ? std::vector<std::string>{Padded("fox at the feeder")}
                                            : std::vector<std::string>{});
    EXPECT_FALSE(gCommentPending);
  }
}

TEST_F(LogCommentsTest, SavedLabelGoesIntoEveryLaterRecording) {
  gSaveCommentLabel = 1;
  StartRecording();
  GiveComment("nest box 7", IDLE + 1);
  CloseRecording();
  EXPECT_EQ(Labels(REC), (std::vector<std::string>{Padded("nest box 7")}))
      << "with [Comment] save every close takes the current comment";
  EXPECT_EQ(Log(REC).find("nest box"), std::string::npos) << "but not into another channel's LOG";
}

}  // namespace
