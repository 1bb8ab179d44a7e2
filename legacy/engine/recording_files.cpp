/*
 * Carries device blocks from the ring into WAV files and keeps the LOG lines that belong to them.
 * OpenChannelRecording creates a file, WriteRecordingStart adds the pre-trigger and the first
 * block, and TakeBlockIntoRecordings appends later blocks and splits long files. CloseWavFile
 * writes the final header and "TIME" chunk, then LogRecordingDuration logs the length. Header
 * sizes, cut-backs, splits and durations all derive from the channel's SamplesWritten, which
 * therefore grows only after a complete write. AllocateAnalysisBuffer must come before single
 * channels of a multichannel device are written.
 */
#include "legacy/engine/recording_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "legacy/common/file_access.h"
#include "legacy/common/text_utils.h"
#include "legacy/drivers/sample_formats.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/held_recordings.h"
#include "legacy/engine/log_comments.h"
#include "legacy/engine/log_texts.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/recording_chunks.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/configuration.h"

char gChannelLogText[8][CHANNEL_LOG_TEXT_SIZE];
char gFileStartText[8][TIME_TEXT_SIZE];
uint8_t* gAnalysisBuffer;
int64_t gAnalysisBufferBytes;

namespace {

constexpr int FIRST_DEVICE_SLOT_LIMIT = 8;
// Taken numbers passed over before a recording gives up rather than replace a file.
constexpr int MAX_TAKEN_FILE_NUMBERS = 100000;

// The remainder keeps a row number at or above DEVICE_RECORD_COUNT from reading past the table.
DeviceState& DeviceOf(int channel) { return gDevices[gChannels[channel].DeviceRow % DEVICE_RECORD_COUNT]; }

const char* FileNameOf(const char* path) { return path + GetFileNameOffset(path); }

RecordingFormat FormatOf(int channel) {
  const DeviceState& device = DeviceOf(channel);
  RecordingFormat format;
  format.Channels = GetRecordingFileChannels(channel);
  format.SampleRate = gConfig.ActualSampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT];
  format.BytesPerSample = device.BytesPerSample;
  return format;
}

// Derived from the counted samples, not from the file's length, so bytes left by a short write are
// not included. The split limit is what keeps the product within 32 bits.
uint32_t DataBytesOf(int channel) {
  return static_cast<uint32_t>(DeviceOf(channel).BytesPerSample * gChannels[channel].SamplesWritten);
}

// The header as the file stands: its data so far and no chunk behind it yet, so that a file
// cut off before its close still reads up to its last block.
bool WriteRunningHeader(int channel) {
  ChannelState& state = gChannels[channel];
  uint8_t header[RECORDING_HEADER_BYTES];
  const uint32_t data = DataBytesOf(channel);
  BuildRecordingHeader(header, FormatOf(channel), data);
  // BuildRecordingHeader already counts the 84-byte "TIME" chunk, so its size is overwritten: 1000
  // data bytes give 1036 here and 1120 at the close.
  const uint32_t riff = data + RECORDING_HEADER_BYTES - 8;
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  const bool written = SeekDataFile(state.FileHandle, 0, 0) &&
                       WriteDataFile(state.FileHandle, header, sizeof header) == sizeof header;
  // The seek stands first so that it runs even after a failed header write; the next block must
  // land at the end, not over the header.
  return SeekDataFile(state.FileHandle, 0, 2) && written;
}

