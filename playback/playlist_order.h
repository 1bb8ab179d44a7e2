// The order of a playlist: the entry after the current one, the shuffle and the random delay.
// Random numbers are passed in (0..32767, as the C run time's rand gives them).
#pragma once
#include <string>
#include <vector>

constexpr int PLAYLIST_RAND_MAX = 32767;

struct PlaylistStep {
  int Next;       // the row to select
  int Continues;  // 0: the list has ended
};

// After row current of count rows: the next row, or with random and loop a drawn one; past the
// last row the list wraps to row 0 and goes on only with loop.
PlaylistStep ChooseNextPlaylistEntry(int current, int count, int random, int loop, int r);

// A row drawn from 0..count - 1 for a random number r.
int DrawPlaylistRow(int r, int count);

// Swaps each row with a drawn one, from the first row to the last; draw gives the numbers.
void ShufflePlaylistPaths(std::vector<std::string>& paths, int (*draw)(void*), void* context);

// The delay before an entry in seconds: dt1, or with random dt1 + (dt2 - dt1) x r / 32767.
double ComputePlaylistDelay(float dt1, float dt2, int random, int r);
