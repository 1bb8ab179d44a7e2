// The platform-free playback steps over files held in memory.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playback/playback_file.h"
#include "tests/playback/wav_image.h"

namespace {

// Checks the playback steps against WAV images held in memory. A MemoryFile stands for the open
// file, and ReaderOf binds it to the read, seek and size callbacks that the playback code calls.
// The walk fills a WavFileLayout, ComputePlaybackSection turns that into a byte range, and the
// range seeds the PlaybackReadState that ReadPlaybackBlock uses up. The order matters because the
// walk leaves the file position at the first data byte and block reads go on from there. The tests
// for rate, buffer size, output codes, volume and log text need no file and compare computed
// values with fixed ones.
struct MemoryFile {
  std::vector<uint8_t> Bytes;
  // Stays between 0 and the size, because MemorySeek refuses anything else and MemoryRead advances
  // only by what it copied.
  int64_t Position = 0;
  int Reads = 0;
};

// A read at or over the end still succeeds and reports fewer bytes, down to 0, so callers have to
// look at bytesRead to notice the end. With 10 bytes left, a request for 16 copies 10 and returns
// 1.
int MemoryRead(void* context, void* data, uint32_t bytes, uint32_t* bytesRead) {
  auto* f = static_cast<MemoryFile*>(context);
  ++f->Reads;
  int64_t left = static_cast<int64_t>(f->Bytes.size()) - f->Position;
  // The clamp runs in 64 bits before narrowing, so a negative remainder would become 0 and not a
  // huge unsigned count.
  uint32_t n = static_cast<uint32_t>(std::max<int64_t>(0, std::min<int64_t>(bytes, left)));
  // An empty vector may hand out a null data pointer, which memcpy must not get even for zero
  // bytes.
  if (n) std::memcpy(data, f->Bytes.data() + f->Position, n);
  f->Position += n;
  *bytesRead = n;
  return 1;
}
int MemorySeek(void* context, int64_t offset) {
  auto* f = static_cast<MemoryFile*>(context);
  // An offset equal to the size is allowed: it is the end position, where the next read gives 0
  // bytes. A refused seek leaves the position as it was.
  if (offset < 0 || offset > static_cast<int64_t>(f->Bytes.size())) return 0;
  f->Position = offset;
  return 1;
}
int64_t MemorySize(void* context) {
  return static_cast<int64_t>(static_cast<MemoryFile*>(context)->Bytes.size());
}
// The reader keeps the bare pointer, so the MemoryFile has to outlive it. Readers made from the
// same file share its position.
PlaybackFileReader ReaderOf(MemoryFile* f) { return {f, MemoryRead, MemorySeek, MemorySize}; }

// Works on its own copy of the bytes, which is gone on return; only the result and the layout come
// out. Tests that go on to read samples build their own MemoryFile instead.
WavWalkResult Walk(const std::vector<uint8_t>& bytes, WavFileLayout* layout) {
  MemoryFile file{bytes};
  return WalkPlaybackFile(ReaderOf(&file), layout);
}

// An output setting of 0 or less keeps the file's rate. Small settings act as a factor, so 10 with
// 44100 gives 441000 and 100 with 48000 gives 4800000, yet 10 leaves 96000 unchanged. From 101 on
// the setting is itself the rate.
TEST(PlaybackRate, FollowsTheRule) {
  struct Case {
    int32_t Out, File, Expected;
  } cases[] = {
      {0, 44100, 44100},     {-44100, 44100, 44100}, {10, 44100, 441000},
      {10, 96000, 96000},    {1, 48000, 48000},      {100, 48000, 4800000},
      {101, 44100, 101},     {22050, 96000, 22050},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputePlaybackRate(c.Out, c.File), c.Expected) << c.Out << " " << c.File;
}

TEST(PlaybackWalk, FindsFormatAndDataBehindOddAndExtraChunks) {
  WavImage image = MakeWavImage(2, 44100, 2, 1000);
  // A payload of 7 takes 8 + 7 + 1 = 16 bytes in the file. A walk that forgot the pad byte would
  // read the next chunk header one byte early.
  image.InsertChunkBefore("fmt ", "LIST", 7);   // odd: a pad byte follows
  image.InsertChunkBefore("data", "JUNK", 3);
  image.AppendChunk("TIME", 17);                // metadata behind the samples
  WavFileLayout layout;
  ASSERT_EQ(Walk(image.Bytes(), &layout), WAV_WALK_OK);
  EXPECT_EQ(layout.Channels, 2);
  EXPECT_EQ(layout.SampleRate, 44100u);
  EXPECT_EQ(layout.BlockAlign, 4);
  EXPECT_EQ(layout.BitsPerSample, 16);
  // 1000 frames of 2 channels with 2 bytes each; the chunk behind the samples must not be counted
  // in.
  EXPECT_EQ(layout.DataBytes, 4000);
  EXPECT_EQ(layout.DataStart, image.DataOffset());
}

// Each case damages one thing in an otherwise good image, so the expected code can be traced to
// that one change. The result codes keep apart a missing RIFF header, a missing form or data
// chunk, bad header values and a format that is not PCM.
TEST(PlaybackWalk, RefusesDamagedAndForeignFiles) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    WavWalkResult Expected;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, WAV_WALK_NOT_RIFF});
  std::vector<uint8_t> riffx = MakeWavImage(1, 8000, 2, 100).Bytes();
  riffx[3] = 'X';
  cases.push_back({"not RIFF", riffx, WAV_WALK_NOT_RIFF});
  std::vector<uint8_t> shortFile = MakeWavImage(1, 8000, 2, 100).Bytes();
  shortFile.resize(30);
  cases.push_back({"shorter than a header", shortFile, WAV_WALK_NOT_RIFF});
  std::vector<uint8_t> noWave = MakeWavImage(1, 8000, 2, 100).Bytes();
  // Bytes 8 to 11 hold the form type, behind "RIFF" and the size. The file is still RIFF, so the
  // answer is NOT_FOUND and not NOT_RIFF.
  std::memcpy(noWave.data() + 8, "AVI ", 4);
  cases.push_back({"no WAVE form", noWave, WAV_WALK_NOT_FOUND});

  WavImage many = MakeWavImage(1, 8000, 2, 100);
  // With the format chunk in front and ten fillers between, the data is the twelfth chunk, beyond
  // the walk's limit.
  for (int i = 0; i < 10; ++i) many.InsertChunkBefore("data", "JUNK", 2);
  cases.push_back({"data after more than ten chunks", many.Bytes(), WAV_WALK_NOT_FOUND});
  WavImage nine = MakeWavImage(1, 8000, 2, 100);
  // One format chunk and eight fillers make the data the tenth chunk, the last position shown to
  // be accepted.
  for (int i = 0; i < 8; ++i) nine.InsertChunkBefore("data", "JUNK", 2);
  cases.push_back({"data as the tenth chunk", nine.Bytes(), WAV_WALK_OK});

  WavImage beforeData = MakeWavImage(2, 44100, 2, 1000);
  beforeData.InsertChunkBefore("data", "LIST", 8);
  std::vector<uint8_t> cutBefore = beforeData.Bytes();
  // Leaves 4 of the 8 payload bytes, so the chunk claims more than the file holds. Ahead of the
  // data this is an error, while a data chunk cut short is still played.
  cutBefore.resize(beforeData.PayloadOffset("LIST") + 4);
  cases.push_back({"cut before the data", cutBefore, WAV_WALK_BAD_HEADER});
  WavImage hugeList = MakeWavImage(1, 8000, 2, 100);
  hugeList.InsertChunkBefore("fmt ", "LIST", 4);
  std::vector<uint8_t> huge = hugeList.Bytes();
  // The LIST chunk comes first, so its id is at 12 and its size at 16. The little-endian value is
  // 0x7FFFFFF0: positive as a signed 32-bit number, but adding the payload offset 20 would
  // overflow one, so the position has to be computed wider.
  std::memcpy(huge.data() + 16, "\xF0\xFF\xFF\x7F", 4);
  cases.push_back({"chunk size past the file", huge, WAV_WALK_BAD_HEADER});

  struct Field {
    const char* Name;
    int Offset;  // into the format payload
    int Size;
    uint32_t Value;
  } fields[] = {{"0 channels", 2, 2, 0},   {"0 rate", 4, 4, 0},
                {"0 block align", 12, 2, 0}, {"block align below channels", 12, 2, 1},
                {"absurd channels", 2, 2, 60000}, {"absurd rate", 4, 4, 0xFFFFFFFF}};
  for (const Field& f : fields) {
    WavImage image = MakeWavImage(2, 44100, 2, 100);
    std::vector<uint8_t> bytes = image.Bytes();
    // Stores the value low byte first, as WAV fields are: 60000 is 0xEA60 and goes in as 0x60,
    // 0xEA.
    for (int i = 0; i < f.Size; ++i)
      bytes[image.FormatOffset() + f.Offset + i] = static_cast<uint8_t>(f.Value >> (8 * i));
    cases.push_back({f.Name, bytes, WAV_WALK_BAD_HEADER});
  }
  struct Tag {
    const char* Name;
    uint16_t Value;
  } tags[] = {{"float", 3}, {"A-law", 6}, {"mu-law", 7}, {"ADPCM", 2}, {"extensible, short", 0xFFFE}};
  // The tag is the first two bytes of the format payload. 0xFFFE is refused here because the
  // payload has no extension that could name a sub-format.
  for (const Tag& t : tags) {
    WavImage image = MakeWavImage(2, 44100, 2, 100);
    std::vector<uint8_t> bytes = image.Bytes();
    bytes[image.FormatOffset()] = static_cast<uint8_t>(t.Value);
    bytes[image.FormatOffset() + 1] = static_cast<uint8_t>(t.Value >> 8);
    cases.push_back({t.Name, bytes, WAV_WALK_NOT_PCM});
  }
  for (const Case& c : cases) {
    WavFileLayout layout;
    EXPECT_EQ(Walk(c.Bytes, &layout), c.Expected) << c.Name;
  }
}

