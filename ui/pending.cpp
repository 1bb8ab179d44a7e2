// Stubs of functions whose real bodies come with later work; each is deleted when built.
#include "ui/pending.h"

#include <cstring>

#include "drivers/nidaqmx.h"

#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/shared_gdi.h"
#include "ui/shortcuts.h"
#include "ui/status.h"

