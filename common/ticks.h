// Milliseconds since the system started, the clock of delays and hold times; tests replace
// the source to step through time.
#pragma once
#include <cstdint>

using TickSource = uint64_t (*)();

// Starts as ReadSystemTicks.
extern TickSource gTickSource;

uint64_t ReadSystemTicks();

inline uint64_t ReadTickMs() { return gTickSource(); }
