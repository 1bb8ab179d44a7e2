// The voice messages: which words speak a number, the checks of a word file, and the WAV
// image joined from the words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "legacy/engine/voice_messages.h"

namespace {

// The tests follow a spoken number from its text to a list of slots, from a slot to its word,
// through the check of a word's WAV file, to the joined message. MakeWord builds valid files with
// a 44-byte header and data of a single byte value, so a joined message shows which word each byte
// came from. The loaded words live in the global gVoiceSlots, which the fixture fills before and
// clears after each of its tests. Slot 0 has to be loaded for any message, since its header
// becomes the message's header.
std::vector<uint8_t> MakeWord(int dataBytes, uint8_t fill) {
  std::vector<uint8_t> file(44 + dataBytes, fill);
  // The shifts store the low byte first, as RIFF requires, whatever the host's byte order.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(file.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data.
  put32(4, 36 + dataBytes);
  std::memcpy(file.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  // Two 16-bit fields share each such value, the lower half coming first in the file. At 32 these
  // are the block align of 2 and the 16 bits per sample.
  put32(20, 1 | (1 << 16));  // PCM, mono
  put32(24, 22050);
  put32(28, 44100);
  put32(32, 2 | (16 << 16));
  std::memcpy(file.data() + 36, "data", 4);
  put32(40, dataBytes);
  return file;
}

// Hundreds lie at 79 plus the digit and tens at 87 plus the digit: 999.9 gives 88, 96, 9, then 79
// for the point and 9. A remainder of 0 after the hundreds adds nothing, so "300" is slot 82
// alone. Decimals are spoken digit by digit, unless Whole is 1, which drops them with the point. A
// unit behind the number is ignored. A refused text leaves the list empty.
TEST(VoiceMessages, SlotsOfSpokenNumbers) {
  const struct {
    const char* Text;
    int Whole;
    bool Spoken;
    std::vector<int> Slots;
  } cases[] = {
      {"75", 0, true, {94, 5}},  // "70", "5"
      {"71", 0, true, {94, 1}},  // above 70 always from the tens word
      {"70", 0, true, {70}},
      {"42", 0, true, {42}},
      {"123.45", 0, true, {80, 23, 79, 4, 5}},  // "100", "23", "point", "4", "5"
      {"999.9", 0, true, {88, 96, 9, 79, 9}},
      {"999.9", 1, true, {88, 96, 9}},
      {"300", 0, true, {82}},
      {"0.5", 0, true, {0, 79, 5}},
      {"12.5 kHz", 0, true, {12, 79, 5}},
      {"1000", 0, false, {}},
      {"-1", 0, false, {}},
      {"-0.5", 0, false, {}},
      {"kHz", 0, false, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> slots;
    EXPECT_EQ(ListSpokenSlots(c.Text, c.Whole, slots), c.Spoken) << c.Text;
    EXPECT_EQ(slots, c.Slots) << c.Text;
  }
}

// The slots checked are the edges of the ranges: numbers up to 74, four single words, hundreds
// from 80 and tens from 89. Slots 75 and 97 have no word and give an empty text.
TEST(VoiceMessages, WordsOfTheSlots) {
  EXPECT_EQ(GetVoiceSlotWord(0), "0");
  EXPECT_EQ(GetVoiceSlotWord(74), "74");
  EXPECT_EQ(GetVoiceSlotWord(75), "");
  EXPECT_EQ(GetVoiceSlotWord(76), "overload");
  EXPECT_EQ(GetVoiceSlotWord(77), "start");
  EXPECT_EQ(GetVoiceSlotWord(78), "stop");
  EXPECT_EQ(GetVoiceSlotWord(79), "point");
  EXPECT_EQ(GetVoiceSlotWord(80), "100");
  EXPECT_EQ(GetVoiceSlotWord(88), "900");
  EXPECT_EQ(GetVoiceSlotWord(89), "20");
  EXPECT_EQ(GetVoiceSlotWord(96), "90");
  EXPECT_EQ(GetVoiceSlotWord(97), "");
}

TEST(VoiceMessages, WordFilesThatAreRefused) {
  const std::vector<uint8_t> good = MakeWord(1000, 7);
  // The result is the number of bytes in use, here 1,044, and 0 means refused.
  EXPECT_EQ(CheckVoiceFile(good.data(), good.size()), good.size());
  // Bytes behind what the header counts are not read.
  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 500, 9);
  EXPECT_EQ(CheckVoiceFile(longer.data(), longer.size()), good.size());

  std::vector<uint8_t> truncated = good;
  truncated.resize(600);
  std::vector<uint8_t> lyingData = good;
  // Byte 41 is the second of the data size, so 0x03E8 becomes 0x40E8, which is 16,616.
  lyingData[41] = 0x40;  // data size 16,000+ in a 1,044-byte file
  std::vector<uint8_t> lyingRiff = good;
  lyingRiff[6] = 0x10;  // RIFF size beyond the file
  // Its sizes agree with each other, so only the limit can refuse it: the data alone fills a
  // buffer and the header adds 44 bytes.
  std::vector<uint8_t> tooBig = MakeWord(VOICE_BUFFER_BYTES, 1);  // can't fit a voice buffer
  std::vector<uint8_t> otherChunk = good;
  std::memcpy(otherChunk.data() + 36, "LIST", 4);
  std::vector<uint8_t> notWave = good;
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  const struct {
    const char* Name;
    const std::vector<uint8_t>* File;
    // The size is kept apart from the file so that the good file can also be offered as 43 bytes,
    // one short of a header.
    size_t Size;
  } refused[] = {
      {"truncated", &truncated, truncated.size()},  {"data size beyond the file", &lyingData, lyingData.size()},
      {"RIFF size beyond the file", &lyingRiff, lyingRiff.size()}, {"larger than a voice buffer", &tooBig, tooBig.size()},
      {"no data chunk at 36", &otherChunk, otherChunk.size()},    {"not WAVE", &notWave, notWave.size()},
      {"shorter than a header", &good, 43},
  };
  for (const auto& r : refused) EXPECT_EQ(CheckVoiceFile(r.File->data(), r.Size), 0u) << r.Name;
}

class VoiceSlotsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& slot : gVoiceSlots) slot.clear();
    // Each word has 10 + slot data bytes, so lengths differ from word to word. Slot 6 stays empty
    // for the test of a missing word.
    for (int slot : {0, 5, 23, 79, 4, 80, 94}) gVoiceSlots[slot] = MakeWord(10 + slot, static_cast<uint8_t>(slot));
  }
  void TearDown() override {
    for (auto& slot : gVoiceSlots) slot.clear();
  }
};

