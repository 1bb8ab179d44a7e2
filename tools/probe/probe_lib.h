// Drives a Win32 program from outside: finds its windows, reads their texts, sends them
// messages, talks DDE to it, stands in for a DDE server it talks to, and takes screenshots.
// probe.exe is a command line over these functions; tests under Wine call them directly.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

// ---- Waiting ----------------------------------------------------------------------------
// Every wait of the probe dispatches the calling thread's messages: a thread that owns
// windows and stops pumping blocks other programs' broadcasts, DDE connections among them.

// True when the object is signalled within timeoutMs.
bool WaitForObjectPumpingMessages(HANDLE object, DWORD timeoutMs);
void PumpMessagesFor(DWORD ms);

// ---- Windows ---------------------------------------------------------------------------

// A top-level window (hidden ones too) of the class with exactly that caption; either may be
// null for "any". Looks again every 20 ms until timeoutMs has passed (0: looks once).
// Returns null when none turned up.
HWND FindWindowByClassAndCaption(const char* className, const char* caption, DWORD timeoutMs);

// The window's text through WM_GETTEXT, which also reads edit controls and windows of other
// processes; a window that does not answer within a second gives its stored caption.
std::string GetWindowCaption(HWND window);

struct ChildText {
  int Id;  // GetDlgCtrlID
  HWND Window;
  std::string ClassName;
  std::string Text;
};

// Every descendant of the window, parents before their children (EnumChildWindows order).
std::vector<ChildText> ListChildTexts(HWND parent);

bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// False when the window did not answer within timeoutMs (or is gone); *result gets the answer.
bool SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                       LRESULT* result);
// Posts WM_COMMAND (id, BN_CLICKED, control) to the dialog, as a click on the button does.
// Posted, so that a click that opens a modal dialog does not block the caller.
// False when the dialog has no control of that id.
bool ClickDialogControl(HWND dialog, int controlId);

// A message given as a number ("16", "0x10") or a name, optionally plus an offset
// ("WM_CLOSE", "WM_USER+5"). False for anything else.
bool ParseMessageName(const char* text, UINT* message);

// Replaces control characters by \xNN so that a text stays on one line of output.
std::string EscapeControlCharacters(const std::string& text);

// ---- DDE client (DDEML, CF_TEXT, ANSI) -------------------------------------------------
// Each call opens its own DDEML instance and conversation. Connecting is tried again every
// 50 ms for up to timeoutMs; the transaction then has a time-out of timeoutMs of its own.
// On failure *error (when given) gets one line saying what failed.

// Waits until a server of the service and topic accepts a conversation, then hangs up.
bool WaitForDdeServer(const char* service, const char* topic, DWORD timeoutMs, std::string* error);
// The reply text, up to its first NUL (servers differ in whether they send one).
bool RequestDdeItem(const char* service, const char* topic, const char* item, DWORD timeoutMs,
                    std::string* reply, std::string* error);
// The reply's bytes as sent, a terminating NUL included when the server sent one.
bool RequestDdeItemData(const char* service, const char* topic, const char* item, DWORD timeoutMs,
                        std::string* data, std::string* error);
// Sends the data with its terminating NUL, in CF_TEXT or the clipboard format given.
bool PokeDdeItem(const char* service, const char* topic, const char* item, const char* data,
                 DWORD timeoutMs, std::string* error, UINT format = CF_TEXT);
// Sends the command with its terminating NUL.
bool ExecuteDdeCommand(const char* service, const char* topic, const char* command, DWORD timeoutMs,
                       std::string* error);

// ---- Fake DDE server --------------------------------------------------------------------
// Serves the service and topic, acknowledges every poke and execute, answers every CF_TEXT
// request with RequestReply, and writes one line per transaction into the log file:
//   KIND <tab> topic <tab> item <tab> format <tab> bytes <tab> text
// KIND is POKE, EXECUTE or REQUEST; item is empty for EXECUTE; format is the clipboard format
// number (1 = CF_TEXT); bytes is the size of the data received (0 for REQUEST); text is the
// data up to its first NUL with control characters as \xNN. Each line is flushed at once.

// The server's hidden top-level window has this class and the service as caption; posting
// WM_CLOSE to it ends the server.
extern const char FAKE_DDE_SERVER_CLASS[];

struct FakeDdeServerOptions {
  std::string Service;
  std::string Topic;
  std::string LogPath;
  std::string RequestReply = "ok";
  std::string RefusedItem;                // pokes of this item are refused (DDE_FNOTPROCESSED)
  std::string SlowItem;                   // pokes of this item are acknowledged after SlowMs
  DWORD SlowMs = 1000;
  DWORD RunMs = 0;                        // ends after this long; 0: runs until told to end
  std::atomic<bool>* Stop = nullptr;      // ends when it becomes true (checked every 20 ms)
};

// Runs the server on the calling thread until RunMs has passed, Stop is set or its window is
// closed. One fake server per process at a time. False (with *error) when it cannot start.
bool RunFakeDdeServer(const FakeDdeServerOptions& options, std::string* error);

// ---- Screenshots -------------------------------------------------------------------------

// Saves what the window shows (its whole rectangle, or only the client area) as an RGB PNG.
bool CaptureWindowToPng(HWND window, const char* path, bool clientOnly, std::string* error);

// ---- Processes ---------------------------------------------------------------------------

// Quotes one argument for a command line as the C runtime splits it again.
std::string QuoteCommandArgument(const std::string& argument);
// Starts a program (the first word of the command line); null and *error on failure.
HANDLE StartChildProcess(const std::string& commandLine, std::string* error);
// True when the process ended within timeoutMs; *exitCode gets its exit code.
bool WaitForProcessExit(HANDLE process, DWORD timeoutMs, DWORD* exitCode);
// Runs a program to its end and collects its standard output and error. A program still
// running after timeoutMs is terminated and the call fails.
bool RunChildProcess(const std::string& commandLine, DWORD timeoutMs, std::string* output,
                     std::string* errorOutput, DWORD* exitCode, std::string* error);
