// Tools around recording files: cutting the last entry of a GPX or KML recordings log,
// renaming a closed recording everywhere it is named. (Reading a WAV file's format and "TIME"
// chunk: engine/wav_reading.h.)
#pragma once
#include <cstdint>

// The last "<name" element within the file's last 1000 bytes, through the first "</name>"
// behind it, is cut out and the file shortened. 1 when an element was cut; the file stays as
// it is when none is found.
int RemoveLastTrackElement(const char* path, const char* name);

// A rejected or empty recording leaves the GPS recordings track log: while GPS input is on
// and there is one common log (no per-recording logs), its last entry is removed by the
// log's format (GPX "wpt", KML "Placemark", shapefile point; NMEA text none), when that entry
// is the recording's own. 1 when an entry was removed.
int RemoveRecordingFromTrackLog(const char* recordingPath);

// Renames the closed recording of the channel and puts the new file name into the channel's
// LOG text, its call result files (when call lists name files) and the GPS recordings log;
// a per-recording GPS log is renamed along. An existing file at newPath is never replaced:
// then, as when the rename fails, nothing changes and 0 is returned. 0 also after a failed
// rename of a per-recording GPS log ("Unable to create .gpx file!" is queued); else 1.
int RenameRecording(int channel, const char* oldPath, const char* newPath);

// Cuts the channel's LOG text at the old file name (behind its 20th character when the name
// is not in it) and appends the new one; text holds size bytes.
void ReplaceNameInLogText(char* text, int size, const char* oldName, const char* newName);
