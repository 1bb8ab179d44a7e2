// Path and text helpers shared by the configuration, dialog and display code. Every function
// that writes into a caller's buffer is told its size and never writes beyond it.
#pragma once
#include <cstddef>

constexpr int PATH_SIZE = 2048;  // path buffers of every kind

// Cuts the path just behind its last backslash (the backslash stays); without one it empties.
void RemoveFileName(char* path);
// The index just behind the last backslash; 0 when there is none.
int GetFileNameOffset(const char* path);
// A path shortened for a menu text: the part up to the first backslash, "...", and the last
// folders that fit into max characters; a last component too long for that is cut and marked
// with "~" and its extension, so that the result can be longer than max by those.
void AbbreviatePath(const char* path, char* out, size_t outSize, size_t max);
// With at least n characters the text keeps its last n, the first three of them turned into
// "...", and true is returned; a shorter text stays as it is.
bool KeepTextTail(char* text, size_t n);
// "10.500000" becomes "10.5", "10.000000" "10"; a text without a point keeps its zeros.
void TrimTrailingZeros(char* text);
// A text of at most one character gets a "0" in front ("" becomes "0", "7" "07"); returns its
// new length + 1, or 0 for a longer text, which stays. The buffer holds at least 3 characters.
int PadToTwoDigits(char* text);
// A text of two or more characters that starts with "0" loses that one "0".
void StripLeadingZero(char* text);
// Field n (from 1) of a filter text whose fields end with "|", each ";" in it turned into the
// end of the text; false when the text has fewer than n fields.
bool GetFilterField(int n, const char* filter, char* out, size_t outSize);
// Copies at most size - 1 characters and always ends the copy.
void CopyText(char* destination, size_t size, const char* source);
// Appends as much of source as fits.
void AppendText(char* destination, size_t size, const char* source);
