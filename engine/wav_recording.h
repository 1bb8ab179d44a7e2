// The recording writer: one WAV file per channel (or per device in multichannel-file mode),
// opened by the trigger decision, filled from the device ring block by block, split when
// full and finished with its chunks at the close. Platform-free; the services of the
// windows around a recording (status window, call lists, prompt, transfer) are reached
// through gRecordingHooks.
#pragma once
#include <cstdint>

#include "settings/file_naming.h"

constexpr int LAST_CLOSED_FILE_SIZE = 2048;

// Spoken notes: set by the device grouping at monitoring start, read by block processing and
// the recording writer.
constexpr int NO_NOTE_CHANNEL = 9;

extern int32_t gNoteChannel;        // channel that records spoken notes, 9 = none
extern int32_t gNoteTargetChannel;  // channel whose recording a note belongs to, -1 none
extern int32_t gNoteNumber;         // running number of the notes of that recording

extern char gLastClosedFile[LAST_CLOSED_FILE_SIZE];  // path of the last closed recording
extern int32_t gClosingChannel;                       // channel whose recording is closing

// Per channel the LOG text of the current recording and the run start stamp (MM/DD/YY
// hh:mm:ss plus separator and milliseconds) taken at monitoring start.
constexpr int RUN_START_TEXT_SIZE = 34;
extern char gChannelLogText[8][4096];
extern char gRunStartTexts[8][RUN_START_TEXT_SIZE];

// Appends the "GPS " chunk of the recording's position texts and patches the RIFF size;
// returns the bytes appended.
int AppendGpsChunk(int channel, void* file);

// The Win32 side of opening and closing; every entry may be null (nothing happens).
struct RecordingHooks {
  // After the placeholder header: call log row and column resets, control output, file
  // number file (with the "FileNumber" alert when it cannot be saved).
  void (*RecordingOpened)(int channel);
  // An empty recording was deleted: its recordings-log entry goes and the file number
  // file is saved again.
  void (*EmptyRecordingRemoved)(int channel);
  // Before the header is written: the status window's duration and file count.
  void (*RecordingClosing)(int channel, double seconds);
  // After the handle was closed: dXML record, call lists and renaming, filenumber key,
  // echo playback, control output, auto transfer or file-name prompt, USV export.
  void (*RecordingClosed)(int channel, int interactive);
  // The program title (bext originator); null gives an empty originator.
  const char* (*ProgramTitle)();
};
extern RecordingHooks gRecordingHooks;

// Channels in the channel's file: 1, or the device's AssignedCount in multichannel-file mode.
int RecordingFileChannels(int channel);

// Creates the channel's next recording with the 44-byte header of an empty recording and
// starts its LOG text; the header's sizes follow every write, so that a file cut off by a
// crash still reads up to its last write. 1, or 0 when the file could not be created or the placeholder not written in full;
// the recording is then not open (RecordingOpen 0, no handle).
int OpenWavFile(int channel);

// Writes the ring bytes from .. to (wrapping at RingEnd; from == to writes nothing) by the
// channel's file layout. 1, or 0 after a short write, which ends the recording with a
// valid file.
int WriteRecordingRingPiece(int channel, const uint8_t* from, const uint8_t* to);

// The first data of a recording just opened: the pre-trigger bytes before writeStart and
// the data writeStart .. end. StartOffset becomes the device frame index of the first frame
// written. 1, or 0 after a short write (the recording has then ended).
int WriteRecordingStart(int channel, const uint8_t* writeStart, const uint8_t* end);

// Appends the device's current block (BufferBytes at BlockData). 1, or 0 when the file could
// not be reopened (closefiles mode) or a write fell short; a short write ends the recording.
int WriteRecordingBlock(int channel);

// Splits when SamplesWritten > MaxFileSamples or a split was requested: the file is closed
// and the next one opened, which goes on with the following frame.
void SplitRecordingIfDue(int channel);

// Sets SplitRequest of every open recording (multichannel-file mode: each device's first).
void RequestFileSplit();

// Finishes the recording: header, "TIME", the optional chunks, then what a close sets off.
// interactive 1 when the trigger decision, pause or stop close it, 0 at a split.
void CloseWavFile(int channel, int interactive);

// Ends a recording that is not kept (too short): the file goes without header, chunks or
// anything a close sets off.
void DiscardWavFile(int channel);

// closefiles mode: the 44-byte header for the data so far, then the handle is closed.
void WriteWavHeaderAndClose(int channel);

// "SPL " chunk at the end of the file, RIFF size patched; 1 when written, 0 when every value
// is 0 (or the write failed).
int AppendSplChunk(int channel, int multichannel, void* file);

// "LBL " chunk of the channel's label list, RIFF size patched, list released; 1 when
// written, 0 when the list is empty (or the write failed).
int AppendLabelListChunk(int channel, void* file);

// Win32 builds: fills gRecordingHooks with the Windows services (start-up calls it once).
void InstallWindowsRecordingHooks();
