/*
 * Checks how channel settings become device records, buffer sizes and per-channel run values.
 * Fixture tests fill the global `gConfig`, mark trigger sources, group the channels into
 * `gDeviceStates` and then derive `gChannelStates`, in that order, because each stage reads what
 * the one before it wrote. Settings can also be written back during a run, so a test that runs the
 * chain twice resets the globals in between. File choice and WAV header reading go through
 * callbacks that the fixture answers from its own fields. The size and file length calculations
 * take plain arguments and are tested without the globals.
 */
#include "ui/device_grouping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/levels.h"
#include "settings/settings_blocks.h"

namespace {

// A plain record: 48 kHz 16-bit sound cards in every slot, FFT 512 with overlap 2.
class GroupingTest : public ::testing::Test {
 protected:
  // The tests share global state, so it is cleared here before the defaults go in. Tests that loop
  // over cases call this again for each case, since a run can change `gConfig` and `gMaxFileSize`
  // themselves.
  void SetUp() override {
    std::memset(&gConfig, 0, sizeof gConfig);
    std::memset(gChannelStates, 0, sizeof gChannelStates);
    std::memset(gDeviceStates, 0, sizeof gDeviceStates);
    std::memset(&gMonitorSettings, 0, sizeof gMonitorSettings);
    gMaxFileSize.minutes = 10.0f;
    for (float& m : gMaxFileSize.channelMinutes) m = 10.0f;
    gEnableDecimation = 0;
    gEnableFileSizeCh = 0;
    gMultichannelFile = 0;
    gUsvMonitoring = 0;
    gTriggerLogicSettings = {};
    gConfig.FftLength = 512;
    gConfig.Overlap = 2;
    gConfig.Enlarge = 1;
    // Filling all slots lets a test activate a channel on any slot without further settings.
    // Format code 1 means 2 bytes per sample on a sound card, and four buffers of 0.1 s give the
    // 0.4 s of run-time buffering that the size tests expect.
    for (int s = 0; s < SLOT_COUNT; ++s) {
      gConfig.SampleRate[s] = 48000;
      gConfig.SampleFormat[s] = 1;
      gConfig.BufferLength[s] = 0.1f;
      gConfig.BufferCount[s] = 4;
    }
    chosenPath = "";
    chooseCalls = 0;
    wavReadable = true;
  }

  // The device type is stored per channel, not per slot, so channels meant to share a device must
  // be given the same slot and type by the caller.
  void Activate(int channel, int slot, uint8_t type, int deviceChannel) {
    gConfig.Active[channel] = 1;
    gConfig.DeviceSlot[channel] = static_cast<uint8_t>(slot);
    gConfig.DeviceType[channel] = type;
    gConfig.DeviceChannel[channel] = static_cast<uint8_t>(deviceChannel);
  }

  // Marking comes first so that an inactive channel serving as trigger source is grouped too. Run
  // values depend on the finished device records, so they are derived only after `DEVICES_READY`;
  // an error code is passed back with the run values left alone.
  int FullSetUp() {
    MarkTriggerSourceChannels();
    int result = SetUpDevices(&services);
    if (result == DEVICES_READY) SetChannelRunValues(true);
    return result;
  }

  // Stands in for the file dialog. An empty `chosenPath` plays the user cancelling and returns 0
  // without touching the buffer; calls are counted either way.
  static int Choose(void* context, char* path, int size) {
    auto* test = static_cast<GroupingTest*>(context);
    ++test->chooseCalls;
    if (test->chosenPath.empty()) return 0;
    snprintf(path, size, "%s", test->chosenPath.c_str());
    return 1;
  }
  // The path is recorded before the readable check, so a failed read still shows which file was
  // asked for. On failure the three outputs stay unwritten and the grouping code has to supply its
  // own format.
  static int Read(void* context, const char* path, int32_t* rate, int32_t* bytes, int32_t* channels) {
    auto* test = static_cast<GroupingTest*>(context);
    test->readPath = path;
    if (!test->wavReadable) return 0;
    *rate = 96000;
    *bytes = 3;
    *channels = 2;
    return 1;
  }

