/*
 * Checks the path from a number's text to a playable message: the text becomes a list of word
 * slots, word files become WAV images with a fixed 44-byte header, and the images of the listed
 * slots are joined in one of two message buffers. The helpers at the top build WAV bytes in
 * memory, with sizes that may deliberately disagree with the content. The joining tests share the
 * global sound table and buffers, so their fixture releases both before and after each test.
 * Sounds must be set and the buffers allocated before a message can be built, and switching
 * buffers decides where the next one goes.
 */
#include "engine/voice_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the host's order, because RIFF fields are little-endian.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Leaves out the terminating zero, so that a chunk id takes exactly four bytes.
void PutText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }
// The top byte is cast before its shift, since a value of 0x80 or more shifted by 24 would not fit
// a signed int.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The defaults describe 16-bit mono PCM, so one frame is 2 bytes. Align is a field of its own
// instead of being computed from the others, which lets a case set it to zero.
struct Format {
  uint16_t Tag = 1, Channels = 1;
  uint32_t Rate = 22050;
  uint16_t Align = 2, Bits = 16;
};

Bytes FormatChunk(const Format& f, uint32_t size = 16) {
  Bytes b;
  PutText(b, "fmt ");
  Put32(b, size);
  Put16(b, f.Tag);
  Put16(b, f.Channels);
  Put32(b, f.Rate);
  Put32(b, f.Rate * f.Align);
  Put16(b, f.Align);
  Put16(b, f.Bits);
  // Size is both the claimed and the real length of the content: 18 appends two zero bytes, 14
  // cuts off the Bits field.
  b.resize(8 + size, 0);
  return b;
}

// Samples that show where each byte came from: the word's mark, then a running count.
Bytes Samples(uint8_t mark, size_t count) {
  Bytes s(count);
  // Samples(7, 6) gives 0, 7, 1, 7, 2, 7. A byte depends on its index and the mark alone, so a
  // shorter run equals the start of a longer one; the count wraps after 512 bytes.
  for (size_t i = 0; i < count; ++i) s[i] = static_cast<uint8_t>(i % 2 ? mark : i / 2);
  return s;
}

// A WAV file: RIFF header, the given chunks, a data chunk claiming dataSize over the samples.
Bytes WavFile(const std::vector<Bytes>& chunks, uint32_t dataSize, const Bytes& samples) {
  Bytes b;
  PutText(b, "RIFF");
  Put32(b, 0);
  PutText(b, "WAVE");
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  PutText(b, "data");
  // The claimed size is written as given, without regard to the samples that follow, so a case can
  // claim too much.
  Put32(b, dataSize);
  b.insert(b.end(), samples.begin(), samples.end());
  // The RIFF size leaves out the 8 bytes of the id and the size field itself. It is patched over
  // the placeholder once the total length is known.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

// 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header put the samples at offset 44.
Bytes CanonicalWav(const Bytes& samples, const Format& f = {}) {
  return WavFile({FormatChunk(f)}, static_cast<uint32_t>(samples.size()), samples);
}

// The claimed size and the number of bytes present are separate: 5000 with 10 present runs past
// the file, 3 with 4 present includes the pad byte of an odd chunk.
Bytes Chunk(const char* id, uint32_t size, size_t present) {
  Bytes b;
  PutText(b, id);
  Put32(b, size);
  b.resize(8 + present, 'x');
  return b;
}

// The image made from exactly these bytes (a heap copy of their size, so that a read past
// them is caught by the sanitizers), as bytes; empty when refused.
Bytes ImageOf(const Bytes& file) {
  auto* copy = new uint8_t[file.size() ? file.size() : 1];
  if (!file.empty()) std::memcpy(copy, file.data(), file.size());
  uint8_t* image = MakeVoiceImage(copy, file.size());
  // The source bytes go away before the image is read, so an image that still pointed into them
  // would show up as a use after free.
  delete[] copy;
  if (!image) return {};
  Bytes b(image, image + VOICE_HEADER_SIZE + VoiceImageDataSize(image));
  FreeVoiceImage(image);
  return b;
}

// A slot without a word is returned as a visible "<slot n>" text, so a wrong slot fails the
// comparison readably instead of building a string from a null pointer.
std::vector<std::string> WordsOf(const char* text, int whole, int capacity = VOICE_MAX_NUMBER_WORDS) {
  int slots[VOICE_MAX_NUMBER_WORDS];
  const int count = ListNumberWords(text, whole, slots, capacity);
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    const char* word = VoiceWordOfSlot(slots[i]);
    words.push_back(word ? word : "<slot " + std::to_string(slots[i]) + ">");
  }
  return words;
}

