// Number texts for the user's locale and for scanning what the user typed.
#pragma once

// First character of the Windows regional decimal setting; "," until it is read.
extern char gDecimalSeparator;

// Every "." becomes gDecimalSeparator (numbers are printed with "." first).
void ApplyDecimalSeparator(char* text);

// Every "," becomes "."; returns the length.
int CommasToPoints(char* text);

// In a text with "." or ",", drops trailing "0"s; then drops a trailing ".".
// Returns the index of the last character left (-1 for an empty result).
int TrimTrailingZeros(char* text);

// count >= 1 keeps that many decimals; 0..-2 keeps the integer part; -3..-100 also
// zeroes the last (-count - 2) integer digits; below -100 nothing changes.
void TruncateDecimals(char* text, int count);

// The caller's buffer has room for one more character.
void PadToTwoDigits(char* text);
void PrefixPlusSign(char* text);

// Drops a leading "0" of a text of two or more characters, so "%i" does not read octal.
void StripLeadingZero(char* text);

// Decimals for the labels of a scale step (negative: digits to zero before the point).
// 0 for a step that is not a positive finite number.
int GetLabelDecimals(float step);

// 1 for a non-empty text of digits and "+,-./" only.
int IsNumberText(const char* text);
