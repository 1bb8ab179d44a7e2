// Appends the last row of a channel's call list (or call log) to its call list file
// (or call log file), creating the file with its start when it is new.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <new>

#include "analysis/call_list_file_format.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "common/list_views.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

constexpr int TITLE_SIZE = 256;
constexpr int HEADER_TRACE_TITLE_SIZE = 8;  // "\t" + "t9999" per trace title, rounded up
constexpr int HEADER_PAD_FACTOR = 10;       // room for class columns added later

bool Has(uint32_t bits) { return (static_cast<uint32_t>(gCallSettings.Flags) & bits) != 0; }

void WriteText(HANDLE file, const char* text, int length) {
  DWORD written = 0;
  if (length > 0) WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
}

int HeaderBufferSize(HWND list) {
  const int columns = GetListColumnCount(list);
  int size = (columns + 1) * (TITLE_SIZE + 16) + 64;
  if (Has(CallFlags::TRACE) && gCallSettings.TraceMaxEntries > 0)
    size += gCallSettings.TraceMaxEntries * (HEADER_TRACE_TITLE_SIZE + 8);
  return size;
}

// The start of a new file: the header of the list, padded with blanks when class columns
// may still be added to the call log.
void WriteFileStart(HANDLE file, HWND list, int format) {
  const int headerSize = HeaderBufferSize(list);
  std::unique_ptr<char[]> header(new (std::nothrow) char[headerSize]);
  if (!header) return;
  header[0] = 0;
  if (format != CALL_FILE_XML)
    FormatCallListHeader(list, format == CALL_FILE_HTML ? CALL_LIST_HEADER_HTML : CALL_LIST_HEADER_TEXT,
                         header.get(), 0, headerSize);
  const bool padded = Has(CallFlags::MULTIPLE_CLASSES) &&
                      (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::COMPOSITE_CLASSES);
  const int headerLength = static_cast<int>(std::strlen(header.get()));
  const int pad = padded ? HEADER_PAD_FACTOR * headerLength : 0;
  const int startSize = headerLength + pad + 512;
  std::unique_ptr<char[]> start(new (std::nothrow) char[startSize]);
  if (!start) return;
  const int length = FormatCallFileStart(format, header.get(), pad, start.get(), startSize);
  WriteText(file, start.get(), length);
}

// The cells and column titles of the list's last row.
struct LastRow {
  int Count = 0;
  std::unique_ptr<char[]> Cells;
  std::unique_ptr<char[]> Titles;
  std::unique_ptr<const char*[]> CellPointers;
  std::unique_ptr<const char*[]> TitlePointers;
};

bool ReadLastRow(HWND list, LastRow* row) {
  const int rows = GetListViewRowCount(list);
  const int columns = rows > 0 ? GetListColumnCount(list) : 0;
  row->Count = columns;
  const int slots = columns > 0 ? columns : 1;
  row->Cells.reset(new (std::nothrow) char[static_cast<size_t>(slots) * LIST_CELL_TEXT_SIZE]);
  row->Titles.reset(new (std::nothrow) char[static_cast<size_t>(slots) * TITLE_SIZE]);
  row->CellPointers.reset(new (std::nothrow) const char*[slots]);
  row->TitlePointers.reset(new (std::nothrow) const char*[slots]);
  if (!row->Cells || !row->Titles || !row->CellPointers || !row->TitlePointers) return false;
  for (int column = 0; column < columns; ++column) {
    char* cell = row->Cells.get() + static_cast<size_t>(column) * LIST_CELL_TEXT_SIZE;
    char* title = row->Titles.get() + static_cast<size_t>(column) * TITLE_SIZE;
    GetListCellText(list, rows - 1, column, cell, LIST_CELL_TEXT_SIZE);
    LVCOLUMNA header{};
    header.mask = LVCF_TEXT;
    title[0] = 0;
    header.pszText = title;
    header.cchTextMax = TITLE_SIZE;
    SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&header));
    title[TITLE_SIZE - 1] = 0;
    row->CellPointers[column] = cell;
    row->TitlePointers[column] = title;
  }
  return true;
}

}  // namespace

int WriteCallListFile(int channel, int recent, int fromLog) {
  char path[FILE_NAME_PATH_SIZE];
  BuildCallFileName(channel, path, fromLog ? 2 : 0, recent);
  if (!recent && !fromLog && gDetectedCallsWindow &&
      (Has(CallFlags::LOG_PER_FILE) || (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::LOG_PER_DAY)))
    SetDlgItemTextA(gDetectedCallsWindow, CALL_LIST_LABEL_ID, path);

  HWND list = fromLog ? GetChannelCallLogList(gDetectedCallsWindow, channel)
                      : GetChannelCallList(gDetectedCallsWindow, channel);
  const int format = gCallSettings.FileFormat;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // The next record goes over the closing tail, which is written again behind it.
    const LONG tail = static_cast<LONG>(std::strlen(GetCallFileTail(format)));
    if (SetFilePointer(file, -tail, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
      SetFilePointer(file, 0, nullptr, FILE_END);
  } else {
    file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    WriteFileStart(file, list, format);
  }

  LastRow row;
  std::unique_ptr<char[]> record(new (std::nothrow) char[CALL_FILE_RECORD_SIZE]);
  if (record && ReadLastRow(list, &row)) {
    const int traceChannel = !fromLog && Has(CallFlags::TRACE) ? channel : -1;
    const int length = FormatCallFileRecord(format, row.CellPointers.get(), row.TitlePointers.get(), row.Count,
                                            traceChannel, record.get(), CALL_FILE_RECORD_SIZE);
    WriteText(file, record.get(), length);
  }
  const char* tail = GetCallFileTail(format);
  WriteText(file, tail, static_cast<int>(std::strlen(tail)));
  CloseHandle(file);
  return 1;
}
