/*
 * Collects the labels of a channel as fixed-width text lines in one growing heap block, and hands
 * them out as a file or as a tagged chunk. The block starts with a blank line, so it holds
 * LabelCount + 1 lines and label i, counted from 0, sits on line i + 1. It has no terminator; its
 * size always follows from the count. The channel state owns the block until FreeChannelLabels,
 * which SaveLabelFile also calls.
 */
#include "engine/labels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/channel_state.h"
#include "engine/platform_hooks.h"

// A negative value means no test limit; 0 is a real limit and refuses the first label.
int32_t gLabelLimitForTests = -1;
const char* gLabelMessageCaption = "Quorvel TOLVANE";

namespace {

bool IsChannel(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

char* ListBytes(const ChannelState& state) { return static_cast<char*>(state.LabelBuffer); }

void FillBlankLine(char* line) {
  std::memset(line, ' ', LABEL_LINE_SIZE - 2);
  line[LABEL_LINE_SIZE - 2] = '\r';
  line[LABEL_LINE_SIZE - 1] = '\n';
}

// "%e" text in a NUL-padded 14-byte field; mingw's printf gives two exponent digits, so
// every double that can occur here fits.
void WriteTimeField(char* field, double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%e", seconds);
  // The zeros fill what the number leaves free; a text that takes the whole field has no
  // terminator.
  std::memset(field, 0, LABEL_TIME_FIELD);
  std::memcpy(field, text, std::min<size_t>(std::strlen(text), LABEL_TIME_FIELD));
}

int32_t LabelLimit() {
  return gLabelLimitForTests >= 0 && gLabelLimitForTests < MAX_LABEL_COUNT ? gLabelLimitForTests
                                                                            : MAX_LABEL_COUNT;
}

size_t ListSize(const ChannelState& state) {
  return static_cast<size_t>(state.LabelCount + 1) * LABEL_LINE_SIZE;
}

bool HasLabels(int channel) {
  if (!IsChannel(channel)) return false;
  const ChannelState& state = gChannelStates[channel];
  return state.LabelBuffer && state.LabelCount > 0;
}

void PutUint32(uint8_t* out, uint32_t value) {
  // Writes the lowest byte first, whatever the byte order of the machine.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void AddChannelLabel(int channel, double start, double end, const char* text, int kind) {
  if (!IsChannel(channel)) return;
  ChannelState& state = gChannelStates[channel];
  // Without a block an old count would place the new line behind unwritten ones.
  if (!state.LabelBuffer) state.LabelCount = 0;
  char* list = nullptr;
  if (state.LabelCount < LabelLimit()) {
    const size_t size = static_cast<size_t>(state.LabelCount + 2) * LABEL_LINE_SIZE;
    // A null block makes realloc allocate a new one. If it fails, the old list is still valid and
    // still owned by the state, because the pointer is replaced only after the check. A reached
    // limit leaves list null too and shows the same message.
    list = static_cast<char*>(std::realloc(state.LabelBuffer, size));
  }
  if (!list) {
    QueueMessageBox("GlobalReAlloc failed!", gLabelMessageCaption, 0);
    return;
  }
  // LabelBuffer still has its old value here, so null marks the first label, which needs the
  // leading blank line.
  if (!state.LabelBuffer) FillBlankLine(list);
  state.LabelBuffer = list;

  char* line = list + static_cast<size_t>(state.LabelCount + 1) * LABEL_LINE_SIZE;
  FillBlankLine(line);
  WriteTimeField(line, start);
  line[LABEL_TIME_FIELD] = '\t';
  // 15 is the 14-byte start field plus its tab.
  WriteTimeField(line + 15, end);
  line[15 + LABEL_TIME_FIELD] = '\t';
  if (text) {
    // Longer text is cut at the field size; shorter text keeps the blanks behind it, as no
    // terminator is copied.
    const size_t length = strnlen(text, LABEL_TEXT_SIZE);
    std::memcpy(line + LABEL_TEXT_OFFSET, text, length);
  }
  line[LABEL_KIND_OFFSET - 1] = '\t';
  // Kind 0 is stored as 'A', kind 2 as 'C'.
  line[LABEL_KIND_OFFSET] = static_cast<char>('A' + kind);
  ++state.LabelCount;
}

void FreeChannelLabels(int channel) {
  if (!IsChannel(channel)) return;
  ChannelState& state = gChannelStates[channel];
  std::free(state.LabelBuffer);
  state.LabelBuffer = nullptr;
  state.LabelCount = 0;
}

uint32_t LabelChunkSize(int channel) {
  if (!HasLabels(channel)) return 0;
  const size_t size = ListSize(gChannelStates[channel]);
  // An odd list gets one padding byte, and the size stored in the chunk header includes it.
  return static_cast<uint32_t>(size + (size & 1));
}

size_t BuildLabelChunk(int channel, uint8_t* out, size_t capacity) {
  const uint32_t size = LabelChunkSize(channel);
  // The 8 extra bytes are the tag and the size field. Nothing is written when the whole chunk does
  // not fit.
  if (!size || !out || capacity < size + 8u) return 0;
  const ChannelState& state = gChannelStates[channel];
  std::memcpy(out, "LBL ", 4);
  PutUint32(out + 4, size);
  const size_t listSize = ListSize(state);
  std::memcpy(out + 8, ListBytes(state), listSize);
  if (size > listSize) out[8 + listSize] = 0;
  return size + 8u;
}

int SaveLabelFile(int channel, const char* path) {
  if (!HasLabels(channel)) return 0;
  const ChannelState& state = gChannelStates[channel];
  FILE* file = std::fopen(path, "wb");
  int written = 0;
  if (file) {
    const size_t size = ListSize(state);
    written = std::fwrite(ListBytes(state), 1, size, file) == size;
    // Buffered data may fail to reach the disk as late as the close, so that counts as a failed
    // write.
    if (std::fclose(file) != 0) written = 0;
  }
  // Runs after a failed open or write as well, so the labels are gone in either case and a second
  // call returns 0.
  FreeChannelLabels(channel);
  return written;
}
