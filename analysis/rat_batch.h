// Rat/mice batch naming: the rat IDs of a batch start and the file name preview lines.
#pragma once
#include <cstdint>
#include <string>

// Largest first rat ID accepted; with up to eight channels added twice (the next start and the
// file name) the IDs stay well inside 32 bits.
constexpr int32_t MAX_RAT_ID = 999999999;

// The first rat ID proposed at a batch start: 1 when there was none (0), else the old one plus
// the active channels. An ID that would pass MAX_RAT_ID starts again at 1.
int32_t NextFirstRatId(int32_t old, int activeChannels);

// A typed rat ID: a whole number 0..MAX_RAT_ID with blanks around it. 0 (id unchanged) for
// anything else.
int ParseRatId(const char* text, int32_t* id);

// A typed batch number ("%i" with blanks around it); 0 (number unchanged) when it is no number
// or does not fit 32 bits.
int ParseBatchNumber(const char* text, int32_t* number);

// One preview line: prefix, rat ID, ".wav" and " (name)" when the channel has a name.
std::string RatBatchFileNameLine(const char* prefix, long long ratId, const char* channelName);

// The stored prefix: blanks trimmed, one blank appended with withSpace; the result fits in
// size bytes (the text is cut to leave room for the blank).
void StoreRatBatchPrefix(const char* typed, int withSpace, char* prefix, int size);
