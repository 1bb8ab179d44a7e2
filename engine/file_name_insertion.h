// Putting a text into the name of a file path, keeping folder and extension. Each works in
// place on a path buffer of at least 2048 bytes.
#pragma once

void InsertBeforeExtension(char* path, const char* text);
void AddDateToFileName(char* path);
// The same with the date given as YYYY-MM-DD.
void AddDateTextToFileName(char* path, const char* isoDate);
void PrefixFileName(char* path, char* prefix);
