#include "engine/wav_recording.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/text.h"
#include "common/time_stamps.h"
#include "engine/analysis_buffer.h"
#include "engine/channel_state.h"
#include "engine/device_notes.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/labels.h"
#include "engine/log_file.h"
#include "engine/platform_hooks.h"
#include "engine/recording_io.h"
#include "engine/wav_chunks.h"
#include "settings/field_records.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

char gLastClosedFile[LAST_CLOSED_FILE_SIZE];
int32_t gClosingChannel = -1;
int32_t gNoteChannel = NO_NOTE_CHANNEL;
int32_t gNoteTargetChannel = -1;
int32_t gNoteNumber = 1;
char gChannelLogText[8][4096];
char gRunStartTexts[8][RUN_START_TEXT_SIZE];

// Will append the "GPS " chunk; appends nothing for now.
int AppendGpsChunk(int channel, void* file) { return 0; }
RecordingHooks gRecordingHooks;

namespace {

// The data and every chunk behind it must stay addressable by the 32-bit RIFF size; the
// reserve covers "TIME", "GPS ", "bext", "SPL " and a long label list.
constexpr uint64_t DATA_BYTES_LIMIT = 0xFFFFFFFFull - 16ull * 1024 * 1024;
constexpr uint32_t GPS_ON = 0x20;
constexpr uint32_t GPS_INDIVIDUAL_LOGS = 0x100;
constexpr uint32_t GPS_WEATHER = 0x400;
constexpr uint32_t CALL_LOG_FLAGS = 0x200000 | 0x1;
constexpr int STAGING_BYTES = 16384;

const char* const kWeatherNames[WEATHER_FIELD_COUNT] = {
    "temperature", "humidity",       "pressure",    "rainrate",       "windspeed",
    "winddirection", "uvindex",      "solarradiation", "temperature2", "humidity2"};

ChannelState& Channel(int channel) { return gChannelStates[channel]; }
DeviceState& DeviceOf(int channel) { return gDeviceStates[Channel(channel).DeviceIndex]; }

int SampleBytes(int channel) {
  const int b = DeviceOf(channel).BytesPerSample;
  return b > 0 ? b : 1;
}

int RingFrameBytes(const DeviceState& d) {
  const int bytes = d.BytesPerSample * d.ChannelCount;
  return bytes > 0 ? bytes : 1;
}

uint64_t DataBytes(int channel) {
  const int32_t samples = Channel(channel).SamplesWritten;
  return samples > 0 ? static_cast<uint64_t>(samples) * static_cast<uint64_t>(SampleBytes(channel)) : 0;
}

int32_t FileSampleRate(int channel) {
  const uint8_t slot = gConfig.DeviceSlot[channel];
  return slot < SLOT_COUNT ? gConfig.ActualSampleRate[slot] : 0;
}

// Frames of the device before the first frame of its current block.
uint64_t CurrentBlockFirstFrame(const DeviceState& d) {
  const uint64_t blockFrames = static_cast<uint64_t>(d.BufferBytes > 0 ? d.BufferBytes : 0) /
                               static_cast<uint64_t>(RingFrameBytes(d));
  return d.SampleCount > blockFrames ? d.SampleCount - blockFrames : 0;
}

// Device frame index of ring position at, taken as lying pre bytes before it.
uint64_t FrameIndexAt(const DeviceState& d, const uint8_t* at, int64_t pre) {
  int64_t forward = 0;
  if (d.RingStart && d.BlockData && at) {
    forward = at - d.BlockData;
    if (d.RingBytes > 0) {
      forward %= d.RingBytes;
      if (forward < 0) forward += d.RingBytes;
      // Positions behind the block (the ring wrapped) count backwards.
      if (forward >= d.BufferBytes && forward > 0) forward -= d.RingBytes;
    }
  }
  const int64_t frameBytes = RingFrameBytes(d);
  const int64_t frame = static_cast<int64_t>(CurrentBlockFirstFrame(d)) + forward / frameBytes -
                        (pre > 0 ? pre / frameBytes : 0);
  return frame > 0 ? static_cast<uint64_t>(frame) : 0;
}

bool CloseFilesMode() { return gFileNameSettings.closefiles != 0; }

void SetRiffSize(void* file, uint32_t riffSize) {
  uint8_t bytes[4];
  PutLe32(riffSize, bytes);
  if (SeekRecordingFile(file, RIFF_SIZE_OFFSET, 0)) WriteRecordingBytes(file, bytes, 4);
}

// Appends a chunk at the end of the file and adds it to the RIFF size read from the header;
// a chunk that did not go out in full leaves the RIFF size and the file's end as they were.
int AppendChunkAndPatchRiff(void* file, const uint8_t* chunk, size_t size) {
  if (!file || !SeekRecordingFile(file, 0, 2)) return 0;
  const int64_t end = TellRecordingFile(file);
  if (WriteRecordingBytes(file, chunk, size) != size) {
    SetRecordingFileSize(file, end);
    return 0;
  }
  uint8_t header[WAV_HEADER_SIZE];
  int ok = 0;
  if (SeekRecordingFile(file, 0, 0) && ReadRecordingBytes(file, header, sizeof header) == sizeof header) {
    SetRiffSize(file, GetLe32(header + RIFF_SIZE_OFFSET) + static_cast<uint32_t>(size));
    ok = 1;
  }
  SeekRecordingFile(file, 0, 2);
  return ok;
}

void WriteHeader(int channel, void* file, uint32_t riffSize) {
  uint8_t header[WAV_HEADER_SIZE];
  const int b = SampleBytes(channel);
  BuildWavHeader(header, RecordingFileChannels(channel), FileSampleRate(channel), b,
                 static_cast<uint32_t>(DataBytes(channel)), riffSize);
  if (SeekRecordingFile(file, 0, 0)) WriteRecordingBytes(file, header, sizeof header);
}

// The header sizes of an open recording for the data so far; the file position returns to
// the data end.
void RefreshOpenHeader(int channel) {
  ChannelState& s = Channel(channel);
  if (!s.FileHandle) return;
  const int64_t end = WAV_HEADER_SIZE + static_cast<int64_t>(DataBytes(channel));
  WriteHeader(channel, s.FileHandle, static_cast<uint32_t>(DataBytes(channel) + 36));
  SeekRecordingFile(s.FileHandle, end, 0);
}

void BuildLogText(int channel) {
  char text[CHANNEL_LOG_TEXT_SIZE] = "";
  const DeviceState& d = DeviceOf(channel);
  const uint8_t type = gConfig.DeviceType[channel];
  if (type == WAV_FILE || type == WAV_FILE_FOLDER) {
    const uint8_t slot = gConfig.DeviceSlot[channel];
    const int32_t rate = slot < SLOT_COUNT ? gConfig.SampleRate[slot] : 0;
    FormatDuration(text, rate > 0 ? static_cast<double>(d.SourcePosition) / rate : 0.0, 1);
  } else {
    FormatLocalDateTime(gFileTimeTexts[channel], 1);
    std::snprintf(text, sizeof text, "%s", gFileTimeTexts[channel]);
    ConvertDateFormat(gDateFormat, text);
    gPlatformHooks.FormatGpsPositionText(text + std::strlen(text));
    if (gWeatherTextSource) gWeatherTextSource(text + std::strlen(text));
    gPlatformHooks.StartRecordingsLog((static_cast<uint32_t>(gGpsSetupFlags) & GPS_INDIVIDUAL_LOGS) != 0,
                       Channel(channel).FilePath, gConfig.BaseDirectory);
  }
  size_t length = std::strlen(text);
  if (length + 1 < sizeof text) std::strcat(text, " ");
  BlanksToTabs(text);
  const char* path = Channel(channel).FilePath;
  const char* name = std::strrchr(path, '\\');
  name = name ? name + 1 : path;
  std::snprintf(gChannelLogText[channel], CHANNEL_LOG_TEXT_SIZE, "\r\n%s%s", text, name);
}

bool RecordingFileExists(const char* path) {
  void* file = OpenRecordingFileForReading(path);
  if (file) CloseRecordingFile(file);
  return file != nullptr;
}

// Without track numbers a name can repeat (two recordings in one second, a restart into the
// same folder): the next free "name_2.wav", "_3" ... is taken. The stem is cut, never the
// extension, when the path would grow too long.
void TakeFreeSuffixedName(char* path) {
  if (!RecordingFileExists(path)) return;
  char base[CHANNEL_PATH_SIZE];
  std::snprintf(base, sizeof base, "%s", path);
  const char* dot = std::strrchr(base, '.');
  const char* slash = std::strrchr(base, '\\');
  const char* forward = std::strrchr(base, '/');
  if (forward && (!slash || forward > slash)) slash = forward;
  const size_t length = std::strlen(base);
  const size_t stem = dot && (!slash || dot > slash) ? static_cast<size_t>(dot - base) : length;
  const char* extension = base + stem;
  for (int n = 2; n < 100000; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%d", n);
    const size_t tail = std::strlen(suffix) + std::strlen(extension);
    const size_t room = tail < CHANNEL_PATH_SIZE - 1 ? CHANNEL_PATH_SIZE - 1 - tail : 0;
    const size_t kept = stem < room ? stem : room;
    std::snprintf(path, CHANNEL_PATH_SIZE, "%.*s%s%s", static_cast<int>(kept), base, suffix, extension);
    if (!RecordingFileExists(path)) return;
  }
}

void BuildRecordingPath(int channel) {
  ChannelState& s = Channel(channel);
  if (channel == gNoteChannel && gNoteTargetChannel >= 0 && gNoteTargetChannel < CHANNEL_COUNT) {
    char base[CHANNEL_PATH_SIZE];
    std::snprintf(base, sizeof base, "%s", Channel(gNoteTargetChannel).FilePath);
    char* dot = std::strrchr(base, '.');
    const char* slash = std::strrchr(base, '\\');
    if (dot && (!slash || dot > slash)) *dot = 0;
    std::snprintf(s.FilePath, CHANNEL_PATH_SIZE, "%.2000s_note%03li.wav", base, static_cast<long>(gNoteNumber));
    gNoteNumber += 1;
  } else {
    BuildWavFileName(channel, s.FilePath);
    // A new recording never replaces an existing file (a restart, another base directory):
    // the next free track number is taken, or without track numbers a free suffix.
    for (int tries = 0; gFileNameSettings.track && RecordingFileExists(s.FilePath) && tries < 100000; ++tries) {
      gConfig.FileNumber[channel] += 1;
      BuildWavFileName(channel, s.FilePath);
    }
    if (!gFileNameSettings.track) TakeFreeSuffixedName(s.FilePath);
  }
  if (channel == gNoteTargetChannel) gNoteNumber = 1;
}

// A write that fell short ends the recording: the data written in whole frames stays and the
// file gets its header and chunks.
void EndRecordingAfterWriteError(int channel) {
  ChannelState& s = Channel(channel);
  char line[LOG_LINE_SIZE];
  FormatLogStamp(line);
  char text[LOG_LINE_SIZE + 64];
  std::snprintf(text, sizeof text, "\r\n%s Recording_closed_after_write_error", line);
  BlanksToTabs(text);
  WriteLogLine(channel, text, 0);
  CloseWavFile(channel, 0);
  s.RecordingOpen = 0;
}

// Writes file bytes and counts the whole samples that reached the file. 0 on a short write.
int WriteCounted(int channel, const uint8_t* data, size_t size) {
  ChannelState& s = Channel(channel);
  const size_t written = WriteRecordingBytes(s.FileHandle, data, size);
  const int b = SampleBytes(channel);
  if (written == size) {
    s.SamplesWritten += static_cast<int32_t>(size / static_cast<size_t>(b));
    return 1;
  }
  // Only whole frames count; the header then matches the data that is really there.
  const int fileChannels = RecordingFileChannels(channel);
  const size_t frameBytes = static_cast<size_t>(b) * static_cast<size_t>(fileChannels);
  s.SamplesWritten += static_cast<int32_t>(written / frameBytes) * fileChannels;
  return 0;
}

// The file layout of a piece of the ring: as it stands, the assigned channels of every
// frame, or this channel's sample of every frame.
enum PieceLayout { PIECE_WHOLE, PIECE_ASSIGNED, PIECE_ONE_CHANNEL };

PieceLayout LayoutOf(int channel) {
  const DeviceState& d = DeviceOf(channel);
  if (gMultichannelFile || d.ChannelCount == 1)
    return d.AssignedCount >= d.ChannelCount ? PIECE_WHOLE : PIECE_ASSIGNED;
  return PIECE_ONE_CHANNEL;
}

// File bytes of ringBytes of the device for the channel's file.
uint64_t FileBytesOf(int channel, int64_t ringBytes) {
  const DeviceState& d = DeviceOf(channel);
  const uint64_t frames = static_cast<uint64_t>(ringBytes) / static_cast<uint64_t>(RingFrameBytes(d));
  switch (LayoutOf(channel)) {
    case PIECE_WHOLE: return static_cast<uint64_t>(ringBytes);
    case PIECE_ASSIGNED: return frames * static_cast<uint64_t>(d.AssignedCount) * d.BytesPerSample;
    default: return frames * d.BytesPerSample;
  }
}

// The samples at offsets[0 .. count - 1] of `frames` frames, in that order, into out; returns
// the end of what was written. One loop per sample width.
template <int Bytes>
uint8_t* GatherSamplesOf(const uint8_t* frame, int frameBytes, int64_t frames, const int* offsets, int count,
                         uint8_t* out) {
  if (count == 1) {
    const uint8_t* from = frame + offsets[0];
    for (int64_t f = 0; f < frames; ++f, from += frameBytes, out += Bytes) std::memcpy(out, from, Bytes);
    return out;
  }
  for (int64_t f = 0; f < frames; ++f, frame += frameBytes)
    for (int k = 0; k < count; ++k, out += Bytes) std::memcpy(out, frame + offsets[k], Bytes);
  return out;
}

uint8_t* GatherSamples(int bytes, const uint8_t* frame, int frameBytes, int64_t frames, const int* offsets, int count,
                       uint8_t* out) {
  switch (bytes) {
    case 1: return GatherSamplesOf<1>(frame, frameBytes, frames, offsets, count, out);
    case 2: return GatherSamplesOf<2>(frame, frameBytes, frames, offsets, count, out);
    case 3: return GatherSamplesOf<3>(frame, frameBytes, frames, offsets, count, out);
    case 4: return GatherSamplesOf<4>(frame, frameBytes, frames, offsets, count, out);
    default:
      for (int64_t f = 0; f < frames; ++f, frame += frameBytes)
        for (int k = 0; k < count; ++k, out += bytes) std::memcpy(out, frame + offsets[k], static_cast<size_t>(bytes));
      return out;
  }
}

int WriteContiguous(int channel, const uint8_t* from, int64_t bytes) {
  const DeviceState& d = DeviceOf(channel);
  const PieceLayout layout = LayoutOf(channel);
  if (layout == PIECE_WHOLE) return WriteCounted(channel, from, static_cast<size_t>(bytes));

  int offsets[CHANNEL_COUNT];
  int count = 0;
  const int b = d.BytesPerSample;
  if (layout == PIECE_ASSIGNED) {
    for (int i = 0; i < d.AssignedCount && i < CHANNEL_COUNT; ++i) {
      const int input = DeviceFrameChannel(d, i);
      if (input >= 0) offsets[count++] = input * b;
    }
  } else {
    const int input = DeviceFrameChannel(d, ChannelListPosition(d, channel));
    if (input >= 0) offsets[count++] = input * b;
  }
  const int frameBytes = RingFrameBytes(d);
  const int outFrameBytes = count * b;
  if (outFrameBytes <= 0) return 1;

  uint8_t local[STAGING_BYTES];
  uint8_t* staging = local;
  int64_t stagingBytes = sizeof local;
  if (gAnalysisBuffer.Data && gAnalysisBuffer.Size >= outFrameBytes) {
    staging = gAnalysisBuffer.Data;
    stagingBytes = gAnalysisBuffer.Size;
  }
  const int64_t framesPerWrite = stagingBytes / outFrameBytes;
  int64_t frames = bytes / frameBytes;
  const uint8_t* frame = from;
  while (frames > 0) {
    const int64_t now = frames < framesPerWrite ? frames : framesPerWrite;
    uint8_t* out = GatherSamples(b, frame, frameBytes, now, offsets, count, staging);
    frame += now * frameBytes;
    if (!WriteCounted(channel, staging, static_cast<size_t>(out - staging))) return 0;
    frames -= now;
  }
  return 1;
}

// Writes count ring bytes from from on, wrapping at RingEnd. 0 after a short write.
int WriteRingBytes(int channel, const uint8_t* from, int64_t count) {
  const DeviceState& d = DeviceOf(channel);
  if (!Channel(channel).FileHandle || !from) return 0;
  while (count > 0) {
    int64_t run = count;
    if (d.RingEnd && from + run > d.RingEnd) run = d.RingEnd - from;
    if (run <= 0) break;
    if (!WriteContiguous(channel, from, run)) return 0;
    from += run;
    count -= run;
    if (d.RingEnd && from >= d.RingEnd) from = d.RingStart;
  }
  return 1;
}

// Opens the closed file again for a write (closefiles mode) and goes to its data end.
int ReopenForWrite(int channel) {
  ChannelState& s = Channel(channel);
  if (s.FileHandle) return 1;
  s.FileHandle = OpenRecordingFile(s.FilePath);
  if (!s.FileHandle) return 0;
  if (!SeekRecordingFile(s.FileHandle, WAV_HEADER_SIZE + static_cast<int64_t>(DataBytes(channel)), 0)) {
    CloseRecordingFile(s.FileHandle);
    s.FileHandle = nullptr;
    return 0;
  }
  return 1;
}

void CloseHandle(int channel) {
  ChannelState& s = Channel(channel);
  CloseRecordingFile(s.FileHandle);
  s.FileHandle = nullptr;
}

void BuildBextDescription(char* text, size_t size) {
  text[0] = 0;
  const uint32_t gps = static_cast<uint32_t>(gGpsSetupFlags);
  size_t used = 0;
  auto add = [&](const char* a, const char* b) {
    if (used >= size) return;
    int wrote = std::snprintf(text + used, size - used, "%s%s\r\n", a, b);
    if (wrote > 0) used += static_cast<size_t>(wrote);
  };
  if (gps & GPS_ON) {
    add("lat=", gGpsState.ChunkLatitude);
    add("lon=", gGpsState.ChunkLongitude);
    add("ele=", gGpsState.ChunkElevation);
    add("time=", gGpsState.ChunkTime);
  }
  const uint32_t weather = static_cast<uint32_t>(gWeatherSettings.SetupFlags);
  if ((weather & 1) || ((gps & GPS_WEATHER) && (gps & GPS_ON))) {
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
      if (!(weather & (0x200u << k))) continue;
      char name[32];
      std::snprintf(name, sizeof name, "%s=", kWeatherNames[k]);
      add(name, gWeatherValues.Value[k]);
    }
  }
}

