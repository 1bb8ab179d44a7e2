// The weather reader's thread and its Win32 serial port, file search and alert.
#include <process.h>

#include <cstdio>

#include "common/main_window_handle.h"
#include "field/field_windows.h"

namespace {

// Comes on top of the time a poll takes, so a cleared ENABLED flag is noticed after the running
// poll and at most this pause.
constexpr DWORD CYCLE_PAUSE_MS = 300;
// Has to cover a whole poll, whose ten reads alone can take a second, besides its writes.
constexpr DWORD STOP_WAIT_MS = 15000;

// The handle is given out before the port is configured, so it may be open although the result is
// 0. OpenWeatherPort keeps it either way and CloseWeatherPort releases it.
int OpenComPort(int port, int baud, void** handle) {
  // The device prefix is what makes port numbers above 9 work.
  char device[32];
  std::snprintf(device, sizeof device, "\\\\.\\COM%d", port);
  HANDLE h = CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *handle = nullptr;
    return 0;
  }
  *handle = h;
  COMMTIMEOUTS timeouts = {};
  // Works this way only while both total read timeouts are zero, which the empty initializer
  // ensures.
  timeouts.ReadIntervalTimeout = MAXDWORD;  // a read returns at once with what is there
  timeouts.WriteTotalTimeoutMultiplier = 10;
  // The limits add up: a request of 7 bytes may take 1070 ms.
  timeouts.WriteTotalTimeoutConstant = 1000;
  SetCommTimeouts(h, &timeouts);
  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  // The current state is loaded first, so members not set below keep the driver's values.
  if (!GetCommState(h, &dcb)) return 0;
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  return SetCommState(h, &dcb) ? 1 : 0;
}

void CloseComPort(void* handle) { CloseHandle(static_cast<HANDLE>(handle)); }

int WriteComPort(void* handle, const void* data, int size) {
  DWORD written = 0;
  return WriteFile(static_cast<HANDLE>(handle), data, static_cast<DWORD>(size), &written, nullptr)
             ? static_cast<int>(written)
             : -1;
}

// 0 means that nothing has arrived yet, -1 that the read failed; PollWeatherStation stores nothing
// in either case and tries again.
int ReadComPort(void* handle, void* data, int size) {
  DWORD got = 0;
  return ReadFile(static_cast<HANDLE>(handle), data, static_cast<DWORD>(size), &got, nullptr) ? static_cast<int>(got)
                                                                                             : -1;
}

void SleepMs(uint32_t ms) { Sleep(ms); }

// Of equal last-write times the first listed wins.
int FindNewestFile(const char* pattern, char* name, size_t nameSize) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  bool found = false;
  ULONGLONG newest = 0;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The two halves of the time are joined, as they compare correctly only as one 64-bit number.
    const ULONGLONG time = (static_cast<ULONGLONG>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                           entry.ftLastWriteTime.dwLowDateTime;
    if (!found || time > newest) {
      newest = time;
      std::snprintf(name, nameSize, "%s", entry.cFileName);
      found = true;
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return found ? 1 : 0;
}

// Posted, never sent: the GUI thread may be waiting for this thread to end.
void PostWeatherAlert() {
  if (gMainWindow) PostMessageA(gMainWindow, WM_WEATHER_ALERT, 0, 0);
}

// Polls at least once, even if ENABLED is cleared before the thread gets going. The port is
// opened, used and closed on this thread alone.
unsigned __stdcall WeatherReaderThread(void*) {
  BeginWeatherReader();
  do {
    PollWeatherStation();
    Sleep(CYCLE_PAUSE_MS);
  } while (static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherSetupFlags::ENABLED);
  CloseWeatherPort();
  // Only this thread's handle is forgotten; a newer reader may already be stored.
  HANDLE self = static_cast<HANDLE>(gWeatherThread);
  if (self && GetThreadId(self) == GetCurrentThreadId())
    InterlockedCompareExchangePointer(&gWeatherThread, nullptr, self);
  return 0;
}

}  // namespace

// Has to run before the reader starts, as the defaults open no port and post no alert.
void InstallWeatherPlatform() {
  gWeatherPortOps = {OpenComPort, CloseComPort, WriteComPort, ReadComPort, SleepMs};
  gWeatherFileFinder = FindNewestFile;
  gWeatherAlertPoster = PostWeatherAlert;
}

HANDLE StartWeatherReaderThread() {
  InstallWeatherPlatform();
  // Created suspended so that gWeatherThread is set before the thread can reach its end, where it
  // looks itself up.
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WeatherReaderThread, nullptr, CREATE_SUSPENDED, nullptr));
  if (!thread) return nullptr;
  SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
  // The caller stores the handle; the thread compares it with its own at the end.
  gWeatherThread = thread;
  ResumeThread(thread);
  return thread;
}

// Clearing the flag asks the loop to end; nothing is terminated by force. False means the thread
// still runs after 15 seconds, and gWeatherThread then keeps its handle.
bool StopWeatherReaderThread() {
  HANDLE thread = static_cast<HANDLE>(gWeatherThread);
  gWeatherSettings.SetupFlags &= ~static_cast<int32_t>(WeatherSetupFlags::ENABLED);
  if (!thread) return true;
  const ULONGLONG deadline = GetTickCount64() + STOP_WAIT_MS;
  bool ended = false;
  while (!ended && GetTickCount64() < deadline) {
    // Wakes for the thread's end, for a window message or after 100 ms. Messages are dispatched
    // meanwhile, so the windows keep responding.
    ended = MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0;
    MSG message;
    while (!ended && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // Clears the handle only if it is still this one; the thread may have done so itself.
  if (ended) InterlockedCompareExchangePointer(&gWeatherThread, nullptr, thread);
  return ended;
}
