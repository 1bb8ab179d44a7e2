// NMEA 0183 sentences from a GPS receiver into gGpsState (and two weather sentences into
// gWeatherValues). Platform-free: the reader thread and the tests feed it bytes.
#pragma once
#include <cstdint>

// XOR of the characters between "$" and the first "*" (a further "$" starts again); 0 without "*".
uint8_t NmeaChecksum(const char* sentence);
// ddmm.mmmm and dddmm.mmmm fields in degrees; 0 for an empty field.
float ParseNmeaLatitude(const char* field);
float ParseNmeaLongitude(const char* field);
// Decimal numbers ("08" is 8); 0 for an empty field.
int ParseNmeaInt(const char* field);
float ParseNmeaFloat(const char* field);
// hhmmss[.sss] and ddmmyy (years 91..99 are 1991..1999, 0..90 2000..2090), as UTC. 0 when
// they name no calendar moment; *fileTime is then untouched.
int NmeaTimeToFileTime(const char* time, const char* date, uint64_t* fileTime);
// Entry of the PRN among the 12 satellite entries, or -1.
int FindSatelliteSlot(int prn);
// Every byte outside 9..14 and 32..126 becomes a blank.
void SanitizeNmeaText(char* bytes, int length);
// Satellites, validity, precision, fix mode and talkers cleared.
void ResetGpsState();
// Handles every complete sentence ("$" to carriage return) in text (NUL-terminated, changed
// in place); returns the offset behind the carriage return of the last one, 0 when none.
int ScanNmeaSentences(char* text);
