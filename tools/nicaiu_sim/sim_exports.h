// The driver functions the simulator exports (nicaiu.def), declared from the
// layer's own table so that a signature that differs from it does not compile.
#pragma once
#include <type_traits>

#include "drivers/nidaqmx_api.h"

#define SIM_DECLARE_EXPORT(name) std::remove_pointer_t<decltype(NiDaqmxApi::name)> name
extern "C" {
SIM_DECLARE_EXPORT(DAQmxCreateTask);
SIM_DECLARE_EXPORT(DAQmxStartTask);
SIM_DECLARE_EXPORT(DAQmxStopTask);
SIM_DECLARE_EXPORT(DAQmxClearTask);
SIM_DECLARE_EXPORT(DAQmxCreateAIVoltageChan);
SIM_DECLARE_EXPORT(DAQmxCreateAOVoltageChan);
SIM_DECLARE_EXPORT(DAQmxCreateDIChan);
SIM_DECLARE_EXPORT(DAQmxCreateDOChan);
SIM_DECLARE_EXPORT(DAQmxCfgSampClkTiming);
SIM_DECLARE_EXPORT(DAQmxCfgInputBuffer);
SIM_DECLARE_EXPORT(DAQmxSetWriteRegenMode);
SIM_DECLARE_EXPORT(DAQmxReadBinaryI16);
SIM_DECLARE_EXPORT(DAQmxReadBinaryI32);
SIM_DECLARE_EXPORT(DAQmxReadDigitalU32);
SIM_DECLARE_EXPORT(DAQmxWriteBinaryI16);
SIM_DECLARE_EXPORT(DAQmxWriteAnalogF64);
SIM_DECLARE_EXPORT(DAQmxWriteDigitalU32);
SIM_DECLARE_EXPORT(DAQmxGetDevProductCategory);
SIM_DECLARE_EXPORT(DAQmxGetErrorString);
}
#undef SIM_DECLARE_EXPORT
