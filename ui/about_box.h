// The About box (dialog 100): edition, version and the maker's two links.
#pragma once
#include <windows.h>

constexpr char MAKER_WEB_SITE[] = "https://www.quorvel-bioacoustics.example/";
constexpr char MAKER_MAIL_ADDRESS[] = "info@quorvel-bioacoustics.example";

// Opens a link the way the shell does; tests put their own in its place.
using ShellOpenFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
extern ShellOpenFunction gShellOpen;

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the box modally over the window (command 104).
void ShowAboutBox(HWND window);
