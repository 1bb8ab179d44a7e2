/*
 * Keeps each device's newest input in a WAV file that is overwritten in a circle. StartRingFile
 * fixes the ring and frame size and creates the file, and has to run before WriteRingBufferFile,
 * which skips a device whose frame size does not match. Each block then goes through header, data,
 * optional marker, trailer, final header and side file, in that order. The write pointer and loop
 * count in gRingFileState carry over from block to block and are repeated in the "RING" chunk and
 * the side file.
 */
#include "engine/ring_file.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/recording_io.h"
#include "engine/wav_chunks.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"

RingFileState gRingFileState[RING_FILE_STATE_COUNT];
int32_t gRingDataOffset = WAV_HEADER_SIZE;

namespace {

// Below this limit a ring size fits the 32-bit chunk fields and the int the side file is printed
// from.
constexpr int64_t RING_SIZE_LIMIT = int64_t{1} << 31;
constexpr int64_t DEFAULT_RING_SAMPLES = 0x100000;

void PutTag(uint8_t* at, const char* tag) { std::memcpy(at, tag, 4); }

// A field takes 12 bytes: tag, the length 4 and the value's low 32 bits. Four of them behind the
// 8-byte chunk header make the 56 bytes of the "RING" chunk.
void PutField(uint8_t* at, const char* tag, int64_t value) {
  PutTag(at, tag);
  PutLe32(4, at + 4);
  PutLe32(static_cast<uint32_t>(value), at + 8);
}

// The ActualSampleRate entry is used when it is at least 1, else the SampleRate entry; a slot out
// of range gives 0.
int32_t DeviceSampleRate(const DeviceState& d) {
  if (d.ConfigSlot >= SLOT_COUNT) return 0;
  const int32_t rate = gConfig.ActualSampleRate[d.ConfigSlot];
  return rate >= 1 ? rate : gConfig.SampleRate[d.ConfigSlot];
}

const char* RunStartTextOf(const DeviceState& d) {
  const int channel = d.ChannelList[0];
  return channel < CHANNEL_COUNT ? gRunStartTexts[channel] : "";
}

// Sets the keys in the side file as the profile functions would: other keys stay.
void WriteSideFile(int device, const char* const* keys, const int64_t* values, int count) {
  char path[PATH_TEXT_SIZE + 16];
  if (!RingSideFileName(device, path, sizeof path)) return;
  IniDocument document;
  std::string error;
  // A refused load starts over with a new document, so nothing it may have left behind is saved
  // back.
  if (LoadIniFile(path, &document, &error) == INI_FILE_REFUSED) document = IniDocument{};
  for (int i = 0; i < count; ++i) {
    char text[24];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(values[i]));
    WriteIniValue(document, "Ring", keys[i], text);
  }
  SaveIniFile(path, document, &error);
}

// Ten tries have nine pauses between them, so a file that stays unopenable holds the caller for at
// least 90 ms.
void* OpenRingFile(const char* path) {
  for (int attempt = 0; attempt < RING_OPEN_TRIES; ++attempt) {
    if (void* file = OpenRecordingFile(path)) return file;
    if (attempt + 1 < RING_OPEN_TRIES)
      std::this_thread::sleep_for(std::chrono::milliseconds(RING_OPEN_PAUSE_MS));
  }
  return nullptr;
}

int64_t WriteAt(void* file, int64_t offset, const uint8_t* data, int64_t bytes) {
  if (bytes <= 0 || !SeekRecordingFile(file, offset, 0)) return 0;
  return static_cast<int64_t>(WriteRecordingBytes(file, data, static_cast<size_t>(bytes)));
}

void WriteHeader(void* file, const DeviceState& d, int64_t dataBytes, int64_t riffSize) {
  uint8_t header[WAV_HEADER_SIZE];
  BuildWavHeader(header, d.ChannelCount, DeviceSampleRate(d), d.BytesPerSample,
                 static_cast<uint32_t>(dataBytes), static_cast<uint32_t>(riffSize));
  WriteAt(file, 0, header, WAV_HEADER_SIZE);
}

// Writes count bytes at the write pointer, wrapping at the ring's end; returns the bytes that
// reached the file (a short write ends it).
int64_t WriteWrapped(void* file, RingFileState& s, const uint8_t* data, int64_t count) {
  RingPiece pieces[2];
  const int n = PlanRingPieces(s.WritePointer, count, s.RingBytes, pieces);
  // Starts with the bytes that the plan skips because they would be overwritten anyway, so the
  // pointer still moves by the full count. With a ring of 100 and count 250, done starts at 150.
  int64_t done = count - (n ? pieces[0].Bytes + (n > 1 ? pieces[1].Bytes : 0) : 0);
  for (int i = 0; i < n; ++i) {
    const int64_t written =
        WriteAt(file, gRingDataOffset + pieces[i].RingOffset, data + pieces[i].SourceOffset, pieces[i].Bytes);
    done += written;
    // Going on with the second piece would leave a hole in the data that the returned count could
    // not tell.
    if (written < pieces[i].Bytes) break;
  }
  return done;
}

