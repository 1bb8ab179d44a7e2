// The evaluation of an ended call on the lists of the Detected Calls window: the row,
// its class and counts, the section label and the call list file.
#include <windows.h>

#include <cstring>

#include "analysis/call_log.h"
#include "analysis/call_measurement.h"
#include "analysis/call_rows.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "analysis/call_lists.h"
#include "common/list_views.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/labels.h"
#include "engine/platform_hooks.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int CALL_CLASS_HIT = 5;          // trigger source 56: a class other than "?"
constexpr int LABEL_KIND_MEASURED = 12;    // kind letter "M"
constexpr int STATISTICS_CALLS_COLUMN = 1;
constexpr int STATISTICS_CALLS_RECENT_COLUMN = 2;      // without GROUPS
constexpr int STATISTICS_CURRENT_GROUP_COLUMN = 3;
constexpr int STATISTICS_GROUP_CALLS_RECENT_COLUMN = 4;  // with GROUPS
constexpr int STATISTICS_GROUPS_COLUMN = 2;
constexpr int STATISTICS_GROUPS_RECENT_COLUMN = 5;

// Evaluation runs on the GUI thread only; the row is too large for the stack.
CallRow gEvaluatedRow;

bool Has(uint32_t bits) { return (static_cast<uint32_t>(gCallSettings.Flags) & bits) != 0; }

// The most frequent class of the current group, into name; false when the group is empty.
bool FindMostFrequentListRowName(HWND window, int channel, char* name) {
  name[0] = 0;
  FindMostFrequentListRow(window, channel, STATISTICS_CURRENT_GROUP_COLUMN, name);
  return name[0] != 0;
}

void WriteCallRow(int channel, const CallRow& row) {
  HWND list = GetChannelCallList(gDetectedCallsWindow, channel);
  if (!list || row.Count == 0) return;
  const int index = AppendListViewRow(list, row.Cells[0]);
  if (index < 0) return;
  for (int i = 1; i < row.Count; ++i) SetListCellText(list, index, i, row.Cells[i]);
  LimitCallListRows(list);
}

void CountClassifiedCall(int channel) {
  ClassifyCall(channel);
  char name[LIST_CELL_TEXT_SIZE];
  GetLastCallListField(channel, name);
  if (std::strcmp(name, "?") != 0) TriggerSourceEntry(SOURCE_INDEX_CALL_CLASS) = CALL_CLASS_HIT;
  HWND window = gDetectedCallsWindow;
  IncrementListCount(window, channel, name, STATISTICS_CALLS_COLUMN);
  if (Has(CallFlags::GROUPS)) {
    IncrementListCount(window, channel, name, STATISTICS_CURRENT_GROUP_COLUMN);
    if (gLogResetEnabled) IncrementListCount(window, channel, name, STATISTICS_GROUP_CALLS_RECENT_COLUMN);
  } else if (gLogResetEnabled) {
    IncrementListCount(window, channel, name, STATISTICS_CALLS_RECENT_COLUMN);
  }
  const bool recordingOpen = gChannelStates[channel].RecordingOpen != 0;
  if (gCallLogKept) CountCallInCallLog(window, channel, name);
  if (Has(CallFlags::CLASS_NAMES_IN_FILE_NAME) && recordingOpen)
    IncrementListCount(window, channel, name, GetCurrentFileColumn());
  gCallMeasurements[channel].StatisticsChanged = 1;
}

}  // namespace

// Closed when a new call starts a new group, and by monitoring stop.
void CloseCallGroup(int channel) {
  char name[LIST_CELL_TEXT_SIZE];
  HWND window = gDetectedCallsWindow;
  if (!window || !FindMostFrequentListRowName(window, channel, name)) return;
  IncrementListCount(window, channel, name, STATISTICS_GROUPS_COLUMN);
  if (gLogResetEnabled) IncrementListCount(window, channel, name, STATISTICS_GROUPS_RECENT_COLUMN);
  ClearCallListColumn(window, channel, STATISTICS_CURRENT_GROUP_COLUMN);
  gCallMeasurements[channel].StatisticsChanged = 1;
}

void EvaluateCall(int channel) {
  int newGroup = 0;
  if (!PrepareEvaluatedCallRow(channel, &gEvaluatedRow, &newGroup)) return;
  if (newGroup) CloseCallGroup(channel);
  WriteCallRow(channel, gEvaluatedRow);
  if (Has(CallFlags::CLASSIFY)) CountClassifiedCall(channel);
  if (Has(CallFlags::LABELS) && !gUsvMonitoring) AddCallLabel(channel);
  WriteCallListFile(channel, 0, 0);
  if (gLogResetEnabled) WriteCallListFile(channel, 1, 0);
  ClearRunningCall(channel);
}

void FinishCallMeasurement(int channel) {
  ReplayCallMeasurement(channel);
  EvaluateCall(channel);
}

void AddCallLabel(int channel) {
  char name[LIST_CELL_TEXT_SIZE];
  name[0] = 0;
  if (Has(CallFlags::CLASSIFY)) GetLastCallListField(channel, name);
  char text[LIST_CELL_TEXT_SIZE + 16];
  double start = 0.0;
  double end = 0.0;
  if (!BuildCallLabel(channel, name, &start, &end, text, sizeof text)) return;
  AddChannelLabel(channel, start, end, text, LABEL_KIND_MEASURED);
}

void GetLastCallListField(int channel, char* text) {
  text[0] = 0;
  HWND list = GetChannelCallList(gDetectedCallsWindow, channel);
  const int rows = GetListViewRowCount(list);
  if (rows <= 0) return;
  char cell[LIST_CELL_TEXT_SIZE];
  GetListCellText(list, rows - 1, 1, cell, sizeof cell);
  std::memcpy(text, cell, CALL_CLASS_TEXT_SIZE - 1);
  text[CALL_CLASS_TEXT_SIZE - 1] = 0;
}
