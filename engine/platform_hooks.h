// Platform services that the platform-free engine reaches through one table of function
// pointers. The core defaults are harmless (a monotonic tick, no lock, no display, message
// boxes only queued); start-up fills the table with the Win32 versions, tests with their own.
#pragma once
#include <cstdint>

struct Configuration;

struct PlatformHooks {
  // Milliseconds since some fixed start, never going back.
  uint64_t (*TickCountMs)();
  // Calendar time in seconds (local run times, interval deadlines).
  int64_t (*CalendarSeconds)();
  // The program's processing lock (gProcessingLock on Windows).
  void (*EnterProcessingLock)();
  void (*LeaveProcessingLock)();
  // Copies the off-screen display to the window; flags as the display code defines them.
  void (*CopyDisplayToWindow)(void* window, int flags);
  // Draws a text line into the off-screen display at x, y (display pixels).
  void (*DrawDisplayText)(int x, int y, const char* text);
  // The same with a style: DISPLAY_TEXT_* flags, text and background as Windows colour values
  // (the background only with DISPLAY_TEXT_OPAQUE).
  void (*DrawDisplayTextStyled)(int x, int y, const char* text, uint32_t flags, uint32_t textColour,
                                uint32_t backColour);
  // Finishes pending drawing into the surface; called before pixels are written directly.
  void (*FlushDisplayDrawing)();
  // Shows a message box now; called only by ShowQueuedMessageBoxes, never inside block
  // processing. Returns the box's result.
  int (*ShowMessageBox)(void* window, const char* text, const char* caption, uint32_t type);
  // Reads the digital input lines into the trigger table (flag as the digital-input code
  // defines it).
  void (*ReadDigitalInputs)(int flag);
  // Call analysis at the end of a whistle event or tracked call, and the USV list row (the
  // Detected Calls and USV windows are Win32).
  void (*FinishCallMeasurement)(int channel);
  void (*EvaluateCall)(int channel);
  void (*UpdateUsvList)(int channel);
  // Class text of the last row of the channel's call list; empty when none.
  void (*GetLastCallListField)(int channel, char* text);
  // Inverts the device's position line in the strips of its channels (at PositionLineX).
  void (*DrawDeviceChannelLinks)(uint8_t device);
  // Detected-calls export of one channel after a pause: moves the most frequent class of the
  // call-statistics column into the counts (also the reset column when logReset is set) and
  // empties the column. Returns 1 when a class was exported.
  int (*ExportDetectedCalls)(int channel, int logReset);
  // Trigger decision: moves the base directory to the default data folder when it lies on
  // another drive (1 when moved); shows the status window that was just switched on and
  // rebuilds the display; adds a status alert word; opens the channel's LOG file in its
  // viewer; plays a loaded voice sound slot from memory (1 when it started); switches the
  // channel's control output.
  int (*SwitchBaseDirectoryToDefault)(void* window);
  void (*ShowStatusWindow)(void* window);
  void (*AddStatusAlert)(const char* alert);
  void (*OpenChannelLogFile)(int channel);
  int (*PlayVoiceSound)(int slot, int noStop);
  void (*RunControlOutputAction)(int channel, int on);
  // Shows the tracked-frequency text in the main window's header; speaks a number text (whole:
  // without its decimals), 1 when the sound started.
  void (*DrawTrackedFrequency)(const char* text);
  int (*PlayMemorySound)(const char* text, int whole);
  // Call analysis of the detector: a new tracked call begins at startSample; one step of it.
  // Call measurement runs at monitoring start (CallReset) and its trace buffers go at the stop.
  void (*BeginCallMeasurement)(int channel, uint64_t startSample, int newCall);
  void (*AddCallMeasurementStep)(int channel, int bin, int amplitude, int live, int index, double energy);
  void (*ResetCallMeasurement)(int channel);
  void (*ReleaseCallTraceBuffers)(int channel);
  // The bat-call trigger filter alone drives the tracked detector (0 when it does not); the
  // structures a step of the peak bin changing by change continues (BAT_SWEEP_* bits).
  int (*UsesBatCallFilterOnly)(const Configuration* config, int channel, int32_t usvMonitoring);
  int (*MatchBatCallSweep)(const Configuration* config, int channel, int change);
  // Monitoring stop: the channel's call group ends; changed call statistics are written.
  void (*CloseCallGroup)(int channel);
  void (*WriteChangedCallStatistics)(int channel);
  // Empties a column of the channel's call statistics in the Detected Calls window (none: nothing).
  void (*ClearCallStatisticsColumn)(int channel, int column);
  // A row of a new file or folder in the channel's call log.
  void (*AppendCallLogEntry)(int channel, const char* path);
  // Monitoring start: the USV monitoring and Detected Calls windows of the run.
  void (*OpenCallWindows)(void* window);
  // Rat/mice batch start: the first rat ID proposed for that many active channels, then the
  // batch dialog; the dialog's result (0 or less: cancelled or not shown).
  int (*RunRatMiceBatchDialog)(void* window, int activeChannels);
  // Field data: the GPS position text appended at text (nothing while GPS is off); the route
  // and recordings track logs; the recordings log's shapefile set.
  void (*FormatGpsPositionText)(char* text);
  int (*StartRouteLog)(const char* baseDirectory);
  int (*AppendRouteLog)(int format, int kind);
  int (*StartRecordingsLog)(int individual, const char* recordingPath, const char* baseDirectory);
  int (*AppendRecordingsLog)(int format, int kind);
  int (*RemoveLastShapefilePoint)(const char* shpPath);
  int (*RenameShapefileSet)(const char* oldShpPath, const char* newShpPath);
  int (*ReadDbfRecordLength)(const char* dbfPath);
  // 1 when time program (0..7) is on at time (seconds since 1970, 0 = now).
  int (*IsTimeProgramActive)(uint8_t program, int64_t time);
  // Starts a command line (hidden: no console window; wait: until it ends).
  void (*RunCommandLine)(const char* commandLine, int hidden, int wait);
  // Playback: opens the device's file or loop-back input (0 when opened, else the error);
  // refills its next output buffer (0 or the error); 1 when a playback feeds an input; starts
  // playing gPlayFilePath (1 when it started); the control output task at monitoring start.
  int (*OpenPlaybackFile)(void* window, uint8_t device, double startSeconds, double endSeconds);
  int (*RefillPlaybackBuffer)(void* window, uint8_t device, int first);
  int (*IsPlaybackInputUsed)();
  int (*StartPlayback)(void* window, double startSeconds, double endSeconds);
  void (*StartControlOutputTask)();
  // A file or loop-back input was closed: a playlist entry waiting for its delay is dropped.
  void (*PlaybackInputClosed)();
  // Windows: lays the monitor display out (keepDevices as SetUpMonitorDisplay; 0 when
  // monitoring was refused); the status window's counts start again; puts a LOG comment text
  // into its text module menu item (module 0..11).
  int (*SetUpMonitorDisplay)(void* window, int keepDevices);
  void (*ResetStatusSince)();
  void (*SetTextModuleMenuItem)(const char* text, int module);
};

