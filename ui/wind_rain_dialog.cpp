// Dialog 170 "Reject Wind/Rain Noise ": the channel's wind and rain rejection values.
#include <cstdio>

#include "analysis/call_services.h"
#include "common/help_pages.h"
#include "resources/configuration_ids.h"
#include "settings/configuration.h"
#include "settings/wind_rain_texts.h"
#include "ui/trigger_controls.h"

namespace {

constexpr int FIELD_READ_SIZE = 128;  // at most 127 characters are read
constexpr int HELP_BUTTON = 9;

// A channel number at or past CHANNEL_COUNT falls back to 0. Showing, reading and resetting all go
// through here, so they work on the same channel.
int DialogChannel() { return gDialogChannel < CHANNEL_COUNT ? gDialogChannel : 0; }

void ShowValue(HWND dialog, int control, double value) {
  char text[64];
  FormatWindRainValue(value, text, sizeof text);
  SetDlgItemTextA(dialog, control, text);
}

// The level never starts above the trigger level; that stays even after Cancel.
void ShowWindRainValues(HWND dialog) {
  Configuration& r = gEditConfig;
  const int c = DialogChannel();
  CheckDlgButton(dialog, IDC_WR_ENABLE, r.RejectWind[c] ? BST_CHECKED : BST_UNCHECKED);
  // The cap is written into gEditConfig before the field is filled: with a stored level of 8 and a
  // trigger level of 5, both the setting and the field become 5.
  if (r.RwLevel[c] > r.TriggerLevel[c]) r.RwLevel[c] = r.TriggerLevel[c];
  ShowValue(dialog, IDC_WR_LEVEL, r.RwLevel[c]);
  // Entropy and duty cycle are stored as fractions but edited as percentages, so 0.25 appears as
  // 25. ReadWindRainValues must undo this with the matching factor of 0.01.
  ShowValue(dialog, IDC_WR_ENTROPY, r.RwEntropy[c] * 100.0);
  ShowValue(dialog, IDC_WR_DUTY_CYCLE, r.RwDutyCycle[c] * 100.0);
  ShowValue(dialog, IDC_WR_TIME_CONSTANT, r.RwTimeConstant[c]);
  ShowValue(dialog, IDC_WR_HOLD_TIME, r.RwHoldTime[c]);
}

// A text without a number keeps the stored value.
void ReadValue(HWND dialog, int control, float* value, double scale) {
  // Starts empty so that the parser still gets a terminated string if the control's text can't be
  // fetched.
  char text[FIELD_READ_SIZE] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  float typed;
  if (ParseWindRainValue(text, &typed)) *value = static_cast<float>(typed * scale);
}

// Each field is taken on its own: one that fails to parse keeps its old value while the others are
// still stored, and OK closes the dialog either way.
void ReadWindRainValues(HWND dialog) {
  Configuration& r = gEditConfig;
  const int c = DialogChannel();
  r.RejectWind[c] = IsDlgButtonChecked(dialog, IDC_WR_ENABLE) == BST_CHECKED ? 1 : 0;
  ReadValue(dialog, IDC_WR_LEVEL, &r.RwLevel[c], 1.0);
  ReadValue(dialog, IDC_WR_ENTROPY, &r.RwEntropy[c], 0.01);
  ReadValue(dialog, IDC_WR_DUTY_CYCLE, &r.RwDutyCycle[c], 0.01);
  ReadValue(dialog, IDC_WR_TIME_CONSTANT, &r.RwTimeConstant[c], 1.0);
  ReadValue(dialog, IDC_WR_HOLD_TIME, &r.RwHoldTime[c], 1.0);
}

INT_PTR HandleWindRainCommand(HWND dialog, int control) {
  switch (control) {
    case IDOK:
      ReadWindRainValues(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    // Cancel only skips reading the fields; it restores nothing already written to gEditConfig.
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_WR_DEFAULT:
      // The defaults go straight into gEditConfig, not just into the fields, so a later Cancel
      // leaves them in place.
      SetWindRainRejectionDefaults(&gEditConfig, DialogChannel());
      ShowWindRainValues(dialog);
      return TRUE;
    case HELP_BUTTON:
      OpenHelpTopic(dialog, "reject_windrain_noise");
      return TRUE;
  }
  // FALSE leaves other control notifications to the dialog manager's default handling.
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK WindRainRejectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowWindRainValues(dialog);
      return TRUE;
    case WM_COMMAND:
      return HandleWindRainCommand(dialog, LOWORD(wParam));
  }
  return FALSE;
}
