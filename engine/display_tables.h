// The spectrogram's palette and contrast tables and the readers of their ".pal" and ".grd"
// files. Platform-free: the strip drawing reads the two tables through these pointers.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t CONTRAST_TABLE_BYTES = 65536;  // one index per unsigned 16-bit threshold
constexpr size_t PALETTE_TABLE_BYTES = 128;
constexpr int PALETTE_COLOURS = 16;
constexpr int CONTRAST_LEVELS = 16;
constexpr int CONTRAST_TOP_MAGNITUDE = 32767;
constexpr size_t DISPLAY_FILE_READ_BYTES = 320;  // only the start of either file is read

// Both point into fixed blocks that the program allocates at start-up (null before).
extern uint8_t* gContrastTable;  // magnitude 0..32767 -> palette index 0..15
extern uint32_t* gPaletteTable;  // 16 entries, stored unchanged as display pixels

// The display pixel of one palette colour: top byte 2, the first value in the lowest byte
// with bit 2 always set (a first value 0 becomes 4). Each value is taken modulo 256.
uint32_t MakePaletteEntry(int first, int second, int third);

// Fills table[0..15] from the text of a palette file: three integers per colour, read as
// C's "%i" does (0x hex, leading 0 octal), separated by bytes 0..32. Stops at the end of the
// bytes; the colours not read completely keep their entries. Returns the colours stored.
int ParsePaletteText(const char* bytes, size_t length, uint32_t* table);

// Fills table (CONTRAST_TABLE_BYTES) from the 16 thresholds of a contrast file scaled by
// factor: a magnitude gets the index of the first threshold it does not exceed, above the
// last one 15. A threshold below the previous one adds nothing. Stops at the end of the
// bytes; when fewer than 16 thresholds are there, the entries above the last one read keep
// their content. Returns the thresholds read.
int ParseContrastText(const char* bytes, size_t length, float factor, uint8_t* table);

// exp(0.05 x contrast - 0.4): contrast 8 leaves the thresholds as written.
float GetContrastFactor(float contrast);

// 1 when the palette file was read into gPaletteTable; 0 when it cannot be opened (the
// table keeps its content) or the table is missing.
int LoadPaletteFile(const char* path);
// 1 when the contrast file was read into gContrastTable with the factor; 0 otherwise (the
// table keeps its content).
int ReadContrastFile(const char* path, float factor);
