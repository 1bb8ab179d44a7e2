// The voice messages under Wine: the words the build speaks into the "messages" folder, loaded
// from beside this executable as the program loads them from beside itself, and played through
// waveOut into the rig's sink.
#include "engine/voice_messages_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/trigger.h"
#include "engine/voice_messages.h"
#include "tests/rig/rig_support.h"

namespace {

std::string SelfFolder() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path = self;
  return path.substr(0, path.find_last_of('\\') + 1);
}

const std::string kBuiltWords = SelfFolder() + "..\\..\\ui\\messages\\";
const std::string kMessages = SelfFolder() + "messages\\";

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Loud 10 ms pieces of a sink recording (left channel), and where the first and last lie.
struct Heard {
  int LoudPieces = 0;
  int First = -1, Last = -1;
};

Heard Listen(const std::vector<int16_t>& stereo) {
  Heard heard;
  const size_t piece = RIG_SAMPLE_RATE / 100;
  for (size_t p = 0; (p + 1) * piece * 2 <= stereo.size(); ++p) {
    int peak = 0;
    for (size_t i = p * piece; i < (p + 1) * piece; ++i) peak = std::max(peak, std::abs(stereo[2 * i]));
    if (peak < 500) continue;
    ++heard.LoudPieces;
    if (heard.First < 0) heard.First = static_cast<int>(p);
    heard.Last = static_cast<int>(p);
  }
  return heard;
}

class VoiceMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeVoiceMessages();
    RemoveWords();
  }
  void TearDown() override {
    FreeVoiceMessages();
    RemoveWords();
  }
  static void RemoveWords() {
    std::error_code error;
    std::filesystem::remove_all(kMessages, error);
  }
  // The built words beside this executable, but those in leaveOut.
  void CopyBuiltWords(const std::vector<std::string>& leaveOut = {}) {
    if (GetFileAttributesA(kBuiltWords.c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the build made no voice words (espeak-ng or sox missing)";
    ASSERT_TRUE(CreateDirectoryA(kMessages.c_str(), nullptr));
    for (uint8_t slot : VOICE_LOAD_ORDER) {
      const std::string word = VoiceWordOfSlot(slot);
      bool skip = false;
      for (const std::string& left : leaveOut) skip |= left == word;
      if (skip) continue;
      const std::string from = kBuiltWords + word + ".wav", to = kMessages + word + ".wav";
      ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << "the build made no " << from;
    }
  }
  // Plays through play() into the sink and returns what was heard.
  template <typename Play>
  Heard RecordSink(Play play, DWORD waitMs) {
    const std::string raw = SelfFolder() + "voice_sink.raw";
    std::string reply = SendRigSoundCommand("sink record " + raw);
    EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
    play();
    Sleep(waitMs);
    reply = SendRigSoundCommand("sink stop");
    EXPECT_TRUE(IsRigReplyOk(reply)) << reply;
    std::vector<int16_t> samples;
    EXPECT_TRUE(ReadRigSinkRecording(raw, &samples));
    DeleteFileA(raw.c_str());
    return Listen(samples);
  }
};

TEST_F(VoiceMessagesTest, TheBuiltWordsFillEverySlotInTheFormatOfZero) {
  ASSERT_NO_FATAL_FAILURE(CopyBuiltWords());
  if (IsSkipped()) return;
  LoadVoiceMessages();
  ASSERT_NE(gVoiceMessageBuffers[0], nullptr);
  ASSERT_NE(gVoiceMessageBuffers[1], nullptr);
  const uint8_t* zero = gMemorySounds[0];
  ASSERT_NE(zero, nullptr);
  // 22050 Hz 16-bit mono PCM.
  EXPECT_EQ(zero[20] | zero[21] << 8, 1);
  EXPECT_EQ(zero[22] | zero[23] << 8, 1);
  EXPECT_EQ(U32(zero + 24), 22050u);
  EXPECT_EQ(zero[34] | zero[35] << 8, 16);
  for (int slot = 0; slot < VOICE_SLOT_COUNT; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const uint8_t* sound = gMemorySounds[slot];
    if (!VoiceWordOfSlot(slot)) {
      EXPECT_EQ(sound, nullptr);
      continue;
    }
    ASSERT_NE(sound, nullptr) << VoiceWordOfSlot(slot);
    EXPECT_EQ(std::memcmp(sound + 20, zero + 20, 16), 0) << VoiceWordOfSlot(slot) << " differs in format from \"0\"";
    // A spoken word lasts about 0.2 .. 1.5 s.
    EXPECT_GT(VoiceImageDataSize(sound), 22050u * 2 / 5) << VoiceWordOfSlot(slot);
    EXPECT_LT(VoiceImageDataSize(sound), 22050u * 2 * 3 / 2) << VoiceWordOfSlot(slot);
  }
  // The longest number fits a message buffer.
  EXPECT_NE(BuildNumberMessage("777.777", 0), nullptr);

  // Loaded once: a later monitoring start keeps the table.
  RemoveWords();
  uint8_t* start = gMemorySounds[VOICE_SOUND_START];
  LoadVoiceMessages();
  EXPECT_EQ(gMemorySounds[VOICE_SOUND_START], start);
  FreeVoiceMessages();
  for (uint8_t* sound : gMemorySounds) EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(gVoiceMessageBuffers[0], nullptr);
}

TEST_F(VoiceMessagesTest, WithoutTheMessagesFolderNothingPlays) {
  LoadVoiceMessages();
  for (uint8_t* sound : gMemorySounds) EXPECT_EQ(sound, nullptr);
  for (int slot : {0, 42, VOICE_SOUND_OVERLOAD, VOICE_SOUND_START, VOICE_SOUND_STOP, 99, 100, -1})
    EXPECT_EQ(PlayVoiceSound(slot, 0), 0) << slot;
  EXPECT_EQ(PlayMemorySound("42.5", 0), 0);
  EXPECT_EQ(PlayMemorySound("125", 1), 0);
}

TEST_F(VoiceMessagesTest, ANumberIsHeardWholeAndTheNextOneIsDroppedWhileItPlays) {
  ASSERT_NO_FATAL_FAILURE(CopyBuiltWords());
  if (IsSkipped()) return;
  LoadVoiceMessages();
  int slots[VOICE_MAX_NUMBER_WORDS];
  const int count = ListNumberWords("42.5", 0, slots, VOICE_MAX_NUMBER_WORDS);
  ASSERT_EQ(count, 3);
  double seconds = 0;
  for (int i = 0; i < count; ++i) seconds += VoiceImageDataSize(gMemorySounds[slots[i]]) / 44100.0;
  int first = -1, second = -1;
  const Heard heard = RecordSink(
      [&] {
        first = PlayMemorySound("42.5", 0);
        second = PlayMemorySound("7", 0);
      },
      static_cast<DWORD>(seconds * 1000) + 1200);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "a number does not cut off one that is still playing";
  ASSERT_GT(heard.LoudPieces, 0) << "nothing reached the sink";
  // The three words, heard from the first loud piece to the last (their own silences at the
  // ends were cut when they were made).
  const double span = (heard.Last - heard.First + 1) / 100.0;
  EXPECT_NEAR(span, seconds, 0.25) << "heard for " << span << " s";
}

TEST_F(VoiceMessagesTest, WithoutZeroNoNumberIsSpokenButTheWordsStillPlay) {
  ASSERT_NO_FATAL_FAILURE(CopyBuiltWords({"0"}));
  if (IsSkipped()) return;
  LoadVoiceMessages();
  EXPECT_EQ(gMemorySounds[0], nullptr);
  EXPECT_EQ(PlayMemorySound("42.5", 0), 0);
  EXPECT_EQ(PlayMemorySound("125", 1), 0);
  for (int slot : {VOICE_SOUND_OVERLOAD, VOICE_SOUND_STOP, VOICE_SOUND_START}) {
    SCOPED_TRACE(VoiceWordOfSlot(slot));
    int started = -1;
    const Heard heard = RecordSink([&] { started = PlayVoiceSound(slot, slot == VOICE_SOUND_OVERLOAD); }, 1500);
    EXPECT_EQ(started, 1);
    EXPECT_GT(heard.LoudPieces, 10);
  }
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Word files edited by hand: extra chunks, a lying data size, a cut header, an empty file.
TEST_F(VoiceMessagesTest, EditedWordFilesAreReadWithinTheirBytes) {
  ASSERT_NO_FATAL_FAILURE(CopyBuiltWords());
  if (IsSkipped()) return;
  const std::string start = ReadBytes(kBuiltWords + "start.wav");
  ASSERT_GT(start.size(), 44u);
  const std::string samples = start.substr(44);
  // "start": a LIST chunk between the header and the fmt chunk, as editors write them.
  std::string list = std::string("LIST") + std::string("\x0a\0\0\0", 4) + std::string("INFOISFT\0\0", 10);
  std::string edited = start.substr(0, 12) + list + start.substr(12);
  const uint32_t riff = static_cast<uint32_t>(edited.size() - 8);
  edited.replace(4, 4, reinterpret_cast<const char*>(&riff), 4);
  ASSERT_NO_FATAL_FAILURE(WriteBytes(kMessages + "start.wav", edited));
  // "overload": a data size far past the end of the file.
  std::string lying = ReadBytes(kBuiltWords + "overload.wav");
  const size_t overloadData = lying.size() - 44;
  lying.replace(40, 4, "\xf0\xff\xff\x7f", 4);
  ASSERT_NO_FATAL_FAILURE(WriteBytes(kMessages + "overload.wav", lying));
  ASSERT_NO_FATAL_FAILURE(WriteBytes(kMessages + "stop.wav", ReadBytes(kBuiltWords + "stop.wav").substr(0, 30)));
  ASSERT_NO_FATAL_FAILURE(WriteBytes(kMessages + "point.wav", ""));

  LoadVoiceMessages();
  const uint8_t* loaded = gMemorySounds[VOICE_SOUND_START];
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded), 44), start.substr(0, 44));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded) + 44, VoiceImageDataSize(loaded)), samples);
  ASSERT_NE(gMemorySounds[VOICE_SOUND_OVERLOAD], nullptr);
  EXPECT_EQ(VoiceImageDataSize(gMemorySounds[VOICE_SOUND_OVERLOAD]), overloadData);
  EXPECT_EQ(gMemorySounds[VOICE_SOUND_STOP], nullptr);
  EXPECT_EQ(gMemorySounds[VOICE_SLOT_POINT], nullptr);
  EXPECT_EQ(PlayVoiceSound(VOICE_SOUND_STOP, 0), 0);
  // Without "point" a number with decimals says nothing; its whole part still can.
  EXPECT_EQ(PlayMemorySound("42.5", 0), 0);
  EXPECT_EQ(PlayMemorySound("42.5", 1), 1);
}

// "start" and "stop" cut off what plays; the others are dropped while something plays.
TEST_F(VoiceMessagesTest, OnlyStartAndStopCutOffAPlayingSound) {
  ASSERT_NO_FATAL_FAILURE(CopyBuiltWords());
  if (IsSkipped()) return;
  LoadVoiceMessages();
  int results[4] = {-1, -1, -1, -1};
  RecordSink(
      [&] {
        results[0] = PlayMemorySound("999.9", 0);
        results[1] = PlayVoiceSound(VOICE_SOUND_OVERLOAD, 1);
        results[2] = PlayVoiceSound(42, 1);
        results[3] = PlayVoiceSound(VOICE_SOUND_START, 0);
      },
      1200);
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
  EXPECT_EQ(results[3], 1);
}

}  // namespace
