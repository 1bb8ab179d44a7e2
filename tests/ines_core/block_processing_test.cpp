// Block processing and the trigger decision of tolvane_ines on a device fed block by block: the
// recording a burst gives (pre-trigger, hold, data, header, "TIME" chunk, LOG line), keeping or
// deleting it, the trigger sources and the gate, channels that only serve as sources, the
// analysis step plan, and what a failed opening leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ines_core/run_fixture.h"

namespace {

using namespace ines_run;

// Channel 3 (index 2) on a 16-bit sound card in slot 3 at 8000 Hz: FFT 256, 0.1 s buffers
// (1024 frames a block), trigger band 1..3 kHz at level 5 %, 0.25 s pre-trigger, 0.3 s hold.
constexpr int CH = 2;
constexpr int SLOT = 3;
constexpr int32_t RATE = 8000;
// 0.1 s at 8000 Hz would be 800 frames; the device works with 1024, four FFT lengths of 256.
constexpr int64_t BLOCK = 1024;
// 0.25 s at 8000 Hz, a little less than two blocks, so a pre-trigger starts inside a block and not
// at its edge.
constexpr int64_t PRE = 2000;
// Bins are 8000 / 256 = 31.25 Hz wide, so the tone falls exactly on bin 64, the middle of the
// trigger band's bins 32 to 96.
constexpr double TONE_HZ = 2000;

struct StatusSeen {
  std::vector<std::string> Texts;  // per decision of the channel watched
  std::vector<int> Events;
};
// The hooks are plain functions and can't carry state, so what they see goes into globals. SetUp
// clears these for each test and each case; a test that watches another channel sets gWatched
// after that.
StatusSeen gSeen;
int gWatched = CH;
int gDigitalReads = 0;
void NoteStatus(int channel, const char* status, int) {
  if (channel == gWatched) gSeen.Texts.push_back(status);
}
void NoteEvent(int channel, int event) {
  if (channel == gWatched) gSeen.Events.push_back(event);
}
void CountDigitalReads(int) { ++gDigitalReads; }

// Sets up one active channel that triggers on its own level. Tests with a table of cases call
// SetUp and TearDown themselves for each case, so all that a case depends on has to be set again
// here.
class BlockProcessingTest : public InesRunTest {
 protected:
  void SetUp() override {
    InesRunTest::SetUp();
    // UseChannel switches a channel on, so all are switched off first and only the ones a test
    // asks for take part.
    for (int32_t& active : gConfig.Active) active = 0;
    UseChannel(CH, SLOT, SOUND_CARD, 0, RATE);
    gConfig.SampleFormat[SLOT] = 1;
    gConfig.BufferLength[SLOT] = 0.1f;
    gConfig.FftLength = 256;
    gConfig.TriggerFreqLow[CH] = 1000;
    gConfig.TriggerFreqHigh[CH] = 3000;
    gConfig.TriggerLevel[CH] = 5;
    gConfig.Pretrigger[CH] = 0.25f;
    gConfig.HoldTime[CH] = 0.3f;
    gSeen = {};
    gWatched = CH;
    gDigitalReads = 0;
    gRoadHooks.DrawChannelStatus = NoteStatus;
    gRoadHooks.DrawTriggerSourceEvent = NoteEvent;
    gRoadHooks.ReadDigitalInputs = CountDigitalReads;
  }
  // The tone in the band on the first interleaved channel over device blocks [from, to).
  static Signal BurstInBlocks(int64_t from, int64_t to, double amplitude = 8000) {
    // The frames are half open, so BurstInBlocks(3, 4) sounds in block 3 alone, frames 3072 to
    // 4095.
    return ToneOn(0, TONE_HZ, amplitude, RATE, from * BLOCK, to * BLOCK);
  }
};

TEST_F(BlockProcessingTest, BurstGivesOneRecordingWithPreTriggerHoldAndItsChunk) {
  StartRun();
  ASSERT_EQ(gDevices[0].BufferBytes, BLOCK * 2);
  const Signal burst = BurstInBlocks(3, 4);
  FeedBlocks(0, 12, burst);
  StopRun();

  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 1u);
  Recording r;
  ASSERT_TRUE(ReadRecording(files[0], &r));
  // Heard in block 3: the pre-trigger, block 3, block 4 (the detection lasts a block longer)
  // and the 0.3 s hold in whole blocks (3).
  const int64_t frames = PRE + 5 * BLOCK;
  ASSERT_EQ(r.Samples.size(), static_cast<size_t>(frames));
  // 3072 - 2000 = 1072, the device frame at which the recording starts and which its "offs" entry
  // must name.
  const int64_t first = 3 * BLOCK - PRE;
  EXPECT_EQ(r.Offset, static_cast<uint64_t>(first));
  EXPECT_EQ(r.TimeFrames, frames);
  int differ = 0;
  for (int64_t i = 0; i < frames; ++i) differ += r.Samples[i] != burst(0, first + i);
  EXPECT_EQ(differ, 0) << "the data is not the input from offs on";

