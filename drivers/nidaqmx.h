// The NI-DAQmx driver, loaded at run time. Until LoadNiDaqmxDriver succeeds every
// entry of gNiDaqmx is a stub that returns NIDAQMX_DRIVER_MISSING, so callers need
// no checks of their own: a board search simply finds nothing.
#pragma once
#include <cstddef>

#include "drivers/nidaqmx_api.h"

constexpr const char* NIDAQMX_DLL_NAME = "nicaiu.dll";

// Status of the stubs; our own code, outside the driver's ranges.
constexpr int32_t NIDAQMX_DRIVER_MISSING = -1;

extern NiDaqmxApi gNiDaqmx;

// dllPath null loads NIDAQMX_DLL_NAME from the usual search path. A missing file or
// a library without one of the functions leaves gNiDaqmx.Available false, silently.
bool LoadNiDaqmxDriver(const char* dllPath = nullptr);
void UnloadNiDaqmxDriver();

// The driver's text for a status code (truncated to the buffer); a generic text
// with the number when the driver has none.
void GetNiDaqmxErrorText(int32_t status, char* text, size_t size);
