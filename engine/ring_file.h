// The on-disk ring buffer: every input device keeps its most recent input in a WAV file of
// fixed size (ring.wav, ring2.wav ...) rewritten in place block by block, with a side file
// (ring.ini ...) that tells where the oldest sample lies. The file is a valid WAV at any time.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int RING_FILE_STATE_COUNT = 10;
constexpr int RING_CHUNK_SIZE = 56;     // with its 8-byte chunk header
constexpr int RING_TRAILER_SIZE = 148;  // "TIME" and "RING" chunks behind the data
constexpr int RING_MARKER_MAX_BYTES = 2 * 8 * 4;
// The open of the ring file is tried this often, with this pause in between.
constexpr int RING_OPEN_TRIES = 10;
constexpr int RING_OPEN_PAUSE_MS = 10;

struct RingFileState {
  int64_t RingBytes;     // R: ring size in bytes (0 = no ring file started)
  int64_t WritePointer;  // byte offset of the next block within the ring data
  int64_t LoopCount;     // how often the write pointer wrapped
  int32_t FrameBytes;    // device frame size the ring was started for
  int64_t SkippedBlocks; // blocks not written because the file could not be opened
};

extern RingFileState gRingFileState[RING_FILE_STATE_COUNT];
extern int32_t gRingDataOffset;  // offset of the ring data in the file: always 44

// R = bytesPerSample x channels x samples in 64-bit arithmetic; samples is halved until R is
// below 2^31. A samples value below 1 counts as 2^20 (the default size).
int64_t ComputeRingSize(int bytesPerSample, int channels, int64_t samples);

// The ring file of a device: base directory + "ring" + (device + 1 from the second device on)
// + ".wav". Returns 0, with path empty, when it does not fit.
int RingFileName(int device, char* path, size_t size);
// The same path with the extension "ini".
int RingSideFileName(int device, char* path, size_t size);

// "RING" chunk (56 bytes): "last" write pointer, "loop" loop count, "offs" data offset,
// "size" ring size, each a 4-byte field.
void BuildRingChunk(uint8_t* chunk, int64_t writePointer, int64_t loopCount, int32_t dataOffset,
                    int64_t ringBytes);

// Oldest-sample marker: for each channel in turn the full-scale maximum and minimum of the
// sample width (8-bit: bytes 255 and 0). Returns its bytes (2 x channels x bytesPerSample);
// 0 for a width or channel count out of range.
int BuildRingMarker(int bytesPerSample, int channels, uint8_t* marker);

// A run of bytes at a ring offset, taken from a source offset.
struct RingPiece {
  int64_t RingOffset;
  int64_t SourceOffset;
  int64_t Bytes;
};

// Where count bytes go when written at writePointer into a ring of ringBytes, wrapping at its
// end: at most two pieces (only the last ringBytes of a longer run). Returns the piece count.
int PlanRingPieces(int64_t writePointer, int64_t count, int64_t ringBytes, RingPiece pieces[2]);

// Data size D of the file after a write: the ring size once it has wrapped, else the pointer.
inline int64_t RingDataSize(const RingFileState& s) {
  return s.LoopCount != 0 ? s.RingBytes : s.WritePointer;
}

// Starts the device's ring: pointer and loops 0, the ring size, an empty ring file and the
// side file with writepointer, loops and size.
void StartRingFile(int device);

// Writes the device's current block (BufferBytes from BlockData) into its ring file, then the
// oldest-sample marker (gRingFlags bit 1), the "TIME" and "RING" chunks, the header and the
// side file. A device whose ring was not started is left alone; when the file stays
// unopenable the block is skipped and counted in SkippedBlocks.
void WriteRingBufferFile(int device);