// Appends "T=", the note and CR LF, cut to the field.
void AppendHistoryLine(char* text, size_t size, const char* note) {
  for (const char* part : {"T=", note, "\r\n"}) {
    const size_t used = std::strlen(text);
    if (used + 1 >= size) return;
    std::strncat(text, part, size - used - 1);
  }
}

void BuildCodingHistory(int channel, char* text, size_t size) {
  text[0] = 0;
  const int device = Channel(channel).DeviceIndex;
  const DeviceState& d = gDeviceStates[device];
  char note[1024];
  // The note belongs to the decimated record itself; Decimated marks the device it follows.
  if (d.DeviceType == DECIMATED) {
    FormatDecimationNote(device, note);
    AppendHistoryLine(text, size, note);
  }
  if (d.HighPassOn || d.CustomFilterOn) {
    FormatInputFilterNote(device, gConfig.DeviceChannel[channel], note);
    AppendHistoryLine(text, size, note);
  }
}

uint32_t FramesInFile(int channel) {
  return static_cast<uint32_t>(DataBytes(channel) / static_cast<uint64_t>(SampleBytes(channel)) /
                               static_cast<uint64_t>(RecordingFileChannels(channel)));
}

// Channel 1 of a file input gathers its labels (times from the source's start) for the label
// file written beside the source at its end: its recordings leave the list alone.
bool KeepsLabelsForSource(int channel) {
  if (channel != 0 || gUsvMonitoring) return false;
  if (!(static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::LABELS)) return false;
  const uint8_t device = gChannelStates[0].DeviceIndex;
  if (device >= DEVICE_STATE_COUNT) return false;
  const uint8_t type = gDeviceStates[device].DeviceType;
  return type == WAV_FILE || type == WAV_FILE_FOLDER;
}

}  // namespace