// The extensible form of the format chunk: its sub-format decides.
TEST(PlaybackWalk, ExtensibleFormatIsTakenOnlyWithThePcmSubFormat) {
  // The part of the 16-byte sub-format GUID that follows its two-byte format code. The code counts
  // as PCM only when all of this tail matches.
  const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  struct Case {
    const char* Name;
    uint16_t SubFormat;
    int DamagedTailByte;  // -1: the standard GUID tail
    WavWalkResult Expected;
  } cases[] = {{"PCM", 1, -1, WAV_WALK_OK},
               {"float", 3, -1, WAV_WALK_NOT_PCM},
               {"mu-law", 7, -1, WAV_WALK_NOT_PCM},
               {"PCM code of a foreign GUID", 1, 9, WAV_WALK_NOT_PCM}};
  for (const Case& c : cases) {
    WavImage image = MakeWavImage(4, 96000, 3, 50, RAMP_SAMPLES);
    // Edits the chunk inside the image, not the finished bytes, because the payload grows and both
    // Bytes() and DataOffset() are asked for afterwards.
    std::vector<uint8_t>& format = image.Chunks[0].Payload;
    format[0] = 0xFE;
    format[1] = 0xFF;
    // The extra size 22 covers what follows it: 2 bytes of valid bits, 4 of mask and the 16-byte
    // sub-format.
    const uint8_t extra[8] = {22, 0, 24, 0, 0, 0, 0, 0};  // extra size, valid bits, mask
    format.insert(format.end(), extra, extra + 8);
    format.push_back(static_cast<uint8_t>(c.SubFormat));
    format.push_back(static_cast<uint8_t>(c.SubFormat >> 8));
    format.insert(format.end(), tail, tail + 14);
    // The tail begins at 26, behind 16 basic bytes, 8 extra bytes and the 2-byte code. Flipping
    // one bit at 26 + 9 = 35 makes the GUID foreign while the code still says PCM.
    if (c.DamagedTailByte >= 0) format[26 + c.DamagedTailByte] ^= 0x01;
    WavFileLayout layout;
    EXPECT_EQ(Walk(image.Bytes(), &layout), c.Expected) << c.Name;
    if (c.Expected == WAV_WALK_OK) {
      EXPECT_EQ(layout.Channels, 4);
      EXPECT_EQ(layout.BlockAlign, 12);
      EXPECT_EQ(layout.DataBytes, 600);
      EXPECT_EQ(layout.DataStart, image.DataOffset());
    }
  }
}

