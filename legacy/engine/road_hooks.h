// What the platform-free block processing and recording code of tolvane_ines needs from the
// windows around it, as one table of function pointers. The core defaults do nothing (or read
// the C library's clock), so that the road runs natively for tests and the benchmark; the
// program fills the table with its Win32 versions at start-up.
#pragma once
#include <cstdint>

#include "legacy/common/local_time.h"

// What one analysis step of a channel gives the display.
struct AnalysisColumn {
  int Device;
  int Channel;
  int X;                      // the device's DisplayX
  int32_t Level;              // L of the step
  int Overload;
  int32_t Min, Max;           // sample range of the step, on the 16-bit scale
  double EntropyRatio;        // mean over root mean square of the band's magnitudes
  const int16_t* Magnitudes;  // the step's spectrum, null when none was computed
};

struct InesRoadHooks {
  // Milliseconds from some fixed start, never going back (the step timing).
  uint64_t (*TickMs)();
  // Calendar seconds (interval timer) and the local time (LOG texts, file names, TIME chunk).
  int64_t (*NowSeconds)();
  LocalDateTime (*LocalNow)();
  // The board's digital inputs into the trigger table (1: without latching).
  void (*ReadDigitalInputs)(int noLatch);
  // The control output of a channel on or off.
  void (*RunControlOutputAction)(int channel, int on);
  // Hands a path to the analysis program ("openfile").
  void (*TransferToAnalysisProgram)(void* window, const char* path);
  // Writes the channel's file number into the configuration file.
  void (*SaveFileNumberKey)(int channel);
  // The channel's start or stop sound (its monitor's startstop option) and its overload
  // sound; 1 when the overload sound started.
  void (*PlayStartStopSound)(int channel);
  int (*PlayOverloadSound)(int channel);
  // At a close: the file-name prompt of the channel, and the echo playback of a file.
  void (*PromptForFileName)(int channel);
  void (*PlayRecordingEcho)(const char* path);
  // Drawing of one block: before its first step and after its last, one column per channel
  // and step, the level meters, the status line of a deciding channel and the "EVENT" line of
  // a channel that only serves as a trigger source.
  void (*BeginBlockDrawing)(void* window, int device);
  void (*DrawAnalysisColumn)(const AnalysisColumn& column);
  void (*DrawLevelMeters)(int device);
  void (*DrawChannelStatus)(int channel, const char* status, int holding);
  void (*DrawTriggerSourceEvent)(int channel, int event);
  void (*EndBlockDrawing)(int device, int moved);
};

extern InesRoadHooks gRoadHooks;

// Puts the core defaults back into every entry.
void ResetRoadHooks();

// Problems found inside the block road are not shown there: they are noted here and shown
// once after the road returns, each kind at most once per monitoring run.
enum RoadReport : uint32_t {
  REPORT_CANNOT_CREATE_WAV = 1,  // string 208
  REPORT_WRITE_FAILED = 2,       // string 6
  REPORT_DIGITAL_INPUTS = 4,     // the board's digital inputs cannot be read (text beside)
  REPORT_WAV_UNREADABLE = 8,     // a WAV file input can't be opened
  REPORT_MONITOR_OUTPUT = 16,    // a monitor's output device can't be opened
  REPORT_DDE_NO_SERVER = 32,     // string 316: a control output's DDE server does not answer
  REPORT_PALETTE_MISSING = 64,   // "gray.pal" can't be read
  REPORT_CONTRAST_MISSING = 128, // "char1.grd" can't be read
};

// Notes a report (a text only for REPORT_DIGITAL_INPUTS, the driver's).
void PostRoadReport(RoadReport report, const char* text = nullptr);
// The reports noted and not yet taken, each only once per run; empties them.
uint32_t TakeRoadReports();
// The text noted with REPORT_DIGITAL_INPUTS.
const char* GetDigitalInputReportText();
// A new monitoring run: every kind may be reported again.
void ResetRoadReports();