  const uint32_t data = static_cast<uint32_t>(2 * frames);
  // The RIFF size counts what follows it: 36 bytes of header, the data, and 84 bytes of "TIME"
  // chunk, which are 8 of chunk head and 76 of content (28 for "file", 28 for "sess", 20 for
  // "offs"). For 7120 frames that makes 14240 + 120 = 14360.
  const std::string header = "RIFF" + Le32(data + 36 + 84) + "WAVEfmt " + Le32(16) + std::string("\x01\x00\x01\x00", 4) +
                             Le32(RATE) + Le32(2 * RATE) + std::string("\x02\x00\x10\x00", 4) + "data" + Le32(data);
  EXPECT_EQ(r.Bytes.substr(0, 44), header);
  // The date and time take 17 characters and are filled up with zeros to 20. The explicit length
  // keeps those zeros, which a plain C string would drop. In "offs" the start frame comes as a low
  // and a high word, followed by the number of frames.
  const std::string time = "TIME" + Le32(76) + "file" + Le32(20) + std::string("05/03/07 09:35:15\0\0\0", 20) + "sess" +
                           Le32(20) + std::string("05/03/07 09:35:00\0\0\0", 20) + "offs" + Le32(12) +
                           Le32(static_cast<uint32_t>(first)) + Le32(0) + Le32(static_cast<uint32_t>(frames));
  EXPECT_EQ(r.Bytes.substr(44 + data), time);
  EXPECT_EQ(files[0].substr(files[0].size() - 12), "T0000001.WAV");
  // 7120 frames at 8000 Hz are 0.89 s, shown with one decimal.
  EXPECT_EQ(Log(CH), "\r\n05/03/07 09:35:15 T0000001.WAV 0.9 s");
  EXPECT_EQ(gConfig.FileNumber[CH], 1);
}

