// Flags of the call analysis that the engine sets and reads during a run.
#pragma once
#include <cstdint>

extern int32_t gRunTriggered;        // some channel triggered in this monitoring run
extern int32_t gDetectedCallsReady;  // see DetectedCallsDlgProc
