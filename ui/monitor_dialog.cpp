/*
 * Runs the modal dialog that edits one channel's entry in gMonitorSettings together with the
 * shared gTrackFrequency. WM_INITDIALOG fixes the channel and its device slot in file-level
 * variables and then fills the controls; the helpers reach the entry and the rates through those
 * variables, so they must be set first. While the dialog is open the controls hold the edits, and
 * a new mode, decimation, bandwidth or division merely refreshes the visible fields and the output
 * rate text. OK copies the controls back into the settings, and Cancel ends without writing.
 */
#include "ui/monitor_dialog.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "common/help_pages.h"
#include "resources/monitor_dialog_ids.h"
#include "settings/configuration.h"
#include "settings/monitor_dialog_rules.h"
#include "settings/settings_blocks.h"

namespace {

// The list index is stored as Mode, so the order of the texts is fixed. Frequency division, value
// 5, has no text here and cannot be chosen; it can only come from a stored entry.
const char* const MODES[] = {"acoustic monitoring off", "1:1 monitoring (output=input)",
                             "broad-band HF monitoring", "envelope tracking",
                             "selective heterodyne HF monitoring"};
constexpr int HETERODYNE = 4;
constexpr int FREQUENCY_DIVISION = 5;
const char* const OUTPUT_CHANNELS[] = {"mono", "left", "right"};

// The dialog is modal and opened for one channel at a time.
int gChannel;
// Selects the sample rate, sample format and buffer length in gEditConfig; set together with
// gChannel before any list is filled.
int gSlot;
// Kept from filling the list until OK, because the chosen index is turned back into a delay
// through this same table.
MonitorDelayList gDelays;

LRESULT Send(HWND dialog, int control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, control, message, wParam, lParam);
}
int Selection(HWND dialog, int control) {
  return static_cast<int>(Send(dialog, control, CB_GETCURSEL));
}
void Add(HWND dialog, int control, const char* text) {
  Send(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
void FillList(HWND dialog, int control, const char* const* texts, int count, int selected) {
  Send(dialog, control, CB_RESETCONTENT);
  for (int i = 0; i < count; ++i) Add(dialog, control, texts[i]);
  Send(dialog, control, CB_SETCURSEL, selected);  // -1 selects nothing
}
void Show(HWND dialog, int control, bool shown) {
  ShowWindow(GetDlgItem(dialog, control), shown ? SW_SHOW : SW_HIDE);
}
bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
void Check(HWND dialog, int control, bool checked) {
  CheckDlgButton(dialog, control, checked ? BST_CHECKED : BST_UNCHECKED);
}

// Refers to the live settings, not to a copy, so anything assigned through it before OK would
// survive a Cancel.
MonitorEntry& Entry() { return gMonitorSettings.Channel[gChannel]; }

// The mode the fields stand for: the list's choice, or with none (a stored frequency division,
// or a heterodyne the slot cannot serve) what monitoring start will run.
int ShownMode(HWND dialog) {
  // CB_GETCURSEL gives -1 when nothing is selected. A stored mode 5 then yields 5, while a stored
  // 4 on a slot whose list ends at 3 yields 0, monitoring off.
  const int entry = Selection(dialog, IDC_MN_MODE);
  if (entry >= 0) return entry;
  return Entry().Mode == FREQUENCY_DIVISION ? FREQUENCY_DIVISION : 0;
}

// Falls back to the stored value when nothing is selected, so the rate display and OnOk can both
// use the result without a check of their own.
int ChosenDecimation(HWND dialog) {
  const int entry = Selection(dialog, IDC_MN_DECIMATION);
  if (entry >= 0 && entry < MONITOR_DECIMATION_COUNT) return MONITOR_DECIMATION_VALUES[entry];
  return Entry().Decimation;
}
int ChosenBandwidth(HWND dialog) {
  const int entry = Selection(dialog, IDC_MN_BANDWIDTH);
  if (entry >= 0 && entry < MONITOR_BANDWIDTH_COUNT) return std::atoi(MONITOR_BANDWIDTHS[entry]);
  return Entry().Bandwidth;
}
// Works with the full ratio, while the entry stores half of it: a stored 5 stands for a ratio of
// 10, and OnOk divides by 2 again.
int ChosenDivisionRatio(HWND dialog) {
  const int entry = Selection(dialog, IDC_MN_DIVISION);
  if (entry >= 0 && entry < MONITOR_DIVISION_COUNT) return std::atoi(MONITOR_DIVISIONS[entry]);
  return 2 * Entry().HalfDivisionRatio;
}

// Heterodyne is the last text and is offered only for sample format 1. Otherwise the count is 4,
// and a stored mode of 4 or 5 leaves the list without a choice, which ShownMode resolves and OnOk
// leaves unchanged.
void FillModeList(HWND dialog) {
  const int count = gEditConfig.SampleFormat[gSlot] == 1 ? HETERODYNE + 1 : HETERODYNE;
  const int mode = Entry().Mode;
  FillList(dialog, IDC_MN_MODE, MODES, count, mode < count ? mode : -1);
}

// A device whose query fails still gets an entry, with an empty name, because OnOk stores the list
// index as the device number and a skipped entry would shift those after it.
void FillOutputDevices(HWND dialog) {
  Send(dialog, IDC_MN_DEVICE, CB_RESETCONTENT);
  const UINT count = waveOutGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    WAVEOUTCAPSA caps{};
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = 0;
    char text[128];
    FormatOutputDeviceEntry(text, sizeof text, static_cast<int>(i), caps.szPname,
                            caps.vDriverVersion);
    Add(dialog, IDC_MN_DEVICE, text);
  }
  // A device no longer present is shown as the first; OK stores that choice.
  const UINT device = Entry().OutputDevice < count ? Entry().OutputDevice : 0;
  Send(dialog, IDC_MN_DEVICE, CB_SETCURSEL, device);
}

void FillDelayList(HWND dialog) {
  BuildMonitorDelayList(gEditConfig.BufferLength[gSlot], &gDelays);
  Send(dialog, IDC_MN_DELAY, CB_RESETCONTENT);
  for (int i = 0; i < gDelays.Count; ++i) Add(dialog, IDC_MN_DELAY, gDelays.Text[i]);
  Send(dialog, IDC_MN_DELAY, CB_SETCURSEL, FindMonitorDelayEntry(&gDelays, Entry().Delay));
}

// Graying does not clear the two boxes, and OnOk reads them in either state, so their choice is
// kept while no measurement is selected.
void EnableFrequencyVoice(HWND dialog) {
  const bool measuring = Checked(dialog, IDC_MN_INSTANTANEOUS) || Checked(dialog, IDC_MN_MAX_AMPLITUDE);
  EnableWindow(GetDlgItem(dialog, IDC_MN_SAY_FREQUENCY), measuring);
  EnableWindow(GetDlgItem(dialog, IDC_MN_KHZ_ONLY), measuring);
}

void FillVoiceBoxes(HWND dialog) {
  const MonitorEntry& e = Entry();
  Check(dialog, IDC_MN_INSTANTANEOUS, gTrackFrequency == 1);
  Check(dialog, IDC_MN_MAX_AMPLITUDE, gTrackFrequency == 2);
  Check(dialog, IDC_MN_SAY_OVERLOAD, e.SayOverload != 0);
  // SayFrequency is a bit field: bit 0 speaks the frequency, bit 1 is the kHz-only box, so a value
  // of 3 checks both.
  Check(dialog, IDC_MN_SAY_FREQUENCY, (e.SayFrequency & 1) != 0);
  Check(dialog, IDC_MN_KHZ_ONLY, (e.SayFrequency & 2) != 0);
  Check(dialog, IDC_MN_SAY_START_STOP, e.SayStartStop != 0);
  // The box is hidden below, yet it is loaded so that OnOk finds it equal to the entry and leaves
  // TimeExpansion alone.
  Check(dialog, IDC_MN_TIME_EXPANSION, e.TimeExpansion != 0);
  Show(dialog, IDC_MN_TIME_EXPANSION, false);
  EnableFrequencyVoice(dialog);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // Entry() depends on gChannel and the rates on gSlot, so both come first; a number out of range
  // falls back to 0 to keep the array indexes valid.
  gChannel = lParam >= 0 && lParam < CHANNEL_COUNT ? static_cast<int>(lParam) : 0;
  gSlot = gEditConfig.DeviceSlot[gChannel] < SLOT_COUNT ? gEditConfig.DeviceSlot[gChannel] : 0;
  const MonitorEntry& e = Entry();
  FillVoiceBoxes(dialog);
  FillModeList(dialog);
  // A stored decimation of -1 is not looked up as a number but mapped directly to the first list
  // entry.
  FillList(dialog, IDC_MN_DECIMATION, MONITOR_DECIMATIONS, MONITOR_DECIMATION_COUNT,
           e.Decimation == -1 ? 0
                              : FindMonitorListEntry(MONITOR_DECIMATIONS, MONITOR_DECIMATION_COUNT,
                                                     e.Decimation));
  FillList(dialog, IDC_MN_DIVISION, MONITOR_DIVISIONS, MONITOR_DIVISION_COUNT,
           FindMonitorListEntry(MONITOR_DIVISIONS, MONITOR_DIVISION_COUNT,
                                2 * e.HalfDivisionRatio));
  FillList(dialog, IDC_MN_BANDWIDTH, MONITOR_BANDWIDTHS, MONITOR_BANDWIDTH_COUNT,
           FindMonitorListEntry(MONITOR_BANDWIDTHS, MONITOR_BANDWIDTH_COUNT, e.Bandwidth));
  FillList(dialog, IDC_MN_GAIN, MONITOR_GAINS, MONITOR_GAIN_COUNT,
           e.DigitalGain < MONITOR_GAIN_COUNT ? e.DigitalGain : -1);
  FillList(dialog, IDC_MN_CHANNEL, OUTPUT_CHANNELS, 3, e.OutputChannel < 3 ? e.OutputChannel : -1);
  char text[64];
  std::snprintf(text, sizeof text, "%li", static_cast<long>(e.CenterFrequency));
  SetDlgItemTextA(dialog, IDC_MN_CENTER, text);
  FormatTimeConstantText(text, sizeof text, e.TimeConstant);
  SetDlgItemTextA(dialog, IDC_MN_TIME_CONSTANT, text);
  FillDelayList(dialog);
  // Must follow the filling of the lists, since the visible fields and the rate are taken from the
  // selections and not from the entry.
  UpdateMonitorControls(dialog);
  ShowMonitorOutputRate(dialog);
  FillOutputDevices(dialog);
  std::snprintf(text, sizeof text, "%li Hz", static_cast<long>(gEditConfig.SampleRate[gSlot]));
  SetDlgItemTextA(dialog, IDC_MN_INPUT_RATE, text);
}

void OnMeasurementBox(HWND dialog, int id) {
  const int other = id == IDC_MN_INSTANTANEOUS ? IDC_MN_MAX_AMPLITUDE : IDC_MN_INSTANTANEOUS;
  if (Checked(dialog, id)) Check(dialog, other, false);
  EnableFrequencyVoice(dialog);
}

// Lists without a choice and fields without a valid number keep what the entry holds.
void OnOk(HWND dialog) {
  MonitorEntry& e = Entry();
  // The first box wins if both should be checked; with neither, 0 turns the measurement off. The
  // value is shared by the channels, not part of the entry.
  gTrackFrequency = Checked(dialog, IDC_MN_INSTANTANEOUS) ? 1 : Checked(dialog, IDC_MN_MAX_AMPLITUDE) ? 2 : 0;
  e.SayOverload = Checked(dialog, IDC_MN_SAY_OVERLOAD);
  e.SayFrequency = static_cast<uint8_t>((Checked(dialog, IDC_MN_SAY_FREQUENCY) ? 1 : 0) |
                                        (Checked(dialog, IDC_MN_KHZ_ONLY) ? 2 : 0));
  e.SayStartStop = Checked(dialog, IDC_MN_SAY_START_STOP);
  // Only a change of the on/off state is written, so a stored nonzero value other than 1 is not
  // flattened to 1.
  if (Checked(dialog, IDC_MN_TIME_EXPANSION) != (e.TimeExpansion != 0))
    e.TimeExpansion = Checked(dialog, IDC_MN_TIME_EXPANSION);
  const int mode = Selection(dialog, IDC_MN_MODE);
  if (mode >= 0) e.Mode = static_cast<uint8_t>(mode);
  const int device = Selection(dialog, IDC_MN_DEVICE);
  // Without a selection the index is -1, which is stored as device 0 here instead of keeping the
  // old number.
  e.OutputDevice = static_cast<uint8_t>(device > 0 ? device : 0);
  const int channel = Selection(dialog, IDC_MN_CHANNEL);
  if (channel >= 0 && channel < 3) e.OutputChannel = static_cast<uint8_t>(channel);
  const int gain = Selection(dialog, IDC_MN_GAIN);
  if (gain >= 0 && gain < MONITOR_GAIN_COUNT) e.DigitalGain = static_cast<uint8_t>(gain);
  e.Decimation = ChosenDecimation(dialog);
  e.Bandwidth = ChosenBandwidth(dialog);
  if (Selection(dialog, IDC_MN_DIVISION) >= 0) e.HalfDivisionRatio = ChosenDivisionRatio(dialog) / 2;
  char text[64] = "";
  GetDlgItemTextA(dialog, IDC_MN_CENTER, text, sizeof text);
  ReadCenterFrequencyText(text, &e.CenterFrequency);
  GetDlgItemTextA(dialog, IDC_MN_TIME_CONSTANT, text, sizeof text);
  ReadTimeConstantText(text, &e.TimeConstant);
  const int delay = Selection(dialog, IDC_MN_DELAY);
  if (delay >= 0) e.Delay = MonitorDelayOfEntry(&gDelays, delay);
  EndDialog(dialog, 1);
}

void OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: OnOk(dialog); return;
    case IDCANCEL: EndDialog(dialog, 0); return;
    case IDHELP: OpenHelpTopic(dialog, "monitor"); return;
    case IDC_MN_MODE:
      if (code != CBN_SELCHANGE) return;
      // The mode decides which fields are visible as well as the rate; the other lists affect the
      // rate alone.
      UpdateMonitorControls(dialog);
      ShowMonitorOutputRate(dialog);
      return;
    case IDC_MN_DECIMATION: case IDC_MN_BANDWIDTH: case IDC_MN_DIVISION:
      if (code == CBN_SELCHANGE) ShowMonitorOutputRate(dialog);
      return;
    case IDC_MN_INSTANTANEOUS: case IDC_MN_MAX_AMPLITUDE:
      if (code == BN_CLICKED) OnMeasurementBox(dialog, id);
      return;
  }
}

}  // namespace

