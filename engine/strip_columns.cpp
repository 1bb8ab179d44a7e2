#include "engine/strip_columns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/display_surface.h"
#include "engine/fft.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "engine/display_layout.h"

namespace {

constexpr uint32_t BLACK_PIXEL = 0;
constexpr int GRID_DOT_SPACING = 6;
constexpr int GRID_ROW_COLUMNS = 7;
constexpr int OVERLOAD_MARK_BINS = 5;
constexpr int STRIP_ROW_SPACING = 4;
constexpr uint8_t HETERODYNE_MONITOR = 4;
// A column that never wraps (no strip laid out) still stays far from overflowing.
constexpr int32_t UNLAID_COLUMN_LIMIT = 1 << 30;

// Inside block processing the spectrogram columns of each strip are gathered in a small tile,
// column by column (one column's pixels side by side). A tile ends when it is full, when the
// columns stop following each other (a wrap) and at a line end of the surface; its rows then
// go into the surface a few with each of the strip's next columns, so that the writes around
// the caches spread over the block instead of stalling it, and all of them at the block's end.
// Marks drawn meanwhile onto a held pixel go into its tile, so that the picture is the one that
// writing each column straight into the surface gives.
constexpr int TILE_COLUMNS = 16;
constexpr int TILE_MAX_ROWS = 1024;

struct ColumnTile {
  int Count;      // columns held; 0: none
  int FirstX;     // surface x of the first
  int BottomY;    // surface y of every column's first pixel (the strip bottom)
  int Rows;       // pixels per column, from BottomY upward
  int Written;    // rows from the bottom already in the surface
  const uint8_t* Bits;  // the surface the columns belong to
  int32_t Width;
  uint32_t* Pixels;  // column j at j * Rows
};

// The tile being filled, and the one before it whose rows are being written.
struct StripTiles {
  ColumnTile Filling, Writing;
  alignas(64) uint32_t Memory[2][TILE_COLUMNS * TILE_MAX_ROWS];
};

StripTiles gStripTiles[CHANNEL_COUNT];
bool gTiling;
int gHeldTiles;
// Inside block processing each magnitude's pixel is read from one table, the palette entry of
// its contrast index, made again when the tables or their content differ from what it was made
// of (compared at the first spectrogram column of each block).
struct ColumnPixelTable {
  const uint32_t* Palette;
  const uint8_t* Contrast;
  uint32_t PaletteCopy[PALETTE_COLOURS];
  uint8_t ContrastCopy[CONTRAST_TABLE_BYTES];
  uint32_t Pixels[CONTRAST_TABLE_BYTES];
};

ColumnPixelTable* gPixelTable;
bool gPixelTableChecked;  // in this block

// Null when the table cannot be had.
const uint32_t* ColumnPixels() {
  if (!gPixelTable) gPixelTable = new (std::nothrow) ColumnPixelTable{};
  if (!gPixelTable) return nullptr;
  ColumnPixelTable& t = *gPixelTable;
  if (gPixelTableChecked && t.Palette == gPaletteTable && t.Contrast == gContrastTable) return t.Pixels;
  gPixelTableChecked = true;
  if (t.Palette == gPaletteTable && t.Contrast == gContrastTable &&
      std::memcmp(t.PaletteCopy, gPaletteTable, sizeof t.PaletteCopy) == 0 &&
      std::memcmp(t.ContrastCopy, gContrastTable, sizeof t.ContrastCopy) == 0)
    return t.Pixels;
  t.Palette = gPaletteTable;
  t.Contrast = gContrastTable;
  std::memcpy(t.PaletteCopy, gPaletteTable, sizeof t.PaletteCopy);
  std::memcpy(t.ContrastCopy, gContrastTable, sizeof t.ContrastCopy);
  for (size_t m = 0; m < CONTRAST_TABLE_BYTES; ++m) t.Pixels[m] = t.PaletteCopy[t.ContrastCopy[m] & 15];
  return t.Pixels;
}

// The tile of the newest column: the marks of a column mostly fall into it.
ColumnTile* gNewestTile;

bool TileHolds(const ColumnTile& t, int x, int y) {
  return t.Count > 0 && x >= t.FirstX && x < t.FirstX + t.Count && y <= t.BottomY - t.Written &&
         y > t.BottomY - t.Rows;
}

// The strips are far larger than the processor's caches: whole 64-byte lines of a row go
// around them (no read of the line before it is written), the rest pixel by pixel. Four rows
// of four columns at a time are turned from the tile's column order into rows. Writes rows
// Written .. to - 1; the tile is free once all are written.
void WriteTileRows(ColumnTile& t, int to) {
  if (t.Count == 0) return;
  to = std::min(to, t.Rows);
  if (HasDisplaySurface() && t.Bits == gDisplayBits && t.Width == gDisplayWidth) {
    const ptrdiff_t n = t.Rows;
    const ptrdiff_t up = gDisplayWidth;  // from a row to the one above it
    uint32_t* const bottom = DisplayRow(t.BottomY) + t.FirstX;
    const bool full = t.Count == TILE_COLUMNS;
    for (int k = t.Written; k < to;) {
      uint32_t* const row = bottom + k * up;
      const uint32_t* const from = t.Pixels + k;
#if defined(__SSE2__)
      auto lineStart = [](const uint32_t* r) { return (reinterpret_cast<uintptr_t>(r) & 63) == 0; };
      if (full && lineStart(row)) {
        if (k + 4 <= to && lineStart(row + up) && lineStart(row + 2 * up) && lineStart(row + 3 * up)) {
          for (int j = 0; j < TILE_COLUMNS; j += 4) {
            const uint32_t* p = from + j * n;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * n));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * n));
            const __m128i ab0 = _mm_unpacklo_epi32(a, b), cd0 = _mm_unpacklo_epi32(c, d);
            const __m128i ab2 = _mm_unpackhi_epi32(a, b), cd2 = _mm_unpackhi_epi32(c, d);
            _mm_stream_si128(reinterpret_cast<__m128i*>(row + j), _mm_unpacklo_epi64(ab0, cd0));
            _mm_stream_si128(reinterpret_cast<__m128i*>(row + up + j), _mm_unpackhi_epi64(ab0, cd0));
            _mm_stream_si128(reinterpret_cast<__m128i*>(row + 2 * up + j), _mm_unpacklo_epi64(ab2, cd2));
            _mm_stream_si128(reinterpret_cast<__m128i*>(row + 3 * up + j), _mm_unpackhi_epi64(ab2, cd2));
          }
          k += 4;
          continue;
        }
        for (int j = 0; j < TILE_COLUMNS; j += 4) {
          const __m128i v = _mm_set_epi32(static_cast<int>(from[(j + 3) * n]), static_cast<int>(from[(j + 2) * n]),
                                          static_cast<int>(from[(j + 1) * n]), static_cast<int>(from[j * n]));
          _mm_stream_si128(reinterpret_cast<__m128i*>(row + j), v);
        }
        ++k;
        continue;
      }
