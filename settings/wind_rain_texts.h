// Texts of the wind/rain rejection values: shown with three decimals and trimmed, read back
// with a decimal comma or point.
#pragma once
#include <cstddef>

// "%6.3f" without blanks, trailing zeros and a trailing point: 2.5 -> "2.5", 10 -> "10".
void FormatWindRainValue(double value, char* text, size_t size);

// The typed text as a number (commas read as points); false and *value untouched when the
// text starts with no number.
bool ParseWindRainValue(const char* text, float* value);
