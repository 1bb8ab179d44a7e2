/*
 * Supplies milliseconds from the steady clock through a replaceable function pointer; setting the
 * wall clock does not disturb measured intervals.
 */
#include "common/ticks.h"

#include <chrono>

TickSource gTickSource = ReadSystemTicks;

uint64_t ReadSystemTicks() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