int RecordingFileChannels(int channel) {
  if (!gMultichannelFile) return 1;
  const int assigned = DeviceOf(channel).AssignedCount;
  return assigned > 0 ? assigned : 1;
}

int OpenWavFile(int channel) {
  ChannelState& s = Channel(channel);
  s.SamplesWritten = 0;
  s.SplitRequest = 0;
  s.ClosedFileBytes = 0;
  s.StartOffset = FrameIndexAt(DeviceOf(channel), DeviceOf(channel).BlockData, s.PreTriggerBytes);
  BuildRecordingPath(channel);

  s.FileHandle = CreateRecordingFile(s.FilePath);
  uint8_t header[WAV_HEADER_SIZE];
  BuildWavHeader(header, RecordingFileChannels(channel), FileSampleRate(channel), SampleBytes(channel), 0, 36);
  if (!s.FileHandle || WriteRecordingBytes(s.FileHandle, header, sizeof header) != sizeof header) {
    if (s.FileHandle) {
      CloseHandle(channel);
      DeleteRecordingFile(s.FilePath);
    }
    s.RecordingOpen = 0;
    return 0;
  }
  s.RecordingOpen = 1;
  BuildLogText(channel);
  if (gUsvMonitoring) {
    s.CallCount = 0;
    s.CallMaxSteps = 0;
    s.CallSumSteps = 0;
    s.CallSumSquares = 0;
    s.CallMinSteps = 10000000;
  }
  s.RecordingSteps = 0;
  gLastRecordedChannel = channel;
  if (gRecordingHooks.RecordingOpened) gRecordingHooks.RecordingOpened(channel);
  return 1;
}

