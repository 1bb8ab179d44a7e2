// Rewrites a channel's call statistics file (or its "_RECENT" twin) from the channel's
// call statistics list.
#include <windows.h>

#include <new>

#include "analysis/call_file_lists.h"
#include "analysis/call_list_file_format.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "common/list_views.h"
#include "common/paths.h"
#include "engine/call_file_names.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"

namespace {

// The texts of the columns in the mask, in column order.
std::vector<std::string> Masked(const std::vector<std::string>& texts, unsigned mask) {
  std::vector<std::string> kept;
  for (size_t column = 0; column < texts.size() && column < 8; ++column)
    if (mask >> column & 1) kept.push_back(texts[column]);
  return kept;
}

}  // namespace

int WriteCallStatisticsFile(int channel, int recent) {
  char path[FILE_NAME_PATH_SIZE];
  BuildCallFileName(channel, path, 1, recent);
  if (!recent) ShowPerFileOrDayPath(CALL_STATISTICS_LABEL_ID, path);

  // Without its list the file keeps the counts it holds.
  HWND list = GetChannelCallStatisticsList(gDetectedCallsWindow, channel);
  if (!list) return 0;
  try {
    const int format = gCallSettings.FileFormat;
    const unsigned mask = GetCallStatisticsColumnMask(recent);
    const std::vector<std::string> titles = Masked(ReadListColumnTitles(list), mask);
    const std::vector<const char*> titlePointers = TextPointers(titles);
    // The folder of the recordings, as the statistics file lies in it, with its '\'.
    std::string folder(path, GetFileNameOffset(path));
    const bool fullPath = (static_cast<uint32_t>(gCallSettings.Flags2) & CallFlags2::FULL_PATH) != 0;
    std::string text = FormatCallStatisticsStart(format, fullPath ? folder.c_str() : nullptr, titlePointers.data(),
                                                 static_cast<int>(titles.size()));
    const int rows = GetListViewRowCount(list);
    for (int row = 0; row < rows; ++row) {
      const std::vector<std::string> cells = Masked(ReadListRowCells(list, row), mask);
      text += FormatCallFileRecord(format, TextPointers(cells).data(), titlePointers.data(),
                                   static_cast<int>(cells.size()), -1);
    }
    text += GetCallStatisticsTail(format);
    CallFileHandle file{
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.Handle == INVALID_HANDLE_VALUE) return 0;
    WriteCallFileText(file.Handle, text);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void WriteChangedCallStatistics(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT || !gCallMeasurements[channel].StatisticsChanged) return;
  WriteCallStatisticsFile(channel, 0);
  if (gLogResetEnabled) WriteCallStatisticsFile(channel, 1);
  gCallMeasurements[channel].StatisticsChanged = 0;
}
