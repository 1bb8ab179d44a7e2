/*
 * Reads palette and contrast tables from text files into buffers that must already have been set
 * in gPaletteTable and gContrastTable. A loader takes the start of the file into a local buffer,
 * and a parser pulls integers from it through NumberScanner. The parsers write straight into the
 * table, so a text that ends early leaves the later entries as they were.
 */
#include "engine/display_tables.h"

#include <climits>
#include <cmath>
#include <cstdio>

uint8_t* gContrastTable;
uint32_t* gPaletteTable;

namespace {

bool IsSeparator(unsigned char c) { return c <= 32; }

int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any base, so a non-digit ends the number in the scanner's loop.
  return 99;
}

// Walks the bytes read from a table file, one integer at a time.
class NumberScanner {
 public:
  NumberScanner(const char* bytes, size_t length)
      : bytes_(reinterpret_cast<const unsigned char*>(bytes)), length_(bytes ? length : 0) {}

  // Skips separators, reads an integer the way "%i" does (a token without digits reads 0)
  // and skips the rest of the token. False at the end of the bytes.
  bool Next(long long* value) {
    while (at_ < length_ && IsSeparator(bytes_[at_])) ++at_;
    if (at_ >= length_) return false;
    bool negative = false;
    if (bytes_[at_] == '+' || bytes_[at_] == '-') negative = bytes_[at_++] == '-';
    int base = 10;
    if (at_ < length_ && bytes_[at_] == '0') {
      // The leading 0 is not consumed here, as it counts as an octal digit. "010" reads 8, "0x1F"
      // reads 31, and "08" reads 0 because 8 is no octal digit.
      base = 8;
      if (at_ + 2 < length_ && (bytes_[at_ + 1] | 0x20) == 'x' && DigitValue(bytes_[at_ + 2]) < 16) {
        base = 16;
        at_ += 2;
      }
    }
    long long magnitude = 0;
    for (; at_ < length_ && DigitValue(bytes_[at_]) < base; ++at_)
      if (magnitude < INT_MAX) magnitude = magnitude * base + DigitValue(bytes_[at_]);
    if (magnitude > INT_MAX) magnitude = INT_MAX;  // like the library's overflow
    *value = negative ? -magnitude : magnitude;
    while (at_ < length_ && !IsSeparator(bytes_[at_])) ++at_;
    return true;
  }

 private:
  const unsigned char* bytes_;
  size_t length_;
  size_t at_ = 0;
};

// (int)(x + 0.5) as the processor converts it: a value outside int gives INT_MIN.
int RoundToInt(double x) {
  x += 0.5;
  // Tested before the cast, which is undefined outside int; the negated form also catches NaN.
  if (!(x > static_cast<double>(INT_MIN) - 1.0 && x < static_cast<double>(INT_MAX) + 1.0)) return INT_MIN;
  return static_cast<int>(x);
}

// Up to DISPLAY_FILE_READ_BYTES of the file; -1 when it cannot be opened.
long ReadFileStart(const char* path, char* buffer) {
  if (!path) return -1;
  FILE* file = std::fopen(path, "rb");
  if (!file) return -1;
  size_t count = std::fread(buffer, 1, DISPLAY_FILE_READ_BYTES, file);
  std::fclose(file);
  return static_cast<long>(count);
}

}  // namespace

uint32_t MakePaletteEntry(int first, int second, int third) {
  // The bytes from high to low are 2, third, second, first, with bit 2 of the first forced on: 10,
  // 20, 30 gives 0x021E140E.
  return (2u << 24) | ((static_cast<uint32_t>(third) & 0xFF) << 16) | ((static_cast<uint32_t>(second) & 0xFF) << 8) |
         (static_cast<uint32_t>(first) & 0xFF) | 4u;
}

int ParsePaletteText(const char* bytes, size_t length, uint32_t* table) {
  NumberScanner scanner(bytes, length);
  for (int i = 0; i < PALETTE_COLOURS; ++i) {
    long long values[3];
    for (long long& value : values)
      if (!scanner.Next(&value)) return i;
    table[i] = MakePaletteEntry(static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]));
  }
  return PALETTE_COLOURS;
}

// Each number is the highest magnitude that maps to its level. With factor 1 the values 2, 5, 5
// put level 0 in entries 0 to 2 and level 1 in 3 to 5; the third adds nothing because its range is
// already filled.
int ParseContrastText(const char* bytes, size_t length, float factor, uint8_t* table) {
  NumberScanner scanner(bytes, length);
  long filled = 0;
  for (int i = 0; i < CONTRAST_LEVELS; ++i) {
    long long value;
    if (!scanner.Next(&value)) return i;
    const float scaled = static_cast<float>(static_cast<int>(value)) * factor;
    // The 16-bit cast keeps the index within 0 to 65535, so the table must reach that far.
    const long d = static_cast<uint16_t>(RoundToInt(scaled));
    if (d < filled) continue;
    for (long m = filled; m <= d; ++m) table[m] = static_cast<uint8_t>(i);
    filled = d + 1;
  }
  // Magnitudes above the last threshold get the top level.
  for (long m = filled; m <= CONTRAST_TOP_MAGNITUDE; ++m) table[m] = CONTRAST_LEVELS - 1;
  return CONTRAST_LEVELS;
}

// Contrast 8 gives a factor of 1; higher values raise the thresholds, lower ones reduce them.
float GetContrastFactor(float contrast) { return static_cast<float>(std::exp(0.05 * contrast - 0.4)); }

int LoadPaletteFile(const char* path) {
  if (!gPaletteTable) return 0;
  char buffer[DISPLAY_FILE_READ_BYTES];
  long count = ReadFileStart(path, buffer);
  if (count < 0) return 0;
  ParsePaletteText(buffer, static_cast<size_t>(count), gPaletteTable);
  // Success means the file could be opened, even if it held fewer colours than the table.
  return 1;
}

int ReadContrastFile(const char* path, float factor) {
  if (!gContrastTable) return 0;
  char buffer[DISPLAY_FILE_READ_BYTES];
  long count = ReadFileStart(path, buffer);
  if (count < 0) return 0;
  ParseContrastText(buffer, static_cast<size_t>(count), factor, gContrastTable);
  return 1;
}
