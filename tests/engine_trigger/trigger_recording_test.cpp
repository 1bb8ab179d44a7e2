// Triggered recordings over the block road: opening with the pre-trigger, the hold, the
// close, the minimum lengths, AND gates, sources from other channels, multichannel files,
// open and write failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_numbers.h"
#include "engine/processing_checks.h"
#include "tests/engine_trigger/trigger_fixture.h"

namespace {

TEST_F(TriggerTest, BurstOpensWithPreTriggerHoldsAndClosesAfterTheHold) {
  MakeDevice(1, {0});
  ChannelState& s = gChannelStates[0];
  const int pre = 300;   // more than one block: the pre-trigger reaches two blocks back
  const int hold = 600;  // two and a bit blocks
  s.PreTriggerBytes = pre * 2;
  s.HoldReload = hold;
  gMonitorSettings.Channel[0].SayStartStop = 1;
  WarmUp(3);

  SetLoud({0});
  Deliver();
  ASSERT_EQ(s.RecordingOpen, 1) << "the first loud block opens the recording";
  const uint64_t burstStart = 3 * kBlockFrames;
  EXPECT_EQ(s.SamplesWritten, pre + kBlockFrames) << "pre-trigger and the whole trigger block";
  Deliver(2);  // a burst of three blocks
  EXPECT_EQ(s.HoldCountdown, hold - kBlockFrames) << "every loud block reloads the hold";

  SetLoud({});
  int closedAfter = 0;
  for (int i = 1; i <= 8 && s.RecordingOpen; ++i) {
    Deliver();
    closedAfter = i;
  }
  ASSERT_EQ(s.RecordingOpen, 0);
  // The hit stays visible one more block (the entry 2 counts down to 1), then the hold of
  // ceil(600 / 256) = 3 blocks runs out; the block that finds it run out is still written.
  EXPECT_EQ(closedAfter, 1 + 3);
  const uint64_t frames = pre + 3 * kBlockFrames + closedAfter * kBlockFrames;
  EXPECT_GE(frames, static_cast<uint64_t>(pre + 3 * kBlockFrames + hold));
  EXPECT_LE(frames, static_cast<uint64_t>(pre + 3 * kBlockFrames + hold + 2 * kBlockFrames));

  const std::vector<std::string> files = WavFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(DataOf(files[0]), ExpectedData(burstStart - pre, frames, {0})) << "pre-trigger, burst and hold in order";
  EXPECT_EQ(gConfig.FileNumber[0], 6) << "kept: the track number stays advanced";
  EXPECT_EQ(gTestSounds, (std::vector<int>{VOICE_SOUND_START * 10, VOICE_SOUND_STOP * 10}));

  const std::string log = LogOf(0);
  const std::string name = files[0].substr(files[0].find_last_of("/\\") + 1);
  EXPECT_NE(log.find(name), std::string::npos) << log;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "\t%.1f s", frames / 48000.0);
  EXPECT_NE(log.find(seconds), std::string::npos) << log;
}

TEST_F(TriggerTest, ATriggerWhileOpenOnlyReloadsTheHold) {
  MakeDevice(1, {0});
  ChannelState& s = gChannelStates[0];
  s.PreTriggerBytes = 100 * 2;
  s.HoldReload = 3 * kBlockFrames;
  WarmUp();
  SetLoud({0});
  Deliver();
  SetLoud({});
  Deliver(2);
  const int32_t written = s.SamplesWritten;
  SetLoud({0});
  Deliver();
  EXPECT_EQ(s.SamplesWritten, written + kBlockFrames) << "no second pre-trigger";
  EXPECT_EQ(s.HoldCountdown, 3 * kBlockFrames - kBlockFrames);
  EXPECT_EQ(WavFiles().size(), 1u);
}

struct LengthCase {
  const char* name;
  int32_t increment;
  float minDuration;
  int32_t minFileSamples;
  int32_t minSyllableSamples;
  bool kept;
  int32_t fileNumberAfter;
};

int gClosedCalls = 0;   // recordings that went on to what a close sets off
int gClosingCalls = 0;  // recordings counted in the status window

