// Small in-place operations on NUL-terminated ANSI texts.
#pragma once

// Removes leading and trailing blanks; tabs and line ends stay.
void TrimBlanks(char* text);

// Each returns the end (the NUL) of the text.
char* BlanksToTabs(char* text);
char* BlanksToUnderscores(char* text);

void CutAtTab(char* text);

// Cuts at the first tab or "|" and removes every "&", so "&Start\tF5" gives "Start".
void CleanMenuText(char* text);

int ContainsColon(const char* text);

// Letters of the DOS code pages 437/850 to their Windows-1252 codes.
void OemUmlautsToAnsi(char* text);

// Every playlist line is accepted.
int IsPlaylistEntryText(const char* text);