#endif
      for (int j = 0; j < t.Count; ++j) row[j] = from[j * n];
      ++k;
    }
  }
  t.Written = to;
  if (to < t.Rows) return;
  t.Count = 0;
  --gHeldTiles;
}

void FlushTile(ColumnTile& t) { WriteTileRows(t, t.Rows); }

void FlushTiles() {
  for (int c = 0; c < CHANNEL_COUNT && gHeldTiles > 0; ++c) {
    FlushTile(gStripTiles[c].Writing);
    FlushTile(gStripTiles[c].Filling);
  }
#if defined(__SSE2__)
  _mm_sfence();  // the lines written around the caches are seen before what follows
#endif
}

// One pixel of a mark: into the tile that holds it, else into the surface.
void PutTiledPixel(int x, int y, uint32_t pixel) {
  if (!IsInsideDisplay(x, y)) return;
  if (gHeldTiles > 0) {
    // Strips do not overlap: at most one tile holds the pixel.
    if (gNewestTile && TileHolds(*gNewestTile, x, y)) {
      ColumnTile& t = *gNewestTile;
      t.Pixels[(x - t.FirstX) * t.Rows + (t.BottomY - y)] = pixel;
      return;
    }
    for (StripTiles& strip : gStripTiles)
      for (ColumnTile* t : {&strip.Filling, &strip.Writing}) {
        if (!TileHolds(*t, x, y)) continue;
        t->Pixels[(x - t->FirstX) * t->Rows + (t->BottomY - y)] = pixel;
        return;
      }
  }
  DisplayRow(y)[x] = pixel;
}

