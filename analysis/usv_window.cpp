// The USV Real-Time Monitoring window: one column per active channel, one row per chosen
// statistic, filled by block processing and at each recording's close; its place is kept in
// the configuration file.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/call_windows.h"
#include "analysis/usv_statistics.h"
#include "common/help_pages.h"
#include "common/list_views.h"
#include "common/main_window_handle.h"
#include "common/number_text.h"
#include "common/program_names.h"
#include "common/window_placement.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/wav_recording.h"
#include "engine/list_export.h"
#include "resources/resource.h"
#include "resources/usv_monitoring_ids.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/ini_file.h"
#include "settings/settings_blocks.h"

// Shows the call counters of the running channels in a modeless dialog. InitUsvWindow fixes the
// columns and rows and keeps them in a UsvWindowState owned by the window. UpdateUsvList then
// gathers one channel's counters, has BuildUsvValueTexts turn them into texts and writes these
// into that channel's column. It does nothing while gUsvWindow is null, and WM_DESTROY clears that
// handle before WM_NCDESTROY frees the state.
HWND gUsvWindow;

namespace {

constexpr char PLACE_SECTION[] = "Configuration";
constexpr char HELP_TOPIC[] = "usv_real-time_monitoring_setup";
constexpr char FILE_NAME_LABEL[] = "filename";
constexpr int LABEL_COLUMN_WIDTH = 110;
constexpr int CHANNEL_COLUMN_WIDTH = 56;
constexpr int FILE_COLUMN_WIDTH = 100;
// The result with which UsvMonitoringSetupDlgProc ends on OK.
constexpr int SETUP_OK = 1;
constexpr DWORD LIST_STYLE_EX = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;

// What the window was built with: the list column of each channel (0 = none) and the rows.
// Later changes of the flags or the active channels wait for the next window.
struct UsvWindowState {
  // Column 0 holds the row labels, so 0 is free to mean that the channel has no column.
  int column[CHANNEL_COUNT];
  // The row bits as they were at opening. Texts and list rows are both counted from this copy,
  // which keeps them aligned when gUsvReportFlags changes later.
  int32_t rows;
  bool placeKept;  // moves are stored from now on
};

// Null until InitUsvWindow has stored the state and again after WM_NCDESTROY; messages can arrive
// in both phases, so callers that may run then must check.
UsvWindowState* StateOf(HWND window) {
  return reinterpret_cast<UsvWindowState*>(GetWindowLongPtrA(window, DWLP_USER));
}

// The source path of a channel that reads WAV files, else null.
const char* WavSourcePath(int channel) {
  const uint8_t type = gConfig.DeviceType[channel];
  const uint8_t slot = gConfig.DeviceSlot[channel];
  // The slot is tested before it indexes WavSourcePath, and a slot out of range counts as no file
  // input.
  if ((type != WAV_FILE && type != WAV_FILE_FOLDER) || slot >= SLOT_COUNT) return nullptr;
  return gConfig.WavSourcePath[slot];
}

// A file input's column shows the folder of its file, unless that is the maker's folder.
std::string ChannelTitle(int channel, int* width) {
  const char* path = WavSourcePath(channel);
  if (!path) {
    *width = CHANNEL_COLUMN_WIDTH;
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // still read correctly.
    return std::string(gConfig.Name[channel], strnlen(gConfig.Name[channel], sizeof gConfig.Name[channel]));
  }
  *width = FILE_COLUMN_WIDTH;
  char maker[MAX_PATH] = "";
  LoadStringA(gInstance, IDS_MAKER_FOLDER, maker, sizeof maker);
  const std::string folder = ParentFolderName(path);
  // The comparison ignores case. A path ending in "Day1\a.wav" gives the title "Day1"; if the
  // resource text cannot be loaded, maker stays empty and the folder is shown.
  return maker[0] && lstrcmpiA(folder.c_str(), maker) == 0 ? std::string() : folder;
}

void BuildColumns(HWND list, UsvWindowState* state) {
  InsertListViewColumn(list, 0, "channel", LABEL_COLUMN_WIDTH);
  int next = 1;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // Columns are packed: with channel indexes 0 and 2 active they get columns 1 and 2, and
    // column[1] stays 0.
    if (!gConfig.Active[c]) continue;
    int width = 0;
    const std::string title = ChannelTitle(c, &width);
    InsertListViewColumn(list, next, title.c_str(), width);
    state->column[c] = next++;
  }
}

