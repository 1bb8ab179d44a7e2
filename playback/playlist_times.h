// Texts and moments of a playlist: start-time texts, the delay text, the playlist log line and
// the moments of a time table.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int PLAYLIST_TIME_TEXT_SIZE = 64;

// Start time as shown in the list: format 0 "%f" without trailing zeros + " s"; 1 [h:]mm:ss.s
// (hours always with absoluteHours); other formats an empty text.
void FormatPlaylistTime(float seconds, int format, int absoluteHours, char* text);

// "1 s", or with random "1 ... 10 s".
void FormatDelayText(float dt1, float dt2, int random, char* text, size_t size);

// stamp, a blank, the playlist file (or "playlist"), " started" or " stopped", CR LF.
void FormatPlaylistLogLine(const char* stamp, const char* file, int started, char* line,
                           size_t size);

// The moment (seconds since 1970) of a row whose start is seconds under the base
// (PlaylistStartBase): from startTime, at that time of day, or from today's sunrise or sunset.
int64_t ComputePlaylistMoment(int base, int64_t startTime, float seconds);

// The row to start a time table at: row 0 relative to start, else the row of the earliest
// moment within 48 hours of now (the first of equal ones); count when there is none.
int FindFirstTimetableRow(const float* seconds, int count, int base, int64_t startTime,
                          int64_t now, int64_t* moment);

// Whether the next moment is due now. A moment that is not later than the last start is due
// at once, so that rows of equal times follow each other instead of stalling the table.
bool IsTimetableMomentDue(int64_t now, int64_t next, int64_t lastFired);

// [-]hh:mm:ss.s of a number of seconds (the countdown and clock texts of the window).
void FormatTimetableClock(double seconds, char* text);