// The surface's drawing functions (engine/display_surface.h) through PutTiledPixel.
void TiledDot(int x, int y, uint32_t colour) { PutTiledPixel(x, y, PixelFromColour(colour)); }

void TiledVerticalSpan(int x, int yFrom, int yTo, uint32_t pixel) {
  if (!HasDisplaySurface() || x < 0 || x >= gDisplayWidth || yFrom == yTo) return;
  const int top = std::max(yFrom < yTo ? yFrom : yTo + 1, 0);
  const int bottom = std::min(yFrom < yTo ? yTo : yFrom + 1, static_cast<int>(gDisplayHeight));
  for (int y = top; y < bottom; ++y) PutTiledPixel(x, y, pixel);
}

void TiledHorizontalSpan(int y, int xFrom, int xTo, uint32_t pixel) {
  if (!HasDisplaySurface() || y < 0 || y >= gDisplayHeight || xFrom == xTo) return;
  const int left = std::max(xFrom < xTo ? xFrom : xTo + 1, 0);
  const int right = std::min(xFrom < xTo ? xTo : xFrom + 1, static_cast<int>(gDisplayWidth));
  for (int x = left; x < right; ++x) PutTiledPixel(x, y, pixel);
}

void TiledRect(int left, int top, int right, int bottom, uint32_t pixel) {
  if (!HasDisplaySurface()) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, static_cast<int>(gDisplayWidth));
  bottom = std::min(bottom, static_cast<int>(gDisplayHeight));
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) PutTiledPixel(x, y, pixel);
}

int CurrentStripRow() { return gStripRows > 0 ? gCurrentStripRow : 0; }

int RowBandOffset() { return (gChannelStripHeight + STRIP_ROW_SPACING) * CurrentStripRow(); }

int ColumnX(const ChannelStep& step) {
  return gDeviceStates[step.Device].DisplayX + gChannelStates[step.Channel].StripX;
}

bool IsColumnDrawn(const ChannelStep& step, int mode) {
  return gConfig.Display == mode && !gDisplayFrozen && HasDisplaySurface() && step.Channel >= 0 &&
         step.Channel < CHANNEL_COUNT && step.Device < DEVICE_STATE_COUNT && IsStripInsideDisplay(step.Channel);
}

// Dot at row r of the strip (y = bottom + 1 - r), only for rows 1 .. H.
void StripDot(int x, int top, int row, uint32_t colour) {
  if (row < 1 || row > gChannelStripHeight) return;
  TiledDot(x, top + gChannelStripHeight + 1 - row, colour);
}

bool MarkerDotsShown(const ChannelStep& step) {
  const uint8_t slot = gDeviceStates[step.Device].ConfigSlot;
  return slot < SLOT_COUNT && (gConfig.WlzhFlags[slot] & SHOW_MARKER_DOTS) && (step.AnyMark || step.Marked);
}

// The pixels of the column from the strip bottom upward, `step` pixels apart from p on: E - 1
// of palette entry 0, E per bin from bin 2 on (bin b's is pixelOf(gSpectrum[b])), E of entry 0
// at the top; at most `room`. Returns how many it wrote.
template <typename PixelOf>
inline __attribute__((always_inline)) int WriteColumnPixelsWith(uint32_t* p, ptrdiff_t step, int room,
                                                                 PixelOf pixelOf) {
  const int H = gChannelStripHeight;
  const int E = std::max<int>(1, gConfig.Enlarge);
  const int bins = std::min(E == 1 ? H : H / E, FFT_MAX_LENGTH / 2);
  const uint32_t background = gPaletteTable[0];
  const int total = std::max(room, 0);
  auto fill = [&](uint32_t pixel, int count) {
    count = std::min(count, room);
    room -= count;
    for (; count > 0; --count, p += step) *p = pixel;
  };
  fill(background, E - 1);
  if (E == 1) {
    const int n = std::clamp(bins - 2, 0, std::max(room, 0));
    auto pixel = [&](int b) { return pixelOf(gSpectrum[b]); };
    int b = 2;
    // Four looked up before any is written: the stores cannot change the tables read next.
    for (; b + 4 <= 2 + n; b += 4, p += 4 * step) {
      const uint32_t p0 = pixel(b), p1 = pixel(b + 1), p2 = pixel(b + 2), p3 = pixel(b + 3);
      p[0] = p0;
      p[step] = p1;
      p[2 * step] = p2;
      p[3 * step] = p3;
    }
    for (; b < 2 + n; ++b, p += step) *p = pixel(b);
    room -= n;
  } else {
    for (int b = 2; b < bins; ++b) fill(pixelOf(gSpectrum[b]), E);
  }
  fill(background, E);
  return total - std::max(room, 0);
}