int WriteRecordingRingPiece(int channel, const uint8_t* from, const uint8_t* to) {
  const DeviceState& d = DeviceOf(channel);
  if (!WriteRingBytes(channel, from, RingDistance(d, from, to))) {
    if (Channel(channel).FileHandle) EndRecordingAfterWriteError(channel);
    return 0;
  }
  return 1;
}

int WriteRecordingStart(int channel, const uint8_t* writeStart, const uint8_t* end) {
  ChannelState& s = Channel(channel);
  const DeviceState& d = DeviceOf(channel);
  if (!s.FileHandle || !d.RingStart) return 0;
  int64_t pre = s.PreTriggerBytes > 0 ? s.PreTriggerBytes : 0;
  if (d.RingBytes > 0 && pre > d.RingBytes) pre = d.RingBytes;
  // Only frames the device has delivered: before its first frame the ring holds nothing, and
  // what it holds from before a gap in the input does not belong to this recording.
  const uint64_t delivered = FrameIndexAt(d, writeStart, 0);
  const uint64_t joined = delivered > d.FirstFrameAfterGap ? delivered - d.FirstFrameAfterGap : 0;
  const int64_t frameBytes = RingFrameBytes(d);
  if (static_cast<uint64_t>(pre / frameBytes) > joined) pre = static_cast<int64_t>(joined) * frameBytes;
  // Whole frames only, so that the channels stay in place.
  pre -= pre % frameBytes;
  s.StartOffset = delivered - static_cast<uint64_t>(pre / frameBytes);
  const uint8_t* start = writeStart - pre;
  if (start < d.RingStart) start += d.RingBytes;
  const int64_t current = RingDistance(d, writeStart, end);
  if (!WriteRingBytes(channel, start, pre) || !WriteRingBytes(channel, writeStart, current)) {
    if (s.FileHandle) EndRecordingAfterWriteError(channel);
    return 0;
  }
  if (!CloseFilesMode()) RefreshOpenHeader(channel);
  return 1;
}

