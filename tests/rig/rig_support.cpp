/*
 * Connects the tests to the sound feeder, to Wine's Unix side and to the programs they start. A
 * sound command travels as a file: it is written under a temporary name, renamed to .cmd, and
 * answered in a .done file that is polled until a deadline. Paths are converted in both
 * directions, as the control folder arrives as a Unix path and shell commands need one. Started
 * programs are put into one job per test process while still suspended, so they end with the test
 * even if it crashes.
 */
#include "tests/rig/rig_support.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

// Returns "" when the variable is unset or empty, which callers take as no feeder running.
std::string FindRigSoundControlFolder() {
  const char* folder = std::getenv("TOLVANE_SOUND_CTL");
  return folder && *folder ? ConvertToWindowsPath(folder) : std::string();
}

namespace {

// True only if every byte was written and the close, which flushes the buffer, succeeded too.
bool WriteWholeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// Leaves the text untouched when the file can't be opened; an empty file gives true and an empty
// text.
bool ReadWholeFile(const std::string& path, std::string* text) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  text->clear();
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text->append(block, got);
  std::fclose(file);
  return true;
}

}  // namespace

// "/tmp/ctl" becomes "Z:\tmp\ctl"; anything not starting with a slash comes back unchanged.
std::string ConvertToWindowsPath(const std::string& unixPath) {
  if (unixPath.empty() || unixPath[0] != '/') return unixPath;
  // Wine's drive Z: is the Unix root.
  std::string path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string SendRigSoundCommand(const std::string& command, unsigned timeoutMs) {
  std::string folder = FindRigSoundControlFolder();
  if (folder.empty()) return "";
  // Wine reuses process ids from one wineserver to the next: the start time keeps a name of a
  // command that an earlier process gave up on from answering this one.
  static const ULONGLONG started = GetTickCount64();
  // Incremented atomically, so two threads of one process never share a command name.
  static LONG sequence = 0;
  std::string base = folder + "\\win-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(started) +
                     "-" + std::to_string(InterlockedIncrement(&sequence));
  return SendRigCommandFile(base, command, timeoutMs);
}

// Returns the reply without its line end, "" when no answer came in time, or a text starting with
// "error" when the command could not be written. Writing has its own 2 s, which come on top of
// timeoutMs.
std::string SendRigCommandFile(const std::string& base, const std::string& command, unsigned timeoutMs) {
  // Renamed into place, so the feeder never reads half a command.
  DeleteFileA((base + ".done").c_str());
  // A loaded machine (a scanner, another test's wineserver) may hold the folder for a moment:
  // try again for up to 2 s before giving up.
  ULONGLONG writeDeadline = GetTickCount64() + 2000;
  for (;;) {
    DWORD error = 0;
    if (!WriteWholeFile(base + ".tmp", command + "\n"))
      error = GetLastError();
    else if (MoveFileExA((base + ".tmp").c_str(), (base + ".cmd").c_str(), MOVEFILE_REPLACE_EXISTING))
      break;
    else
      error = GetLastError();
    if (GetTickCount64() > writeDeadline) {
      DeleteFileA((base + ".tmp").c_str());
      return "error cannot write " + base + ".cmd (Windows error " + std::to_string(error) + ")";
    }
    Sleep(20);
  }
  std::string reply;
  ULONGLONG deadline = GetTickCount64() + timeoutMs;
  // An existing but empty reply counts as not answered yet, because the file can be seen before
  // its text is in it.
  while (!ReadWholeFile(base + ".done", &reply) || reply.empty()) {
    if (GetTickCount64() > deadline) {
      // Withdraws a command that was not picked up, so it does not take effect after the caller
      // has given up.
      DeleteFileA((base + ".cmd").c_str());
      return "";
    }
    Sleep(5);
  }
  DeleteFileA((base + ".done").c_str());
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
  return reply;
}

// Accepts "ok" alone or followed by a blank and details; "okay" and the empty timeout reply are
// refused.
bool IsRigReplyOk(const std::string& reply) { return reply == "ok" || reply.rfind("ok ", 0) == 0; }

bool SetRegionalDecimalSeparator(const char* separator) {
  if (!SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator)) return false;
  DWORD_PTR result = 0;
  // Tells running programs to read the setting again. A window that does not answer costs at most
  // a second, and the result does not affect the return value.
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"),
                      SMTO_ABORTIFHUNG, 1000, &result);
  return true;
}

