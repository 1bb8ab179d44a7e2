/*
 * Reads a list view cell by cell into one string and hands it to a new file or the clipboard.
 * Building the text is kept apart from delivering it, so both targets get the same bytes. The two
 * delivery helpers only report success or failure; ExportListViewText turns a failure into the
 * warning.
 */
#include "engine/list_export.h"

#include <commctrl.h>

#include <cstring>

#include "common/list_export_text.h"
#include "common/list_views.h"
#include "common/number_text.h"
#include "engine/block_road_state.h"
#include "engine/platform_hooks.h"
#include "settings/program_title.h"

namespace {

constexpr int EXPORT_CELL_SIZE = 2048;  // 2047 characters and the NUL
constexpr char CLIPBOARD_FAILED_TEXT[] = "An error occured while copying the data into the clipboard!";
constexpr char CLIPBOARD_FAILED_CAPTION[] = "Quibra Pro Failure";

// No modal loop while a block is on its road: the box waits until the block is done.
void ShowExportWarning(HWND owner, const char* text, const char* caption) {
  const UINT type = MB_OK | MB_ICONWARNING;
  if (IsAnyBlockRoadActive()) QueueMessageBox(text, caption, type);
  else MessageBoxA(owner, text, caption, type);
}

void AppendHeaderLine(HWND list, int columns, char separator, std::string* text) {
  char title[EXPORT_CELL_SIZE];
  for (int column = 0; column < columns; ++column) {
    GetListColumnTitle(list, column, title, sizeof title);
    AppendListExportCell(text, title, separator);
  }
  EndListExportLine(text);
}

int WriteNewFile(const char* path, const std::string& text) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as a failure too, even when WriteFile itself reports success.
  return ok && written == text.size();
}

// SetClipboardData needs a movable global block, and CF_TEXT ends at a NUL, hence the extra byte.
// Until the clipboard has taken the block it belongs to this function, so each failing exit after
// the allocation frees it.
int CopyToClipboard(HWND owner, const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) return 0;
  void* bytes = GlobalLock(block);
  if (!bytes) {
    GlobalFree(block);
    return 0;
  }
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return 0;
  }
  // The clipboard owns the block once it took it.
  const bool taken = EmptyClipboard() && SetClipboardData(CF_TEXT, block);
  // Freed only when not taken: after a successful SetClipboardData the block belongs to the system
  // and freeing it would damage the clipboard's data.
  if (!taken) GlobalFree(block);
  return CloseClipboard() && taken;
}

}  // namespace

std::string BuildListViewText(HWND list, int withHeaders, char decimalSeparator) {
  std::string text;
  const int columns = GetListColumnCount(list);
  if (withHeaders && columns > 0) AppendHeaderLine(list, columns, decimalSeparator, &text);
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  char cell[EXPORT_CELL_SIZE];
  // Without columns the rows are skipped, as they would otherwise add nothing but empty lines.
  for (int row = 0; row < rows && columns > 0; ++row) {
    for (int column = 0; column < columns; ++column) {
      GetListCellText(list, row, column, cell, sizeof cell);
      AppendListExportCell(&text, cell, decimalSeparator);
    }
    EndListExportLine(&text);
  }
  return text;
}

int ExportListViewText(HWND owner, HWND list, int withHeaders, int toFile, const char* path) {
  // A missing path ends the export before the list is read, and without a warning.
  if (toFile && (!path || !*path)) return 0;
  const std::string text = BuildListViewText(list, withHeaders, gDecimalSeparator);
  if (toFile) {
    if (WriteNewFile(path, text)) return 1;
    std::string message = std::string("The file ") + path + " cannot be created!";
    ShowExportWarning(owner, message.c_str(), gProgramTitle);
    return 0;
  }
  if (CopyToClipboard(owner, text)) return 1;
  ShowExportWarning(owner, CLIPBOARD_FAILED_TEXT, CLIPBOARD_FAILED_CAPTION);
  return 0;
}