// A recording cut short, its "data" size saying more than the file holds: what is there
// plays, in whole frames, and then the end of the data comes as for any file.
TEST(PlaybackWalk, DataCutShortHoldsTheWholeFramesThatAreThere) {
  struct Case {
    int Channels, BytesPerSample, Frames;
    int CutBytes;          // taken off the end of the file
    int64_t Expected;      // data bytes
  } cases[] = {
      {2, 2, 1000, 10, 3988},      // 4000 - 10, down to whole 4-byte frames
      {1, 2, 500, 1, 998},
      {3, 3, 100, 9, 891},         // exactly one 9-byte frame short
      {2, 2, 100, 400, 0},         // nothing of the data left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Channels * 10 + c.BytesPerSample);
    WavImage image = MakeWavImage(c.Channels, 44100, c.BytesPerSample, c.Frames, RAMP_SAMPLES);
    std::vector<uint8_t> bytes = image.Bytes();
    // The chunk header keeps its old size, so the walk has to compare it with the real file size.
    // For the first case 3990 bytes remain, which is 997 whole frames or 3988 bytes.
    bytes.resize(bytes.size() - c.CutBytes);
    MemoryFile file{bytes};
    PlaybackFileReader reader = ReaderOf(&file);
    WavFileLayout layout;
    ASSERT_EQ(WalkPlaybackFile(reader, &layout), WAV_WALK_OK);
    EXPECT_EQ(layout.DataBytes, c.Expected);
    EXPECT_EQ(layout.DataStart, image.DataOffset());
    // Block reading starts at the current position, so the walk must end on the first sample even
    // when no data is left.
    EXPECT_EQ(file.Position, image.DataOffset());

    // The whole file from 0: the section clamp gives the same bytes, and the read stops there.
    PlaybackSection all = ComputePlaybackSection(layout, 0, 0);
    EXPECT_EQ(all.Bytes, c.Expected);
    PlaybackSection late = ComputePlaybackSection(layout, 0, 100.0);
    EXPECT_EQ(late.Bytes, c.Expected);
    // The section length goes in twice: once as what is left to read and once as the full length
    // that a loop or playlist step restores.
    PlaybackReadState state{all.Bytes, all.Start, all.Bytes, c.BytesPerSample};
    PlaybackReadOptions options{};
    // Larger than the longest case, 3988 bytes, so a single call has to reach the end of the data.
    std::vector<uint8_t> block(8192, 0xEE);
    uint32_t got = 0;
    ASSERT_EQ(ReadPlaybackBlock(reader, &state, options, block.data(), 8192, &got), 1);
    EXPECT_EQ(got, static_cast<uint32_t>(c.Expected));
    EXPECT_EQ(state.RemainingBytes, 0);
    for (int64_t i = 0; i < c.Expected; ++i)
      ASSERT_EQ(block[i], bytes[image.DataOffset() + i]) << i;
  }
}

