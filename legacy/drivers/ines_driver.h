// The INES board driver (I516D32.dll), loaded at run time, and the protocols the program runs
// on it: the driver check, the board name, starting, polling and stopping the analog input, and
// reading the digital input word. Until a load succeeds every entry of gInesDriver is a stub
// that fails with INES_DRIVER_MISSING, so a missing driver simply means no INES board.
// Nothing here shows a message: failures come back with the driver's text for the caller to
// report once, outside the block road.
#pragma once
#include <cstdint>
#include <string>

#include "legacy/drivers/ines_params.h"

constexpr const char* INES_DLL_NAME = "I516D32.dll";

// Our own statuses, far from any the driver gives: the stubs', and that of a driver answer the
// program cannot use (no parameter block, a short digital read).
constexpr int32_t INES_DRIVER_MISSING = -0x7FFF0000;
constexpr int32_t INES_BAD_DRIVER_ANSWER = -0x7FFF0001;

// Control codes of i_ioctl as the program uses them.
enum InesControlCode : int32_t {
  INES_CHECK_DRIVER = 0,
  INES_GET_PARAMETERS = 1,
  INES_RELEASE_PARAMETERS = 2,
  INES_START = 3,
  INES_ERROR_TEXT = 5,
  INES_STOP = 7,
  INES_BOARD_NAME = 8,
};
// Modes of i_open.
constexpr int32_t INES_OPEN_DIGITAL = 0;
constexpr int32_t INES_OPEN_ANALOG = 1;
// What i_ioctl INES_ERROR_TEXT may write.
constexpr int INES_ERROR_TEXT_SIZE = 256;

// The driver's parameter set of a device (or of the driver itself, for device 0).
using InesParamHandle = void*;

struct InesDriverApi {
  bool Available;
  int32_t (*i_open)(const char* name, int32_t mode);
  int32_t (*i_close)(int32_t device);
  // bytes 0: returns the bytes the device holds; else reads up to `bytes`, returns those read.
  int32_t (*i_read)(int32_t device, void* buffer, int32_t bytes);
  int32_t (*i_ioctl)(int32_t device, int32_t code, void* argument);
  // The analog and the digital-I/O parameter blocks of a parameter set.
  void* (*pDaqIoA)(InesParamHandle params, int32_t index);
  void* (*pDaqIoD)(InesParamHandle params, int32_t index);
};

extern InesDriverApi gInesDriver;
// The parameter set of the running analog input (also used for the driver check).
extern InesParamHandle gInesDriverHandle;

// dllPath null loads INES_DLL_NAME from the usual search path. A missing file or a library
// without one of the functions leaves the stubs in place and returns false, silently.
bool LoadInesDriver(const char* dllPath = nullptr);
void UnloadInesDriver();

// The driver's text for an error; a generic text with the number when it has none.
std::string GetInesErrorText(int32_t error);

// Asks the driver for its handle, checks it and gives it back. The first use of the driver in
// a process loads it. False (with the text when asked) when there is no driver or board.
bool CheckInesDriver(std::string* errorText = nullptr);

// The board name without its blanks, after the driver check; false without driver or board.
bool QueryInesBoardName(std::string* name, std::string* errorText = nullptr);

// Opens "<board name> ADC", fills its analog parameter block from `setup` and starts it.
// Returns the board handle (0 or more), or the driver's negative error with its text; on an
// error everything opened so far is closed and released again.
int32_t StartInesBoard(const InesAnalogSetup& setup, std::string* errorText = nullptr);

// Stops and closes a started board and releases its parameter set.
void StopInesBoard(int32_t board);

// One acquisition poll. When the board holds more than bufferBytes, *blockOffset moves on by
// bufferBytes in the ring (back to 0 at ringBytes), one buffer is read there and converted to
// signed 16-bit samples by `sampleFormat`; returns 1. Returns 0 when the board holds no more
// than one buffer yet, or the driver's negative error. A short read is filled with silence.
int32_t PollInesBoard(int32_t board, uint8_t* ring, int64_t ringBytes, int32_t bufferBytes,
                      int64_t* blockOffset, int sampleFormat);

// Opens "<board name> DIO", starts it, reads its 4-byte input word and closes it again (an input
// is active when its bit is 0). Returns 0, or the driver's negative error with its text.
int32_t ReadInesDigitalWord(uint32_t* word, std::string* errorText = nullptr);