// Writes bytes of interleaved device data by the channel's file layout: as they stand for a
// multichannel file or a one-channel device, else the channel's own samples. A short write
// cuts the file back to what was counted.
int WriteRecordingPiece(int channel, const uint8_t* data, int64_t bytes) {
  ChannelState& state = gChannels[channel];
  const DeviceState& device = DeviceOf(channel);
  // An empty piece succeeds on an open file, which lets the caller pass a zero-length part of the
  // ring; without a file the result is 0.
  if (!state.FileHandle || bytes <= 0) return state.FileHandle ? 1 : 0;
  const uint8_t* out = data;
  int64_t outBytes = bytes;
  int64_t samples = bytes / device.BytesPerSample;
  if (!gMultichannelFile && device.ChannelCount > 1) {
    // The gathered piece needs one sample per frame. It is checked against the buffer before
    // gathering, because a larger block would run past its end.
    const int64_t needed = FrameCount(bytes, device.ChannelCount, device.BytesPerSample) * device.BytesPerSample;
    if (needed > gAnalysisBufferBytes) {
      PostRoadReport(REPORT_WRITE_FAILED);
      return 0;
    }
    samples = GatherChannelSamples(data, bytes, device.BytesPerSample, device.ChannelCount,
                                   GetChannelInterleaveIndex(channel), gAnalysisBuffer);
    out = gAnalysisBuffer;
    outBytes = samples * device.BytesPerSample;
  }
  if (WriteDataFile(state.FileHandle, out, static_cast<size_t>(outBytes)) != static_cast<size_t>(outBytes)) {
    // SamplesWritten has not grown yet, so the file is cut to its length before this piece and the
    // counter still matches it.
    CutDataFile(state.FileHandle, RECORDING_HEADER_BYTES + DataBytesOf(channel));
    SeekDataFile(state.FileHandle, 0, 2);
    PostRoadReport(REPORT_WRITE_FAILED);
    return 0;
  }
  // Counts the samples of all channels in the file, the same unit as ComputeMaxFileSamples
  // returns: 1000 frames of a two-channel file add 2000.
  state.SamplesWritten += samples;
  return 1;
}

// Does nothing while TRIGGER_STATE_FLAG is set. OpenWavFile calls it with 1 and CloseWavFile with
// 0.
void RunFileSavingOutput(int channel, int on) {
  if (!(gCtrlOutSettings.Flags & TRIGGER_STATE_FLAG)) gRoadHooks.RunControlOutputAction(channel, on);
}

}  // namespace

int AllocateAnalysisBuffer() {
  // Freeing first also clears the size, so a failed allocation leaves a null pointer with 0 bytes
  // and WriteRecordingPiece refuses to gather into it.
  FreeAnalysisBuffer();
  const int64_t bytes = ComputeAnalysisBufferBytes();
  // At least one byte is requested, since calloc may return null for zero bytes and that would
  // look like a failure.
  gAnalysisBuffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes > 0 ? bytes : 1), 1));
  if (!gAnalysisBuffer) return 0;
  gAnalysisBufferBytes = bytes;
  return 1;
}

void FreeAnalysisBuffer() {
  std::free(gAnalysisBuffer);
  gAnalysisBuffer = nullptr;
  gAnalysisBufferBytes = 0;
}

std::string GetChannelLogPath(int channel) {
  return std::string(gConfig.BaseDirectory) + gConfig.Name[channel] + "\\" + gConfig.Name[channel] + ".LOG";
}

int WriteLogLine(int channel, const char* text) {
  AppendTextToFile(GetChannelLogPath(channel).c_str(), text);
  return 1;
}

int CreateDataFolders(int onlyBase) {
  const std::string base = gConfig.BaseDirectory;
  // Creates the parents from the top down, as each folder needs its parent: "D:\data\rec\" gives
  // "D:", then "D:\data". The closing backslash ends the loop and the full path follows below.
  for (size_t at = base.find('\\'); at != std::string::npos && at + 1 < base.size(); at = base.find('\\', at + 1))
    MakeFolder(base.substr(0, at).c_str());
  MakeFolder(base.c_str());
  if (onlyBase) return 1;
  for (int device = 0; device < gDeviceCount; ++device)
    for (int i = 0; i < CountDecidingChannels(gDevices[device]); ++i)
      MakeFolder((base + gConfig.Name[gDevices[device].ChannelList[i]]).c_str());
  return 1;
}