// An end time of 0 means up to the end of the data. Start and length are each cut down to whole
// frames, since a start inside a frame would swap or tear the channels.
TEST(PlaybackSection, FromToInWholeFramesAndNeverPastTheData) {
  // Five seconds of 16-bit stereo at 176400 bytes a second, with the samples starting at 44. A
  // start of 1.5 s skips 264600 bytes, and 2 s of play are 352800.
  WavFileLayout layout{2, 44100, 176400, 4, 16, 44, 5 * 176400, 1};
  struct Case {
    double From, To;
    int64_t Start, Bytes;
  } cases[] = {
      {0, 0, 44, 5 * 176400},
      {1.5, 3.5, 44 + 264600, 352800},
      {0, 1.0, 44, 176400},
      {4.0, 9.0, 44 + 4 * 176400, 176400},  // clamped at the end of the data
      {7.0, 8.0, 44 + 5 * 176400, 0},       // starts behind the data
      {0.00001, 0.00003, 44 + 0, 0},        // 1.76 bytes skip and 3.5 bytes: whole frames
      {2.0, 1.0, 44 + 2 * 176400, 0},       // reversed range plays nothing
  };
  for (const Case& c : cases) {
    PlaybackSection s = ComputePlaybackSection(layout, c.From, c.To);
    EXPECT_EQ(s.Start, c.Start) << c.From << ".." << c.To;
    EXPECT_EQ(s.Bytes, c.Bytes) << c.From << ".." << c.To;
  }
  // Frames of 9 bytes, where rounding to a power of two would go wrong. At 396900 bytes a second,
  // 0.001 s is 396.9 bytes, which comes down to 44 frames or 396 bytes.
  WavFileLayout odd{3, 44100, 3 * 44100 * 3, 9, 24, 100, 9 * 1000, 1};
  PlaybackSection s = ComputePlaybackSection(odd, 0.001, 0.002);
  // The data start, 100, is no multiple of 9, so alignment is measured from there and not from the
  // start of the file.
  EXPECT_EQ((s.Start - 100) % 9, 0);
  EXPECT_EQ(s.Bytes % 9, 0);
}

