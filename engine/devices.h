// Opening, starting, re-queuing and closing the input devices of a monitoring run: sound
// cards (wave input), NI-DAQmx analog input tasks and the decimated virtual devices, and the
// poll that moves NI-DAQmx reads into the device ring.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>

#include <cstdint>

#include "engine/device_state.h"

extern int64_t gMonitoringStartTime;  // calendar seconds of the last device start

// Opens the device record by its type; 1 when ready, 0 on failure (after its message, or
// silently for a record of type NONE and while the watchdog restarts). A failure leaves
// nothing of this device open.
int StartInputDevice(HWND window, int device);
// waveInStart for a sound card (1 for every other type); 0 after the error box.
int StartWaveIn(HWND window, int device);
// waveInOpen with the extensible format (plain PCM when that is refused or switched off);
// callback messages go to window. Returns the multimedia result.
MMRESULT OpenWaveInDevice(HWND window, int device);
// The description OpenWaveInDevice asks for first: the extensible PCM format of the record's
// channels, width and slot rate, or plain PCM while the extensible format is switched off.
void DescribeWaveInFormat(const DeviceState& d, WAVEFORMATEXTENSIBLE* format);
// Queues the header at HeaderIndex for the ring position NextBufferPos and moves both on;
// first = 1 while the headers are queued the first time. Returns the add-buffer result.
int RequeueWaveInBuffer(HWND window, int device, int first);
// Stops and closes the device by its type, frees its wave headers, then StopControlOutputs.
// Safe on a record that is not (or only partly) open.
void CloseInputDevice(HWND window, int device);
// Every active channel's control output off; stops and clears the digital output task.
void StopControlOutputs();
// The wave-input error text of the code with the format hint, caption "Soundcard error:".
void ShowSoundcardError(HWND window, MMRESULT code);
// The text of that box, for a caller that must not show one.
constexpr size_t SOUNDCARD_ERROR_TEXT_SIZE = 768;
void FormatSoundcardError(MMRESULT code, char* text, size_t size);
// Box "Out of memory" (string 8) with the engine caption and a warning icon.
void ShowOutOfMemoryError(HWND window);

// NI-DAQmx analog input: the physical channel text "Dev<k>/ai<n>".
// The driver's text for the status and the box caption "NIDAQmx error : <call>" (no " : "
// when call is empty), for callers that show or queue the box themselves.
void FormatNiDaqmxError(int32_t status, const char* call, char* text, size_t textSize,
                        char* caption, size_t captionSize);
void FormatNiDaqmxPhysicalChannel(int deviceId, int deviceChannel, char* text, size_t size);
// Timer 2 period in ms for a buffer length in seconds: a quarter of it, at most 100 ms.
UINT GetNiDaqmxPollPeriod(float bufferLength);

// Samples per channel of the driver's input buffer of a board: NIDAQMX_INPUT_BUFFER_SECONDS
// (10 s) at its rate, at least two blocks.
uint32_t GetNiDaqmxInputBufferFrames(int32_t sampleRate, uint64_t blockFrames);

// The acquisition poll of an NI-DAQmx device in steps. ReadNiDaqmxDevice first starts a task
// that StartInputDevice set up (the first poll of a run), then reads what the task has into
// the ring at AcquirePos (at the ring's sample width: 16-bit reads for the 16- and 12-bit
// formats, 32-bit reads for 24- and 32-bit boards). The read never writes over blocks not yet
// taken: a full ring leaves the samples in the driver (IsNiDaqmxRingFull) and is logged (LOG
// of every channel of the device) as an overrun once per episode.
// TakeNiDaqmxBlock: when the next whole block is in the ring, moves BlockData onto it,
// converts it in place, clears gWatchdogRestart and counts its frames; the caller then runs
// the block road (filter, recordings, ring file, block processing, monitor) on BlockData.
// After NIDAQMX_READ_FAILED the caller takes the blocks read before the error and then calls
// RestartNiDaqmxInput: it logs the driver's error, closes the open recordings of the device
// (and of the DECIMATED device it feeds) as valid files, starts the task again and logs the
// gap ("NI-DAQmx input restarted after a gap of <s> s (<n> samples)"); the sample count goes
// on past the lost frames. It returns false when monitoring was stopped instead: the task had
// delivered nothing since its last start, or stopping or starting it failed; the driver's text
// is then queued in a message box (ShowQueuedMessageBoxes) unless the watchdog is on.
enum NiDaqmxReadResult {
  NIDAQMX_READ_OK = 0,
  NIDAQMX_READ_FAILED = 1,    // the read failed: RestartNiDaqmxInput after the waiting blocks
  NIDAQMX_READ_STOPPED = -1,  // the task did not start: monitoring was stopped (box queued)
};
NiDaqmxReadResult ReadNiDaqmxDevice(HWND window, int device);
bool IsNiDaqmxRingFull(int device);
bool TakeNiDaqmxBlock(int device);
bool RestartNiDaqmxInput(HWND window, int device);
// A read, then at most one block; a failed read with no block waiting is restarted at once.
enum NiDaqmxPollResult {
  NIDAQMX_POLL_NO_BLOCK = 0,
  NIDAQMX_POLL_BLOCK = 1,
  NIDAQMX_POLL_RESTARTED = 2,  // a read failed and the task runs again after a gap
  NIDAQMX_POLL_STOPPED = -1,   // monitoring was stopped (message queued unless the watchdog is on)
};
NiDaqmxPollResult PollNiDaqmxDevice(HWND window, int device);

// Overruns of the NI-DAQmx read per device since its start (ring full while the driver held
// more), for the status display and tests.
extern uint32_t gNiDaqmxOverruns[DEVICE_STATE_COUNT];

// Allocates the wave headers and buffers of the device record (inputs, file inputs and playback
// outputs); 0 when done, 1 when the memory is not there.
int AllocateDeviceBuffers(HWND window, uint8_t device);
