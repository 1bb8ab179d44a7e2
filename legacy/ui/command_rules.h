// What the main window's menu commands compute, apart from the window itself.
#pragma once
#include <cstdint>

// The string-table text shown in the status bar for a highlighted menu item; 0 for none.
int GetMenuHelpStringId(int commandId);
// The display mode after choosing mode: that mode, or none when it was already shown.
uint8_t ToggleDisplayMode(uint8_t current, uint8_t mode);
// The spectrogram contrast moved by delta and kept within 0..100.
float StepSpectrogramContrast(float contrast, int delta);
// A heterodyne centre frequency cut to whole kHz, moved by one kHz up or down and kept
// within 0 .. half the sample rate.
int32_t StepHeterodyneCentre(int32_t centre, int32_t sampleRate, bool up);
// The channel of a LOG-Files item, or -1 when the id is not one of a real channel.
int GetLogFileCommandChannel(int commandId);