// Sizes are powers of two for 16-bit samples. For 24-bit stereo 131072 would leave 2 bytes over in
// 6-byte frames, while 3 x 65536 = 196608 holds exactly 32768 frames.
TEST(PlaybackBuffer, HoldsHalfASecondOfWholeFrames) {
  struct Case {
    int32_t Channels, Rate, Bytes, Expected;
  } cases[] = {
      {2, 44100, 2, 131072},  // 32768 doubled twice reaches 88200
      {1, 8000, 2, 32768},    // at least one doubling
      {2, 44100, 3, 196608},  // three times the value before the last doubling
      {1, 441000, 2, 524288},
      {0, 44100, 2, 0},
  };
  for (const Case& c : cases) {
    int32_t bytes = ComputePlaybackBufferBytes(c.Channels, c.Rate, c.Bytes);
    EXPECT_EQ(bytes, c.Expected) << c.Channels << " " << c.Rate;
    // Zero channels would make the divisor of the remainder 0.
    if (c.Channels) {
      EXPECT_EQ(bytes % (c.Channels * c.Bytes), 0);
    }
  }
}

// Code 1 flips the top bit, so 0 becomes -32768. Code 2 drops the low four bits, so 1000 becomes
// 62. Code 3 does the same and adds 2048, which gives 2110. An unknown code such as 9 leaves the
// samples alone, like code 0.
TEST(PlaybackOutputCodes, AllFourFormats) {
  const int16_t in[] = {0, 32767, -32768, 16, -16, 1000};
  struct Case {
    uint8_t Format;
    int16_t Out[6];
  } cases[] = {
      {0, {0, 32767, -32768, 16, -16, 1000}},
      {1, {-32768, -1, 0, -32752, 32752, -31768}},
      {2, {0, 2047, -2048, 1, -1, 62}},
      {3, {2048, 4095, 0, 2049, 2047, 2110}},
      {9, {0, 32767, -32768, 16, -16, 1000}},
  };
  for (const Case& c : cases) {
    int16_t samples[6];
    // The conversion works in place, so each format starts from a fresh copy.
    std::memcpy(samples, in, sizeof in);
    ConvertOutputSamples(samples, 6, c.Format);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(samples[i], c.Out[i]) << int(c.Format) << " " << i;
  }
}

