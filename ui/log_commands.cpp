// LOG commands of the Monitoring menu: the comment, the twelve text modules, the LOG date
// format, and the "&LOG-Files" items that open a channel's LOG file.
#include "common/time_controls.h"
#include "engine/channel_state.h"
#include "engine/log_file.h"
#include "engine/log_file_windows.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "ui/commands.h"
#include "ui/monitor_display.h"
#include "ui/startup.h"
#include "ui/text_modules.h"

namespace {

constexpr int COMMENT_COMMAND = 131;
constexpr int FIRST_TEXT_MODULE_COMMAND = 1621;
constexpr int LAST_TEXT_MODULE_COMMAND = 1632;
constexpr int LAST_LOG_FILE_COMMAND = 1648;

struct DateFormatCommand {
  int Id;
  DateFormat Format;
};
constexpr DateFormatCommand DATE_FORMAT_COMMANDS[] = {
    {231, DATE_MM_DD_YY},   {271, DATE_MM_DD_YYYY}, {232, DATE_YYYYMMDD},
    {259, DATE_YYYY_MM_DD}, {233, DATE_DD_MM_YY},   {270, DATE_DD_MM_YYYY},
};

// The stamp of the comment lines and the label positions are taken when the command comes,
// not when the dialog closes.
void TakeCommentStamp(char* prefix) {
  FormatLogStamp(prefix);
  for (int c = 0; c < CHANNEL_COUNT; ++c) gCommentLabelPos[c] = gChannelStates[c].SamplesWritten;
}

// textModule 0 for the menu item, n + 1 for text module n; true when the user accepted.
bool AskForComment(HWND window, int textModule) {
  gCommentConfirmed = 0;
  const INT_PTR result = DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_LOG_COMMENT), window,
                                         LogCommentDlgProc, textModule);
  return result == IDOK && gCommentConfirmed;
}

void WriteComment(const char* prefix) {
  WriteCommentToLogs(prefix);
  if (gSaveCommentLabel) AddCommentLabels();
}

void CommentCommand(HWND window) {
  char prefix[LOG_LINE_SIZE];
  TakeCommentStamp(prefix);
  if (AskForComment(window, 0)) WriteComment(prefix);
}

void TextModuleCommand(HWND window, int module) {
  char prefix[LOG_LINE_SIZE];
  TakeCommentStamp(prefix);
  GetTextModule(window, gCommentText, module);
  // Ctrl brings back the dialog that [Comment] hide skips.
  const bool ctrlDown = GetKeyState(VK_CONTROL) < 0;
  if ((!gHideComment || ctrlDown) && !AskForComment(window, module + 1)) return;
  WriteComment(prefix);
}

}  // namespace

bool HandleLogCommand(int id, HWND window) {
  if (id == COMMENT_COMMAND) {
    CommentCommand(window);
    return true;
  }
  if (id >= FIRST_TEXT_MODULE_COMMAND && id <= LAST_TEXT_MODULE_COMMAND) {
    TextModuleCommand(window, id - FIRST_TEXT_MODULE_COMMAND);
    return true;
  }
  if (id >= static_cast<int>(LOG_MENU_FIRST_ID) && id <= LAST_LOG_FILE_COMMAND) {
    // The range holds 16 ids for 8 channels; the rest name no LOG file.
    const int channel = id - static_cast<int>(LOG_MENU_FIRST_ID);
    if (channel < CHANNEL_COUNT) OpenChannelLogFile(channel);
    return true;
  }
  for (const DateFormatCommand& command : DATE_FORMAT_COMMANDS) {
    if (command.Id != id) continue;
    gDateFormat = command.Format;
    CheckDateFormatMenuItem(window, gDateFormat);
    return true;
  }
  return false;
}