TEST_F(VoiceSlotsFixture, MessageIsSlotZerosHeaderAndTheWordsData) {
  std::vector<uint8_t> out(VOICE_BUFFER_BYTES, 0xEE);
  const int size = ComposeVoiceMessage("123.45", 0, out.data(), static_cast<int>(out.size()));
  // "100", "23", "point", "4", "5": data of 90, 33, 89, 14 and 15 bytes.
  const int data = 90 + 33 + 89 + 14 + 15;
  // The sum is 241, so the message has 285 bytes. The checks below read just two bytes of each
  // size field, which is enough for such values.
  ASSERT_EQ(size, 44 + data);
  EXPECT_EQ(0, std::memcmp(out.data(), gVoiceSlots[0].data(), 4));
  EXPECT_EQ(out[4] | (out[5] << 8), size - 8);
  EXPECT_EQ(out[40] | (out[41] << 8), data);
  // These 32 bytes reach from "WAVE" through the "data" id and stop before the data size, which is
  // rewritten for the message.
  EXPECT_EQ(0, std::memcmp(out.data() + 8, gVoiceSlots[0].data() + 8, 32));
  int at = 44;
  for (int slot : {80, 23, 79, 4, 5}) {
    const int bytes = 10 + slot;
    for (int i = 0; i < bytes; ++i) ASSERT_EQ(out[at + i], slot) << "slot " << slot << " byte " << i;
    at += bytes;
  }
}

TEST_F(VoiceSlotsFixture, AMissingWordSpeaksNothingAndALongMessageIsCut) {
  std::vector<uint8_t> out(VOICE_BUFFER_BYTES, 0);
  EXPECT_EQ(ComposeVoiceMessage("75", 0, out.data(), static_cast<int>(out.size())), 44 + 104 + 15);
  // The word "70" is loaded, yet one absent word silences the whole message instead of leaving a
  // gap.
  EXPECT_EQ(ComposeVoiceMessage("76", 0, out.data(), static_cast<int>(out.size())), 0) << "no \"6\"";
  EXPECT_EQ(ComposeVoiceMessage("1000", 0, out.data(), static_cast<int>(out.size())), 0);
  // Slot 5 is still loaded here, so the result of 0 comes from the absent header alone.
  gVoiceSlots[0].clear();
  EXPECT_EQ(ComposeVoiceMessage("5", 0, out.data(), static_cast<int>(out.size())), 0) << "no header";
  gVoiceSlots[0] = MakeWord(10, 0);
  std::vector<uint8_t> small(100, 0xEE);
  // The full message would take 163 bytes. The room passed is smaller than the vector, so a write
  // past it would land in byte 90 and be seen. The data size shrinks to 46 to match the cut.
  EXPECT_EQ(ComposeVoiceMessage("75", 0, small.data(), 90), 90);
  EXPECT_EQ(small[90], 0xEE) << "nothing behind the room";
  EXPECT_EQ(small[40], 90 - 44);
}

}  // namespace
