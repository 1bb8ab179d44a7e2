// The on-disk ring file of a device: its size rule, its names, and the file and side file after
// blocks before and after the ring wrapped, checked against a byte-by-byte model of the ring.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../paths/temp_folder.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/recording_io.h"
#include "engine/ring_file.h"
#include "engine/wav_chunks.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"

namespace {

// 64 bits wide, so that the sizes below can pass 2^31 without overflow.
constexpr int64_t M = int64_t{1} << 20;

// The ring is bytes x channels x samples, halved until it is below 2^31. 9 x 2^30 needs three
// halvings, since 9 x 2^28 = 2415919104 is still too large and 9 x 2^27 = 1207959552 fits. A size
// of zero or less takes the default, while zero bytes or channels give 0, which means no ring.
TEST(RingSize, IsTheDeviceFramesOfTheSizeHalvedBelowTwoGigabytes) {
  const struct Case {
    int bytes;
    int channels;
    int64_t samples;
    int64_t ring;
  } cases[] = {
      {2, 2, M, 4194304},
      {4, 8, 512 * M, int64_t{1} << 30},      // 2^34 halved three times
      {2, 1, 1024 * M, int64_t{1} << 30},     // exactly 2^31 is too large
      {2, 1, 1024 * M - 1, 2147483646},       // just below stays
      {3, 3, 1024 * M, 3 * 3 * 128 * M},      // 9 x 2^30 halved to 9 x 2^27
      {1, 1, 1000, 1000},
      {2, 2, 0, 4194304},                     // no size: the default 2^20 samples
      {2, 2, -8, 4194304},
      {0, 2, M, 0},
      {2, 0, M, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeRingSize(c.bytes, c.channels, c.samples), c.ring)
        << c.bytes << " x " << c.channels << " x " << c.samples;
}

// The pair of maximum and minimum is repeated once per channel, low byte first, which makes 2 x
// bytes x channels bytes: 8 for 16-bit stereo, or two frames. 8-bit samples are unsigned, so their
// extremes are 255 and 0. A width of 0 or 5 bytes, or 9 channels, gives a length of 0.
TEST(RingChunks, MarkerHoldsFullScaleMaximumAndMinimumOfTheWidthPerChannel) {
  const struct Case {
    int bytes;
    int channels;
    std::vector<uint8_t> marker;
  } cases[] = {
      {1, 1, {255, 0}},
      {1, 2, {255, 0, 255, 0}},
      {2, 1, {0xFF, 0x7F, 0x00, 0x80}},
      {2, 2, {0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80}},
      {3, 1, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}},
      {4, 1, {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80}},
      {0, 1, {}},
      {5, 1, {}},
      {2, 9, {}},
  };
  for (const Case& c : cases) {
    uint8_t marker[RING_MARKER_MAX_BYTES + 8] = {};
    const int n = BuildRingMarker(c.bytes, c.channels, marker);
    EXPECT_EQ(std::vector<uint8_t>(marker, marker + n), c.marker) << c.bytes << " x " << c.channels;
  }
}

// Runs the ring writer on made-up devices in a temporary folder. The order is SetUpDevice,
// StartRingFile, then WriteBlocks, which feeds the same bytes to the program and to a Model;
// ExpectRingFile compares the two. The globals involved are saved in SetUp and put back in
// TearDown.
class RingFileTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    savedConfig_ = new Configuration(gConfig);
    savedFlags_ = gRingFlags;
    savedSize_ = gRingBufferSize;
    std::memcpy(savedTexts_, gRunStartTexts, sizeof savedTexts_);
    // Sends the ring files into the temporary folder, so the base SetUp has to run first.
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", FolderText().c_str());
    for (auto& d : gDeviceStates) d = DeviceState{};
    for (auto& s : gRingFileState) s = RingFileState{};
    std::snprintf(gRunStartTexts[0], RUN_START_TEXT_SIZE, "12/14/26 05:59:00.125");
    // Two different texts at indexes 0 and 5, the first channels used by the tests, so that a text
    // taken from the wrong channel shows.
    std::snprintf(gRunStartTexts[5], RUN_START_TEXT_SIZE, "12/14/26 06:00:01.500");
  }
  void TearDown() override {
    gConfig = *savedConfig_;
    delete savedConfig_;
    gRingFlags = savedFlags_;
    gRingBufferSize = savedSize_;
    std::memcpy(gRunStartTexts, savedTexts_, sizeof savedTexts_);
    for (auto& d : gDeviceStates) d = DeviceState{};
    for (auto& s : gRingFileState) s = RingFileState{};
    TempFolderTest::TearDown();
  }

  // A device of channels x bytes per sample on slot, whose first channel is firstChannel.
  void SetUpDevice(int device, int channels, int bytes, int slot, int firstChannel) {
    DeviceState& d = gDeviceStates[device];
    d.ChannelCount = channels;
    d.BytesPerSample = static_cast<uint8_t>(bytes);
    d.ConfigSlot = static_cast<uint8_t>(slot);
    d.ChannelList[0] = static_cast<uint8_t>(firstChannel);
    // The offset in the TIME chunk is derived from this count, so it must start at zero together
    // with a new Model.
    d.SampleCount = 0;
  }

  // The device's stream so far, written into a ring of ringBytes byte by byte.
  struct Model {
    std::string Stream;
    // The ring without any marker; a test lays the expected marker over a copy.
    std::string Ring;
    // The byte the next write goes to, kept below the ring size.
    int64_t Pointer = 0;
    int64_t Loops = 0;
  };

  // Passes blocks of blockBytes of the device's stream through the road's ring write.
  void WriteBlocks(int device, int64_t blockBytes, int count, Model& model) {
    DeviceState& d = gDeviceStates[device];
    // Needs StartRingFile to have set the size already: with a ring of 0 bytes the model would
    // have no byte to write to.
    const int64_t ring = gRingFileState[device].RingBytes;
    if (model.Ring.empty()) model.Ring.assign(static_cast<size_t>(ring), '\0');
    for (int i = 0; i < count; ++i) {
      // Cuts the new block out of a longer pattern behind the stream so far, so that consecutive
      // blocks continue one another.
      std::string block = PatternBytes(model.Stream.size() + blockBytes).substr(model.Stream.size());
      std::vector<uint8_t> data(block.begin(), block.end());
      for (char byte : block) {
        model.Ring[static_cast<size_t>(model.Pointer)] = byte;
        // Wraps as soon as the last byte is filled, not at the next write. Three blocks of 300
        // frames in a ring of 900 therefore end at pointer 0 with one loop.
        if (++model.Pointer == ring) {
          model.Pointer = 0;
          ++model.Loops;
        }
      }
      model.Stream += block;
      d.BlockData = data.data();
      d.BufferBytes = static_cast<int32_t>(blockBytes);
      // The count goes up before the ring is written, since the chunks written with a block
      // already include its frames. 1200 bytes of 16-bit stereo add 300.
      AddDeviceSampleCount(device, blockBytes / (d.ChannelCount * d.BytesPerSample));
      WriteRingBufferFile(device);
      // The vector ends with this pass of the loop, so the device must not keep its address.
      d.BlockData = nullptr;
    }
  }

  std::string IniValue(const std::string& path, const char* key) {
    IniDocument document;
    std::string error;
    EXPECT_EQ(LoadIniFile(path.c_str(), &document, &error), INI_FILE_OK) << path;
    char value[64] = "";
    ReadIniValue(document, "Ring", key, value, sizeof value);
    return value;
  }

  // Checks the whole file of the device against the model: header, data, TIME and RING chunks,
  // and the side file.
  void ExpectRingFile(int device, const char* name, const Model& model, int32_t rate,
                      const char* runStart, const std::string& data) {
    // The caller passes the expected data area: the stream so far before the wrap, the whole ring
    // after it, with the marker if one is due.
    const DeviceState& d = gDeviceStates[device];
    const RingFileState& s = gRingFileState[device];
    const int frame = d.ChannelCount * d.BytesPerSample;
    const std::string bytes = ReadFile(PathOf(name));
    const int64_t dataBytes = static_cast<int64_t>(data.size());
    // Ends the check on a wrong size, because the reads below go through bare pointers at fixed
    // offsets. The 148 bytes behind the data are 92 of TIME and 56 of RING, each with its 8-byte
    // chunk header.
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), 44 + dataBytes + 148) << name;
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 + 148 - 8 = 184 on top of the data.
    EXPECT_EQ(GetLe32(at + 4), dataBytes + 184);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(GetLe32(at + 16), 16u);
    EXPECT_EQ(GetLe16(at + 20), 1u);
    EXPECT_EQ(GetLe16(at + 22), d.ChannelCount);
    EXPECT_EQ(GetLe32(at + 24), static_cast<uint32_t>(rate));
    EXPECT_EQ(GetLe32(at + 28), static_cast<uint32_t>(rate * frame));
    EXPECT_EQ(GetLe16(at + 32), frame);
    EXPECT_EQ(GetLe16(at + 34), 8 * d.BytesPerSample);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(GetLe32(at + 40), dataBytes);
    EXPECT_TRUE(bytes.substr(44, data.size()) == data) << name << ": ring data differ";

    const uint8_t* time = at + 44 + dataBytes;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(time), 4), "TIME");
    EXPECT_EQ(GetLe32(time + 4), 84u);
    EXPECT_STREQ(reinterpret_cast<const char*>(time + 16), runStart);
    EXPECT_STREQ(reinterpret_cast<const char*>(time + 48), runStart);
    const uint64_t frames = static_cast<uint64_t>(dataBytes / frame);
    const uint64_t total = model.Stream.size() / frame;
    // The number of the oldest frame still in the file, as a 64-bit value with the low half first.
    // After 2100 frames into a ring of 1000 it is 1100.
    EXPECT_EQ(GetLe32(time + 80) | uint64_t{GetLe32(time + 84)} << 32, total - frames);
    EXPECT_EQ(GetLe32(time + 88), frames);

    const uint8_t* ring = time + 92;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring), 4), "RING");
    EXPECT_EQ(GetLe32(ring + 4), 48u);
    const struct Field {
      const char* tag;
      int64_t value;
    } fields[] = {{"last", model.Pointer}, {"loop", model.Loops}, {"offs", 44}, {"size", s.RingBytes}};
    // Each field takes 12 bytes: tag, value size 4, and the value.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(ring + 8 + 12 * i), 4), fields[i].tag);
      EXPECT_EQ(GetLe32(ring + 12 + 12 * i), 4u);
      EXPECT_EQ(GetLe32(ring + 16 + 12 * i), static_cast<uint32_t>(fields[i].value)) << fields[i].tag;
    }

    std::string ini = PathOf(name);
    // The side file has the same name with the last three letters exchanged.
    ini.replace(ini.size() - 3, 3, "ini");
    EXPECT_EQ(IniValue(ini, "writepointer"), std::to_string(model.Pointer));
    EXPECT_EQ(IniValue(ini, "loops"), std::to_string(model.Loops));
    EXPECT_EQ(IniValue(ini, "offset"), "44");
    EXPECT_EQ(IniValue(ini, "size"), std::to_string(s.RingBytes));
  }

 private:
  Configuration* savedConfig_ = nullptr;
  int32_t savedFlags_ = 0;
  int32_t savedSize_ = 0;
  char savedTexts_[8][RUN_START_TEXT_SIZE];
};

