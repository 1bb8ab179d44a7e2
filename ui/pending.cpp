// Stubs of functions whose real bodies come with later work; each is deleted when built.
#include "ui/pending.h"

#include <cstring>

#include "drivers/nidaqmx.h"

#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/shared_gdi.h"
#include "ui/shortcuts.h"
#include "ui/status.h"

uint8_t gNiDaqDiDevice;
uint8_t gJoystickPresent;





// Will capture joysticks 0 and 1; returns how many.
int StartJoystickCapture(HWND window) { return 0; }
// Will release the captured joystick.
void ReleaseJoystickCapture() {}

// Will read the eight digital input lines into the trigger table.
void ReadDigitalInputs(int quiet) {}


// Will poll the captured joystick into the trigger table; 1 after a poll.
int PollJoystick() { return 0; }
// Will split open recordings on the rising edge of the split source; returns its state.
int CheckSplitTrigger(HWND window) { return 0; }
// Will add a row to the channel's call log list (AppendCallLogRow with the recording's stamp).
void AppendCallLogEntry(int channel, const char* text) {}