TEST_F(BlockProcessingTest, KeepOrDeleteAtTheClose) {
  struct Case {
    const char* What;
    int32_t Increment;
    float MinDuration, MinSyllable;
    std::vector<int> BurstBlocks;  // each one block long
    size_t Files;
    bool Logged;
    int32_t FileNumberAfter;
  };
  const Case cases[] = {
      {"kept", 1, 0, 0, {3}, 1, true, 1},
      // Without Increment every event is logged and its file goes.
      {"Increment off", 0, 0, 0, {3}, 0, true, 0},
      // 7120 frames of recording: shorter than 0.9 + 0.3 + 0.25 s, not than 0.3 + 0.3 + 0.25 s.
      {"shorter than the duration", 1, 0.9f, 0, {3}, 0, false, 0},
      {"long enough", 1, 0.3f, 0, {3}, 1, true, 1},
      // One detecting block (1024 frames) is not a 0.2 s syllable (1600 frames); two bursts in
      // one recording count together, though apart.
      {"syllable too short", 1, 0, 0.2f, {3}, 0, false, 0},
      {"two short syllables", 1, 0, 0.2f, {3, 5}, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SetUp();
    gConfig.Increment[CH] = c.Increment;
    // The shortest duration is meant for the sound alone, so hold and pre-trigger are added before
    // the comparison: 0.9 s becomes 1.45 s or 11600 frames, more than the 7120 recorded, while 0.3
    // s becomes 0.85 s or 6800 frames.
    gConfig.MinDuration[CH] = c.MinDuration;
    gConfig.MinSyllable[CH] = c.MinSyllable;
    StartRun();
    std::vector<Signal> bursts;
    for (int b : c.BurstBlocks) bursts.push_back(BurstInBlocks(b, b + 1));
    // Adds the bursts up into one signal. With bursts in blocks 3 and 5 the second falls into the
    // hold of the first, so both end up in the same recording; 14 blocks leave time for it to
    // close by itself.
    FeedBlocks(0, 14, [&](int k, int64_t f) {
      int32_t v = 0;
      for (const Signal& s : bursts) v += s(k, f);
      return v;
    });
    EXPECT_FALSE(gChannels[CH].RecordingOpen);
    EXPECT_EQ(Recordings(CH).size(), c.Files);
    EXPECT_EQ(Log(CH).find("T0000001.WAV") != std::string::npos, c.Logged) << Log(CH);
    // A deleted file gives its number back, so the next recording uses it again and the numbering
    // has no gaps.
    EXPECT_EQ(gConfig.FileNumber[CH], c.FileNumberAfter);
    EXPECT_EQ(gChannels[CH].DetectionMax, 0) << "a close resets the detection run";
    TearDown();
  }
}

TEST_F(BlockProcessingTest, LevelDetectionStaysForItsBlockAndTheNext) {
  StartRun();
  std::vector<int32_t> entries;
  const Signal burst = BurstInBlocks(2, 3);
  for (int b = 0; b < 5; ++b) {
    FeedBlock(0, burst);
    // Read after each single block, because the entry counts down: 2 in the block that hears the
    // tone, 1 in the next, then 0. This extra block is why a burst of one block records two blocks
    // before the hold begins.
    entries.push_back(TriggerSourceEntry(TRIGGER_LEVEL_FIRST + CH));
  }
  EXPECT_EQ(entries, (std::vector<int32_t>{0, 0, 2, 1, 0}));
}

// Which sources and gates let channel 3 record a burst that only channel 8 hears.
TEST_F(BlockProcessingTest, TriggerSourcesAndTheGate) {
  struct Case {
    const char* What;
    uint8_t Source;
    uint8_t Gate;
    uint8_t GateInvert;
    // Run after StartRun, so that what it sets, such as a source entry, the pause or the wait for
    // the handshake, acts on a run already under way.
    void (*Prepare)();
    size_t Files;
    const char* Status;  // of the block that hears the burst
  };
  const Case cases[] = {
      {"any channel hears channel 8", TRIGGER_ANY_CHANNEL, 0, 0, [] {}, 1, "TRG  "},
      {"channel 8's level", 8, 0, 0, [] {}, 1, "TRG  "},
      {"its own level: quiet", 0, 0, 0, [] {}, 0, "              "},
      {"gate closed", 8, 20, 0, [] {}, 0, "! TRG  "},
      {"gate open", 8, 20, 0, [] { TriggerSourceEntry(20) = 1; }, 1, "TRG  "},
      {"inverted gate", 8, 20, 1, [] {}, 1, "TRG  "},
      {"paused", 8, 0, 0, [] { SetActiveChannelsPaused(1); }, 0, "TRG  "},
      {"waiting for the analysis program", 8, 0, 0, [] { gAwaitingHandshake = 1; }, 0, "              "},
      {"permanent", TRIGGER_PERMANENT, 0, 0, [] {}, 1, "TRG  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SetUp();
    // Channel 8 on the same card's second input hears the burst; channel 3 hears nothing.
    UseChannel(7, SLOT, SOUND_CARD, 1, RATE);
    gConfig.DeviceChannel[CH] = 0;
    gConfig.TriggerSource[CH] = c.Source;
    gConfig.TriggerFreqLow[7] = 1000;
    gConfig.TriggerFreqHigh[7] = 3000;
    gConfig.TriggerLevel[7] = 5;
    // Channel 8 hears the burst with its own level too. With Increment off it keeps no file of its
    // own.
    gConfig.Increment[7] = 0;
    gTriggerLogic.GateSource = c.Gate;
    gTriggerLogic.GateInvert = c.GateInvert;
    StartRun();
    c.Prepare();
    const Signal burst = ToneOn(1, TONE_HZ, 8000, RATE, 3 * BLOCK, 4 * BLOCK);
    // Feeds just up to block 3, which hears the burst, so the last status seen belongs to it. The
    // 8 blocks fed afterwards let the hold run out.
    FeedBlocks(0, 4, burst);
    ASSERT_EQ(gSeen.Texts.size(), 3u) << "the first block has no steps";
    EXPECT_EQ(gSeen.Texts[2], c.Status);
    FeedBlocks(0, 8, burst);
    // Stopping comes before the count, so that a recording still running then, as the permanent
    // source can have, is counted as it ends up on disk.
    StopRun();
    EXPECT_EQ(Recordings(CH).size(), c.Files);
    gTriggerLogic.GateSource = gTriggerLogic.GateInvert = 0;
    TearDown();
  }
}

TEST_F(BlockProcessingTest, ToggleLatchHoldsAKeyTriggerAfterItsRelease) {
  gConfig.TriggerSource[CH] = TRIGGER_F1_KEY + 2;  // F3
  gConfig.Toggle[CH] = 1;
  StartRun();
  FeedBlocks(0, 2, Silence());
  gMonitoring = 1;
  // 112 is the virtual-key code of F1, so 112 + 2 is F3, the source chosen above. The key goes
  // down and up before the next block is fed, so only the latch can carry the trigger into that
  // block.
  HandleTriggerKeyDown(112 + 2);
  HandleTriggerKeyUp(112 + 2);
  FeedBlocks(0, 3, Silence());
  EXPECT_TRUE(gChannels[CH].RecordingOpen) << "the latch keeps the source on after the key went up";
  HandleTriggerKeyDown(112 + 2);
  HandleTriggerKeyUp(112 + 2);
  FeedBlocks(0, 6, Silence());
  EXPECT_FALSE(gChannels[CH].RecordingOpen) << "the second press releases it; the hold runs out";
  StopRun();
  EXPECT_EQ(Recordings(CH).size(), 1u);
}

TEST_F(BlockProcessingTest, ToggleLatchOfAnyChannelFlipsAtEachNewDetection) {
  // Channel 3 records on any channel's level with Toggle on; channel 8 on the card's second
  // input hears two bursts far apart.
  UseChannel(7, SLOT, SOUND_CARD, 1, RATE);
  gConfig.TriggerSource[CH] = TRIGGER_ANY_CHANNEL;
  gConfig.Toggle[CH] = 1;
  gConfig.TriggerFreqLow[7] = 1000;
  gConfig.TriggerFreqHigh[7] = 3000;
  gConfig.TriggerLevel[7] = 5;
  gConfig.Increment[7] = 0;
  StartRun();
  const Signal first = ToneOn(1, TONE_HZ, 8000, RATE, 3 * BLOCK, 4 * BLOCK);
  // Without the latch the recording would end after block 7: the burst in block 3, the detection
  // in block 4 and three blocks of hold. That it is still open after block 11 shows the latch at
  // work.
  FeedBlocks(0, 12, first);
  EXPECT_TRUE(gChannels[CH].RecordingOpen) << "the first detection latches the source on";
  // Feeding goes on where it stopped, at block 12, so this burst in block 13 comes in the second
  // call. It is a new detection and flips the latch off.
  const Signal second = ToneOn(1, TONE_HZ, 8000, RATE, 13 * BLOCK, 14 * BLOCK);
  FeedBlocks(0, 12, second);
  EXPECT_FALSE(gChannels[CH].RecordingOpen) << "the next one releases it; the hold runs out";
  StopRun();
  EXPECT_EQ(Recordings(CH).size(), 1u);
}

TEST_F(BlockProcessingTest, ChannelThatOnlyServesAsSourceShowsEventsAndNeverRecords) {
  // Channel 1 records on the level of channel 5, which is not active and sits on slot 6.
  for (int32_t& active : gConfig.Active) active = 0;
  UseChannel(0, 1, SOUND_CARD, 0, RATE);
  UseChannel(4, 6, SOUND_CARD, 0, RATE);
  gConfig.Active[4] = 0;
  gConfig.SampleFormat[1] = gConfig.SampleFormat[6] = 1;
  gConfig.BufferLength[1] = gConfig.BufferLength[6] = 0.1f;
  // Trigger sources count channels from 1 while the arrays count from 0: source 5 is the level of
  // the channel at index 4.
  gConfig.TriggerSource[0] = 5;
  gConfig.TriggerFreqLow[4] = 1000;
  gConfig.TriggerFreqHigh[4] = 3000;
  gConfig.TriggerLevel[4] = 5;
  gWatched = 4;
  StartRun();
  ASSERT_EQ(gDeviceCount, 2) << "the source channel's slot gets a device record";
  EXPECT_EQ(gDevices[1].ChannelList[0], 4);
  EXPECT_TRUE(gChannels[4].UsedAsTriggerSource);
  const Signal burst = BurstInBlocks(2, 3);
  for (int b = 0; b < 10; ++b) {
    // The source's device is fed first, so its detection stands when the recording channel's block
    // of the same round is decided.
    FeedBlock(1, burst);
    FeedBlock(0, Silence());
  }
  StopRun();
  EXPECT_EQ(gSeen.Texts.size(), 0u) << "a source-only channel takes no decisions";
  ASSERT_GE(gSeen.Events.size(), 4u);
  // One event per block from the first on: nothing in blocks 0 and 1, then on in block 2, which
  // hears the burst, and in block 3, to which the detection carries over.
  EXPECT_EQ(std::vector<int>(gSeen.Events.begin(), gSeen.Events.begin() + 4), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(Recordings(4).size(), 0u);
  EXPECT_EQ(Recordings(0).size(), 1u);
}

TEST_F(BlockProcessingTest, EmptyBandFindsNothingAndEnlargeKeepsTheBand) {
  struct Case {
    const char* What;
    float Low, High;
    int16_t Enlarge;
    int LowerBin, UpperBin;
    size_t Files;
  };
  // An edge's bin is its frequency over 31.25 Hz: 1000 Hz gives 32 and 3000 Hz gives 96, whichever
  // is entered first. The empty band sits exactly on the tone's bin 64 and still finds nothing,
  // because equal edges hold no bins.
  const Case cases[] = {
      {"band 1..3 kHz", 1000, 3000, 1, 32, 96, 1},
      {"enlarged display, same band", 1000, 3000, 2, 32, 96, 1},
      {"edges swapped", 3000, 1000, 1, 32, 96, 1},
      {"empty band", 2000, 2000, 1, 64, 64, 0},
      // Capped below the last bins.
      {"band up to the top", 1000, 8000, 1, 32, 126, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    SetUp();
    gConfig.TriggerFreqLow[CH] = c.Low;
    gConfig.TriggerFreqHigh[CH] = c.High;
    gConfig.Enlarge = c.Enlarge;
    gConfig.EntropyEnable[CH] = 1;
    gConfig.EntropyLimit[CH] = 0.9f;
    StartRun();
    EXPECT_EQ(gChannels[CH].LowerBin, c.LowerBin);
    EXPECT_EQ(gChannels[CH].UpperBin, c.UpperBin);
    FeedBlocks(0, 10, BurstInBlocks(3, 4, 12000));
    StopRun();
    EXPECT_EQ(Recordings(CH).size(), c.Files);
    TearDown();
  }
}

TEST_F(BlockProcessingTest, EntropyTellsATonefromNoise) {
  gConfig.EntropyEnable[CH] = 1;
  gConfig.EntropyLimit[CH] = 0.5f;
  // Widens the band up to half the sampling rate, so that the noise has many bins to spread over
  // and its entropy differs clearly from that of a tone.
  gConfig.TriggerFreqHigh[CH] = 4000;
  StartRun();
  uint32_t noise = 7;
  // Noise between -8000 and 8000 in blocks 3 and 4. The fixed start value gives the same sequence
  // in each run. A value depends on how many were drawn before it, not on the frame, so the
  // recorded data couldn't be compared with this signal afterwards.
  const Signal loudNoise = [&](int, int64_t f) -> int32_t {
    if (f < 3 * BLOCK || f >= 5 * BLOCK) return 0;
    noise = noise * 1103515245u + 12345u;
    return static_cast<int32_t>((noise >> 16) % 16001) - 8000;
  };
  FeedBlocks(0, 10, loudNoise);
  EXPECT_EQ(Recordings(CH).size(), 0u) << "broad-band noise is above the level but fails the entropy test";
  FeedBlocks(0, 10, ToneOn(0, TONE_HZ, 8000, RATE, 12 * BLOCK, 13 * BLOCK));
  StopRun();
  EXPECT_EQ(Recordings(CH).size(), 1u);
}

TEST_F(BlockProcessingTest, OpeningThatFailsGivesItsNumberBackAndIsReportedOnce) {
  gConfig.FileNumber[CH] = 41;
  StartRun();
  // Where the base directory should be, a file stands: no recording can be created.
  std::string base = gConfig.BaseDirectory;
  // Without the closing separator the path can name a file. The directory has to go first, or the
  // file couldn't be created in its place.
  base.pop_back();
  std::filesystem::remove_all(base);
  { std::ofstream(base) << "in the way"; }
  // The first burst falls into the 4 blocks fed first, the second into the 10 after them. Both
  // openings fail, but taking the reports clears them, so the 0 after the second shows that it
  // wasn't reported again.
  const Signal bursts = [](int k, int64_t f) { return BurstInBlocks(3, 4)(k, f) + BurstInBlocks(10, 11)(k, f); };
  FeedBlocks(0, 4, bursts);
  EXPECT_FALSE(gChannels[CH].RecordingOpen);
  EXPECT_EQ(gConfig.FileNumber[CH], 41);
  EXPECT_EQ(TakeRoadReports(), static_cast<uint32_t>(REPORT_CANNOT_CREATE_WAV));
  FeedBlocks(0, 10, bursts);
  EXPECT_EQ(TakeRoadReports(), 0u) << "reported once per run";
  EXPECT_EQ(gConfig.FileNumber[CH], 41);
  StopRun();
}

TEST_F(BlockProcessingTest, DigitalInputsAreReadOnlyWhenASourceOrTheGateUsesThem) {
  struct Case {
    uint8_t Source, Gate;
    int Reads;
  };
  // Inputs 3 and 7 are read once in each of the 4 blocks, whether a trigger source or the gate
  // asks for them. The number 8 past the first lies beyond the digital inputs and causes no read.
  for (const Case& c : {Case{0, 0, 0}, Case{TRIGGER_DIO_FIRST + 3, 0, 4}, Case{0, TRIGGER_DIO_FIRST + 7, 4},
                        Case{TRIGGER_DIO_FIRST + 8, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.Source));
    SetUp();
    gConfig.TriggerSource[CH] = c.Source;
    gTriggerLogic.GateSource = c.Gate;
    StartRun();
    FeedBlocks(0, 4, Silence());
    EXPECT_EQ(gDigitalReads, c.Reads);
    gTriggerLogic.GateSource = 0;
    TearDown();
  }
}

TEST_F(BlockProcessingTest, PreTriggerNeverReachesBeforeTheDevicesFirstFrame) {
  StartRun();
  // Block 1 is the earliest that can trigger, since the first block has no analysis steps.
  const Signal burst = BurstInBlocks(1, 2);
  FeedBlocks(0, 8, burst);
  StopRun();
  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 1u);
  Recording r;
  ASSERT_TRUE(ReadRecording(files[0], &r));
  // One block (1024 frames) came before the trigger block, less than the 2000 asked for.
  EXPECT_EQ(r.Offset, 0u);
  ASSERT_EQ(r.Samples.size(), static_cast<size_t>(BLOCK + 5 * BLOCK));
  for (size_t i = 0; i < r.Samples.size(); ++i) ASSERT_EQ(r.Samples[i], burst(0, static_cast<int64_t>(i))) << i;
}

TEST_F(BlockProcessingTest, PreTriggerAcrossTheEndOfTheRing) {
  StartRun();
  const int64_t ringBlocks = gDevices[0].RingBytes / gDevices[0].BufferBytes;
  // The trigger block is the ring's first again: the pre-trigger comes from the ring's end.
  const int64_t trigger = 2 * ringBlocks;
  const Signal burst = BurstInBlocks(trigger, trigger + 1);
  FeedBlocks(0, static_cast<int>(trigger + 8), burst);
  // Checked with the run still going: the file has to be closed by the hold alone before it is
  // read.
  ASSERT_EQ(gChannels[CH].RecordingOpen, 0);
  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 1u);
  Recording r;
  ASSERT_TRUE(ReadRecording(files[0], &r));
  EXPECT_EQ(r.Offset, static_cast<uint64_t>(trigger * BLOCK - PRE));
  int differ = 0;
  for (size_t i = 0; i < r.Samples.size(); ++i) differ += r.Samples[i] != burst(0, static_cast<int64_t>(r.Offset + i));
  EXPECT_EQ(differ, 0);
}

TEST_F(BlockProcessingTest, InterleavedChannelRecordsItsOwn24BitSamples) {
  // Channels 3 and 6 on inputs 2 and 0 of a three-input 24-bit card (inputs 0..2 interleaved).
  UseChannel(CH, SLOT, SOUND_CARD, 2, RATE);
  UseChannel(5, SLOT, SOUND_CARD, 0, RATE);
  gConfig.SampleFormat[SLOT] = 2;
  StartRun();
  // Input 1 belongs to no channel but still takes up its place in each frame, so the device
  // carries three channels for the two in use.
  ASSERT_EQ(gDevices[0].ChannelCount, 3);
  ASSERT_EQ(gDevices[0].BytesPerSample, 3);
  const Signal burst = ToneOn(2, TONE_HZ, 8000, RATE, 4 * BLOCK, 5 * BLOCK);
  FeedBlocks(0, 12, burst);
  StopRun();
  EXPECT_EQ(Recordings(5).size(), 0u);
  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 1u);
  Recording r;
  ASSERT_TRUE(ReadRecording(files[0], &r));
  EXPECT_EQ(r.Channels, 1);
  EXPECT_EQ(r.BytesPerSample, 3);
  ASSERT_EQ(r.Samples.size(), static_cast<size_t>(PRE + 5 * BLOCK));
  int differ = 0;
  for (size_t i = 0; i < r.Samples.size(); ++i) {
    differ += r.Samples[i] != burst(2, static_cast<int64_t>(r.Offset + i));
    // Byte 44 + 3i is the lowest byte of sample i, right after the 44-byte header. Checking it
    // shows that all 24 bits reach the file and not just the upper 16.
    differ += static_cast<uint8_t>(r.Bytes[44 + 3 * i]) != 0x5A;  // the low byte is kept
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(BlockProcessingTest, MultichannelFileHoldsTheDevicesChannelsAndOnlyTheFirstDecides) {
  gMultichannelFile = 1;
  UseChannel(CH, SLOT, SOUND_CARD, 0, RATE);
  UseChannel(6, SLOT, SOUND_CARD, 1, RATE);
  gWatched = 6;
  StartRun();
  // The second input carries a ramp from -500 to 499, outside the trigger's concern but different
  // from frame to frame, so swapped or shifted channels would show in the comparison.
  const Signal both = [](int k, int64_t f) {
    return k == 0 ? BurstInBlocks(3, 4)(0, f) : static_cast<int32_t>(f % 1000) - 500;
  };
  FeedBlocks(0, 12, both);
  StopRun();
  // Set back before the checks that can leave the test early; otherwise the tests after it would
  // write multichannel files too.
  gMultichannelFile = 0;
  EXPECT_EQ(gSeen.Texts.size(), 0u) << "the device's second channel takes no decisions";
  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 1u);
  Recording r;
  ASSERT_TRUE(ReadRecording(files[0], &r));
  EXPECT_EQ(r.Channels, 2);
  const int64_t frames = PRE + 5 * BLOCK;
  ASSERT_EQ(r.Samples.size(), static_cast<size_t>(2 * frames));
  EXPECT_EQ(r.TimeFrames, frames);
  EXPECT_EQ(r.Offset, static_cast<uint64_t>(3 * BLOCK - PRE));
  int differ = 0;
  // Sample i belongs to input i % 2 and to frame i / 2, counted from the recording's start.
  for (int64_t i = 0; i < 2 * frames; ++i) differ += r.Samples[i] != both(static_cast<int>(i % 2), r.Offset + i / 2);
  EXPECT_EQ(differ, 0);
  // Interleaved samples over two channels.
  EXPECT_EQ(Log(CH), "\r\n05/03/07 09:35:15 T0000001.WAV 0.9 s");
}

TEST_F(BlockProcessingTest, MultichannelFileIsDecidedByTheFirstActiveChannel) {
  // Channel 2 (index 1) is not active and only serves as channel 3's source; it sits on the
  // card's first input, before channel 3 on the second.
  gMultichannelFile = 1;
  UseChannel(1, SLOT, SOUND_CARD, 0, RATE);
  gConfig.Active[1] = 0;
  gConfig.DeviceChannel[CH] = 1;
  gConfig.TriggerSource[CH] = 2;
  gConfig.TriggerFreqLow[1] = 1000;
  gConfig.TriggerFreqHigh[1] = 3000;
  gConfig.TriggerLevel[1] = 5;
  StartRun();
  ASSERT_EQ(gDeviceCount, 1);
  ASSERT_EQ(gDevices[0].AssignedCount, 2);
  EXPECT_EQ(gDevices[0].ChannelCount, 2);
  // The burst is on the card's first input, that of the inactive channel 2. It triggers through
  // channel 3's source, and the file is filed under channel 3, the first active one.
  FeedBlocks(0, 12, BurstInBlocks(3, 4));
  StopRun();
  gMultichannelFile = 0;
  const std::vector<std::string> files = Recordings(CH);
  ASSERT_EQ(files.size(), 1u) << "the source's detection records the device's file";
  Recording r;
  ASSERT_TRUE(ReadRecording(files[0], &r));
  EXPECT_EQ(r.Channels, 2);
  EXPECT_EQ(r.Offset, static_cast<uint64_t>(3 * BLOCK - PRE));
  EXPECT_EQ(Recordings(1).size(), 0u);
}

TEST(InesStepPlan, ThinningKeepsWholeFramesAndFastFilesAsTheyAre) {
  struct Case {
    const char* What;
    int64_t Distance;
    int32_t StepBytes;
    int FrameBytes;
    float StepMs, FrameMs;
    bool NeverThin;
    StepPlan Plan;
  };
  // A plan gives the number of steps, the bytes from one to the next and the bytes used up. In
  // time, 8192 / 512 gives 16 steps. Thinned steps lie further apart, yet the whole distance
  // counts as used: 6 x 1228 is only 7368, but 8192 are processed, so the analysis doesn't fall
  // behind. However slow it is, one step remains.
  const Case cases[] = {
      {"in time", 8192, 512, 2, 10, 32, false, {16, 512, 8192}},
      {"no data", 0, 512, 2, 99, 32, false, {0, 512, 0}},
      // 512 x 1.2 x 64 / 32 = 1228.8, cut to 1228; 16 x 0.833 x 32 / 64 = 6.66.
      {"twice too slow", 8192, 512, 2, 64, 32, false, {6, 1228, 8192}},
      // Three 16-bit channels: whole frames of 6 bytes and a multiple of 4, so 12.
      {"three channels", 24576, 1536, 6, 64, 32, false, {6, 3684, 24576}},
      {"far too slow", 8192, 512, 2, 5000, 32, false, {1, 512, 8192}},
      {"a fast file", 8192, 512, 2, 64, 32, true, {16, 512, 8192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const StepPlan plan = PlanAnalysisSteps(c.Distance, c.StepBytes, c.FrameBytes, c.StepMs, c.FrameMs, c.NeverThin);
    EXPECT_EQ(plan.Steps, c.Plan.Steps);
    EXPECT_EQ(plan.StepBytes, c.Plan.StepBytes);
    EXPECT_EQ(plan.ProcessedBytes, c.Plan.ProcessedBytes);
  }
}

}  // namespace