// The same through the palette entry of each magnitude's contrast index.
int WriteColumnPixels(uint32_t* p, ptrdiff_t step, int room) {
  const uint32_t* palette = gPaletteTable;
  const uint8_t* contrast = gContrastTable;
  return WriteColumnPixelsWith(p, step, room,
                               [=](int16_t m) { return palette[contrast[static_cast<uint16_t>(m)] & 15]; });
}

// How many pixels WriteColumnPixels writes with this room.
int ColumnPixelCount(int room) {
  const int H = gChannelStripHeight;
  const int E = std::max<int>(1, gConfig.Enlarge);
  const int bins = std::min(H / E, FFT_MAX_LENGTH / 2);
  return std::min(std::max(room, 0), E - 1 + std::max(bins - 2, 0) * E + E);
}

// The column of the strip whose top is `top`, at x. Rows above the surface's top are not
// written.
void WriteSpectrogramPixels(int channel, int x, int top) {
  const int bottomY = top + gChannelStripHeight - 1;
  const int room = bottomY - std::max(0, top + 1) + 1;
  const int rows = ColumnPixelCount(room);
  if (!gTiling || rows > TILE_MAX_ROWS || channel < 0 || channel >= CHANNEL_COUNT) {
    WriteColumnPixels(DisplayRow(bottomY) + x, gDisplayWidth, room);
    return;
  }
  StripTiles& strip = gStripTiles[channel];
  if (!strip.Filling.Pixels) {
    strip.Filling.Pixels = strip.Memory[0];
    strip.Writing.Pixels = strip.Memory[1];
  }
  ColumnTile& t = strip.Filling;
  // A tile ends where a line of the surface ends, so that the next one covers whole lines.
  const bool lineEnd = (reinterpret_cast<uintptr_t>(DisplayRow(bottomY) + x) & 63) == 0;
  if (t.Count > 0 && (t.Count == TILE_COLUMNS || lineEnd || x != t.FirstX + t.Count || bottomY != t.BottomY || rows != t.Rows ||
                      t.Bits != gDisplayBits || t.Width != gDisplayWidth)) {
    FlushTile(strip.Writing);
    std::swap(strip.Filling, strip.Writing);
  }
  if (t.Count == 0) {
    t.FirstX = x;
    t.BottomY = bottomY;
    t.Rows = rows;
    t.Written = 0;
    t.Bits = gDisplayBits;
    t.Width = gDisplayWidth;
    ++gHeldTiles;
  }
  if (const uint32_t* pixels = ColumnPixels())
    WriteColumnPixelsWith(t.Pixels + t.Count * rows, 1, room, [=](int16_t m) { return pixels[static_cast<uint16_t>(m)]; });
  else
    WriteColumnPixels(t.Pixels + t.Count * rows, 1, room);
  ++t.Count;
  gNewestTile = &t;
  // The tile before: its rows are all written by the time this one is full.
  ColumnTile& before = strip.Writing;
  if (before.Count > 0) {
    const int share = ((before.Rows + TILE_COLUMNS - 1) / TILE_COLUMNS + 3) & ~3;
    WriteTileRows(before, before.Written + share);
  }
}

void DrawOverloadMark(const ChannelStep& step, int x, int top) {
  const int column = gDeviceStates[step.Device].DisplayX;
  if (column >= StripRightColumn(CurrentStripRow()) || column <= gStripLeft + 1) return;
  const int E = std::max<int>(1, gConfig.Enlarge);
  const int rows = std::min(OVERLOAD_MARK_BINS * E, gChannelStripHeight - 1);
  TiledRect(x - 1, top + 1, x + 2, top + 1 + rows, OVERLOAD_MARK_PIXEL);
}

