// Reading and copying the texts of windows.
#pragma once
#include <windows.h>

#include <string>

// Sets the target's text to the source's, of any length (empty when the source has none).
// Returns 1.
int CopyWindowText(HWND source, HWND target);

// The window's text, of any length (empty when it has none).
std::string ReadWindowText(HWND window);