  std::string chosenPath;
  std::string readPath;
  int chooseCalls = 0;
  bool wavReadable = true;
  // The callbacks are static functions, so the fixture travels as the context pointer and is cast
  // back in each of them.
  DeviceGroupingServices services{&Choose, &Read, this};
};

TEST_F(GroupingTest, ChannelsOnOneSlotShareARecordAndOtherSlotsGetTheirOwn) {
  Activate(0, 3, SOUND_CARD, 0);
  Activate(1, 3, SOUND_CARD, 1);
  // Slots 3 and 5 leave gaps on purpose: records are packed as 0 and 1, so a record index differs
  // from its slot number and mixing up the two would show.
  Activate(2, 5, SOUND_CARD, 0);
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  EXPECT_EQ(gDeviceCount, 2);
  EXPECT_EQ(gInputDeviceCount, 2);
  EXPECT_EQ(gDeviceStates[0].ConfigSlot, 3);
  EXPECT_EQ(gDeviceStates[0].AssignedCount, 2);
  EXPECT_EQ(gDeviceStates[0].ChannelList[0], 0);
  EXPECT_EQ(gDeviceStates[0].ChannelList[1], 1);
  EXPECT_EQ(gDeviceStates[0].ChannelCount, 2);
  EXPECT_EQ(gDeviceStates[1].ConfigSlot, 5);
  EXPECT_EQ(gDeviceStates[1].AssignedCount, 1);
  // The device index is kept both in the channel state and in `gConfig.RuntimeDevice`, and the two
  // must agree.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(gChannelStates[c].DeviceIndex, gConfig.RuntimeDevice[c]) << c;
  EXPECT_EQ(gChannelStates[2].DeviceIndex, 1);
}

TEST_F(GroupingTest, ChannelCountFollowsTheDeviceType) {
  // Device channels 0 and 3: a sound card delivers all four, a board only the two asked.
  Activate(0, 0, SOUND_CARD, 0);
  Activate(1, 0, SOUND_CARD, 3);
  Activate(2, 1, NI_DAQMX, 0);
  Activate(3, 1, NI_DAQMX, 3);
  // Type 1 covers the span from the lowest to the highest channel asked: channels 2 and 5 give 5 -
  // 2 + 1 = 4, starting at 2. A sound card counts from 0 instead, so channel 3 alone already means
  // 4.
  Activate(4, 2, 1, 2);
  Activate(5, 2, 1, 5);
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  ASSERT_EQ(gDeviceCount, 3);
  EXPECT_EQ(gDeviceStates[0].ChannelCount, 4);
  EXPECT_EQ(gDeviceStates[1].ChannelCount, 2);
  EXPECT_EQ(gDeviceStates[2].ChannelCount, 4);
  EXPECT_EQ(gDeviceStates[2].FirstDeviceChannel, 2);
}

TEST_F(GroupingTest, OneChannelOfAFourChannelCardSizesForAllFour) {
  Activate(0, 0, SOUND_CARD, 3);
  gConfig.Pretrigger[0] = 0.5f;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  const DeviceState& d = gDeviceStates[0];
  EXPECT_EQ(d.ChannelCount, 4);
  EXPECT_EQ(d.BytesPerSample, 2);
  EXPECT_EQ(d.StepBytes, 512 * 2 * 4 / 2);
  // Pre-trigger bytes cover whole frames of the device, not just the one channel in use: 0.5 s x
  // 48000 = 24000 frames of 2 x 4 bytes, 192000 in all.
  EXPECT_EQ(gChannelStates[0].PreTriggerBytes, 24000 * 2 * 4);
}

TEST_F(GroupingTest, BytesPerSampleBySampleFormatAndType) {
  // The same format code means different widths by type: code 3 is 4 bytes on a sound card but 2
  // on `NI_DAQMX`, where codes 4 and 5 select 3 and 4 bytes.
  struct Case {
    uint8_t type;
    uint8_t format;
    int bytes;
  } cases[] = {
      {SOUND_CARD, 0, 1}, {SOUND_CARD, 1, 2}, {SOUND_CARD, 2, 3}, {SOUND_CARD, 3, 4},
      {NI_DAQMX, 0, 2},   {NI_DAQMX, 3, 2},   {NI_DAQMX, 4, 3},   {NI_DAQMX, 5, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    Activate(0, 0, c.type, 0);
    gConfig.SampleFormat[0] = c.format;
    ASSERT_EQ(FullSetUp(), DEVICES_READY);
    EXPECT_EQ(gDeviceStates[0].BytesPerSample, c.bytes) << int(c.type) << " format " << int(c.format);
  }
}

TEST_F(GroupingTest, DecimationSortsRecordsBySlotAndChannelsFollow) {
  // In channel order the slots come up as 2, 0, 1, 0, so records numbered by slot prove the sort.
  // Channels 0 to 3 must then point at devices 2, 0, 1 and 0; an index taken before the sort would
  // be stale.
  Activate(0, 2, DECIMATED, 0);
  Activate(1, 0, SOUND_CARD, 1);
  Activate(2, 1, SOUND_CARD, 0);
  Activate(3, 0, SOUND_CARD, 0);
  gEnableDecimation = 1;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  ASSERT_EQ(gDeviceCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gDeviceStates[i].ConfigSlot, i);
  for (int c = 0; c < 4; ++c) {
    int device = gChannelStates[c].DeviceIndex;
    EXPECT_EQ(gDeviceStates[device].ConfigSlot, gConfig.DeviceSlot[c]) << c;
    EXPECT_EQ(gConfig.RuntimeDevice[c], device) << c;
  }
  // The decimated record takes the channel count of the device before it.
  EXPECT_EQ(gDeviceStates[1].Decimated, 1);
  EXPECT_EQ(gDeviceStates[2].ChannelCount, gDeviceStates[1].ChannelCount);
  // The `DECIMATED` channel sits on slot 2, yet the flag is expected on record 1, the device ahead
  // of it. Record 0 has no decimated device directly behind it and stays 0.
  EXPECT_EQ(gDeviceStates[0].Decimated, 0);
}

TEST_F(GroupingTest, DecimatedDeviceFirstIsRefused) {
  // A decimated device takes its channel count from the record before it, and on the first slot
  // there is none. The refusal applies here even though `gEnableDecimation` is 0.
  Activate(0, 0, DECIMATED, 0);
  Activate(1, 1, SOUND_CARD, 0);
  EXPECT_EQ(FullSetUp(), DEVICES_DECIMATED_FIRST);
}

TEST_F(GroupingTest, WavFileSourceWithoutFileAsksAndCancelStops) {
  // `SetUp` leaves the source path of slot 4 empty, which is what triggers the question; the
  // cancel then ends the setup with its own result code.
  Activate(0, 4, WAV_FILE, 0);
  EXPECT_EQ(FullSetUp(), DEVICES_FILE_NOT_CHOSEN);
  EXPECT_EQ(chooseCalls, 1);

  SetUp();
  Activate(0, 4, WAV_FILE_FOLDER, 0);
  chosenPath = "C:\\rec\\a.wav";
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  EXPECT_STREQ(gConfig.WavSourcePath[4], "C:\\rec\\a.wav");
  EXPECT_EQ(readPath, "C:\\rec\\a.wav");
  // The header values replace the slot's settings: 96000 Hz instead of the default 48000, and 3
  // bytes and two channels instead of what format code 1 and device channel 0 would give.
  EXPECT_EQ(gConfig.SampleRate[4], 96000);
  EXPECT_EQ(gDeviceStates[0].BytesPerSample, 3);
  EXPECT_EQ(gDeviceStates[0].ChannelCount, 2);
}

TEST_F(GroupingTest, FileSourceFormatByOutputTypeAndUnreadableFile) {
  // Output types 0 and 14 keep the file's rate and 3-byte width, 15 takes the oversample rate, and
  // 16 to 18 bring a fixed rate with 2-byte samples. The last row shows that an unreadable file
  // overrides the output type: 17 would give 2 MHz, but the result is 22050 Hz, 2 bytes and one
  // channel, and setup still succeeds.
  struct Case {
    uint8_t outType;
    int32_t oversample;
    bool readable;
    int32_t rate;
    int bytes;
    int channels;
  } cases[] = {
      {0, 0, true, 96000, 3, 2},     {14, 0, true, 96000, 3, 1},  {15, 384000, true, 384000, 3, 1},
      {16, 0, true, 1000000, 2, 2},  {17, 0, true, 2000000, 2, 1}, {18, 0, true, 500000, 2, 4},
      {17, 0, false, 22050, 2, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    Activate(0, 6, WAV_FILE, 0);
    // With a path already set, the chooser must not be called, which `chooseCalls` confirms below.
    snprintf(gConfig.WavSourcePath[6], PATH_TEXT_SIZE, "x.wav");
    gConfig.OutType[6] = c.outType;
    gConfig.OutOversampleRate[6] = c.oversample;
    wavReadable = c.readable;
    ASSERT_EQ(FullSetUp(), DEVICES_READY);
    EXPECT_EQ(chooseCalls, 0);
    EXPECT_EQ(gConfig.SampleRate[6], c.rate) << int(c.outType);
    EXPECT_EQ(gDeviceStates[0].BytesPerSample, c.bytes) << int(c.outType);
    EXPECT_EQ(gDeviceStates[0].ChannelCount, c.channels) << int(c.outType);
  }
}

TEST_F(GroupingTest, InactiveTriggerSourceChannelIsGroupedAndGetsRunValues) {
  Activate(0, 0, SOUND_CARD, 0);
  // Sources 1 and up name a channel counted from 1, while 0 means the channel's own signal.
  gConfig.TriggerSource[0] = 3;  // channel 3 (index 2)
  gConfig.DeviceSlot[2] = 1;
  gConfig.DeviceType[2] = SOUND_CARD;
  gConfig.TriggerLevel[2] = 7.0f;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  EXPECT_EQ(gChannelStates[2].UsedAsTriggerSource, 1);
  EXPECT_EQ(gDeviceCount, 2);
  EXPECT_EQ(gChannelStates[2].DeviceIndex, 1);
  // Thresholds are held in hundredths, so a level of 7.0 becomes 700. The inactive channel needs
  // this value because channel 0 is triggered by it.
  EXPECT_EQ(gChannelStates[2].TriggerThreshold, 700);
}

// Sizes of the worked examples and of the highest rates and widths.
TEST(DeviceSizes, BlocksAreWholeStepsAndRingsWholeBlocks) {
  // A step is FFT x bytes x channels / overlap, for example 512 x 2 x 1 / 2 = 512. In these rows
  // the buffer is the target rounded up to a power-of-two number of steps: 9600 / 512 = 18.75
  // becomes 32 steps, or 16384 bytes. At 192 kHz the target of 230400 bytes is 75 steps of 3072
  // and becomes 128, or 393216.
  struct Case {
    int32_t rate;
    int fft, overlap, bytes, channels;
    float bufferLength;
    int bufferCount;
    bool playback;
    double leadIn;
    int64_t step, buffer, ring;
    float runtime;
  } cases[] = {
      // 0.1 s at 48 kHz, 16 bits, FFT 512, overlap 2: target 9600 bytes.
      {48000, 512, 2, 2, 1, 0.1f, 4, false, 0.0, 512, 16384, 81920, 0.4f},
      // raw ring 32768 bytes, an exact multiple of the 2048-byte block: one block more.
      {32768, 512, 1, 2, 1, 0.03125f, 2, false, 0.375, 1024, 2048, 34816, 0.0625f},
      // 24-bit, four channels at 192 kHz.
      {192000, 1024, 4, 3, 4, 0.1f, 4, false, 2.0, 3072, 393216, 6684672, 0.4f},
      // 8-bit mono at 22.05 kHz.
      {22050, 256, 1, 1, 1, 0.2f, 4, false, 0.0, 256, 8192, 40960, 0.8f},
      // Loop-back buffers hold at least half a second.
      {44100, 1024, 1, 2, 2, 0.05f, 2, true, 0.0, 4096, 16384, 180224, 0.5f},
  };
  for (const Case& c : cases) {
    DeviceSizes s = ComputeDeviceSizes(c.rate, c.fft, c.overlap, c.bytes, c.channels, c.bufferLength,
                                       c.bufferCount, c.playback, c.leadIn);
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(s.StepBytes, c.step);
    EXPECT_EQ(s.BufferBytes, c.buffer);
    // The raw ring holds twice the run-time buffering plus the lead-in, then goes up to the next
    // whole block. First row: 2 x 0.4 s x 96000 bytes/s = 76800, which is 4.7 blocks, so 5 x 16384
    // = 81920. An exact multiple also gains a block, so 16 blocks become 17.
    EXPECT_EQ(s.RingBytes, c.ring);
    // Normally buffer length times count, as in 0.1 x 4 = 0.4. The playback row would give 0.05 x
    // 2 = 0.1 and is raised to 0.5, which also enlarges its ring to 11 blocks.
    EXPECT_FLOAT_EQ(s.RuntimeBufferSeconds, c.runtime);
    EXPECT_EQ(s.BufferBytes % s.StepBytes, 0);
    EXPECT_EQ(s.RingBytes % s.BufferBytes, 0);
  }
}

TEST(DeviceSizes, HighestRatesCountIn64Bits) {
  // 2 MHz, eight 32-bit channels, 32 one-second buffers and a minute of pre-trigger: about
  // 7.9 GB, past any 32-bit byte count.
  DeviceSizes s = ComputeDeviceSizes(2000000, 4096, 1, 4, 8, 1.0f, 32, false, 60.0);
  EXPECT_GT(s.RingBytes, int64_t{4000000000});
  EXPECT_EQ(s.RingBytes % s.BufferBytes, 0);
  // Rounding to steps may lengthen a buffer but never shorten it below the requested second, which
  // is 64,000,000 bytes here.
  EXPECT_GE(s.BufferBytes, int64_t{2000000} * 4 * 8);
}

TEST_F(GroupingTest, RingBeyondTwoGigabytesIsRefused) {
  // Four 32-bit channels at 2 MHz with 64 s of buffers and a minute of pre-trigger: 3.97 GB.
  for (int c = 0; c < 4; ++c) Activate(c, 0, NI_DAQMX, c);
  // The rate and format are set after activation, but before `FullSetUp`, which is when they are
  // read. Format code 5 on this type gives 4 bytes, so the device delivers 32,000,000 bytes per
  // second, and 2 x 32 s + 60 s = 124 s of that must fit in the ring.
  gConfig.SampleRate[0] = 2000000;
  gConfig.SampleFormat[0] = 5;
  gConfig.BufferLength[0] = 1.0f;
  gConfig.BufferCount[0] = 32;
  gConfig.Pretrigger[0] = 60.0f;
  EXPECT_EQ(FullSetUp(), DEVICES_RING_TOO_LARGE);
}

TEST_F(GroupingTest, LeadInCountsMonitorDelays) {
  Activate(0, 0, SOUND_CARD, 0);
  Activate(1, 0, SOUND_CARD, 1);
  gConfig.Pretrigger[0] = 0.5f;
  gConfig.Pretrigger[2] = 9.0f;  // inactive: not counted
  gMonitorSettings.Channel[1].Mode = 1;
  gMonitorSettings.Channel[1].Delay = 1.5f;
  gMonitorSettings.Channel[0].Delay = 7.0f;  // monitor off: not counted
  // The lead-in is the longest single wait, not a sum: the larger of 0.5 s pre-trigger and 1.5 s
  // monitor delay.
  EXPECT_DOUBLE_EQ(FindLongestLeadIn(), 1.5);
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  // 48 kHz x (2 x 0.4 s + 1.5 s) x 2 bytes x 2 channels = 441600, then whole 32768-byte blocks.
  EXPECT_EQ(gDeviceStates[0].BufferBytes, 32768);
  // 441600 / 32768 = 13.5, so 14 blocks.
  EXPECT_EQ(gDeviceStates[0].RingBytes, 14 * 32768);
  EXPECT_FLOAT_EQ(gConfig.RuntimeBufferValue[0], 0.4f);
  // One step advances FFT / overlap = 256 samples, which last 5.33 ms at 48 kHz.
  EXPECT_FLOAT_EQ(gDeviceStates[0].AvailableTimeMs, 1000.0f / 48000 * 256);
  EXPECT_FLOAT_EQ(gDeviceStates[0].StepTimeMs, 8 * 1000.0f / 48000 * 256);
}

TEST(MaxFileLength, StaysBelowTwoGigabytesOfData) {
  // `samples` counts the samples of all channels in a multichannel file, and of one channel
  // otherwise. The limit is 2147483647 data bytes, cut down to whole minutes: at 3 bytes that is
  // 715827882 samples, or 248.5 minutes of 2880000, giving 248 x 2880000 = 714240000. When not
  // even one minute fits, the limit is rounded down to whole frames instead: 536870911 becomes
  // 536870904 for eight channels, and the minutes setting stays as it was.
  struct Case {
    int32_t rate;
    float minutes;
    int bytes, channels;
    bool multichannel;
    int32_t samples;
    float writtenMinutes;
    bool cut;
  } cases[] = {
      // 24-bit sound card, 300 minutes asked: cut to 248.
      {48000, 300, 3, 1, false, 714240000, 248, true},
      {44100, 10, 2, 1, false, 26460000, 10, false},
      // 16-bit board samples are 2 bytes whatever the format code: 372 minutes, not 745.
      {48000, 1000, 2, 1, false, 1071360000, 372, true},
      // Multichannel file of four channels: minutes divided by the channel count.
      {48000, 300, 2, 4, true, 1071360000, 93, true},
      {48000, 10, 2, 4, true, 48000 * 600 * 4, 10, false},
      // 8-bit: a byte per sample.
      {22050, 2000, 1, 1, false, 22050 * 1623 * 60, 1623, true},
      // Highest rates: not even a minute fits, so the limit itself is the length.
      {2000000, 10, 4, 8, true, 536870904, 10, false},
      {1000000, 60, 4, 1, false, 480000000, 8, true},
      // Negative minutes in a file give the longest allowed file.
      {48000, -5, 2, 1, false, 1073741823, -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.minutes << " min " << c.bytes << " bytes");
    MaxFileLength length = ComputeMaxFileLength(c.rate, c.minutes, c.bytes, c.channels, c.multichannel);
    EXPECT_EQ(length.Samples, c.samples);
    EXPECT_FLOAT_EQ(length.Minutes, c.writtenMinutes);
    EXPECT_EQ(length.Cut, c.cut);
  }
}

TEST(MaxFileLength, EveryFormatKeepsAValidWavFile) {
  const int32_t rates[] = {8000, 44100, 192000, 500000, 1000000, 2000000};
  const float minutes[] = {0.5f, 1, 10, 300, 100000};
  for (int32_t rate : rates)
    for (float m : minutes)
      for (int bytes = 1; bytes <= 4; ++bytes)
        for (int channels = 1; channels <= 8; ++channels)
          for (bool multichannel : {false, true}) {
            MaxFileLength length = ComputeMaxFileLength(rate, m, bytes, channels, multichannel);
            // Widening before the multiplication matters: a length that broke the limit would
            // otherwise overflow 32 bits and could slip through the check.
            int64_t dataBytes = static_cast<int64_t>(length.Samples) * bytes;
            ASSERT_GT(length.Samples, 0);
            // The 44-byte header and every chunk behind the data still fit the RIFF size.
            ASSERT_LE(dataBytes, int64_t{2147483647}) << rate << " " << m << " " << bytes;
            if (multichannel) {
              // A file must end on a whole frame, or its last samples would lack some channels.
              ASSERT_EQ(length.Samples % channels, 0) << rate << " " << m;
            }
          }
}

TEST_F(GroupingTest, MaxFileMinutesAreWrittenBackToTheirSetting) {
  Activate(0, 0, SOUND_CARD, 0);
  Activate(1, 1, SOUND_CARD, 0);
  gConfig.SampleFormat[0] = 2;
  gMaxFileSize.minutes = 300;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  EXPECT_EQ(gChannelStates[0].MaxFileSamples, 714240000);
  // Both channels share the common setting, so the cut needed by 24-bit channel 0 is what remains,
  // although 300 minutes of 16-bit samples on channel 1 would fit.
  EXPECT_FLOAT_EQ(gMaxFileSize.minutes, 248);

  // Per-channel sizes: only the channel's own value changes; 0 means ten minutes.
  SetUp();
  Activate(0, 0, SOUND_CARD, 0);
  Activate(1, 0, SOUND_CARD, 1);
  gConfig.SampleFormat[0] = 2;
  gEnableFileSizeCh = 1;
  gMaxFileSize.channelMinutes[0] = 300;
  gMaxFileSize.channelMinutes[1] = 0;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  EXPECT_FLOAT_EQ(gMaxFileSize.channelMinutes[0], 248);
  EXPECT_FLOAT_EQ(gMaxFileSize.minutes, 10);
  // The channel with 0 minutes gets 10 x 60 s = 600 s at 48 kHz.
  EXPECT_EQ(gChannelStates[1].MaxFileSamples, 48000 * 600);
}

TEST_F(GroupingTest, CommonMaxFileMinutesOfZeroMeanTen) {
  Activate(0, 0, SOUND_CARD, 0);
  gMaxFileSize.minutes = 0;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  EXPECT_EQ(gChannelStates[0].MaxFileSamples, 48000 * 600);
}

TEST_F(GroupingTest, TriggerBandRowsAreClampedAndOrdered) {
  // A row is frequency x FFT x enlarge / rate with the fraction dropped at the end: 1000 Hz with
  // enlarge 2 gives 21.33, so 21 and not 2 x 10. Clamping comes before ordering: in the last case
  // the low edge stops at 256 and the high edge at 254, and the swap then yields 254 to 256.
  struct Case {
    float low, high;
    int enlarge;
    int32_t lower, upper;
  } cases[] = {
      {1000, 5000, 1, 10, 53},        // 1000 x 512 / 48000 = 10.67
      {1000, 30000, 1, 10, 254},      // above half the rate: N / 2 - 2
      {1000, 30000, 2, 21, 508},      // rows repeat with Enlarge
      {8000, 2000, 1, 21, 85},        // swapped
      {-500, 90000, 1, 0, 254},
      {40000, 60000, 1, 254, 256},    // both past the top: the lower edge may reach N / 2
  };
  for (const Case& c : cases) {
    SetUp();
    Activate(0, 0, SOUND_CARD, 0);
    gConfig.Enlarge = static_cast<int16_t>(c.enlarge);
    gConfig.TriggerFreqLow[0] = c.low;
    gConfig.TriggerFreqHigh[0] = c.high;
    ASSERT_EQ(FullSetUp(), DEVICES_READY);
    EXPECT_EQ(gChannelStates[0].LowerBin, c.lower) << c.low << ".." << c.high;
    EXPECT_EQ(gChannelStates[0].UpperBin, c.upper) << c.low << ".." << c.high;
  }
}

TEST_F(GroupingTest, ThresholdsAndLengthsInSamplesAndSteps) {
  Activate(0, 0, SOUND_CARD, 0);
  gConfig.TriggerLevel[0] = 5.0f;
  gConfig.HoldTime[0] = 0.05f;       // 2400 samples, below one 0.1 s buffer
  gConfig.MinDuration[0] = 0.25f;
  gConfig.Pretrigger[0] = 1.0f;
  gConfig.MinSyllable[0] = 0.0125f;
  gConfig.WtMinDur[0] = 0.001f;      // 0 steps: at least 3
  gConfig.WtMaxDur[0] = 0.1f;        // 48000 x 0.1 x 2 / 512 = 18.75 steps
  gConfig.WtHoldTime[0] = 0.0f;      // at least 2
  gConfig.WtMinDurTotal[0] = 0.001f; // no minimum
  gConfig.HiLowRatioFc[0] = 20000;
  gConfig.RwLevel[0] = 1.5f;
  gConfig.RwTimeConstant[0] = 2.0f;
  gMonitorSettings.Channel[0].CenterFrequency = 4000;
  gMonitorSettings.Channel[0].Bandwidth = 2;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  const ChannelState& s = gChannelStates[0];
  EXPECT_EQ(s.TriggerThreshold, 500);
  // The hold may not be shorter than one configured buffer, 0.1 s x 48000 = 4800 samples, so the
  // 2400 asked for are raised.
  EXPECT_EQ(s.HoldReload, 4800);
  // The sum uses the hold time as set, 0.05 s, not the raised 4800 samples: 1.3 s gives 62400. The
  // expression mixes float and double like the settings do, so that truncation lands on the same
  // integer.
  EXPECT_EQ(s.MinFileSamples, static_cast<int32_t>((0.05f + 0.25 + 1.0) * 48000));
  EXPECT_EQ(s.MinSyllableSamples, 600);
  EXPECT_EQ(s.PreTriggerBytes, 96000);
  EXPECT_EQ(s.WtMinDurSteps, 3);
  EXPECT_EQ(s.WtMaxDurSteps, 18);
  EXPECT_EQ(s.WtHoldSteps, 2);
  EXPECT_EQ(s.WtMinDurTotalSteps, 0);
  EXPECT_EQ(s.CallMinSteps, 10000000);
  // 20000 x 512 / 48000 = 213.3, the same row scale as the trigger band.
  EXPECT_EQ(s.RatioCornerBin, 213);
  EXPECT_EQ(s.WindThreshold, 150);
  // This is the step time divided by the time constant: 256 samples at 48 kHz are 5.33 ms, over 2
  // s about 0.0027.
  EXPECT_DOUBLE_EQ(s.WindCoefficient, 512.0 / (48000.0 * 2.0 * 2.0));
  EXPECT_EQ(s.MonitorCentreRow, 42);
  EXPECT_EQ(s.MonitorBandRows, 21);

  // Ten times finer thresholds with the frequency range on a float FFT, full scale at 10.
  gConfig.FreqRange[0] = 1;
  gConfig.FloatFft = 1;
  // Run values can be derived again from changed settings without grouping the devices anew. The
  // level 5.0 now counts in thousandths, and 12.0 below is limited to 10.0 before scaling.
  SetChannelRunValues(false);
  EXPECT_EQ(gChannelStates[0].TriggerThreshold, 5000);
  gConfig.TriggerLevel[0] = 12.0f;
  SetChannelRunValues(false);
  EXPECT_EQ(gChannelStates[0].TriggerThreshold, 10000);
}

TEST_F(GroupingTest, OnlyOwnAndChannelTriggersGetMinimumsAndPermanentOnesNoPreTrigger) {
  // Sources 0 and 8, the channel itself or another channel, keep the minimum lengths, while 9 and
  // above drop them. Sources 24 and 25 also lose the pre-trigger; elsewhere it is 0.5 s x 48000 x
  // 2 bytes = 48000.
  struct Case {
    uint8_t source;
    bool minimums;
    bool preTrigger;
  } cases[] = {{0, true, true},   {8, true, true},   {9, false, true},
               {23, false, true}, {24, false, false}, {25, false, false}, {26, false, true}};
  for (const Case& c : cases) {
    SetUp();
    Activate(0, 0, SOUND_CARD, 0);
    gConfig.TriggerSource[0] = c.source;
    gConfig.Pretrigger[0] = 0.5f;
    gConfig.MinDuration[0] = 0.1f;
    gConfig.MinSyllable[0] = 0.1f;
    ASSERT_EQ(FullSetUp(), DEVICES_READY);
    EXPECT_EQ(gChannelStates[0].MinFileSamples != 0, c.minimums) << int(c.source);
    EXPECT_EQ(gChannelStates[0].MinSyllableSamples != 0, c.minimums) << int(c.source);
    EXPECT_EQ(gChannelStates[0].PreTriggerBytes, c.preTrigger ? 48000 : 0) << int(c.source);
  }
}

TEST_F(GroupingTest, ReLayoutKeepsTheRunningRecordingState) {
  Activate(0, 0, SOUND_CARD, 0);
  gConfig.MeterMode = 1;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  EXPECT_DOUBLE_EQ(gEnvelopeSmoothing, 10.0 / 48000);
  ChannelState& s = gChannelStates[0];
  // These values imitate a recording in progress. The reference stays valid throughout because the
  // states live in a global array.
  s.HoldCountdown = 1234;
  s.RecordingOpen = 1;
  s.LevelEnvelope = 0.5;
  s.LabelCount = 3;
  s.ManualTrigger = 1;
  gEnvelopeSmoothing = 0.25;
  SetChannelRunValues(false);
  EXPECT_EQ(s.HoldCountdown, 1234);
  EXPECT_EQ(s.RecordingOpen, 1);
  EXPECT_EQ(s.LevelEnvelope, 0.5);
  EXPECT_EQ(s.LabelCount, 3);
  // A manual trigger is dropped even when the rest of the running state is kept.
  EXPECT_EQ(s.ManualTrigger, 0);
  EXPECT_DOUBLE_EQ(gEnvelopeSmoothing, 0.25);
  // Passing true starts afresh and clears the state that the call with false had to preserve.
  SetChannelRunValues(true);
  EXPECT_EQ(s.HoldCountdown, 0);
  EXPECT_EQ(s.RecordingOpen, 0);
  EXPECT_EQ(s.LabelCount, 0);
}

TEST_F(GroupingTest, WhistleTrackingSwitchesOffWithTheBatFilterAndInUsvMode) {
  Activate(0, 0, SOUND_CARD, 0);
  Activate(1, 0, SOUND_CARD, 1);
  gConfig.WhistleTracking[0] = 1;
  gConfig.WtBcf[0] = 1;
  gConfig.WhistleTracking[1] = 1;
  ASSERT_EQ(FullSetUp(), DEVICES_READY);
  // The switch is turned off in `gConfig` itself, so later readers of the settings see it off.
  // Channel 1 has no bat filter set and keeps its tracking.
  EXPECT_EQ(gConfig.WhistleTracking[0], 0);
  EXPECT_EQ(gConfig.WhistleTracking[1], 1);

  gUsvMonitoring = 1;
  gConfig.WtBcf[1] = 1;
  gConfig.HiLowRatioEnable[1] = 1;
  gConfig.WtSlope[1] = 1;
  SetChannelRunValues(false);
  EXPECT_EQ(gConfig.WhistleTracking[1], 0);
  // In this mode the filter, the ratio and the slope are switched off as well, not just the
  // tracking that depends on them.
  EXPECT_EQ(gConfig.WtBcf[1], 0);
  EXPECT_EQ(gConfig.HiLowRatioEnable[1], 0);
  EXPECT_EQ(gConfig.WtSlope[1], 0);
}

TEST_F(GroupingTest, NoteChannels) {
  Activate(0, 0, SOUND_CARD, 0);
  Activate(1, 0, SOUND_CARD, 1);
  // `Notes` counts channels from 1 with 0 for off, so 1 selects index 0 and the notes then go to
  // the other active channel, index 1.
  gConfig.Notes = 1;
  SetChannelRunValues(false);
  EXPECT_EQ(gNoteChannel, 0);
  EXPECT_EQ(gNoteTargetChannel, 1);
  EXPECT_EQ(gNoteNumber, 1);
  gConfig.Notes = 0;
  SetChannelRunValues(false);
  EXPECT_EQ(gNoteChannel, NO_NOTE_CHANNEL);
  EXPECT_EQ(gNoteTargetChannel, 0);
}

TEST_F(GroupingTest, TimeProgramBitsFromTriggersAndGates) {
  Activate(0, 0, SOUND_CARD, 0);
  // Sources 27 to 34 map to bits 0 to 7. Source 27 sets 0x01 and the gate value 34 sets 0x80,
  // together 0x81; 30 would add 0x08 if its channel were active, and 26 lies below the range.
  gConfig.TriggerSource[0] = 27;  // time program 1
  gConfig.TriggerSource[1] = 30;  // inactive channel: not counted
  gTriggerLogicSettings.triggerand = 34;
  gTriggerLogicSettings.triggerand2 = 26;  // interval timer, not a time program
  SetTimeProgramBits();
  EXPECT_EQ(gTimeProgramBits, 0x81u);
}

}  // namespace
