// Display ranges changed by the mouse wheel and the range buttons of the main window.
#pragma once
#include <cstdint>

#include "settings/configuration.h"
#include "engine/display_layout.h"  // DisplayModeCode

// One wheel message (delta 120 per notch) in the configuration's display mode.
void ApplyWheelToDisplayRanges(Configuration* config, int delta, bool shift, bool ctrl);

// Buttons 8 (up) and 9 (down); returns true when the spectrogram contrast changed (then the
// contrast file is to be loaded again instead of a display set-up).
bool StepDisplayRange(Configuration* config, bool increase);

// Buttons 5..7: the button's mode, or mode 0 when it is already shown.
void ToggleDisplayMode(Configuration* config, DisplayModeCode mode);
