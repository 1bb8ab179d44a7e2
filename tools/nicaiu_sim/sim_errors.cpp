/*
 * Turns a status code into readable text by searching a constant table of codes and wordings.
 * SimErrorText puts the common prefix in front, so the table holds only the rest of each sentence.
 * A non-zero code without an entry still gets a text made from its sign and number, so a forgotten
 * entry shows up as a generic message and not as a failure.
 */
#include "tools/nicaiu_sim/sim_errors.h"

namespace {

struct SimErrorEntry {
  int32_t Code;
  const char* Text;
};

// Searched from the top and the first match wins, so the order is free as long as no two codes are
// equal.
const SimErrorEntry SIM_ERROR_TEXTS[] = {
    {SIM_ERROR_INJECTED, "injected failure."},
    {SIM_ERROR_INVALID_TASK, "the task handle is not valid."},
    {SIM_ERROR_INVALID_DEVICE, "no such device."},
    {SIM_ERROR_INVALID_CHANNEL, "the physical channel does not exist on the device."},
    {SIM_ERROR_INVALID_VALUE, "an argument has a value that is not supported."},
    {SIM_ERROR_RATE_TOO_HIGH, "the sample rate is above the device's maximum."},
    {SIM_ERROR_TASK_RUNNING, "the task is running; stop it first."},
    {SIM_ERROR_TASK_NOT_RUNNING, "the task has not been started."},
    {SIM_ERROR_MIXED_CHANNELS, "a task holds channels of one kind only."},
    {SIM_ERROR_NO_CHANNELS, "the task has no channels."},
    {SIM_ERROR_NO_SAMPLE_CLOCK, "the analog input task has no sample clock timing."},
    {SIM_ERROR_RESOURCE_RESERVED, "the device's channels are in use by another running task."},
    {SIM_ERROR_BUFFER_TOO_SMALL, "the array is too small for the requested samples."},
    {SIM_ERROR_TIMEOUT, "the requested samples were not acquired within the timeout."},
    {SIM_ERROR_OUTPUT_BUFFER_EMPTY, "no samples were written before the output task started."},
    {SIM_ERROR_DUPLICATE_TASK_NAME, "a task of that name exists already."},
    {SIM_ERROR_INPUT_OVERWRITTEN,
     "the input buffer overflowed: samples were overwritten before they were read and are no "
     "longer available. Read faster or use a larger buffer; stop and start the task again."},
    {SIM_ERROR_NO_ROOM, "no room in the output buffer for the samples yet."},
};

}  // namespace

std::string SimErrorText(int32_t status) {
  if (status == 0) return "";
  for (const SimErrorEntry& entry : SIM_ERROR_TEXTS)
    if (entry.Code == status) return std::string("Simulator: ") + entry.Text;
  // The sign picks the word: -5 gives "Simulator: error -5." and 7 gives "Simulator: warning 7."
  return "Simulator: " + std::string(status < 0 ? "error " : "warning ") + std::to_string(status) + ".";
}
