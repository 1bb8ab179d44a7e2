/*
 * Opens a channel's LOG file in the shell, retires the "_RECENT" files at the daily reset, and
 * runs the comment dialog. The dialog writes nothing to a LOG itself: it exchanges its values with
 * the caller through the gComment globals. Initialisation clears gCommentConfirmed and fills the
 * controls, and OK copies them back and sets the flag. The caller therefore reads the flag after
 * the dialog has ended.
 */
#include "engine/log_file_windows.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "common/help_pages.h"
#include "common/window_placement.h"
#include "resources/resource.h"
#include "engine/log_file.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/ini_file.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"
#include "engine/digital_io.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/status_window_handle.h"
#include "engine/platform_hooks.h"
#include "settings/config_paths.h"

namespace {
constexpr uint32_t CALL_MEASUREMENT_ON = 0x200000;
constexpr uint32_t CALL_LOG_ON = 0x1;
constexpr uint32_t CALL_GROUPS = 0x2;
}  // namespace

void OpenChannelLogFile(int channel) {
  char path[LOG_PATH_SIZE];
  BuildLogFilePath(channel, path, 0);
  ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

// Inactive channels are skipped, so their "_RECENT" files stay as they are.
void ResetRecentLogFiles() {
  if (gStatusWindow) gPlatformHooks.ResetStatusSince();
  const uint32_t flags = static_cast<uint32_t>(gCallSettingsFlags);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!gConfig.Active[c]) continue;
    // Must come before WriteLogCreatedLine below; otherwise the first line of the new copy would
    // be renamed or deleted along with the old one.
    WriteLogLine(c, nullptr, 1);
    if (flags & CALL_MEASUREMENT_ON) {
      char path[FILE_NAME_PATH_SIZE];
      BuildCallFileName(c, path, 0, 1);
      RetireRecentFile(path);
      if (flags & CALL_LOG_ON) {
        BuildCallFileName(c, path, 1, 1);
        RetireRecentFile(path);
      }
      // The columns to clear depend on the grouping flag: 4 and 5 with groups, 2 without.
      if (flags & CALL_GROUPS) {
        gPlatformHooks.ClearCallStatisticsColumn(c, 4);
        gPlatformHooks.ClearCallStatisticsColumn(c, 5);
      } else {
        gPlatformHooks.ClearCallStatisticsColumn(c, 2);
      }
    }
    WriteLogCreatedLine(c);
  }
}

namespace {

constexpr char POSITION_SECTION[] = "Configuration";

void PlaceCommentDialog(HWND dialog) {
  char text[32];
  // A missing or empty y1comment means no position is stored, and the dialog stays where Windows
  // put it. The buffer is reused for x, so y must be converted first.
  if (GetPrivateProfileStringA(POSITION_SECTION, "y1comment", "", text, sizeof text, gConfigPath) == 0) return;
  int y = std::atoi(text);
  GetPrivateProfileStringA(POSITION_SECTION, "x1comment", "0", text, sizeof text, gConfigPath);
  int x = std::atoi(text);
  ClampWindowPosition(&x, &y);
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Reached only through OK; Cancel and saving a text module keep the stored position.
void SaveCommentDialogPosition(HWND dialog) {
  RECT frame;
  if (!GetWindowRect(dialog, &frame)) return;
  char text[32];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(frame.left));
  WriteIniFileValue(gConfigPath, POSITION_SECTION, "x1comment", text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(frame.top));
  WriteIniFileValue(gConfigPath, POSITION_SECTION, "y1comment", text);
}

void FillCommentDialog(HWND dialog, int textModule) {
  gCommentConfirmed = 0;
  gTextModuleNumber = textModule;
  // Only the menu item starts with an empty text. For a text module, gCommentText must already
  // hold the text to show when the dialog opens.
  if (textModule == 0 && !gKeepCommentText) gCommentText[0] = '\0';
  SendDlgItemMessageA(dialog, IDC_COMMENT_TEXT, EM_LIMITTEXT, COMMENT_TEXT_SIZE - 1, 0);
  SetDlgItemTextA(dialog, IDC_COMMENT_TEXT, gCommentText);
  HWND combo = GetDlgItem(dialog, IDC_COMMENT_CHANNEL);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("all"));
  // Inactive channels still get a "-" entry, so that the list position equals gCommentChannel: 0
  // is "all", and position 3 is the channel with array index 2.
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gConfig.Active[c] ? gConfig.Name[c] : "-"));
  SendMessageA(combo, CB_SETCURSEL, gCommentChannel >= 0 && gCommentChannel <= CHANNEL_COUNT ? gCommentChannel : 0, 0);
  CheckDlgButton(dialog, IDC_COMMENT_KEEP, gKeepCommentText ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_COMMENT_LABEL, gSaveCommentLabel ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_COMMENT_PLAYBACK, gCommentSettings.playback ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_COMMENT_HIDE, gHideComment ? BST_CHECKED : BST_UNCHECKED);
  if (textModule == 0) ShowWindow(GetDlgItem(dialog, IDC_COMMENT_SAVE_MODULE), SW_HIDE);
  PlaceCommentDialog(dialog);
}

void AcceptComment(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_COMMENT_TEXT, gCommentText, COMMENT_TEXT_SIZE);
  const LRESULT selection = SendDlgItemMessageA(dialog, IDC_COMMENT_CHANNEL, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 without a selection, which becomes 0, every active channel.
  gCommentChannel = selection >= 0 ? static_cast<int32_t>(selection) : 0;
  gKeepCommentText = IsDlgButtonChecked(dialog, IDC_COMMENT_KEEP) == BST_CHECKED;
  gSaveCommentLabel = IsDlgButtonChecked(dialog, IDC_COMMENT_LABEL) == BST_CHECKED;
  gCommentSettings.playback = IsDlgButtonChecked(dialog, IDC_COMMENT_PLAYBACK) == BST_CHECKED;
  gHideComment = IsDlgButtonChecked(dialog, IDC_COMMENT_HIDE) == BST_CHECKED;
  gCommentConfirmed = 1;
  SaveCommentDialogPosition(dialog);
  EndDialog(dialog, IDOK);
}

// Ends with IDOK too, but leaves gCommentConfirmed at 0, so the result alone doesn't tell the
// caller that a comment was accepted.
void SaveCommentAsTextModule(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_COMMENT_TEXT, gCommentText, COMMENT_TEXT_SIZE);
  // Module numbers start at 1 and menu positions at 0: module 12 goes to position 11.
  if (gTextModuleNumber >= 1) gPlatformHooks.SetTextModuleMenuItem(gCommentText, gTextModuleNumber - 1);
  EndDialog(dialog, IDOK);
}

INT_PTR HandleCommentCommand(HWND dialog, WORD id) {
  switch (id) {
    case IDOK:
      AcceptComment(dialog);
      return TRUE;
    // The settings keep their earlier values, though a text cleared at initialisation stays
    // cleared.
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_COMMENT_SAVE_MODULE:
      SaveCommentAsTextModule(dialog);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "log_file_comment");
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK LogCommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillCommentDialog(dialog, static_cast<int>(lParam));
      // TRUE lets Windows set the initial keyboard focus.
      return TRUE;
    case WM_COMMAND:
      return HandleCommentCommand(dialog, LOWORD(wParam));
    default:
      return FALSE;
  }
}
