/*
 * Runs the board driver through one table of function pointers, gInesDriver, which holds failing
 * stubs until a library with all six functions loads. A start goes from the driver check over the
 * board name to open, parameter block and start; the handle it returns then serves the polls and
 * finally the stop. The analog input's parameter set stays in gInesDriverHandle from start to
 * stop, while the check and the digital read use sets of their own. Negative statuses are errors
 * throughout and cut a sequence short.
 */
#include "legacy/drivers/ines_driver.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "legacy/drivers/sample_formats.h"

namespace {

const char DRIVER_MISSING_TEXT[] = "The INES driver (I516D32.dll) is not installed.";

int32_t MissingOpen(const char*, int32_t) { return INES_DRIVER_MISSING; }
int32_t MissingClose(int32_t) { return INES_DRIVER_MISSING; }
int32_t MissingRead(int32_t, void*, int32_t) { return INES_DRIVER_MISSING; }
void* MissingBlock(InesParamHandle, int32_t) { return nullptr; }

// Answers the error-text request even without a driver, so GetInesErrorText can explain
// INES_DRIVER_MISSING like any other error.
int32_t MissingIoctl(int32_t, int32_t code, void* argument) {
  if (code == INES_ERROR_TEXT && argument) {
    std::snprintf(static_cast<char*>(argument), INES_ERROR_TEXT_SIZE, "%s", DRIVER_MISSING_TEXT);
    return 0;
  }
  return INES_DRIVER_MISSING;
}

constexpr InesDriverApi MISSING_DRIVER_TABLE = {false,        MissingOpen,  MissingClose, MissingRead,
                                                MissingIoctl, MissingBlock, MissingBlock};

HMODULE gInesModule;
// Set by a failed load too, so that a missing library is not searched for again at every use.
bool gInesLoadTried;

template <typename F> bool Resolve(HMODULE module, const char* name, F* entry) {
  FARPROC proc = GetProcAddress(module, name);
  if (!proc) return false;
  *entry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
  return true;
}

void EnsureInesDriverLoaded() {
  if (!gInesLoadTried) LoadInesDriver();
}

// Gives the parameter set back; the driver clears the handle.
void ReleaseParameters(InesParamHandle* params) {
  if (*params) gInesDriver.i_ioctl(0, INES_RELEASE_PARAMETERS, params);
  *params = nullptr;
}

const char BAD_ANSWER_TEXT[] = "The INES driver gave an answer the program cannot use.";

// INES_BAD_DRIVER_ANSWER is the program's own status, so its text is chosen here and the driver is
// not asked for it.
void SetErrorText(std::string* errorText, int32_t error) {
  if (errorText) *errorText = error == INES_BAD_DRIVER_ANSWER ? BAD_ANSWER_TEXT : GetInesErrorText(error);
}

// The driver check: its handle, the check, the handle given back. 0 or the error.
int32_t RunDriverCheck() {
  EnsureInesDriverLoaded();
  InesParamHandle params = nullptr;
  // Getting and releasing take the address of the handle, the check takes the handle itself.
  int32_t result = gInesDriver.i_ioctl(0, INES_GET_PARAMETERS, &params);
  if (result >= 0) result = gInesDriver.i_ioctl(0, INES_CHECK_DRIVER, params);
  ReleaseParameters(&params);
  return result < 0 ? result : 0;
}

// The board's name as the driver fills its field of eight blanks (the buffer has room to spare
// for a driver that writes more).
int32_t ReadBoardNameField(char (&field)[INES_ERROR_TEXT_SIZE]) {
  std::memset(field, 0, sizeof field);
  // The zeros behind the eight blanks end the text when the driver fills no more than its field.
  std::memset(field, ' ', INES_BOARD_NAME_CHARS);
  const int32_t result = gInesDriver.i_ioctl(0, INES_BOARD_NAME, field);
  field[sizeof field - 1] = 0;
  return result;
}

// A field of "AB" and blanks with the suffix "ADC" gives "AB ADC". On an error the name stays as
// it was.
int32_t BuildDeviceName(const char* suffix, std::string* name) {
  char field[INES_ERROR_TEXT_SIZE];
  const int32_t result = ReadBoardNameField(field);
  if (result >= 0) *name = InesDeviceName(field, suffix);
  return result < 0 ? result : 0;
}

}  // namespace

