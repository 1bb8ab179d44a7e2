/*
 * Gives the engine a working table of platform services before any real ones are installed, and
 * holds message boxes back until they can be shown. Each table entry starts with a default that
 * does nothing or returns a neutral answer, so a call through the table has a target from the
 * start. Boxes enter the queue through QueueMessageBox and leave it oldest first through
 * TakeQueuedMessageBox. ShowQueuedMessageBoxes joins the two halves: it empties the queue into the
 * ShowMessageBox entry.
 */
#include "engine/platform_hooks.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// The steady clock does not follow changes of the system time. Its starting point is arbitrary, so
// only differences between two readings mean something.
uint64_t DefaultTickCountMs() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
int64_t DefaultCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
// Serves as both enter and leave, so the default pair gives no mutual exclusion.
void DefaultLockNothing() {}
void DefaultCopyDisplayToWindow(void*, int) {}
void DefaultDrawDisplayText(int, int, const char*) {}
void DefaultDrawDisplayTextStyled(int, int, const char*, uint32_t, uint32_t, uint32_t) {}
void DefaultFlushDisplayDrawing() {}
// Nothing is shown and 0 comes back; queued boxes passed here are still removed from the queue.
int DefaultShowMessageBox(void*, const char*, const char*, uint32_t) { return 0; }
void DefaultReadDigitalInputs(int) {}
// Shared by the entries that take one int and return nothing, such as EvaluateCall and
// CloseCallGroup.
void DefaultCallService(int) {}
// The terminator must be written, because a caller reads the buffer afterwards and would otherwise
// find whatever it held before.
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
void DefaultBeginCallMeasurement(int, uint64_t, int) {}
void DefaultAddCallMeasurementStep(int, int, int, int, int, double) {}
int DefaultBatCallFilter(const Configuration*, int, int32_t) { return 0; }
// 0 sets neither BAT_SWEEP_FM nor BAT_SWEEP_CF, so no step continues a structure.
int DefaultMatchBatCallSweep(const Configuration*, int, int) { return 0; }
void DefaultClearCallStatisticsColumn(int, int) {}
void DefaultAppendCallLogEntry(int, const char*) {}
// 0 reads as a cancelled dialog.
int DefaultRunRatMiceBatchDialog(void*, int) { return 0; }
// Leaves the buffer untouched and writes no terminator, so the text already there stays as it was.
void DefaultTextService(char*) {}
int DefaultPathService(const char*) { return 0; }
int DefaultPathPairService(const char*, const char*) { return 0; }
int DefaultAppendTrackLog(int, int) { return 0; }
int DefaultStartRecordingsLog(int, const char*, const char*) { return 0; }
// With this default every time program counts as off.
int DefaultIsTimeProgramActive(uint8_t, int64_t) { return 0; }
void DefaultRunCommandLine(const char*, int, int) {}
// A playback that cannot open reports the general error (MMSYSERR_ERROR).
int DefaultOpenPlaybackFile(void*, uint8_t, double, double) { return 1; }
// Here 0 means no error, whereas in DefaultStartPlayback it means that nothing started.
int DefaultRefillPlaybackBuffer(void*, uint8_t, int) { return 0; }
int DefaultNoPlayback() { return 0; }
int DefaultStartPlayback(void*, double, double) { return 0; }
void DefaultNothing() {}
// 0 is the answer for refused monitoring, so code that needs a laid-out display must install its
// own entry.
int DefaultSetUpMonitorDisplay(void*, int) { return 0; }
void DefaultSetTextModuleMenuItem(const char*, int) {}

// The waiting boxes fill the array from index 0, the oldest first, without gaps;
// gMessageQueueCount is also the next free index.
QueuedMessageBox gMessageQueue[MESSAGE_QUEUE_SIZE];
int gMessageQueueCount = 0;