// Advances the write pointer by bytes, counting each pass over the ring's end.
void Advance(RingFileState& s, int64_t bytes) {
  // From pointer 90 in a ring of 100, 30 bytes give end 120: one more loop and pointer 20. Ending
  // exactly at 100 also counts a loop and gives pointer 0.
  const int64_t end = s.WritePointer + bytes;
  s.LoopCount += end / s.RingBytes;
  s.WritePointer = end % s.RingBytes;
}

}  // namespace

int64_t ComputeRingSize(int bytesPerSample, int channels, int64_t samples) {
  if (bytesPerSample <= 0 || channels <= 0) return 0;
  if (samples < 1) samples = DEFAULT_RING_SAMPLES;
  int64_t ring = int64_t{bytesPerSample} * channels * samples;
  // With 2 bytes, 8 channels and 2^28 samples the size is 2^32; halving twice gives 2^30, as 2^31
  // itself is still too large. Halving samples instead of bytes keeps the ring a whole number of
  // frames.
  while (ring >= RING_SIZE_LIMIT) {
    samples /= 2;
    ring = int64_t{bytesPerSample} * channels * samples;
  }
  return ring;
}

int RingFileName(int device, char* path, size_t size) {
  if (!path || size == 0) return 0;
  // Device 0 gets "ring.wav" and device 1 "ring2.wav".
  int length = device >= 1
                   ? std::snprintf(path, size, "%sring%i.wav", gConfig.BaseDirectory, device + 1)
                   : std::snprintf(path, size, "%sring.wav", gConfig.BaseDirectory);
  if (length < 0 || static_cast<size_t>(length) >= size) {
    path[0] = '\0';
    return 0;
  }
  return 1;
}

int RingSideFileName(int device, char* path, size_t size) {
  if (!RingFileName(device, path, size)) return 0;
  // Relies on the path ending in "wav"; the new extension has the same length, so it needs no
  // further size check.
  std::memcpy(path + std::strlen(path) - 3, "ini", 3);
  return 1;
}

void BuildRingChunk(uint8_t* chunk, int64_t writePointer, int64_t loopCount, int32_t dataOffset,
                    int64_t ringBytes) {
  PutTag(chunk, "RING");
  PutLe32(RING_CHUNK_SIZE - 8, chunk + 4);
  PutField(chunk + 8, "last", writePointer);
  PutField(chunk + 20, "loop", loopCount);
  PutField(chunk + 32, "offs", dataOffset);
  PutField(chunk + 44, "size", ringBytes);
}

// Two channels of 16 bits give FF 7F 00 80 FF 7F 00 80, 8 bytes. marker must hold
// RING_MARKER_MAX_BYTES, which covers 8 channels of 4 bytes.
int BuildRingMarker(int bytesPerSample, int channels, uint8_t* marker) {
  if (bytesPerSample < 1 || bytesPerSample > 4 || channels < 1 || channels > 8) return 0;
  uint8_t high[4];
  uint8_t low[4];
  if (bytesPerSample == 1) {
    high[0] = 255;
    low[0] = 0;
  } else {
    // Little-endian full scale of the width: 0x7F.. and 0x80.. in the top byte.
    for (int i = 0; i < bytesPerSample; ++i) {
      high[i] = 0xFF;
      low[i] = 0x00;
    }
    high[bytesPerSample - 1] = 0x7F;
    low[bytesPerSample - 1] = 0x80;
  }
  uint8_t* at = marker;
  for (int c = 0; c < channels; ++c) {
    std::memcpy(at, high, bytesPerSample);
    std::memcpy(at + bytesPerSample, low, bytesPerSample);
    at += 2 * bytesPerSample;
  }
  return static_cast<int>(at - marker);
}

int PlanRingPieces(int64_t writePointer, int64_t count, int64_t ringBytes, RingPiece pieces[2]) {
  if (ringBytes <= 0 || count <= 0 || writePointer < 0) return 0;
  int64_t source = 0;
  int64_t at = writePointer % ringBytes;
  if (count > ringBytes) {
    // Only the last ringBytes survive; they start where the skipped bytes would have ended.
    source = count - ringBytes;
    // With a ring of 100, pointer 90 and count 250, source is 150 and the start moves to 40. The
    // pieces are then 60 bytes at 40 and 40 bytes at 0, ending at 40, where the pointer would be
    // after all 250.
    at = (at + source) % ringBytes;
    count = ringBytes;
  }
  // In a ring of 100, 30 bytes at pointer 90 split into 10 at offset 90 and 20 at offset 0.
  const int64_t first = count < ringBytes - at ? count : ringBytes - at;
  pieces[0] = RingPiece{at, source, first};
  if (first == count) return 1;
  pieces[1] = RingPiece{0, source + first, count - first};
  return 2;
}

