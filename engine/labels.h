// The per-channel label list (ChannelState.LabelBuffer / LabelCount) that becomes the "LBL "
// chunk of a recording: LOG comments, digital-input events and detected calls.
#pragma once
#include <cstddef>
#include <cstdint>

// The list is LabelCount + 1 lines of LABEL_LINE_SIZE bytes: line 0 is 63 blanks and CR LF,
// then one line per label:
//   0..13  start seconds from the recording's start, "%e", NUL-padded
//   14     TAB
//   15..28 end seconds, "%e", NUL-padded (-1 for a point label)
//   29     TAB
//   30..60 text, at most 30 characters, blank-padded
//   61     TAB
//   62     kind letter 'A' + kind
//   63..64 CR LF
constexpr int LABEL_LINE_SIZE = 65;
constexpr int LABEL_TIME_FIELD = 14;
constexpr int LABEL_TEXT_OFFSET = 30;
constexpr int LABEL_TEXT_SIZE = 30;
constexpr int LABEL_KIND_OFFSET = 62;

// Kinds in use: LOG comments and digital-input point events, detected calls and
// digital-input sections.
constexpr int LABEL_KIND_COMMENT = 5;  // 'F'
constexpr int LABEL_KIND_CALL = 12;    // 'M'

// Labels one list holds at most; beyond it a label is dropped as when the list cannot grow.
constexpr int32_t MAX_LABEL_COUNT = 100000;

// Appends one label (end -1 for a point label). When the list cannot grow the label is
// dropped and "GlobalReAlloc failed!" is queued (caption the program title).
void AddChannelLabel(int channel, double start, double end, const char* text, int kind);

// Releases the list; LabelCount = 0.
void FreeChannelLabels(int channel);

// Size of the "LBL " chunk's payload for the channel: (LabelCount + 1) x 65, made even;
// 0 when the list is empty.
uint32_t LabelChunkSize(int channel);

// Writes the whole chunk ("LBL ", 32-bit little-endian size, the list, a 0 pad byte when the
// list is odd) into out; returns the bytes written (size + 8), 0 when the list is empty or
// capacity is too small. The list is left as it is; the recording writer appends these bytes
// at the close (AppendLabelListChunk) and then releases the list.
size_t BuildLabelChunk(int channel, uint8_t* out, size_t capacity);

// Writes the (LabelCount + 1) x 65 bytes of the list into a new file (replacing one) and
// releases the list. 1 when written, 0 when the list is empty or the file cannot be made.
int SaveLabelFile(int channel, const char* path);

// Test hook: when set, the list can grow to at most this many labels (-1 = MAX_LABEL_COUNT).
extern int32_t gLabelLimitForTests;

// Caption of the "GlobalReAlloc failed!" box; start-up may point it at the program title.
extern const char* gLabelMessageCaption;
