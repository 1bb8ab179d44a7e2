/*
 * Loads the NI-DAQmx library at run time and offers its functions through the table gNiDaqmx.
 * While no driver is loaded the table holds stubs, so callers can call through it without null
 * checks and get an error status instead. A load fills a local table and publishes it only when
 * each function was found. Nothing here locks, so loading and unloading must not overlap calls
 * through the table.
 */
#include "drivers/nidaqmx.h"

#include <windows.h>

#include <cstdio>

namespace {

const char DRIVER_MISSING_TEXT[] = "The NI-DAQmx driver (nicaiu.dll) is not installed.";

// A stub for every signature of the table: fails without touching its arguments.
template <typename F> struct MissingDriverStub;
// Takes the argument types from the table entry's own type, so the stub's signature matches it
// exactly.
template <typename... Args> struct MissingDriverStub<int32_t (*)(Args...)> {
  static int32_t Call(Args...) { return NIDAQMX_DRIVER_MISSING; }
};

int32_t GetMissingDriverErrorString(int32_t, char* text, uint32_t bufferSize) {
  // A null or empty buffer asks for the size needed, terminator included.
  if (!text || bufferSize == 0) return static_cast<int32_t>(sizeof DRIVER_MISSING_TEXT);
  std::snprintf(text, bufferSize, "%s", DRIVER_MISSING_TEXT);
  return 0;
}

#define STUB(name) MissingDriverStub<decltype(NiDaqmxApi::name)>::Call
// The entries go by position, so their order must be that of the members in NiDaqmxApi.
constexpr NiDaqmxApi MISSING_DRIVER_TABLE = {
    false,
    STUB(DAQmxCreateTask),
    STUB(DAQmxStartTask),
    STUB(DAQmxStopTask),
    STUB(DAQmxClearTask),
    STUB(DAQmxCreateAIVoltageChan),
    STUB(DAQmxCreateAOVoltageChan),
    STUB(DAQmxCreateDIChan),
    STUB(DAQmxCreateDOChan),
    STUB(DAQmxCfgSampClkTiming),
    STUB(DAQmxCfgInputBuffer),
    STUB(DAQmxSetWriteRegenMode),
    STUB(DAQmxReadBinaryI16),
    STUB(DAQmxReadBinaryI32),
    STUB(DAQmxReadDigitalU32),
    STUB(DAQmxWriteBinaryI16),
    STUB(DAQmxWriteAnalogF64),
    STUB(DAQmxWriteDigitalU32),
    STUB(DAQmxGetDevProductCategory),
    GetMissingDriverErrorString,
};
#undef STUB

HMODULE gNiDaqmxModule;

template <typename F> bool ResolveDriverFunction(HMODULE module, const char* name, F* entry) {
  FARPROC proc = GetProcAddress(module, name);
  if (!proc) return false;
  // Through void(*)() so that the cast to the real signature draws no warning.
  *entry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
  return true;
}

bool ResolveDriverTable(HMODULE module, NiDaqmxApi* api) {
#define RESOLVE(name) ResolveDriverFunction(module, #name, &api->name)
  // Stops at the first function not found and leaves the rest of the table as it was; the caller
  // then discards it.
  return RESOLVE(DAQmxCreateTask) && RESOLVE(DAQmxStartTask) && RESOLVE(DAQmxStopTask) &&
         RESOLVE(DAQmxClearTask) && RESOLVE(DAQmxCreateAIVoltageChan) &&
         RESOLVE(DAQmxCreateAOVoltageChan) && RESOLVE(DAQmxCreateDIChan) &&
         RESOLVE(DAQmxCreateDOChan) && RESOLVE(DAQmxCfgSampClkTiming) &&
         RESOLVE(DAQmxCfgInputBuffer) && RESOLVE(DAQmxSetWriteRegenMode) &&
         RESOLVE(DAQmxReadBinaryI16) && RESOLVE(DAQmxReadBinaryI32) &&
         RESOLVE(DAQmxReadDigitalU32) && RESOLVE(DAQmxWriteBinaryI16) &&
         RESOLVE(DAQmxWriteAnalogF64) && RESOLVE(DAQmxWriteDigitalU32) &&
         RESOLVE(DAQmxGetDevProductCategory) && RESOLVE(DAQmxGetErrorString);
#undef RESOLVE
}

}  // namespace

NiDaqmxApi gNiDaqmx = MISSING_DRIVER_TABLE;

bool LoadNiDaqmxDriver(const char* dllPath) {
  // Frees an earlier module first, so a failed load leaves the stubs in place and not the old
  // driver.
  UnloadNiDaqmxDriver();
  // No system box for a missing library or one of its dependencies: the program
  // runs without the driver.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(dllPath ? dllPath : NIDAQMX_DLL_NAME);
  // The error mode belongs to the whole process, so it is put back right after the load.
  SetErrorMode(oldMode);
  if (!module) return false;

  NiDaqmxApi api = MISSING_DRIVER_TABLE;
  if (!ResolveDriverTable(module, &api)) {
    FreeLibrary(module);
    return false;
  }
  api.Available = true;
  gNiDaqmx = api;
  gNiDaqmxModule = module;
  return true;
}

void UnloadNiDaqmxDriver() {
  // The stubs go in before the library is freed, so the table does not point into unloaded code.
  gNiDaqmx = MISSING_DRIVER_TABLE;
  if (gNiDaqmxModule) FreeLibrary(gNiDaqmxModule);
  gNiDaqmxModule = nullptr;
}

void GetNiDaqmxErrorText(int32_t status, char* text, size_t size) {
  if (!text || size == 0) return;
  text[0] = 0;
  // The driver takes a 32-bit size, so a larger one is capped instead of cut to its low bits.
  uint32_t driverSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  // Falls back to the bare number when the driver has no text. Without a driver the stub answers,
  // whatever the status.
  if (gNiDaqmx.DAQmxGetErrorString(status, text, driverSize) != 0 || text[0] == 0)
    std::snprintf(text, size, "NI-DAQmx error %ld", static_cast<long>(status));
  // Ends the text even if the driver filled the whole buffer.
  text[size - 1] = 0;
}
