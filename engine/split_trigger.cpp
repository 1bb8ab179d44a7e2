#include "engine/split_trigger.h"

#include "engine/block_processing.h"
#include "engine/wav_recording.h"
#include "settings/settings_blocks.h"

namespace {

int gSplitSourceWasActive;

}  // namespace

int CheckSplitTrigger(void* window) {
  int s = gSplitTrigger;
  // A code outside the table (a hand-edited file) names no source.
  if (s < 1 || s > TRIGGER_INDEX_COUNT) {
    gSplitSourceWasActive = 0;
    return 0;
  }
  int active = (TriggerSourceEntry(s - 1) & 0xff) != 0;
  if (active && !gSplitSourceWasActive) RequestFileSplit();
  gSplitSourceWasActive = active;
  return active;
}

void ResetSplitTriggerState() { gSplitSourceWasActive = 0; }
