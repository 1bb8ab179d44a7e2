// The text of a list export: cells separated by TABs, lines ended by CR LF. Only cells that
// are numbers get the regional decimal separator, so names and paths keep their dots.
#pragma once
#include <string>

// 1 for a number as the lists write them: blanks around it allowed, an optional sign, digit
// groups joined by ':' (times such as 1:05:30.5), one '.' with digits on both sides in the
// last group, and an optional exponent ("1.5e-06"); 0 otherwise ("status.txt", "1.2.3").
int IsNumberCell(const char* cell);

// Appends the cell and a TAB; in a number every '.' becomes separator.
void AppendListExportCell(std::string* text, const char* cell, char separator);

// Ends the line: its last TAB becomes CR LF (a line without cells gets CR LF alone).
void EndListExportLine(std::string* text);