TEST_F(RingFileTest, NamesCarryTheDeviceNumberFromTheSecondDeviceOn) {
  const struct Case {
    int device;
    const char* wav;
    const char* ini;
  } cases[] = {{0, "ring.wav", "ring.ini"}, {1, "ring2.wav", "ring2.ini"}, {9, "ring10.wav", "ring10.ini"}};
  for (const Case& c : cases) {
    char path[PATH_TEXT_SIZE + 16];
    ASSERT_EQ(RingFileName(c.device, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), FolderText() + c.wav);
    ASSERT_EQ(RingSideFileName(c.device, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), FolderText() + c.ini);
  }
  // Too small even for the bare file name, which needs 9 bytes with its terminator. The call must
  // report 0 and leave an empty text, not a shortened path.
  char small[8];
  EXPECT_EQ(RingFileName(0, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

TEST_F(RingFileTest, StartEmptiesTheFileAndWritesTheSizeIntoTheSideFile) {
  // Leftovers with a pointer and loop count of their own: starting must reset both files, or the
  // new ring would continue at the old place.
  WriteFile(PathOf("ring.wav"), "an old ring file of the last run");
  WriteFile(PathOf("ring.ini"), "[Ring]\r\nwritepointer=96\r\nloops=3\r\noffset=44\r\nsize=100\r\n");
  SetUpDevice(0, 2, 2, 0, 0);
  gRingBufferSize = static_cast<int32_t>(M);
  StartRingFile(0);
  // Not even a header is there yet; the file stays empty until the first block.
  EXPECT_EQ(ReadFile(PathOf("ring.wav")), "");
  EXPECT_EQ(gRingFileState[0].RingBytes, 4194304);
  EXPECT_EQ(IniValue(PathOf("ring.ini"), "writepointer"), "0");
  EXPECT_EQ(IniValue(PathOf("ring.ini"), "loops"), "0");
  EXPECT_EQ(IniValue(PathOf("ring.ini"), "size"), "4194304");
  EXPECT_FALSE(Exists(PathOf("ring2.wav")));
}

TEST_F(RingFileTest, BeforeTheWrapTheDataGrowsByBlockAndNoMarkerIsWritten) {
  gRingFlags = 3;
  gRingBufferSize = 1000;  // frames per channel
  // A rate of 0 here makes the header take the configured 96000 instead.
  gConfig.ActualSampleRate[3] = 0;  // no run rate: the configured one
  gConfig.SampleRate[3] = 96000;
  SetUpDevice(0, 2, 2, 3, 0);
  StartRingFile(0);
  Model model;
  for (int blocks = 1; blocks <= 3; ++blocks) {
    // Three blocks of 1200 bytes make 3600 of the ring's 4000, so the pointer doesn't reach the
    // end. The expected data is the plain stream although flags 3 ask for the marker.
    WriteBlocks(0, 300 * 4, 1, model);
    ASSERT_EQ(model.Loops, 0);
    ExpectRingFile(0, "ring.wav", model, 96000, gRunStartTexts[0], model.Stream);
  }
}

struct WrapCase {
  const char* what;
  int channels;
  int bytes;
  // In frames, as gRingBufferSize is; the ring in bytes is this times channels and bytes per
  // sample.
  int32_t ringFrames;
  int blockFrames;
  int blocks;
  int32_t flags;
};

TEST_F(RingFileTest, AfterTheWrapTheDataIsTheRingWithTheMarkerBehindTheNewestBlock) {
  const WrapCase cases[] = {
      {"16-bit stereo", 2, 2, 1000, 300, 7, 3},
      {"16-bit stereo unmarked", 2, 2, 1000, 300, 7, 1},
      {"block ends at the ring's end", 1, 2, 900, 300, 3, 3},
      {"block larger than the ring", 2, 2, 100, 250, 3, 3},
      {"block larger than the ring, unmarked", 2, 2, 100, 250, 3, 1},
      {"8-bit", 1, 1, 500, 128, 9, 3},
      {"24-bit 3 channels", 3, 3, 640, 200, 5, 3},
      {"32-bit 8 channels", 8, 4, 64, 48, 4, 3},
      {"marker runs over the ring's end", 2, 2, 10, 3, 13, 3},
  };
  // Each case starts its ring anew in the same file. In the last one 39 frames leave the pointer
  // at frame 9 of 10, so half of the two-frame marker lies at the ring's end and half at its
  // start. Blocks of 250 frames in a ring of 100 wrap several times within three writes and end at
  // frame 50 after 7 loops.
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    gRingFlags = c.flags;
    gRingBufferSize = c.ringFrames;
    gConfig.ActualSampleRate[1] = 250000;
    // Differs from the actual rate on purpose: the header must show 250000, the actual rate, when
    // there is one.
    gConfig.SampleRate[1] = 192000;
    SetUpDevice(0, c.channels, c.bytes, 1, 5);
    StartRingFile(0);
    const int frame = c.channels * c.bytes;
    Model model;
    WriteBlocks(0, int64_t{c.blockFrames} * frame, c.blocks, model);
    ASSERT_GT(model.Loops, 0);
    // Just the marker of the last block is laid over the ring, so those of earlier blocks must
    // have been overwritten by the data that followed them.
    std::string expected = model.Ring;
    if (c.flags & 2) {
      uint8_t marker[RING_MARKER_MAX_BYTES];
      const int n = BuildRingMarker(c.bytes, c.channels, marker);
      // The marker begins at the write pointer and wraps with the ring, one byte at a time.
      for (int i = 0; i < n; ++i)
        expected[static_cast<size_t>((model.Pointer + i) % (int64_t{c.ringFrames} * frame))] =
            static_cast<char>(marker[i]);
    }
    ExpectRingFile(0, "ring.wav", model, 250000, gRunStartTexts[5], expected);
    EXPECT_EQ(gRingFileState[0].WritePointer, model.Pointer);
    EXPECT_EQ(gRingFileState[0].LoopCount, model.Loops);
  }
}

TEST_F(RingFileTest, EachDeviceWritesItsOwnFiles) {
  gRingFlags = 1;
  gRingBufferSize = 400;
  gConfig.ActualSampleRate[0] = 48000;
  gConfig.ActualSampleRate[2] = 500000;
  SetUpDevice(0, 1, 2, 0, 0);
  SetUpDevice(1, 4, 2, 2, 5);
  StartRingFile(0);
  StartRingFile(1);
  EXPECT_EQ(IniValue(PathOf("ring2.ini"), "size"), "3200");
  Model first;
  Model second;
  // The writes alternate, so a pointer or file shared between the devices would mix the data.
  // Device 0 ends at 1280 - 800 = 480 and device 1 at 5120 - 3200 = 1920, each after one loop.
  for (int i = 0; i < 5; ++i) {
    WriteBlocks(0, 256, 1, first);
    WriteBlocks(1, 1024, 1, second);
  }
  ExpectRingFile(0, "ring.wav", first, 48000, gRunStartTexts[0], first.Ring);
  ExpectRingFile(1, "ring2.wav", second, 500000, gRunStartTexts[5], second.Ring);
  EXPECT_EQ(second.Loops, 1);
  EXPECT_EQ(first.Loops, 1);
}

TEST_F(RingFileTest, UnopenableFileSkipsTheBlockAndCountsIt) {
  gRingFlags = 3;
  gRingBufferSize = 100;
  SetUpDevice(0, 1, 2, 0, 0);
  StartRingFile(0);
  Model model;
  WriteBlocks(0, 40, 2, model);
  // The file vanishes in the middle of a run. The writer must not create it again, as a new file
  // would lack the data before the pointer.
  std::filesystem::remove(PathOf("ring.wav"));
  // A model of its own, so that the blocks that don't reach the file aren't added to the first
  // one.
  Model lost;
  WriteBlocks(0, 40, 2, lost);
  EXPECT_FALSE(Exists(PathOf("ring.wav")));
  EXPECT_EQ(gRingFileState[0].SkippedBlocks, 2);
  // Pointer and side file stay where the last written block left them, at 2 x 40 bytes.
  EXPECT_EQ(gRingFileState[0].WritePointer, 80);
  EXPECT_EQ(gRingFileState[0].LoopCount, 0);
  EXPECT_EQ(IniValue(PathOf("ring.ini"), "writepointer"), "80");
}

// A full disk cuts a write short: the pointer advances by the whole frames that reached the
// file, so that later blocks stay on frame boundaries.
TEST_F(RingFileTest, ShortWriteAdvancesByTheWholeFramesWritten) {
  gRingFlags = 1;
  gRingBufferSize = 1000;
  SetUpDevice(0, 2, 2, 0, 0);
  StartRingFile(0);
  // Room for the header and 150 data bytes: the first block of 100 fits, and the second is cut
  // after 50.
  gRecordingFileSizeLimit = 44 + 150;
  Model model;
  WriteBlocks(0, 100, 1, model);
  EXPECT_EQ(gRingFileState[0].WritePointer, 100);
  WriteBlocks(0, 100, 1, model);
  // The fixture doesn't restore this limit, so the test has to set it back itself.
  gRecordingFileSizeLimit = -1;
  // Frames have 4 bytes, so 50 bytes hold 12 whole frames: 100 + 48 = 148. The 2 bytes left over
  // are not counted, and the next block would overwrite them.
  EXPECT_EQ(gRingFileState[0].WritePointer, 148);  // 50 bytes reached the file
  EXPECT_EQ(IniValue(PathOf("ring.ini"), "writepointer"), "148");
  EXPECT_EQ(ReadFile(PathOf("ring.wav")).substr(44, 148), model.Stream.substr(0, 148));
}

TEST_F(RingFileTest, RingNotStartedForTheDeviceIsLeftAlone) {
  gRingFlags = 3;
  SetUpDevice(1, 2, 2, 0, 0);
  Model model;
  // The device has a full block ready; the ring size of 0 alone must keep both files from
  // appearing.
  gRingFileState[1].RingBytes = 0;
  std::vector<uint8_t> data(64, 7);
  gDeviceStates[1].BlockData = data.data();
  gDeviceStates[1].BufferBytes = 64;
  WriteRingBufferFile(1);
  EXPECT_FALSE(Exists(PathOf("ring2.wav")));
  EXPECT_FALSE(Exists(PathOf("ring2.ini")));
  // Started for other frames (another run's device): the ring is not written with these.
  gRingBufferSize = 100;
  StartRingFile(1);
  // The ring was sized for frames of 4 bytes and the device now delivers 8. Writing them would
  // break the frame boundaries, so the file must stay as empty as StartRingFile left it.
  gDeviceStates[1].ChannelCount = 4;
  WriteRingBufferFile(1);
  EXPECT_EQ(ReadFile(PathOf("ring2.wav")), "");
}

}  // namespace