// Joins two bytes, low one first: 0x34 0x12 gives 0x1234. The unsigned casts keep a low byte of
// 0x80 or more from filling the high one with ones. An odd last byte is dropped.
bool ReadRigSinkRecording(const std::string& path, std::vector<int16_t>* samples) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  samples->resize(bytes.size() / sizeof(int16_t));
  for (size_t i = 0; i < samples->size(); ++i)
    (*samples)[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                         static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  return true;
}

namespace {
using UnixFileNameFunction = char*(__cdecl*)(const wchar_t*);
}  // namespace

std::string UnixPathOf(const std::string& windowsPath) {
  // Looked up at run time because only Wine's kernel32 exports it; on Windows itself the result is
  // "".
  auto convert = reinterpret_cast<UnixFileNameFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return "";
  std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* path = convert(wide.c_str());
  if (!path) return "";
  std::string unixPath = path;
  // Wine allocates the path on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, path);
  return unixPath;
}


namespace {

// Wine now and then fails a start on a loaded machine (the new process dies while it loads):
// each start is tried a few times, and every failure named.
bool CreateProcessTried(const char* program, const std::string& commandLine, DWORD flags, const std::string& folder,
                        PROCESS_INFORMATION* info) {
  constexpr int kTries = 4;
  for (int attempt = 1;; ++attempt) {
    // CreateProcess takes a writable command line, so each try gets a fresh copy.
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, flags, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, info))
      return true;
    // Saved at once, since the output and the sleep below may change the last error; the final
    // failure puts it back for the caller.
    const DWORD error = GetLastError();
    std::fprintf(stderr, "rig: starting %s failed (error %lu), try %d of %d\n", program, error, attempt, kTries);
    if (attempt == kTries) {
      SetLastError(error);
      return false;
    }
    Sleep(1000);
  }
}

}  // namespace

// True means the shell was started, not that the command succeeded or finished. With waitMs 0 it
// returns at once, and a shell that exceeds the wait runs on. The command sits in double quotes,
// so it must quote with single ones.
bool RunUnixShell(const std::string& command, unsigned waitMs, const std::string& folder) {
  PROCESS_INFORMATION shell{};
  if (!CreateProcessTried("Z:\\bin\\sh", "sh -c \"" + command + "\"", 0, folder, &shell)) return false;
  if (shell.hProcess) {
    if (waitMs) WaitForSingleObject(shell.hProcess, waitMs);
    CloseHandle(shell.hProcess);
  }
  if (shell.hThread) CloseHandle(shell.hThread);
  return true;
}

// Both folders must end in a backslash, as names are appended directly. Existing files are
// overwritten, and only successful copies are counted.
int CopyDisplayTableFiles(const std::string& programFolder, const std::string& folder) {
  int copied = 0;
  for (const char* pattern : {"*.pal", "*.grd"}) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((programFolder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (CopyFileA((programFolder + found.cFileName).c_str(), (folder + found.cFileName).c_str(), FALSE)) ++copied;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return copied;
}

namespace {

// One job a test process; its handle is closed only by the end of the test process.
HANDLE TestJob() {
  // Created on first use; a failure is kept as null, so later calls do not try again.
  static HANDLE job = [] {
    HANDLE created = CreateJobObjectA(nullptr, nullptr);
    if (!created) return created;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the last handle kills all processes in the job, which Windows also does when the
    // test process crashes.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(created);
      return HANDLE{};
    }
    return created;
  }();
  return job;
}

}  // namespace

// False when there is no job, the process is null or the assignment fails.
bool AdoptTestProcess(void* process) {
  HANDLE job = TestJob();
  return job && process && AssignProcessToJobObject(job, static_cast<HANDLE>(process));
}

bool StartTestProcess(const std::string& program, const std::string& commandLine, const std::string& folder,
                      PROCESS_INFORMATION* info) {
  // Suspended until it is in the job, so that nothing it starts escapes the job.
  if (!CreateProcessTried(program.c_str(), commandLine, CREATE_SUSPENDED, folder, info)) return false;
  // A failure is only reported: the program is still resumed and the start counts as successful.
  if (!AdoptTestProcess(info->hProcess))
    std::fprintf(stderr, "rig: the started program is not in the test's job (error %lu)\n", GetLastError());
  ResumeThread(info->hThread);
  return true;
}

// Does nothing for a cleared info, so a second call has no effect.
void EndStartedProgram(PROCESS_INFORMATION* info, unsigned waitMs) {
  if (!info->hProcess) return;
  if (WaitForSingleObject(info->hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info->hProcess, 1);
  // Termination is asynchronous; this wait lets the process really end, within waitMs, before its
  // handle is closed.
  WaitForSingleObject(info->hProcess, waitMs);
  CloseHandle(info->hProcess);
  if (info->hThread) CloseHandle(info->hThread);
  *info = {};
}