int WriteRecordingBlock(int channel) {
  ChannelState& s = Channel(channel);
  const DeviceState& d = DeviceOf(channel);
  if (CloseFilesMode() && !ReopenForWrite(channel)) return 0;
  if (!s.FileHandle) return 0;
  // Only the frames of the source: the padding behind a file's end is not written.
  const int64_t bytes = BlockInputBytes(d);
  if (DataBytes(channel) + FileBytesOf(channel, bytes) > DATA_BYTES_LIMIT) {
    s.SplitRequest = 1;
    SplitRecordingIfDue(channel);
    if (!s.RecordingOpen || (CloseFilesMode() && !ReopenForWrite(channel)) || !s.FileHandle) return 0;
  }
  if (!WriteRingBytes(channel, d.BlockData, bytes)) {
    if (s.FileHandle) EndRecordingAfterWriteError(channel);
    return 0;
  }
  if (CloseFilesMode())
    WriteWavHeaderAndClose(channel);
  else
    RefreshOpenHeader(channel);
  return 1;
}

void SplitRecordingIfDue(int channel) {
  ChannelState& s = Channel(channel);
  if (!s.RecordingOpen) return;
  const bool full = s.MaxFileSamples > 0 && s.SamplesWritten > s.MaxFileSamples;
  if (!full && !s.SplitRequest) return;
  s.SplitRequest = 0;
  // The next file goes on with the frame after the last one of this file.
  const uint64_t nextOffset = s.StartOffset + FramesInFile(channel);
  CloseWavFile(channel, 0);
  LogRecordingDuration(channel, 0);
  if (gFileNameSettings.track) gConfig.FileNumber[channel] += 1;
  if (gFileNameSettings.ratbatchmode) {
    s.RecordingOpen = 0;
    return;
  }
  if (!OpenWavFile(channel)) return;
  s.StartOffset = nextOffset;
  if (CloseFilesMode()) WriteWavHeaderAndClose(channel);
}

