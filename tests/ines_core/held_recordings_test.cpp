// Recordings held for the file-name prompt: what their close owes waits for the answer and then
// names the file as it ends up (LOG line, hand-over, the channel's path and LOG text, the
// transfer command's path); a rename never replaces a file; files too short to keep are not
// held. And what a dialog's copy of the configuration keeps of the running engine's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/engine/held_recordings.h"
#include "legacy/settings/configuration_merge.h"
#include "tests/ines_core/run_fixture.h"

namespace {

using namespace ines_run;

// Channel 3 (index 2) on a mono 16-bit card in slot 4 at 16000 Hz, 0.05 s buffers (1024 frames
// a block), a band of 2..6 kHz; the name has letters outside ASCII, as field sites do.
constexpr int CH = 2;
constexpr int SLOT = 4;
constexpr int32_t RATE = 16000;
constexpr int64_t BLOCK = 1024;

std::vector<std::string> gTransfers;
void CatchTransfer(void*, const char* path) { gTransfers.push_back(path); }

class HeldRecordingsTest : public InesRunTest {
 protected:
  void SetUp() override {
    InesRunTest::SetUp();
    ClearHeldRecordings();
    gTransfers.clear();
    gRoadHooks.TransferToAnalysisProgram = CatchTransfer;
    for (int32_t& active : gConfig.Active) active = 0;
    UseChannel(CH, SLOT, SOUND_CARD, 0, RATE);
    CopyText(gConfig.Name[CH], sizeof gConfig.Name[CH], "Grand Caf\xE9 \xFC");
    gConfig.SampleFormat[SLOT] = 1;
    gConfig.BufferLength[SLOT] = 0.05f;
    gConfig.FftLength = 512;
    gConfig.TriggerFreqLow[CH] = 2000;
    gConfig.TriggerFreqHigh[CH] = 6000;
    gConfig.TriggerLevel[CH] = 5;
    gConfig.HoldTime[CH] = 0.1f;
    gConfig.FileNumber[CH] = 41;
    gConfig.AutoTransfer = CH + 1;
    gFileNameSettings.PromptForFilename = 1;
  }
  void TearDown() override {
    gFileNameSettings.PromptForFilename = 0;
    ClearHeldRecordings();
    InesRunTest::TearDown();
  }
  // One event of blocks 2..5 (long enough to keep); the run goes on to block 12.
  void RecordOneEvent() {
    StartRun();
    FeedBlocks(0, 12, ToneOn(0, 4000, 9000, RATE, 2 * BLOCK, 6 * BLOCK));
  }
};

TEST_F(HeldRecordingsTest, ARenamedRecordingIsLoggedAndHandedOverUnderItsNewName) {
  RecordOneEvent();
  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 1u);
  const std::string old = files[0];
  EXPECT_EQ(old.substr(old.size() - 12), "T0000042.WAV");
  // Nothing of the close reaches the LOG or the analysis program before the answer.
  EXPECT_EQ(Log(CH), "");
  EXPECT_TRUE(gTransfers.empty());
  ASSERT_EQ(CountHeldRecordings(), 1u);

  HeldRecording held;
  ASSERT_TRUE(TakeHeldRecording(&held));
  EXPECT_EQ(held.Path, old);
  EXPECT_TRUE(held.LogHeld);
  EXPECT_TRUE(held.TransferHeld);
  const std::string folder = old.substr(0, old.size() - 12);
  ASSERT_TRUE(RenameHeldRecording(&held, folder + "Noctule 0000042.WAV"));
  EXPECT_EQ(Recordings(CH), std::vector<std::string>{folder + "Noctule 0000042.WAV"});
  // What the handshake compares, a pending comment's label, and the transfer command use.
  EXPECT_EQ(std::string(gChannels[CH].FilePath), folder + "Noctule 0000042.WAV");
  EXPECT_EQ(std::string(gPromptFilePath), folder + "Noctule 0000042.WAV");
  EXPECT_NE(std::string(gChannelLogText[CH]).find("Noctule 0000042.WAV"), std::string::npos);

