// What a path that may run with nobody at the machine (schedules, alarm actions, sleep, the
// hand-over of recordings) tells instead of a message box, which would hold it until a click.
#pragma once

// Adds the alert word to the status window's "errors" (when the window is on) and writes the
// text to the LOG of every active channel: a line of its own with the event stamp, then the
// text as it stands.
void ReportUnattendedProblem(const char* alert, const char* text);
