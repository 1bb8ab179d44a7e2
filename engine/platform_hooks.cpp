#include "engine/platform_hooks.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

uint64_t DefaultTickCountMs() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
int64_t DefaultCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
void DefaultLockNothing() {}
void DefaultCopyDisplayToWindow(void*, int) {}
void DefaultDrawDisplayText(int, int, const char*) {}
void DefaultDrawDisplayTextStyled(int, int, const char*, uint32_t, uint32_t, uint32_t) {}
void DefaultFlushDisplayDrawing() {}
int DefaultShowMessageBox(void*, const char*, const char*, uint32_t) { return 0; }
void DefaultReadDigitalInputs(int) {}
void DefaultCallService(int) {}
void DefaultGetLastCallListField(int, char* text) { text[0] = '\0'; }
void DefaultDrawDeviceChannelLinks(uint8_t) {}
int DefaultExportDetectedCalls(int, int) { return 0; }
int DefaultSwitchBaseDirectory(void*) { return 0; }
void DefaultWindowService(void*) {}
void DefaultAddStatusAlert(const char*) {}
int DefaultPlayVoiceSound(int, int) { return 0; }
void DefaultRunControlOutputAction(int, int) {}
void DefaultDrawTrackedFrequency(const char*) {}
int DefaultPlayMemorySound(const char*, int) { return 0; }

QueuedMessageBox gMessageQueue[MESSAGE_QUEUE_SIZE];
int gMessageQueueCount = 0;

}  // namespace

// Named entries: the table grows as services are added.
PlatformHooks gPlatformHooks = {.TickCountMs = DefaultTickCountMs,
                                .CalendarSeconds = DefaultCalendarSeconds,
                                .EnterProcessingLock = DefaultLockNothing,
                                .LeaveProcessingLock = DefaultLockNothing,
                                .CopyDisplayToWindow = DefaultCopyDisplayToWindow,
                                .DrawDisplayText = DefaultDrawDisplayText,
                                .DrawDisplayTextStyled = DefaultDrawDisplayTextStyled,
                                .FlushDisplayDrawing = DefaultFlushDisplayDrawing,
                                .ShowMessageBox = DefaultShowMessageBox,
                                .ReadDigitalInputs = DefaultReadDigitalInputs,
                                .FinishCallMeasurement = DefaultCallService,
                                .EvaluateCall = DefaultCallService,
                                .UpdateUsvList = DefaultCallService,
                                .GetLastCallListField = DefaultGetLastCallListField,
                                .DrawDeviceChannelLinks = DefaultDrawDeviceChannelLinks,
                                .ExportDetectedCalls = DefaultExportDetectedCalls,
                                .SwitchBaseDirectoryToDefault = DefaultSwitchBaseDirectory,
                                .ShowStatusWindow = DefaultWindowService,
                                .AddStatusAlert = DefaultAddStatusAlert,
                                .OpenChannelLogFile = DefaultCallService,
                                .PlayVoiceSound = DefaultPlayVoiceSound,
                                .RunControlOutputAction = DefaultRunControlOutputAction,
                                .DrawTrackedFrequency = DefaultDrawTrackedFrequency,
                                .PlayMemorySound = DefaultPlayMemorySound};

void ResetPlatformHooks() {
  gPlatformHooks.TickCountMs = DefaultTickCountMs;
  gPlatformHooks.CalendarSeconds = DefaultCalendarSeconds;
  gPlatformHooks.EnterProcessingLock = DefaultLockNothing;
  gPlatformHooks.LeaveProcessingLock = DefaultLockNothing;
  gPlatformHooks.CopyDisplayToWindow = DefaultCopyDisplayToWindow;
  gPlatformHooks.DrawDisplayText = DefaultDrawDisplayText;
  gPlatformHooks.DrawDisplayTextStyled = DefaultDrawDisplayTextStyled;
  gPlatformHooks.FlushDisplayDrawing = DefaultFlushDisplayDrawing;
  gPlatformHooks.ShowMessageBox = DefaultShowMessageBox;
  gPlatformHooks.ReadDigitalInputs = DefaultReadDigitalInputs;
  gPlatformHooks.FinishCallMeasurement = DefaultCallService;
  gPlatformHooks.EvaluateCall = DefaultCallService;
  gPlatformHooks.UpdateUsvList = DefaultCallService;
  gPlatformHooks.GetLastCallListField = DefaultGetLastCallListField;
  gPlatformHooks.DrawDeviceChannelLinks = DefaultDrawDeviceChannelLinks;
  gPlatformHooks.ExportDetectedCalls = DefaultExportDetectedCalls;
  gPlatformHooks.SwitchBaseDirectoryToDefault = DefaultSwitchBaseDirectory;
  gPlatformHooks.ShowStatusWindow = DefaultWindowService;
  gPlatformHooks.AddStatusAlert = DefaultAddStatusAlert;
  gPlatformHooks.OpenChannelLogFile = DefaultCallService;
  gPlatformHooks.PlayVoiceSound = DefaultPlayVoiceSound;
  gPlatformHooks.RunControlOutputAction = DefaultRunControlOutputAction;
  gPlatformHooks.DrawTrackedFrequency = DefaultDrawTrackedFrequency;
  gPlatformHooks.PlayMemorySound = DefaultPlayMemorySound;
}

int QueueMessageBox(const char* text, const char* caption, uint32_t type) {
  if (gMessageQueueCount >= MESSAGE_QUEUE_SIZE) return 0;
  QueuedMessageBox& box = gMessageQueue[gMessageQueueCount++];
  std::snprintf(box.Text, sizeof box.Text, "%s", text ? text : "");
  std::snprintf(box.Caption, sizeof box.Caption, "%s", caption ? caption : "");
  box.Type = type;
  return 1;
}

int QueuedMessageBoxCount() { return gMessageQueueCount; }

int TakeQueuedMessageBox(QueuedMessageBox* box) {
  if (gMessageQueueCount == 0) return 0;
  *box = gMessageQueue[0];
  for (int i = 1; i < gMessageQueueCount; ++i) gMessageQueue[i - 1] = gMessageQueue[i];
  --gMessageQueueCount;
  return 1;
}

void ShowQueuedMessageBoxes(void* window) {
  QueuedMessageBox box;
  while (TakeQueuedMessageBox(&box)) gPlatformHooks.ShowMessageBox(window, box.Text, box.Caption, box.Type);
}