extern PlatformHooks gPlatformHooks;

// MatchBatCallSweep bits: the step continues an FM sweep, a CF part.
constexpr int BAT_SWEEP_FM = 1;
constexpr int BAT_SWEEP_CF = 2;

constexpr uint32_t DISPLAY_TEXT_RIGHT = 1;       // x is the right end of the text
constexpr uint32_t DISPLAY_TEXT_OPAQUE = 2;      // the text cell is filled with the background
constexpr uint32_t DISPLAY_TEXT_TITLE_FONT = 4;  // the large bold font instead of the main font

// Puts the core defaults back into every entry (tests call it between cases).
void ResetPlatformHooks();

// Message boxes raised inside block processing, a DDE callback or under the processing lock
// are queued here and shown after the block by ShowQueuedMessageBoxes.
constexpr int MESSAGE_QUEUE_SIZE = 8;
// Room for a driver's whole error text (up to 2048 characters and a read number).
constexpr int QUEUED_TEXT_SIZE = 2080;
constexpr int QUEUED_CAPTION_SIZE = 64;

struct QueuedMessageBox {
  char Text[QUEUED_TEXT_SIZE];
  char Caption[QUEUED_CAPTION_SIZE];
  uint32_t Type;
};

// Queues a box; a full queue drops the new one (the same texts repeat, the first ones count).
// Returns 1 when queued.
int QueueMessageBox(const char* text, const char* caption, uint32_t type);
// Boxes waiting to be shown.
int QueuedMessageBoxCount();
// Takes the oldest queued box into *box; 0 when none.
int TakeQueuedMessageBox(QueuedMessageBox* box);
// Shows and removes every queued box through gPlatformHooks.ShowMessageBox. Call it after a
// block, outside the processing lock. Each box is taken off the queue before it is shown, so a
// block processed inside the box's message loop may queue again safely.
void ShowQueuedMessageBoxes(void* window);

// Win32 builds: fills the table with the Windows versions (start-up calls it once).
void InstallWindowsPlatformHooks();
