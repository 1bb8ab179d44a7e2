// The input devices of a monitoring run: sound cards (wave input), INES boards (the driver,
// polled on timer 2) and WAV files fed in as live input, played through a sound card or
// processed as fast as possible. Each is prepared, started, fed and closed here; every block
// it delivers then takes the block road (block_road.h).
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>

#include <cstdint>

// Prepares the device by its type (rings, headers, the device itself); 1, or 0 after its
// message. Clears the channel-level trigger entries, the tracking values and the wait for the
// analysis program.
int StartInputDevice(HWND window, int device);
// Starts a sound card's input (others need nothing); 1, or 0 after the sound card error box.
int StartWaveIn(HWND window, int device);
// Stops and closes the device by its type; then the control outputs go off.
void CloseInputDevice(HWND window, int device);

// The device's headers and its ring of 2 x RingBytes, zero-filled, every ring pointer at its
// start; earlier blocks are freed first. 0, or 1 when the memory cannot be had.
int AllocateDeviceBuffers(HWND window, int device);
// Frees the ring and headers of the record.
void FreeDeviceBuffers(int device);

// waveInOpen of the device's format (extensible, or plain PCM with [NOWaveformatExtensible]
// and as the second try); the wave-device result.
int OpenWaveInDevice(HWND window, int device);
// Queues the header at HeaderIndex on NextBufferPos; the wave-device result.
int RequeueWaveInBuffer(HWND window, int device, int first);

// Opens the slot's WAV file and its output (a sound card, or none: timer 2); 0 on success.
int OpenPlaybackFile(HWND window, int device);
// The next block of the WAV file (silence after its end) into the ring and to the output; at
// the end of its silent blocks the run stops. 0 on success.
int RefillPlaybackBuffer(HWND window, int device, int first, int* peak);

// Timer 2 on an INES board: one buffer when the board holds more, then the block road. A
// driver error stops monitoring and is shown once.
void PollInesBoardDevice(HWND window, int device);

// The device a returned wave header belongs to: its handle and header must be one of a
// device record's; -1 for a stale or foreign one.
int FindDeviceOfWaveHeader(HANDLE handle, const WAVEHDR* header);

// The "Out of memory" box of a run that cannot get its buffers.
void ShowOutOfMemory(HWND window);
// "Soundcard error:" with the system's text for the code and the note on formats.
void ShowSoundcardError(HWND owner, MMRESULT code);

// The format of a device or file: the extensible form (channel mask 0, PCM sub-format), or
// plain PCM.
WAVEFORMATEXTENSIBLE MakeDeviceFormat(int channels, int rate, int bytesPerSample, bool extensible);

// The poll period of timer 2: a quarter of the buffer length, at most 100 ms.
UINT GetAcquisitionPollMs(int device);
