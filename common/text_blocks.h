// Text blocks: texts of lines separated by CR LF (entry histories, pick lists, label files).
// A line is read up to its CR (or LF), its control characters become blanks, it is trimmed of
// blanks, and empty lines are passed over; lines count from 1 and hold at most 2047
// characters.
#pragma once
#include <string>
#include <vector>

constexpr int TEXT_BLOCK_LINE_LIMIT = 2047;

std::vector<std::string> ReadTextBlockLines(const char* text);

// The number of the first line equal to line (case-sensitive); when there is none, for the
// text "totalnumber" the number of lines, else 0.
int FindTextBlockLine(const char* line, const char* text);

// The lines joined by separator.
std::string JoinTextBlockLines(const char* text, const char* separator);
