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

// A frequency readout to be spoken: the word of a slot alone (Slot >= 0), or the number text
// joined from the words (whole: without its decimals).
struct SpokenReadout {
  int Slot;
  int Whole;
  char Text[24];
};

// What a readout number says under the channel's sayf: without bit 1 the number with its
// decimals; with bit 1 the word of its whole kHz n when n < 75 and that word is loaded, else
// the number without decimals. False when the number is empty.
bool ChooseSpokenReadout(const char* number, uint8_t sayFrequency, SpokenReadout* out);

// The road leaves its readouts here; they are spoken after it has returned. A full queue drops
// the new one (a voice that plays refuses the next ones anyway).
constexpr int SPOKEN_READOUT_QUEUE = 8;
void QueueSpokenReadout(const SpokenReadout& readout);
// The oldest queued readout; false when none waits.
bool TakeSpokenReadout(SpokenReadout* out);
