// A strict reader for the PNG files our writer makes (8-bit RGB/RGBA, stored deflate blocks).
// It checks every structural detail on its own code, so a writer fault cannot hide in a
// shared helper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
  uint32_t Width = 0;
  uint32_t Height = 0;
  int BytesPerPixel = 0;         // 3 RGB, 4 RGBA
  std::vector<uint8_t> Pixels;   // rows without filter bytes, top row first
  std::vector<std::string> ChunkTypes;
  size_t StoredBlocks = 0;
};

// False with a one-line reason in *error when anything is off.
bool ReadPng(const std::vector<uint8_t>& file, PngImage* image, std::string* error);
bool ReadPngFile(const char* path, PngImage* image, std::string* error);

// Bitwise CRC-32 and Adler-32 written apart from the writer's.
uint32_t ReferenceCrc32(const uint8_t* data, size_t size);
uint32_t ReferenceAdler32(const uint8_t* data, size_t size);
