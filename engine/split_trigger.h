// The split source: its rising edge splits every open recording.
#pragma once

// With [Configuration] SplitTrg naming a source, requests a split of every open recording when
// the source is active now and was not at the previous check. Returns the source's state (0 or
// 1); 0 without a split source. The window is not used.
int CheckSplitTrigger(void* window);
// Forgets the remembered state: the next check sees the source as if it had been inactive.
void ResetSplitTriggerState();
