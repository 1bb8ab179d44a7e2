// The call log list's rows: added per file, summarised and timed when the file ends, and
// new class columns, which are also written into the head of the call log file.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "analysis/call_list_file_format.h"
#include "analysis/call_log.h"
#include "analysis/call_log_head.h"
#include "analysis/call_log_summary.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "analysis/call_lists.h"
#include "common/list_views.h"
#include "common/number_text.h"
#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/wav_reading.h"
#include "engine/wav_recording.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int TITLE_SIZE = LIST_CELL_TEXT_SIZE;
constexpr int64_t HEAD_READ_LIMIT = 1 << 20;  // a head beyond this is not a call log head
constexpr DWORD COPY_CHUNK = 1 << 16;

bool WriteAll(HANDLE file, const char* data, int64_t length) {
  while (length > 0) {
    const DWORD part = length > COPY_CHUNK ? COPY_CHUNK : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!WriteFile(file, data, part, &written, nullptr) || written != part) return false;
    data += part;
    length -= part;
  }
  return true;
}

// The list's header line (text) or row (HTML), as a new file gets it.
std::string ListHeader(HWND list, int format) {
  const int columns = GetListColumnCount(list);
  int64_t size = static_cast<int64_t>(columns + 1) * (TITLE_SIZE + 16) + 64;
  if ((static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::TRACE) && gCallSettings.TraceMaxEntries > 0)
    size += static_cast<int64_t>(gCallSettings.TraceMaxEntries) * 24;
  std::vector<char> header(static_cast<size_t>(size));
  FormatCallListHeader(list, format == CALL_FILE_HTML ? CALL_LIST_HEADER_HTML : CALL_LIST_HEADER_TEXT,
                       header.data(), 0, static_cast<int>(size));
  return header.data();
}

// The file anew beside the old one: the new head, then everything behind the old head;
// it replaces the old file only when it was written whole.
void RewriteCallLogFile(const char* path, HANDLE old, int64_t oldHeadEnd, const std::string& head) {
  char newPath[FILE_NAME_PATH_SIZE + 8];
  if (std::snprintf(newPath, sizeof newPath, "%s.new", path) >= static_cast<int>(sizeof newPath)) return;
  HANDLE file = CreateFileA(newPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  bool whole = WriteAll(file, head.data(), static_cast<int64_t>(head.size()));
  LARGE_INTEGER from{};
  from.QuadPart = oldHeadEnd;
  whole = whole && SetFilePointerEx(old, from, nullptr, FILE_BEGIN);
  std::unique_ptr<char[]> chunk(new (std::nothrow) char[COPY_CHUNK]);
  whole = whole && chunk;
  while (whole) {
    DWORD got = 0;
    if (!ReadFile(old, chunk.get(), COPY_CHUNK, &got, nullptr)) whole = false;
    if (!whole || got == 0) break;
    whole = WriteAll(file, chunk.get(), got);
  }
  whole = FlushFileBuffers(file) && whole;
  CloseHandle(file);
  CloseHandle(old);
  if (!whole || !MoveFileExA(newPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    DeleteFileA(newPath);
}

// Puts the list's header over the head of an existing text or HTML call log file.
void RewriteCallLogHead(HWND list, const char* path) {
  const int format = gCallSettings.FileFormat;
  if (format != CALL_FILE_TEXT && format != CALL_FILE_HTML) return;
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;  // a missing file gets the header when it is created
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return;
  }
  const int64_t readLength = size.QuadPart < HEAD_READ_LIMIT ? size.QuadPart : HEAD_READ_LIMIT;
  std::vector<char> start(static_cast<size_t>(readLength) + 1);
  DWORD got = 0;
  if (!ReadFile(file, start.data(), static_cast<DWORD>(readLength), &got, nullptr)) got = 0;
  const int64_t headEnd = FindCallLogHeadEnd(format, start.data(), got);
  if (headEnd < 0) {
    CloseHandle(file);  // not a head of ours: left alone
    return;
  }
  std::string head;
  if (FormatCallLogHead(format, ListHeader(list, format).c_str(), headEnd, &head)) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    WriteAll(file, head.data(), static_cast<int64_t>(head.size()));
    CloseHandle(file);
    return;
  }
  RewriteCallLogFile(path, file, headEnd, head);
}

// The stamp of a new row: for WAV file and WAV file folder inputs the start of the file.
const char* NewRowStamp(int channel) {
  const uint8_t type = gConfig.DeviceType[channel];
  return type == WAV_FILE || type == WAV_FILE_FOLDER ? gFileTimeTexts[channel] : nullptr;
}

// Channel 1 of a folder batch has the row of the file being processed: added at each start,
// written when the file ends, and the last row until then.
bool HasSourceFileRow(int channel) { return channel == 0 && gConfig.DeviceType[0] == WAV_FILE_FOLDER; }

// A folder's recordings count into their source file's row; rows of their own they get only
// with a call list file per recording.
bool RecordingsHaveRows(int channel) {
  return gConfig.DeviceType[channel] != WAV_FILE_FOLDER ||
         (static_cast<uint32_t>(gCallSettings.Flags) & CallFlags::LOG_PER_FILE);
}

}  // namespace

