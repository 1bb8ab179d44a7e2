// Voice messages held in memory: the table of word sounds, the check that turns a word file's
// bytes into a playable image, and the joining of word data into one spoken number.
// Platform-free; the file loading and playing live in engine/voice_messages_windows.h.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int VOICE_SLOT_COUNT = 100;
constexpr int VOICE_NUMBER_WORDS = 75;     // slots 0..74 speak "0" .. "74"
constexpr int VOICE_SLOT_POINT = 79;
constexpr int VOICE_SLOT_HUNDREDS = 80;    // "100" .. "900" in 80..88
constexpr int VOICE_SLOT_TENS = 89;        // "20" .. "90" in 89..96
constexpr int VOICE_WORD_FILE_COUNT = 96;  // slots that have a word file
constexpr size_t VOICE_MESSAGE_SIZE = 200000;
constexpr size_t VOICE_HEADER_SIZE = 44;
// Most words a number can take: hundreds, tens, unit, "point" and the decimals that fit.
constexpr int VOICE_MAX_NUMBER_WORDS = 64;

// Each slot null or a whole canonical WAV image (44-byte header, data size at offset 40).
extern uint8_t* gMemorySounds[VOICE_SLOT_COUNT];
// The two buffers numbers are built in (null until the first monitoring start that needs
// them) and the one the next number goes into.
extern uint8_t* gVoiceMessageBuffers[2];
extern int gVoiceBufferIndex;

// The word of a slot, also its file name without ".wav" ("0", "overload", "100"); null for
// the unused slots.
const char* VoiceWordOfSlot(int slot);
// The slots that have a word file, in the order they are loaded.
extern const uint8_t VOICE_LOAD_ORDER[VOICE_WORD_FILE_COUNT];

// Turns the bytes read from a word file into a canonical image (null when unreadable: no
// RIFF/WAVE, no PCM "fmt " or "data" chunk within the bytes, zero channels, rate or block
// align). Chunks before "data" are skipped; a data size past the bytes is cut to them and to
// whole frames. Release the image with FreeVoiceImage.
uint8_t* MakeVoiceImage(const uint8_t* bytes, size_t count);
void FreeVoiceImage(uint8_t* image);
// Sample bytes of a canonical image.
uint32_t VoiceImageDataSize(const uint8_t* image);

// The slots of the words that speak a number text (whole: the decimals are not spoken).
// Returns their count; 0 when the text holds no number within 0..999 or would take more than
// capacity words.
int ListNumberWords(const char* text, int whole, int* slots, int capacity);

// Joins the words' data behind the header of the "0" sound into buffer. Returns the image's
// size, or 0 when "0" or a word is not loaded or the message would not fit into capacity.
size_t JoinVoiceWords(const int* slots, int count, uint8_t* const* sounds, uint8_t* buffer, size_t capacity);

// Makes the two message buffers and selects buffer 0 unless they exist; 1 when they were
// made now (the sounds are to be loaded then), 0 when they existed or could not be made.
int AllocateVoiceBuffers();
// Builds the number's message in the current buffer; its image, or null when nothing is to
// be spoken.
const uint8_t* BuildNumberMessage(const char* text, int whole);
// After a message started: the next one goes into the other buffer.
void SwitchVoiceBuffer();
// Frees every sound and both buffers; the next AllocateVoiceBuffers makes them again.
void ReleaseVoiceMemory();