// Factors follow 10^(dB/20), with 0 dB giving exactly 1. The factors and peaks are reused from
// block to block here, so the order of the steps matters.
TEST(PlaybackVolume, FactorsScalingAndPeaks) {
  const int32_t db[4] = {-6, 3, 0, 0};
  float factors[4];
  ComputeVolumeFactors(db, 0, factors);
  EXPECT_NEAR(factors[0], 0.501, 0.001);
  EXPECT_NEAR(factors[1], 1.413, 0.001);
  EXPECT_EQ(factors[2], 1.0f);

  // Sound card: the second channel's volume counts only when individual is in force.
  EXPECT_TRUE(IsVolumeScalingNeeded(VOLUME_PATH_SOUND_CARD, db, 0, 2, 0));
  const int32_t onlySecond[4] = {0, 3, 0, 0};
  EXPECT_FALSE(IsVolumeScalingNeeded(VOLUME_PATH_SOUND_CARD, onlySecond, 0, 2, 0));
  EXPECT_TRUE(IsVolumeScalingNeeded(VOLUME_PATH_SOUND_CARD, onlySecond, 1, 2, 0));
  // The NI-DAQmx path counts the second channel without the individual flag, but not when there is
  // just one channel.
  EXPECT_TRUE(IsVolumeScalingNeeded(VOLUME_PATH_NI_DAQMX, onlySecond, 0, 2, 0));
  EXPECT_FALSE(IsVolumeScalingNeeded(VOLUME_PATH_NI_DAQMX, onlySecond, 0, 1, 0));
  const int32_t none[4] = {0, 0, 0, 0};
  EXPECT_FALSE(IsVolumeScalingNeeded(VOLUME_PATH_SOUND_CARD, none, 1, 2, 0));
  // The last flag asks for scaling even with all volumes at 0 dB.
  EXPECT_TRUE(IsVolumeScalingNeeded(VOLUME_PATH_SOUND_CARD, none, 0, 2, 1));

  // Even samples x 0.501, odd x 1.413, clamped; the peaks by parity.
  int16_t samples[] = {10000, 10000, -30000, 30000, 20000, -25000};
  int peak1 = 0, peak2 = 0;
  int* peaks[4] = {&peak1, &peak2, nullptr, nullptr};
  ApplyPlaybackVolume(VOLUME_PATH_SOUND_CARD, reinterpret_cast<uint8_t*>(samples), sizeof samples,
                      2, 2, factors, 1, sizeof samples, peaks);
  // Results are cut toward zero, not rounded: 5011.87 becomes 5011 and -15035.6 becomes -15035.
  EXPECT_EQ(samples[0], 5011);
  EXPECT_EQ(samples[1], 14125);
  EXPECT_EQ(samples[2], -15035);
  EXPECT_EQ(samples[3], 32767);
  EXPECT_EQ(samples[5], -32768);
  EXPECT_EQ(peak1, 15035);
  // A peak is an absolute value, so -32768 gives 32768. That does not fit into int16_t, which is
  // why peaks are int.
  EXPECT_EQ(peak2, 32768);

  // 8-bit: around 128; four channels by index modulo 4; silenced plays silence.
  uint8_t bytes[] = {228, 28, 200, 56};
  ApplyPlaybackVolume(VOLUME_PATH_SOUND_CARD, bytes, 4, 1, 2, factors, 1, 4, peaks);
  // 228 lies 100 above the middle; 100 x 0.501 is cut to 50 and the 128 is added back.
  EXPECT_EQ(bytes[0], 128 + 50);
  EXPECT_EQ(bytes[1], 0);  // -100 x 1.413 clamps at -128
  const int32_t four[4] = {0, -6, -12, 6};
  ComputeVolumeFactors(four, 0, factors);
  int16_t quad[] = {1000, 1000, 1000, 1000, 2000, 2000, 2000, 2000};
  int p[4] = {0, 0, 0, 0};
  int* quadPeaks[4] = {&p[0], &p[1], &p[2], &p[3]};
  ApplyPlaybackVolume(VOLUME_PATH_SOUND_CARD, reinterpret_cast<uint8_t*>(quad), sizeof quad, 2, 4,
                      factors, 1, sizeof quad, quadPeaks);
  EXPECT_EQ(quad[4], 2000);
  EXPECT_EQ(quad[5], 1002);
  EXPECT_EQ(quad[6], 502);
  EXPECT_EQ(quad[7], 3990);
  // The largest scaled value of the fourth channel: 1000 gives 1995 and 2000 gives 3990.
  EXPECT_EQ(p[3], 3990);
  ComputeVolumeFactors(four, 1, factors);
  ApplyPlaybackVolume(VOLUME_PATH_SOUND_CARD, reinterpret_cast<uint8_t*>(quad), sizeof quad, 2, 4,
                      factors, 1, sizeof quad, quadPeaks);
  for (int16_t s : quad) EXPECT_EQ(s, 0);

  // The NI-DAQmx path alternates factors for any channel count; only counted bytes peak.
  const int32_t ni[4] = {-6, 3, 0, 0};
  ComputeVolumeFactors(ni, 0, factors);
  // Two frames of three channels. Factors go by sample index, so sample 2, the third channel, gets
  // 0.501 and sample 3, the first channel again, gets 1.413.
  int16_t three[] = {1000, 1000, 1000, 1000, 30000, 30000};
  int n1 = 0, n2 = 0;
  int* niPeaks[4] = {&n1, &n2, nullptr, nullptr};
  ApplyPlaybackVolume(VOLUME_PATH_NI_DAQMX, reinterpret_cast<uint8_t*>(three), sizeof three, 2, 3,
                      factors, 1, 8, niPeaks);
  EXPECT_EQ(three[2], 501);
  EXPECT_EQ(three[3], 1412);
  // 8 counted bytes are four samples, so the two 30000s are scaled but stay out of the peaks.
  EXPECT_EQ(n1, 501);
  EXPECT_EQ(n2, 1412);
}