void BuildRows(HWND list, UsvWindowState* state) {
  // One label serves the whole row, so the last active channel decides whether it reads as a file
  // name or a file number.
  int last = -1;
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c]) last = c;
  const bool fileInput = last >= 0 && WavSourcePath(last);
  state->rows = gUsvReportFlags & USV_ROW_BITS;
  int row = 0;
  for (int i = 0; i < USV_ROW_BIT_COUNT; ++i) {
    const int32_t bit = 1 << i;
    // Rows are packed while labels go by bit: flags of 0x5 fill rows 0 and 1 with the labels of
    // bits 0 and 2. UpdateUsvList must skip bits in the same way.
    if (!(state->rows & bit)) continue;
    char label[128] = "";
    if (bit == UsvReportFlags::FILE_NUMBER && fileInput)
      std::snprintf(label, sizeof label, "%s", FILE_NAME_LABEL);
    else
      LoadStringA(gInstance, IDS_USV_ROW_FIRST + i, label, sizeof label);
    InsertListViewRow(list, row++, label);
  }
}

void PlaceUsvWindow(HWND window) {
  int x = static_cast<int>(GetPrivateProfileIntA(PLACE_SECTION, "usvxpos", 0, gConfigPath));
  int y = static_cast<int>(GetPrivateProfileIntA(PLACE_SECTION, "usvypos", 0, gConfigPath));
  // The stored place may lie outside the present screens, for example after a monitor was removed,
  // so it is clamped before use.
  ClampWindowPosition(&x, &y);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WritePlaceNumber(const char* key, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  WriteIniFileValue(gConfigPath, PLACE_SECTION, key, text);
}

void StoreUsvPlace(HWND window) {
  const UsvWindowState* state = StateOf(window);
  // A minimised window reports a place far off the screen, which must not be stored as the next
  // opening position.
  if (!state || !state->placeKept || IsIconic(window)) return;
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return;
  WritePlaceNumber("usvxpos", frame.left);
  WritePlaceNumber("usvypos", frame.top);
}

BOOL InitUsvWindow(HWND window) {
  auto* state = new UsvWindowState{};
  // The state is attached before the window is placed, because SetWindowPos can send WM_MOVE at
  // once, and StoreUsvPlace looks the state up.
  SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  HWND list = GetDlgItem(window, IDC_USV_LIST);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LIST_STYLE_EX, LIST_STYLE_EX);
  BuildColumns(list, state);
  BuildRows(list, state);
  PlaceUsvWindow(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  // Set last, so that moving the window to its stored place does not write that place back to the
  // file.
  state->placeKept = true;
  return FALSE;  // the main window keeps the focus
}

void RunUsvSetup(HWND window) {
  // The setup dialog edits gEditConfig, so it is refreshed from the live configuration first and
  // copied back only after OK.
  CopyConfigToEdit();
  if (DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_USV_MONITORING_SETUP_DIALOG), window,
                      UsvMonitoringSetupDlgProc, 0) == SETUP_OK)
    CopyEditToConfig();
}

void OnUsvCommand(HWND window, int id) {
  switch (id) {
    case IDCANCEL: DestroyWindow(window); return;
    case IDC_USV_SETUP: RunUsvSetup(window); return;
    case IDC_USV_COPY: ExportListViewText(window, GetDlgItem(window, IDC_USV_LIST), 1, 0, nullptr); return;
    case IDHELP: OpenHelpTopic(window, HELP_TOPIC); return;
    default: return;
  }
}

