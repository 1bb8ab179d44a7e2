/*
 * Adapts the dialog's trigger controls to the state of its check boxes and to gEditConfig. The
 * functions gather box states, typed numbers and channel facts, and leave the decisions and text
 * formatting to rule functions declared elsewhere. A ControlStates value carries a decision from
 * the rule to ShowControls, so no state is kept here between calls.
 */
#include "ui/trigger_controls.h"

#include <cstdlib>

#include "engine/monitoring_state.h"
#include "resources/configuration_ids.h"
#include "settings/configuration.h"
#include "settings/control_states_windows.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "settings/trigger_control_rules.h"
#include "ui/configuration_devices.h"

namespace {

bool Checked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

// The field's whole number as typed; the record's value while it holds none.
int FieldNumber(HWND dialog, int control, int fallback) {
  // Parsing stops at the first character that is not a digit, so "12abc" gives 12, while an empty
  // field or "abc" leaves end at text and gives the fallback.
  char text[32] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);  // base 10: "010" is ten, not octal
  return end == text ? fallback : static_cast<int>(value);
}

bool ValidChannel(int channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

}  // namespace

void ShowTriggerSourceControls(HWND dialog, int source) {
  const TriggerBoxes boxes = {Checked(dialog, IDC_CF_WHISTLE), Checked(dialog, IDC_CF_WT_SLOPE),
                              Checked(dialog, IDC_CF_RANGE), Checked(dialog, IDC_CF_ENTROPY)};
  ControlStates shown;
  DecideTriggerSourceControls(source, boxes, &shown);
  ShowControls(dialog, shown);
}

void ShowPerFileTriggerControls(HWND dialog, int channel) {
  if (gMonitoring || !ValidChannel(channel)) return;
  // Without a multichannel file the channel counts as having its own files, and
  // BuildDeviceChannelLists is not called; otherwise its non-zero result decides.
  const bool ownFiles = !gMultichannelFile || BuildDeviceChannelLists(channel) != 0;
  ControlStates shown;
  DecidePerFileTriggerControls(ownFiles, Checked(dialog, IDC_CF_RANGE), &shown);
  ShowControls(dialog, shown);
}

void EnableTriggerCriteriaControls(HWND dialog, int channel) {
  EnableControls(dialog, kTriggerCriteriaControls, kTriggerCriteriaControlCount,
                 AreTriggerCriteriaEnabled(gEditConfig, channel));
}

void UpdateWhistleTrackingTexts(HWND dialog, int channel) {
  if (!ValidChannel(channel)) return;
  // Reads the typed value rather than the stored one, so the readout can follow an edit not yet in
  // gEditConfig.
  const int maxChange = FieldNumber(dialog, IDC_CF_WT_MAX_CHANGE, gEditConfig.WtMaxChange[channel]);
  char text[64];
  if (Checked(dialog, IDC_CF_WT_SLOPE)) {
    const int minChange =
        FieldNumber(dialog, IDC_CF_WT_MIN_CHANGE, gEditConfig.WtMinChange[channel]);
    FormatWhistleSlopeText(gEditConfig, channel, maxChange, minChange, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_CF_WT_SLOPE_TEXT, text);
  } else {
    FormatWhistlePixelsText(gEditConfig, channel, maxChange, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_CF_WT_PIXELS, text);
  }
}
