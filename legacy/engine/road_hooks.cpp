/*
 * Holds the table through which the block code calls its surroundings, and a small mailbox of
 * report bits. A posted bit waits in gPostedReports until TakeRoadReports hands it out and moves
 * it to gReportedThisRun, where it blocks further posts of that kind until ResetRoadReports. The
 * hook table and the reports are reset separately.
 */
#include "legacy/engine/road_hooks.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

uint64_t SteadyTickMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
int64_t ClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
void NoDigitalInputs(int) {}
void NoControlOutput(int, int) {}
void NoTransfer(void*, const char*) {}
void NoChannelService(int) {}
int NoOverloadSound(int) { return 0; }
void NoEcho(const char*) {}
void NoBlockDrawing(void*, int) {}
void NoColumn(const AnalysisColumn&) {}
void NoStatus(int, const char*, int) {}
void NoEvent(int, int) {}
void NoEndDrawing(int, int) {}

// The entries follow the declaration order of the struct, as designated initializers require. An
// entry left out would be a null pointer, and CheckShutdownTime, for one, calls LocalNow without
// testing it.
constexpr InesRoadHooks CORE_DEFAULTS = {.TickMs = SteadyTickMs,
                                         .NowSeconds = ClockSeconds,
                                         .LocalNow = GetCurrentLocalDateTime,
                                         .ReadDigitalInputs = NoDigitalInputs,
                                         .RunControlOutputAction = NoControlOutput,
                                         .TransferToAnalysisProgram = NoTransfer,
                                         .SaveFileNumberKey = NoChannelService,
                                         .PlayStartStopSound = NoChannelService,
                                         .PlayOverloadSound = NoOverloadSound,
                                         .PromptForFileName = NoChannelService,
                                         .PlayRecordingEcho = NoEcho,
                                         .BeginBlockDrawing = NoBlockDrawing,
                                         .DrawAnalysisColumn = NoColumn,
                                         .DrawLevelMeters = NoChannelService,
                                         .DrawChannelStatus = NoStatus,
                                         .DrawTriggerSourceEvent = NoEvent,
                                         .EndBlockDrawing = NoEndDrawing};

uint32_t gPostedReports;
uint32_t gReportedThisRun;
char gDigitalInputText[512];

}  // namespace

InesRoadHooks gRoadHooks = CORE_DEFAULTS;

void ResetRoadHooks() { gRoadHooks = CORE_DEFAULTS; }

void PostRoadReport(RoadReport report, const char* text) {
  if (gReportedThisRun & report) return;
  // The first text wins while the report is still waiting. It is copied, cut to 511 characters,
  // and a null text becomes an empty one.
  if (report == REPORT_DIGITAL_INPUTS && !(gPostedReports & report))
    std::snprintf(gDigitalInputText, sizeof gDigitalInputText, "%s", text ? text : "");
  gPostedReports |= report;
}

uint32_t TakeRoadReports() {
  const uint32_t reports = gPostedReports;
  // After posts of 2 and 4 this returns 6; a later 2 is then dropped, while an 8 still gets
  // through. The text buffer is left alone, so it can be read after the take.
  gReportedThisRun |= reports;
  gPostedReports = 0;
  return reports;
}

const char* GetDigitalInputReportText() { return gDigitalInputText; }

void ResetRoadReports() {
  gPostedReports = 0;
  gReportedThisRun = 0;
}
