// The DDE server of tolvane_ines: service "TOLVANE", topic "main", and two poke items,
// "play" (play a file) and "handshake" (the analysis program has taken a recording over).
// Requests, executes and advise loops are refused.
#pragma once
#include <windows.h>
#include <ddeml.h>

// The poked texts' room; a longer text is refused.
constexpr int DDE_POKE_TEXT_LIMIT = 511;

extern DWORD gDdeInstance;  // 0 until the DDEML instance exists

// 1 when the instance exists and the service is registered.
int StartDdeServer();
void StopDdeServer();

// What the two items do with their text, after the checks of the callback; 1 when handled.
int HandlePlayPoke(const char* path);
int HandleHandshakePoke(const char* path);
