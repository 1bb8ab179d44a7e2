// The digital output task of the control outputs, made at each monitoring start.
#include <windows.h>

#include <cstring>

#include "common/dde_client.h"
#include "common/main_window_handle.h"
#include "drivers/nidaqmx.h"
#include "engine/block_road_state.h"
#include "engine/control_output.h"
#include "engine/device_state.h"
#include "engine/devices.h"
#include "engine/digital_io.h"
#include "engine/platform_hooks.h"
#include "playback/playback_windows.h"
#include "settings/settings_blocks.h"

namespace {

void ShowTaskFailure(int32_t status, const char* call) {
  char text[QUEUED_TEXT_SIZE], caption[QUEUED_CAPTION_SIZE];
  FormatNiDaqmxError(status, call, text, sizeof text, caption, sizeof caption);
  if (IsAnyBlockRoadActive()) QueueMessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  else gPlatformHooks.ShowMessageBox(gMainWindow, text, caption, MB_OK | MB_ICONINFORMATION);
}

void ClearTask(TaskHandle task) {
  if (!task) return;
  gNiDaqmx.DAQmxStopTask(task);
  gNiDaqmx.DAQmxClearTask(task);
}

}  // namespace

void StartControlOutputTask() {
  SetControlOutputMasks();
  // A task left from an earlier run (its flag switched off meanwhile) is not lost.
  ClearTask(gControlOutputTask);
  gControlOutputTask = nullptr;
  // A DDE peer that does not answer is told once per monitoring run.
  ResetDdeNoResponseReports();
  if (!(static_cast<uint32_t>(gControlOutputFlags) & CtrlOutFlags::NIDAQMX_DO)) return;
  gNiDaqmxSettings.DoLines[sizeof gNiDaqmxSettings.DoLines - 1] = 0;
  if (std::strlen(gNiDaqmxSettings.DoLines) < 2) return;

  TaskHandle task = nullptr;
  gNiDaqmx.DAQmxCreateTask("", &task);
  int32_t status = CreateLineChannelWithRetry(
      gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, [task](const char* lines) {
        return gNiDaqmx.DAQmxCreateDOChan(task, lines, "", DAQMX_LINES_ONE_CHANNEL);
      });
  if (status < 0) {
    ClearTask(task);
    ShowTaskFailure(status, "DAQmxCreateDOChan");
    return;
  }
  status = gNiDaqmx.DAQmxStartTask(task);
  if (status < 0) {
    ClearTask(task);
    ShowTaskFailure(status, "DAQmxStartTask (DO)");
    return;
  }
  gControlOutputTask = task;
}
