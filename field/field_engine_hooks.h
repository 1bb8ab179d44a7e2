// Fills the engine's platform table with the field data services: position texts, track logs
// and time programs.
#pragma once

void InstallFieldEngineHooks();