void StartRingFile(int device) {
  if (device < 0 || device >= RING_FILE_STATE_COUNT || device >= DEVICE_STATE_COUNT) return;
  const DeviceState& d = gDeviceStates[device];
  RingFileState& s = gRingFileState[device];
  // Clears the skipped-block count of an earlier run along with the pointer and loops.
  s = RingFileState{};
  s.RingBytes = ComputeRingSize(d.BytesPerSample, d.ChannelCount, gRingBufferSize);
  s.FrameBytes = d.BytesPerSample * d.ChannelCount;
  gRingDataOffset = WAV_HEADER_SIZE;
  char path[PATH_TEXT_SIZE + 16];
  // Creating empties a ring file left from before. A failure is not reported here; it shows when
  // the writer tries to open the file.
  if (RingFileName(device, path, sizeof path)) CloseRecordingFile(CreateRecordingFile(path));
  static const char* const keys[] = {"writepointer", "loops", "size"};
  const int64_t values[] = {0, 0, s.RingBytes};
  WriteSideFile(device, keys, values, 3);
}

void WriteRingBufferFile(int device) {
  if (device < 0 || device >= RING_FILE_STATE_COUNT || device >= DEVICE_STATE_COUNT) return;
  const DeviceState& d = gDeviceStates[device];
  RingFileState& s = gRingFileState[device];
  const int frameBytes = d.BytesPerSample * d.ChannelCount;
  // Rings not started for this device's frames (switched on during the run) stay untouched.
  if (s.RingBytes <= 0 || frameBytes <= 0 || s.FrameBytes != frameBytes) return;
  if (!d.BlockData || d.BufferBytes <= 0) return;

  const int64_t block = d.BufferBytes;
  // Once the ring has wrapped, or when this block reaches its end, the data fills the whole ring;
  // before that it ends behind this block.
  const int64_t expectedData =
      s.LoopCount != 0 || s.WritePointer + block >= s.RingBytes ? s.RingBytes : s.WritePointer + block;
  gRingDataOffset = WAV_HEADER_SIZE;

  char path[PATH_TEXT_SIZE + 16];
  if (!RingFileName(device, path, sizeof path)) return;
  void* file = OpenRingFile(path);
  if (!file) {
    ++s.SkippedBlocks;
    return;
  }
  // The header carries the size the file has once the chunks are written, so a reader that
  // opens the wrapped ring between the writes below still sees a whole WAV file.
  WriteHeader(file, d, expectedData, expectedData + 36 + RING_TRAILER_SIZE);

  int64_t written = WriteWrapped(file, s, d.BlockData, block);
  // Counts whole frames only: 1003 written bytes with 4-byte frames move the pointer by 1000. A
  // pointer inside a frame would shift the channels of all later blocks.
  Advance(s, written - written % frameBytes);

  // Before the first wrap there are no older frames behind the pointer, so no marker is needed.
  if ((gRingFlags & 2) && s.LoopCount != 0) {
    uint8_t marker[RING_MARKER_MAX_BYTES];
    int64_t bytes = BuildRingMarker(d.BytesPerSample, d.ChannelCount, marker);
    if (bytes > s.RingBytes) bytes = s.RingBytes;
    // Right behind the newest block, over the oldest frames; the pointer stays.
    WriteWrapped(file, s, marker, bytes);
  }

  // A short write leaves the data size at what reached the file.
  const int64_t dataBytes = RingDataSize(s);
  uint8_t trailer[RING_TRAILER_SIZE];
  const uint64_t frames = static_cast<uint64_t>(dataBytes / frameBytes);
  // The run position of the oldest frame in the file: a SampleCount of 10000 with 4000 frames held
  // gives 6000. It stays 0 while the file holds everything so far.
  const uint64_t first = d.SampleCount > frames ? d.SampleCount - frames : 0;
  BuildTimeChunk(trailer, RunStartTextOf(d), RunStartTextOf(d), first, static_cast<uint32_t>(frames));
  BuildRingChunk(trailer + TIME_CHUNK_SIZE, s.WritePointer, s.LoopCount, gRingDataOffset, s.RingBytes);
  // While the ring is still filling, the next block overwrites this trailer and a new one follows
  // behind it; after the wrap its place is fixed.
  WriteAt(file, gRingDataOffset + dataBytes, trailer, RING_TRAILER_SIZE);
  // The final header uses the size that was really reached. The RIFF size leaves out the first 8
  // of the 44 header bytes, hence 36: 1000 data bytes give 1184 in a file of 1192.
  WriteHeader(file, d, dataBytes, dataBytes + 36 + RING_TRAILER_SIZE);
  CloseRecordingFile(file);

  // The side file comes last, so its pointer refers to data already written. The "size" key set at
  // the start is not touched.
  static const char* const keys[] = {"writepointer", "loops", "offset"};
  const int64_t values[] = {s.WritePointer, s.LoopCount, gRingDataOffset};
  WriteSideFile(device, keys, values, 3);
}
