// Numbers in configuration and dialog texts, read the way scanf's "%i" and "%f" read them.
#pragma once
#include <cstdint>

// "%i": leading blanks, a sign, then decimal, "0x" hexadecimal or leading-zero octal digits;
// text behind the number is ignored. False when no number starts the text or it does not fit
// 32 bits.
bool ParseIntegerText(const char* text, int32_t* value);
// "%f": a decimal (or hexadecimal) floating-point number with the point as separator. False
// when no number starts the text or it is not finite.
bool ParseFloatText(const char* text, double* value);
