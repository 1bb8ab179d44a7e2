// Fills the engine's platform table with the Windows services.
#include <windows.h>

#include "analysis/call_windows.h"
#include "analysis/call_hooks_install.h"
#include "analysis/call_lists.h"
#include "analysis/call_log.h"
#include "analysis/rat_batch.h"
#include "common/main_window_handle.h"
#include "ui/display_copy.h"
#include "engine/platform_hooks.h"
#include "engine/processing_lock.h"
#include "engine/wav_recording.h"
#include "ui/display_drawing.h"
#include "ui/monitor_display.h"
#include "engine/log_file_windows.h"
#include "engine/voice_messages_windows.h"
#include "ui/status_window.h"
#include "engine/recording_tools_windows.h"
#include "engine/digital_io.h"
#include "analysis/detected_calls_window.h"
#include "engine/control_output_windows.h"
#include "field/field_engine_hooks.h"
#include "field/field_windows.h"
#include "playback/playback_windows.h"
#include "settings/settings_blocks.h"
#include "ui/text_modules.h"
#include "ui/shared_gdi.h"

namespace {

// Adapts Windows, display, dialog and playback functions to the entries of the gPlatformHooks
// table, through which the engine reaches them. Windows travel as void* and are cast back to HWND
// here; where an entry carries no window, the wrapper supplies gMainWindow or another global.
// InstallWindowsPlatformHooks at the end fills the table, taking functions whose signature already
// fits directly. The entries lead to these wrappers only once it has run.
uint64_t WindowsTickCountMs() { return static_cast<uint64_t>(GetTickCount64()); }
// A critical section may be entered again by the thread that holds it, but each enter needs its
// own leave on that same thread before others can get in.
void WindowsEnterProcessingLock() { EnterCriticalSection(&gProcessingLock); }
void WindowsLeaveProcessingLock() { LeaveCriticalSection(&gProcessingLock); }
void WindowsCopyDisplayToWindow(void* window, int flags) {
  CopyDisplayToWindow(static_cast<HWND>(window), flags);
}
// Returns the id of the pressed button, such as IDYES or IDOK, or 0 if the box could not be shown.
int WindowsShowMessageBox(void* window, const char* text, const char* caption, uint32_t type) {
  return MessageBoxA(static_cast<HWND>(window), text, caption, type);
}
void WindowsReadDigitalInputs(int flag) { ReadDigitalInputs(flag); }
// Uses whatever font, colours and alignment the display DC holds at the moment. Before the first
// display set-up the DC is 0 and the text is dropped.
void WindowsDrawDisplayText(int x, int y, const char* text) {
  if (gDisplayDC) TextOutA(gDisplayDC, x, y, text, static_cast<int>(lstrlenA(text)));
}
// Sets up font, alignment, colours and background mode for one text and puts the former values
// back, so the caller's DC state survives the call.
void WindowsDrawDisplayTextStyled(int x, int y, const char* text, uint32_t flags, uint32_t textColour,
                                  uint32_t backColour) {
  if (!gDisplayDC) return;
  HGDIOBJ oldFont = SelectObject(gDisplayDC, (flags & DISPLAY_TEXT_TITLE_FONT) ? gTitleFont : gMainFont);
  // The flag decides what x means: with DISPLAY_TEXT_RIGHT and x = 200 the text ends at 200,
  // without it the text starts there. y is the top edge in both cases.
  const UINT oldAlign = SetTextAlign(gDisplayDC, (flags & DISPLAY_TEXT_RIGHT) ? TA_RIGHT | TA_TOP : TA_LEFT | TA_TOP);
  const COLORREF oldText = SetTextColor(gDisplayDC, textColour);
  const COLORREF oldBack = SetBkColor(gDisplayDC, backColour);
  // backColour shows only in OPAQUE mode, where it fills the text's background; in TRANSPARENT
  // mode the pixels between the letters stay as they are.
  const int oldMode = SetBkMode(gDisplayDC, (flags & DISPLAY_TEXT_OPAQUE) ? OPAQUE : TRANSPARENT);
  TextOutA(gDisplayDC, x, y, text, static_cast<int>(lstrlenA(text)));
  // WindowsDrawDisplayText sets no attributes of its own, so a value left changed here would show
  // in its later texts.
  SetBkMode(gDisplayDC, oldMode);
  SetBkColor(gDisplayDC, oldBack);
  SetTextColor(gDisplayDC, oldText);
  SetTextAlign(gDisplayDC, oldAlign);
  // SelectObject returns null when it fails; the font was then never changed and there is nothing
  // to put back.
  if (oldFont) SelectObject(gDisplayDC, oldFont);
}
// GDI may batch drawing calls. Flushing finishes those of the calling thread, which must happen
// before code reads or writes the pixels of the DIB section directly.
void WindowsFlushDisplayDrawing() { GdiFlush(); }

// Column 3 of a channel's call statistics gathers the classes of the running group; its most
// frequent class counts once in column 2 (and 5 with the log reset) when the group ends.
int WindowsExportDetectedCalls(int channel, int logReset) {
  char text[1024];
  FindMostFrequentListRow(gDetectedCallsWindow, channel, 3, text);
  // An empty name means that no class was found for the group: nothing is counted, column 3 is not
  // cleared and 0 is returned.
  if (!text[0]) return 0;
  IncrementListCount(gDetectedCallsWindow, channel, text, 2);
  if (logReset) IncrementListCount(gDetectedCallsWindow, channel, text, 5);
  // Must come last, since the winner is read from column 3. With class A five times and B twice in
  // the group, A gains one in column 2, B nothing, and the next group starts from an empty column.
  ClearCallListColumn(gDetectedCallsWindow, channel, 3);
  return 1;
}

int WindowsSwitchBaseDirectory(void* window) {
  return SwitchBaseDirectoryToDefault(static_cast<HWND>(window), gConfig);
}
// Besides refreshing the status window this lays the display out again; keepDevices = 1 lets a
// running monitoring keep its counters.
void WindowsShowStatusWindow(void* window) {
  UpdateStatusWindow();
  SetUpMonitorDisplay(static_cast<HWND>(window), 1);
}

void WindowsDrawTrackedFrequency(const char* text) {
  if (gMainWindow) DrawTrackedFrequency(gMainWindow, text);
}

// Both numbers must match the dialog templates in the resources, or the dialogs cannot be created.
constexpr int USV_MONITORING_DIALOG = 161;
constexpr int RAT_MICE_BATCH_DIALOG = 168;

void WindowsClearCallStatisticsColumn(int channel, int column) {
  if (gDetectedCallsWindow) ClearCallListColumn(gDetectedCallsWindow, channel, column);
}
// Replaces the USV window by a fresh one if USV monitoring is on; the detected calls window is
// opened in either case.
void WindowsOpenCallWindows(void* window) {
  HWND owner = static_cast<HWND>(window);
  if (gUsvMonitoring) {
    // The handle is overwritten just below, so an old window has to be destroyed first or it would
    // stay open with no handle left to close it.
    if (gUsvWindow) DestroyWindow(gUsvWindow);
    gUsvWindow = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(USV_MONITORING_DIALOG), owner, UsvMonitoringDlgProc, 0);
    // Gives the foreground back to the owner after the new dialog was created.
    SetForegroundWindow(owner);
  }
  OpenDetectedCallsWindow(owner);
}
// Modal: returns only when the dialog closes, with the result the dialog ended with, or -1 if it
// could not be created. The rat id base is moved on before the dialog opens, whatever its result.
int WindowsRunRatMiceBatchDialog(void* window, int activeChannels) {
  gRatBatchBase = NextFirstRatId(gRatBatchBase, activeChannels);
  return static_cast<int>(DialogBoxParamA(gInstance, MAKEINTRESOURCEA(RAT_MICE_BATCH_DIALOG),
                                          static_cast<HWND>(window), RatMiceBatchDlgProc, 0));
}