// A recording rejected as too short is decided before its close: it never reaches the
// file-name prompt, transfer, echo playback, dXML record or the status window's counts.
TEST_F(TriggerTest, MinimumLengthsKeepOrDeleteTheRecording) {
  // Two loud blocks: 512 frames of own hits; the file holds 2 + 1 + 1 blocks = 1024 frames.
  const LengthCase cases[] = {
      {"long enough", 1, 0.01f, 1024, 0, true, 6},
      {"too short", 1, 0.01f, 1025, 0, false, 5},
      {"no minimum duration set", 1, 0.0f, 100000, 0, true, 6},
      {"syllable long enough", 1, 0.0f, 0, 512, true, 6},
      {"syllable too short", 1, 0.0f, 0, 513, false, 5},
      {"no checks without Increment", 0, 0.01f, 100000, 100000, true, 5},
  };
  for (const LengthCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartCase();
    char log[LOG_PATH_SIZE];
    BuildLogFilePath(0, log, 0);
    std::error_code error;
    std::filesystem::remove(log, error);
    MakeDevice(1, {0});
    gConfig.Increment[0] = k.increment;
    gConfig.MinDuration[0] = k.minDuration;
    gChannelStates[0].MinFileSamples = k.minFileSamples;
    gChannelStates[0].MinSyllableSamples = k.minSyllableSamples;
    gClosedCalls = 0;
    gClosingCalls = 0;
    gRecordingHooks.RecordingClosed = [](int, int) { ++gClosedCalls; };
    gRecordingHooks.RecordingClosing = [](int, double) { ++gClosingCalls; };
    gLastClosedFile[0] = 0;
    WarmUp();
    SetLoud({0});
    Deliver(2);
    SetLoud({});
    Deliver(3);
    ASSERT_EQ(gChannelStates[0].RecordingOpen, 0);
    EXPECT_EQ(WavFiles().size(), k.kept ? 1u : 0u);
    EXPECT_EQ(gConfig.FileNumber[0], k.fileNumberAfter);
    EXPECT_EQ(LogOf(0).find(" s") != std::string::npos, k.kept) << LogOf(0);
    EXPECT_EQ(gChannelStates[0].MaxHitSamples, 0) << "cleared at the close";
    EXPECT_EQ(gClosedCalls, k.kept ? 1 : 0);
    EXPECT_EQ(gClosingCalls, k.kept ? 1 : 0);
    EXPECT_EQ(gLastClosedFile[0] != 0, k.kept) << gLastClosedFile;
  }
}

struct GateCase {
  const char* name;
  int32_t gateSource;  // 1-based code
  int32_t invert;
  bool keyDown;        // key 1
  bool otherLoud;      // channel 2 (device channel 1)
  bool opens;
};

TEST_F(TriggerTest, AndGatesWithAKeyAndAnotherChannel) {
  const GateCase cases[] = {
      {"key gate down", TRIGGER_KEY_FIRST, 0, true, false, true},
      {"key gate up", TRIGGER_KEY_FIRST, 0, false, false, false},
      {"inverted key gate up", TRIGGER_KEY_FIRST, 1, false, false, true},
      {"inverted key gate down", TRIGGER_KEY_FIRST, 1, true, false, false},
      {"channel gate loud", TRIGGER_CHANNEL_FIRST + 1, 0, false, true, true},
      {"channel gate quiet", TRIGGER_CHANNEL_FIRST + 1, 0, false, false, false},
  };
  for (int second = 0; second < 2; ++second)
    for (const GateCase& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (second ? " (second gate)" : " (first gate)"));
      StartCase();
      MakeDevice(2, {0, 1});
      gChannelStates[1].Armed = 0;  // channel 2 only feeds the gate
      gTriggerLogicSettings = TriggerLogicSettings{};
      (second ? gTriggerLogicSettings.triggerand2 : gTriggerLogicSettings.triggerand) = k.gateSource;
      (second ? gTriggerLogicSettings.triggerandnot2 : gTriggerLogicSettings.triggerandnot) = k.invert;
      WarmUp(4);
      TriggerSourceEntry(TRIGGER_KEY_FIRST - 1) = k.keyDown;
      SetLoud(k.otherLoud ? std::set<int>{0, 1} : std::set<int>{0});
      Deliver();
      EXPECT_EQ(gChannelStates[0].RecordingOpen, k.opens ? 1 : 0);
      EXPECT_EQ(gChannelStates[1].RecordingOpen, 0);
      EXPECT_EQ(IsTriggerGateOpen(k.gateSource, k.invert), k.opens ? 1 : 0);
    }
}

