// Loading the voice slots from the "messages" folder of the program and playing them.
#pragma once
#include <cstdint>
#include <vector>

// The word's file (program folder + "/messages/" + word + ".wav"), read only as far as its
// header says and only when it passes CheckVoiceFile; empty when missing or refused.
std::vector<uint8_t> LoadVoiceFile(const char* word);
// Makes the two voice buffers and fills the slots; a missing or refused file leaves its slot
// empty and the others speak.
void LoadVoiceMessages();
// Speaks the number text from one of the two voice buffers in turn, without stopping a
// sound that plays; 1 when it started.
int PlayMemorySound(const char* text, int whole);
// Plays one slot's word as it is (asynchronous, no default sound); noStop leaves a sound that
// plays alone. 1 when it started.
int PlayVoiceSlot(int slot, int noStop);
// The channel's "start" while its recording is open, else its "stop".
void PlayStartStopSound(int channel);
// "overload"; 1 when it started.
int PlayOverloadSound(int channel);
