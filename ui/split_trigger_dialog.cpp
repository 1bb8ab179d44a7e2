/*
 * Shows the maximum file size in minutes and the split trigger source, and writes both straight to
 * gMaxFileSize and gSplitTrigger on OK. There is no working copy: Cancel leaves the globals alone
 * because nothing is stored before IDOK. The combo box position is itself the source number, so
 * the list has to start at source 0 and have no gaps.
 */
#include "ui/split_trigger_dialog.h"

#include <cstdio>

#include "common/help_pages.h"
#include "common/number_text.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "settings/trigger_source_list.h"
#include "engine/digital_io.h"
#include "ui/joystick.h"

namespace {

// Limits typing only; a longer stored value is still shown in full.
constexpr int MINUTES_TEXT_LIMIT = 4;

// Sources past .wav file playback are the joystick's, listed only when one was captured.
int LastListedSource() {
  return gJoystickPresent ? TRIGGER_JOYSTICK_EAST : TRIGGER_WAV_PLAYBACK;
}

void FillSplitTriggerDialog(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_SPLIT_MAX_MINUTES);
  SendMessageA(edit, EM_LIMITTEXT, MINUTES_TEXT_LIMIT, 0);
  char text[64];
  // Ten minutes prints as "10.000000" before the trailing zeros go.
  std::snprintf(text, sizeof text, "%f", gMaxFileSize.minutes);
  TrimTrailingZeros(text);
  SetWindowTextA(edit, text);

  HWND combo = GetDlgItem(dialog, IDC_SPLIT_TRIGGER_SOURCE);
  FillTriggerSourceList(combo, LastListedSource());
  // A stored source that has no entry (or a joystick source without a joystick) shows as off.
  int source = gSplitTrigger;
  if (source < 0 || source > LastListedSource()) source = 0;
  SendMessageA(combo, CB_SETCURSEL, source, 0);
}

void StoreSplitTriggerDialog(HWND dialog) {
  char text[64] = "";
  GetDlgItemTextA(dialog, IDC_SPLIT_MAX_MINUTES, text, sizeof text);
  CommasToPoints(text);
  float minutes;
  // Text without a leading number keeps the former minutes; "2,5" is read as 2.5.
  if (std::sscanf(text, "%f", &minutes) == 1) gMaxFileSize.minutes = minutes;
  LRESULT selected = SendDlgItemMessageA(dialog, IDC_SPLIT_TRIGGER_SOURCE, CB_GETCURSEL, 0, 0);
  // No selection is stored as 0, the same source that the fill step falls back to.
  gSplitTrigger = selected == CB_ERR ? 0 : static_cast<int32_t>(selected);
}

INT_PTR HandleSplitTriggerCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      StoreSplitTriggerDialog(dialog);
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "wav_file_split_trigger_settings");
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK SplitTriggerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillSplitTriggerDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      return HandleSplitTriggerCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}