TEST_F(TriggerTest, AnotherChannelsHitDrivesTheChannelForTwoBlocks) {
  for (int source : {TRIGGER_CHANNEL_FIRST + 1, static_cast<int>(TRIGGER_ANY_CHANNEL)}) {
    SCOPED_TRACE(source);
    StartCase();
    MakeDevice(2, {0, 1});
    gConfig.TriggerSource[0] = static_cast<uint8_t>(source);
    gChannelStates[1].Armed = 0;
    gChannelStates[0].HoldReload = 10 * kBlockFrames;
    WarmUp(4);
    if (source != TRIGGER_ANY_CHANNEL) {
      SetLoud({0});  // its own loudness does not count
      Deliver();
      EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
    }
    SetLoud({1});
    Deliver();  // the hit of channel 2 in this block
    ASSERT_EQ(gChannelStates[0].RecordingOpen, 1);
    EXPECT_EQ(gChannelStates[0].HoldCountdown, 9 * kBlockFrames);
    SetLoud({});
    Deliver();  // still 1: reloaded
    EXPECT_EQ(gChannelStates[0].HoldCountdown, 9 * kBlockFrames);
    Deliver();  // 0: counts down
    EXPECT_EQ(gChannelStates[0].HoldCountdown, 8 * kBlockFrames);
  }
}

TEST_F(TriggerTest, MultichannelFileFollowsOnlyTheFirstChannel) {
  MakeDevice(2, {0, 1});
  gMultichannelFile = 1;
  gChannelStates[0].HoldReload = kBlockFrames;
  WarmUp(4);
  SetLoud({1});
  Deliver(2);
  EXPECT_EQ(gChannelStates[0].RecordingOpen + gChannelStates[1].RecordingOpen, 0) << "the second channel never decides";

  SetLoud({0});
  Deliver();
  ASSERT_EQ(gChannelStates[0].RecordingOpen, 1);
  EXPECT_EQ(gChannelStates[0].HoldCountdown, 0) << "the hold counts frames of the device, not samples";
  SetLoud({});
  for (int i = 0; i < 6 && gChannelStates[0].RecordingOpen; ++i) Deliver();
  ASSERT_EQ(gChannelStates[0].RecordingOpen, 0);
  const std::vector<std::string> files = WavFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(FileChannels(files[0]), 2);
  // Trigger block, the block the hit is still seen, then the block that finds the hold out.
  EXPECT_EQ(DataOf(files[0]), ExpectedData(6 * kBlockFrames, 3 * kBlockFrames, {0, 1}));
}

// The hold-back was the frames of a block's bytes of all channels: four blocks for stereo,
// sixteen for eight channels, so a multi-channel input missed every call of its first seconds.
// It is now a block's bytes of one channel: two 16-bit blocks, as mono always had, for any count.
TEST_F(TriggerTest, TriggersWaitUntilTheDeviceCountedABlocksBytesInFrames) {
  for (int deviceChannels : {1, 2, 3, 8}) {
    SCOPED_TRACE(deviceChannels);
    StartCase();
    std::vector<int> channels;
    for (int c = 0; c < deviceChannels; ++c) channels.push_back(c);
    MakeDevice(deviceChannels, channels);
    // The last channel of the list hears the burst.
    const int loud = deviceChannels - 1;
    gChannelStates[loud].HoldReload = 100 * kBlockFrames;
    SetLoud({loud});
    int openedAt = 0;
    for (int block = 1; block <= 20 && !openedAt; ++block) {
      Deliver();
      if (gChannelStates[loud].RecordingOpen) openedAt = block;
    }
    EXPECT_EQ(openedAt, 2);
    for (int c = 0; c < loud; ++c) EXPECT_EQ(gChannelStates[c].RecordingOpen, 0) << "channel " << c + 1;
  }
}