  FinishHeldRecording(nullptr, held);
  EXPECT_EQ(Log(CH), "\r\n05/03/07 09:35:15 Noctule 0000042.WAV 0.4 s");
  EXPECT_EQ(gTransfers, std::vector<std::string>{folder + "Noctule 0000042.WAV"});
}

TEST_F(HeldRecordingsTest, ARenameThatCannotBeChangesNothing) {
  RecordOneEvent();
  HeldRecording held;
  ASSERT_TRUE(TakeHeldRecording(&held));
  const std::string old = held.Path;
  const std::string folder = old.substr(0, old.size() - 12);
  ASSERT_TRUE(AppendTextToFile((folder + "Taken.WAV").c_str(), "an earlier recording"));
  struct Case {
    const char* Name;
    const char* Why;
  };
  for (const Case& c : {Case{"Taken.WAV", "a file of that name exists"}, Case{"", "empty"},
                        Case{"a?b.WAV", "a character no file name holds"}, Case{"..", "dots only"},
                        Case{"sub\\x.WAV", "another folder"}}) {
    SCOPED_TRACE(c.Why);
    EXPECT_FALSE(RenameHeldRecording(&held, folder + c.Name));
    EXPECT_EQ(held.Path, old);
    EXPECT_EQ(std::string(gChannels[CH].FilePath), old);
  }
  EXPECT_EQ(Recordings(CH), (std::vector<std::string>{old, folder + "Taken.WAV"}));
  EXPECT_EQ(ReadAll(folder + "Taken.WAV"), "an earlier recording");
  // Answered without a new name, the recording is finished under its own.
  FinishHeldRecording(nullptr, held);
  EXPECT_EQ(gTransfers, std::vector<std::string>{old});
  EXPECT_NE(Log(CH).find("T0000042.WAV 0.4 s"), std::string::npos);
}

TEST_F(HeldRecordingsTest, ARecordingTooShortToKeepIsNotHeld) {
  gConfig.MinDuration[CH] = 5;
  RecordOneEvent();
  EXPECT_TRUE(Recordings(CH).empty());
  EXPECT_EQ(CountHeldRecordings(), 0u);
}

TEST_F(HeldRecordingsTest, WithoutThePromptNothingIsHeld) {
  gFileNameSettings.PromptForFilename = 0;
  RecordOneEvent();
  EXPECT_EQ(CountHeldRecordings(), 0u);
  EXPECT_EQ(gTransfers.size(), 1u);
  EXPECT_NE(Log(CH).find("T0000042.WAV 0.4 s"), std::string::npos);
}

TEST(KeepRunningValues, ValuesTheDialogLeftTakeTheEnginesOnesAndEditsWin) {
  static Configuration atOpen, edited, live;
  atOpen = Configuration{};
  atOpen.FileNumber[0] = 7;
  atOpen.FileNumber[3] = 20;
  atOpen.TriggerFreqLow[1] = 15000;
  atOpen.ActualSampleRate[2] = 44100;
  CopyText(atOpen.Name[4], sizeof atOpen.Name[4], "Roost");
  edited = atOpen;
  live = atOpen;
  // The engine: two recordings on channel 1, a band dragged on channel 2, the real rate.
  live.FileNumber[0] = 9;
  live.TriggerFreqLow[1] = 18000;
  live.ActualSampleRate[2] = 44117;
  // The dialog: channel 4's number typed, channel 5 renamed.
  edited.FileNumber[3] = 100;
  CopyText(edited.Name[4], sizeof edited.Name[4], "Meadow");
  live.FileNumber[3] = 21;
  KeepRunningValues(&edited, atOpen, live);
  EXPECT_EQ(edited.FileNumber[0], 9);
  EXPECT_EQ(edited.TriggerFreqLow[1], 18000);
  EXPECT_EQ(edited.ActualSampleRate[2], 44117);
  EXPECT_EQ(edited.FileNumber[3], 100) << "a typed number wins";
  EXPECT_STREQ(edited.Name[4], "Meadow");
}

}  // namespace
