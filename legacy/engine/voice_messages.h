// The voice messages: the word sounds in their 100 slots, the checks a word file passes, and
// spoken numbers joined from the words. Platform-free; loading and playing are in
// voice_output.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int VOICE_SLOTS = 100;
constexpr int VOICE_BUFFER_BYTES = 20000;
constexpr int VOICE_HEADER_BYTES = 44;
constexpr int VOICE_OVERLOAD = 76;
constexpr int VOICE_START = 77;
constexpr int VOICE_STOP = 78;
constexpr int VOICE_POINT = 79;

// Each slot holds a whole word file, empty when its file is missing or refused.
extern std::vector<uint8_t> gVoiceSlots[VOICE_SLOTS];

// The word whose file fills the slot ("0".."74", "overload", "start", "stop", "point",
// "100".."900", "20".."90"); empty for a slot without a word.
std::string GetVoiceSlotWord(int slot);

// The bytes of a word file that are used: its RIFF size + 8, when the file holds them, its
// header is the plain 44-byte one and its data fit behind the header and into a voice buffer;
// 0 when it is refused.
size_t CheckVoiceFile(const uint8_t* data, size_t fileBytes);

// The slots that speak the number text, in order; false when it is not spoken (below 0, 1000
// or above, no number). whole leaves the decimals out.
bool ListSpokenSlots(const char* text, int whole, std::vector<int>& slots);

// The message of the text as one WAV image in out (slot 0's header, the words' data): its
// bytes, cut at capacity; 0 when it is not spoken or a word it needs is empty.
int ComposeVoiceMessage(const char* text, int whole, uint8_t* out, int capacity);