using Words = std::vector<std::string>;

// Hundreds come first; a rest up to 70 is one word and a larger one splits into tens and ones, so
// 171 leaves 71 and gives "100", "70", "1". Decimals are spoken digit by digit, which keeps the
// zero in 200.05. A zero integer part is silent, and numbers from 1000 up or below zero give no
// words.
TEST(VoiceNumberWords, NumbersAreSpokenAsTheirWords) {
  struct Case {
    const char* Text;
    int Whole;
    Words Expected;
  } cases[] = {
      {"42.5", 0, {"42", "point", "5"}},
      {"125", 0, {"100", "25"}},
      {"87", 0, {"80", "7"}},
      {"0.5", 0, {"point", "5"}},
      {"999.9", 0, {"900", "90", "9", "point", "9"}},
      {"70", 0, {"70"}},
      {"71", 0, {"70", "1"}},
      {"74", 0, {"70", "4"}},  // 71..99 go through the tens even where a word of their own exists
      {"20", 0, {"20"}},
      {"100", 0, {"100"}},
      {"170", 0, {"100", "70"}},
      {"171", 0, {"100", "70", "1"}},
      {"305.25", 0, {"300", "5", "point", "2", "5"}},
      {"200.05", 0, {"200", "point", "0", "5"}},
      {"42.7 kHz  ", 0, {"42", "point", "7"}},
      {"  12", 0, {"12"}},
      {"7.", 0, {"7"}},                // nothing after the point
      {"3.x", 0, {"3", "point"}},      // a character after the point but no digit
      {"42.5", 1, {"42"}},             // integer only
      {"999.9", 1, {"900", "90", "9"}},
      {"80.2", 1, {"80"}},
      {"0.5", 1, {}},
      {"1000", 0, {}},
      {"1000.5", 0, {}},
      {"garbage", 0, {}},
      {"", 0, {}},
      {"-5", 0, {}},
      {"-0.5", 0, {}},  // would truncate to 0 and be spoken without its sign
      {"nan", 0, {}},
      {"inf", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordsOf(c.Text, c.Whole), c.Expected) << '"' << c.Text << "\" whole " << c.Whole;
}

TEST(VoiceNumberWords, ANumberThatTakesMoreWordsThanThereIsRoomForSaysNothing) {
  // "42.5" needs three slots. With room for two the result is empty, not a shortened number that
  // would be heard as a different value.
  EXPECT_EQ(WordsOf("42.5", 0, 3), (Words{"42", "point", "5"}));
  EXPECT_EQ(WordsOf("42.5", 0, 2), Words{});
  // 202 words: "1", "point" and 200 digits.
  EXPECT_EQ(WordsOf(("1." + std::string(200, '7')).c_str(), 0), Words{});
}

// The table runs 0 to 74, a gap at 75, four named words, nine hundreds from 80 and eight tens from
// 89. The tens start at 20 because 10 is among the plain numbers.
TEST(VoiceWordTable, SlotsHoldTheirWordsAndTheLoadOrderCoversEveryWordOnce) {
  EXPECT_STREQ(VoiceWordOfSlot(0), "0");
  EXPECT_STREQ(VoiceWordOfSlot(74), "74");
  EXPECT_EQ(VoiceWordOfSlot(75), nullptr);
  EXPECT_STREQ(VoiceWordOfSlot(76), "overload");
  EXPECT_STREQ(VoiceWordOfSlot(77), "start");
  EXPECT_STREQ(VoiceWordOfSlot(78), "stop");
  EXPECT_STREQ(VoiceWordOfSlot(79), "point");
  EXPECT_STREQ(VoiceWordOfSlot(80), "100");
  EXPECT_STREQ(VoiceWordOfSlot(88), "900");
  EXPECT_STREQ(VoiceWordOfSlot(89), "20");
  EXPECT_STREQ(VoiceWordOfSlot(96), "90");
  for (int slot : {-1, 97, 98, 99, 100}) EXPECT_EQ(VoiceWordOfSlot(slot), nullptr) << slot;
  // Order: the four named words, the numbers, the hundreds, the tens.
  std::vector<int> seen(VOICE_SLOT_COUNT, 0);
  // Counting visits per slot catches both a word loaded twice and a word left out; slots without a
  // word must stay at 0. The sections begin at 0, 4, 79 and 88, since 4 named words and 75 numbers
  // make 79 and the hundreds add 9.
  for (int i = 0; i < VOICE_WORD_FILE_COUNT; ++i) ++seen[VOICE_LOAD_ORDER[i]];
  for (int slot = 0; slot < VOICE_SLOT_COUNT; ++slot)
    EXPECT_EQ(seen[slot], VoiceWordOfSlot(slot) ? 1 : 0) << "slot " << slot;
  EXPECT_STREQ(VoiceWordOfSlot(VOICE_LOAD_ORDER[0]), "overload");
  EXPECT_STREQ(VoiceWordOfSlot(VOICE_LOAD_ORDER[4]), "0");
  EXPECT_STREQ(VoiceWordOfSlot(VOICE_LOAD_ORDER[79]), "100");
  EXPECT_STREQ(VoiceWordOfSlot(VOICE_LOAD_ORDER[88]), "20");
}

TEST(VoiceFileImage, WordFilesAreMadeCanonicalOrRefused) {
  const Bytes s = Samples(7, 400);
  // A stereo frame takes 4 bytes, so 398 data bytes hold 99 whole frames and the image keeps 396.
  Format stereo;
  stereo.Channels = 2;
  stereo.Align = 4;
  Format noChannels;
  noChannels.Channels = 0;
  Format noAlign;
  noAlign.Align = 0;
  Format noRate;
  noRate.Rate = 0;
  Format floating;
  // Tag 3 is IEEE float. Align and Bits are set to match 32-bit mono, so the row is a consistent
  // file that simply is not PCM.
  floating.Tag = 3;
  floating.Align = 4;
  floating.Bits = 32;
  Bytes truncatedData = CanonicalWav(s);
  // The header still claims 400 bytes while 150 remain; the image must take its size from what is
  // there.
  truncatedData.resize(44 + 150);
  Bytes riffNotWave = CanonicalWav(s);
  // Offset 8 holds the form type, the only thing that tells a WAVE file from other RIFF files.
  std::memcpy(riffNotWave.data() + 8, "AVI ", 4);
  struct Case {
    const char* Name;
    Bytes File;
    long Data;  // data bytes of the image, -1: refused
  } cases[] = {
      {"canonical", CanonicalWav(s), 400},
      {"no samples", CanonicalWav({}), 0},
      {"extra chunks before the data", WavFile({Chunk("LIST", 26, 26), FormatChunk({}), Chunk("fact", 4, 4)}, 400, s), 400},
      {"odd chunk with its pad byte", WavFile({FormatChunk({}), Chunk("junk", 3, 4)}, 400, s), 400},
      {"longer fmt chunk", WavFile({FormatChunk({}, 18)}, 400, s), 400},
      {"data size past the file", WavFile({FormatChunk({})}, 1000, s), 400},
      {"data size of 4 GiB", WavFile({FormatChunk({})}, 0xFFFFFFFFu, s), 400},
      {"file cut inside the data", truncatedData, 150},
      {"half a frame at the end", WavFile({FormatChunk({})}, 401, Samples(7, 401)), 400},
      {"stereo cut to whole frames", WavFile({FormatChunk(stereo)}, 398, Samples(7, 398)), 396},
      {"chunk before the data runs past the file", WavFile({FormatChunk({}), Chunk("LIST", 5000, 10)}, 400, s), -1},
      {"fmt chunk runs past the file", WavFile({Chunk("fmt ", 0xFFFFFFF0u, 16)}, 400, s), -1},
      {"fmt chunk too short", WavFile({FormatChunk({}, 14)}, 400, s), -1},
      {"no fmt chunk", WavFile({}, 400, s), -1},
      {"fmt behind the data", [&] {
         // Appending fmt after the finished file puts the samples ahead of the format that
         // describes them.
         Bytes b = WavFile({}, 400, s);
         Bytes f = FormatChunk({});
         b.insert(b.end(), f.begin(), f.end());
         return b;
       }(), -1},
      {"no data chunk", [&] {
         Bytes b = WavFile({FormatChunk({})}, 0, {});
         // With no samples the data chunk is just its 8-byte header, so cutting 8 bytes removes
         // the chunk entirely.
         b.resize(b.size() - 8);
         return b;
       }(), -1},
      {"zero channels", CanonicalWav(s, noChannels), -1},
      {"zero block align", CanonicalWav(s, noAlign), -1},
      {"zero rate", CanonicalWav(s, noRate), -1},
      {"not PCM", CanonicalWav(s, floating), -1},
      {"RIFF but not WAVE", riffNotWave, -1},
      {"header cut at 30 bytes", [&] {
         Bytes b = CanonicalWav(s);
         // Byte 30 lies inside the fmt content, which spans offsets 20 to 35.
         b.resize(30);
         return b;
       }(), -1},
      {"empty file", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes image = ImageOf(c.File);
    // Empty can only mean refused, because an accepted file without samples still yields its 44
    // header bytes.
    if (c.Data < 0) {
      EXPECT_TRUE(image.empty());
      continue;
    }
    // An assertion and not an expectation: the checks below read fixed offsets and need the full
    // size.
    ASSERT_EQ(image.size(), 44u + c.Data);
    EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
    EXPECT_EQ(Get32(image.data() + 4), 36u + c.Data);
    EXPECT_EQ(std::memcmp(image.data() + 8, "WAVEfmt ", 8), 0);
    // The fmt chunk is cut to 16 bytes even when the file had 18, which keeps the data at offset
    // 44.
    EXPECT_EQ(Get32(image.data() + 16), 16u);
    EXPECT_EQ(std::memcmp(image.data() + 36, "data", 4), 0);
    EXPECT_EQ(Get32(image.data() + 40), static_cast<uint32_t>(c.Data));
    // The fmt content and the samples are those of the file.
    const size_t fmtAt = [&] {
      // The search starts behind the 12-byte RIFF header and skips the id and size, 8 bytes, to
      // reach the content. Filler chunks hold only 'x', so they cannot match by accident.
      for (size_t at = 12; at + 4 <= c.File.size(); ++at)
        if (std::memcmp(c.File.data() + at, "fmt ", 4) == 0) return at + 8;
      return size_t{0};
    }();
    EXPECT_EQ(Bytes(image.begin() + 20, image.begin() + 36), Bytes(c.File.begin() + fmtAt, c.File.begin() + fmtAt + 16));
    // Regenerating the pattern at the shorter length is enough, as cutting the end leaves the
    // earlier bytes unchanged.
    const Bytes expected = Samples(7, c.Data);
    EXPECT_EQ(Bytes(image.begin() + 44, image.end()), expected);
  }
}

// Any cut or damage of a word file gives a refusal or an image within the bytes read (the
// sanitizers report a read past them).
TEST(VoiceFileImage, DamagedFilesNeverReachPastTheirBytes) {
  // The LIST chunk in front moves fmt away from its usual offset, so damage also hits the walk
  // over the chunks.
  const Bytes good = WavFile({Chunk("LIST", 12, 12), FormatChunk({})}, 300, Samples(3, 300));
  // A fixed seed repeats the same damage on every run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 random(20);
  for (int round = 0; round < 3000; ++round) {
    Bytes file = good;
    // The + 1 makes both the empty file and the uncut one possible.
    file.resize(random() % (good.size() + 1));
    const int flips = static_cast<int>(random() % 4);
    for (int i = 0; i < flips && !file.empty(); ++i) file[random() % file.size()] = static_cast<uint8_t>(random());
    const Bytes image = ImageOf(file);
    if (image.empty()) continue;
    ASSERT_LE(image.size(), 44 + file.size()) << "round " << round;
    EXPECT_EQ(Get32(image.data() + 4), image.size() - 8);
    // Block align sits at header offset 32. It must not be zero, as the next check divides by it
    // to prove that the data is whole frames.
    EXPECT_NE(image[32] | image[33] << 8, 0);
    EXPECT_EQ((image.size() - 44) % (image[32] | image[33] << 8), 0u);
  }
}

// Word sounds in the table, released after each test.
class VoiceMessageTest : public ::testing::Test {
 protected:
  // The sounds and buffers are globals, so releasing first keeps a test independent of what ran
  // before it.
  void SetUp() override { ReleaseVoiceMemory(); }
  void TearDown() override { ReleaseVoiceMemory(); }

  // Frees the slot's previous image before storing the new one, so a test can replace a word
  // midway. The table owns the image from then on, and the file bytes are only needed during the
  // call.
  void SetWord(int slot, const Bytes& samples, const Format& f = {}) {
    FreeVoiceImage(gMemorySounds[slot]);
    const Bytes file = CanonicalWav(samples, f);
    gMemorySounds[slot] = MakeVoiceImage(file.data(), file.size());
    ASSERT_NE(gMemorySounds[slot], nullptr);
  }
  // Every word slot with a small sound of its own: its slot number as the mark.
  void SetAllWords(size_t bytes = 20) {
    // Using the slot as the mark makes each word's bytes recognizable inside a joined message.
    for (uint8_t slot : VOICE_LOAD_ORDER) SetWord(slot, Samples(slot, bytes));
  }
  static Bytes ImageAt(const uint8_t* image) {
    return Bytes(image, image + VOICE_HEADER_SIZE + VoiceImageDataSize(image));
  }
};

TEST_F(VoiceMessageTest, AJoinedNumberIsTheHeaderOfZeroWithTheWordsBehindIt) {
  Format other;
  // A rate unlike that of "0" makes it visible if the header were copied from the first spoken
  // word.
  other.Rate = 8000;
  SetWord(0, Samples(0, 10));
  SetWord(42, Samples(42, 6), other);  // the header is always that of "0"
  SetWord(VOICE_SLOT_POINT, Samples(VOICE_SLOT_POINT, 4));
  SetWord(5, Samples(5, 8));
  ASSERT_EQ(AllocateVoiceBuffers(), 1);
  const uint8_t* message = BuildNumberMessage("42.5", 0);
  ASSERT_NE(message, nullptr);
  Bytes expected(gMemorySounds[0], gMemorySounds[0] + 44);
  for (const Bytes& part : {Samples(42, 6), Samples(VOICE_SLOT_POINT, 4), Samples(5, 8)})
    expected.insert(expected.end(), part.begin(), part.end());
  // 6 bytes of "42", 4 of "point" and 8 of "5" make 18. The two size fields are the only header
  // bytes that differ from those of "0".
  const uint32_t data = 18;
  std::memcpy(expected.data() + 40, &data, 4);
  const uint32_t riff = 44 + 18 - 8;
  std::memcpy(expected.data() + 4, &riff, 4);
  EXPECT_EQ(ImageAt(message), expected);
}

TEST_F(VoiceMessageTest, AMissingWordOrAMissingZeroSaysNothing) {
  SetAllWords();
  ASSERT_EQ(AllocateVoiceBuffers(), 1);
  EXPECT_NE(BuildNumberMessage("87", 0), nullptr);
  FreeVoiceImage(gMemorySounds[7]);
  gMemorySounds[7] = nullptr;
  EXPECT_EQ(BuildNumberMessage("87", 0), nullptr) << "\"7\" is missing";
  EXPECT_EQ(BuildNumberMessage("42.7", 0), nullptr) << "its decimal \"7\" is missing";
  EXPECT_NE(BuildNumberMessage("42.5", 0), nullptr);
  FreeVoiceImage(gMemorySounds[0]);
  gMemorySounds[0] = nullptr;
  // None of these texts speaks a "0", yet all fail without it, because its image supplies the
  // message header.
  for (const char* text : {"42.5", "125", "0.5", "70"}) EXPECT_EQ(BuildNumberMessage(text, 0), nullptr) << text;
  // Without a word there is nothing to say.
  SetWord(0, Samples(0, 10));
  // Zero gives no words, as does 0.5 when only the integer part is wanted, so the result is null
  // although "0" is loaded again.
  EXPECT_EQ(BuildNumberMessage("0", 0), nullptr);
  EXPECT_EQ(BuildNumberMessage("0.5", 1), nullptr);
}

TEST_F(VoiceMessageTest, AMessageBeyondItsBufferIsNotBuilt) {
  SetWord(0, Samples(0, 2));
  // "900" "90" "9": 44 + 100000 + 99956 + 0 bytes is exactly the buffer; one frame more is not.
  SetWord(VOICE_SLOT_HUNDREDS + 8, Samples(1, 100000));
  SetWord(VOICE_SLOT_TENS + 7, Samples(2, 99956));
  // An empty sound still counts as a present word; it adds no bytes, which lets the total land
  // exactly on the limit of 200000.
  SetWord(9, {});
  SetWord(VOICE_SLOT_POINT, Samples(3, 2));
  ASSERT_EQ(AllocateVoiceBuffers(), 1);
  const uint8_t* message = BuildNumberMessage("999", 0);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(VoiceImageDataSize(message), VOICE_MESSAGE_SIZE - 44);
  EXPECT_EQ(BuildNumberMessage("999.9", 0), nullptr) << "\"point\" and \"9\" would overrun the buffer";
  // Giving "9" a single 2-byte frame raises the same number to 200002 bytes.
  SetWord(9, Samples(4, 2));
  EXPECT_EQ(BuildNumberMessage("999", 0), nullptr);
}

TEST_F(VoiceMessageTest, TheNextNumberIsBuiltInTheOtherBufferWhileOneIsPlaying) {
  SetAllWords();
  ASSERT_EQ(AllocateVoiceBuffers(), 1);
  uint8_t* const buffers[2] = {gVoiceMessageBuffers[0], gVoiceMessageBuffers[1]};
  // A second call reports 0 and leaves the pointers alone, so a message in use keeps its memory.
  EXPECT_EQ(AllocateVoiceBuffers(), 0) << "made once";
  EXPECT_EQ(gVoiceMessageBuffers[0], buffers[0]);
  const uint8_t* first = BuildNumberMessage("42", 0);
  ASSERT_EQ(first, buffers[0]);
  const Bytes playing = ImageAt(first);
  // Building does not change the buffer index; the switch is a separate step for once a message
  // has started. Without it the next build would overwrite the sound being played.
  SwitchVoiceBuffer();
  const uint8_t* second = BuildNumberMessage("125.5", 0);
  ASSERT_EQ(second, buffers[1]);
  EXPECT_EQ(ImageAt(first), playing);
  // A message that did not start is built again in the same buffer.
  EXPECT_EQ(BuildNumberMessage("7", 0), buffers[1]);
  SwitchVoiceBuffer();
  EXPECT_EQ(BuildNumberMessage("7", 0), buffers[0]);
  // The index stays over monitoring runs (AllocateVoiceBuffers keeps it).
  AllocateVoiceBuffers();
  EXPECT_EQ(BuildNumberMessage("8", 0), buffers[0]);
}

TEST_F(VoiceMessageTest, NoBuffersNoMessage) {
  SetAllWords();
  // The words are all loaded, so the null comes from the missing buffers alone.
  EXPECT_EQ(BuildNumberMessage("42", 0), nullptr);
}

}  // namespace
