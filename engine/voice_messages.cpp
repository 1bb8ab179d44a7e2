/*
 * Keeps word sounds as checked WAV images and assembles spoken numbers from them. A word file's
 * bytes pass through MakeVoiceImage, which rebuilds them behind one fixed 44-byte header, so that
 * JoinVoiceWords can later skip that header and append bare samples. BuildNumberMessage turns a
 * text into slots with ListNumberWords and joins their sounds in the current one of two buffers.
 * AllocateVoiceBuffers has to succeed before that, and SwitchVoiceBuffer follows once a message
 * has started.
 */
#include "engine/voice_messages.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/trigger.h"

static_assert(VOICE_SOUND_OVERLOAD == 76 && VOICE_SOUND_START == 77 && VOICE_SOUND_STOP == 78,
              "the trigger plays the word slots of this table");

uint8_t* gMemorySounds[VOICE_SLOT_COUNT];
uint8_t* gVoiceMessageBuffers[2];
int gVoiceBufferIndex;

namespace {

// Indexed by slot minus 76, so the order here has to match the slot constants; "point" at index 3
// is slot 79.
constexpr const char* kNamedWords[] = {"overload", "start", "stop", "point"};
constexpr const char* kHundreds[] = {"100", "200", "300", "400", "500", "600", "700", "800", "900"};
constexpr const char* kTens[] = {"20", "30", "40", "50", "60", "70", "80", "90"};
// "0" .. "74"
char gNumberWords[VOICE_NUMBER_WORDS][3];
bool gNumberWordsMade = false;

// The top byte is widened before its shift, because a value of 128 or more shifted by 24 would
// reach the sign bit of int.
uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// Slots 75 and 97 to 99 are absent because VoiceWordOfSlot has no word for them; a slot listed
// here must have one, since its word becomes a file name.
const uint8_t VOICE_LOAD_ORDER[VOICE_WORD_FILE_COUNT] = {
    76, 77, 78, 79, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
    36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
    56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 80,
    81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96};

const char* VoiceWordOfSlot(int slot) {
  if (slot >= 0 && slot < VOICE_NUMBER_WORDS) {
    // The number texts are made on the first request and stay in static storage, so the returned
    // pointer remains valid.
    if (!gNumberWordsMade) {
      for (int i = 0; i < VOICE_NUMBER_WORDS; ++i) std::snprintf(gNumberWords[i], sizeof gNumberWords[i], "%d", i);
      gNumberWordsMade = true;
    }
    return gNumberWords[slot];
  }
  if (slot >= VOICE_SOUND_OVERLOAD && slot <= VOICE_SLOT_POINT) return kNamedWords[slot - VOICE_SOUND_OVERLOAD];
  if (slot >= VOICE_SLOT_HUNDREDS && slot < VOICE_SLOT_HUNDREDS + 9) return kHundreds[slot - VOICE_SLOT_HUNDREDS];
  if (slot >= VOICE_SLOT_TENS && slot < VOICE_SLOT_TENS + 8) return kTens[slot - VOICE_SLOT_TENS];
  return nullptr;
}

uint8_t* MakeVoiceImage(const uint8_t* bytes, size_t count) {
  if (!bytes || count < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return nullptr;
  const uint8_t* format = nullptr;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // Every step moves on by at least the 8-byte chunk header; a chunk that runs past the bytes
  // ends the walk, except "data", which keeps what is there.
  size_t at = 12;
  while (at + 8 <= count && !data) {
    const uint8_t* chunk = bytes + at;
    const size_t size = U32(chunk + 4);
    // Cannot wrap below zero, because the loop condition guarantees that the 8 header bytes fit.
    const size_t room = count - at - 8;
    if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = size < room ? size : room;
      break;
    }
    if (size > room) break;
    // The walk ends at "data", so a format chunk counts only when it comes earlier. The size test
    // guarantees the 16 bytes read and copied below.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) format = chunk + 8;
    // Chunks are padded to even length: a size of 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!format || !data) return nullptr;
  const uint16_t tag = U16(format), channels = U16(format + 2), align = U16(format + 12);
  const uint32_t rate = U32(format + 4);
  if (tag != 1 || channels == 0 || align == 0 || rate == 0) return nullptr;
  // Relies on the zero check of align above. With 4-byte frames, 1001 bytes are cut to 1000.
  dataSize -= dataSize % align;
  auto* image = static_cast<uint8_t*>(std::malloc(VOICE_HEADER_SIZE + dataSize));
  if (!image) return nullptr;
  std::memcpy(image, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1036.
  PutU32(image + 4, static_cast<uint32_t>(VOICE_HEADER_SIZE - 8 + dataSize));
  std::memcpy(image + 8, "WAVEfmt ", 8);
  PutU32(image + 16, 16);
  std::memcpy(image + 20, format, 16);
  std::memcpy(image + 36, "data", 4);
  PutU32(image + 40, static_cast<uint32_t>(dataSize));
  if (dataSize) std::memcpy(image + VOICE_HEADER_SIZE, data, dataSize);
  return image;
}

void FreeVoiceImage(uint8_t* image) { std::free(image); }

uint32_t VoiceImageDataSize(const uint8_t* image) { return U32(image + 40); }

// Splits the integer part into words, then reads the decimals from the text itself. "285.5" gives
// slots 81 ("200"), 95 ("80"), 5, 79 ("point") and 5. The range test is written negated so that
// NaN is refused too.
int ListNumberWords(const char* text, int whole, int* slots, int capacity) {
  float read = 0.0f;
  if (!text || std::sscanf(text, "%f", &read) != 1) return 0;
  // Negative fractions would truncate to 0 and lose their sign.
  if (!(read >= 0.0f && read < 1000.0f)) return 0;
  int rest = static_cast<int>(read);
  int count = 0;
  // Refuses a word once the list is full; the callers then return 0, so a number is not spoken in
  // part.
  auto add = [&](int slot) {
    if (count >= capacity) return false;
    slots[count++] = slot;
    return true;
  };
  if (rest >= 100) {
    const int h = rest / 100;
    if (!add(VOICE_SLOT_HUNDREDS + h - 1)) return 0;
    rest -= h * 100;
  }
  // 1..70 have words of their own; 71..99 are a tens word and a unit.
  if (rest > 70) {
    const int t = rest / 10;
    if (!add(VOICE_SLOT_TENS + t - 2)) return 0;
    rest -= t * 10;
  }
  // A zero remainder adds no word: "200" is slot 81 alone, and "0.5" begins with "point".
  if (rest > 0 && !add(rest)) return 0;
  if (!whole) {
    const char* point = std::strchr(text, '.');
    if (point && point[1]) {
      if (!add(VOICE_SLOT_POINT)) return 0;
      // Taking the digits from the text keeps trailing zeros and avoids float rounding: "7.50"
      // ends in slots 5 and 0.
      for (const char* d = point + 1; std::isdigit(static_cast<unsigned char>(*d)); ++d)
        if (!add(*d - '0')) return 0;
    }
  }
  return count;
}

size_t JoinVoiceWords(const int* slots, int count, uint8_t* const* sounds, uint8_t* buffer, size_t capacity) {
  const uint8_t* zero = sounds[0];
  if (!zero || capacity < VOICE_HEADER_SIZE) return 0;
  // The header of "0" supplies the sample format of the entire message; only its two size fields
  // are rewritten at the end.
  std::memcpy(buffer, zero, VOICE_HEADER_SIZE);
  size_t at = VOICE_HEADER_SIZE;
  for (int i = 0; i < count; ++i) {
    if (slots[i] < 0 || slots[i] >= VOICE_SLOT_COUNT || !sounds[slots[i]]) return 0;
    const uint8_t* word = sounds[slots[i]];
    const size_t size = VoiceImageDataSize(word);
    // The subtraction cannot wrap, as at starts within capacity and each accepted word keeps it
    // there.
    if (size > capacity - at) return 0;
    std::memcpy(buffer + at, word + VOICE_HEADER_SIZE, size);
    at += size;
  }
  PutU32(buffer + 40, static_cast<uint32_t>(at - VOICE_HEADER_SIZE));
  PutU32(buffer + 4, static_cast<uint32_t>(at - 8));
  return at;
}

// After a failed allocation a buffer already made is kept, and the next call tries only the
// missing one.
int AllocateVoiceBuffers() {
  if (gVoiceMessageBuffers[0] && gVoiceMessageBuffers[1]) return 0;
  for (uint8_t*& buffer : gVoiceMessageBuffers) {
    if (!buffer) buffer = static_cast<uint8_t*>(std::calloc(VOICE_MESSAGE_SIZE, 1));
    if (!buffer) return 0;
  }
  gVoiceBufferIndex = 0;
  return 1;
}

const uint8_t* BuildNumberMessage(const char* text, int whole) {
  // Overwrites whatever the current buffer held, so the index must already have moved off a
  // message that is still playing.
  uint8_t* buffer = gVoiceMessageBuffers[gVoiceBufferIndex & 1];
  if (!buffer) return nullptr;
  int slots[VOICE_MAX_NUMBER_WORDS];
  const int count = ListNumberWords(text, whole, slots, VOICE_MAX_NUMBER_WORDS);
  // A number without a word (0 without decimals) says nothing.
  if (count == 0) return nullptr;
  return JoinVoiceWords(slots, count, gMemorySounds, buffer, VOICE_MESSAGE_SIZE) ? buffer : nullptr;
}

void SwitchVoiceBuffer() { gVoiceBufferIndex = (gVoiceBufferIndex + 1) & 1; }

// Nulling the pointers makes a repeated call harmless and lets AllocateVoiceBuffers report new
// buffers again.
void ReleaseVoiceMemory() {
  for (uint8_t*& sound : gMemorySounds) {
    FreeVoiceImage(sound);
    sound = nullptr;
  }
  for (uint8_t*& buffer : gVoiceMessageBuffers) {
    std::free(buffer);
    buffer = nullptr;
  }
}
