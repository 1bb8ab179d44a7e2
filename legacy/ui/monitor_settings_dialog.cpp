/*
 * Runs the modal dialog for the acoustic monitoring of one channel. ShowMonitorSettingsDialog puts
 * channel and slot into gMonitorDialog, where the handlers find them, so only one such dialog can
 * be open at a time. Opening it fills the controls from gMonitorSettings and from the
 * configuration being edited. Changes of the lists then only switch controls and recompute the
 * shown output rate. OK checks the typed numbers and writes everything back at once, while Cancel
 * stores nothing.
 */
#include "legacy/ui/monitor_settings_dialog.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "legacy/common/number_text.h"
#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/settings/config_keys.h"
#include "legacy/settings/configuration.h"
#include "resources/ines/resource.h"

namespace {

constexpr int HELP_CONTEXT_MONITOR = 9006;
// The index is the number stored as Mode and tested in UpdateMonitorControls and
// ComputeMonitorOutputRate, so the order is fixed. Heterodyne has to stay last, because it is left
// out by shortening the list.
constexpr const char* MODE_NAMES[] = {"acoustic monitoring off", "1:1 monitoring (output=input)",
                                      "broad-band HF monitoring", "envelope tracking",
                                      "selective heterodyne HF monitoring"};
constexpr const char* FREQUENCY_DIVISION_NAME = "frequency division";
// "auto" is no number, so SelectedNumber returns its fallback for it; callers pass -1, which is
// also the stored value for automatic.
constexpr const char* DECIMATIONS[] = {"auto", "2", "4", "8", "16", "32", "64"};
constexpr const char* BANDWIDTHS[] = {"1", "2", "5", "10", "20"};
constexpr const char* DIVISIONS[] = {"4", "6", "8", "10", "16", "20", "30"};
// The list position is stored as OutputChannel.
constexpr const char* OUTPUT_CHANNELS[] = {"mono", "left", "right"};

// Channel and Slot are set before the dialog opens, the two Shown values while it is being filled.
struct MonitorDialogState {
  int Channel;
  int Slot;
  int32_t ShownCentre;     // what the page showed: a band dragged meanwhile stays
  int32_t ShownBandwidth;
};
MonitorDialogState gMonitorDialog;

void Tick(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void ShowItem(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

// The data is attached to the index the list returned, so it stays with its text even if the list
// sorts its entries.
int Add(HWND dialog, int id, const char* text, LPARAM data = 0) {
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  SendDlgItemMessageA(dialog, id, CB_SETITEMDATA, index, data);
  return index;
}
// Gives -1 when nothing is selected; callers test for it before they use the index.
int Selection(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }
std::string SelectedText(HWND dialog, int id) {
  const int index = Selection(dialog, id);
  char text[128] = "";
  if (index >= 0) SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}
// The number of the selected entry; fallback when it holds none.
int32_t SelectedNumber(HWND dialog, int id, int32_t fallback) {
  int32_t value;
  return ParseIntegerText(SelectedText(dialog, id).c_str(), &value) ? value : fallback;
}
void SelectNumber(HWND dialog, int id, int32_t number) {
  const std::string text = std::to_string(number);
  SendDlgItemMessageA(dialog, id, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  // CB_SELECTSTRING matches beginnings: 3 would pick "32" among the decimations. If the text found
  // is not exactly the number, the selection is cleared, so that the list does not show a value
  // that is not set.
  if (SelectedText(dialog, id) != text) SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Reads the code attached to the entry, not its position, because frequency division (5) stands at
// position 4 when heterodyne is missing. Returns -1 without a selection.
int SelectedMode(HWND dialog) {
  const int index = Selection(dialog, IDC_MON_MODE);
  return index < 0 ? -1 : static_cast<int>(SendDlgItemMessageA(dialog, IDC_MON_MODE, CB_GETITEMDATA, index, 0));
}

int32_t SlotRate() { return gEditConfig.SampleRate[gMonitorDialog.Slot % SLOT_COUNT]; }

std::string TrimmedNumber(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  TrimTrailingZeros(text);
  return text;
}

// Shows just the controls the chosen mode uses; with no mode chosen all of these groups are
// hidden. The time constant serves both envelope tracking (3) and frequency division (5). The
// trackbar is hidden in every mode.
void UpdateMonitorControls(HWND dialog) {
  const int mode = SelectedMode(dialog);
  const bool decimation = mode == 2, timeConstant = mode == 3 || mode == 5, heterodyne = mode == 4, division = mode == 5;
  for (int id : {IDC_MON_DECIMATION_LABEL, IDC_MON_DECIMATION}) ShowItem(dialog, id, decimation);
  for (int id : {IDC_MON_TIME_CONSTANT_LABEL, IDC_MON_TIME_CONSTANT, IDC_MON_TIME_CONSTANT_UNIT})
    ShowItem(dialog, id, timeConstant);
  for (int id : {IDC_MON_BANDWIDTH_LABEL, IDC_MON_BANDWIDTH, IDC_MON_BANDWIDTH_UNIT, IDC_MON_CENTRE_LABEL,
                 IDC_MON_CENTRE, IDC_MON_CENTRE_UNIT})
    ShowItem(dialog, id, heterodyne);
  for (int id : {IDC_MON_DIVISION_LABEL, IDC_MON_DIVISION}) ShowItem(dialog, id, division);
  ShowItem(dialog, IDC_MON_CENTRE_TRACKBAR, false);
}

// Passes the fallbacks on for lists without a number. A rate of 0, as with monitoring off or no
// division chosen, appears as "-".
void ShowMonitorOutputRate(HWND dialog) {
  const int32_t rate = ComputeMonitorOutputRate(SelectedMode(dialog), SlotRate(), SelectedNumber(dialog, IDC_MON_DECIMATION, -1),
                                                SelectedNumber(dialog, IDC_MON_BANDWIDTH, 0),
                                                SelectedNumber(dialog, IDC_MON_DIVISION, 0));
  SetDlgItemTextA(dialog, IDC_MON_OUTPUT_RATE, rate > 0 ? (std::to_string(rate) + " Hz").c_str() : "-");
}

// Speaking a frequency depends on one being measured, so either measuring box enables both.
// Disabled boxes keep their ticks, and StoreMonitorSettings still saves them.
void EnableSpokenFrequency(HWND dialog) {
  const bool on = Ticked(dialog, IDC_MON_MEASURE_END) || Ticked(dialog, IDC_MON_MEASURE_MAXIMUM);
  EnableWindow(GetDlgItem(dialog, IDC_MON_SAY_FREQUENCY), on);
  EnableWindow(GetDlgItem(dialog, IDC_MON_SAY_KHZ_ONLY), on);
}

// Each list is filled before its entry is selected, and the visibility and the output rate come
// after the selections they read.
void OnInitMonitor(HWND dialog) {
  const MonitorSettings& m = gMonitorSettings[gMonitorDialog.Channel];
  const int slot = gMonitorDialog.Slot % SLOT_COUNT;
  // Measuring is one setting for all channels, unlike the record m: 1 ticks the first box, 2 the
  // second, and other values neither.
  Tick(dialog, IDC_MON_MEASURE_END, gTrackFrequency == 1);
  Tick(dialog, IDC_MON_MEASURE_MAXIMUM, gTrackFrequency == 2);
  EnableSpokenFrequency(dialog);
  Tick(dialog, IDC_MON_SAY_OVERLOAD, m.SayOverload);
  // Bit 0 is the spoken frequency and bit 1 kHz only, so 3 ticks both boxes.
  Tick(dialog, IDC_MON_SAY_FREQUENCY, m.SayFrequency & 1);
  Tick(dialog, IDC_MON_SAY_KHZ_ONLY, m.SayFrequency & 2);
  Tick(dialog, IDC_MON_SAY_START_STOP, m.SayStartStop);

  // The list position is the mode code; heterodyne needs 16-bit samples. A frequency division
  // that only the configuration file can set shows as an entry of its own, so that OK keeps it.
  const int modes = gEditConfig.SampleFormat[slot] == 1 ? 5 : 4;
  for (int mode = 0; mode < modes; ++mode) Add(dialog, IDC_MON_MODE, MODE_NAMES[mode], mode);
  if (m.Mode == 5) Add(dialog, IDC_MON_MODE, FREQUENCY_DIVISION_NAME, 5);
  // Frequency division is added last, so its position equals modes: 5 with heterodyne in the list,
  // 4 without. A stored heterodyne mode that the slot does not offer leaves the list without a
  // selection.
  SendDlgItemMessageA(dialog, IDC_MON_MODE, CB_SETCURSEL, m.Mode < modes ? m.Mode : (m.Mode == 5 ? modes : -1), 0);

  for (const char* d : DECIMATIONS) Add(dialog, IDC_MON_DECIMATION, d);
  if (m.Decimation == -1)
    SendDlgItemMessageA(dialog, IDC_MON_DECIMATION, CB_SETCURSEL, 0, 0);
  else
    SelectNumber(dialog, IDC_MON_DECIMATION, m.Decimation);
  for (const char* d : DIVISIONS) Add(dialog, IDC_MON_DIVISION, d);
  // Half the division is stored: 5 selects "10". StoreMonitorSettings halves it again.
  SelectNumber(dialog, IDC_MON_DIVISION, 2 * m.DivisionHalf);
  for (const char* b : BANDWIDTHS) Add(dialog, IDC_MON_BANDWIDTH, b);
  SelectNumber(dialog, IDC_MON_BANDWIDTH, m.Bandwidth);
  gMonitorDialog.ShownCentre = m.Centre;
  gMonitorDialog.ShownBandwidth = m.Bandwidth;

  SetDlgItemTextA(dialog, IDC_MON_CENTRE, std::to_string(m.Centre).c_str());
  SendDlgItemMessageA(dialog, IDC_MON_CENTRE_TRACKBAR, TBM_SETRANGEMIN, FALSE, 0);
  SendDlgItemMessageA(dialog, IDC_MON_CENTRE_TRACKBAR, TBM_SETRANGEMAX, FALSE, SlotRate() / 2);
  SendDlgItemMessageA(dialog, IDC_MON_CENTRE_TRACKBAR, TBM_SETPOS, TRUE, m.Centre);
  // Stored in seconds, shown in milliseconds: 0.005 appears as 5.
  SetDlgItemTextA(dialog, IDC_MON_TIME_CONSTANT, TrimmedNumber("%.3f", m.TimeConstant * 1000.0).c_str());

  // Delay: the entry of the stored delay, else the first (the shortest the buffers allow).
  const std::vector<std::string> delays = BuildMonitorDelayList(gEditConfig.BufferLength[slot]);
  int chosen = 0;
  for (size_t i = 0; i < delays.size(); ++i) {
    Add(dialog, IDC_MON_DELAY, delays[i].c_str());
    // The stored delay is a float, and 0.1 as a float differs from the parsed 0.1 by about 1.5e-9,
    // so an exact comparison would miss it.
    if (m.Delay > 0 && std::fabs(std::atof(delays[i].c_str()) - m.Delay) < 1e-6) chosen = static_cast<int>(i);
  }
  SendDlgItemMessageA(dialog, IDC_MON_DELAY, CB_SETCURSEL, chosen, 0);

  for (const char* c : OUTPUT_CHANNELS) Add(dialog, IDC_MON_CHANNEL, c);
  SendDlgItemMessageA(dialog, IDC_MON_CHANNEL, CB_SETCURSEL, m.OutputChannel, 0);
  UpdateMonitorControls(dialog);
  ShowMonitorOutputRate(dialog);

  const UINT devices = waveOutGetNumDevs();
  for (UINT d = 0; d < devices; ++d) {
    WAVEOUTCAPSA caps{};
    // A device whose query fails still gets an entry with an empty name. The list position is
    // stored as the device number, so leaving one out would shift all that follow.
    if (waveOutGetDevCapsA(d, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = 0;
    char text[128];
    std::snprintf(text, sizeof text, "%u %s %u.%u", d, caps.szPname, (caps.vDriverVersion >> 8) & 0xFF,
                  caps.vDriverVersion & 0xFF);
    Add(dialog, IDC_MON_OUTPUT_DEVICE, text);
  }
  // A stored device number that no longer exists falls back to the first device.
  SendDlgItemMessageA(dialog, IDC_MON_OUTPUT_DEVICE, CB_SETCURSEL, m.OutputDevice < devices ? m.OutputDevice : 0, 0);
  SetDlgItemTextA(dialog, IDC_MON_INPUT_RATE, (std::to_string(SlotRate()) + " Hz").c_str());
}

// False after the message when a typed number breaks its key's rule.
bool StoreMonitorSettings(HWND dialog) {
  // Centre and bandwidth the page left as it showed them keep what the display set meanwhile.
  MonitorSettings m = gMonitorSettings[gMonitorDialog.Channel];
  char text[64];
  double value;
  GetDlgItemTextA(dialog, IDC_MON_CENTRE, text, sizeof text);
  const ConfigKey* centreKey = FindConfigKey("Monitor", "center");
  // Text that is not a number is passed over without a message, and the stored centre stays.
  if (ParseFloatText(text, &value)) {
    if (centreKey && !IsConfigValueAllowed(*centreKey, value)) {
      MessageBoxA(dialog, (std::string("\"center freq. :\": the value ") + text + " is out of range.").c_str(),
                  MESSAGE_CAPTION, MB_OK);
      return false;
    }
    // If the page showed 40000 and the display has since moved the centre to 42000, an untouched
    // field keeps 42000, while a typed 45000 replaces it.
    if (static_cast<int32_t>(value) != gMonitorDialog.ShownCentre) m.Centre = static_cast<int32_t>(value);
  }
  GetDlgItemTextA(dialog, IDC_MON_TIME_CONSTANT, text, sizeof text);
  const ConfigKey* timeKey = FindConfigKey("Monitor", "timeconstant");
  if (ParseFloatText(text, &value)) {
    // The rule is in seconds, so a typed 5 is checked as 0.005.
    if (timeKey && !IsConfigValueAllowed(*timeKey, value / 1000)) {
      MessageBoxA(dialog, (std::string("\"time constant :\": the value ") + text + " is out of range.").c_str(),
                  MESSAGE_CAPTION, MB_OK);
      return false;
    }
    m.TimeConstant = static_cast<float>(value / 1000);
  }
  // Both range checks lie behind this point, so a refused number has changed neither this global
  // nor the channel's record.
  gTrackFrequency = Ticked(dialog, IDC_MON_MEASURE_END) ? 1 : Ticked(dialog, IDC_MON_MEASURE_MAXIMUM) ? 2 : 0;
  m.SayOverload = Ticked(dialog, IDC_MON_SAY_OVERLOAD);
  m.SayFrequency = static_cast<uint8_t>(Ticked(dialog, IDC_MON_SAY_FREQUENCY) + 2 * Ticked(dialog, IDC_MON_SAY_KHZ_ONLY));
  m.SayStartStop = Ticked(dialog, IDC_MON_SAY_START_STOP);
  // Without a chosen mode (heterodyne kept for a slot that is no longer 16 bit) the mode stays.
  const int mode = SelectedMode(dialog);
  if (mode >= 0) m.Mode = static_cast<uint8_t>(mode);
  // The test for -1 matters, because the cast would turn it into device 255.
  if (Selection(dialog, IDC_MON_OUTPUT_DEVICE) >= 0) m.OutputDevice = static_cast<uint8_t>(Selection(dialog, IDC_MON_OUTPUT_DEVICE));
  if (Selection(dialog, IDC_MON_CHANNEL) >= 0) m.OutputChannel = static_cast<uint8_t>(Selection(dialog, IDC_MON_CHANNEL));
  m.Decimation = SelectedNumber(dialog, IDC_MON_DECIMATION, -1);
  const int32_t division = SelectedNumber(dialog, IDC_MON_DIVISION, 0);
  // Without a selection the stored division stays. All entries are even, so halving loses nothing:
  // 30 is stored as 15.
  if (division > 0) m.DivisionHalf = division / 2;
  const int32_t bandwidth = SelectedNumber(dialog, IDC_MON_BANDWIDTH, 0);
  if (bandwidth > 0 && bandwidth != gMonitorDialog.ShownBandwidth) m.Bandwidth = bandwidth;
  const int delay = Selection(dialog, IDC_MON_DELAY);
  // The first entry is stored as 0 and not as its number, so it keeps meaning the shortest delay
  // when the buffer length changes later.
  m.Delay = delay <= 0 ? 0.0f : static_cast<float>(std::atof(SelectedText(dialog, IDC_MON_DELAY).c_str()));
  gMonitorSettings[gMonitorDialog.Channel] = m;
  return true;
}

}  // namespace

// Returns the rate in Hz after the mode's reduction, or 0 if there is none to show. It uses only
// its arguments, and all divisions are whole-number ones.
int32_t ComputeMonitorOutputRate(int mode, int32_t rate, int32_t decimation, int32_t bandwidth, int32_t division) {
  int32_t d = 1;
  switch (mode) {
    case 1:
      return rate;
    case 2:
      // Automatic decimation doubles the divisor until the rate is at most 11025: 300000 goes
      // through 150000, 75000, 37500 and 18750 to 9375, with d = 32.
      if (decimation > 0) {
        d = decimation;
      } else {
        while (rate / d > 11025) d *= 2;
      }
      return rate / d;
    case 3:
      while (rate / d > 22050) d *= 2;
      return rate / d;
    case 4: {
      // u doubles until rate / u no longer exceeds the band, and half of it is used, so the output
      // rate does not fall below what the bandwidth needs. Bandwidth 5 gives 11000; from 300000, u
      // reaches 32 (9375), so d is 16 and the result 18750. The 64-bit product cannot overflow,
      // and the limit on u ends the loop even for a negative bandwidth.
      const int64_t band = static_cast<int64_t>(bandwidth) * 2200;
      int32_t u = 1;
      while (band < rate / u && u < (1 << 30)) u *= 2;
      d = u / 2 > 1 ? u / 2 : 1;
      return rate / d;
    }
    case 5:
      return division > 0 ? rate / division : 0;
    default:
      return 0;
  }
}

// The list starts with the shortest delay, two buffers long, and goes on with the fixed choices
// above it. A buffer length of 0.125 gives a minimum of 0.25, followed by 0.5, 1.0, 2.0, 5.0 and
// 10.0. The small tolerance keeps a choice equal to the minimum from appearing twice. The minimum
// must stay first, because StoreMonitorSettings treats position 0 specially.
std::vector<std::string> BuildMonitorDelayList(float bufferLength) {
  const double minimum = 2.0 * bufferLength;
  std::vector<std::string> list{TrimmedNumber("%f", minimum)};
  for (const char* choice : {"0.1", "0.2", "0.5", "1.0", "2.0"})
    if (std::atof(choice) > minimum + 1e-9) list.push_back(choice);
  list.push_back("5.0");
  list.push_back("10.0");
  return list;
}

INT_PTR CALLBACK MonitorSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitMonitor(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_MON_MODE:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            UpdateMonitorControls(dialog);
            ShowMonitorOutputRate(dialog);
          }
          return TRUE;
        case IDC_MON_DECIMATION:
        case IDC_MON_BANDWIDTH:
        case IDC_MON_DIVISION:
          if (HIWORD(wParam) == CBN_SELCHANGE) ShowMonitorOutputRate(dialog);
          return TRUE;
        case IDC_MON_MEASURE_END:
        case IDC_MON_MEASURE_MAXIMUM:
          // Ticking one box clears the other, yet both may be clear, which means no measuring.
          if (Ticked(dialog, LOWORD(wParam)))
            Tick(dialog, LOWORD(wParam) == IDC_MON_MEASURE_END ? IDC_MON_MEASURE_MAXIMUM : IDC_MON_MEASURE_END, 0);
          EnableSpokenFrequency(dialog);
          return TRUE;
        case IDC_HELP_BUTTON:
          OpenHelpContext(dialog, HELP_CONTEXT_MONITOR);
          return TRUE;
        case IDOK:
          // After a refused number the dialog stays open with everything typed still in it.
          if (StoreMonitorSettings(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR ShowMonitorSettingsDialog(HWND owner, int channel, int slot) {
  // Registers the trackbar class; a dialog template with a control of an unknown class cannot be
  // opened.
  InitCommonControls();
  // The remainder keeps both numbers inside their arrays, for values that are not negative.
  gMonitorDialog.Channel = channel % CHANNEL_COUNT;
  gMonitorDialog.Slot = slot % SLOT_COUNT;
  return DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_MONITOR_SETTINGS), owner, MonitorSettingsDlgProc, 0);
}