void DrawSpectrogramDots(const ChannelStep& step, int x, int top) {
  const int c = step.Channel;
  const ChannelState& cs = gChannelStates[c];
  const int H = gChannelStripHeight;
  if (gConfig.FreqRange[c]) {
    const int lower = std::max(1, cs.LowerBin);
    if (lower < H) StripDot(x, top, lower, BAND_EDGE_COLOUR);
    if (cs.UpperBin < H) StripDot(x, top, cs.UpperBin, BAND_EDGE_COLOUR);
  }
  if (gMonitorSettings.Channel[c].Mode == HETERODYNE_MONITOR) {
    const int centre = cs.MonitorCentreRow;
    if (gDeviceStates[step.Device].DisplayX & 1) StripDot(x, top, centre, MONITOR_BAND_COLOUR);
    if (centre + cs.MonitorBandRows < H) StripDot(x, top, centre + cs.MonitorBandRows, MONITOR_BAND_COLOUR);
    if (centre - cs.MonitorBandRows > 0) StripDot(x, top, centre - cs.MonitorBandRows, MONITOR_BAND_COLOUR);
  }
  if (MarkerDotsShown(step)) {
    TiledDot(x, top + 7, SPECTRUM_MARKER_COLOUR);
    TiledDot(x, top + 2, SPECTRUM_MARKER_COLOUR);
  }
}

// One part of the whistle-event bracket, columns from .. to of one row band (top).
void DrawBracketPart(int stripX, int top, int from, int to, bool startEdge, bool endEdge) {
  const uint32_t pen = PixelFromColour(TRACE_OVERLOAD_COLOUR);
  if (startEdge) TiledVerticalSpan(stripX + from, top + 7, top + 5, pen);
  TiledHorizontalSpan(top + 5, stripX + from, stripX + to, pen);
  if (endEdge) TiledVerticalSpan(stripX + to, top + 5, top + 2, pen);
}

// From the event's start column to its end column, under the caption. A start left of the
// strip lies before the last wrap: that part ends the previous row band.
void DrawWhistleBracket(const ChannelStep& step, int top) {
  const ChannelState& cs = gChannelStates[step.Channel];
  const int column = gDeviceStates[step.Device].DisplayX;
  const int start = column - step.MarkedEventAge;
  const int end = column - cs.WtHoldSteps;
  if (end < start) return;
  if (start > gStripLeft) {
    DrawBracketPart(cs.StripX, top, start, end, true, true);
    return;
  }
  int previousRow = gCurrentStripRow;
  int previousTop = top;
  if (gStripRows > 0) {
    previousRow = (gCurrentStripRow + gStripRows - 1) % gStripRows;
    previousTop = top + (previousRow - gCurrentStripRow) * (gChannelStripHeight + STRIP_ROW_SPACING);
  }
  // Column gStripLeft + 1 followed the previous band's last column.
  const int shift = StripRightColumn(previousRow) - gStripLeft;
  if (end <= gStripLeft) {
    DrawBracketPart(cs.StripX, previousTop, start + shift, end + shift, true, true);
    return;
  }
  DrawBracketPart(cs.StripX, previousTop, start + shift, StripRightColumn(previousRow) + 1, true, false);
  DrawBracketPart(cs.StripX, top, gStripLeft + 1, end, false, true);
}

void DrawWhistleMarks(const ChannelStep& step) {
  const int x = ColumnX(step);
  const int top = StripTopY(step.Channel);
  const int E = std::max<int>(1, gConfig.Enlarge);
  const int p = step.PeakBin;
  if (step.WhistleRan && p > 1 && p < gChannelStripHeight) StripDot(x, top, E * p, WHISTLE_PEAK_COLOUR);
  if (step.MarkedEventAge > 0) DrawWhistleBracket(step, top);
}

uint32_t TracePen(const ChannelStep& step, bool above) {
  if (step.Overloaded) return PixelFromColour(TRACE_OVERLOAD_COLOUR);
  return PixelFromColour(above ? TRACE_ABOVE_COLOUR : TRACE_BELOW_COLOUR);
}

void DrawTraceMarkerDots(const ChannelStep& step, int x, int top) {
  if (!MarkerDotsShown(step)) return;
  TiledDot(x, top + 3, TRACE_MARKER_COLOUR);
  TiledDot(x, top + 1, TRACE_MARKER_COLOUR);
}

