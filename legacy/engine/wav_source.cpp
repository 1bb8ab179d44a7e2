/*
 * Feeds a device's ring buffer from a WAV file, one block at a time. OpenWavSource leaves the file
 * at its first sample, ReadWavSourceBlock fills the block at NextBufferPos, and
 * AdvanceNextBufferPos moves on as a separate step. The block that uses up the data closes the
 * file and sets EndBlocks, so a further read needs a new opening.
 */
#include "legacy/engine/wav_source.h"

#include <cstring>

#include "legacy/common/file_access.h"

namespace {

constexpr uint8_t SILENCE_8_BIT = 128;

}  // namespace

WavSourceOpening OpenWavSource(DeviceState& device, const char* path, WavHeaderInfo* info) {
  CloseWavSource(device);
  void* file = OpenDataFileForReading(path);
  if (!file) return WAV_SOURCE_CANNOT_OPEN;
  char riff[4] = {};
  const bool isRiff = ReadDataFile(file, riff, sizeof riff) == sizeof riff && std::memcmp(riff, "RIFF", 4) == 0;
  if (!isRiff) {
    CloseDataFile(file);
    return WAV_SOURCE_NOT_RIFF;
  }
  // This reads through a handle of its own, so the position of file is still behind "RIFF" and is
  // set below.
  if (!ReadWavHeaderInfo(path, info)) {
    CloseDataFile(file);
    return info->FormatSeen ? WAV_SOURCE_NOT_PCM : WAV_SOURCE_NO_CHUNKS;
  }
  if (info->DataOffset < 0 || !SeekDataFile(file, info->DataOffset, 0)) {
    CloseDataFile(file);
    return WAV_SOURCE_NO_CHUNKS;
  }
  device.SourceFile = file;
  device.SourceBytesLeft = info->DataBytes;
  device.SourceFrames = 0;
  device.EndBlocks = 0;
  return WAV_SOURCE_OPEN;
}

void ReadWavSourceBlock(DeviceState& device, int* peak) {
  uint8_t* buffer = device.NextBufferPos;
  const int64_t bytes = device.BufferBytes;
  int64_t wanted = device.SourceBytesLeft < bytes ? device.SourceBytesLeft : bytes;
  if (wanted < 0) wanted = 0;
  const int64_t got = static_cast<int64_t>(ReadDataFile(device.SourceFile, buffer, static_cast<size_t>(wanted)));
  // The full block is taken off even when less was left. With 10000 bytes and blocks of 4096 the
  // rest goes 5904, 1808, -2288; the third block holds 1808 bytes of data and 2288 of silence and
  // is the last.
  device.SourceBytesLeft -= bytes;
  if (got < bytes) FillDeviceSilence(device, buffer + got, bytes - got);
  if (peak) {
    int largest = 0;
    const int step = device.BytesPerSample > 0 ? device.BytesPerSample : 2;
    for (int64_t at = 0; at + 1 < bytes; at += step) {
      const int16_t value = static_cast<int16_t>(buffer[at] | buffer[at + 1] << 8);
      // Computed as int, so -32768 gives 32768, which an int16_t could not hold.
      const int magnitude = value < 0 ? -value : value;
      if (magnitude > largest) largest = magnitude;
    }
    *peak = largest;
  }
  // A short read ends the source as well, even if the header promised more.
  if (device.SourceBytesLeft <= 0 || got < wanted) {
    CloseWavSource(device);
    device.EndBlocks = 1;
  }
}

void FillDeviceSilence(const DeviceState& device, uint8_t* at, int64_t bytes) {
  // Unsigned 8-bit samples rest at the middle of their range, wider ones at zero.
  if (bytes > 0) std::memset(at, device.BytesPerSample == 1 ? SILENCE_8_BIT : 0, static_cast<size_t>(bytes));
}

void AdvanceNextBufferPos(DeviceState& device) {
  uint8_t* const old = device.NextBufferPos;
  device.NextBufferPos += device.BufferBytes;
  // Wraps when no full block fits behind the new position. In a ring of 4000 bytes with blocks of
  // 1000, offset 2000 moves to 3000, and 3000 goes back to the start.
  if (device.RingEnd < old + 2 * static_cast<int64_t>(device.BufferBytes)) device.NextBufferPos = device.RingStart;
}

void CloseWavSource(DeviceState& device) {
  CloseDataFile(device.SourceFile);
  device.SourceFile = nullptr;
}
