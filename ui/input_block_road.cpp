/*
 * Sorts returned wave buffers by device and passes them on: sound-card input to the input road,
 * playback buffers to a refill, loop-back buffers to the loop-back road. The device number travels
 * in the header itself, and buffers of a road that is not open are dropped.
 */
#include "ui/input_block_road.h"

#include "engine/block_road.h"
#include "engine/device_state.h"
#include "engine/monitoring_state.h"
#include "field/field_windows.h"
#include "playback/playback_windows.h"
#include "ui/main_window_handlers.h"
#include "ui/timers.h"

namespace {

void RefillPlaybackOutput(HWND window, const WAVEHDR* header) {
  // The returned buffer becomes the device's current block before the refill is called.
  gDeviceStates[PLAYBACK_DEVICE_STATE].BlockData = reinterpret_cast<uint8_t*>(header->lpData);
  int peak1 = 0, peak2 = 0;
  if (RefillPlaybackBuffer(window, PLAYBACK_DEVICE_STATE, 0, &peak1, &peak2, nullptr, nullptr) ==
      0)
    ShowPlaybackLevels(peak1, peak2);
}

}  // namespace

// The low seven bits hold the device: 0x83 gives 3.
int GetHeaderDevice(const WAVEHDR* header) { return static_cast<int>(header->dwUser & 0x7F); }

void InstallBlockRoadHooks() {
  gBlockRoadHooks.OpenDeferredDroppedFile = OpenDeferredDroppedFile;
  gBlockRoadHooks.RunQueuedHandOvers = ServiceAnalysisHandOvers;
}

void HandleWaveInData(HWND window, LPARAM lParam) {
  const auto* header = reinterpret_cast<const WAVEHDR*>(lParam);
  if (!header) return;
  int device = GetHeaderDevice(header);
  if (!IsBlockRoadOpen(device)) return;
  RunWaveInRoad(window, device, header);
}

void HandleWaveOutDone(HWND window, LPARAM lParam) {
  const auto* header = reinterpret_cast<const WAVEHDR*>(lParam);
  // A message of an output closed since then names a freed header: never read it.
  if (!header || FindOutputHeaderDevice(header) < 0) return;
  int device = GetHeaderDevice(header);
  if (device > PLAYBACK_DEVICE_STATE) return;
  if (device == PLAYBACK_DEVICE_STATE) {
    RefillPlaybackOutput(window, header);
    return;
  }
  // Tested only after the playback output, which therefore goes on playing without monitoring.
  if (gSkipInputBlocks || !gMonitoring) return;
  RunLoopbackRoad(window, device, header);
}
