// Fills the engine's platform table with the call analysis the detector drives.
#pragma once

void InstallCallHooks();
