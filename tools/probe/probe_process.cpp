/*
 * Starts child programs and waits for them, with or without collecting their output. Starting
 * without collection hands the process handle to the caller, who has to close it after waiting.
 * Collecting puts a pipe on each output stream, drains both while it waits in short steps, and
 * closes its handles itself. Quoting prepares single arguments for the command line that both ways
 * take.
 */
#include "tools/probe/probe_lib.h"

#include <vector>

namespace {

const DWORD PIPE_POLL_MS = 10;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Moves what the pipe holds into the text without blocking.
void DrainPipe(HANDLE pipe, std::string* text) {
  for (;;) {
    DWORD available = 0;
    // ReadFile on an empty pipe would block while a writer is open, so the peek comes first. It
    // also fails, ending the loop, once the writers are gone and the pipe is empty.
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
    std::vector<char> buffer(available);
    DWORD got = 0;
    if (!ReadFile(pipe, buffer.data(), available, &got, nullptr) || got == 0) return;
    // Without a text the bytes are dropped, but still read, so the child does not stall on a full
    // pipe.
    if (text) text->append(buffer.data(), got);
  }
}

HANDLE StartProcessWithOutput(const std::string& commandLine, HANDLE output, HANDLE errorOutput,
                              std::string* error) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  BOOL inherit = FALSE;
  // The child can use these handles only if inheritance is on.
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = errorOutput;
    inherit = TRUE;
  }
  PROCESS_INFORMATION process = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back(0);  // CreateProcessA may write into the command line
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup,
                      &process)) {
    SetError(error, "cannot start " + commandLine + " (error " + std::to_string(GetLastError()) + ")");
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

}  // namespace

std::string QuoteCommandArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  // Backslashes are literal except before a quote, where each must be doubled.
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: one backslash
    // and a quote give three backslashes and a quote.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Doubled so that they do not escape the closing quote.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

HANDLE StartChildProcess(const std::string& commandLine, std::string* error) {
  return StartProcessWithOutput(commandLine, nullptr, nullptr, error);
}

bool WaitForProcessExit(HANDLE process, DWORD timeoutMs, DWORD* exitCode) {
  if (!WaitForObjectPumpingMessages(process, timeoutMs)) return false;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  if (exitCode) *exitCode = code;
  return true;
}

bool RunChildProcess(const std::string& commandLine, DWORD timeoutMs, std::string* output,
                     std::string* errorOutput, DWORD* exitCode, std::string* error) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inheritable, 0) ||
      !CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
    SetError(error, "cannot create pipes");
    for (HANDLE h : {outRead, outWrite, errRead, errWrite})
      if (h) CloseHandle(h);
    return false;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  if (output) output->clear();
  if (errorOutput) errorOutput->clear();

  HANDLE process = StartProcessWithOutput(commandLine, outWrite, errWrite, error);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  bool ended = false;
  if (process) {
    // Read while waiting: a child whose output fills the pipe would otherwise never end.
    DWORD start = GetTickCount();
    for (;;) {
      DrainPipe(outRead, output);
      DrainPipe(errRead, errorOutput);
      if (WaitForObjectPumpingMessages(process, PIPE_POLL_MS)) {
        ended = true;
        break;
      }
      // Unsigned subtraction stays right when the tick count wraps around.
      if (GetTickCount() - start >= timeoutMs) break;
    }
    if (ended) {
      // Output written after the last drain is still in the pipes when the child has ended.
      DrainPipe(outRead, output);
      DrainPipe(errRead, errorOutput);
      DWORD code = 0;
      GetExitCodeProcess(process, &code);
      if (exitCode) *exitCode = code;
    } else {
      TerminateProcess(process, 1);
      // TerminateProcess returns before the process is gone, so wait for it, but no longer than
      // five seconds.
      WaitForSingleObject(process, 5000);
      SetError(error, commandLine + " did not end within " + std::to_string(timeoutMs) + " ms");
    }
    CloseHandle(process);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return ended;
}