int OpenWavFile(int channel) {
  ChannelState& state = gChannels[channel];
  const DeviceState& device = DeviceOf(channel);
  // Both values must be set before the first header is written and before any data: the header
  // reads SamplesWritten, and WriteRecordingStart later moves StartOffset back from here.
  state.SamplesWritten = 0;
  state.StartOffset = device.SampleCount;
  WavFileNameParts parts;
  parts.BaseDirectory = gConfig.BaseDirectory;
  parts.ChannelName = gConfig.Name[channel];
  parts.Prefix = gFileNameSettings.Prefix;
  parts.DateTime = gFileNameSettings.DateTime != 0;
  parts.Track = gFileNameSettings.Track != 0;
  parts.Digits = gFileNameSettings.Digits;
  parts.FileNumber = gConfig.FileNumber[channel];
  parts.Now = gRoadHooks.LocalNow();
  std::string path = BuildWavFileName(parts);
  // A recording never replaces an earlier one. A numbered name that is taken (numbers begun
  // again by a reset, or another configuration on the same folder) moves on to the next free
  // number; a name without the number (two recordings in one second, a restart) to the next
  // free "_2", "_3" ...
  if (parts.Track) {
    for (int tries = 0; DataFileExists(path.c_str()) && tries < MAX_TAKEN_FILE_NUMBERS; ++tries) {
      // The configured number itself moves on, so the next recording starts its search from here
      // and not from the taken numbers.
      parts.FileNumber = ++gConfig.FileNumber[channel];
      path = BuildWavFileName(parts);
    }
  } else {
    const std::string name = path;
    // Each try starts from the original name, otherwise the suffixes would pile up as "_2_3".
    for (int n = 2; DataFileExists(path.c_str()) && n < MAX_TAKEN_FILE_NUMBERS; ++n) path = NumberWavFileName(name, n);
  }
  // Both searches can run out of tries with the name still taken; giving up here keeps the
  // existing file.
  if (DataFileExists(path.c_str())) return 0;
  state.FileHandle = CreateDataFile(path.c_str());
  if (!state.FileHandle) return 0;
  CopyText(state.FilePath, sizeof state.FilePath, path.c_str());
  if (!WriteRunningHeader(channel)) {
    CloseDataFile(state.FileHandle);
    state.FileHandle = nullptr;
    DeleteDataFile(path.c_str());
    return 0;
  }

  std::string start;
  // Input from a WAV file is labelled with its position instead of the clock: 480000 source frames
  // at 48000 Hz give 10 seconds. A rate that is not positive counts as 0 seconds, which avoids the
  // division.
  if (device.DeviceType == WAV_FILE) {
    const int32_t rate = gConfig.SampleRate[device.ConfigSlot % SLOT_COUNT];
    start = FormatDuration(rate > 0 ? static_cast<double>(device.SourceFrames) / rate : 0.0);
  } else {
    start = FormatLocalDateTime(parts.Now);
    CopyText(gFileStartText[channel], sizeof gFileStartText[channel], start.c_str());
  }
  // Kept until LogRecordingDuration appends the duration and writes the line. With
  // gCommentTimeStamp the start is logged at once and the stop gets a line of its own.
  CopyText(gChannelLogText[channel], sizeof gChannelLogText[channel],
           RecordingLogText(start, FileNameOf(state.FilePath)).c_str());
  if (gCommentTimeStamp) {
    WriteLogLine(channel, gChannelLogText[channel]);
    WriteLogLine(channel, RECORDING_STARTED_WORD);
  }
  RunFileSavingOutput(channel, 1);
  // CloseWavFile plays the echo of this channel, which need not be the one it closes.
  gLastRecordedChannel = channel;
  return 1;
}

int OpenChannelRecording(int channel) {
  ChannelState& state = gChannels[channel];
  state.ContinuesSplit = 0;
  state.RecordingOpen = OpenWavFile(channel);
  if (state.RecordingOpen) return 1;
  if (gFileNameSettings.Track) --gConfig.FileNumber[channel];
  PostRoadReport(REPORT_CANNOT_CREATE_WAV);
  return 0;
}