// A file input's hold runs in the file's own frames, whatever the file's channel count and
// however many of its channels are heard. It used to count the samples of the heard channels
// only: a three-channel file heard on one channel closed its recordings three times too early.
TEST_F(TriggerTest, FileInputHoldRunsInTheFilesFramesForAnyChannelCount) {
  const struct {
    const char* Name;
    int FileChannels;
    std::vector<int> Heard;
  } cases[] = {
      {"mono file", 1, {0}},
      {"three channels, one heard", 3, {0}},
      {"three channels, all heard", 3, {0, 1, 2}},
      {"eight channels, two heard", 8, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartCase();
    MakeDevice(c.FileChannels, c.Heard);
    gDeviceStates[0].DeviceType = WAV_FILE;
    gConfig.OutType[0] = PLAYBACK;
    const int hold = 600;  // two and a bit blocks
    gChannelStates[0].HoldReload = hold;
    SetLoud({});
    for (int i = 0; i < 3; ++i) DeliverFileBlock();
    SetLoud({0});
    DeliverFileBlock();
    ASSERT_EQ(gChannelStates[0].RecordingOpen, 1);
    SetLoud({});
    int closedAfter = 0;
    for (int i = 1; i <= 8 && gChannelStates[0].RecordingOpen; ++i) {
      DeliverFileBlock();
      closedAfter = i;
    }
    ASSERT_EQ(gChannelStates[0].RecordingOpen, 0);
    // The hit is seen one more block, then ceil(600 / 256) = 3 blocks of hold; the block that
    // finds the hold out is processed before any write and is not in the file.
    EXPECT_EQ(closedAfter, 1 + 3);
    const std::vector<std::string> files = WavFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string data = DataOf(files[0]);
    ASSERT_EQ(data.size() / 2, 4u * kBlockFrames);
    EXPECT_TRUE(data == ExpectedData(3 * kBlockFrames, 4 * kBlockFrames, {0}));
  }
}

// The last block of a file is only partly the file's: the rest is silence (words of 1). A
// recording holds the file's frames up to its last one and nothing behind it, whether it was
// open already or opens in that block.
TEST_F(TriggerTest, FileInputRecordingEndsAtTheFilesLastFrame) {
  const struct {
    const char* Name;
    int FileChannels;
    bool OpenBefore;  // the burst starts a block before the last one
    int PadFrames;
  } cases[] = {
      {"mono, open before the last block", 1, true, 100},
      {"mono, opened by the last block", 1, false, 100},
      {"three channels, open before the last block", 3, true, 37},
      {"three channels, opened by the last block", 3, false, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartCase();
    MakeDevice(c.FileChannels, {0});
    gDeviceStates[0].DeviceType = WAV_FILE;
    gConfig.OutType[0] = PLAYBACK;
    ChannelState& s = gChannelStates[0];
    const int pre = 300;
    s.PreTriggerBytes = pre * 2 * c.FileChannels;
    s.HoldReload = 10 * kBlockFrames;
    SetLoud({});
    for (int i = 0; i < 3; ++i) DeliverFileBlock();
    SetLoud({0});
    if (c.OpenBefore) DeliverFileBlock();
    DeliverFileBlock(c.PadFrames);
    ASSERT_EQ(s.RecordingOpen, 1);
    const uint64_t burstStart = 3 * kBlockFrames;
    const uint64_t fileFrames = delivered_ * kBlockFrames - c.PadFrames;
    EXPECT_EQ(s.StartOffset, burstStart - pre);
    // Monitoring stops at the end of the file.
    s.RecordingOpen = 0;
    CloseWavFile(0, 1);
    const std::vector<std::string> files = WavFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string data = DataOf(files[0]);
    ASSERT_EQ(data.size() / 2, fileFrames - (burstStart - pre)) << "frames from offs to the file's end";
    EXPECT_TRUE(data == ExpectedData(burstStart - pre, fileFrames - (burstStart - pre), {0}));
  }
}

struct BlockerCase {
  const char* name;
  void (*apply)();
};

TEST_F(TriggerTest, StateGatesKeepTheChannelFromOpening) {
  const BlockerCase cases[] = {
      {"triggering disabled", [] { gTriggeringDisabled = 1; }},
      {"file prompt of this channel", [] { gFilePromptOpen = 1; gPromptChannel = 0; }},
      {"disabled while the play button is down", [] { gPlayModeSettings.DisableTrigger = 1; gPlayButtonDown = 1; }},
      {"dXML record awaited", [] {
         static int window;
         gDxml.Flags = 0x81;
         gDxml.WaitingForInput = 1;
         gDxml.RecordWindow = &window;
       }},
      {"disarmed", [] { gChannelStates[0].Armed = 0; }},
      {"wind and rain", [] { gChannelStates[0].WindRainBlock = 1000; }},
  };
  for (const BlockerCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartCase();
    MakeDevice(1, {0});
    WarmUp();
    k.apply();
    SetLoud({0});
    Deliver();
    EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
    EXPECT_TRUE(WavFiles().empty());
    gTriggeringDisabled = 0;
    gFilePromptOpen = 0;
    gPlayModeSettings.DisableTrigger = 0;
    gPlayButtonDown = 0;
    gDxml.Flags = 0;
    gDxml.WaitingForInput = 0;
    gDxml.RecordWindow = nullptr;
  }
  EXPECT_TRUE(WavFiles().empty());

  // A prompt open for another channel does not block this one.
  StartCase();
  MakeDevice(1, {0});
  WarmUp();
  gFilePromptOpen = 1;
  gPromptChannel = 3;
  SetLoud({0});
  Deliver();
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 1);
}

struct DxmlWaitCase {
  const char* name;
  int32_t flags;
  bool recordWindow;  // a record window is open, where the awaited record would be saved
  bool waits;
};

// The wait for a dXML record needs the record window that ends it: without one, every trigger
// goes on as without the wait, and the display keeps running.
TEST_F(TriggerTest, DxmlWaitHoldsTriggersOnlyWhileARecordWindowIsOpen) {
  int window = 0;
  const DxmlWaitCase cases[] = {
      {"wait asked, no record window", 0x81, false, false},
      {"wait asked with its record window", 0x81, true, true},
      {"record window without the wait", 0x01, true, false},
      {"wait without dXML input", 0x80, true, false},
  };
  for (const DxmlWaitCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartCase();
    MakeDevice(1, {0});
    gChannelStates[0].HoldReload = 2 * kBlockFrames;
    gDxml.Flags = k.flags;
    gDxml.RecordWindow = k.recordWindow ? &window : nullptr;
    gDxml.WaitingForInput = 0;
    gDisplayFrozen = 0;
    WarmUp();
    SetLoud({0});
    Deliver();
    EXPECT_EQ(gChannelStates[0].RecordingOpen, 1);
    EXPECT_EQ(gDxml.WaitingForInput, k.waits ? 1 : 0);
    EXPECT_EQ(gDisplayFrozen, k.waits ? 1 : 0);
    // Still loud: the trigger reloads the hold unless it waits.
    Deliver();
    EXPECT_EQ(gChannelStates[0].HoldCountdown, k.waits ? 0 : kBlockFrames);
    SetLoud({});
    for (int i = 0; i < 8 && gChannelStates[0].RecordingOpen; ++i) Deliver();
    ASSERT_EQ(gChannelStates[0].RecordingOpen, 0);
    // The next call opens a second recording unless the first one's record is awaited.
    SetLoud({0});
    Deliver();
    EXPECT_EQ(gChannelStates[0].RecordingOpen, k.waits ? 0 : 1);
    EXPECT_EQ(WavFiles().size(), k.waits ? 1u : 2u);
    gDxml.RecordWindow = nullptr;
    gDxml.WaitingForInput = 0;
  }
}

struct BoardInputCase {
  const char* name;
  int inputs;                 // inputs in the board's task
  std::vector<int> channels;  // channels in list order
  std::vector<int> ai;        // their analog inputs
  int loudSlot;               // frame slot that carries the burst
  int recorder;               // the channel that must record it
};

// An NI-DAQmx board's frames hold the task's inputs in the order of its channel list, not by
// input number: a channel on ai3 reads the slot of its list entry.
TEST_F(TriggerTest, BoardChannelsReadTheirSlotOfTheTaskInListOrder) {
  const BoardInputCase cases[] = {
      {"one channel on ai3", 1, {0}, {3}, 0, 0},
      {"ai0 with ai3, the ai3 channel hears it", 2, {0, 2}, {0, 3}, 1, 2},
      {"ai3 listed before ai0", 2, {1, 5}, {3, 0}, 0, 1},
  };
  for (const BoardInputCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartCase();
    MakeDevice(k.inputs, k.channels);
    gDeviceStates[0].DeviceType = NI_DAQMX;
    for (size_t i = 0; i < k.channels.size(); ++i) gConfig.DeviceChannel[k.channels[i]] = static_cast<uint8_t>(k.ai[i]);
    char message[256];
    ASSERT_EQ(CheckDeviceProcessingValues(0, gConfig, message, sizeof message), 1) << message;
    WarmUp(2 * k.inputs);
    SetLoud({k.loudSlot});
    Deliver();
    for (int c : k.channels) EXPECT_EQ(gChannelStates[c].RecordingOpen, c == k.recorder ? 1 : 0) << "channel " << c + 1;
    SetLoud({});
    Deliver(4);
    const std::vector<std::string> files = WavFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find(gConfig.Name[k.recorder]), std::string::npos) << files[0];
    EXPECT_EQ(DataOf(files[0]), ExpectedData(2 * k.inputs * kBlockFrames, 3 * kBlockFrames, {k.loudSlot}));
  }
}

