// The DDE client over the server's DDEML instance: file names to the analysis program
// (service "Quibra", topic "main") and the user-defined pokes and executes of the control
// outputs. Each call opens its own conversation, sends one transaction that waits at most
// 200 ms, and hangs up.
#pragma once
#include <windows.h>

constexpr DWORD DDE_CLIENT_TIMEOUT_MS = 200;

// Posted by the DDE client when no server answered: the main window shows the message
// (wParam: the owner the caller named).
constexpr UINT WM_DDE_NO_RESPONSE = WM_APP + 41;

extern DWORD gDdeInstance;  // DDEML instance of the server, 0 before the server started

// Pokes the text (with its NUL) to the item of the analysis program. 1 when a conversation
// came about, whatever the program answered; 0 for a text shorter than 2 characters (nothing
// is sent) and when no server answers (the caller then starts the program). Shows nothing.
int PokeAnalysisProgram(HWND owner, const char* text, const char* item);

// Splits "service;topic;item;data" (fields trimmed of blanks) and sends it as a poke (poke 1)
// or an execute (poke 0). Returns what SendDdeTransaction returns.
int SendDdeCommand(HWND owner, const char* command, int poke);

// Connects (an empty service or topic connects to any), sends the data ("." when empty) as
// XTYP_POKE or XTYP_EXECUTE in CF_TEXT and hangs up. 1 when a conversation came about, also
// when the transaction was refused or timed out. 0 when no server answers; the first time
// this monitoring run for that service and topic, "DDE server does not respond!" is shown,
// owned by owner, once the caller's message handling has returned (the main window shows it:
// callers may be inside block processing).
int SendDdeTransaction(HWND owner, const char* service, const char* topic, const char* item,
                       const char* data, int poke);

// Forgets which servers were told as not answering: each monitoring run tells them once.
void ResetDdeNoResponseReports();

// The main window's handler of WM_DDE_NO_RESPONSE.
void ShowDdeNoResponseMessage(HWND owner);
