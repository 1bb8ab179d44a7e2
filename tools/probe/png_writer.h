// PNG encoding without a compression library: the image data goes into "stored"
// (uncompressed) deflate blocks, which every PNG reader accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum PngPixelFormat {
  PNG_PIXELS_RGB = 3,   // 3 bytes per pixel: red, green, blue
  PNG_PIXELS_RGBA = 4,  // 4 bytes per pixel: red, green, blue, alpha
};

// CRC-32 as used by PNG chunks (and zip, gzip); pass the previous result to continue.
uint32_t ComputePngCrc32(const uint8_t* data, size_t size, uint32_t crc = 0);
// Adler-32 of a zlib stream's uncompressed data; pass the previous result to continue.
uint32_t ComputePngAdler32(const uint8_t* data, size_t size, uint32_t adler = 1);

// Rows top to bottom, `stride` bytes apart (at least width x bytes per pixel).
// Returns the PNG file's bytes, or an empty vector for a zero or too large size.
std::vector<uint8_t> EncodePng(const uint8_t* pixels, uint32_t width, uint32_t height,
                               size_t stride, PngPixelFormat format);

// Writes EncodePng's result to a file; false when encoding or writing fails.
bool WritePngFile(const char* path, const uint8_t* pixels, uint32_t width, uint32_t height,
                  size_t stride, PngPixelFormat format);
