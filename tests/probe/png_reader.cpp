/*
 * Parses a PNG strictly and unpacks it into bare pixel rows, stopping at the first broken rule.
 * ReadPngFile loads the bytes and hands them to ReadPng, which walks the chunks, checks their CRCs
 * and joins the IDAT data into one zlib stream. InflateStored unpacks that stream, and ReadPng
 * then strips the filter byte from each row. Failures set a message and return false; the image
 * may be partly filled by then, so its contents count only after true.
 */
#include "tests/probe/png_reader.h"

#include <cstdio>
#include <cstring>

namespace {

// The casts come before the shifts because a byte promotes to int, where 0x89 << 24 would not fit.
// The bytes 00 00 01 2C give 300.
uint32_t ReadBigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

// Inflates a zlib stream that may hold only stored blocks.
bool InflateStored(const std::vector<uint8_t>& z, std::vector<uint8_t>* raw, size_t* blocks,
                   std::string* error) {
  // Two header bytes, one block header of five and the four-byte Adler-32 are the least a stream
  // can have; this also covers the reads of z[0] and z[1].
  if (z.size() < 2 + 5 + 4) return Fail(error, "zlib stream too short");
  if ((z[0] & 0x0F) != 8) return Fail(error, "zlib method is not deflate");
  // The two header bytes, read as one big-endian number, must divide by 31: 0x78 0x01 is 30721 =
  // 31 * 991.
  if ((z[0] * 256 + z[1]) % 31 != 0) return Fail(error, "zlib header check fails");
  if (z[1] & 0x20) return Fail(error, "zlib stream asks for a dictionary");
  size_t at = 2;
  bool last = false;
  *blocks = 0;
  while (!last) {
    if (at + 5 > z.size()) return Fail(error, "stored block header cut off");
    // Bit 0 marks the last block and bits 1 and 2 are zero for a stored block, so only the byte
    // values 0 and 1 pass.
    if (z[at] & ~1u) return Fail(error, "not a stored block (or padding bits set)");
    last = z[at] & 1;
    // Lengths in a stored block are little-endian, unlike the big-endian numbers elsewhere in the
    // file. A LEN of 5 needs an NLEN of 0xFFFA.
    unsigned len = z[at + 1] | z[at + 2] << 8;
    unsigned nlen = z[at + 3] | z[at + 4] << 8;
    if ((len ^ 0xFFFF) != nlen) return Fail(error, "LEN and NLEN do not match");
    at += 5;
    if (at + len > z.size()) return Fail(error, "stored block data cut off");
    raw->insert(raw->end(), z.begin() + at, z.begin() + at + len);
    at += len;
    ++*blocks;
  }
  // Requiring exactly four remaining bytes also keeps the read of the checksum inside z.
  if (at + 4 != z.size()) return Fail(error, "bytes other than the Adler-32 after the last block");
  if (ReadBigEndian32(&z[at]) != ReferenceAdler32(raw->data(), raw->size()))
    return Fail(error, "Adler-32 mismatch");
  return true;
}

}  // namespace

uint32_t ReferenceCrc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

uint32_t ReferenceAdler32(const uint8_t* data, size_t size) {
  uint64_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    // Reducing after each byte keeps both sums below 65521, so each fits its 16-bit half. The
    // single byte 0x61 gives a = b = 98, thus 0x00620062.
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return uint32_t(b << 16 | a);
}

bool ReadPng(const std::vector<uint8_t>& file, PngImage* image, std::string* error) {
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), SIGNATURE, 8) != 0)
    return Fail(error, "no PNG signature");
  *image = PngImage{};
  std::vector<uint8_t> z;
  size_t at = 8;
  bool ended = false;
  while (!ended) {
    if (at + 12 > file.size()) return Fail(error, "chunk cut off");
    uint32_t length = ReadBigEndian32(&file[at]);
    // Subtracting from the file size avoids a sum that could wrap for a huge length; the check
    // above ensures that the subtraction does not go below zero.
    if (length > file.size() - at - 12) return Fail(error, "chunk length beyond the file");
    std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    const uint8_t* data = &file[at + 8];
    // The CRC covers the four type bytes and the data but not the length field, hence length + 4
    // bytes from the type on.
    if (ReadBigEndian32(data + length) != ReferenceCrc32(&file[at + 4], length + 4))
      return Fail(error, "CRC mismatch in chunk " + type);
    if (image->ChunkTypes.empty() && type != "IHDR") return Fail(error, "first chunk is not IHDR");
    image->ChunkTypes.push_back(type);
    if (type == "IHDR") {
      if (length != 13) return Fail(error, "IHDR is not 13 bytes");
      image->Width = ReadBigEndian32(data);
      image->Height = ReadBigEndian32(data + 4);
      if (image->Width == 0 || image->Height == 0) return Fail(error, "zero width or height");
      if (data[8] != 8) return Fail(error, "bit depth is not 8");
      if (data[9] == 2) image->BytesPerPixel = 3;
      else if (data[9] == 6) image->BytesPerPixel = 4;
      else return Fail(error, "colour type is neither RGB nor RGBA");
      if (data[10] || data[11] || data[12]) return Fail(error, "unknown compression, filter or interlace");
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so inflating waits until all are
      // joined.
      z.insert(z.end(), data, data + length);
    } else if (type == "IEND") {
      if (length != 0) return Fail(error, "IEND carries data");
      ended = true;
    }
    at += 12 + length;
  }
  if (at != file.size()) return Fail(error, "bytes after IEND");

  std::vector<uint8_t> raw;
  if (!InflateStored(z, &raw, &image->StoredBlocks, error)) return false;
  size_t rowBytes = size_t(image->Width) * image->BytesPerPixel;
  // Each row carries one filter byte in front: a 2x2 RGB image inflates to (6 + 1) * 2 = 14 bytes.
  // The row loop below relies on this exact size.
  if (raw.size() != (rowBytes + 1) * image->Height)
    return Fail(error, "inflated size does not match the image size");
  for (uint32_t y = 0; y < image->Height; ++y) {
    const uint8_t* row = &raw[y * (rowBytes + 1)];
    if (row[0] != 0) return Fail(error, "row filter is not 0 (none)");
    image->Pixels.insert(image->Pixels.end(), row + 1, row + 1 + rowBytes);
  }
  return true;
}

bool ReadPngFile(const char* path, PngImage* image, std::string* error) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return Fail(error, std::string("cannot open ") + path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return ReadPng(bytes, image, error);
}
