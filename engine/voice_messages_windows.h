// Voice messages through the Windows sound output: the word files of the "messages" folder
// beside the program, loaded once, and PlaySound from their memory images.
#pragma once
#include <cstdint>

// The image of "messages\<word>.wav" in the program folder; null when the file cannot be read
// or is no usable WAV file.
uint8_t* LoadVoiceFile(const char* word);
// Makes the two message buffers and loads every word file, unless the buffers exist already.
void LoadVoiceMessages();
// Plays the loaded sound of the slot (noStop: dropped while another sound plays); 1 when it
// started, 0 when the slot is empty or PlaySound refused.
int PlayVoiceSound(int slot, int noStop);
// Speaks a number text (whole: without its decimals) from its joined words; 1 when it started.
int PlayMemorySound(const char* text, int whole);
// Stops a playing sound and frees the sounds and buffers (program exit).
void FreeVoiceMessages();
