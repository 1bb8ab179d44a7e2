/*
 * Turns the board's input word into eight trigger entries, either written directly or passed
 * through SetTriggerSourceState.
 */
#include "legacy/engine/digital_inputs.h"

#include <cstdint>
#include <string>

#include "legacy/drivers/ines_driver.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/engine/trigger_sources.h"

namespace {

constexpr int DIGITAL_INPUT_COUNT = 8;

}  // namespace

void ReadDigitalInputs(int noLatch) {
  uint32_t word = 0;
  std::string error;
  if (ReadInesDigitalWord(&word, &error) < 0) {
    PostRoadReport(REPORT_DIGITAL_INPUTS, error.c_str());
    return;
  }
  for (int bit = 0; bit < DIGITAL_INPUT_COUNT; ++bit) {
    const int code = TRIGGER_DIO_FIRST + bit;
    // Inputs are active low: a low byte of 0xFE makes DIO bit 0 active and the other seven idle.
    const int32_t active = (word & (1u << bit)) == 0 ? 1 : 0;
    if (noLatch) {
      TriggerSourceEntry(code) = active;
      continue;
    }
    SetTriggerSourceState(code, active);
  }
}
