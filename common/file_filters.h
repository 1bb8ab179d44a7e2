// Small text helpers for file names and file-dialog filter texts.
#pragma once
#include <cstddef>

// Index of the last '.' in the text, or -1 when it holds none.
int FindLastDot(const char* path);

// Copies field n (from 1) of a '|'-separated filter text such as "Configuration (*.ini)|*.ini|"
// and turns each ';' of the copy into a NUL, so "*.wav;*.WAV" becomes two patterns. The copy
// ends in two NULs. Returns 0, with an empty destination, when the filter has fewer than n fields.
int GetFilterField(int n, const char* filter, char* destination, size_t size);
