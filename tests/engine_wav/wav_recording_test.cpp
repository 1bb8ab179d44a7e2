/*
 * Records from a synthetic device ring into real WAV files and checks their bytes, headers, names
 * and trailing chunks, together with the channel state left behind. A typical test sets up device
 * 0, delivers blocks, opens a recording with its pre-trigger, runs further blocks and closes it.
 * The finished file is then read back: ExpectValidRecording takes the first frame number out of
 * the "TIME" chunk and recomputes the data that must follow from it. Device, channel and
 * configuration state is global, so tests that loop over cases set up the device anew for each
 * one, and mostly clear the folder and the channel states as well.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/wav_reading.h"
#include "wav_fixture.h"

namespace {

// What an outside reader makes of the file: "channels rate samples-per-channel", or "" when
// no reader is installed (Windows builds never run one).
std::string OutsideReaderView(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return "";
#else
  // The shell returns non-zero when soxi is not on the path; the empty result then makes callers
  // skip the comparison instead of failing.
  if (std::system("command -v soxi >/dev/null 2>&1") != 0) return "";
  // The three calls fix the order of the result: channels, rate, samples per channel. The && ends
  // the chain at the first call that fails, so a file soxi rejects gives a text that differs from
  // the expected one.
  std::string command = "soxi -c '" + path + "' && soxi -r '" + path + "' && soxi -s '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char line[256];
  // Each output line loses its line end and is joined to the others by one blank, so three lines
  // "1", "48000", "550" become "1 48000 550".
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out += (out.empty() ? "" : " ") + text;
  }
  pclose(pipe);
  return out;
#endif
}

// The checks every finished recording must pass: RIFF size, header fields, "TIME" behind the
// data, and the data equal to the device frames from "offs" on.
void ExpectValidRecording(const std::string& path, int fileChannels, int b, int32_t rate,
                          const std::vector<int>& deviceChannels, const WavRecordingTest& test,
                          uint64_t* offsOut = nullptr, uint32_t* framesOut = nullptr) {
  // A failed ASSERT below leaves only this function, not the calling test; the trace names the
  // file in question.
  SCOPED_TRACE(path);
  const WavFile wav = ParseWav(WavRecordingTest::Read(path));
  // 44 bytes are the RIFF head (12), the "fmt " chunk (8 + 16) and the head of the data chunk (8).
  // The reads at fixed offsets below need at least these.
  ASSERT_GE(wav.Bytes.size(), 44u);
  EXPECT_EQ(wav.Bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own eight bytes, the id and the size field.
  EXPECT_EQ(wav.Le32(4), wav.Bytes.size() - 8);
  EXPECT_EQ(wav.Bytes.substr(8, 4), "WAVE");
  ASSERT_GE(wav.Chunks.size(), 3u);
  EXPECT_EQ(wav.Chunks[0].Id, "fmt ");
  EXPECT_EQ(wav.Chunks[0].Size, 16u);
  struct Field {
    size_t Offset;
    uint32_t Value;
    int Bytes;
  };
  // Bytes of one file frame: two 24-bit channels give 3 * 2 = 6, and the bits field then holds 8 *
  // 3 = 24.
  const uint32_t align = static_cast<uint32_t>(b * fileChannels);
  // Offsets count from the start of the file: format code 1 (PCM), channels, rate, bytes per
  // second, bytes per frame, bits per sample.
  for (const Field& f : std::vector<Field>{{20, 1, 2},
                                           {22, static_cast<uint32_t>(fileChannels), 2},
                                           {24, static_cast<uint32_t>(rate), 4},
                                           {28, static_cast<uint32_t>(rate) * align, 4},
                                           {32, align, 2},
                                           {34, static_cast<uint32_t>(8 * b), 2}})
    EXPECT_EQ(f.Bytes == 2 ? wav.Le16(f.Offset) : wav.Le32(f.Offset), f.Value) << "header offset " << f.Offset;
  const Chunk& data = wav.Chunks[1];
  ASSERT_EQ(data.Id, "data");
  EXPECT_EQ(data.Offset, 44u);
  // A rest here would mean that the data ends inside a frame, which would shift the channels for
  // anything appended later.
  EXPECT_EQ(data.Size % align, 0u);
  const Chunk& time = wav.Chunks[2];
  ASSERT_EQ(time.Id, "TIME");
  // Chunk offsets point to the payload, so the 8 bytes of the "TIME" head come on top. ParseWav
  // skips no pad bytes either, so it finds this chunk only when it follows the data directly.
  EXPECT_EQ(time.Offset, 44u + data.Size + 8) << "no pad byte behind the data";
  EXPECT_EQ(time.Size, 84u);
  // The first frame number is a 64-bit value stored low word first; the frame count follows it at
  // payload byte 80.
  const uint64_t offs = wav.Le32(time.Offset + 72) | static_cast<uint64_t>(wav.Le32(time.Offset + 76)) << 32;
  const uint32_t frames = wav.Le32(time.Offset + 80);
  EXPECT_EQ(frames, data.Size / align);
  // The expected bytes are computed from the frame number in the file, not from the ring. Data and
  // "offs" must therefore agree: a start that is one frame off gives other bytes.
  EXPECT_EQ(wav.Bytes.substr(44, data.Size), test.ExpectedData(offs, frames, deviceChannels));
  // Written only once the fatal checks above have passed; otherwise the caller keeps its initial
  // values.
  if (offsOut) *offsOut = offs;
  if (framesOut) *framesOut = frames;

  int32_t readRate = 0, readBytes = 0, readChannels = 0;
  int64_t readData = -1;
  // The program's own reader must come to the same format and data size as the direct look at the
  // bytes.
  EXPECT_EQ(ReadWavFormatInfo(path.c_str(), &readRate, &readBytes, &readChannels, &readData), 1);
  EXPECT_EQ(readRate, rate);
  EXPECT_EQ(readBytes, b);
  EXPECT_EQ(readChannels, fileChannels);
  EXPECT_EQ(readData, static_cast<int64_t>(data.Size));

  const std::string view = OutsideReaderView(path);
  // An empty view means that there was no outside reader to ask, which is no failure.
  if (!view.empty()) {
    EXPECT_EQ(view, std::to_string(fileChannels) + " " + std::to_string(rate) + " " + std::to_string(frames));
  }
}

// One arrangement of device and file channels. Channels and DeviceChannels run in parallel and
// must have the same length, as SetUpDevice reads both by one index.
struct LayoutCase {
  const char* Name;
  int ChannelCount;
  int BytesPerSample;
  int BlockFrames;
  int Multichannel;
  std::vector<int> Channels;        // assigned channels in list order
  std::vector<int> DeviceChannels;  // their device channels
  int FileChannels;
  // For a board these are positions in the task's list, not input numbers: ai3 listed before ai0
  // sits at position 0 of the ring frame, so its file expects 0.
  std::vector<int> FileDeviceChannels;  // device channels in a file frame, in order
  uint8_t DeviceType = SOUND_CARD;       // an NI-DAQmx board's frame holds its task's inputs in list order
  int Recorded = 0;                      // list position of the recorded channel
};

TEST_F(WavRecordingTest, PreTriggerBlocksAndCloseGiveTheDeviceFramesFromOffs) {
  const std::vector<LayoutCase> cases = {
      {"one channel of a stereo device", 2, 2, 100, 0, {0, 1}, {0, 1}, 1, {0}},
      {"second channel, device channels swapped", 2, 2, 100, 0, {0, 1}, {1, 0}, 1, {1}},
      {"multichannel file of a whole stereo device", 2, 2, 100, 1, {0, 1}, {0, 1}, 2, {0, 1}},
      {"two of four 24-bit channels in one file", 4, 3, 64, 1, {0, 1}, {3, 1}, 2, {3, 1}},
      {"8-bit mono, odd block", 1, 1, 101, 0, {0}, {0}, 1, {0}},
      {"32-bit mono", 1, 4, 50, 0, {0}, {0}, 1, {0}},
      // One sample or a few out of every frame, at each sample width.
      {"third channel of three 8-bit ones", 3, 1, 101, 0, {0, 1, 2}, {0, 1, 2}, 1, {2}, SOUND_CARD, 2},
      {"two of three 8-bit channels in one file", 3, 1, 101, 1, {0, 1}, {2, 0}, 2, {2, 0}},
      {"second channel of a 24-bit stereo device", 2, 3, 64, 0, {0, 1}, {0, 1}, 1, {1}, SOUND_CARD, 1},
      {"first channel of a 32-bit stereo device", 2, 4, 50, 0, {0, 1}, {1, 0}, 1, {1}},
      {"three of five 32-bit channels in one file", 5, 4, 50, 1, {0, 1, 2}, {4, 0, 2}, 3, {4, 0, 2}},
      {"board channel on ai3 alone", 1, 2, 100, 0, {2}, {3}, 1, {0}, NI_DAQMX},
      {"board ai0 with ai3, the ai3 channel", 2, 2, 100, 0, {1, 4}, {0, 3}, 1, {1}, NI_DAQMX, 1},
      {"board ai3 listed before ai0", 2, 2, 100, 0, {4, 1}, {3, 0}, 1, {0}, NI_DAQMX},
      {"board ai3 listed before ai0, multichannel file", 2, 2, 100, 1, {0, 1}, {3, 0}, 2, {0, 1}, NI_DAQMX},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty folder per case lets the test demand exactly one file at the end.
    std::filesystem::remove_all(FolderText());
    std::filesystem::create_directories(FolderText());
    gMultichannelFile = c.Multichannel;
    // Has to come before SetUpDevice, which enters the device index into the states of the listed
    // channels.
    for (auto& s : gChannelStates) s = ChannelState{};
    SetUpDevice(c.ChannelCount, c.BytesPerSample, c.BlockFrames, 6, c.Channels, c.DeviceChannels, 44100);
    // SetUpDevice clears the whole device state, so the type can only be set after it.
    gDeviceStates[kDevice].DeviceType = c.DeviceType;
    const int channel = c.Channels[c.Recorded];
    for (int i = 0; i < 4; ++i) DeliverBlock();
    // Pre-trigger of 1.5 blocks: it reaches back across the ring's start on the 7th block.
    ASSERT_EQ(OpenWithPreTrigger(channel, c.BlockFrames * 3 / 2), 1);
    // These are blocks 5, 6 and 7. The ring holds 6, so the last one lands at its start and
    // overwrites block 1.
    RunBlocks(channel, 3);
    gChannelStates[channel].RecordingOpen = 0;
    CloseWavFile(channel, 1);
    EXPECT_EQ(gChannelStates[channel].FileHandle, nullptr);
    const auto files = WavFiles();
    ASSERT_EQ(files.size(), 1u);
    uint64_t offs = 0;
    uint32_t frames = 0;
    ExpectValidRecording(files[0], c.FileChannels, c.BytesPerSample, 44100, c.FileDeviceChannels, *this, &offs,
                         &frames);
    // The trigger block was the 4th: its first frame is 3 blocks in, the pre-trigger before it.
    const uint64_t blockStart = 3ull * c.BlockFrames;
    // With blocks of 100 frames the trigger block starts at 300 and the pre-trigger is 150, so the
    // file starts at 150. With 101 the pre-trigger rounds down to 151 and the start is 303 - 151 =
    // 152.
    EXPECT_EQ(offs, blockStart - c.BlockFrames * 3 / 2);
    // Pre-trigger, trigger block and three further blocks: 150 + 400 = 550 frames for blocks of
    // 100.
    EXPECT_EQ(frames, static_cast<uint32_t>(c.BlockFrames * 3 / 2 + 4 * c.BlockFrames));
    // The state keeps the size of the whole file, header and trailing chunks included, not just
    // that of the data.
    EXPECT_EQ(gChannelStates[channel].ClosedFileBytes, static_cast<int32_t>(ReadFile(files[0]).size()));
    EXPECT_EQ(std::string(gLastClosedFile), files[0]);
  }
}

// The block at hand lies at the ring's start, so the whole pre-trigger has to come from the ring's
// far end: frames 150 to 399 in its last 250 places, then the block itself from 400 on.
TEST_F(WavRecordingTest, PreTriggerWrapsAcrossTheRingStart) {
  SetUpDevice(2, 2, 100, 4, {0}, {1});
  for (int i = 0; i < 5; ++i) DeliverBlock();  // the 5th block sits at the ring's start
  // Guards the setup: with another ring size the test would still pass but would no longer cover
  // the wrap.
  ASSERT_EQ(gDeviceStates[kDevice].BlockData, gDeviceStates[kDevice].RingStart);
  ASSERT_EQ(OpenWithPreTrigger(0, 250), 1);
  RunBlocks(0, 1);
  CloseWavFile(0, 1);
  uint64_t offs = 0;
  ExpectValidRecording(WavFiles().at(0), 1, 2, 48000, {1}, *this, &offs);
  EXPECT_EQ(offs, 400u - 250u);
}

// One trigger position soon after the start of a device with blocks of 100 frames, and the file
// expected from it.
struct EarlyTriggerCase {
  const char* Name;
  int BlocksBefore;      // blocks the device delivered before the trigger block
  int PreTriggerFrames;
  uint64_t Offs;         // first device frame of the file
  uint32_t Frames;       // frames in the file after one more block
};

// A trigger soon after the start: the pre-trigger takes only frames the device delivered,
// never the ring bytes before its first frame, and "offs" counts exactly from frame 0.
TEST_F(WavRecordingTest, PreTriggerReachesNoFurtherBackThanTheDevicesFirstFrame) {
  const EarlyTriggerCase cases[] = {
      {"trigger in the first block", 0, 60, 0, 200},
      {"pre-trigger shorter than what came before", 1, 60, 40, 260},
      {"pre-trigger as long as what came before", 1, 100, 0, 300},
      {"pre-trigger longer than what came before", 1, 250, 0, 300},
      {"pre-trigger longer, two blocks before", 2, 250, 0, 400},
  };
  for (const EarlyTriggerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(FolderText());
    std::filesystem::create_directories(FolderText());
    for (auto& s : gChannelStates) s = ChannelState{};
    // Stereo, channel 2 records the second input; the ring's unused bytes are not zero, so
    // that bytes from before the first frame would show.
    SetUpDevice(2, 2, 100, 6, {1}, {1});
    // Must follow SetUpDevice, which sizes the ring and fills it with zeros, and come before the
    // first block.
    std::fill(ring_.begin(), ring_.end(), 0x5A);
    // The <= adds the trigger block itself to the blocks before it.
    for (int i = 0; i <= c.BlocksBefore; ++i) DeliverBlock();
    ASSERT_EQ(OpenWithPreTrigger(1, c.PreTriggerFrames), 1);
    RunBlocks(1, 1);
    gChannelStates[1].RecordingOpen = 0;
    CloseWavFile(1, 1);
    // Starts at a value no case expects, so an expected 0 has to come out of the file and cannot
    // be a leftover.
    uint64_t offs = 99;
    uint32_t frames = 0;
    ExpectValidRecording(WavFiles().at(0), 1, 2, 48000, {1}, *this, &offs, &frames);
    // One block before and 60 frames wanted: 100 - 60 = 40. With 250 wanted only 100 exist, so the
    // start is held at 0 and the file has 100 + 100 + 100 = 300 frames.
    EXPECT_EQ(offs, c.Offs);
    EXPECT_EQ(frames, c.Frames);
  }
}

// After a gap in a board's input the device counts on past the lost frames: a recording opened
// after it takes its pre-trigger only from frames that came after the gap, and its offs
// counts the lost frames too.
TEST_F(WavRecordingTest, PreTriggerReachesNoFurtherBackThanAGapInTheInput) {
  // Three blocks bring the count to 300 and the gap to 3300. With four blocks after it the trigger
  // block starts at 3600, and 250 frames back is 3350, still behind the gap; with fewer blocks the
  // start is held at 3300.
  const struct {
    const char* Name;
    int BlocksAfter;  // blocks delivered since the gap, the trigger block among them
    uint64_t Offs;
    uint32_t Frames;  // after one more block
  } cases[] = {
      {"trigger in the first block after the gap", 1, 3000 + 300, 200},
      {"one block after the gap before the trigger", 2, 3000 + 300, 300},
      {"more after the gap than the pre-trigger", 4, 3000 + 300 + 300 - 250, 450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(FolderText());
    std::filesystem::create_directories(FolderText());
    for (auto& s : gChannelStates) s = ChannelState{};
    // Eight blocks hold the longest case in full: 3 before the gap, 4 after it and 1 after the
    // open. The old blocks thus stay in the ring, directly before the new ones, where an unlimited
    // pre-trigger would pick them up.
    SetUpDevice(1, 2, 100, 8, {0}, {0});
    for (int i = 0; i < 3; ++i) DeliverBlock();
    // 3000 frames are lost, as the board's restart counts them.
    AddDeviceSampleCount(kDevice, 3000);
    // Taken after the lost frames are counted, so it names the first frame still to come, 3300,
    // and not the last one before the gap.
    gDeviceStates[kDevice].FirstFrameAfterGap = gDeviceStates[kDevice].SampleCount;
    for (int i = 0; i < c.BlocksAfter; ++i) DeliverBlock();
    ASSERT_EQ(OpenWithPreTrigger(0, 250), 1);
    RunBlocks(0, 1);
    gChannelStates[0].RecordingOpen = 0;
    CloseWavFile(0, 1);
    uint64_t offs = 0;
    uint32_t frames = 0;
    // The data are the frames the offs names: nothing from before the gap.
    ExpectValidRecording(WavFiles().at(0), 1, 2, 48000, {0}, *this, &offs, &frames);
    EXPECT_EQ(offs, c.Offs);
    EXPECT_EQ(frames, c.Frames);
  }
}

// One file layout whose header is looked at while the recording is still open.
struct OpenHeaderCase {
  const char* Name;
  int ChannelCount;
  int BytesPerSample;
  int Multichannel;
  std::vector<int> Channels;
  int FileChannels;
};

// A recording cut off at any moment (the program killed, the machine down) is a WAV file that
// readers open: the header of an empty recording from the open on, its sizes counting every
// frame written so far after each write. A placeholder of zeros there would leave a file no
// reader takes.
TEST_F(WavRecordingTest, AnOpenRecordingIsAValidWavFileAfterEveryWrite) {
  const OpenHeaderCase cases[] = {
      {"16-bit mono", 1, 2, 0, {0}, 1},
      {"one channel of a 24-bit stereo device", 2, 3, 0, {0, 1}, 1},
      {"multichannel file of two channels", 2, 2, 1, {0, 1}, 2},
  };
  for (const OpenHeaderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(FolderText());
    std::filesystem::create_directories(FolderText());
    gMultichannelFile = c.Multichannel;
    for (auto& s : gChannelStates) s = ChannelState{};
    SetUpDevice(c.ChannelCount, c.BytesPerSample, 100, 6, c.Channels, c.Channels, 32000);
    for (int i = 0; i < 3; ++i) DeliverBlock();
    // Pre-trigger bytes are counted in device frames, not file frames: 50 frames of the 24-bit
    // stereo device are 50 * 2 * 3 = 300 bytes, though the file takes only 150 of them.
    gChannelStates[0].PreTriggerBytes = 50 * c.ChannelCount * c.BytesPerSample;
    // The steps of OpenWithPreTrigger are taken one by one here, so that the header can be read
    // between the open and the first write.
    gChannelStates[0].RecordingOpen = 1;
    ASSERT_EQ(OpenWavFile(0), 1);
    const uint32_t align = static_cast<uint32_t>(c.FileChannels * c.BytesPerSample);
    // Reads the file by its path while the recording goes on, so it sees only what has really
    // reached the file. Its ASSERT leaves the lambda alone.
    auto expectHeader = [&](uint32_t frames, const char* when) {
      SCOPED_TRACE(when);
      const std::string bytes = Read(gChannelStates[0].FilePath);
      // The exact size also shows that no chunk stands behind the data before the close.
      ASSERT_EQ(bytes.size(), 44u + frames * align);
      const WavFile wav = ParseWav(bytes);
      EXPECT_EQ(bytes.substr(0, 4), "RIFF");
      // 36 is the 44-byte header without the 8 bytes that the RIFF size leaves out.
      EXPECT_EQ(wav.Le32(4), 36u + frames * align);
      EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
      EXPECT_EQ(wav.Le32(16), 16u);
      EXPECT_EQ(wav.Le16(20), 1u);
      EXPECT_EQ(wav.Le16(22), static_cast<uint32_t>(c.FileChannels));
      EXPECT_EQ(wav.Le32(24), 32000u);
      EXPECT_EQ(wav.Le32(28), 32000u * align);
      EXPECT_EQ(wav.Le16(32), align);
      EXPECT_EQ(wav.Le16(34), static_cast<uint32_t>(8 * c.BytesPerSample));
      EXPECT_EQ(bytes.substr(36, 4), "data");
      EXPECT_EQ(wav.Le32(40), frames * align);
      int32_t rate = 0, b = 0, channels = 0;
      int64_t data = -1;
      EXPECT_EQ(ReadWavFormatInfo(gChannelStates[0].FilePath, &rate, &b, &channels, &data), 1);
      EXPECT_EQ(data, static_cast<int64_t>(frames * align));
      const std::string view = OutsideReaderView(gChannelStates[0].FilePath);
      if (!view.empty()) EXPECT_EQ(view, std::to_string(c.FileChannels) + " 32000 " + std::to_string(frames));
    };
    expectHeader(0, "at the open");
    ASSERT_EQ(WriteRecordingStart(0, gDeviceStates[kDevice].BlockData,
                                  gDeviceStates[kDevice].BlockData + gDeviceStates[kDevice].BufferBytes),
              1);
    // 50 frames of pre-trigger and the trigger block of 100.
    expectHeader(150, "after the pre-trigger and the trigger block");
    RunBlocks(0, 2);
    expectHeader(350, "after two more blocks");
    gChannelStates[0].RecordingOpen = 0;
    CloseWavFile(0, 1);
    // After the close the same file must also carry its "TIME" chunk. A single-channel file holds
    // device channel 0 only, even where two channels are assigned.
    ExpectValidRecording(WavFiles().at(0), c.FileChannels, c.BytesPerSample, 32000,
                         c.Multichannel ? c.Channels : std::vector<int>{0}, *this);
  }
  // The last case turned multichannel files on; the switch is global, so it is put back.
  gMultichannelFile = 0;
}

// Compares the trailing chunks with bytes written out by hand, so that a field that moves or
// changes its width is noticed even if the program's writer and reader still agree.
TEST_F(WavRecordingTest, ChunksBehindTheDataAreLaidOutField_by_field) {
  SetUpDevice(2, 2, 100, 6, {0, 1}, {0, 1});
  gMultichannelFile = 1;
  gBextEnabled = 1;
  // One level set and one zero: the chunk is written as soon as one channel of the file has a
  // value, and the zero still takes its place as "0.0".
  gConfig.FullScaleSpl[0] = 120.5f;
  gConfig.FullScaleSpl[1] = 0;
  gDeviceStates[kDevice].Decimated = 0;
  gRecordingHooks.ProgramTitle = [] { return "Field Recorder (2)"; };
  std::snprintf(gFileTimeTexts[0], FILE_TIME_TEXT_SIZE, "x");  // replaced at the open
  for (int i = 0; i < 3; ++i) DeliverBlock();
  ASSERT_EQ(OpenWithPreTrigger(0, 20), 1);
  RunBlocks(0, 1);
  CloseWavFile(0, 1);
  const std::string path = WavFiles().at(0);
  ExpectValidRecording(path, 2, 2, 48000, {0, 1}, *this);
  const WavFile wav = ParseWav(ReadFile(path));
  // The order is part of the check: "fmt ", "data", "TIME", "bext", "SPL ".
  ASSERT_EQ(wav.Chunks.size(), 5u);
  EXPECT_EQ(wav.Chunks[3].Id, "bext");
  EXPECT_EQ(wav.Chunks[4].Id, "SPL ");

  // Goes back from the payload to the chunk's id, so the offsets in the table below are 8 higher
  // than payload offsets: "offs" is at 72 and its value at 80.
  const size_t t = wav.Find("TIME")->Offset - 8;
  const std::string stamp = gFileTimeTexts[0];
  EXPECT_EQ(stamp.substr(0, 17), "12/14/26 06:04:11");
  struct TextField {
    size_t Offset;
    std::string Bytes;
  };
  std::string fileField = stamp;
  // Both time texts fill a field of 24 bytes, the rest being zeros; the length 24 stands before
  // each of them.
  fileField.resize(24, '\0');
  std::string runField = "12/14/26 05:59:00.125";
  runField.resize(24, '\0');
  // The explicit length 4 is needed because the literals contain zero bytes, at which the string
  // would otherwise end.
  const std::string le24("\x18\0\0\0", 4), le12("\x0c\0\0\0", 4);
  // The trigger block is the third and starts at frame 200. Both 180 here and 220 frames below fit
  // into one byte, so the other bytes of the fields can be plain zeros.
  const uint32_t first = 200 - 20;
  const std::string offs({static_cast<char>(first), 0, 0, 0, 0, 0, 0, 0});
  const uint32_t frames = 20 + 200;
  const std::string count({static_cast<char>(frames), 0, 0, 0});
  for (const TextField& f : std::vector<TextField>{{8, "file"}, {12, le24}, {16, fileField}, {40, "sess"},
                                                   {44, le24}, {48, runField}, {72, "offs"}, {76, le12},
                                                   {80, offs}, {88, count}})
    EXPECT_EQ(wav.Bytes.substr(t + f.Offset, f.Bytes.size()), f.Bytes) << "TIME offset " << f.Offset;

  const Chunk& bext = *wav.Find("bext");
  // The last field starts at 602 and is 256 bytes long, which makes 858.
  EXPECT_EQ(bext.Size, 858u);
  std::string originator = "Field Recorder (2)";
  originator.resize(64, '\0');
  const size_t p = bext.Offset;
  // The fields follow each other without a break: 256 + 64 = 320 for the date, + 10 = 330 for the
  // time, + 8 = 338 for the frame number, + 8 = 346.
  for (const TextField& f : std::vector<TextField>{{0, std::string(256, '\0')},  // no GPS, no weather
                                                   {256, originator},
                                                   {320, "2026-12-14"},
                                                   {330, "06:04:11"},
                                                   {338, offs},
                                                   {346, std::string(256, '\0')},
                                                   {602, std::string(256, '\0')}})  // plain device
    EXPECT_EQ(wav.Bytes.substr(p + f.Offset, f.Bytes.size()), f.Bytes) << "bext offset " << f.Offset;

  const Chunk& spl = *wav.Find("SPL ");
  EXPECT_EQ(spl.Size, 16u);
  // "120.5", tab, "0.0", tab are 10 characters; six zeros fill up the 8 bytes per channel, 16 for
  // two.
  EXPECT_EQ(wav.Bytes.substr(spl.Offset, 16), std::string("120.5\t0.0\t\0\0\0\0\0\0", 16));
}

// The coding history carries the device notes: the decimation note only for the decimated
// record itself (not for the device it follows), the filter note while a filter is on.
TEST_F(WavRecordingTest, CodingHistoryHoldsTheDeviceNotes) {
  struct Case {
    const char* Name;
    uint8_t Type;
    int32_t FollowedByDecimated;
    int32_t HighPass;
    std::string History;
  };
  const std::vector<Case> cases = {
      {"decimated record with a high-pass", DECIMATED, 0, 1, "T=decimated;gain:4;\r\nT=2500Hz;taps:64;\r\n"},
      {"decimated record", DECIMATED, 0, 0, "T=decimated;gain:4;\r\n"},
      {"sound card followed by its decimated record", SOUND_CARD, 1, 0, ""},
  };
  // These settings are global, so their values are kept and put back at the end.
  const uint8_t savedShift = gConfig.DecimationGainShift;
  const float savedCutoff = gConfig.HighPassCutoff[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUpDevice(1, 2, 100, 6, {0}, {0});
    gBextEnabled = 1;
    // The notes depend on fields that SetUpDevice has just cleared, so they are set after it and
    // before the open.
    DeviceState& d = gDeviceStates[kDevice];
    d.DeviceType = c.Type;
    d.Decimated = c.FollowedByDecimated;
    d.HighPassOn = c.HighPass;
    d.FirTaps = 64;
    d.FilterMask = 0xFFFF;
    // The note is expected to show a shift of 2 as gain 4, and the cutoff of 2.5 below as 2500Hz.
    gConfig.DecimationGainShift = 2;
    gConfig.HighPassCutoff[0] = 2.5f;
    for (int i = 0; i < 3; ++i) DeliverBlock();
    ASSERT_EQ(OpenWithPreTrigger(0, 20), 1);
    RunBlocks(0, 1);
    CloseWavFile(0, 1);
    const std::vector<std::string> files = WavFiles();
    ASSERT_FALSE(files.empty());
    const WavFile wav = ParseWav(ReadFile(files.back()));
    const Chunk* bext = wav.Find("bext");
    ASSERT_NE(bext, nullptr);
    std::string history = c.History;
    // The field has a fixed length with zeros behind the text, so a device without notes must give
    // 256 zeros.
    history.resize(256, '\0');
    EXPECT_EQ(wav.Bytes.substr(bext->Offset + 602, 256), history);
    // The folder is not wiped in this loop; removing the files keeps the next case from reading an
    // older one.
    for (const std::string& f : files) std::remove(f.c_str());
  }
  gConfig.DecimationGainShift = savedShift;
  gConfig.HighPassCutoff[0] = savedCutoff;
}

TEST_F(WavRecordingTest, SplSkippedWhenAllValuesAreZeroAndCutToItsField) {
  // Size is the full payload with its zeros: 8 bytes per file channel, so 16 for two channels and
  // 8 for one.
  struct Case {
    float Values[2];
    int Multichannel;
    const char* Payload;  // nullptr: no chunk
    size_t Size;
  };
  // In the second case 9 characters are filled up to 16 bytes, and 94.25 is expected as "94.2". In
  // the third "123456.7" takes all 8 bytes, so the tab behind it is cut off.
  const std::vector<Case> cases = {{{0, 0}, 1, nullptr, 0},
                                   {{0, 94.25f}, 1, "0.0\t94.2\t", 16},
                                   {{123456.7f, 1}, 0, "123456.7", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    std::filesystem::remove_all(FolderText());
    std::filesystem::create_directories(FolderText());
    for (auto& s : gChannelStates) s = ChannelState{};
    SetUpDevice(2, 2, 50, 4, {0, 1}, {0, 1});
    gMultichannelFile = c.Multichannel;
    gConfig.FullScaleSpl[0] = c.Values[0];
    gConfig.FullScaleSpl[1] = c.Values[1];
    DeliverBlock();
    ASSERT_EQ(OpenWithPreTrigger(0, 0), 1);
    CloseWavFile(0, 1);
    const WavFile wav = ParseWav(ReadFile(WavFiles().at(0)));
    // Holds with and without the chunk, so a skipped chunk must not be counted in the RIFF size.
    EXPECT_EQ(wav.Le32(4), wav.Bytes.size() - 8);
    const Chunk* spl = wav.Find("SPL ");
    if (!c.Payload) {
      EXPECT_EQ(spl, nullptr);
      continue;
    }
    ASSERT_NE(spl, nullptr);
    EXPECT_EQ(spl->Size, c.Size);
    std::string expected(c.Payload);
    expected.resize(c.Size, '\0');
    EXPECT_EQ(wav.Bytes.substr(spl->Offset, c.Size), expected);
  }
}

// Follows one recording over several files and shows that they join up again without a lost or
// doubled frame.
TEST_F(WavRecordingTest, SplitAtTheMaximumLengthGivesConsecutiveFiles) {
  SetUpDevice(2, 2, 100, 8, {0, 1}, {0, 1});
  gConfig.FileNumber[0] = 7;
  // 250 samples: equal does not split, the first block beyond it does.
  gChannelStates[0].MaxFileSamples = 250;
  for (int i = 0; i < 2; ++i) DeliverBlock();
  ASSERT_EQ(OpenWithPreTrigger(0, 50), 1);  // 150 samples
  RunBlocks(0, 1);                           // 250: no split
  EXPECT_EQ(WavFiles().size(), 1u);
  EXPECT_EQ(gChannelStates[0].SamplesWritten, 250);
  // SplitRecordingIfDue looks at the length after the block is written, so the block that passes
  // the limit stays whole in the old file, and the new one starts with 0 samples.
  RunBlocks(0, 1);  // 350: split
  EXPECT_EQ(gChannelStates[0].SamplesWritten, 0);
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 1);
  // Each new file stands at 200 after two blocks and at 300 after three, which is beyond 250.
  // Seven blocks thus give 3 + 3 + 1, and the four files hold 350, 300, 300 and 100 frames.
  RunBlocks(0, 7);
  CloseWavFile(0, 1);
  // The new files split at 300 samples, after three blocks each.
  EXPECT_EQ(gConfig.FileNumber[0], 10);

  // WavFiles sorts by name. The numbers have three digits with leading zeros, so 010 comes after
  // 009 and the order is that of recording.
  const auto files = WavFiles();
  ASSERT_EQ(files.size(), 4u);
  uint64_t expectedOffs = 100 - 50;
  std::string joined;
  for (const std::string& path : files) {
    uint64_t offs = 0;
    uint32_t frames = 0;
    ExpectValidRecording(path, 1, 2, 48000, {0}, *this, &offs, &frames);
    EXPECT_EQ(offs, expectedOffs) << "no gap, no overlap";
    expectedOffs = offs + frames;
    joined += ParseWav(ReadFile(path)).Bytes.substr(44, frames * 2);
  }
  // The trigger block and nine more were delivered: 150 + 900 = 1050 frames from frame 50 on.
  EXPECT_EQ(joined, ExpectedData(50, 150 + 9 * 100, {0}));
}

// In this mode the file is closed between blocks, so a null FileHandle does not mean that the
// recording has ended; RecordingOpen tells that.
TEST_F(WavRecordingTest, RequestedSplitInCloseFilesModeKeepsEveryFileValid) {
  SetUpDevice(1, 2, 80, 4, {0}, {0});
  gFileNameSettings.closefiles = 1;
  DeliverBlock();
  ASSERT_EQ(OpenWithPreTrigger(0, 0), 1);
  // Closes the file by hand after the start, so that the next block finds no open handle and has
  // to append to the file by itself.
  WriteWavHeaderAndClose(0);
  EXPECT_EQ(gChannelStates[0].FileHandle, nullptr);
  RunBlocks(0, 2);
  EXPECT_EQ(gChannelStates[0].FileHandle, nullptr);
  // Between blocks the file already reads as a plain WAV file of the data so far.
  int32_t rate = 0, b = 0, channels = 0;
  int64_t data = 0;
  ASSERT_EQ(ReadWavFormatInfo(WavFiles().at(0).c_str(), &rate, &b, &channels, &data), 1);
  // Three blocks of 80 frames with 2 bytes each, 480 bytes.
  EXPECT_EQ(data, 3 * 80 * 2);
  RequestFileSplit();
  EXPECT_EQ(gChannelStates[0].SplitRequest, 1);
  // The first of these blocks is written before the request is looked at and still goes to the old
  // file. So that one ends with 4 * 80 = 320 frames, and only the second block is in the new file.
  RunBlocks(0, 2);
  CloseWavFile(0, 1);
  const auto files = WavFiles();
  ASSERT_EQ(files.size(), 2u);
  uint64_t offs0 = 0, offs1 = 0;
  uint32_t frames0 = 0, frames1 = 0;
  ExpectValidRecording(files[0], 1, 2, 48000, {0}, *this, &offs0, &frames0);
  ExpectValidRecording(files[1], 1, 2, 48000, {0}, *this, &offs1, &frames1);
  EXPECT_EQ(offs0, 0u);
  EXPECT_EQ(frames0, 4u * 80);
  EXPECT_EQ(offs1, 4u * 80);
  EXPECT_EQ(frames1, 80u);
}

TEST_F(WavRecordingTest, FailedCreateLeavesNothingOpen) {
  SetUpDevice(1, 2, 80, 4, {0}, {0});
  // The folder does not exist, so creating the file in it fails.
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", PathOf("missing/folder/").c_str());
  DeliverBlock();
  gChannelStates[0].RecordingOpen = 1;  // the trigger sets it before the open
  EXPECT_EQ(OpenWavFile(0), 0);
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
  EXPECT_EQ(gChannelStates[0].FileHandle, nullptr);
  // With the recording marked as ended, both write functions must report 0 instead of using the
  // null handle.
  EXPECT_EQ(WriteRecordingBlock(0), 0);
  EXPECT_EQ(WriteRecordingStart(0, gDeviceStates[kDevice].BlockData, gDeviceStates[kDevice].BlockData), 0);
}

TEST_F(WavRecordingTest, PlaceholderThatDoesNotFitIsRemoved) {
  SetUpDevice(1, 2, 80, 4, {0}, {0});
  DeliverBlock();
  // 20 bytes are less than the 44 of the header, so the file can be created but its header cannot
  // be written in full.
  gRecordingFileSizeLimit = 20;
  EXPECT_EQ(OpenWavFile(0), 0);
  EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
  EXPECT_EQ(gChannelStates[0].FileHandle, nullptr);
  // No cut-off header may stay in the folder.
  EXPECT_TRUE(WavFiles().empty());
}

// The size limit plays the full disk. The start writes 200 frames, the next block makes 300, and
// in the first three cases the block after that is cut.
TEST_F(WavRecordingTest, ShortWriteEndsTheRecordingWithAValidFile) {
  struct Case {
    const char* Name;
    int Multichannel;
    int64_t Limit;          // file size the disk allows
    uint32_t ExpectedFrames;  // whole frames that made it
    bool AtStart;           // the short write hits the pre-trigger
  };
  // Only whole frames count. 603 bytes of mono data are 301 frames and one byte, 1206 bytes of
  // stereo are 301 and a half, and 61 bytes in the pre-trigger are 30 and one byte.
  const std::vector<Case> cases = {
      {"mono file, block cut inside a sample", 0, 44 + 2 * 300 + 3, 301, false},
      {"stereo file, block cut inside a frame", 1, 44 + 4 * 300 + 6, 301, false},
      {"room for the chunks after a block cut", 0, 44 + 2 * 250 + 200, 350, false},
      {"pre-trigger cut", 0, 44 + 2 * 30 + 1, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(FolderText());
    std::filesystem::create_directories(FolderText());
    for (auto& s : gChannelStates) s = ChannelState{};
    gMultichannelFile = c.Multichannel;
    SetUpDevice(2, 2, 100, 8, {0, 1}, {0, 1});
    gRecordingFileSizeLimit = c.Limit;
    for (int i = 0; i < 2; ++i) DeliverBlock();
    const int started = OpenWithPreTrigger(0, 100);
    EXPECT_EQ(started, c.AtStart ? 0 : 1);
    // RunBlocks would hide the return values, so the blocks are written one by one: the first
    // fits, the second does not.
    if (!c.AtStart) {
      DeliverBlock();
      EXPECT_EQ(WriteRecordingBlock(0), 1);
      DeliverBlock();
      EXPECT_EQ(WriteRecordingBlock(0), 0);
    }
    EXPECT_EQ(gChannelStates[0].RecordingOpen, 0);
    EXPECT_EQ(gChannelStates[0].FileHandle, nullptr);
    EXPECT_EQ(WriteRecordingBlock(0), 0) << "nothing is written to an ended recording";
    // Lifts the limit once the recording has ended, before the file is read.
    gRecordingFileSizeLimit = -1;
    const auto files = WavFiles();
    ASSERT_EQ(files.size(), 1u);
    const WavFile wav = ParseWav(ReadFile(files[0]));
    const int fileChannels = c.Multichannel ? 2 : 1;
    const Chunk* data = wav.Find("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Size, c.ExpectedFrames * 2u * fileChannels);
    EXPECT_EQ(wav.Bytes.substr(44, data->Size),
              ExpectedData(0, c.ExpectedFrames, c.Multichannel ? std::vector<int>{0, 1} : std::vector<int>{0}));
    // Weaker than the equality for a normal close: the sizes must not reach beyond the end of the
    // file, but bytes may be left over behind them.
    EXPECT_LE(wav.Le32(4) + 8u, wav.Bytes.size());
    int32_t rate = 0, b = 0, channels = 0;
    int64_t size = 0;
    EXPECT_EQ(ReadWavFormatInfo(files[0].c_str(), &rate, &b, &channels, &size), 1);
    EXPECT_EQ(size, static_cast<int64_t>(data->Size));
    const std::string view = OutsideReaderView(files[0]);
    if (!view.empty()) {
      EXPECT_EQ(view, std::to_string(fileChannels) + " 48000 " + std::to_string(c.ExpectedFrames));
    }
  }
}

// Files already in the folder (an earlier run, a restart after a crash) are never replaced:
// the recording takes the next free track number.
TEST_F(WavRecordingTest, NewRecordingTakesTheNextFreeNumber) {
  SetUpDevice(2, 2, 100, 8, {0, 1}, {0, 1});
  // Channel 1 writes files named "Bat2", and the search starts at its number 4. 4 and 5 are taken,
  // so 6 is used although 7 exists as well.
  gConfig.FileNumber[1] = 4;
  const std::string folder = FolderText();
  for (const char* name : {"Bat2rec004.wav", "Bat2rec005.wav", "Bat2rec007.wav"}) {
    FILE* file = std::fopen((folder + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Each file holds its own name, so a replaced or changed one is noticed below.
    std::fputs(name, file);
    std::fclose(file);
  }
  for (int i = 0; i < 2; ++i) DeliverBlock();
  ASSERT_EQ(OpenWithPreTrigger(1, 50), 1);
  EXPECT_EQ(gConfig.FileNumber[1], 6);
  RunBlocks(1, 1);
  CloseWavFile(1, 1);
  // Closing does not move the number on; the next open finds 6 taken by itself.
  EXPECT_EQ(gConfig.FileNumber[1], 6);
  for (const char* name : {"Bat2rec004.wav", "Bat2rec005.wav", "Bat2rec007.wav"})
    EXPECT_EQ(ReadFile(folder + name), name);
  ExpectValidRecording(folder + "Bat2rec006.wav", 1, 2, 48000, {1}, *this, nullptr, nullptr);
  // Opened again with the same number, the next recording passes over 6 and 7.
  DeliverBlock();
  ASSERT_EQ(OpenWithPreTrigger(1, 10), 1);
  EXPECT_EQ(gConfig.FileNumber[1], 8);
  CloseWavFile(1, 1);
}

// Without track numbers the name comes from the options alone and repeats within a second or
// after a restart: the recording takes the next free "_2", "_3" ... before ".wav" and leaves
// every existing file as it was. The clock stands still, so both recordings of a case start
// in the same second.
TEST_F(WavRecordingTest, NameWithoutTrackNumberTakesTheNextFreeSuffix) {
  // One set of name options, the files already there and the names expected for two recordings in
  // a row.
  struct Case {
    const char* What;
    int Channel;
    int DateTime, Compact, SpaceConvert;
    std::vector<std::string> Existing;
    const char* First;
    const char* Second;
  };
  // The lowest free name wins: with the plain name, "_2" and "_4" taken, the recordings get "_3"
  // and "_5". Where only "_2" exists, the plain name is still free and comes first.
  const Case cases[] = {
      {"prefix only, nothing there", 0, 0, 0, 1, {}, "Bat1rec.wav", "Bat1rec_2.wav"},
      {"date and time, blanks kept", 1, 1, 0, 0, {"Bat2rec2026-12-14 06-04-11.wav"},
       "Bat2rec2026-12-14 06-04-11_2.wav", "Bat2rec2026-12-14 06-04-11_3.wav"},
      {"compact, a gap among the taken suffixes", 1, 1, 1, 1,
       {"Bat2rec261214060411.wav", "Bat2rec261214060411_2.wav", "Bat2rec261214060411_4.wav"},
       "Bat2rec261214060411_3.wav", "Bat2rec261214060411_5.wav"},
      {"only a suffixed name taken", 0, 1, 0, 1, {"Bat1rec2026-12-14_06-04-11_2.wav"},
       "Bat1rec2026-12-14_06-04-11.wav", "Bat1rec2026-12-14_06-04-11_3.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    for (const std::string& file : WavFiles()) std::remove(file.c_str());
    for (auto& state : gChannelStates) state = ChannelState{};
    SetUpDevice(2, 2, 100, 8, {0, 1}, {0, 1});
    gFileNameSettings.track = 0;
    gFileNameSettings.datetime = c.DateTime;
    // Set in each case; with DateTime 0 the expected name still has no time in it.
    gFileNameSettings.time = 1;
    gFileNameSettings.compact = c.Compact;
    gFileNameSettings.spaceconvert = c.SpaceConvert;
    // A number that must stay as it is, since no name here uses it.
    gConfig.FileNumber[c.Channel] = 9;
    const std::string folder = FolderText();
    for (const std::string& name : c.Existing) {
      FILE* file = std::fopen((folder + name).c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fputs(name.c_str(), file);
      std::fclose(file);
    }
    for (int i = 0; i < 2; ++i) DeliverBlock();
    ASSERT_EQ(OpenWithPreTrigger(c.Channel, 40), 1);
    EXPECT_EQ(gChannelStates[c.Channel].FilePath, folder + c.First);
    RunBlocks(c.Channel, 1);
    CloseWavFile(c.Channel, 1);
    ExpectValidRecording(folder + c.First, 1, 2, 48000, {c.Channel}, *this, nullptr, nullptr);
    DeliverBlock();
    ASSERT_EQ(OpenWithPreTrigger(c.Channel, 10), 1);
    EXPECT_EQ(gChannelStates[c.Channel].FilePath, folder + c.Second);
    CloseWavFile(c.Channel, 1);
    for (const std::string& name : c.Existing) EXPECT_EQ(ReadFile(folder + name), name);
    // Checked again after the second recording, which must not have touched the first one's file.
    ExpectValidRecording(folder + c.First, 1, 2, 48000, {c.Channel}, *this, nullptr, nullptr);
    EXPECT_EQ(WavFiles().size(), c.Existing.size() + 2);
    EXPECT_EQ(gConfig.FileNumber[c.Channel], 9) << "no track number to advance";
  }
}

TEST_F(WavRecordingTest, EmptyRecordingIsDeletedAndItsNumberTakenBack) {
  SetUpDevice(1, 2, 80, 4, {0}, {0});
  gConfig.FileNumber[0] = 4;
  int removed = -1;
  // The hook's lambda captures nothing and so reaches the local only through a static. The pointer
  // is assigned anew in each run and is valid only while this test runs.
  static int* removedAt;
  removedAt = &removed;
  gRecordingHooks.EmptyRecordingRemoved = [](int channel) { *removedAt = channel; };
  DeliverBlock();
  // Opened but without any frame written, so the file holds just its header.
  ASSERT_EQ(OpenWavFile(0), 1);
  ASSERT_EQ(WavFiles().size(), 1u);
  CloseWavFile(0, 1);
  EXPECT_TRUE(WavFiles().empty());
  // The open used number 4; the close gives it back by counting down to 3.
  EXPECT_EQ(gConfig.FileNumber[0], 3);
  // The hook got channel 0; the initial -1 would mean that it was not called.
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(gChannelStates[0].FileHandle, nullptr);
}

TEST_F(WavRecordingTest, TimeChunkReaderCopiesSixtyPayloadBytes) {
  SetUpDevice(1, 1, 33, 4, {0}, {0});
  DeliverBlock();
  // 44 + 33 = 77, so a reader that rounds chunk starts up to even offsets would miss the chunk.
  ASSERT_EQ(OpenWithPreTrigger(0, 0), 1);  // 33 bytes of data: the "TIME" chunk starts odd
  CloseWavFile(0, 1);
  char buffer[128];
  // The filler makes the zero at byte 68 prove something: the reader must have written it itself.
  std::memset(buffer, 'z', sizeof buffer);
  ASSERT_EQ(ReadWavTimeChunk(WavFiles().at(0).c_str(), buffer), 1);
  EXPECT_EQ(std::string(buffer, 4), "TIME");
  // The size is copied as stored, 84, although only 60 payload bytes follow it in the buffer.
  EXPECT_EQ(GetLe32(reinterpret_cast<uint8_t*>(buffer) + 4), 84u);
  EXPECT_EQ(std::string(buffer + 8, 4), "file");
  EXPECT_EQ(std::string(buffer + 40, 4), "sess");
  // 8 bytes of chunk head and 60 of payload end at 68, where the closing zero stands.
  EXPECT_EQ(buffer[68], '\0');
  EXPECT_EQ(ReadWavTimeChunk(PathOf("none.wav").c_str(), buffer), 0);
  int32_t rate = 0;
  // Only the return value matters for a missing file, so one variable can serve for three results.
  EXPECT_EQ(ReadWavFormatInfo(PathOf("none.wav").c_str(), &rate, &rate, &rate, nullptr), 0);
}

}  // namespace
