#include "tests/playback_controls/controls_fixture.h"