void AppendCallLogEntry(int channel, const char* path) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  HWND list = GetChannelCallLogList(gDetectedCallsWindow, channel);
  if (!list) return;
  AppendCallLogRow(list, NewRowStamp(channel), path ? path : "");
}

void AddRecordingCallLogRow(int channel, const char* path) {
  if (channel < 0 || channel >= CHANNEL_COUNT || !RecordingsHaveRows(channel)) return;
  HWND list = GetChannelCallLogList(gDetectedCallsWindow, channel);
  if (!list) return;
  const int rows = GetListViewRowCount(list);
  const int at = HasSourceFileRow(channel) && rows > 0 ? rows - 1 : rows;
  InsertCallLogRow(list, at, NewRowStamp(channel), path ? path : "");
}

int GetRecordingCallLogRow(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT || !RecordingsHaveRows(channel)) return -1;
  const int rows = GetListViewRowCount(GetChannelCallLogList(gDetectedCallsWindow, channel));
  const int row = rows - (HasSourceFileRow(channel) ? 2 : 1);
  return row >= 0 ? row : -1;
}

void CountCallInCallLog(HWND window, int channel, const char* className) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  if (HasSourceFileRow(channel))
    IncrementClassCountersInRow(window, channel, GetListViewRowCount(GetChannelCallLogList(window, channel)) - 1,
                                className);
  if (gChannelStates[channel].RecordingOpen)
    IncrementClassCountersInRow(window, channel, GetRecordingCallLogRow(channel), className);
}

void SummarizeCallLogRow(HWND window, int channel) {
  SummarizeCallLogRowAt(window, channel, GetListViewRowCount(GetChannelCallLogList(window, channel)) - 1);
}

void SummarizeCallLogRowAt(HWND window, int channel, int row) {
  HWND list = GetChannelCallLogList(window, channel);
  if (row < 0 || row >= GetListViewRowCount(list)) return;
  const std::vector<std::string> titles = ReadListColumnTitles(list, TITLE_SIZE);
  std::vector<std::string> texts = ReadListRowCells(list, row, LIST_CELL_TEXT_SIZE);
  const int columns = static_cast<int>(texts.size());
  const std::vector<std::string> before = texts;
  const bool batRules = (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::RIREDEV_RULES) != 0;
  SummarizeCallLogCells(titles, texts, batRules);
  for (int column = 0; column < columns; ++column)
    if (texts[column] != before[column]) SetListCellText(list, row, column, texts[column].c_str());
}

void SetCallLogDuration(HWND window, int channel, const char* path) {
  SetCallLogDurationAt(window, channel, GetListViewRowCount(GetChannelCallLogList(window, channel)) - 1, path);
}

void SetCallLogDurationAt(HWND window, int channel, int row, const char* path) {
  HWND list = GetChannelCallLogList(window, channel);
  if (row < 0 || row >= GetListViewRowCount(list)) return;
  int32_t rate = 0, bytesPerSample = 0, channels = 0;
  int64_t dataBytes = 0;
  char text[64] = "";
  if (path && ReadWavFormatInfo(path, &rate, &bytesPerSample, &channels, &dataBytes)) {
    const double frameBytes = static_cast<double>(bytesPerSample) * channels * rate;
    if (frameBytes > 0 && dataBytes >= 0) {
      std::snprintf(text, sizeof text, "%.1f", static_cast<double>(dataBytes) / frameBytes);
      ApplyDecimalSeparator(text);
    }
  }
  const int column = FindDataColumn(list, "duration");
  if (column > 0) SetListCellText(list, row, column, text);
}

int AddCallLogClassColumn(HWND list, const char* className, const char* callLogPath) {
  if (!list || !className) return -1;
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>(className);
  column.cx = 40;
  const int index = static_cast<int>(
      SendMessageA(list, LVM_INSERTCOLUMNA, GetListColumnCount(list), reinterpret_cast<LPARAM>(&column)));
  if (index < 0) return -1;
  AutoSizeListViewColumns(list);
  if (callLogPath && callLogPath[0]) RewriteCallLogHead(list, callLogPath);
  return index;
}
