#include "engine/control_output_windows.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "common/main_window_handle.h"
#include "drivers/nidaqmx.h"
#include "engine/block_road_state.h"
#include "engine/devices.h"
#include "engine/platform_hooks.h"
#include "engine/playback_flags.h"
#include "settings/configuration.h"
#include "common/dde_client.h"

namespace {

void PlaySoundFile(const char* path) {
  std::snprintf(gConfig.WavSourcePath[10], sizeof gConfig.WavSourcePath[10], "%s", path);
  std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", path);
  // A playback that feeds an input restarts monitoring: never from inside a block, where the
  // devices would be freed under the running road.
  if (IsAnyBlockRoadActive() && gPlatformHooks.IsPlaybackInputUsed()) return;
  gPlatformHooks.StartPlayback(gMainWindow, 0, 0);
}

void RunAction(const ControlOutputStep& step) {
  switch (step.Action) {
    case RUN_EXE:
      gPlatformHooks.RunCommandLine(step.Command, 1, 0);
      break;
    case DDE_POKE:
    case DDE_EXECUTE:
      SendDdeCommand(gMainWindow, step.Command, step.Action == DDE_POKE ? 1 : 0);
      break;
    case PLAY_SOUND:
      PlaySoundFile(step.Command);
      break;
    default:
      break;
  }
}

void WriteWord(uint32_t word) {
  int32_t written = 0;
  const int32_t status = gNiDaqmx.DAQmxWriteDigitalU32(gControlOutputTask, 1, 0, 0.0, DAQMX_GROUP_BY_CHANNEL,
                                                       &word, &written, nullptr);
  if (status >= 0) return;
  char text[QUEUED_TEXT_SIZE], caption[QUEUED_CAPTION_SIZE];
  FormatNiDaqmxError(status, "DAQmxWriteDigitalU32", text, sizeof text, caption, sizeof caption);
  // Inside a block (under the processing lock) the box waits for the block's end; the switch-off
  // at monitoring stop has no block after it and shows it at once.
  if (IsAnyBlockRoadActive()) QueueMessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  else gPlatformHooks.ShowMessageBox(gMainWindow, text, caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void RunControlOutputAction(int channel, int on) {
  // Each call has its own step: an action (a playback start) may reach this again.
  auto step = std::make_unique<ControlOutputStep>();
  const char* path = channel >= 0 && channel < CONTROL_OUTPUT_CHANNELS ? gChannelStates[channel].FilePath : "";
  if (!StepControlOutput(gCtrlOutSettings, channel, on, path, gControlOutputTask != nullptr,
                         &gControlOutputState, &gControlOutputPrevious, step.get()))
    return;
  RunAction(*step);
  if (step->WriteWord && gControlOutputTask) WriteWord(step->Word);
}
