// Whether the machine has a wave output (without one, file inputs run without output).
#pragma once

bool HasWaveOutDevice();