// A block-read fixture: 16-bit samples 1, 2, 3, ... in the data.
struct BlockRead {
  WavImage Image;
  MemoryFile File;
  WavFileLayout Layout{};
  PlaybackReadState State{};
  PlaybackReadOptions Options{};

  // Does the steps in their required order, so the file stands at sample 1 and State covers the
  // whole data when a test begins.
  explicit BlockRead(int samples) : Image(MakeWavImage(1, 8000, 2, samples, RAMP_SAMPLES)) {
    File.Bytes = Image.Bytes();
    EXPECT_EQ(WalkPlaybackFile(ReaderOf(&File), &Layout), WAV_WALK_OK);
    PlaybackSection s = ComputePlaybackSection(Layout, 0, 0);
    State = {s.Bytes, s.Start, s.Bytes, 2};
  }
  // Successive calls go on where the last one stopped, because position and remaining bytes live
  // in File and State.
  std::vector<int16_t> Read(uint32_t bytes, uint32_t* got = nullptr) {
    // -7 occurs neither in the ramp nor as silence, so a sample that ReadPlaybackBlock did not
    // write shows up in the comparison.
    std::vector<int16_t> block(bytes / 2, -7);
    uint32_t n = 0;
    ReadPlaybackBlock(ReaderOf(&File), &State, Options, reinterpret_cast<uint8_t*>(block.data()),
                      bytes, &n);
    if (got) *got = n;
    return block;
  }
};

// Silence for 16-bit data is the sample value 1 here, not 0. The reported count covers file bytes
// only: 5 samples give 10 of the 16 requested, and a read behind the end gives 0 with a block full
// of silence.
TEST(PlaybackRead, EndPadsWithSilenceAndStops) {
  BlockRead r(5);
  uint32_t got = 0;
  std::vector<int16_t> block = r.Read(16, &got);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(block, (std::vector<int16_t>{1, 2, 3, 4, 5, 1, 1, 1}));
  EXPECT_EQ(r.State.RemainingBytes, 0);
  block = r.Read(16, &got);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(block, std::vector<int16_t>(8, 1));
}

// A paused read fills the block with silence and takes nothing from the file, so play resumes at
// sample 1.
TEST(PlaybackRead, PauseHoldsThePosition) {
  BlockRead r(8);
  r.Options.Paused = 1;
  EXPECT_EQ(r.Read(8), std::vector<int16_t>(4, 1));
  r.Options.Paused = 0;
  EXPECT_EQ(r.Read(8), (std::vector<int16_t>{1, 2, 3, 4}));
}

