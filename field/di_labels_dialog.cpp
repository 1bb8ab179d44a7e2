// "Create labels from digital input events" (169): edits gDiLabels and the DI line text.
#include <cstdio>

#include "common/help_pages.h"
#include "common/text.h"
#include "field/field_windows.h"
#include "resources/di_labels_ids.h"
#include "settings/settings_blocks.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

namespace {

constexpr UINT FIRST_LINE_TEXT = 53;  // "DIO bit 0" .. "DIO bit 7"
// The string ids run without a gap, so the eight rows come from ids 53 to 60.
constexpr int LINE_COUNT = 8;
// The order is the meaning of gDiLabels.eventtype: the list index is stored as it is, so 2 stands
// for the low state. Reordering the texts would change what saved settings mean.
const char* const EVENT_NAMES[] = {
    "rising slope (low-high transition)", "falling slope (high-low transition)",
    "low state (active low)", "high state (active high)"};

void AddEntry(HWND dialog, int control, const char* text) {
  SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
int Selection(HWND dialog, int control) {
  return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}

// Runs at the start and again after the defaults button, so both lists are emptied before they are
// filled; otherwise the entries would double.
void FillDiLabelsDialog(HWND dialog) {
  CheckDlgButton(dialog, IDC_DIL_ENABLE, gDiLabels.enable ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageA(dialog, IDC_DIL_LINE, CB_RESETCONTENT, 0, 0);
  for (int line = 0; line < LINE_COUNT; ++line) {
    char text[64] = "";
    LoadStringA(gInstance, FIRST_LINE_TEXT + line, text, sizeof text);
    AddEntry(dialog, IDC_DIL_LINE, text);
  }
  // This ninth row has index 8, so gDiLabels.di is 0 to 7 for a single line and 8 for all of them.
  AddEntry(dialog, IDC_DIL_LINE, "DIO bits 0...7");
  // An index the list doesn't have leaves it without a selection, the case StoreDiLabelsDialog
  // allows for.
  SendDlgItemMessageA(dialog, IDC_DIL_LINE, CB_SETCURSEL, static_cast<WPARAM>(gDiLabels.di), 0);
  SendDlgItemMessageA(dialog, IDC_DIL_EVENT, CB_RESETCONTENT, 0, 0);
  for (const char* name : EVENT_NAMES) AddEntry(dialog, IDC_DIL_EVENT, name);
  SendDlgItemMessageA(dialog, IDC_DIL_EVENT, CB_SETCURSEL,
                      static_cast<WPARAM>(gDiLabels.eventtype), 0);
  SetDlgItemTextA(dialog, IDC_DIL_DI_LINES, gNiDaqmxSettings.DiLines);
}

void StoreDiLabelsDialog(HWND dialog) {
  gDiLabels.enable = IsDlgButtonChecked(dialog, IDC_DIL_ENABLE) == BST_CHECKED ? 1 : 0;
  // A list without a selection (a stored value it has no entry for) keeps the value.
  const int line = Selection(dialog, IDC_DIL_LINE);
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
  if (line >= 0) gDiLabels.di = line;
  const int event = Selection(dialog, IDC_DIL_EVENT);
  if (event >= 0) gDiLabels.eventtype = event;
  // The text is trimmed in a buffer of its own, and the bounded copy then cuts it to the size of
  // the settings field.
  char lines[256] = "";
  GetDlgItemTextA(dialog, IDC_DIL_DI_LINES, lines, sizeof lines);
  TrimBlanks(lines);
  std::snprintf(gNiDaqmxSettings.DiLines, sizeof gNiDaqmxSettings.DiLines, "%s", lines);
}

}  // namespace

INT_PTR CALLBACK DiLabelsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillDiLabelsDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          StoreDiLabelsDialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_DIL_DEFAULT:
          SetDiLabelDefaults();
          FillDiLabelsDialog(dialog);
          return TRUE;
        case IDHELP:
          OpenHelpTopic(dialog, "create_labels_from_digital_input_events");
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