void UpdateMonitorControls(HWND dialog) {
  // Modes 0 and 1 match none of the groups below, so all of these fields are hidden for them. The
  // time constant is shared by modes 3 and 5.
  const int mode = ShownMode(dialog);
  for (int control : {IDC_MN_DECIMATION_LABEL, IDC_MN_DECIMATION}) Show(dialog, control, mode == 2);
  for (int control : {IDC_MN_TIME_CONSTANT_LABEL, IDC_MN_TIME_CONSTANT, IDC_MN_TIME_CONSTANT_UNIT})
    Show(dialog, control, mode == 3 || mode == FREQUENCY_DIVISION);
  for (int control : {IDC_MN_BANDWIDTH_LABEL, IDC_MN_BANDWIDTH, IDC_MN_BANDWIDTH_UNIT, IDC_MN_BANDWIDTH_NOTE,
                      IDC_MN_CENTER_LABEL, IDC_MN_CENTER, IDC_MN_CENTER_UNIT})
    Show(dialog, control, mode == HETERODYNE);
  for (int control : {IDC_MN_DIVISION_LABEL, IDC_MN_DIVISION})
    Show(dialog, control, mode == FREQUENCY_DIVISION);
}

void ShowMonitorOutputRate(HWND dialog) {
  // Uses the selections as they stand on screen, so the text follows edits that have not been
  // stored yet.
  const int32_t rate = MonitorOutputRate(ShownMode(dialog), gEditConfig.SampleRate[gSlot],
                                         ChosenDecimation(dialog), ChosenBandwidth(dialog),
                                         ChosenDivisionRatio(dialog));
  char text[32];
  FormatMonitorRate(text, sizeof text, rate);
  SetDlgItemTextA(dialog, IDC_MN_OUTPUT_RATE, text);
}

INT_PTR CALLBACK MonitorSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog, lParam);
      return TRUE;
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
  }
  return FALSE;
}
