// The DDE client of tolvane_ines: file names for the analysis program (service "Quibra",
// topic "main") and the control outputs' pokes and executes. Every transaction waits at most
// 200 ms, so that a slow peer can't hold the block road.
#pragma once
#include <windows.h>

// Pokes text (with its end) to the item; 1 when sent. A text of at most one character is not
// sent; a missing analysis program gives 0 and no message.
int PokeAnalysisProgram(HWND window, const char* text, const char* item);

// "service;topic;item;data", each field trimmed of blanks; further fields are ignored.
int SendDdeCommand(HWND window, const char* text, int poke);

// Empty service, topic or item pass no name (any); empty data are sent as ".". A server that
// does not answer is told once per monitoring run, after the block road ("DDE server does
// not respond!"); a field longer than its room is refused. 1 when sent.
int SendDdeTransaction(HWND window, const char* service, const char* topic, const char* item, const char* data,
                       int poke);
