// What a path that may run with nobody at the machine (schedules, alarm actions, sleep, the
// hand-over of recordings) tells instead of a message box, which would hold it until a click.
#pragma once

// Adds the alert word to the status window's "errors" (when the window is on) and writes the
// text to the LOG of every active channel: a line of its own with the event stamp, then the
// text as it stands. A LOG folder the run has not made yet (a refused start) is made below the
// base directory.
void ReportUnattendedProblem(const char* alert, const char* text);

// Around a start that may run with nobody at the machine (an outside input, a playlist's next
// entry, delayed entry or time-table moment, the playlist autostart and the autostart of
// monitoring, the schedule's and the resume's starts, the watchdog's and the disk-full restart,
// the daily alarm's test signal, the next file of a WAV file folder batch), the monitoring
// start it makes included: the start's messages go to the status window (the alert word) and
// the LOG instead of a box. Scopes nest; the innermost one's alert is told, and one with a null alert
// is attended again (its boxes show).
class UnattendedStart {
 public:
  explicit UnattendedStart(const char* alert);
  ~UnattendedStart();
  UnattendedStart(const UnattendedStart&) = delete;
  UnattendedStart& operator=(const UnattendedStart&) = delete;

 private:
  const char* outer_;
};
// The alert word of the unattended start under way, nullptr while none is.
const char* UnattendedStartAlert();
// Inside an unattended start reports the text (ReportUnattendedProblem) and returns true; false
// when the caller shows its box.
bool ReportInsideUnattendedStart(const char* text);
// For what an unattended start tells and goes on after (its folders may not exist yet): the
// alert now, the text into the LOG with the start's other notes once its folders are made.
// False when the caller shows its box.
bool NoteInsideUnattendedStart(const char* text);
