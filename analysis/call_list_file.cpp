// Appends the last row of a channel's call list (or call log) to its call list file
// (or call log file), creating the file with its start when it is new.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "analysis/call_file_lists.h"
#include "analysis/call_list_file_format.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "analysis/call_lists.h"
#include "common/list_views.h"
#include "common/xml_text.h"
#include "common/xml_text_windows.h"
#include "engine/call_file_names.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

// XML files take their texts from the code page the program runs under.
[[maybe_unused]] const bool gXmlTextFromCodePage = (InstallCodePageXmlText(), true);

bool Has(uint32_t bits) { return (static_cast<uint32_t>(gCallSettings.Flags) & bits) != 0; }

int HeaderBufferSize(HWND list) {
  const int columns = GetListColumnCount(list);
  int size = (columns + 1) * (LIST_CELL_TEXT_SIZE + 16) + 64;
  // "<TD>t9999</TD>" per trace title; no call has more points than a trace holds, so a
  // header asked for more titles is cut there.
  if (Has(CallFlags::TRACE) && gCallSettings.TraceMaxEntries > 0)
    size += std::min<int>(gCallSettings.TraceMaxEntries, CALL_TRACE_MAX_STEPS) * 24;
  return size;
}

// The start of a new file: the header of the list, padded with blanks when class columns
// may still be added to the call log.
std::string FormatFileStart(HWND list, int format) {
  const int headerSize = HeaderBufferSize(list);
  std::unique_ptr<char[]> header(new (std::nothrow) char[headerSize]);
  if (!header) return std::string();
  header[0] = 0;
  if (format != CALL_FILE_XML)
    FormatCallListHeader(list, format == CALL_FILE_HTML ? CALL_LIST_HEADER_HTML : CALL_LIST_HEADER_TEXT,
                         header.get(), 0, headerSize);
  const int headerLength = static_cast<int>(std::strlen(header.get()));
  const int pad = GetCallFileHeaderPadding(headerLength);
  const int startSize = headerLength + pad + 512;
  std::unique_ptr<char[]> start(new (std::nothrow) char[startSize]);
  if (!start) return std::string();
  const int length = FormatCallFileStart(format, header.get(), pad, start.get(), startSize);
  return std::string(start.get(), length);
}

}  // namespace

std::vector<const char*> TextPointers(const std::vector<std::string>& texts) {
  std::vector<const char*> pointers;
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  return pointers;
}

void WriteCallFileText(HANDLE file, const std::string& text) {
  DWORD written = 0;
  if (!text.empty()) WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ShowPerFileOrDayPath(int labelId, const char* path) {
  if (gDetectedCallsWindow &&
      (Has(CallFlags::LOG_PER_FILE) || (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::LOG_PER_DAY)))
    SetDlgItemTextA(gDetectedCallsWindow, labelId, path);
}

namespace {

// Row -1: the last row.
int WriteListRow(int channel, int recent, int fromLog, int row) {
  char path[FILE_NAME_PATH_SIZE];
  BuildCallFileName(channel, path, fromLog ? 2 : 0, recent);
  if (!recent && !fromLog) ShowPerFileOrDayPath(CALL_LIST_LABEL_ID, path);

  // No list, no record: the file is not even started.
  HWND list = fromLog ? GetChannelCallLogList(gDetectedCallsWindow, channel)
                      : GetChannelCallList(gDetectedCallsWindow, channel);
  const int rows = GetListViewRowCount(list);
  if (!list || rows <= 0 || row >= rows) return 0;

  try {
    const std::vector<std::string> cells = ReadListRowCells(list, row < 0 ? rows - 1 : row);
    const std::vector<std::string> titles = ReadListColumnTitles(list);
    const int traceChannel = !fromLog && Has(CallFlags::TRACE) ? channel : -1;
    const int format = gCallSettings.FileFormat;
    const std::string record = FormatCallFileRecord(format, TextPointers(cells).data(), TextPointers(titles).data(),
                                                    static_cast<int>(cells.size()), traceChannel) +
                               GetCallFileTail(format);
    CallFileHandle file{CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)};
    if (file.Handle != INVALID_HANDLE_VALUE) {
      // The next record goes over the closing tail, which is written again behind it; a
      // file shorter than its tail is appended to.
      const LONG tail = static_cast<LONG>(std::strlen(GetCallFileTail(format)));
      LARGE_INTEGER size{};
      if (GetFileSizeEx(file.Handle, &size) && size.QuadPart >= tail)
        SetFilePointer(file.Handle, -tail, nullptr, FILE_END);
      else
        SetFilePointer(file.Handle, 0, nullptr, FILE_END);
      WriteCallFileText(file.Handle, record);
    } else {
      file.Handle =
          CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file.Handle == INVALID_HANDLE_VALUE) return 0;
      // The first record goes out with the start in one write.
      WriteCallFileText(file.Handle, FormatFileStart(list, format) + record);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

}  // namespace

int WriteCallListFile(int channel, int recent, int fromLog) { return WriteListRow(channel, recent, fromLog, -1); }

int WriteCallLogRow(int channel, int row) { return row < 0 ? 0 : WriteListRow(channel, 0, 1, row); }
