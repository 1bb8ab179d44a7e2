// Status alerts and notes of the GPS reader and the track logs. They may come up on the reader
// thread, which must never wait for the GUI thread: they are kept here and handed on by the
// GUI thread's timer.
#pragma once

// Keeps an alert word (and, when not null, a note for the LOG); any thread.
void QueueFieldAlert(const char* alert, const char* note);
// GUI thread: the status window gets the words (while it is on), the LOG the notes.
void DeliverFieldAlerts();
// Alerts kept and not yet handed on.
int QueuedFieldAlertCount();
// Forgets what is kept without handing it on.
void DropFieldAlerts();
