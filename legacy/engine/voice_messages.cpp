/*
 * Turns a number text into a list of word slots and joins the samples of those words into one WAV
 * image. ListSpokenSlots picks the slots, ComposeVoiceMessage copies their data behind the header
 * of slot 0. The joining relies on slots filled with files that passed CheckVoiceFile, because it
 * takes their data sizes from the headers without checking them again.
 */
#include "legacy/engine/voice_messages.h"

#include <cstdlib>
#include <cstring>

std::vector<uint8_t> gVoiceSlots[VOICE_SLOTS];

namespace {

uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

void WriteU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t DataBytesOf(const std::vector<uint8_t>& file) { return ReadU32(file.data() + 40); }

}  // namespace

std::string GetVoiceSlotWord(int slot) {
  if (slot >= 0 && slot <= 74) return std::to_string(slot);
  switch (slot) {
    case VOICE_OVERLOAD:
      return "overload";
    case VOICE_START:
      return "start";
    case VOICE_STOP:
      return "stop";
    case VOICE_POINT:
      return "point";
    default:
      break;
  }
  if (slot >= 80 && slot <= 88) return std::to_string((slot - 79) * 100);
  if (slot >= 89 && slot <= 96) return std::to_string((slot - 87) * 10);
  return "";
}

// Reads no more than the first 44 bytes of data, so a caller may pass the header alone together
// with the length of the whole file.
size_t CheckVoiceFile(const uint8_t* data, size_t fileBytes) {
  if (!data || fileBytes < static_cast<size_t>(VOICE_HEADER_BYTES)) return 0;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(data + 36, "data", 4) != 0)
    return 0;
  const uint64_t whole = static_cast<uint64_t>(ReadU32(data + 4)) + 8;
  const uint64_t dataBytes = ReadU32(data + 40);
  if (whole > fileBytes || whole < static_cast<uint64_t>(VOICE_HEADER_BYTES)) return 0;
  // The sums are 64-bit, so a huge size field cannot wrap round and pass.
  if (VOICE_HEADER_BYTES + dataBytes > whole || VOICE_HEADER_BYTES + dataBytes > VOICE_BUFFER_BYTES) return 0;
  return static_cast<size_t>(whole);
}

bool ListSpokenSlots(const char* text, int whole, std::vector<int>& slots) {
  slots.clear();
  if (!text) return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // The negated comparison also refuses NaN, which a plain value < 0 would let through.
  if (end == text || !(value >= 0) || value >= 1000) return false;
  int n = static_cast<int>(value);
  // 271 gives slot 81 (200), then 71 is left and gives slot 94 (70) and slot 1.
  if (n >= 100) {
    slots.push_back(79 + n / 100);
    n %= 100;
  }
  // The rule speaks tens above 70 from the tens words and the units after them, so 71..74
  // are "70" and a unit although their own words are shipped; 1..70 have their own words.
  if (n > 70) {
    slots.push_back(87 + n / 10);
    n %= 10;
  }
  if (n > 0) slots.push_back(n);
  // Zero is said as a word of its own; the rule alone would say nothing for it.
  if (slots.empty()) slots.push_back(0);
  // Decimals come from the text, not from the double, which keeps zeros and avoids rounding:
  // "3.05" gives 3, point, 0, 5. A point at the very end is not spoken.
  if (!whole) {
    const char* point = std::strchr(text, '.');
    if (point && point[1] != '\0') {
      slots.push_back(VOICE_POINT);
      for (const char* c = point + 1; *c >= '0' && *c <= '9'; ++c) slots.push_back(*c - '0');
    }
  }
  return true;
}

int ComposeVoiceMessage(const char* text, int whole, uint8_t* out, int capacity) {
  std::vector<int> slots;
  if (!ListSpokenSlots(text, whole, slots) || !out || capacity < VOICE_HEADER_BYTES) return 0;
  // Slot 0 is needed even when no zero is spoken, since its header describes the whole message.
  if (gVoiceSlots[0].empty()) return 0;
  // Every word is checked before the first write, so a refused message leaves out untouched.
  for (int slot : slots)
    if (gVoiceSlots[slot].empty()) return 0;
  std::memcpy(out, gVoiceSlots[0].data(), VOICE_HEADER_BYTES);
  int size = VOICE_HEADER_BYTES;
  for (int slot : slots) {
    const std::vector<uint8_t>& word = gVoiceSlots[slot];
    int bytes = static_cast<int>(DataBytesOf(word));
    if (bytes > capacity - size) bytes = capacity - size;
    std::memcpy(out + size, word.data() + VOICE_HEADER_BYTES, bytes);
    size += bytes;
  }
  // Both size fields still hold the values of slot 0 and must match the joined length: 1044 bytes
  // in all give 1000 here and 1036 in the RIFF field.
  WriteU32(out + 40, static_cast<uint32_t>(size - VOICE_HEADER_BYTES));
  WriteU32(out + 4, static_cast<uint32_t>(size - 8));
  return size;
}