// Three samples go into a block of eight, so the read wraps several times in one call. The first
// block stops after 2, and the second therefore starts with 3.
TEST(PlaybackRead, SeamlessLoopRepeatsAShortFileInsideEachBlock) {
  BlockRead r(3);
  r.Options.SeamlessLoop = 1;
  r.Options.LoopPlaying = 1;
  EXPECT_EQ(r.Read(16), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}));
  EXPECT_EQ(r.Read(16), (std::vector<int16_t>{3, 1, 2, 3, 1, 2, 3, 1}));
  // Without the loop the file ends in the block that reaches its end.
  r.Options.LoopPlaying = 0;
  EXPECT_EQ(r.Read(16), (std::vector<int16_t>{2, 3, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(r.State.RemainingBytes, 0);
}

TEST(PlaybackRead, SeamlessLoopOfASectionOfWholeBlocksGoesOn) {
  // The section ends exactly at a block end: the next block wraps instead of ending.
  BlockRead r(4);
  r.Options.SeamlessLoop = 1;
  r.Options.LoopPlaying = 1;
  EXPECT_EQ(r.Read(8), (std::vector<int16_t>{1, 2, 3, 4}));
  uint32_t got = 0;
  EXPECT_EQ(r.Read(8, &got), (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(got, 8u);
  // An empty section gives silence and does not spin.
  r.State.SectionBytes = 0;
  r.State.RemainingBytes = 0;
  EXPECT_EQ(r.Read(8, &got), std::vector<int16_t>(4, 1));
  EXPECT_EQ(got, 0u);
}

// Context for the playlist callback: Calls counts how often the reader asked for more, and Accept
// = 0 makes the callback report that the list has ended.
struct NextFile {
  BlockRead* Reader;
  int Calls = 0;
  int Accept = 1;
};
int ContinueWithSameFile(void* context, PlaybackReadState* state) {
  auto* next = static_cast<NextFile*>(context);
  ++next->Calls;
  if (!next->Accept) return 0;
  // Both steps are needed: the count tells the reader how much it may take, and the seek moves the
  // file back from its end. A refusal changes neither.
  state->RemainingBytes = state->SectionBytes;
  return MemorySeek(&next->Reader->File, state->SectionStart);
}

TEST(PlaybackRead, SeamlessPlaylistContinuesInTheSameBlock) {
  BlockRead r(3);
  NextFile next{&r};
  r.Options.SeamlessLoop = 1;
  r.Options.PlaylistSeamless = 1;
  r.Options.ContinuePlaylist = ContinueWithSameFile;
  // Only the address is kept, so next has to live as long as r is read.
  r.Options.Context = &next;
  EXPECT_EQ(r.Read(10), (std::vector<int16_t>{1, 2, 3, 1, 2}));
  // Five samples need the three of the file and two more, so one continuation fills the block.
  EXPECT_EQ(next.Calls, 1);
  next.Accept = 0;
  // One sample is left from the continued file; then the callback refuses and silence fills the
  // rest.
  EXPECT_EQ(r.Read(10), (std::vector<int16_t>{3, 1, 1, 1, 1}));
  EXPECT_EQ(r.State.RemainingBytes, 0);
}

// Channels at 0 dB are left out. When the first two are equal and the others 0, one value stands
// without a channel number. Each label starts with a space, so the text can be put straight behind
// the file name, and it is empty when nothing is set.
TEST(PlaybackLogText, VolumeLabels) {
  struct Case {
    int32_t Db[4];
    const char* Text;
  } cases[] = {
      {{0, 0, 0, 0}, ""},
      {{-6, 3, 0, 0}, " ch1: -6dB ch2: +3dB"},
      {{-6, -6, 0, 0}, " -6dB"},
      {{0, 3, 0, -2}, " ch2: +3dB ch4: -2dB"},
      {{4, 0, 1, 0}, " ch1: +4dB ch3: +1dB"},
  };
  for (const Case& c : cases) {
    char text[128];
    FormatPlaybackVolumeText(c.Db, text, sizeof text);
    EXPECT_STREQ(text, c.Text);
  }
  char line[256];
  const int32_t db[4] = {-6, 3, 0, 0};
  FormatPlaybackLogLine("03/04/26 10:11:12,345", "C:\\x y\\a.wav", db, line, sizeof line);
  EXPECT_STREQ(line, "03/04/26 10:11:12,345 C:\\x y\\a.wav ch1: -6dB ch2: +3dB\r\n");
  // Unlike the playback line, this one starts with the line break, has none at its end, and turns
  // the space inside the time stamp into a tab.
  FormatTestSignalLogLine("03/04/26 10:11:12,345", line, sizeof line);
  EXPECT_STREQ(line, "\r\n03/04/26\t10:11:12,345\tTest_signal_playback");
}

}  // namespace
