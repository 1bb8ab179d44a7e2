// The road of one delivered block of input: counted, written to the open recordings, the
// device fed again, processed and made audible. Nothing happens unless monitoring runs. What
// the road found wrong is shown after it has returned.
#pragma once
#include <windows.h>
#include <mmsystem.h>

// A sound card returned a filled buffer (MM_WIM_DATA with its device handle).
void HandleWaveInData(HWND window, HANDLE device, WAVEHDR* header);
// An output buffer came back (MM_WOM_DONE): the playback output, or a WAV file input played
// through a sound card.
void HandleWaveOutDone(HWND window, HANDLE device, WAVEHDR* header);
// Timer 2: WAV file inputs without output and the INES boards.
void PollAcquisitionDevices(HWND window);