int WindowsOpenPlaybackFile(void* window, uint8_t device, double startSeconds, double endSeconds) {
  return OpenPlaybackFile(static_cast<HWND>(window), device, startSeconds, endSeconds);
}
int WindowsRefillPlaybackBuffer(void* window, uint8_t device, int first) {
  return RefillPlaybackBuffer(static_cast<HWND>(window), device, first, nullptr, nullptr, nullptr, nullptr);
}
int WindowsStartPlayback(void* window, double startSeconds, double endSeconds) {
  return StartPlayback(static_cast<HWND>(window), startSeconds, endSeconds);
}

void WindowsPlaybackInputClosed() { gPlaylist.DelayPending = 0; }

// Passes the result on: 0 means that monitoring was refused, so the engine has to check it.
int WindowsSetUpMonitorDisplay(void* window, int keepDevices) {
  return SetUpMonitorDisplay(static_cast<HWND>(window), keepDevices);
}
void WindowsSetTextModuleMenuItem(const char* text, int module) {
  SetTextModuleMenuItem(gMainWindow, text, module);
}

}  // namespace

// Fills the table by plain assignment, so where two steps set the same entry the later one wins.
// The call and field hooks go in first and can therefore be replaced by the entries below them.
void InstallWindowsPlatformHooks() {
  InstallCallHooks();
  InstallFieldEngineHooks();
  gPlatformHooks.TickCountMs = WindowsTickCountMs;
  gPlatformHooks.EnterProcessingLock = WindowsEnterProcessingLock;
  gPlatformHooks.LeaveProcessingLock = WindowsLeaveProcessingLock;
  gPlatformHooks.CopyDisplayToWindow = WindowsCopyDisplayToWindow;
  gPlatformHooks.ShowMessageBox = WindowsShowMessageBox;
  gPlatformHooks.ReadDigitalInputs = WindowsReadDigitalInputs;
  gPlatformHooks.DrawDisplayText = WindowsDrawDisplayText;
  gPlatformHooks.DrawDisplayTextStyled = WindowsDrawDisplayTextStyled;
  gPlatformHooks.FlushDisplayDrawing = WindowsFlushDisplayDrawing;
  // Entered without a wrapper, like several below: the function's signature must match the entry
  // exactly, and a change to either stops the build here.
  gPlatformHooks.DrawDeviceChannelLinks = DrawDeviceChannelLinksOnDisplay;
  gPlatformHooks.FinishCallMeasurement = FinishCallMeasurement;
  gPlatformHooks.EvaluateCall = EvaluateCall;
  gPlatformHooks.UpdateUsvList = UpdateUsvList;
  gPlatformHooks.GetLastCallListField = GetLastCallListField;
  gPlatformHooks.ExportDetectedCalls = WindowsExportDetectedCalls;
  // Runs in the middle of the list, so its entries replace equal ones set above and yield to equal
  // ones set below.
  InstallWindowsRecordingHooks();
  gPlatformHooks.SwitchBaseDirectoryToDefault = WindowsSwitchBaseDirectory;
  gPlatformHooks.ShowStatusWindow = WindowsShowStatusWindow;
  gPlatformHooks.AddStatusAlert = AddStatusAlert;
  gPlatformHooks.OpenChannelLogFile = OpenChannelLogFile;
  gPlatformHooks.PlayVoiceSound = PlayVoiceSound;
  gPlatformHooks.RunControlOutputAction = RunControlOutputAction;
  gPlatformHooks.DrawTrackedFrequency = WindowsDrawTrackedFrequency;
  gPlatformHooks.PlayMemorySound = PlayMemorySound;
  gPlatformHooks.CloseCallGroup = CloseCallGroup;
  gPlatformHooks.WriteChangedCallStatistics = WriteChangedCallStatistics;
  gPlatformHooks.ClearCallStatisticsColumn = WindowsClearCallStatisticsColumn;
  gPlatformHooks.AppendCallLogEntry = AppendCallLogEntry;
  gPlatformHooks.OpenCallWindows = WindowsOpenCallWindows;
  gPlatformHooks.RunRatMiceBatchDialog = WindowsRunRatMiceBatchDialog;
  gPlatformHooks.RunCommandLine = RunCommandLine;
  gPlatformHooks.OpenPlaybackFile = WindowsOpenPlaybackFile;
  gPlatformHooks.RefillPlaybackBuffer = WindowsRefillPlaybackBuffer;
  gPlatformHooks.IsPlaybackInputUsed = IsPlaybackInputUsed;
  gPlatformHooks.StartPlayback = WindowsStartPlayback;
  gPlatformHooks.StartControlOutputTask = StartControlOutputTask;
  gPlatformHooks.PlaybackInputClosed = WindowsPlaybackInputClosed;
  gPlatformHooks.SetUpMonitorDisplay = WindowsSetUpMonitorDisplay;
  gPlatformHooks.ResetStatusSince = ResetStatusSince;
  gPlatformHooks.SetTextModuleMenuItem = WindowsSetTextModuleMenuItem;
}