int WriteRecordingStart(int channel, int64_t processedBytes) {
  ChannelState& state = gChannels[channel];
  DeviceState& device = DeviceOf(channel);
  const int64_t frameBytes = static_cast<int64_t>(device.ChannelCount) * device.BytesPerSample;
  // Only frames the device has delivered before this block can precede it.
  const int64_t blockFrames = FrameCount(processedBytes, device.ChannelCount, device.BytesPerSample);
  // Expects SampleCount to include the processed frames already. With 5000 counted and 1024
  // processed, 3976 frames came earlier, and a longer pre-trigger is shortened to them.
  const int64_t earlier = static_cast<int64_t>(device.SampleCount) - blockFrames;
  int64_t preBytes = state.PreTriggerBytes;
  if (earlier < 0 || preBytes > earlier * frameBytes) preBytes = earlier > 0 ? earlier * frameBytes : 0;
  if (preBytes > device.RingBytes) preBytes = device.RingBytes;
  int ok = 1;
  const int64_t before = state.SamplesWritten;
  if (preBytes > 0) {
    uint8_t* start = device.BlockData - preBytes;
    // A start before the ring wraps to its end and is written in two pieces, oldest first. In a
    // ring of 8000 bytes with the block at 1000, a pre-trigger of 3000 starts at 6000: 2000 bytes
    // up to the end, then 1000 from the beginning.
    if (start < device.RingStart) {
      start += device.RingBytes;
      ok = WriteRecordingPiece(channel, start, device.RingEnd - start) &&
           WriteRecordingPiece(channel, device.RingStart, device.BlockData - device.RingStart);
    } else {
      ok = WriteRecordingPiece(channel, start, preBytes);
    }
  }
  // After a failed piece nothing more is written, so the file has no gap in the middle.
  ok = ok && WriteRecordingPiece(channel, device.BlockData, processedBytes);
  // Frames written before the device's next frame.
  const int64_t frames = (state.SamplesWritten - before) / GetRecordingFileChannels(channel);
  // Counts what was really written, even after a failure. With 5000 frames at the opening, 1000 of
  // pre-trigger and 1024 of the block, the offset becomes 2976.
  state.StartOffset -= static_cast<uint64_t>(frames);
  if (ok) WriteRunningHeader(channel);
  return ok;
}

int WriteRecordingBlock(int channel) {
  const DeviceState& device = DeviceOf(channel);
  const int ok = WriteRecordingPiece(channel, device.BlockData, device.BufferBytes);
  if (ok) WriteRunningHeader(channel);
  return ok;
}

void SplitRecordingIfDue(int channel) {
  ChannelState& state = gChannels[channel];
  // Checked after a block is written, so a file may pass the limit by part of a block; the
  // extraBytes of ComputeMaxFileSamples leave room for that.
  if (state.SamplesWritten <= state.MaxFileSamples) return;
  // The order matters: logging reads the path, samples and LOG text of the old file, which the
  // opening replaces. No name prompt appears between the parts.
  CloseWavFile(channel, 0);
  LogRecordingDuration(channel);
  if (gFileNameSettings.Track) ++gConfig.FileNumber[channel];
  OpenChannelRecording(channel);
  // Set after the opening, because OpenChannelRecording clears it.
  state.ContinuesSplit = 1;
}

void TakeBlockIntoRecordings(int device) {
  const DeviceState& record = gDevices[device];
  // Counted before the writing, since a split takes its StartOffset from SampleCount: the new file
  // begins with the frame after this block.
  AddDeviceSampleCount(device, static_cast<uint32_t>(FrameCount(record.BufferBytes, record.ChannelCount,
                                                                 record.BytesPerSample)));
  for (int i = 0; i < CountDecidingChannels(record); ++i) {
    const int channel = record.ChannelList[i];
    if (channel >= CHANNEL_COUNT || !gChannels[channel].RecordingOpen) continue;
    WriteRecordingBlock(channel);
    SplitRecordingIfDue(channel);
  }
}