// A pen line from yFrom towards yTo (yTo left out), kept inside the strip's frame: rows
// top + 1 .. bottom - 1.
void DrawStripSpan(int x, int top, int yFrom, int yTo, uint32_t pixel) {
  if (yFrom == yTo) return;
  const int first = std::max(yFrom < yTo ? yFrom : yTo + 1, top + 1);
  const int last = std::min(yFrom < yTo ? yTo - 1 : yFrom, top + gChannelStripHeight - 1);
  if (first <= last) TiledVerticalSpan(x, first, last + 1, pixel);
}

void DrawEnergyColumn(const ChannelStep& step) {
  const int c = step.Channel;
  ChannelState& cs = gChannelStates[c];
  const int x = ColumnX(step);
  const int top = StripTopY(c);
  const int H = gChannelStripHeight;
  const int bottom = top + H;
  DrawStripSpan(x, top, top + 1, bottom, BLACK_PIXEL);
  const bool above = step.Level > cs.TriggerThreshold;
  const double height = std::min<double>(H, static_cast<double>(step.Level) * H * gAmplitudeScale);
  const int h = height > 0 ? static_cast<int>(height) : 0;
  DrawStripSpan(x, top, bottom - 1, bottom - 1 - h, TracePen(step, above));

  cs.ThresholdTick = static_cast<int32_t>(static_cast<double>(cs.TriggerThreshold) * H * gAmplitudeScale);
  if (cs.ThresholdTick < H) StripDot(x, top, cs.ThresholdTick, BAND_EDGE_COLOUR);
  if (gConfig.EntropyEnable[c] || gConfig.RejectWind[c]) {
    const float limit = gConfig.RejectWind[c] ? gConfig.RwEntropy[c] : gConfig.EntropyLimit[c];
    cs.EntropyTick = static_cast<int32_t>(H * limit);
    StripDot(x, top, cs.EntropyTick, MONITOR_BAND_COLOUR);
    if (above || !gConfig.WtLevel[c])
      StripDot(x, top, static_cast<int>(H * step.EntropyRatio), ENTROPY_RATIO_COLOUR);
  }
  DrawTraceMarkerDots(step, x, top);
}

void DrawWaveformColumn(const ChannelStep& step) {
  const int c = step.Channel;
  ChannelState& cs = gChannelStates[c];
  const int x = ColumnX(step);
  const int top = StripTopY(c);
  const int H = gChannelStripHeight;
  const int half = H / 2;
  const int centre = top + half;
  DrawStripSpan(x, top, top + 1, top + H, BLACK_PIXEL);

  const double unit = static_cast<double>(H) * (1.0 / 65536.0) * gWaveformScale;
  auto limited = [half](double v) { return static_cast<int>(std::clamp<double>(v, -half, half)); };
  const int lo = limited(-step.FrameMin * unit);
  const int hi = limited(-step.FrameMax * unit);
  const bool above = step.Level > cs.TriggerThreshold && !gConfig.FreqRange[c];
  // A pen line from centre + lo towards centre + hi - 1: rows centre + hi .. centre + lo.
  DrawStripSpan(x, top, centre + lo, centre + hi - 1, TracePen(step, above));
  if (gRmsEnabled) {
    const int r = static_cast<int>(std::min<double>(step.FrameRms * unit, half));
    if (r > 0) DrawStripSpan(x, top, centre, centre - r, PixelFromColour(TRACE_RMS_COLOUR));
  }
  if (!gConfig.FreqRange[c]) {
    cs.ThresholdTick = static_cast<int32_t>(cs.TriggerThreshold * 0.0001 * half * gWaveformScale);
    if (cs.ThresholdTick < half) {
      TiledDot(x, centre - cs.ThresholdTick, BAND_EDGE_COLOUR);
      if (!gConfig.Rms[c]) TiledDot(x, centre + cs.ThresholdTick, BAND_EDGE_COLOUR);
    }
  }
  DrawTraceMarkerDots(step, x, top);
}

// Samples per channel in a step; the divisions are kept for the next column, which mostly
// has the same step.
int StepSamples(int32_t stepBytes, const DeviceState& d) {
  static int32_t lastBytes = 0, lastChannels = 1, lastSampleBytes = 1, lastSamples = 0;
  if (stepBytes != lastBytes || d.ChannelCount != lastChannels || d.BytesPerSample != lastSampleBytes) {
    lastBytes = stepBytes;
    lastChannels = d.ChannelCount;
    lastSampleBytes = d.BytesPerSample;
    lastSamples = stepBytes / d.ChannelCount / d.BytesPerSample;
  }
  return lastSamples;
}

}  // namespace

