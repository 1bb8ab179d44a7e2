// The GPS receiver's serial port and the reader thread.
#include <windows.h>
#include <process.h>

#include <cstdio>

#include "field/field_windows.h"
#include "field/gps_reader.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

namespace {

constexpr DWORD READ_CYCLE_MS = 100;
constexpr DWORD STOP_WAIT_MS = 6000;
constexpr DWORD STOP_SETTLE_MS = 50;
constexpr int IDD_GPS_WINDOW = 165;

void* OpenWin32SerialPort(int port, int baudRate) {
  char name[32];
  // The device prefix is needed from COM10 up, where CreateFile does not take the plain name as a
  // port; the prefixed form serves the lower numbers as well.
  std::snprintf(name, sizeof name, "\\\\.\\COM%i", port);
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // a read returns at once with what is there
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  bool ok = SetCommTimeouts(h, &timeouts) && GetCommState(h, &dcb);
  // GetCommState has filled the block with the port's current values, so fields not named here
  // keep them. A refusal at either stage closes the handle and gives null.
  if (ok) {
    dcb.BaudRate = static_cast<DWORD>(baudRate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    ok = SetCommState(h, &dcb);
  }
  if (!ok) {
    CloseHandle(h);
    return nullptr;
  }
  return h;
}

void CloseWin32SerialPort(void* port) { CloseHandle(static_cast<HANDLE>(port)); }

int ReadWin32SerialPort(void* port, char* buffer, int size) {
  DWORD got = 0;
  if (!ReadFile(static_cast<HANDLE>(port), buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return static_cast<int>(got);
}

// The flag is tested after the cycle, so a started reader does at least one; clearing ENABLED ends
// it once the read and sleep in progress are over. The port scan waits on ReaderRunning.
unsigned __stdcall GpsReaderLoop(void*) {
  gGpsState.ReaderRunning = 1;
  do {
    ReadGpsPort();
    Sleep(READ_CYCLE_MS);
  } while (gGpsSettings.SetupFlags & GpsSetupFlags::ENABLED);
  gGpsState.ReaderRunning = 0;
  return 0;
}

// Made on the GUI thread only: the reader's reconnection opens the port without a window.
void CreateGpsWindowOnce(void* parent) {
  if (gGpsWindow && IsWindow(gGpsWindow)) return;
  gGpsWindow = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_GPS_WINDOW), static_cast<HWND>(parent),
                                  GpsWindowDlgProc, 0);
}

// A thread handle is signalled once its thread has ended, so a zero wait that times out means it
// still runs.
bool ThreadLives(HANDLE thread) { return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

// Waits for the thread to end, handing on the GUI thread's messages meanwhile.
bool WaitPumpingMessages(HANDLE thread, DWORD limitMs) {
  const ULONGLONG end = GetTickCount64() + limitMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    // The time left is worked out afresh after each batch of messages, so handling them does not
    // restart the limit: 2000 ms into a 6000 ms wait, 4000 ms remain.
    const DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1) return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace

void InstallGpsSerialPort() {
  gGpsInputHooks.OpenSerialPort = OpenWin32SerialPort;
  gGpsInputHooks.CloseSerialPort = CloseWin32SerialPort;
  gGpsInputHooks.ReadSerialPort = ReadWin32SerialPort;
}

void InstallGpsPlatform() {
  InstallGpsSerialPort();
  gGpsInputHooks.CreateGpsWindow = CreateGpsWindowOnce;
  gGpsInputHooks.LaunchLocationHelper = LaunchLocationHelper;
}

int OpenGpsPort(HWND mainWindow, int port, int baudRate, int noWindow) {
  return OpenGpsInput(mainWindow, port, baudRate, noWindow);
}

void CloseGpsPort() { CloseGpsInput(); }

HANDLE StartGpsReaderThread() {
  HANDLE thread = static_cast<HANDLE>(gGpsState.ReaderThread);
  // One reader at a time: a living one is kept.
  if (ThreadLives(thread)) return thread;
  if (thread) CloseHandle(thread);
  gGpsState.ReaderThread = nullptr;
  // A new reader starts with the weather values marked invalid; NextLogTick at 0 makes the log
  // count its interval from the first line written.
  if (gGpsSettings.SetupFlags & GpsSetupFlags::NMEA_WEATHER) {
    gWeatherValues.Valid = 0;
    gWeatherValues.LastValidTick = 0;
    gWeatherValues.NextLogTick = 0;
  }
  // Created suspended so that the priority and the stored handle are in place before the first
  // cycle runs.
  thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, GpsReaderLoop, nullptr, CREATE_SUSPENDED, nullptr));
  if (!thread) return nullptr;
  SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
  gGpsState.ReaderThread = thread;
  ResumeThread(thread);
  return thread;
}

// Asks the reader to end by clearing ENABLED and puts the option back afterwards, so the settings
// dialog still shows it. After a time-out the handle stays in ReaderThread, where
// StartGpsReaderThread finds the living thread and starts no second one.
void StopGpsReaderThread() {
  HANDLE thread = static_cast<HANDLE>(gGpsState.ReaderThread);
  if (!thread) return;
  const int32_t kept = gGpsSettings.SetupFlags;
  gGpsSettings.SetupFlags &= ~GpsSetupFlags::ENABLED;
  const bool ended = WaitPumpingMessages(thread, STOP_WAIT_MS);
  if (ended) {
    CloseHandle(thread);
    gGpsState.ReaderThread = nullptr;
  } else {
    Sleep(STOP_SETTLE_MS);
  }
  gGpsSettings.SetupFlags = kept;
}