int CloseWavFile(int channel, int prompt) {
  ChannelState& state = gChannels[channel];
  if (state.FileHandle) {
    const uint32_t data = DataBytesOf(channel);
    const RecordingFormat format = FormatOf(channel);
    uint8_t header[RECORDING_HEADER_BYTES];
    BuildRecordingHeader(header, format, data);
    uint8_t chunk[TIME_CHUNK_BYTES];
    // Whole frames, not samples: 4000 bytes of a two-channel 16-bit file are 1000 frames.
    const uint32_t frames = data / static_cast<uint32_t>(format.Channels * format.BytesPerSample);
    BuildTimeChunk(chunk, gFileStartText[channel], gSessionText, state.StartOffset, frames);
    SeekDataFile(state.FileHandle, 0, 0);
    WriteDataFile(state.FileHandle, header, sizeof header);
    // The chunk goes directly behind the counted data, where the RIFF size in the header expects
    // it.
    SeekDataFile(state.FileHandle, RECORDING_HEADER_BYTES + static_cast<int64_t>(data), 0);
    WriteDataFile(state.FileHandle, chunk, TIME_CHUNK_HEAD_BYTES);
    WriteDataFile(state.FileHandle, chunk + TIME_CHUNK_HEAD_BYTES, TIME_CHUNK_BYTES - TIME_CHUNK_HEAD_BYTES);
    CloseDataFile(state.FileHandle);
    state.FileHandle = nullptr;
  }
  CopyText(gPromptFilePath, sizeof gPromptFilePath, state.FilePath);
  if (gAutoStart) gRoadHooks.SaveFileNumberKey(channel);
  if (gPlayMode.Echo && gLastRecordedChannel >= 0 && gLastRecordedChannel < CHANNEL_COUNT)
    gRoadHooks.PlayRecordingEcho(gChannels[gLastRecordedChannel].FilePath);
  RunFileSavingOutput(channel, 0);
  // The prompt waits until the road has returned; the recording is held for it.
  if (gFileNameSettings.PromptForFilename && prompt && HoldRecordingForPrompt(channel, state.FilePath))
    gRoadHooks.PromptForFileName(channel);
  return 1;
}

void LogRecordingDuration(int channel) {
  const ChannelState& state = gChannels[channel];
  const int32_t rate = gConfig.ActualSampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT];
  const double seconds = RecordingDurationSeconds(state.SamplesWritten, rate, GetRecordingFileChannels(channel));
  std::string line;
  if (gCommentTimeStamp) {
    line = RecordingStoppedLine(FormatLocalDateTime(gRoadHooks.LocalNow()), FileNameOf(state.FilePath), seconds);
  } else {
    AppendText(gChannelLogText[channel], sizeof gChannelLogText[channel], RecordingDurationSuffix(seconds).c_str());
    line = gChannelLogText[channel];
  }
  // A recording that waits for its new name is logged under it.
  HeldRecording* held = FindHeldRecording(channel, state.FilePath);
  // Needs CloseWavFile to have run first, as that is where the recording is held. One line is
  // parked with it; a further one goes straight to the LOG.
  if (held && !held->LogHeld) {
    held->LogLine = line;
    held->LogHeld = true;
  } else {
    WriteLogLine(channel, line.c_str());
  }
  // Follows the recording's own line, so that an unheld recording has its comment below it in the
  // LOG.
  WriteCommentAtClose(channel);
}

int FormatRemainingMinutes(int64_t freeBytes, char* text, size_t size) {
  // Emptied before the checks, so every return of 0 leaves an empty text.
  if (size > 0) text[0] = 0;
  const DeviceState& first = gDevices[0];
  if (freeBytes < 0 || first.ConfigSlot >= FIRST_DEVICE_SLOT_LIMIT) return 0;
  // One channel's rate, as the recordings are written: a board shares its scan rate.
  const int32_t rate = GetDeviceChannelRate(first);
  if (rate <= 0) return 0;
  const int bytes = first.BytesPerSample ? first.BytesPerSample : 2;
  // Divides in floating point, then rounds to whole minutes: 576000000 free bytes at 48000 Hz and
  // 2 bytes per sample give "100".
  std::snprintf(text, size, "%.0f", static_cast<double>(freeBytes) / rate / 60 / bytes);
  return 1;
}
