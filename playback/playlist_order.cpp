/*
 * Computes which row follows, how rows are shuffled and how long to pause, from plain values only;
 * random numbers come from the caller.
 */
#include "playback/playlist_order.h"

#include <utility>

PlaylistStep ChooseNextPlaylistEntry(int current, int count, int random, int loop, int r) {
  int next = current + 1;
  if (random && loop) next = static_cast<int>(static_cast<double>(r) / PLAYLIST_RAND_MAX * count);
  // A drawn r of 32767 gives next equal to count, so it wraps to row 0 here.
  if (next >= count) return PlaylistStep{0, loop ? 1 : 0};
  return PlaylistStep{next, 1};
}

int DrawPlaylistRow(int r, int count) {
  if (count <= 0) return 0;
  int row = static_cast<int>(static_cast<double>(r) / PLAYLIST_RAND_MAX * count);
  // With 10 rows, r = 32767 gives 10, which is cut to 9.
  if (row > count - 1) row = count - 1;
  return row < 0 ? 0 : row;
}

void ShufflePlaylistPaths(std::vector<std::string>& paths, int (*draw)(void*), void* context) {
  const int count = static_cast<int>(paths.size());
  for (int i = 0; i < count; ++i) {
    const int j = DrawPlaylistRow(draw(context), count);
    std::swap(paths[i], paths[j]);
  }
}

double ComputePlaylistDelay(float dt1, float dt2, int random, int r) {
  if (!random) return dt1;
  return dt1 + (static_cast<double>(dt2) - dt1) * r / PLAYLIST_RAND_MAX;
}