TEST_F(TriggerTest, AFileThatCannotBeCreatedIsNeverOpen) {
  MakeDevice(1, {0});
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s",
                (FolderText() + "no/such/folder/").c_str());
  gStatusEnabled = 1;
  WarmUp();
  SetLoud({0});
  Deliver();
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
  EXPECT_EQ(gChannelStates[0].HoldCountdown, 0);
  EXPECT_EQ(gConfig.FileNumber[0], 5) << "the track number is taken back";
  EXPECT_EQ(gDiskErrorCount, 10);
  EXPECT_EQ(QueuedBoxes("Unable to create .wav file!"), 1);
  EXPECT_EQ(gTestAlerts, std::vector<std::string>{"HDD"});
  Deliver();  // tried again, no second box
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
  EXPECT_EQ(gDiskErrorCount, 20);
  EXPECT_EQ(QueuedBoxes("Unable to create .wav file!"), 1);
  EXPECT_EQ(gTestSounds, std::vector<int>{});
}

// A channel's recordings folder removed while monitoring, between two recordings: the next
// trigger makes it again and records there, with no box (the disk has room: neither "Disk
// full?" nor "Unable to create"); the status window and the channel's new LOG tell it once,
// and a later recording with the folder in place tells nothing more.
TEST_F(TriggerTest, ARemovedRecordingsFolderIsMadeAgainAndToldOnce) {
#ifndef _WIN32
  GTEST_SKIP() << "the channel's folder is a level of a Windows path";
#endif
  gFileNameSettings.channelname = 0;  // <base>\Bat2\rec006.wav
  MakeDevice(1, {1});
  const std::string folder = FolderText() + "Bat2";
  std::filesystem::create_directories(folder);
  auto record = [&] {
    SetLoud({0});
    Deliver();
    const bool opened = gChannelStates[1].RecordingOpen == 1;
    SetLoud({});
    for (int i = 0; i < 8 && gChannelStates[1].RecordingOpen; ++i) Deliver();
    return opened && gChannelStates[1].RecordingOpen == 0;
  };
  auto count = [](const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  WarmUp();
  ASSERT_TRUE(record());
  ASSERT_EQ(WavFiles().size(), 1u);
  const size_t firstBytes = DataOf(WavFiles()[0]).size();
  ASSERT_GT(firstBytes, 0u);
  std::filesystem::remove_all(folder);

  EXPECT_TRUE(record()) << "recorded in the folder made again";
  const std::vector<std::string> files = WavFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("Bat2"), std::string::npos) << files[0];
  EXPECT_EQ(DataOf(files[0]).size(), firstBytes) << "as long as the recording before the removal";
  EXPECT_EQ(QueuedMessageBoxCount(), 0);
  EXPECT_EQ(gDiskErrorCount, 0);
  EXPECT_EQ(gTestAlerts, std::vector<std::string>{"FOLDER"});
  EXPECT_EQ(count(LogOf(1), "Recordings_folder_made_again"), 1) << LogOf(1);

  ASSERT_TRUE(record());
  EXPECT_EQ(WavFiles().size(), 2u);
  EXPECT_EQ(gTestAlerts, std::vector<std::string>{"FOLDER"});
  EXPECT_EQ(count(LogOf(1), "Recordings_folder_made_again"), 1) << LogOf(1);
}

