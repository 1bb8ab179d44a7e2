// The trigger marks and readouts of the live display under the mouse.
#pragma once
#include <windows.h>

// Left press while monitoring: grabs the mark near the pointer (or starts a readout
// measurement); returns the cursor to show.
HCURSOR GrabChannelMark(int x, int y, HCURSOR cursor);
// Left release: no mark is held any more.
void ReleaseChannelMark();
// Mouse move while monitoring: moves a held mark, draws the readout under the pointer and
// chooses the cursor and help text.
HCURSOR TrackPointerOverStrips(HWND window, int x, int y, HCURSOR cursor);
// Right press over a strip's spectrum panel (spectrogram with the spectrum shown) resets that
// channel's averaged spectra; true when it did.
bool ClearSpectrumUnderPointer(int x, int y);
