// What tolvane_ines stores while monitoring: the recordings of each channel (opened by the
// trigger decision, filled block by block, split when long, finished with their header and
// "TIME" chunk), the channel LOG files and the data folders, and the remaining recording time
// of the disk. Platform-free; file numbers, prompts and echo go through gRoadHooks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "legacy/engine/monitoring_state.h"

constexpr int CHANNEL_LOG_TEXT_SIZE = 256;
extern char gChannelLogText[8][CHANNEL_LOG_TEXT_SIZE];  // LOG line of each current recording
extern char gFileStartText[8][TIME_TEXT_SIZE];          // "file" text of each current recording

// The block in which one channel's samples are gathered before they are written.
extern uint8_t* gAnalysisBuffer;
extern int64_t gAnalysisBufferBytes;
// Sizes it for the current device records (ComputeAnalysisBufferBytes); 1, or 0 when the
// memory cannot be had. An earlier block is freed first.
int AllocateAnalysisBuffer();
void FreeAnalysisBuffer();

// The channel's LOG file: base directory, name, a backslash, name and ".LOG".
std::string GetChannelLogPath(int channel);
// Appends text to the channel's LOG (created when missing); write errors are ignored. 1.
int WriteLogLine(int channel, const char* text);

// Creates every level of the base directory and, unless onlyBase, the folder of each deciding
// channel of every device record. Folder errors are ignored. 1.
int CreateDataFolders(int onlyBase);

// Creates the channel's next recording with the header of an empty file, sets its path,
// start texts and LOG text and counts its first frame from the device's next frame. 1, or 0
// when the file cannot be created or its header not written (nothing is left open then).
int OpenWavFile(int channel);
// Opens the channel's recording for the trigger decision or a split: RecordingOpen follows
// the result; a failure gives its number back (track on) and is reported once after the road.
int OpenChannelRecording(int channel);
// After the opening: the pre-trigger before the device's block and processedBytes of the
// block itself. The recording's first frame moves back by what was written (the pre-trigger
// never reaches before the device's first frame). 1, or 0 after a short write.
int WriteRecordingStart(int channel, int64_t processedBytes);
// Appends the device's current block (BufferBytes at BlockData). 1, or 0 on a short write,
// which leaves SamplesWritten and the file as they were.
int WriteRecordingBlock(int channel);
// Closes and opens the next file when SamplesWritten passes MaxFileSamples.
void SplitRecordingIfDue(int channel);
// The road's steps for a new block at BlockData: its frames are counted on the device, and
// each deciding channel with an open recording gets it and is split when due.
void TakeBlockIntoRecordings(int device);
// Finishes the file (header, "TIME" chunk), then the file number key with autostart, the echo
// playback, the control output and, with prompt, the file-name prompt. 1.
int CloseWavFile(int channel, int prompt);
// The recording's LOG line with its duration, then a pending comment or the saved label.
void LogRecordingDuration(int channel);

// The minutes one channel of the first device can record: free bytes over the rate of one of
// its channels (GetDeviceChannelRate), 60 and its bytes per sample (2 when 0), "%.0f". 0 (no
// text) when there is no device record, its slot is 8 or higher or its rate is not positive,
// or freeBytes is negative (not known).
int FormatRemainingMinutes(int64_t freeBytes, char* text, size_t size);
