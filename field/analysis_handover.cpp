// Hands recordings to the analysis program: poked over DDE, or the program is started from its
// folder beside the program folder and poked again. A small state machine on the main window's
// timer ticks does the waiting, so that no block waits for a program start.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dde_client.h"
#include "common/ticks.h"
#include "engine/block_road_state.h"
#include "engine/unattended_reports.h"
#include "field/automation_rules.h"
#include "field/field_windows.h"
#include "common/folder_paths.h"

namespace {

constexpr char OPEN_FILE_ITEM[] = "openfile";
constexpr char HAND_OVER_ALERT[] = "QUIBRA";
constexpr char HAND_OVER_FAILED[] = "Quibra did not answer; not handed over: ";
constexpr uint64_t LITE_START_WAIT_MS = 500;
// A freshly started full edition takes a while before its DDE service answers.
constexpr uint64_t FULL_RETRY_INTERVAL_MS = 500;
constexpr uint64_t FULL_RETRY_LIMIT_MS = 10000;
constexpr int HAND_OVER_PATH_SIZE = 2048;
constexpr int QUEUE_SIZE = 128;

enum HandOverStep {
  FIRST_POKE,  // to a running program
  LITE_POKE,   // the light edition was started
  FULL_POKE,   // the full edition was started
};

struct HandOver {
  char Path[HAND_OVER_PATH_SIZE];
  HandOverStep Step;
  uint64_t Due;          // tick of the next step
  uint64_t FullStarted;  // tick at which the full edition was started
  bool Started;          // a program was started for this path
};

// A ring; the oldest entry is the one on its way.
HandOver gQueue[QUEUE_SIZE];
int gFirst;
int gCount;
uint32_t gDelivered;  // hand-overs a program took, counted
bool gServicing;      // a poke may dispatch sent messages: no second service inside it
HandOver gDropped;    // the last path that found the queue full
int gDroppedCount;

bool IsPokable(const char* path) { return std::strlen(path) >= 2; }

// The installed program's path, when the file can be opened for reading.
bool FindAnalysisProgram(const char* relative, std::string* path) {
  char text[2048];
  if (!BuildAnalysisProgramPath(gProgramFolderPath, relative, text, sizeof text)) return false;
  HANDLE file = CreateFileA(text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  *path = text;
  return true;
}

bool StartAnalysisProgram(const char* relative) {
  std::string program;
  if (!FindAnalysisProgram(relative, &program)) return false;
  const std::string line = "\"" + program + "\"";
  RunCommandLine(line.c_str(), 0, 0);
  return true;
}

bool Poke(HWND window, const char* path) {
  if (!PokeAnalysisProgram(window, path, OPEN_FILE_ITEM)) return false;
  ++gDelivered;
  return true;
}

// A started program that never took the path; nothing is said when none is installed.
void ReportNotHandedOver(const HandOver& h) {
  if (!h.Started || !IsPokable(h.Path)) return;
  const std::string text = std::string(HAND_OVER_FAILED) + h.Path;
  ReportUnattendedProblem(HAND_OVER_ALERT, text.c_str());
}

// After the light edition (or without it): the full edition is started and poked at once.
// True when the hand-over is over.
bool StartFullEdition(HandOver& h, uint64_t now) {
  if (!StartAnalysisProgram(ANALYSIS_PRO_PATH)) {
    ReportNotHandedOver(h);
    return true;
  }
  h.Started = true;
  h.Step = FULL_POKE;
  h.FullStarted = now;
  h.Due = now;
  return false;
}

// One due step of the hand-over; true when it is over. Works on a copy of the path: a poke
// may bring a DDE request that queues another hand-over.
bool RunStep(HWND window, HandOver& h, uint64_t now) {
  char path[HAND_OVER_PATH_SIZE];
  std::memcpy(path, h.Path, sizeof path);
  if (Poke(window, path)) return true;
  switch (h.Step) {
    case FIRST_POKE:
      if (StartAnalysisProgram(ANALYSIS_LITE_PATH)) {
        h.Started = true;
        h.Step = LITE_POKE;
        h.Due = now + LITE_START_WAIT_MS;
        return false;
      }
      return StartFullEdition(h, now);
    case LITE_POKE:
      return StartFullEdition(h, now);
    case FULL_POKE:
      // A path too short to be poked only starts the program.
      if (!IsPokable(path) || now - h.FullStarted >= FULL_RETRY_LIMIT_MS) {
        ReportNotHandedOver(h);
        return true;
      }
      h.Due = now + FULL_RETRY_INTERVAL_MS;
      return false;
  }
  return true;
}

void DropFirst() {
  gFirst = (gFirst + 1) % QUEUE_SIZE;
  --gCount;
}

// Whether a hand-over may step now: never inside a block road, never inside its own poke.
bool MayRun() { return !gServicing && !IsAnyBlockRoadActive(); }

}  // namespace

void QueueAnalysisHandOver(const char* path) {
  if (gCount >= QUEUE_SIZE) {
    // Only while a program is being waited for can so many close; told after the block.
    std::snprintf(gDropped.Path, sizeof gDropped.Path, "%s", path ? path : "");
    gDropped.Started = true;
    ++gDroppedCount;
    return;
  }
  HandOver& h = gQueue[(gFirst + gCount) % QUEUE_SIZE];
  h = HandOver{};
  std::snprintf(h.Path, sizeof h.Path, "%s", path ? path : "");
  h.Step = FIRST_POKE;
  h.Due = 0;
  ++gCount;
}

void ServiceAnalysisHandOvers(HWND window) {
  if ((gCount == 0 && gDroppedCount == 0) || !MayRun()) return;
  gServicing = true;
  if (gDroppedCount > 0) {
    ReportNotHandedOver(gDropped);
    gDroppedCount = 0;
  }
  const uint64_t now = ReadTickMs();
  // An entry is due when its tick has come; the next one starts as soon as one is over.
  while (gCount > 0 && gQueue[gFirst].Due <= now)
    if (RunStep(window, gQueue[gFirst], now)) DropFirst();
  gServicing = false;
}

int OpenFileInQuibra(HWND owner, const char* path) {
  const uint32_t delivered = gDelivered;
  const bool alone = gCount == 0;
  QueueAnalysisHandOver(path);
  ServiceAnalysisHandOvers(owner);
  return alone && gDelivered != delivered ? 1 : 0;
}

void FinishAnalysisHandOvers(HWND window) {
  if (gServicing) return;
  gServicing = true;
  if (gDroppedCount > 0) {
    ReportNotHandedOver(gDropped);
    gDroppedCount = 0;
  }
  while (gCount > 0) {
    HandOver& h = gQueue[gFirst];
    char path[HAND_OVER_PATH_SIZE];
    std::memcpy(path, h.Path, sizeof path);
    bool taken = Poke(window, path);
    if (!taken && h.Step == FIRST_POKE && StartAnalysisProgram(ANALYSIS_LITE_PATH)) {
      h.Started = true;
      h.Step = LITE_POKE;
      Sleep(static_cast<DWORD>(LITE_START_WAIT_MS));
      taken = Poke(window, path);
    }
    if (!taken && h.Step != FULL_POKE && StartAnalysisProgram(ANALYSIS_PRO_PATH)) {
      h.Started = true;
      taken = Poke(window, path);
    }
    if (!taken) ReportNotHandedOver(h);
    DropFirst();
  }
  gServicing = false;
}

int CountAnalysisHandOvers() { return gCount; }