// The counters and texts of a channel as the statistics rows read them.
UsvRowInput ChannelRowInput(int channel, const UsvWindowState& state, std::string* fileText,
                            char* startText, size_t startSize) {
  // The returned input holds bare pointers into fileText and startText, so the caller must keep
  // both alive and unchanged until the texts are built.
  const ChannelState& s = gChannelStates[channel];
  UsvRowInput in{};
  in.Counters = {s.CallCount, s.CallMaxSteps, s.CallMinSteps, s.CallSumSteps, s.CallSumSquares,
                 s.RecordingSteps};
  // The step as block processing counts it: the slot of the channel's device.
  const DeviceState& device = gDeviceStates[s.DeviceIndex % DEVICE_STATE_COUNT];
  // Without a valid slot the rate is 0, UsvStepSeconds returns 0, and the durations come out as 0
  // instead of reading past the array.
  const int32_t rate = device.ConfigSlot < SLOT_COUNT ? gConfig.SampleRate[device.ConfigSlot] : 0;
  in.StepSeconds = UsvStepSeconds(gConfig.FftLength, gConfig.Overlap, rate);
  in.Flags = state.rows;
  std::snprintf(startText, startSize, "%.*s", FILE_TIME_TEXT_SIZE - 1, gFileTimeTexts[channel]);
  in.StartText = startText;
  const char* path = WavSourcePath(channel);
  char source[PATH_TEXT_SIZE] = "";
  if (path) std::snprintf(source, sizeof source, "%.*s", PATH_TEXT_SIZE - 1, path);
  *fileText = FormatUsvFileText(path ? source : nullptr, gFileNameSettings.ratbatchmode,
                                gFileNameSettings.prefix, gFirstRatId, channel, gConfig.FileNumber[channel]);
  in.FileText = fileText->c_str();
  in.DateFormat = gDateFormat;
  return in;
}

}  // namespace

void UpdateUsvList(int channel) {
  if (!gUsvWindow || channel < 0 || channel >= CHANNEL_COUNT) return;
  const UsvWindowState* state = StateOf(gUsvWindow);
  // A channel that was inactive when the window was built has no column, even if it has become
  // active since.
  if (!state || state->column[channel] <= 0) return;
  HWND list = GetDlgItem(gUsvWindow, IDC_USV_LIST);
  if (!list) return;
  std::string fileText;
  char startText[FILE_TIME_TEXT_SIZE];
  const UsvRowInput in = ChannelRowInput(channel, *state, &fileText, startText, sizeof startText);
  const std::vector<std::string> texts = BuildUsvValueTexts(in);
  int row = 0;
  for (int i = 0; i < USV_ROW_BIT_COUNT; ++i) {
    const int32_t bit = 1 << i;
    if (!(state->rows & bit)) continue;
    // BuildUsvValueTexts returns one text per set bit, empty ones included, so the list row is
    // also the index into texts.
    const std::string& value = texts[row];
    if (!value.empty()) {
      char text[LIST_CELL_TEXT_SIZE];
      std::snprintf(text, sizeof text, "%s", value.c_str());
      // The separator is changed only in number rows; a file name such as "a.wav" must keep its
      // point. The copy is needed because the call edits the text in place.
      if (IsUsvNumberRow(bit)) ApplyDecimalSeparator(text);
      SetListCellText(list, row, state->column[channel], text);
    }
    // Counts rows with an empty text too; otherwise each later value would land one row too high.
    ++row;
  }
  AutoSizeListViewColumns(list);
}

INT_PTR CALLBACK UsvMonitoringDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return InitUsvWindow(hwnd);
    case WM_MOVE:
      StoreUsvPlace(hwnd);
      return TRUE;
    case WM_COMMAND:
      OnUsvCommand(hwnd, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // The window is modeless, so it is closed with DestroyWindow; EndDialog is meant for modal
      // dialogs.
      DestroyWindow(hwnd);
      return TRUE;
    case WM_DESTROY:
      // Only the window that the handle names may clear it, so a late message of an older window
      // leaves a newer one in place.
      if (gUsvWindow == hwnd) gUsvWindow = nullptr;
      return FALSE;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window gets, so no later handler needs the state; the
      // slot is zeroed so that StateOf cannot return the freed pointer.
      delete StateOf(hwnd);
      SetWindowLongPtrA(hwnd, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}