InesDriverApi gInesDriver = MISSING_DRIVER_TABLE;
InesParamHandle gInesDriverHandle;

bool LoadInesDriver(const char* dllPath) {
  UnloadInesDriver();
  // Must follow the unload, which clears this flag.
  gInesLoadTried = true;
  // No system box for a missing library: the program runs without INES boards.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(dllPath ? dllPath : INES_DLL_NAME);
  SetErrorMode(oldMode);
  if (!module) return false;
  // The entries are resolved into a copy, so a library that lacks one never leaves gInesDriver
  // half filled.
  InesDriverApi api = MISSING_DRIVER_TABLE;
  if (!Resolve(module, "i_open", &api.i_open) || !Resolve(module, "i_close", &api.i_close) ||
      !Resolve(module, "i_read", &api.i_read) || !Resolve(module, "i_ioctl", &api.i_ioctl) ||
      !Resolve(module, "pDaqIoA", &api.pDaqIoA) || !Resolve(module, "pDaqIoD", &api.pDaqIoD)) {
    FreeLibrary(module);
    return false;
  }
  api.Available = true;
  gInesDriver = api;
  gInesModule = module;
  return true;
}

void UnloadInesDriver() {
  // The stubs go in before the library is freed, so no entry points into unloaded code. The
  // parameter set is dropped without a release, so a running board has to be stopped first.
  gInesDriver = MISSING_DRIVER_TABLE;
  gInesDriverHandle = nullptr;
  if (gInesModule) FreeLibrary(gInesModule);
  gInesModule = nullptr;
  gInesLoadTried = false;
}

std::string GetInesErrorText(int32_t error) {
  // Room behind the driver's text, so a text that fills its buffer still ends.
  char text[INES_ERROR_TEXT_SIZE + 1] = {};
  // The error number travels in the device argument. A failed call or an empty text leads to the
  // generic text.
  if (gInesDriver.i_ioctl(error, INES_ERROR_TEXT, text) < 0 || text[0] == 0)
    std::snprintf(text, sizeof text, "INES driver error %ld", static_cast<long>(error));
  return text;
}

bool CheckInesDriver(std::string* errorText) {
  const int32_t result = RunDriverCheck();
  if (result < 0) SetErrorText(errorText, result);
  return result >= 0;
}

bool QueryInesBoardName(std::string* name, std::string* errorText) {
  if (!CheckInesDriver(errorText)) return false;
  char field[INES_ERROR_TEXT_SIZE];
  const int32_t result = ReadBoardNameField(field);
  if (result < 0) return SetErrorText(errorText, result), false;
  *name = InesBoardName(field);
  return true;
}

// There is one gInesDriverHandle, so a running board must be stopped before the next start, or its
// parameter set is lost.
int32_t StartInesBoard(const InesAnalogSetup& setup, std::string* errorText) {
  int32_t result = RunDriverCheck();
  std::string name;
  if (result >= 0) result = BuildDeviceName("ADC", &name);
  if (result < 0) return SetErrorText(errorText, result), result;
  const int32_t board = gInesDriver.i_open(name.c_str(), INES_OPEN_ANALOG);
  if (board < 0) return SetErrorText(errorText, board), board;

  result = gInesDriver.i_ioctl(board, INES_GET_PARAMETERS, &gInesDriverHandle);
  uint8_t* block = nullptr;
  if (result >= 0) {
    block = static_cast<uint8_t*>(gInesDriver.pDaqIoA(gInesDriverHandle, 0));
    // A missing block has no status of its own, so it gets one here and takes the common clean-up
    // below.
    if (!block) result = INES_BAD_DRIVER_ANSWER;
  }
  if (result >= 0) {
    FillInesAnalogParams(block, setup);
    result = gInesDriver.i_ioctl(board, INES_START, gInesDriverHandle);
  }
  if (result < 0) {
    SetErrorText(errorText, result);
    gInesDriver.i_close(board);
    // Does nothing when the driver never gave a set, since a null handle is skipped.
    ReleaseParameters(&gInesDriverHandle);
    return result;
  }
  return board;
}