int StripTopY(int channel) { return gChannelStates[channel].StripY + RowBandOffset(); }

int StripRightColumn(int row) { return gStripLeft + gStripGap - (row == 0 ? gStripTextX : 0); }

bool IsStripInsideDisplay(int channel) {
  const ChannelState& cs = gChannelStates[channel];
  return StripTopY(channel) + GetStripCaptionHeight() + 4 + gChannelStripHeight < gDisplayHeight &&
         cs.StripX + gStripGap < gDisplayWidth && cs.StripX >= 0 && cs.StripY >= 0 && gChannelStripHeight > 0;
}

void DrawSpectrogramColumn(const ChannelStep& step) {
  if (!IsColumnDrawn(step, DISPLAY_SPECTROGRAM)) return;
  const int x = ColumnX(step);
  const int top = StripTopY(step.Channel);
  if (x < 0 || x >= gDisplayWidth) return;
  if (gPaletteTable && gContrastTable) WriteSpectrogramPixels(step.Channel, x, top);
  if (step.Overloaded) DrawOverloadMark(step, x, top);
  DrawSpectrogramDots(step, x, top);
}

void DrawLevelColumn(const ChannelStep& step) {
  switch (gConfig.Display) {
    case DISPLAY_ENERGY:
      if (IsColumnDrawn(step, DISPLAY_ENERGY)) DrawEnergyColumn(step);
      break;
    case DISPLAY_WAVEFORM:
      if (IsColumnDrawn(step, DISPLAY_WAVEFORM)) DrawWaveformColumn(step);
      break;
    case DISPLAY_SPECTROGRAM:
      if (IsColumnDrawn(step, DISPLAY_SPECTROGRAM)) DrawWhistleMarks(step);
      break;
    default: break;
  }
}

void DrawGridMarks(const ChannelStep& step) {
  if (!gGridEnabled || gConfig.Display == DISPLAY_LEVEL_BARS) return;
  if (!IsColumnDrawn(step, gConfig.Display)) return;
  const int c = step.Channel;
  const DeviceState& d = gDeviceStates[step.Device];
  StripDisplayChannel& grid = gStripDisplayState[c];
  const int x = ColumnX(step);
  const int top = StripTopY(c);
  const int bottom = top + gChannelStripHeight;
  if (d.ChannelCount > 0 && d.BytesPerSample > 0) grid.TimeGridPosition += StepSamples(step.StepBytes, d);
  if (grid.TimeGridSpacing > 0 && grid.TimeGridPosition > grid.TimeGridSpacing) {
    grid.TimeGridPosition -= grid.TimeGridSpacing;
    for (int y = top + 1; y < bottom; y += GRID_DOT_SPACING) TiledDot(x, y, BAND_EDGE_COLOUR);
  }
  if (++grid.GridStepCounter >= GRID_ROW_COLUMNS) {
    grid.GridStepCounter = 0;
    const int count = std::clamp<int>(grid.GridLines[0], 0, GRID_LINE_MAX);
    const int offset = RowBandOffset();
    for (int i = 1; i <= count; ++i) TiledDot(x, grid.GridLines[i] + offset, BAND_EDGE_COLOUR);
  }
}

void WrapDisplayColumn(uint8_t device) {
  if (device >= DEVICE_STATE_COUNT) return;
  DeviceState& d = gDeviceStates[device];
  if (gStripGap <= 0) {
    if (d.DisplayX > UNLAID_COLUMN_LIMIT) d.DisplayX = gStripLeft + 1;
    return;
  }
  if (d.DisplayX <= StripRightColumn(CurrentStripRow())) return;
  FlushTiles();
  d.DisplayX = gStripLeft + 1;
  if (gStripRows > 0) gCurrentStripRow = (gCurrentStripRow + 1) % gStripRows;
}

void BeginColumnTiles() {
  FlushTiles();
  gTiling = true;
  gPixelTableChecked = false;
}

void EndColumnTiles() {
  FlushTiles();
  gTiling = false;
}