// Named entries: the table grows as services are added.
constexpr PlatformHooks kDefaultHooks = {
    .TickCountMs = DefaultTickCountMs,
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
    .PlayMemorySound = DefaultPlayMemorySound,
    .BeginCallMeasurement = DefaultBeginCallMeasurement,
    .AddCallMeasurementStep = DefaultAddCallMeasurementStep,
    .ResetCallMeasurement = DefaultCallService,
    .ReleaseCallTraceBuffers = DefaultCallService,
    .UsesBatCallFilterOnly = DefaultBatCallFilter,
    .MatchBatCallSweep = DefaultMatchBatCallSweep,
    .CloseCallGroup = DefaultCallService,
    .WriteChangedCallStatistics = DefaultCallService,
    .ClearCallStatisticsColumn = DefaultClearCallStatisticsColumn,
    .AppendCallLogEntry = DefaultAppendCallLogEntry,
    .OpenCallWindows = DefaultWindowService,
    .RunRatMiceBatchDialog = DefaultRunRatMiceBatchDialog,
    .FormatGpsPositionText = DefaultTextService,
    .StartRouteLog = DefaultPathService,
    .AppendRouteLog = DefaultAppendTrackLog,
    .StartRecordingsLog = DefaultStartRecordingsLog,
    .AppendRecordingsLog = DefaultAppendTrackLog,
    .RemoveLastShapefilePoint = DefaultPathService,
    .RenameShapefileSet = DefaultPathPairService,
    .ReadDbfRecordLength = DefaultPathService,
    .IsTimeProgramActive = DefaultIsTimeProgramActive,
    .RunCommandLine = DefaultRunCommandLine,
    .OpenPlaybackFile = DefaultOpenPlaybackFile,
    .RefillPlaybackBuffer = DefaultRefillPlaybackBuffer,
    .IsPlaybackInputUsed = DefaultNoPlayback,
    .StartPlayback = DefaultStartPlayback,
    .StartControlOutputTask = DefaultNothing,
    .PlaybackInputClosed = DefaultNothing,
    .SetUpMonitorDisplay = DefaultSetUpMonitorDisplay,
    .ResetStatusSince = DefaultNothing,
    .SetTextModuleMenuItem = DefaultSetTextModuleMenuItem};

}  // namespace

// The defaults are a compile-time constant, so the table is filled before any run-time initialiser
// of another global could call through it.
PlatformHooks gPlatformHooks = kDefaultHooks;

// Replaces the whole table but leaves boxes already queued where they are.
void ResetPlatformHooks() { gPlatformHooks = kDefaultHooks; }

int QueueMessageBox(const char* text, const char* caption, uint32_t type) {
  if (gMessageQueueCount >= MESSAGE_QUEUE_SIZE) return 0;
  QueuedMessageBox& box = gMessageQueue[gMessageQueueCount++];
  // A null text becomes an empty one. Longer text is cut to the array, at most 2079 characters and
  // the terminator, so the box keeps no pointer into the caller's memory.
  std::snprintf(box.Text, sizeof box.Text, "%s", text ? text : "");
  std::snprintf(box.Caption, sizeof box.Caption, "%s", caption ? caption : "");
  box.Type = type;
  return 1;
}

int QueuedMessageBoxCount() { return gMessageQueueCount; }

// An empty queue returns 0 and leaves *box unchanged.
int TakeQueuedMessageBox(QueuedMessageBox* box) {
  if (gMessageQueueCount == 0) return 0;
  *box = gMessageQueue[0];
  // Closes the gap at the front: with A, B and C waiting, A is handed out, B and C move to 0 and
  // 1, and the count falls from 3 to 2.
  for (int i = 1; i < gMessageQueueCount; ++i) gMessageQueue[i - 1] = gMessageQueue[i];
  --gMessageQueueCount;
  return 1;
}

// The local copy keeps the shown text intact while new boxes enter the queue. The count is read
// again on each pass, so a box queued during the display is shown in this same call.
void ShowQueuedMessageBoxes(void* window) {
  QueuedMessageBox box;
  while (TakeQueuedMessageBox(&box)) gPlatformHooks.ShowMessageBox(window, box.Text, box.Caption, box.Type);
}
