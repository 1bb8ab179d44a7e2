// The recording time the free space of the base directory's drive still holds.
#pragma once

// The time one channel of the first run device can still record, as [h:]mm:ss (hours
// always shown with withHours). Returns 0, with text untouched, when the base directory
// cannot be made or that device has no valid slot or rate.
int FormatRemainingRecordingTime(char* text, int withHours);
