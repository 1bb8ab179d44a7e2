#include "legacy/ui/shutdown.h"

#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/held_recordings.h"
#include "legacy/engine/input_devices.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/recording_files.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/startup.h"
#include "legacy/engine/joystick_triggers.h"

void ShutDownProgram(HWND window) {
  if (gMonitoring) {
    ReleaseJoystickCapture();
    for (int device = 0; device < gDeviceCount; ++device) CloseInputDevice(window, device);
  }
  // Every open recording gets its header, chunks and LOG line; no stop line on this path.
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    ChannelState& state = gChannels[channel];
    if (!gConfig.Active[channel] || !state.RecordingOpen) continue;
    CloseWavFile(channel, 0);
    LogRecordingDuration(channel);
    state.RecordingOpen = 0;
  }
  // Recordings still waiting for the file-name prompt keep their names.
  FinishAllHeldRecordings(window);
  gMonitoring = 0;
  for (int device = 0; device < DEVICE_RECORD_COUNT; ++device) FreeDeviceBuffers(device);
  if (SaveConfiguration(window)) RememberConfigurationFile();
  ExitInstance();
  PostQuitMessage(0);
}
