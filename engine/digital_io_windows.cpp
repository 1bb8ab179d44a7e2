// The digital input lines through the NI-DAQmx driver: one short task per read.
#include <windows.h>

#include <cstring>

#include "drivers/nidaqmx.h"
#include "engine/block_processing.h"
#include "engine/block_road_state.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/digital_io.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

uint8_t gNiDaqDiDevice;

namespace {

bool AreDigitalInputsRead() {
  return !(gControlOutputFlags & CtrlOutFlags::NIDAQMX_DO) && gNiDaqDiDevice == NI_DAQMX &&
         std::strlen(gNiDaqmxSettings.DiLines) >= 2 &&
         (gNiDaqmxSettings.DiEnable || gNiDaqmxSettings.DiPlaylist);
}

// A failure found inside block processing: the stop and the box wait until the block is over.
void ReportDigitalInputError(int32_t status, const char* call) {
  char text[QUEUED_TEXT_SIZE];
  char caption[QUEUED_CAPTION_SIZE];
  FormatNiDaqmxError(status, call, text, sizeof text, caption, sizeof caption);
  RequestStopMonitoring(0);
  QueueMessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
}

int32_t CreateDigitalInputChannel(TaskHandle task) {
  return CreateLineChannelWithRetry(
      gNiDaqmxSettings.DiLines, sizeof gNiDaqmxSettings.DiLines, [task](const char* lines) {
        return gNiDaqmx.DAQmxCreateDIChan(task, lines, "", DAQMX_LINES_ONE_CHANNEL);
      });
}

// One read of the port; false with the failing call named.
bool ReadDigitalPort(uint32_t* value, int32_t* status, const char** call) {
  TaskHandle task = nullptr;
  gNiDaqmx.DAQmxCreateTask("", &task);
  *status = CreateDigitalInputChannel(task);
  if (*status < 0) {
    *call = "DAQmxCreateDIChan";
    if (task) gNiDaqmx.DAQmxClearTask(task);
    return false;
  }
  *status = gNiDaqmx.DAQmxStartTask(task);
  if (*status < 0) {
    *call = "DAQmxStartTask (DI)";
    gNiDaqmx.DAQmxClearTask(task);
    return false;
  }
  uint32_t data = 0;
  int32_t read = 0;
  *status = gNiDaqmx.DAQmxReadDigitalU32(task, 1, 0.0, DAQMX_GROUP_BY_CHANNEL, &data, 1, &read,
                                         nullptr);
  gNiDaqmx.DAQmxStopTask(task);
  gNiDaqmx.DAQmxClearTask(task);
  if (*status < 0) {
    *call = "DAQmxReadDigitalU32";
    return false;
  }
  *value = data;
  return true;
}

}  // namespace

void ReadDigitalInputs(int quiet) {
  if (!AreDigitalInputsRead()) return;
  // A stop waits already (after this run's first error, for one): every further block of the
  // run would only repeat the box.
  if (!quiet && IsStopMonitoringRequested()) return;
  uint32_t value = 0;
  int32_t status = 0;
  const char* call = "";
  if (!ReadDigitalPort(&value, &status, &call)) {
    if (!quiet) ReportDigitalInputError(status, call);
    return;
  }
  for (int k = 0; k < 8; ++k) {
    const int e = SOURCE_INDEX_DIO_FIRST + k;
    if (!quiet) TriggerPreviousEntry(e) = TriggerSourceEntry(e);
    // The lines are active low.
    TriggerSourceEntry(e) = (value & (1u << k)) ? 0 : 1;
    if (!quiet && TriggerSourceEntry(e) && !TriggerPreviousEntry(e))
      TriggerToggleEntry(e) = TriggerToggleEntry(e) ? 0 : 1;
  }
}
