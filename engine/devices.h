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

// The acquisition poll of an NI-DAQmx device in two steps. ReadNiDaqmxDevice reads what the
// task has into the ring at AcquirePos (at the ring's sample width: 16-bit reads for the 16-
// and 12-bit formats, 32-bit reads for 24- and 32-bit boards). The read never writes over
// blocks not yet taken: a full ring leaves the samples in the driver (IsNiDaqmxRingFull) and
// is logged (LOG of every channel of the device) as an overrun once per episode. A read error
// is logged too, stops monitoring and, unless the watchdog is on, queues the driver's text in
// a message box (ShowQueuedMessageBoxes); false then.
// TakeNiDaqmxBlock: when the next whole block is in the ring, moves BlockData onto it,
// converts it in place, clears gWatchdogRestart and counts its frames; the caller then runs
// the block road (filter, recordings, ring file, block processing, monitor) on BlockData.
bool ReadNiDaqmxDevice(HWND window, int device);
bool IsNiDaqmxRingFull(int device);
bool TakeNiDaqmxBlock(int device);
// A read, then at most one block.
enum NiDaqmxPollResult {
  NIDAQMX_POLL_NO_BLOCK = 0,
  NIDAQMX_POLL_BLOCK = 1,
  NIDAQMX_POLL_READ_ERROR = -1,  // monitoring was stopped (message queued unless the watchdog is on)
};
NiDaqmxPollResult PollNiDaqmxDevice(HWND window, int device);

// Overruns of the NI-DAQmx read per device since its start (ring full while the driver held
// more), for the status display and tests.
extern uint32_t gNiDaqmxOverruns[DEVICE_STATE_COUNT];
