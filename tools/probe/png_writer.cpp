#include "tools/probe/png_writer.h"

#include <array>
#include <cstdio>

namespace {

const uint32_t PNG_MAX_DIMENSION = 0x7FFFFFFFu;  // the PNG limit for width and height
const size_t STORED_BLOCK_MAX = 65535;           // LEN of a stored deflate block is 16 bits
const size_t PNG_MAX_CHUNK = 0x7FFFFFFFu;

// Built on first use; a function-local static is initialised once even with threads.
const uint32_t* CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  return table.data();
}

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value >> 24));
  out.push_back(uint8_t(value >> 16));
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

// A chunk's CRC covers its type and data, not the length.
void AppendChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  AppendBigEndian32(out, uint32_t(size));
  size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  AppendBigEndian32(out, ComputePngCrc32(out.data() + typeAt, size + 4));
}

// The zlib stream of the filtered rows (filter type 0 = none before every row).
std::vector<uint8_t> BuildStoredZlibStream(const uint8_t* pixels, uint32_t height, size_t rowBytes,
                                           size_t stride) {
  std::vector<uint8_t> raw;
  raw.reserve(height * (rowBytes + 1));
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = pixels + size_t(y) * stride;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  std::vector<uint8_t> z;
  size_t blocks = (raw.size() + STORED_BLOCK_MAX - 1) / STORED_BLOCK_MAX;
  z.reserve(2 + raw.size() + blocks * 5 + 4);
  z.push_back(0x78);  // deflate, 32 KiB window
  z.push_back(0x01);  // no dictionary, fastest level; (0x78 * 256 + 0x01) % 31 == 0
  for (size_t at = 0; at < raw.size(); at += STORED_BLOCK_MAX) {
    size_t len = raw.size() - at < STORED_BLOCK_MAX ? raw.size() - at : STORED_BLOCK_MAX;
    bool last = at + len == raw.size();
    z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00; the rest of the byte is padding
    z.push_back(uint8_t(len));
    z.push_back(uint8_t(len >> 8));
    z.push_back(uint8_t(~len));
    z.push_back(uint8_t(~len >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + len);
  }
  AppendBigEndian32(z, ComputePngAdler32(raw.data(), raw.size()));
  return z;
}

}  // namespace

uint32_t ComputePngCrc32(const uint8_t* data, size_t size, uint32_t crc) {
  const uint32_t* table = CrcTable();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t ComputePngAdler32(const uint8_t* data, size_t size, uint32_t adler) {
  const uint32_t MOD = 65521;
  uint32_t a = adler & 0xFFFF;
  uint32_t b = adler >> 16;
  while (size) {
    // 5552 bytes is the longest run for which b cannot overflow 32 bits.
    size_t run = size < 5552 ? size : 5552;
    size -= run;
    while (run--) {
      a += *data++;
      b += a;
    }
    a %= MOD;
    b %= MOD;
  }
  return (b << 16) | a;
}

std::vector<uint8_t> EncodePng(const uint8_t* pixels, uint32_t width, uint32_t height,
                               size_t stride, PngPixelFormat format) {
  size_t bytesPerPixel = format == PNG_PIXELS_RGBA ? 4 : 3;
  if (!pixels || width == 0 || height == 0 || width > PNG_MAX_DIMENSION ||
      height > PNG_MAX_DIMENSION)
    return {};
  size_t rowBytes = size_t(width) * bytesPerPixel;
  if (stride < rowBytes) return {};
  // Refuse what would not fit one IDAT chunk rather than wrap a size.
  if (rowBytes + 1 > PNG_MAX_CHUNK / height) return {};
  std::vector<uint8_t> z = BuildStoredZlibStream(pixels, height, rowBytes, stride);
  if (z.size() > PNG_MAX_CHUNK) return {};

  std::vector<uint8_t> png;
  png.reserve(z.size() + 64);
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.insert(png.end(), SIGNATURE, SIGNATURE + 8);
  std::vector<uint8_t> header;
  AppendBigEndian32(header, width);
  AppendBigEndian32(header, height);
  header.push_back(8);                                    // bits per sample
  header.push_back(format == PNG_PIXELS_RGBA ? 6 : 2);    // colour type: RGBA or RGB
  header.push_back(0);                                    // compression: deflate
  header.push_back(0);                                    // filter method 0
  header.push_back(0);                                    // no interlace
  AppendChunk(png, "IHDR", header.data(), header.size());
  AppendChunk(png, "IDAT", z.data(), z.size());
  AppendChunk(png, "IEND", nullptr, 0);
  return png;
}

bool WritePngFile(const char* path, const uint8_t* pixels, uint32_t width, uint32_t height,
                  size_t stride, PngPixelFormat format) {
  std::vector<uint8_t> png = EncodePng(pixels, width, height, stride, format);
  if (png.empty()) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}