TEST_F(TriggerTest, AFailedOpenMovesToTheDefaultFolderWithALogNote) {
  MakeDevice(1, {0});
  const std::string good = FolderText();
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", (good + "gone/deeper/").c_str());
  gTestSwitchResult = 1;
  gTestSwitchFolder = good;
  WarmUp();
  SetLoud({0});
  Deliver();
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 1) << "opened again in the default folder";
  EXPECT_EQ(gDiskErrorCount, 1);
  EXPECT_EQ(gStatusEnabled, 1);
  EXPECT_EQ(gTestStatusShown, 1);
  EXPECT_EQ(gTestAlerts, std::vector<std::string>{"HDD"});
  EXPECT_EQ(QueuedMessageBoxCount(), 0);
  EXPECT_NE(LogOf(0).find("Writing data to the external drive has failed! The Base directory has therefore been "
                          "changed to MyDocuments"),
            std::string::npos)
      << LogOf(0);
}

TEST_F(TriggerTest, AShortFirstWriteShowsTheDiskFullBoxOncePerRun) {
  MakeDevice(1, {0});
  gChannelStates[0].PreTriggerBytes = 200;
  WarmUp();
  gRecordingFileSizeLimit = 44 + 100;  // the placeholder header and part of the pre-trigger
  SetLoud({0});
  Deliver();
  EXPECT_EQ(gDiskErrorCount, 1);
  EXPECT_EQ(QueuedBoxes("An error occurred while writing data onto disk. Disk full?"), 1);
  gRecordingFileSizeLimit = 44 + 10;
  for (int i = 0; i < 3; ++i) {
    SetLoud({});
    Deliver(3);
    SetLoud({0});
    Deliver();
  }
  EXPECT_GE(gDiskErrorCount, 2);
  EXPECT_EQ(QueuedBoxes("An error occurred while writing data onto disk. Disk full?"), 1);
}