void StopInesBoard(int32_t board) {
  gInesDriver.i_ioctl(board, INES_STOP, nullptr);
  gInesDriver.i_close(board);
  ReleaseParameters(&gInesDriverHandle);
}

int32_t PollInesBoard(int32_t board, uint8_t* ring, int64_t ringBytes, int32_t bufferBytes,
                      int64_t* blockOffset, int sampleFormat) {
  // A bufferBytes of 0 would also turn the read below into the question for the bytes held.
  if (bufferBytes <= 0 || ringBytes < bufferBytes) return 0;
  const int32_t held = gInesDriver.i_read(board, ring + *blockOffset, 0);
  if (held < 0) return held;
  // Exactly one buffer held is not enough yet: with 4096-byte buffers the read starts at 4097
  // bytes.
  if (held <= bufferBytes) return 0;
  // Back to the start where a whole buffer no longer fits: the board's ring has no spare half.
  int64_t offset = *blockOffset + bufferBytes;
  // With 4096-byte buffers in a ring of 10000 bytes the offsets run 0, 4096, 0, because a block at
  // 8192 would end at 12288. That needs a check of the block's end, not just its start.
  if (offset + bufferBytes > ringBytes) offset = 0;
  // *blockOffset moves only after this read succeeds, so on an error it still names the last
  // complete block.
  const int32_t got = gInesDriver.i_read(board, ring + offset, bufferBytes);
  if (got < 0) return got;
  // A driver that gives less than it said it held: silence, not the ring's old samples.
  if (got < bufferBytes) std::memset(ring + offset + got, 0, static_cast<size_t>(bufferBytes - got));
  ConvertSamplesTo16Bit(ring + offset, bufferBytes / 2, sampleFormat);
  *blockOffset = offset;
  return 1;
}

int32_t ReadInesDigitalWord(uint32_t* word, std::string* errorText) {
  // This path skips the driver check, which otherwise does the loading.
  EnsureInesDriverLoaded();
  std::string name;
  int32_t result = BuildDeviceName("DIO", &name);
  if (result < 0) return SetErrorText(errorText, result), result;
  const int32_t port = gInesDriver.i_open(name.c_str(), INES_OPEN_DIGITAL);
  if (port < 0) return SetErrorText(errorText, port), port;
  // A parameter set of its own: the running analog input keeps gInesDriverHandle.
  InesParamHandle params = nullptr;
  result = gInesDriver.i_ioctl(port, INES_GET_PARAMETERS, &params);
  if (result >= 0) {
    void* digital = gInesDriver.pDaqIoD(params, 0);
    if (!digital) {
      result = INES_BAD_DRIVER_ANSWER;
    } else {
      const int32_t zero = 0;
      std::memcpy(digital, &zero, sizeof zero);
      result = gInesDriver.i_ioctl(port, INES_START, params);
    }
  }
  uint32_t value = 0;
  if (result >= 0) result = gInesDriver.i_read(port, &value, sizeof value);
  // Bytes the driver did not deliver are still 0, and a 0 bit means an active input, so a short
  // read counts as an error.
  if (result >= 0 && result < static_cast<int32_t>(sizeof value)) result = INES_BAD_DRIVER_ANSWER;
  // Reached after success and failure alike once the port is open.
  gInesDriver.i_close(port);
  ReleaseParameters(&params);
  if (result < 0) return SetErrorText(errorText, result), result;
  *word = value;
  return 0;
}