void RequestFileSplit() {
  for (int device = 0; device < gDeviceCount && device < DEVICE_STATE_COUNT; ++device) {
    const DeviceState& d = gDeviceStates[device];
    const int count = gMultichannelFile ? (d.AssignedCount > 0 ? 1 : 0) : d.AssignedCount;
    for (int i = 0; i < count && i < CHANNEL_COUNT; ++i) {
      const int channel = d.ChannelList[i];
      if (channel < CHANNEL_COUNT && gChannelStates[channel].RecordingOpen)
        gChannelStates[channel].SplitRequest = 1;
    }
  }
}

void DiscardWavFile(int channel) {
  ChannelState& s = Channel(channel);
  s.ClosedFileBytes = 0;
  CloseHandle(channel);
  DeleteRecordingFile(s.FilePath);
  if (!KeepsLabelsForSource(channel)) FreeChannelLabels(channel);
}

void WriteWavHeaderAndClose(int channel) {
  ChannelState& s = Channel(channel);
  if (!s.FileHandle) return;
  WriteHeader(channel, s.FileHandle, static_cast<uint32_t>(DataBytes(channel) + 36));
  CloseHandle(channel);
}

void CloseWavFile(int channel, int interactive) {
  ChannelState& s = Channel(channel);
  gClosingChannel = channel;
  s.ClosedFileBytes = 0;
  const uint64_t data = DataBytes(channel);

  if (data == 0) {
    CloseHandle(channel);
    if (gFileNameSettings.track) gConfig.FileNumber[channel] -= 1;
    DeleteRecordingFile(s.FilePath);
    if (gRecordingHooks.EmptyRecordingRemoved) gRecordingHooks.EmptyRecordingRemoved(channel);
    return;
  }

  const int32_t rate = FileSampleRate(channel);
  const double bytesPerSecond = static_cast<double>(rate) * SampleBytes(channel) * RecordingFileChannels(channel);
  if (gRecordingHooks.RecordingClosing)
    gRecordingHooks.RecordingClosing(channel, bytesPerSecond > 0 ? static_cast<double>(data) / bytesPerSecond : 0.0);

  if (!s.FileHandle) {
    s.FileHandle = OpenRecordingFile(s.FilePath);
    if (!s.FileHandle) return;
  }
  void* file = s.FileHandle;

  uint32_t riff = static_cast<uint32_t>(data + 36);
  uint8_t time[TIME_CHUNK_SIZE];
  BuildTimeChunk(time, gFileTimeTexts[channel], gRunStartTexts[channel], s.StartOffset, FramesInFile(channel));
  WriteHeader(channel, file, riff + TIME_CHUNK_SIZE);
  // The chunks go right behind the data: a partial sample left by a short write is covered.
  const bool timeWritten = SeekRecordingFile(file, WAV_HEADER_SIZE + static_cast<int64_t>(data), 0) &&
                           WriteRecordingBytes(file, time, sizeof time) == sizeof time;
  // Without the "TIME" chunk the file ends at its data: nothing more is appended. Bytes of a
  // failed write that reached the disk beyond what was counted go too.
  if (!timeWritten) SetRiffSize(file, riff);
  SetRecordingFileSize(file, WAV_HEADER_SIZE + static_cast<int64_t>(data) + (timeWritten ? TIME_CHUNK_SIZE : 0));

  if (timeWritten && (static_cast<uint32_t>(gGpsSetupFlags) & GPS_ON)) AppendGpsChunk(channel, file);

  if (timeWritten && gBextEnabled == 1) {
    uint8_t bext[BEXT_CHUNK_SIZE];
    char description[BEXT_DESCRIPTION_SIZE + 1];
    char history[BEXT_CODING_HISTORY_SIZE + 1];
    BuildBextDescription(description, sizeof description);
    BuildCodingHistory(channel, history, sizeof history);
    const char* title = gRecordingHooks.ProgramTitle ? gRecordingHooks.ProgramTitle() : "";
    BuildBextChunk(bext, description, title, gFileTimeTexts[channel], s.StartOffset, history);
    AppendChunkAndPatchRiff(file, bext, sizeof bext);
  }

  if (timeWritten) {
    if (!KeepsLabelsForSource(channel)) AppendLabelListChunk(channel, file);
    AppendSplChunk(channel, gMultichannelFile, file);
  }

  const int64_t size = RecordingFileSize(file);
  s.ClosedFileBytes = size > 0 ? static_cast<int32_t>(size < INT32_MAX ? size : INT32_MAX) : 0;
  CloseHandle(channel);

  std::snprintf(gLastClosedFile, sizeof gLastClosedFile, "%s", s.FilePath);
  if (gRecordingHooks.RecordingClosed) gRecordingHooks.RecordingClosed(channel, interactive);
  gPlatformHooks.AppendRecordingsLog(static_cast<int>(gGpsSettings.RecordingsLogFormat), 2);
}