TEST_F(TriggerTest, ControlOutputFollowsTheTriggerStateAndOverloadSoundPlaysOnce) {
  MakeDevice(1, {0});
  gControlOutputFlags = 2;
  gMonitorSettings.Channel[0].SayOverload = 1;
  WarmUp();
  gTestControlOutputs.clear();
  SetLoud({0});
  Deliver();
  SetLoud({});
  Deliver(2);
  EXPECT_EQ(gTestControlOutputs, (std::vector<int>{1, 1, 0})) << "on, on (hit still seen), off";

  gOverloadSoundPending = 1;
  gTestSounds.clear();
  DecideChannelTrigger(nullptr, 0, 0, 0, std::vector<char>(2048).data());
  EXPECT_EQ(gTestSounds, std::vector<int>{VOICE_SOUND_OVERLOAD * 10 + 1});
  EXPECT_EQ(gOverloadSoundPending, 0);
  gPlatformHooks.PlayVoiceSound = [](int, int) { return 0; };  // not loaded
  gOverloadSoundPending = 1;
  DecideChannelTrigger(nullptr, 0, 0, 0, std::vector<char>(2048).data());
  EXPECT_EQ(gOverloadSoundPending, 1) << "stays pending until a sound starts";
}

TEST_F(TriggerTest, ABlockWithoutStepsStillClosesAnExpiredRecording) {
  MakeDevice(1, {0});
  WarmUp();
  SetLoud({0});
  Deliver();
  ASSERT_EQ(gChannelStates[0].RecordingOpen, 1);
  gChannelStates[0].HoldCountdown = 0;
  gChannelStates[0].ManualTrigger = 1;  // a trigger in a block without steps opens nothing
  DecideChannelTrigger(nullptr, 0, 0, 0, std::vector<char>(2048).data());
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
  EXPECT_EQ(gChannelStates[0].HoldCountdown, 0);
  EXPECT_EQ(WavFiles().size(), 1u);
}

}  // namespace
