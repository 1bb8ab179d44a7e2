// The GPS input over a small port interface: opening, one read cycle and the data watchdog.
// Platform-free; field/gps_port_windows.cpp puts the Win32 serial port and the reader thread
// behind it, tests a port of their own.
#pragma once
#include <cstdint>

struct GpsInputHooks {
  // Opens COM<port> at the rate, 8 data bits, no parity, 1 stop bit, reads that never wait;
  // the open port or null.
  void* (*OpenSerialPort)(int port, int baudRate);
  void (*CloseSerialPort)(void* port);
  // Reads at most size bytes that are there now; the count (0 none or an error).
  int (*ReadSerialPort)(void* port, char* buffer, int size);
  // The GPS status window with that parent, unless one exists.
  void (*CreateGpsWindow)(void* parent);
  // Starts the location service program; 1 when it runs, -5 when it did not start.
  int (*LaunchLocationHelper)();
  // A line of the weather log with the date and time text (none: not written).
  void (*WriteWeatherLogLine)(const char* dateTime);
};
// The core defaults: no port opens, no window, the location service program does not start.
extern GpsInputHooks gGpsInputHooks;
void ResetGpsInputHooks();

// Opens the GPS input (window unless noWindow, state reset, then the location service or the
// serial port); 1 when open.
int OpenGpsInput(void* parent, int port, int baudRate, int noWindow);
void CloseGpsInput();
// One read cycle: watchdog, reads until the port has nothing more, sentences, the route and
// recordings logs while monitoring, the NMEA weather log. 0 when no port is open.
int ReadGpsPort();
// No data for 3 s clears the fix; for 5 s the port is reopened (every 2 s until it opens).
void CheckGpsDataTimeout();