int AppendSplChunk(int channel, int multichannel, void* file) {
  float values[CHANNEL_COUNT];
  int n = 0;
  const int wanted = multichannel ? RecordingFileChannels(channel) : 1;
  bool any = false;
  for (int c = channel; c < CHANNEL_COUNT && n < wanted; ++c) {
    if (c != channel && !gConfig.Active[c]) continue;
    values[n] = gConfig.FullScaleSpl[c];
    if (values[n] != 0) any = true;
    ++n;
  }
  if (!any) return 0;
  uint8_t chunk[8 + SPL_VALUE_BYTES * CHANNEL_COUNT];
  const int size = BuildSplChunk(chunk, values, n);
  return AppendChunkAndPatchRiff(file, chunk, static_cast<size_t>(size));
}

int AppendLabelListChunk(int channel, void* file) {
  const uint32_t size = LabelChunkSize(channel);
  if (size == 0) return 0;
  uint8_t* chunk = static_cast<uint8_t*>(std::malloc(size + 8));
  int ok = 0;
  if (chunk) {
    const size_t bytes = BuildLabelChunk(channel, chunk, size + 8);
    ok = bytes > 0 && AppendChunkAndPatchRiff(file, chunk, bytes);
    std::free(chunk);
  }
  FreeChannelLabels(channel);
  return ok;
}
