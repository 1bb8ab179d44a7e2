/*
 * Asks for the text's length first and reads into a buffer of that size plus the terminator, so no
 * fixed limit cuts it.
 */
#include "common/window_text.h"

#include <cstdlib>
#include <cstring>

int CopyWindowText(HWND source, HWND target) {
  int length = GetWindowTextLengthA(source);
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length > 0 ? length : 0) + 1));
  if (!text) {
    SetWindowTextA(target, "");
    return 1;
  }
  // Ended beforehand, so that the target gets an empty text when nothing is read.
  text[0] = 0;
  if (length > 0) GetWindowTextA(source, text, length + 1);
  SetWindowTextA(target, text);
  std::free(text);
  return 1;
}

std::string ReadWindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  // The reported length may exceed the text really read, so the string is cut at its terminator.
  text.resize(std::strlen(text.c_str()));
  return text;
}
