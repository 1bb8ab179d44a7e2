/*
 * Edits number texts in place; the decimal separator is the only shared state. TruncateDecimals
 * looks for a point alone, so it has to run before ApplyDecimalSeparator puts in another
 * character.
 */
#include "common/number_text.h"

#include <cmath>
#include <cstring>

char gDecimalSeparator = ',';

void ApplyDecimalSeparator(char* text) {
  for (; *text; ++text) {
    if (*text == '.') *text = gDecimalSeparator;
  }
}

int CommasToPoints(char* text) {
  int length = 0;
  for (; text[length]; ++length) {
    if (text[length] == ',') text[length] = '.';
  }
  return length;
}

int TrimTrailingZeros(char* text) {
  int length = static_cast<int>(std::strlen(text));
  // Without a separator the zeros belong to the integer: "100" stays, while "2.00" becomes "2".
  if (std::strpbrk(text, ".,")) {
    while (length > 0 && text[length - 1] == '0') --length;
  }
  if (length > 0 && text[length - 1] == '.') --length;
  text[length] = 0;
  return length - 1;
}

void TruncateDecimals(char* text, int count) {
  if (count < -100) return;
  const size_t length = std::strlen(text);
  const char* point = std::strchr(text, '.');
  const size_t pointAt = point ? static_cast<size_t>(point - text) : length;
  if (count >= 1) {
    if (point && length - pointAt - 1 > static_cast<size_t>(count)) text[pointAt + 1 + count] = 0;
    return;
  }
  // For "1234.56" and -4 this leaves "1234", and the loop then zeroes two digits: "1200".
  text[pointAt] = 0;
  // The sign and other non-digits keep their place.
  for (int k = 1; k <= -count - 2 && static_cast<size_t>(k) <= pointAt; ++k) {
    char& c = text[pointAt - k];
    if (c >= '0' && c <= '9') c = '0';
  }
}

static void PrefixCharacter(char* text, char c) {
  std::memmove(text + 1, text, std::strlen(text) + 1);
  text[0] = c;
}

void PadToTwoDigits(char* text) {
  if (std::strlen(text) <= 1) PrefixCharacter(text, '0');
}

void PrefixPlusSign(char* text) {
  if (text[0] && text[0] != '-') PrefixCharacter(text, '+');
}

void StripLeadingZero(char* text) {
  // The length still counts the dropped zero, so the move includes the NUL. A lone "0" stays.
  if (text[0] == '0' && text[1]) std::memmove(text, text + 1, std::strlen(text));
}

int GetLabelDecimals(float step) {
  if (!std::isfinite(step) || step <= 0.0f) return 0;
  int count = 0;
  if (step >= 1.0f) {
    do {
      // A step of 50 goes to 5 and 0.5 and gives -2; below, 0.25 goes to 2.5 and gives 1. The
      // lower loop's limit lies just under 1 because repeated float products may miss 1 slightly.
      step *= 0.1f;
      --count;
    } while (step > 1.0f);
  } else {
    do {
      step *= 10.0f;
      ++count;
    } while (step < 0.99999f);
  }
  return count;
}

int IsNumberText(const char* text) {
  if (!text[0]) return 0;
  for (; *text; ++text) {
    // In ASCII "+,-./" and the digits form one run, so two comparisons suffice. Order is not
    // checked: "1-2" passes.
    if (*text < '+' || *text > '9') return 0;
  }
  return 1;
}
