/*
 * Runs a modal configuration dialog on a working copy. Opening copies gConfig into gEditConfig;
 * the Fill functions show one channel and one device slot of it, and the Read functions store the
 * page before it changes. OK, the save commands and the file name dialog check the page and copy
 * the result back to gConfig, after asking to stop monitoring; Cancel drops the working copy.
 * Settings outside that record, such as trigger logic and interval timer, are written live by the
 * Read functions. gFilling marks the dialog's own writes, so OnCommand ignores the notifications
 * they cause.
 */
#include "ui/configuration_dialog.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/call_windows.h"
#include "common/file_dialogs.h"
#include "common/file_edit.h"
#include "common/help_pages.h"
#include "common/main_window_handle.h"
#include "common/paths.h"
#include "common/text.h"
#include "engine/digital_io.h"
#include "engine/file_numbers.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "field/field_windows.h"
#include "playback/playback_windows.h"
#include "resources/configuration_ids.h"
#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "resources/monitor_dialog_ids.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"
#include "resources/time_interval_ids.h"
#include "resources/usv_setup_ids.h"
#include "settings/block_defaults.h"
#include "settings/config_file_windows.h"
#include "settings/configuration.h"
#include "settings/configuration_edit.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/file_naming_dialog.h"
#include "common/folder_paths.h"
#include "settings/folders.h"
#include "settings/presets.h"
#include "settings/program_title.h"
#include "engine/run_folders.h"
#include "settings/settings_blocks.h"
#include "ui/commands.h"
#include "ui/configuration_devices.h"
#include "ui/defaults_windows.h"
#include "ui/joystick.h"
#include "ui/monitor_dialog.h"
#include "ui/spectrogram_settings_dialog.h"
#include "ui/startup.h"
#include "ui/trigger_controls.h"

// The message boxes raised in this code go through this pointer, so a replacement can answer them
// without a user.
int (*gConfigurationMessageBox)(HWND owner, const char* text, const char* caption,
                                UINT flags) = MessageBoxA;
int32_t gShowTimeCode;

namespace {

constexpr char CAPTION[] = "Quorvel TOLVANE";
constexpr char STOP_QUESTION[] =
    "Changing the configuration is not allowed while monitoring! Do you want to stop "
    "monitoring/recording in order to enter the changes made?";
constexpr int STRING_CANNOT_CREATE_BASE = 93;
constexpr UINT CONFIG_FILE_FILTER = 11286;  // "Configuration (*.ini)|*.ini|"
// This and the limits below count characters without the terminator. GetDlgItemTextA counts the
// terminator too, which is why the readers pass the limit plus one.
constexpr int BASE_DIRECTORY_LIMIT = 128;
constexpr int NAME_LIMIT = 2048;
constexpr int TIMECODE_LIMIT = 11;
constexpr int DI_TEXT_LIMIT = 31;
// Counts the characters that can be typed, not minutes; the range of the value itself is in
// NUMBER_FIELDS.
constexpr int MAX_FILE_SIZE_LIMIT = 4;
constexpr int DROP_MARGIN = 10;

// File numbers as the working copy held them when the dialog opened or last copied back.
int32_t gOpenedFileNumbers[CHANNEL_COUNT];
// Set while the dialog writes its own controls, whose notifications are then no user edits.
bool gFilling;

const char* const FFT_SIZES[] = {"64", "128", "256", "512", "1024", "2048", "4096"};
const char* const OVERLAPS[] = {"0", "50", "75", "87.5"};
// Runs parallel to OVERLAPS. A code c stands for an overlap of 1 - 1/c: code 4 is 75 %, code 8 is
// 87.5 %. Both arrays must keep the same order and length.
const int OVERLAP_CODES[] = {1, 2, 4, 8};
const char* const PRETRIGGERS[] = {"0", "0.1", "0.2", "0.5", "1.0", "2.0", "5.0"};
const char* const HOLDS[] = {"0", "0.1", "0.5", "0.8", "1.0", "2.0",
                             "5.0", "10.0", "20.0", "20.0", "60.0"};
const char* const UNITS[] = {"sec", "min", "h"};
const char* const BOARD_GAINS[] = {"1", "2", "4", "5", "8", "10", "20", "50", "100", "200"};
const char* const TYPE5_GAINS[] = {"1", "2", "4", "8", "10", "100", "500"};
// For device type 1 Gain stores the index into this list, so reordering it would change the
// meaning of saved settings. The two gain lists above are stored by their number instead.
const char* const RANGES[] = {"5",   "10",  "2.5",  "1.25", "1",    "0.625",
                              "0.5", "0.1", "0.05", "0.01", "0.005"};

// Greyed by FillPageFlags while the shown channel is not active.
const int ACTIVE_ONLY_CONTROLS[] = {
    IDC_CF_PRETRIGGER, IDC_CF_HOLD,      IDC_CF_DURATION,  IDC_CF_SYLLABLE,    IDC_CF_TRIGGER,
    IDC_CF_TOGGLE,     IDC_CF_INVERT,    IDC_CF_KEY,       IDC_CF_WHISTLE,     IDC_CF_WT_SLOPE,
    IDC_CF_WT_LEVEL,   IDC_CF_BCF_SETUP, IDC_CF_BCF_ENABLE, IDC_CF_BCF_GROUP,  IDC_CF_REJECT_WIND,
    IDC_CF_TIMECODE,   IDC_CF_TIMECODE_TEXT};

// Locked while monitoring runs. Fills enable some of these by their own rules, so
// DisableDeviceControlsWhileMonitoring has to come after them.
const int DEVICE_CONTROLS[] = {
    IDC_CF_DEVICE,    IDC_CF_DEVICE_CHANNEL, IDC_CF_ACTIVE,        IDC_CF_NAME,
    IDC_CF_DURATION,  IDC_CF_PRETRIGGER,     IDC_CF_RATE,          IDC_CF_FFT_SIZE,
    IDC_CF_OVERLAP,   IDC_CF_FLOAT_FFT,      IDC_CF_BUFFER_COUNT,  IDC_CF_BASE_DIRECTORY,
    IDC_CF_BUFFER,    IDC_CF_FILE_NUMBER,    IDC_CF_MONITOR,       IDC_CF_HIGH_PASS,
    IDC_CF_HIGH_PASS_CUTOFF, IDC_CF_TAPS,    IDC_CF_CUSTOM_FILTER, IDC_CF_CUSTOM_FILTER_FILE};

// Hidden on each fill but still present in the dialog: some of them are still set and read back,
// so their values must be kept right.
const int HIDDEN_CONTROLS[] = {IDC_CF_SLAVE,      IDC_CF_BANDPASS,   IDC_CF_HW_SETTINGS,
                               IDC_CF_KEEP_DI,    IDC_CF_ENABLE_ALL, IDC_CF_ETHERNET,
                               IDC_CF_ALT_TRIGGER};

LRESULT Send(HWND dialog, int control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, control, message, wParam, lParam);
}
void Show(HWND dialog, int control, bool shown) {
  ShowWindow(GetDlgItem(dialog, control), shown ? SW_SHOW : SW_HIDE);
}
void Enable(HWND dialog, int control, bool enabled) {
  EnableWindow(GetDlgItem(dialog, control), enabled ? TRUE : FALSE);
}
void Check(HWND dialog, int control, bool checked) {
  CheckDlgButton(dialog, control, checked ? BST_CHECKED : BST_UNCHECKED);
}
bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
// Gives -1 when nothing is selected, so callers test for a negative index before using it.
int Selection(HWND dialog, int control) { return static_cast<int>(Send(dialog, control, CB_GETCURSEL)); }
void Select(HWND dialog, int control, int index) { Send(dialog, control, CB_SETCURSEL, index); }

void FillList(HWND dialog, int control, const char* const* texts, int count) {
  Send(dialog, control, CB_RESETCONTENT);
  for (int i = 0; i < count; ++i)
    Send(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
}
template <int N>
void FillList(HWND dialog, int control, const char* const (&texts)[N]) {
  FillList(dialog, control, texts, N);
}
void SelectText(HWND dialog, int control, const char* text) {
  // Without a match the search returns -1, and selecting -1 clears the selection instead of
  // leaving the former entry standing.
  Select(dialog, control,
         static_cast<int>(Send(dialog, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(text))));
}

void SetNumber(HWND dialog, int control, const char* format, double value) {
  char text[64];
  FormatFieldNumber(text, sizeof text, format, value);
  SetDlgItemTextA(dialog, control, text);
}
// The typed number fields, their names in messages and their limits in the shown units.
struct NumberField {
  int Control;
  const char* What;
  double Min;
  double Max;
};
// Limits are in the units shown on the page, not in those stored: entropy runs from 0 to 100 here
// but is kept as a fraction. The order is also the order of CheckPageEntries, so it decides which
// bad field is named first.
const NumberField NUMBER_FIELDS[] = {
    {IDC_CF_FILE_NUMBER, "Current file number", 0, 0},  // the maximum follows the digits
    {IDC_CF_LEVEL, "Level (%)", 0, 100},
    // Up to half the highest sample rate a device takes.
    {IDC_CF_FREQ_LOW, "Range from (kHz)", 0, 10000},
    {IDC_CF_FREQ_HIGH, "Range to (kHz)", 0, 10000},
    {IDC_CF_ENTROPY_LIMIT, "Entropy (%)", 0, 100},
    {IDC_CF_PRETRIGGER, "Pretrigger (s)", 0, 1e6},  // above 60 s it is set to 60
    {IDC_CF_HOLD, "Hold (s)", 0, 86400},
    {IDC_CF_DURATION, "Duration (s)", 0, 86400},
    {IDC_CF_SYLLABLE, "Syllable (s)", 0, 86400},
    {IDC_CF_WT_MIN_DUR, "min duration (ms)", 0, 1e6},
    // Steps in frequency bins; the largest FFT has 2048.
    {IDC_CF_WT_MAX_CHANGE, "max change", -2048, 2048},
    {IDC_CF_WT_MIN_CHANGE, "min change", -2048, 2048},
    {IDC_CF_RANGE_WAVEFORM, "Range", -1e9, 1e9},
    {IDC_CF_RANGE_AMPLITUDE, "Range", -1e9, 1e9},
    {IDC_CF_RANGE_SPECTROGRAM, "Range (kHz)", -1e9, 1e9},
    {IDC_CF_CONTRAST, "Contrast (%)", -1e9, 1e9},
    {IDC_CF_TIMER, "Interval", 0, 1e9},
    {IDC_CF_MAX_FILE_SIZE, "Maximum file size (min)", 0, 1e6},
};

NumberField FindNumberField(int control) {
  for (const NumberField& field : NUMBER_FIELDS) {
    if (field.Control != control) continue;
    // The maximum of the file number depends on the digit setting, so it is filled into a copy and
    // the table stays constant. A control that is not listed gets practically open limits.
    NumberField found = field;
    if (control == IDC_CF_FILE_NUMBER)
      found.Max = static_cast<double>(MaxFileNumberForDigits(gFileNameSettings.digits));
    return found;
  }
  return NumberField{control, "", -1e300, 1e300};
}

// A field that holds no number, or one outside its limits, leaves the value as it was.
bool GetNumber(HWND dialog, int control, double* value) {
  char text[64] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  const NumberField field = FindNumberField(control);
  return ReadLimitedFieldNumber(text, field.Min, field.Max, value) != 0;
}
void ReadFloat(HWND dialog, int control, float* target, double scale = 1.0) {
  double value;
  // The scale turns page units into stored units after the limits were checked: 40 kHz with 1000
  // becomes 40000, and 25 % with 0.01 becomes 0.25.
  if (GetNumber(dialog, control, &value)) *target = static_cast<float>(value * scale);
}
void ReadTime(HWND dialog, int control, float* target) {
  double value;
  if (GetNumber(dialog, control, &value)) *target = value > 0 ? static_cast<float>(value) : 0.0f;
}
void ReadInteger(HWND dialog, int control, int32_t* target, double offset = 0) {
  double value;
  if (!GetNumber(dialog, control, &value)) return;
  // The offset is applied after the limit check, so the limits refer to the number as shown. The
  // clamp comes before the cast, since converting a double outside the int range is undefined; the
  // cast drops decimals, so 2.7 becomes 2.
  value += offset;
  if (value > 2147483647.0) value = 2147483647.0;
  if (value < -2147483647.0) value = -2147483647.0;
  *target = static_cast<int32_t>(value);
}

int AskUser(HWND owner, const char* text, UINT flags) {
  return gConfigurationMessageBox(owner, text, CAPTION, flags);
}
void ShowStringMessage(HWND owner, UINT id) {
  // Starting empty means that a string that fails to load gives an empty message rather than stray
  // memory.
  char text[256] = "";
  LoadStringA(gInstance, id, text, sizeof text);
  AskUser(owner, text, MB_OK | MB_ICONINFORMATION);
}

// While devices run, nothing may go live without stopping them; 0 when the user declines.
int AskToStopMonitoring(HWND dialog) {
  if (!gMonitoring) return 1;
  if (gConfigurationMessageBox(gMainWindow, STOP_QUESTION, CAPTION, MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return 0;
  StopMonitoring(gMainWindow, 0);
  return 1;
}

int Channel() { return gDialogChannel < CHANNEL_COUNT ? gDialogChannel : 0; }

// The device page writes its own controls; their notifications are no user edits either.
void FillDevicePage(HWND dialog) {
  // The old value is restored rather than cleared, so a call made during a larger fill does not
  // end that fill's protection.
  const bool filling = gFilling;
  gFilling = true;
  FillRateAndFormatLists(dialog);
  gFilling = filling;
  // The page enables its filter boxes by their own rules; a running device still wins.
  DisableDeviceControlsWhileMonitoring(dialog);
}

int SlotOfChannel(int channel) {
  // The stored slot indexes per-slot arrays, so a value past them is replaced by slot 0.
  const int slot = gEditConfig.DeviceSlot[channel];
  return slot < SLOT_COUNT ? slot : 0;
}

// ---------------------------------------------------------------------------
// Filling

void FillTriggerList(HWND dialog, int ch) {
  const int last = LastTriggerSource(gJoystickPresent);
  // A stored source beyond the last one available, for instance when that limit depends on a
  // joystick now absent, is reset in the working copy just by showing the channel.
  if (gEditConfig.TriggerSource[ch] > last) gEditConfig.TriggerSource[ch] = 0;
  Send(dialog, IDC_CF_TRIGGER, CB_RESETCONTENT);
  for (int source = 0; source <= last; ++source) {
    // Large enough for a full channel name of 2048 characters behind the words "level of ".
    char text[2100] = "";
    const int id = TriggerSourceStringId(source);
    // String id 0 marks a source that is the level of a channel: source 1 uses the name of channel
    // 0. Negative ids are reserved numbers; they still get an entry so that list position and
    // source number stay equal.
    if (id == 0)
      std::snprintf(text, sizeof text, "level of %s", gEditConfig.Name[source - 1]);
    else if (id < 0)
      std::snprintf(text, sizeof text, "reserved");
    else
      LoadStringA(gInstance, id, text, sizeof text);
    const LRESULT index = Send(dialog, IDC_CF_TRIGGER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    Send(dialog, IDC_CF_TRIGGER, CB_SETITEMDATA, index, source);
  }
  Select(dialog, IDC_CF_TRIGGER, gEditConfig.TriggerSource[ch]);
}

void FillKeyList(HWND dialog, int ch) {
  Send(dialog, IDC_CF_KEY, CB_RESETCONTENT);
  for (int i = 0; i < IDS_KEY_LIST_COUNT; ++i) {
    char text[64] = "";
    LoadStringA(gInstance, IDS_KEY_LIST_FIRST + i, text, sizeof text);
    CleanMenuText(text);
    Send(dialog, IDC_CF_KEY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  const int source = gEditConfig.TriggerSource[ch];
  // Eight trigger sources stand for keys, and each has its own key code. The third of them,
  // TRIGGER_KEY_FIRST + 2, reads gTriggerKeyCodes[2].
  if (source >= TRIGGER_KEY_FIRST && source < TRIGGER_KEY_FIRST + 8)
    Select(dialog, IDC_CF_KEY, gTriggerKeyCodes[source - TRIGGER_KEY_FIRST]);
}

void FillGateList(HWND dialog, int control, int32_t* gate) {
  const int last = LastTriggerSource(gJoystickPresent);
  // The pointer leads to the live trigger logic, not to the working copy, so this reset stays in
  // force even if the dialog is cancelled.
  if (*gate > last) *gate = 0;
  Send(dialog, control, CB_RESETCONTENT);
  Send(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("nothing"));
  for (int source = TRIGGER_BUTTON1; source <= last; ++source) {
    // The own-marker source cannot be given a text from the string table here and keeps a dash.
    // The entry must still exist, or the later positions would no longer fit GateSourceToEntry and
    // GateEntryToSource.
    char text[128] = "-";
    if (source != TRIGGER_OWN_MARKER) LoadStringA(gInstance, source + 18, text, sizeof text);
    Send(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  Select(dialog, control, GateSourceToEntry(*gate, gJoystickPresent));
}

bool IsTimeProgram(int source) {
  return source >= TRIGGER_TIME_PROGRAM_FIRST && source < TRIGGER_TIME_PROGRAM_FIRST + 8;
}

void ShowTimerControls(HWND dialog, int source) {
  const bool timer = source == TRIGGER_PERMANENT_LIMITED || source == TRIGGER_INTERVAL_TIMER;
  Show(dialog, IDC_CF_TIME_PROGRAM_EDIT, IsTimeProgram(source));
  Show(dialog, IDC_CF_TIMER, timer);
  Show(dialog, IDC_CF_TIMER_UNIT, timer);
}

void ShowGateIntervals(HWND dialog) {
  Show(dialog, IDC_CF_GATE_INTERVALS, IsTimeProgram(gTriggerLogicSettings.triggerand));
  Show(dialog, IDC_CF_GATE2_INTERVALS, IsTimeProgram(gTriggerLogicSettings.triggerand2));
}

void FillIntervalTimer(HWND dialog) {
  // The unit indexes UNITS and the conversions, so a stored value outside 0 to 2 is repaired
  // before use.
  if (gRunTimes.TimerUnit < 0 || gRunTimes.TimerUnit > 2) gRunTimes.TimerUnit = 0;
  char text[64];
  FormatIntervalText(text, sizeof text, gRunTimes.TimerPeriod, gRunTimes.TimerUnit);
  SetDlgItemTextA(dialog, IDC_CF_TIMER, text);
  FillList(dialog, IDC_CF_TIMER_UNIT, UNITS);
  Select(dialog, IDC_CF_TIMER_UNIT, gRunTimes.TimerUnit);
}

void FillGainControls(HWND dialog, int ch) {
  const int type = gEditConfig.DeviceType[ch];
  // The device type decides what the gain control means: a factor for boards, a range index for
  // type 1. For other types it is hidden and the voice notes box takes over.
  const bool board = type == 3 || type == NI_DAQMX || type == 5;
  const bool range = type == 1;
  if (board) {
    if (type == 5) FillList(dialog, IDC_CF_GAIN, TYPE5_GAINS);
    else FillList(dialog, IDC_CF_GAIN, BOARD_GAINS);
    // Boards have no gain entry below 1, so a smaller stored value is raised before its text is
    // looked up.
    if (gEditConfig.Gain[ch] < 1) gEditConfig.Gain[ch] = 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", gEditConfig.Gain[ch]);
    SelectText(dialog, IDC_CF_GAIN, text);
    SetDlgItemTextA(dialog, IDC_CF_GAIN_LABEL, "Gain:");
  } else if (range) {
    FillList(dialog, IDC_CF_GAIN, RANGES);
    const int index = gEditConfig.Gain[ch];
    Select(dialog, IDC_CF_GAIN, index < 0 || index >= 11 ? 0 : index);
    SetDlgItemTextA(dialog, IDC_CF_GAIN_LABEL, "Range");
  }
  for (int control : {IDC_CF_GAIN, IDC_CF_GAIN_LABEL}) Show(dialog, control, board || range);
  Show(dialog, IDC_CF_GAIN_VOLT, range);
  Show(dialog, IDC_CF_VOICE_NOTES, !board && !range);
  // This relies on the voice notes box having been set and on FillPageFlags having run, because it
  // disables the file number and increment controls which that function may have enabled.
  if (!board && !range && Checked(dialog, IDC_CF_VOICE_NOTES)) {
    Enable(dialog, IDC_CF_FILE_NUMBER, false);
    Enable(dialog, IDC_CF_INCREMENT, false);
    Show(dialog, IDC_CF_NAME, false);
  } else {
    Show(dialog, IDC_CF_NAME, true);
  }
}

void ShowDisplayFields(HWND dialog) {
  // Mode 1 shows the waveform range, 2 the spectrogram fields and 3 the amplitude range. With mode
  // 0 all of these stay hidden.
  const int mode = gEditConfig.Display;
  Show(dialog, IDC_CF_RANGE_WAVEFORM, mode == 1);
  Show(dialog, IDC_CF_RANGE_SPECTROGRAM, mode == 2);
  Show(dialog, IDC_CF_CONTRAST, mode == 2);
  Show(dialog, IDC_CF_DISPLAY_KHZ, mode == 2);
  Show(dialog, IDC_CF_MORE, mode == 2);
  Show(dialog, IDC_CF_RANGE_AMPLITUDE, mode == 3);
  Show(dialog, IDC_CF_DISPLAY_PERCENT, mode >= 1 && mode <= 3);
}

void FillDisplay(HWND dialog) {
  Send(dialog, IDC_CF_DISPLAY, CB_RESETCONTENT);
  for (int i = 0; i < 4; ++i) {
    char text[64] = "";
    LoadStringA(gInstance, IDS_DISPLAY_MODE_FIRST + i, text, sizeof text);
    Send(dialog, IDC_CF_DISPLAY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  Select(dialog, IDC_CF_DISPLAY, gEditConfig.Display);
  ShowDisplayFields(dialog);
  // All four numbers are set even though the mode hides some of them, because ReadDisplayAndFft
  // reads all four fields back.
  SetNumber(dialog, IDC_CF_RANGE_WAVEFORM, "%3.1f", gEditConfig.DispRangeWaveform);
  SetNumber(dialog, IDC_CF_RANGE_AMPLITUDE, "%3.1f", gEditConfig.DispRangeAmplitude);
  SetNumber(dialog, IDC_CF_RANGE_SPECTROGRAM, "%3.1f", gEditConfig.DispRangeSpectrogram);
  SetNumber(dialog, IDC_CF_CONTRAST, "%3.1f", gEditConfig.DispSpectrogramContrast);
}

void ShowFrequencyStep(HWND dialog) {
  // Guards the division below against a stored length of 0 or less. The step is a whole number:
  // 250000 Hz with 1024 points shows 244.
  const int fft = gEditConfig.FftLength > 0 ? gEditConfig.FftLength : 1;
  char text[32];
  std::snprintf(text, sizeof text, "%i", gEditConfig.SampleRate[SlotOfChannel(Channel())] / fft);
  SetDlgItemTextA(dialog, IDC_CF_FREQ_STEP, text);
}

void FillFftControls(HWND dialog) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", gEditConfig.FftLength);
  SelectText(dialog, IDC_CF_FFT_SIZE, text);
  // A stored code that matches no entry is shown as the first one, "0".
  int overlap = 0;
  for (int i = 0; i < 4; ++i)
    if (OVERLAP_CODES[i] == gEditConfig.Overlap) overlap = i;
  Select(dialog, IDC_CF_OVERLAP, overlap);
  Check(dialog, IDC_CF_FLOAT_FFT, gEditConfig.FloatFft);
  Check(dialog, IDC_CF_ALT_TRIGGER, gWlzTriggerAlt);
  // Enlarge is stored from 1 to 4 while the list counts from 0.
  Select(dialog, IDC_CF_ENLARGE, gEditConfig.Enlarge - 1);
  ShowFrequencyStep(dialog);
}

bool PerChannelFileSizes() { return gEnableFileSizeCh != 0; }

void FillChannelList(HWND dialog) {
  // The list is rebuilt from scratch, so its scroll position is kept here and restored last, after
  // selecting a row may have scrolled it.
  const int top = static_cast<int>(Send(dialog, IDC_CF_CHANNEL_LIST, LB_GETTOPINDEX));
  Send(dialog, IDC_CF_CHANNEL_LIST, LB_RESETCONTENT);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    char device[256];
    FormatChannelDeviceText(c, device, sizeof device);
    ChannelListLineInput input{};
    input.DeviceText = device;
    input.MonitorOn = gMonitorSettings.Channel[c].Mode != 0;
    // With multichannel files the criteria appear only on the first channel of a device group. The
    // call also rebuilds gDeviceGroups as it goes.
    input.ShowCriteria = !gMultichannelFile || BuildDeviceChannelLists(c);
    // AutoTransfer holds the channel number plus one, so 0 means no channel: channel 2 is marked
    // by the value 3.
    input.ToAnalysis = gEditConfig.AutoTransfer == c + 1 || gAutoTransferAllChannels;
    char line[512];
    FormatChannelListLine(line, sizeof line, &gEditConfig, c, &input);
    Send(dialog, IDC_CF_CHANNEL_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  Send(dialog, IDC_CF_CHANNEL_LIST, LB_SETCURSEL, Channel());
  if (top > 0) Send(dialog, IDC_CF_CHANNEL_LIST, LB_SETTOPINDEX, top);
}

void FillCriteria(HWND dialog, int ch) {
  const float level = gEditConfig.TriggerLevel[ch];
  // Small levels get three decimals and larger ones a single decimal, so 0.75 is formatted as
  // 0.750 and 12.5 as 12.5.
  SetNumber(dialog, IDC_CF_LEVEL, level < 5 ? "%4.3f" : "%4.1f", level);
  SetNumber(dialog, IDC_CF_FREQ_LOW, "%6.3f", gEditConfig.TriggerFreqLow[ch] / 1000.0);
  SetNumber(dialog, IDC_CF_FREQ_HIGH, "%6.3f", gEditConfig.TriggerFreqHigh[ch] / 1000.0);
  SetNumber(dialog, IDC_CF_ENTROPY_LIMIT, "%3.f", gEditConfig.EntropyLimit[ch] * 100.0);
  Send(dialog, IDC_CF_MAX_FILE_SIZE, EM_LIMITTEXT, MAX_FILE_SIZE_LIMIT);
  // The field serves either the channel's own limit or the common one. ReadMaxFileSize must make
  // the same choice, or the number would land in the wrong setting.
  SetNumber(dialog, IDC_CF_MAX_FILE_SIZE, "%f",
            PerChannelFileSizes() ? gMaxFileSize.channelMinutes[ch] : gMaxFileSize.minutes);
  // The lists are refilled before the numbers are set, because emptying a combo box also clears
  // its edit text.
  FillList(dialog, IDC_CF_HOLD, HOLDS);
  FillList(dialog, IDC_CF_PRETRIGGER, PRETRIGGERS);
  SetNumber(dialog, IDC_CF_HOLD, "%6.3f", gEditConfig.HoldTime[ch]);
  SetNumber(dialog, IDC_CF_PRETRIGGER, "%6.3f", gEditConfig.Pretrigger[ch]);
  SetNumber(dialog, IDC_CF_DURATION, "%6.3f", gEditConfig.MinDuration[ch]);
  SetNumber(dialog, IDC_CF_SYLLABLE, "%6.3f", gEditConfig.MinSyllable[ch]);
}

void FillWhistleTracking(HWND dialog, int ch) {
  Check(dialog, IDC_CF_WHISTLE, gEditConfig.WhistleTracking[ch]);
  Check(dialog, IDC_CF_WT_SLOPE, gEditConfig.WtSlope[ch]);
  Check(dialog, IDC_CF_WT_LEVEL, gEditConfig.WtLevel[ch]);
  Check(dialog, IDC_CF_BCF_ENABLE, gEditConfig.WtBcf[ch]);
  Check(dialog, IDC_CF_REJECT_WIND, gEditConfig.RejectWind[ch]);
  Check(dialog, IDC_CF_TIMECODE, gEditConfig.DiTimeCode[ch]);
  Send(dialog, IDC_CF_TIMECODE_TEXT, EM_LIMITTEXT, TIMECODE_LIMIT);
  SetDlgItemTextA(dialog, IDC_CF_TIMECODE_TEXT, gEditConfig.DiTimeCodeText[ch]);
  SetDlgItemInt(dialog, IDC_CF_WT_MAX_CHANGE, gEditConfig.WtMaxChange[ch], TRUE);
  SetDlgItemInt(dialog, IDC_CF_WT_MIN_CHANGE, gEditConfig.WtMinChange[ch], TRUE);
  // Stored in seconds and shown in milliseconds: 0.005 appears as 5.00. ReadChannelControls scales
  // back by 0.001.
  SetNumber(dialog, IDC_CF_WT_MIN_DUR, "%.2f", gEditConfig.WtMinDur[ch] * 1000.0);
}

void FillPageFlags(HWND dialog, int ch) {
  const bool active = gEditConfig.Active[ch] != 0;
  const bool track = gFileNameSettings.track != 0;
  Check(dialog, IDC_CF_ACTIVE, active);
  for (int control : ACTIVE_ONLY_CONTROLS) Enable(dialog, control, active);
  Enable(dialog, IDC_CF_FILE_NUMBER, active && track);
  char text[32];
  // The page shows one more than the stored number, so a stored 0 reads 1. ReadChannelControls
  // subtracts the one again through its offset of -1.
  std::snprintf(text, sizeof text, "%li", static_cast<long>(gEditConfig.FileNumber[ch]) + 1);
  SetDlgItemTextA(dialog, IDC_CF_FILE_NUMBER, text);
  Send(dialog, IDC_CF_NAME, EM_LIMITTEXT, NAME_LIMIT);
  SetDlgItemTextA(dialog, IDC_CF_NAME, gEditConfig.Name[ch]);
  Check(dialog, IDC_CF_ENERGY, gEditConfig.Energy[ch]);
  Check(dialog, IDC_CF_RMS, gEditConfig.Rms[ch]);
  Check(dialog, IDC_CF_INCREMENT, gEditConfig.Increment[ch]);
  Check(dialog, IDC_CF_RANGE, gEditConfig.FreqRange[ch]);
  Check(dialog, IDC_CF_ENTROPY, gEditConfig.EntropyEnable[ch]);
  Enable(dialog, IDC_CF_INCREMENT, track);
  // The energy option depends on the frequency range switch, which is why a click on that switch
  // refills the page.
  Enable(dialog, IDC_CF_ENERGY, gEditConfig.FreqRange[ch] != 0);
}

void FillGeneralFields(HWND dialog, int ch) {
  Check(dialog, IDC_CF_AUTO_TRANSFER, gEditConfig.AutoTransfer == ch + 1);
  Check(dialog, IDC_CF_AUTO_TRANSFER_WAIT, gEditConfig.AutoTransferWait);
  Check(dialog, IDC_CF_MULTICHANNEL_FILE, gMultichannelFile);
  Check(dialog, IDC_CF_SHOW_TIMECODE, gShowTimeCode);
  Check(dialog, IDC_CF_SUBFOLDERS, gWavFolderSubfolders);
  Check(dialog, IDC_CF_GATE_INVERT, gTriggerLogicSettings.triggerandnot);
  Check(dialog, IDC_CF_GATE2_INVERT, gTriggerLogicSettings.triggerandnot2);
}

}  // namespace

void FillConfigurationDialog(HWND dialog) {
  gFilling = true;
  // The selected list row decides which channel is shown, and gDialogChannel follows it. Callers
  // therefore have to read the old channel's page before calling this function, since afterwards
  // the global names the new one.
  int ch = static_cast<int>(Send(dialog, IDC_CF_CHANNEL_LIST, LB_GETCURSEL));
  if (ch < 0 || ch >= CHANNEL_COUNT) ch = Channel();
  gDialogChannel = static_cast<uint8_t>(ch);

  SetDlgItemTextA(dialog, IDC_CF_ALT_TRIGGER, "enable left-click as alternative trigger source");
  for (int control : HIDDEN_CONTROLS) Show(dialog, control, false);
  Send(dialog, IDC_CF_NIDAQ_DI_TEXT, EM_LIMITTEXT, DI_TEXT_LIMIT);
  SetDlgItemTextA(dialog, IDC_CF_NIDAQ_DI_TEXT, gNiDaqmxSettings.DiLines);
  Check(dialog, IDC_CF_NIDAQ_DI, gNiDaqmxSettings.DiEnable);
  Enable(dialog, IDC_CF_NIDAQ_DI_TEXT, gNiDaqmxSettings.DiEnable != 0);

  // Must run before the source is read on the next line, because it may replace a source that is
  // not available.
  FillTriggerList(dialog, ch);
  const int source = gEditConfig.TriggerSource[ch];
  ShowTimerControls(dialog, source);
  FillIntervalTimer(dialog);
  // Resolving the device can change the shown channel's type, so this has to come before the gain
  // controls and the channel rows that depend on it.
  BuildDeviceLists(dialog);
  // Set before FillGainControls, which reads this box back to decide whether the name and file
  // number can be edited.
  Check(dialog, IDC_CF_VOICE_NOTES, gEditConfig.Notes == ch + 1);
  Check(dialog, IDC_CF_TOGGLE, gEditConfig.Toggle[ch]);
  Check(dialog, IDC_CF_INVERT, gEditConfig.Invert[ch]);
  FillKeyList(dialog, ch);
  FillWhistleTracking(dialog, ch);
  FillPageFlags(dialog, ch);
  FillGainControls(dialog, ch);
  FillCriteria(dialog, ch);
  FillChannelList(dialog);
  FillDisplay(dialog);
  FillGeneralFields(dialog, ch);
  FillFftControls(dialog);

  UpdateWhistleTrackingTexts(dialog, ch);
  Enable(dialog, IDC_CF_BANDPASS, false);
  Show(dialog, IDC_CF_PRETRIGGER, true);
  Show(dialog, IDC_CF_HOLD, true);
  ShowPerFileTriggerControls(dialog, ch);
  EnableTriggerCriteriaControls(dialog, ch);
  Show(dialog, IDC_CF_SHOW_TIMECODE, false);
  Show(dialog, IDC_CF_TIMECODE, false);
  ShowTriggerSourceControls(dialog, source);

  FillGateList(dialog, IDC_CF_GATE, &gTriggerLogicSettings.triggerand);
  FillGateList(dialog, IDC_CF_GATE2, &gTriggerLogicSettings.triggerand2);
  ShowGateIntervals(dialog);
  // Cleared outright rather than restored, so a caller that goes on writing controls after this
  // call has to set the flag again.
  gFilling = false;
}

void DisableDeviceControlsWhileMonitoring(HWND dialog) {
  if (!gMonitoring) return;
  for (int control : DEVICE_CONTROLS) Enable(dialog, control, false);
}

namespace {

void ReadGain(HWND dialog, int ch) {
  const int type = gEditConfig.DeviceType[ch];
  const int index = Selection(dialog, IDC_CF_GAIN);
  if (index < 0) return;
  // Type 1 stores the position in RANGES, while types 3 to 5 store the number written in the
  // entry: choosing "20" stores 20.
  if (type == 1) {
    gEditConfig.Gain[ch] = static_cast<int16_t>(index);
  } else if (type >= 3 && type <= 5) {
    char text[16] = "";
    Send(dialog, IDC_CF_GAIN, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    gEditConfig.Gain[ch] = static_cast<int16_t>(std::atoi(text));
  }
}

void ReadDevice(HWND dialog, int ch) {
  const int index = Selection(dialog, IDC_CF_DEVICE);
  if (index >= 0) {
    const LRESULT data = Send(dialog, IDC_CF_DEVICE, CB_GETITEMDATA, index);
    gEditConfig.DeviceSlot[ch] = static_cast<uint8_t>(index);
    // The low byte of the item data is the type and the next byte the device number, so 0x0203
    // means type 3, number 2.
    gEditConfig.DeviceType[ch] = static_cast<uint8_t>(data & 0xFF);
    gEditConfig.DeviceNumber[ch] = static_cast<uint8_t>((data >> 8) & 0xFF);
  }
  const int deviceChannel = Selection(dialog, IDC_CF_DEVICE_CHANNEL);
  if (deviceChannel >= 0 && deviceChannel < CHANNEL_COUNT)
    gEditConfig.DeviceChannel[ch] = static_cast<uint8_t>(deviceChannel);
}

void ReadTrigger(HWND dialog, int ch) {
  const int index = Selection(dialog, IDC_CF_TRIGGER);
  if (index >= 0) {
    // The source number comes from the item data and is checked against the sources currently
    // available before it is stored.
    const LRESULT source = Send(dialog, IDC_CF_TRIGGER, CB_GETITEMDATA, index);
    if (source >= 0 && source <= LastTriggerSource(gJoystickPresent))
      gEditConfig.TriggerSource[ch] = static_cast<uint8_t>(source);
  }
}

// The key list entry of a key trigger; the list never indexes past its 77 keys.
void StoreTriggerKey(HWND dialog, int source) {
  // Sources that are not one of the eight key triggers have no place in gTriggerKeyCodes, so the
  // key list is ignored for them.
  if (source < TRIGGER_KEY_FIRST || source >= TRIGGER_KEY_FIRST + 8) return;
  const int key = Selection(dialog, IDC_CF_KEY);
  if (key >= 0 && key < IDS_KEY_LIST_COUNT) gTriggerKeyCodes[source - TRIGGER_KEY_FIRST] = key;
}

void ReadGate(HWND dialog, int control, int32_t* gate) {
  const int entry = Selection(dialog, control);
  if (entry >= 0) *gate = GateEntryToSource(entry);
}

void ReadBaseDirectory(HWND dialog) {
  char text[PATH_TEXT_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_CF_BASE_DIRECTORY, text, BASE_DIRECTORY_LIMIT + 1);
  TrimBlanks(text);
  const size_t length = std::strlen(text);
  // Keeps the base directory ending in a backslash so names can be appended directly. An empty
  // text stays empty and does not turn into a root path.
  if (length > 0 && text[length - 1] != '\\') std::strcat(text, "\\");
  std::snprintf(gEditConfig.BaseDirectory, sizeof gEditConfig.BaseDirectory, "%s", text);
}

void ReadIntervalTimer(HWND dialog) {
  int unit = Selection(dialog, IDC_CF_TIMER_UNIT);
  if (unit < 0 || unit > 2) unit = gRunTimes.TimerUnit;
  char text[64] = "";
  GetDlgItemTextA(dialog, IDC_CF_TIMER, text, sizeof text);
  double value;
  // The typed number counts in the chosen unit, so both are stored together. A text that is no
  // number keeps the old period, yet the new unit is still taken.
  if (ReadFieldNumber(text, &value)) gRunTimes.TimerPeriod = IntervalTextToSeconds(text, unit);
  gRunTimes.TimerUnit = unit;
}

void ReadMaxFileSize(HWND dialog, int ch) {
  float* minutes = PerChannelFileSizes() ? &gMaxFileSize.channelMinutes[ch] : &gMaxFileSize.minutes;
  ReadTime(dialog, IDC_CF_MAX_FILE_SIZE, minutes);
}

void ReadDisplayAndFft(HWND dialog) {
  char text[16] = "";
  const int fft = Selection(dialog, IDC_CF_FFT_SIZE);
  if (fft >= 0) {
    Send(dialog, IDC_CF_FFT_SIZE, CB_GETLBTEXT, fft, reinterpret_cast<LPARAM>(text));
    if (std::atoi(text) > 0) gEditConfig.FftLength = static_cast<int16_t>(std::atoi(text));
  }
  const int overlap = Selection(dialog, IDC_CF_OVERLAP);
  // The list index is translated into the stored code, so index 2, shown as "75", stores 4.
  if (overlap >= 0 && overlap < 4) gEditConfig.Overlap = static_cast<int16_t>(OVERLAP_CODES[overlap]);
  gEditConfig.FloatFft = Checked(dialog, IDC_CF_FLOAT_FFT);
  gWlzTriggerAlt = Checked(dialog, IDC_CF_ALT_TRIGGER);
  ReadFloat(dialog, IDC_CF_RANGE_WAVEFORM, &gEditConfig.DispRangeWaveform);
  ReadFloat(dialog, IDC_CF_RANGE_AMPLITUDE, &gEditConfig.DispRangeAmplitude);
  ReadFloat(dialog, IDC_CF_RANGE_SPECTROGRAM, &gEditConfig.DispRangeSpectrogram);
  ReadFloat(dialog, IDC_CF_CONTRAST, &gEditConfig.DispSpectrogramContrast);
  const int display = Selection(dialog, IDC_CF_DISPLAY);
  if (display >= 0 && display < 4) gEditConfig.Display = static_cast<uint8_t>(display);
}

void ReadChannelBoxes(HWND dialog, int ch) {
  gEditConfig.Active[ch] = Checked(dialog, IDC_CF_ACTIVE);
  gEditConfig.Toggle[ch] = Checked(dialog, IDC_CF_TOGGLE);
  gEditConfig.Invert[ch] = Checked(dialog, IDC_CF_INVERT);
  gEditConfig.WhistleTracking[ch] = Checked(dialog, IDC_CF_WHISTLE);
  gEditConfig.WtSlope[ch] = Checked(dialog, IDC_CF_WT_SLOPE);
  gEditConfig.WtLevel[ch] = Checked(dialog, IDC_CF_WT_LEVEL);
  gEditConfig.WtBcf[ch] = Checked(dialog, IDC_CF_BCF_ENABLE);
  gEditConfig.RejectWind[ch] = Checked(dialog, IDC_CF_REJECT_WIND);
  gEditConfig.DiTimeCode[ch] = Checked(dialog, IDC_CF_TIMECODE);
  GetDlgItemTextA(dialog, IDC_CF_TIMECODE_TEXT, gEditConfig.DiTimeCodeText[ch],
                  sizeof gEditConfig.DiTimeCodeText[ch]);
  gEditConfig.Energy[ch] = Checked(dialog, IDC_CF_ENERGY);
  gEditConfig.Rms[ch] = Checked(dialog, IDC_CF_RMS);
  gEditConfig.FreqRange[ch] = Checked(dialog, IDC_CF_RANGE);
  gEditConfig.EntropyEnable[ch] = Checked(dialog, IDC_CF_ENTROPY);
  gEditConfig.Increment[ch] = Checked(dialog, IDC_CF_INCREMENT);
  // Both marks name one channel; clearing the box clears only this channel's mark.
  if (Checked(dialog, IDC_CF_AUTO_TRANSFER)) gEditConfig.AutoTransfer = ch + 1;
  else if (gEditConfig.AutoTransfer == ch + 1) gEditConfig.AutoTransfer = 0;
  // Works like the transfer mark above: the value is the channel number plus one, and 0 stands for
  // none.
  if (Checked(dialog, IDC_CF_VOICE_NOTES)) gEditConfig.Notes = ch + 1;
  else if (gEditConfig.Notes == ch + 1) gEditConfig.Notes = 0;
  gEditConfig.AutoTransferWait = Checked(dialog, IDC_CF_AUTO_TRANSFER_WAIT);
}

void ReadGeneralBoxes(HWND dialog) {
  // What is read here goes straight into live settings outside the working copy, so Cancel does
  // not take it back.
  gMultichannelFile = Checked(dialog, IDC_CF_MULTICHANNEL_FILE);
  gWavFolderSubfolders = Checked(dialog, IDC_CF_SUBFOLDERS);
  gShowTimeCode = Checked(dialog, IDC_CF_SHOW_TIMECODE);
  gTriggerLogicSettings.triggerandnot = Checked(dialog, IDC_CF_GATE_INVERT);
  gTriggerLogicSettings.triggerandnot2 = Checked(dialog, IDC_CF_GATE2_INVERT);
  ReadGate(dialog, IDC_CF_GATE, &gTriggerLogicSettings.triggerand);
  ReadGate(dialog, IDC_CF_GATE2, &gTriggerLogicSettings.triggerand2);
}

void ReadNiDaqmxLines(HWND dialog) {
  char text[DI_TEXT_LIMIT + 1] = "";
  GetDlgItemTextA(dialog, IDC_CF_NIDAQ_DI_TEXT, text, sizeof text);
  TrimBlanks(text);
  std::snprintf(gNiDaqmxSettings.DiLines, sizeof gNiDaqmxSettings.DiLines, "%s", text);
  gNiDaqmxSettings.DiEnable = Checked(dialog, IDC_CF_NIDAQ_DI);
  // The line settings above are live, so the menu is updated at once; without a main window there
  // is no menu to update.
  if (gMainWindow) UpdateMenuChecks(gMainWindow);
}

}  // namespace

void ReadChannelControls(HWND dialog) {
  // The page is stored to gDialogChannel, not to the selected list row. When the row changes, the
  // list already points to the new channel while the controls still hold the old one's values.
  const int ch = Channel();
  ReadNiDaqmxLines(dialog);
  ReadDevice(dialog, ch);
  ReadTrigger(dialog, ch);
  // Comes after ReadTrigger, so the key shown is stored for the source that is now selected.
  // OnTriggerChange saves the key of the former source itself.
  StoreTriggerKey(dialog, gEditConfig.TriggerSource[ch]);
  ReadChannelBoxes(dialog, ch);
  ReadGeneralBoxes(dialog);
  ReadFloat(dialog, IDC_CF_WT_MIN_DUR, &gEditConfig.WtMinDur[ch], 0.001);
  ReadInteger(dialog, IDC_CF_WT_MAX_CHANGE, &gEditConfig.WtMaxChange[ch]);
  ReadInteger(dialog, IDC_CF_WT_MIN_CHANGE, &gEditConfig.WtMinChange[ch]);
  GetDlgItemTextA(dialog, IDC_CF_NAME, gEditConfig.Name[ch], NAME_LIMIT + 1);
  ReadFloat(dialog, IDC_CF_LEVEL, &gEditConfig.TriggerLevel[ch]);
  ReadGain(dialog, ch);
  ReadFloat(dialog, IDC_CF_FREQ_LOW, &gEditConfig.TriggerFreqLow[ch], 1000.0);
  ReadFloat(dialog, IDC_CF_FREQ_HIGH, &gEditConfig.TriggerFreqHigh[ch], 1000.0);
  ReadFloat(dialog, IDC_CF_ENTROPY_LIMIT, &gEditConfig.EntropyLimit[ch], 0.01);
  ReadTime(dialog, IDC_CF_HOLD, &gEditConfig.HoldTime[ch]);
  ReadTime(dialog, IDC_CF_DURATION, &gEditConfig.MinDuration[ch]);
  ReadTime(dialog, IDC_CF_SYLLABLE, &gEditConfig.MinSyllable[ch]);
  double pretrigger;
  if (GetNumber(dialog, IDC_CF_PRETRIGGER, &pretrigger))
    gEditConfig.Pretrigger[ch] = ClampPretrigger(pretrigger);
  ReadInteger(dialog, IDC_CF_FILE_NUMBER, &gEditConfig.FileNumber[ch], -1);
  ReadDisplayAndFft(dialog);
  ReadBaseDirectory(dialog);
  ReadIntervalTimer(dialog);
  ReadMaxFileSize(dialog, ch);
  const int slot = gSelectedDeviceSlot < SLOT_COUNT ? gSelectedDeviceSlot : 0;
  // Written as a negated comparison so that a length that is not a number is caught along with
  // those that are too short.
  if (!(gEditConfig.BufferLength[slot] >= 0.001f)) gEditConfig.BufferLength[slot] = 0.001f;
}

int ValidateFileNameText(HWND owner, const char* text, int pathsAllowed) {
  for (const char* p = text; *p; ++p) {
    // Colon and backslash are accepted only for paths: "C:\data" passes as base directory, but
    // "a:b" is refused as a channel name. The first bad character is reported and ends the check.
    const bool pathCharacter = *p == ':' || *p == '\\';
    if (!std::strchr("\"*/<>?|", *p) && (!pathCharacter || pathsAllowed)) continue;
    char message[64];
    std::snprintf(message, sizeof message, "The character %c is not allowed in filenames!", *p);
    gConfigurationMessageBox(owner, message, CAPTION, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  return 1;
}

namespace {

// The base directory can be made when it exists as a folder or its nearest existing ancestor
// is a folder; nothing is created here.
bool CanCreateBaseDirectory(const char* path) {
  // Works on its own copy, cutting one path level after another. For "C:\data\bats\" with only
  // "C:\data" present, it tests "C:\data\bats", then "C:\data", and returns true.
  char folder[PATH_TEXT_SIZE];
  std::snprintf(folder, sizeof folder, "%s", path);
  size_t length = std::strlen(folder);
  while (length > 0) {
    while (length > 0 && folder[length - 1] == '\\') folder[--length] = 0;
    if (length == 0) break;
    const DWORD attributes = GetFileAttributesA(folder);
    // The first level that exists decides. If it is a plain file, no folder can be made below it
    // and the answer is false.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // "C:" and "\\server\share" are roots: they exist or nothing below them can be made.
    if (length == 2 && folder[1] == ':') return false;
    while (length > 0 && folder[length - 1] != '\\') folder[--length] = 0;
  }
  return false;
}

bool ShownOnPage(HWND dialog, int control) {
  // Tests the control's own style bit. IsWindowVisible would also demand a visible parent and so
  // report hidden while the dialog itself is not shown.
  return (GetWindowLongA(GetDlgItem(dialog, control), GWL_STYLE) & WS_VISIBLE) != 0;
}

void RefuseField(HWND dialog, int control, const char* text) {
  AskUser(dialog, text, MB_OK | MB_ICONINFORMATION);
  // The focus is set after the message box has closed, so the user lands in the refused field.
  SetFocus(GetDlgItem(dialog, control));
}

// The shown number fields of the page, the sample rate of a listed device and the channel
// name: the first one refused is named and gets the focus. 1 when all pass.
int CheckPageEntries(HWND dialog) {
  char text[256];
  for (const NumberField& listed : NUMBER_FIELDS) {
    // A hidden field may hold an outdated text that the user could neither see nor correct, so it
    // must not block the page.
    if (!ShownOnPage(dialog, listed.Control)) continue;
    // Looked up again instead of using the table row directly, because only the lookup fills in
    // the maximum for the file number.
    const NumberField field = FindNumberField(listed.Control);
    char typed[64] = "";
    GetDlgItemTextA(dialog, field.Control, typed, sizeof typed);
    double value;
    if (ReadLimitedFieldNumber(typed, field.Min, field.Max, &value)) continue;
    FormatFieldRefusal(text, sizeof text, field.What, field.Min, field.Max);
    RefuseField(dialog, field.Control, text);
    return 0;
  }
  // The rate belongs to a device slot, so it is checked only when a slot is selected and the field
  // is shown.
  if (Selection(dialog, IDC_CF_SLOT) >= 0 && ShownOnPage(dialog, IDC_CF_RATE)) {
    char typed[64] = "";
    GetDlgItemTextA(dialog, IDC_CF_RATE, typed, sizeof typed);
    double value;
    if (!ReadLimitedFieldNumber(typed, 1, MAX_TYPED_SAMPLE_RATE, &value)) {
      FormatFieldRefusal(text, sizeof text, "Sampling rate (Hz)", 1, MAX_TYPED_SAMPLE_RATE);
      RefuseField(dialog, IDC_CF_RATE, text);
      return 0;
    }
  }
  char name[8] = "";
  GetDlgItemTextA(dialog, IDC_CF_NAME, name, sizeof name);
  TrimBlanks(name);
  if (!name[0]) {
    std::snprintf(text, sizeof text, "Enter a name for channel %d!", Channel() + 1);
    RefuseField(dialog, IDC_CF_NAME, text);
    return 0;
  }
  return 1;
}

// The checks of OK on the working copy: names, folder, unique names. 1 when all pass.
int CheckNamesAndFolder(HWND dialog) {
  if (!ValidateFileNameText(dialog, gEditConfig.BaseDirectory, 1)) return 0;
  int valid = 1;
  // The loop goes on after a bad name, so one pass reports each channel with a forbidden character
  // before the dialog refuses.
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (!ValidateFileNameText(dialog, gEditConfig.Name[c], 0)) valid = 0;
  if (!valid) return 0;
  // An empty name would put the channel's LOG and recordings into the base directory itself.
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    char name[8];
    std::snprintf(name, sizeof name, "%s", gEditConfig.Name[c]);
    TrimBlanks(name);
    // Inactive channels may stay unnamed; only a channel that is in use needs a name for its
    // files.
    if (!gEditConfig.Active[c] || name[0]) continue;
    char text[64];
    std::snprintf(text, sizeof text, "Enter a name for channel %d!", c + 1);
    AskUser(dialog, text, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  CreateDataFolders(dialog, &gEditConfig, 1);
  // Tested on the stored text, so the base directory has to have been read from the page before,
  // as ReadAndCheckPage does.
  if (!CanCreateBaseDirectory(gEditConfig.BaseDirectory)) {
    ShowStringMessage(dialog, STRING_CANNOT_CREATE_BASE);
    return 0;
  }
  if (HasEqualChannelNames(&gEditConfig)) {
    ShowStringMessage(dialog, IDS_UNIQUE_NAMES);
    return 0;
  }
  return 1;
}

// Hands over the remembered file numbers along with both records, so the copy can tell an edited
// number from one left alone.
void CopyBack() { CopyEditBack(&gConfig, &gEditConfig, gOpenedFileNumbers); }

void RememberFileNumbers() {
  // Sets the baseline for CopyBack: numbers equal to it count as unedited. That is how OnDefault
  // can reset the numbers in the copy without touching the live ones.
  std::memcpy(gOpenedFileNumbers, gEditConfig.FileNumber, sizeof gOpenedFileNumbers);
}

void RefillAll(HWND dialog) {
  FillConfigurationDialog(dialog);
  DisableDeviceControlsWhileMonitoring(dialog);
  // The fill has just selected gSelectedDeviceSlot, so the channel's own slot is chosen
  // afterwards. FillDevicePage then takes its slot from this selection, which fixes the order of
  // these two lines.
  Select(dialog, IDC_CF_SLOT, SlotOfChannel(Channel()));
  FillDevicePage(dialog);
}

// Every copy back of the working copy runs the checks of OK first.
int ReadAndCheckPage(HWND dialog) {
  // The raw texts are checked first because the readers silently keep the old value for a bad
  // entry; after reading, the mistake could no longer be noticed.
  if (!CheckPageEntries(dialog)) return 0;
  ReadChannelControls(dialog);
  return CheckNamesAndFolder(dialog);
}

void OnOk(HWND dialog) {
  if (!AskToStopMonitoring(dialog)) return;
  if (!ReadAndCheckPage(dialog)) return;
  // EndDialog only marks the dialog for closing and the handler runs on, so the copy and the
  // saving below still take place.
  EndDialog(dialog, 1);
  CopyBack();
  // Runs after CopyBack, because both the active marks and the numbers to be saved come from
  // gConfig.
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c]) SaveFileNumber(c);
  gConfigured = 1;
}

// "Copy!": the shown channel's trigger settings to every active channel.
void CopyChannelToActive(HWND dialog) {
  // Both parts of the page are read first, so that values typed just before the click are copied
  // too.
  ReadInputDeviceControls(dialog);
  ReadChannelControls(dialog);
  const int ch = Channel();
  Configuration& e = gEditConfig;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (c == ch || !e.Active[c]) continue;
// The size is that of one channel's element, so the same macro copies single numbers as well as
// text arrays such as DiTimeCodeText.
#define COPY_FIELD(field) std::memcpy(&e.field[c], &e.field[ch], sizeof e.field[c])
    COPY_FIELD(FileNumber); COPY_FIELD(TriggerLevel); COPY_FIELD(TriggerFreqLow);
    COPY_FIELD(TriggerFreqHigh); COPY_FIELD(Pretrigger); COPY_FIELD(MinDuration);
    COPY_FIELD(MinSyllable); COPY_FIELD(HoldTime); COPY_FIELD(TriggerSource); COPY_FIELD(Toggle);
    COPY_FIELD(Invert); COPY_FIELD(WhistleTracking); COPY_FIELD(DiTimeCode);
    COPY_FIELD(DiTimeCodeText); COPY_FIELD(WtMaxChange); COPY_FIELD(WtMaxChange2);
    COPY_FIELD(WtMinChange); COPY_FIELD(WtMinChange2); COPY_FIELD(WtMinDur); COPY_FIELD(WtMinDur2);
    COPY_FIELD(WtSlope); COPY_FIELD(WtLevel); COPY_FIELD(WtBcf); COPY_FIELD(WtOutside);
    COPY_FIELD(WtMonotonic); COPY_FIELD(HiLowRatioEnable); COPY_FIELD(HiLowRatio);
    COPY_FIELD(HiLowRatioFc); COPY_FIELD(RejectWind); COPY_FIELD(RwLevel); COPY_FIELD(RwEntropy);
    COPY_FIELD(RwDutyCycle); COPY_FIELD(RwTimeConstant); COPY_FIELD(RwHoldTime);
    COPY_FIELD(Energy); COPY_FIELD(Rms); COPY_FIELD(FreqRange); COPY_FIELD(Increment);
    COPY_FIELD(Gain); COPY_FIELD(EntropyLimit); COPY_FIELD(EntropyEnable);
#undef COPY_FIELD
    // The monitor settings are live and not part of the working copy, so this part of the copy
    // remains after Cancel.
    MonitorEntry& to = gMonitorSettings.Channel[c];
    const MonitorEntry& from = gMonitorSettings.Channel[ch];
    to.Mode = from.Mode;
    to.OutputDevice = from.OutputDevice;
    to.OutputChannel = from.OutputChannel;
    to.Decimation = from.Decimation;
    to.Bandwidth = from.Bandwidth;
    to.CenterFrequency = from.CenterFrequency;
    to.Delay = from.Delay;
    to.SayOverload = from.SayOverload;
    to.SayFrequency = from.SayFrequency;
    to.SayStartStop = from.SayStartStop;
  }
  const int slot = gSelectedDeviceSlot < SLOT_COUNT ? gSelectedDeviceSlot : 0;
  // Rate and buffers belong to device slots, so they go to each slot below PLAYBACK_SLOT, whether
  // or not an active channel uses it.
  for (int s = 0; s < PLAYBACK_SLOT; ++s) {
    e.SampleRate[s] = e.SampleRate[slot];
    e.BufferLength[s] = e.BufferLength[slot];
    e.BufferCount[s] = e.BufferCount[slot];
  }
  FillConfigurationDialog(dialog);
}

void OnIntervalUnit(HWND dialog) {
  const int unit = Selection(dialog, IDC_CF_TIMER_UNIT);
  if (unit < 0 || unit > 2) return;
  char text[64] = "";
  GetDlgItemTextA(dialog, IDC_CF_TIMER, text, sizeof text);
  // The number is rewritten from the old unit to the new one, which needs the old TimerUnit; the
  // global may be changed only after this call.
  ConvertIntervalText(text, sizeof text, gRunTimes.TimerUnit, unit);
  gRunTimes.TimerUnit = unit;
  SetDlgItemTextA(dialog, IDC_CF_TIMER, text);
}

void OnTriggerChange(HWND dialog) {
  const int ch = Channel();
  // At this moment the key list still shows the key of the former trigger. It has to be stored
  // before ReadTrigger changes the source, or it would be filed under the new one.
  StoreTriggerKey(dialog, gEditConfig.TriggerSource[ch]);
  ReadTrigger(dialog, ch);
  const int source = gEditConfig.TriggerSource[ch];
  // A newly chosen key trigger brings its own stored key into the list, replacing the one shown
  // for the former source.
  if (source >= TRIGGER_KEY_FIRST && source < TRIGGER_KEY_FIRST + 8)
    Select(dialog, IDC_CF_KEY, gTriggerKeyCodes[source - TRIGGER_KEY_FIRST]);
  ShowTimerControls(dialog, source);
  ShowTriggerSourceControls(dialog, source);
  EnableTriggerCriteriaControls(dialog, ch);
  DisableDeviceControlsWhileMonitoring(dialog);
}

void OnCriteriaBox(HWND dialog, int id) {
  const int ch = Channel();
  ReadTrigger(dialog, ch);
  // Only the switches that decide which controls are shown or enabled are read here; the rest of
  // the page waits for ReadChannelControls.
  gEditConfig.WhistleTracking[ch] = Checked(dialog, IDC_CF_WHISTLE);
  gEditConfig.RejectWind[ch] = Checked(dialog, IDC_CF_REJECT_WIND);
  gEditConfig.WtSlope[ch] = Checked(dialog, IDC_CF_WT_SLOPE);
  gEditConfig.DiTimeCode[ch] = Checked(dialog, IDC_CF_TIMECODE);
  ShowTriggerSourceControls(dialog, gEditConfig.TriggerSource[ch]);
  EnableTriggerCriteriaControls(dialog, ch);
  if (id == IDC_CF_WT_SLOPE) UpdateWhistleTrackingTexts(dialog, ch);
  // Ticking the time code box also ticks the box for showing it, but clearing it leaves the other
  // box alone.
  if (id == IDC_CF_TIMECODE && Checked(dialog, IDC_CF_TIMECODE)) Check(dialog, IDC_CF_SHOW_TIMECODE, true);
}

void OnBrowseBaseDirectory(HWND dialog) {
  char folder[PATH_TEXT_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_CF_BASE_DIRECTORY, folder, BASE_DIRECTORY_LIMIT + 1);
  const size_t length = std::strlen(folder);
  if (length == 0 || folder[length - 1] != '\\') std::strcat(folder, "\\");
  if (BrowseForFolder(dialog, folder)) {
    const size_t chosen = std::strlen(folder);
    // Appends the backslash only if there is room for it and the terminator.
    if (chosen > 0 && folder[chosen - 1] != '\\' && chosen + 1 < sizeof folder)
      std::strcat(folder, "\\");
  }
  // Only the field is changed here. ReadBaseDirectory carries the text into the working copy the
  // next time the page is read.
  SetDlgItemTextA(dialog, IDC_CF_BASE_DIRECTORY, folder);
}

void OnDefault(HWND dialog) {
  if (!AskToStopMonitoring(dialog)) return;
  // The defaults go into the working copy only; gConfig is not touched until a later OK or save
  // copies them back.
  ApplyConfigurationDefaults(&gEditConfig, 0);
  ApplyFileNameDefaults();
  // Defaults reset the file numbers only in the copy; the live numbers stay.
  RememberFileNumbers();
  FillConfigurationDialog(dialog);
  FillDevicePage(dialog);
}

void OnOpen(HWND dialog) {
  if (!AskToStopMonitoring(dialog)) return;
  char path[PATH_TEXT_SIZE];
  lstrcpynA(path, gConfigPath, sizeof path);
  // A cancelled choice or a refused file keeps the edits of the dialog.
  if (!BrowseForFileWithFilter(dialog, path, CONFIG_FILE_FILTER)) return;
  if (!OpenChosenConfiguration(dialog, path)) return;
  // The opened configuration is in gConfig by now, so the working copy is replaced as a whole and
  // earlier edits in the dialog are dropped.
  std::memcpy(&gEditConfig, &gConfig, sizeof gEditConfig);
  RememberFileNumbers();
  FillConfigurationDialog(dialog);
  Select(dialog, IDC_CF_SLOT, SlotOfChannel(0));
  FillDevicePage(dialog);
}

void OnSave(HWND dialog, bool newName) {
  if (!AskToStopMonitoring(dialog)) return;
  if (!ReadAndCheckPage(dialog)) return;
  // The device page is read after the checks and before the copy back, so that its last values are
  // part of what is saved.
  ReadInputDeviceControls(dialog);
  // The save calls below are given only a window, so gConfig has to hold the edits before they
  // run.
  CopyBack();
  if (!newName) {
    SaveConfiguration(gMainWindow);
    return;
  }
  SaveConfigurationAs(dialog);
  SetMainWindowTitle(nullptr);
}

void OnFileNames(HWND dialog) {
  if (!AskToStopMonitoring(dialog)) return;
  if (!ReadAndCheckPage(dialog)) return;
  CopyBack();
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_FILE_NAME_OPTIONS), dialog,
                  FileNameOptionsDlgProc, 0);
  // The digits and the tracking switch set in that dialog govern the limit and the enabled state
  // of the file number, so the page is filled again.
  FillConfigurationDialog(dialog);
}

void OnFileInput(HWND dialog) {
  const int slot = Selection(dialog, IDC_CF_SLOT);
  // The combo box decides which slot is meant, so the global follows it before the path is looked
  // up.
  if (slot >= 0 && slot < SLOT_COUNT) gSelectedDeviceSlot = static_cast<uint8_t>(slot);
  char path[FILE_DIALOG_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", gEditConfig.WavSourcePath[gSelectedDeviceSlot]);
  // A cancelled choice leaves the stored path as it was; the refill afterwards runs in both cases.
  if (BrowseForOpenFile(dialog, path, OPEN_WAV_FILE, 0, sizeof path))
    std::snprintf(gEditConfig.WavSourcePath[gSelectedDeviceSlot], PATH_TEXT_SIZE, "%s", path);
  FillConfigurationDialog(dialog);
  FillDevicePage(dialog);
}

// The output through which the shown slot's file source plays; dialog 140 edits the slot in
// gEditConfig, with "no output" offered.
void OnOutputDevice(HWND dialog) {
  const int slot = Selection(dialog, IDC_CF_SLOT);
  if (slot >= 0 && slot < SLOT_COUNT) gSelectedDeviceSlot = static_cast<uint8_t>(slot);
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_OUTPUT_DEVICE_SETTINGS), dialog, OutputDeviceSettingsDlgProc, 1);
  FillConfigurationDialog(dialog);
  FillDevicePage(dialog);
}

void OnSubDialog(HWND dialog, int resource, DLGPROC procedure, LPARAM parameter) {
  // The page is read before the sub-dialog opens, because the refill after it rewrites the
  // controls from the stored values and would otherwise lose unsaved entries.
  ReadChannelControls(dialog);
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(resource), dialog, procedure, parameter);
  FillConfigurationDialog(dialog);
}

// The time program of a trigger or gate source; its rows are edited in the live table.
void OnTimeProgram(HWND dialog, int source) {
  // Sources other than the eight time programs are ignored. The parameter is the program's index,
  // 0 for TRIGGER_TIME_PROGRAM_FIRST.
  if (!IsTimeProgram(source)) return;
  OnSubDialog(dialog, IDD_TIME_INTERVAL, TimeIntervalDefinitionDlgProc, source - TRIGGER_TIME_PROGRAM_FIRST);
}

void OnBatCallFilter(HWND dialog) {
  ReadChannelControls(dialog);
  // Device values are read as well, because the device page is filled again below from the working
  // copy.
  ReadInputDeviceControls(dialog);
  // The channel is passed counting from 1 here, whereas the monitor dialog is given it counting
  // from 0.
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_BAT_CALL_TRIGGER_FILTER), dialog,
                  BatCallTriggerFilterDlgProc, Channel() + 1);
  FillConfigurationDialog(dialog);
  FillDevicePage(dialog);
}

// The rodent-call settings go to every channel of the working copy.
void OnUsvSetup(HWND dialog) {
  ReadChannelControls(dialog);
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_USV_MONITORING_SETUP), dialog,
                  UsvMonitoringSetupDlgProc, 0);
  RefillAll(dialog);
}

// The device page switches one filter off when the other comes on.
void OnFilterSwitch(HWND dialog, int id) {
  const bool filling = gFilling;
  // Both branches rewrite the device controls, so their notifications are held back; the former
  // state returns afterwards, not simply false.
  gFilling = true;
  if (id == IDC_CF_KEEP_DI) {
    ReadInputDeviceControls(dialog);
    FillRateAndFormatLists(dialog);
  } else {
    SwitchInputFilter(dialog, id);
  }
  gFilling = filling;
  DisableDeviceControlsWhileMonitoring(dialog);
}

void OnCommand(HWND dialog, int id, int code) {
  // Setting a control's text or check state from code can send the same notifications as a user's
  // edit. Without this return, a half-filled page would be read back into the working copy.
  if (gFilling) return;
  switch (id) {
    case IDOK: OnOk(dialog); return;
    case IDCANCEL:
      // The settings beside the record keep what the page shows; the record edits are dropped.
      ReadChannelControls(dialog);
      EndDialog(dialog, 0);
      return;
    case IDC_CF_HELP: OpenHelpTopic(dialog, "configuration"); return;
    case IDC_CF_CHANNEL_LIST:
      if (code != LBN_SELCHANGE) return;
      // A refused entry keeps its channel on the page.
      if (!CheckPageEntries(dialog)) {
        // The list has already moved to the clicked row, so the selection is put back.
        // LB_SETCURSEL sends no selection notification, so this does not call the handler again.
        Send(dialog, IDC_CF_CHANNEL_LIST, LB_SETCURSEL, Channel());
        return;
      }
      // Reading comes first, while gDialogChannel still names the old channel; RefillAll then
      // moves to the selected one.
      ReadChannelControls(dialog);
      RefillAll(dialog);
      return;
    case IDC_CF_DEVICE: case IDC_CF_DEVICE_CHANNEL: case IDC_CF_DISPLAY:
      // Refilling a list while it drops down would close it: only a new choice counts.
      if (code != CBN_SELCHANGE) return;
      ReadChannelControls(dialog);
      RefillAll(dialog);
      return;
    case IDC_CF_ACTIVE: case IDC_CF_AUTO_TRANSFER: case IDC_CF_RANGE: case IDC_CF_ENTROPY:
    case IDC_CF_VOICE_NOTES:
      if (code != BN_CLICKED) return;
      ReadChannelControls(dialog);
      RefillAll(dialog);
      return;
    case IDC_CF_RATE:
      if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE && code != CBN_KILLFOCUS) return;
      ReadInputDeviceControls(dialog);
      ReadChannelControls(dialog);
      // The device page is deliberately not refilled here: FillDevicePage would empty the rate
      // list and overwrite a rate that is still being typed.
      FillConfigurationDialog(dialog);
      return;
    case IDC_CF_FORMAT:
      ReadInputDeviceControls(dialog);
      ReadChannelControls(dialog);
      FillConfigurationDialog(dialog);
      // Which filters may be used depends on the format, so the device page is filled again after
      // the new format has been stored.
      FillDevicePage(dialog);
      return;
    case IDC_CF_BUFFER: case IDC_CF_BUFFER_COUNT: case IDC_CF_DIFFERENTIAL:
    case IDC_CF_HIGH_PASS_CUTOFF: case IDC_CF_DECIMATION_GAIN: case IDC_CF_SLAVE:
    case IDC_CF_BANDPASS: case IDC_CF_TAPS: case IDC_CF_CUSTOM_FILTER_FILE: case IDC_CF_FIR_GAIN:
      ReadInputDeviceControls(dialog);
      return;
    case IDC_CF_HIGH_PASS: case IDC_CF_CUSTOM_FILTER: case IDC_CF_KEEP_DI:
      OnFilterSwitch(dialog, id);
      return;
    case IDC_CF_FFT_SIZE: {
      const int index = Selection(dialog, IDC_CF_FFT_SIZE);
      // The list was filled from this same table, so a valid index always finds its entry and only
      // the missing selection needs a test.
      if (index >= 0 && std::atoi(FFT_SIZES[index]) > 0)
        gEditConfig.FftLength = static_cast<int16_t>(std::atoi(FFT_SIZES[index]));
      ShowFrequencyStep(dialog);
      UpdateWhistleTrackingTexts(dialog, Channel());
      return;
    }
    case IDC_CF_OVERLAP: {
      const int index = Selection(dialog, IDC_CF_OVERLAP);
      if (index >= 0 && index < 4) gEditConfig.Overlap = static_cast<int16_t>(OVERLAP_CODES[index]);
      UpdateWhistleTrackingTexts(dialog, Channel());
      return;
    }
    case IDC_CF_WT_MAX_CHANGE: case IDC_CF_WT_MIN_CHANGE:
      UpdateWhistleTrackingTexts(dialog, Channel());
      return;
    case IDC_CF_ENLARGE: {
      const int index = Selection(dialog, IDC_CF_ENLARGE);
      if (index >= 0 && index < 4) gEditConfig.Enlarge = static_cast<int16_t>(index + 1);
      return;
    }
    case IDC_CF_FLOAT_FFT: gEditConfig.FloatFft = Checked(dialog, IDC_CF_FLOAT_FFT); return;
    case IDC_CF_TRIGGER:
      if (code == CBN_SELCHANGE) OnTriggerChange(dialog);
      return;
    case IDC_CF_WHISTLE: case IDC_CF_REJECT_WIND: case IDC_CF_WT_SLOPE: case IDC_CF_TIMECODE:
      OnCriteriaBox(dialog, id);
      return;
    case IDC_CF_SLOT:
      // The page must not be read first: the combo box already names the new slot, and the old
      // slot's values would be stored there.
      if (code == CBN_SELCHANGE) FillDevicePage(dialog);
      return;
    case IDC_CF_GATE: case IDC_CF_GATE2:
      ReadGate(dialog, IDC_CF_GATE, &gTriggerLogicSettings.triggerand);
      ReadGate(dialog, IDC_CF_GATE2, &gTriggerLogicSettings.triggerand2);
      ShowGateIntervals(dialog);
      return;
    case IDC_CF_TIMER_UNIT:
      if (code == CBN_SELCHANGE) OnIntervalUnit(dialog);
      return;
    case IDC_CF_BASE_DIRECTORY_BROWSE: OnBrowseBaseDirectory(dialog); return;
    case IDC_CF_MULTICHANNEL_FILE:
      ReadChannelControls(dialog);
      FillConfigurationDialog(dialog);
      return;
    case IDC_CF_COPY: CopyChannelToActive(dialog); return;
    case IDC_CF_DEFAULT: OnDefault(dialog); return;
    case IDC_CF_OPEN: OnOpen(dialog); return;
    case IDC_CF_SAVE: OnSave(dialog, false); return;
    case IDC_CF_SAVE_AS: OnSave(dialog, true); return;
    case IDC_CF_MORE:
      OnSubDialog(dialog, IDD_SPECTROGRAM_SETTINGS, SpectrogramSettingsDlgProc, 0);
      return;
    case IDC_CF_FILTER_CHANNELS:
      DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_FILTER_CHANNELS), dialog,
                      FilterChannelSelectionDlgProc, reinterpret_cast<LPARAM>(dialog));
      return;
    case IDC_CF_UNIFORM:
      gDeviceUniform = Checked(dialog, IDC_CF_UNIFORM);
      // Switching this on reads the page once, and with the flag already set that read copies the
      // shown slot to the others right away.
      if (gDeviceUniform) ReadInputDeviceControls(dialog);
      return;
    case IDC_CF_NIDAQ_DI:
      Enable(dialog, IDC_CF_NIDAQ_DI_TEXT, Checked(dialog, IDC_CF_NIDAQ_DI));
      return;
    case IDC_CF_FILE_INPUT: OnFileInput(dialog); return;
    case IDC_CF_OUTPUT_DEVICE: OnOutputDevice(dialog); return;
    case IDC_CF_FILENAMES: OnFileNames(dialog); return;
    case IDC_CF_CTRL_OUT:
      OnSubDialog(dialog, IDD_CONTROL_OUTPUT, ControlOutputSettingsDlgProc, 0);
      return;
    case IDC_CF_REJECT_WIND_SETUP:
      OnSubDialog(dialog, IDD_WIND_RAIN, WindRainRejectionDlgProc, 0);
      return;
    case IDC_CF_BCF_SETUP: OnBatCallFilter(dialog); return;
    case IDC_CF_USV: OnUsvSetup(dialog); return;
    case IDC_CF_MONITOR:
      OnSubDialog(dialog, IDD_MONITOR, MonitorSettingsDlgProc, Channel());
      return;
    case IDC_CF_TIME_PROGRAM_EDIT:
      OnTimeProgram(dialog, gEditConfig.TriggerSource[Channel()]);
      return;
    case IDC_CF_GATE_INTERVALS:
      OnTimeProgram(dialog, gTriggerLogicSettings.triggerand);
      return;
    case IDC_CF_GATE2_INTERVALS:
      OnTimeProgram(dialog, gTriggerLogicSettings.triggerand2);
      return;
  }
}

// ---------------------------------------------------------------------------
// Dropped files

bool SameFolder(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

bool DroppedOnBaseDirectory(HWND dialog, POINT point) {
  RECT field;
  GetWindowRect(GetDlgItem(dialog, IDC_CF_BASE_DIRECTORY), &field);
  // The field's rectangle is in screen coordinates and the drop point in the dialog's client
  // coordinates, so the rectangle is converted. Passing 2 treats it as two corner points.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&field), 2);
  InflateRect(&field, DROP_MARGIN, DROP_MARGIN);
  return PtInRect(&field, point) != FALSE;
}

void DropBaseDirectory(HWND dialog, char* path) {
  // A dropped file stands for the folder that contains it: the name is cut off and the rest
  // becomes the base directory. A folder is taken whole.
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    RemoveFileName(path);
  const size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] != '\\') std::strcat(path, "\\");
  std::snprintf(gEditConfig.BaseDirectory, PATH_TEXT_SIZE, "%s", path);
  SetDlgItemTextA(dialog, IDC_CF_BASE_DIRECTORY, gEditConfig.BaseDirectory);
}

void DropWavSource(HWND dialog, const char* path) {
  // Guards the path array against a slot beyond its end.
  const int slot = gSelectedDeviceSlot < SLOT_COUNT ? gSelectedDeviceSlot : 0;
  std::snprintf(gEditConfig.WavSourcePath[slot], PATH_TEXT_SIZE, "%s", path);
  FillConfigurationDialog(dialog);
}

bool SameFileContents(const char* a, const char* b) {
  HANDLE fa = CreateFileA(a, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE fb = CreateFileA(b, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Comparing sizes settles most differences early. A file that cannot be opened counts as
  // different, so the caller asks before it replaces anything.
  bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE &&
              GetFileSize(fa, nullptr) == GetFileSize(fb, nullptr);
  while (same) {
    char bufferA[4096], bufferB[4096];
    DWORD readA = 0, readB = 0;
    if (!ReadFile(fa, bufferA, sizeof bufferA, &readA, nullptr) ||
        !ReadFile(fb, bufferB, sizeof bufferB, &readB, nullptr) || readA != readB) {
      same = false;
      break;
    }
    // Both reads delivered nothing, so both files ended together with no difference; two empty
    // files are equal as well.
    if (readA == 0) break;
    same = std::memcmp(bufferA, bufferB, readA) == 0;
  }
  if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
  if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
  return same;
}

// The filter file becomes the slot's custom filter; files from elsewhere are copied into the
// maker's folder first, asking before another file of that name is replaced.
void DropFilterFile(HWND dialog, const char* path) {
  char folder[PATH_TEXT_SIZE];
  std::snprintf(folder, sizeof folder, "%s", path);
  RemoveFileName(folder);
  const char* name = path + GetFileNameOffset(path);
  char makerFolder[PATH_TEXT_SIZE] = "";
  GetUserDataFolder(makerFolder, sizeof makerFolder, 1);
  char stored[PATH_TEXT_SIZE];
  // A file in the program folder is used where it is and marked by a leading dot: "x.flf" is
  // stored as ".x.flf". One from the maker's folder is stored as "x.flf" without copying.
  if (SameFolder(folder, gProgramFolderPath)) {
    std::snprintf(stored, sizeof stored, ".%s", name);
  } else {
    std::snprintf(stored, sizeof stored, "%s", name);
    if (!SameFolder(folder, makerFolder)) {
      char target[PATH_TEXT_SIZE];
      std::snprintf(target, sizeof target, "%s%s", makerFolder, name);
      // The question appears only if the target exists and differs; an identical file is
      // overwritten without asking.
      if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES && !SameFileContents(path, target)) {
        char question[PATH_TEXT_SIZE + 128];
        std::snprintf(question, sizeof question,
                      "A different filter file %s already exists. Do you want to replace it?",
                      target);
        if (AskUser(dialog, question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      }
      if (!CopyFileContents(path, target)) {
        AskUser(dialog, "The filter file could not be copied!", MB_OK | MB_ICONINFORMATION);
        return;
      }
    }
  }
  const int slot = gSelectedDeviceSlot < SLOT_COUNT ? gSelectedDeviceSlot : 0;
  // An equal length is refused as well, because the terminator needs one place. Cutting the name
  // short would make it refer to another file.
  if (std::strlen(stored) >= sizeof gEditConfig.CustomFilterFile[slot]) {
    AskUser(dialog, "The filter file name is too long!", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Must come before the assignments below, since reading the page stores the filter name and
  // switches still shown in the controls and would undo the drop.
  ReadInputDeviceControls(dialog);
  std::snprintf(gEditConfig.CustomFilterFile[slot], sizeof gEditConfig.CustomFilterFile[slot], "%s",
                stored);
  // The two filters exclude each other, as in SwitchInputFilter. If the slot's format allows no
  // filters, the refill below clears this switch again.
  gEditConfig.CustomFilter[slot] = 1;
  gEditConfig.HighPass[slot] = 0;
  FillDevicePage(dialog);
}

void OnDropFiles(HWND dialog, HDROP drop) {
  char path[PATH_TEXT_SIZE] = "";
  // The index 0xFFFFFFFF asks for the number of files. Of several dropped files only the first is
  // used.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  POINT point{};
  DragQueryPoint(drop, &point);
  if (count > 0) DragQueryFileA(drop, 0, path, sizeof path);
  // Releases the drop's memory, so the point and the path must have been taken out before.
  DragFinish(drop);
  if (!path[0]) return;
  // The place of the drop counts before the kind of file: anything dropped on the base directory
  // field sets the folder, even a .wav file.
  if (DroppedOnBaseDirectory(dialog, point)) {
    DropBaseDirectory(dialog, path);
    return;
  }
  // With this device type on channel 0 any path is taken as the source, so a folder works too and
  // no extension is needed.
  if (gEditConfig.DeviceType[0] == WAV_FILE_FOLDER) {
    DropWavSource(dialog, path);
    return;
  }
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '\\');
  // The dot counts only behind the last backslash: in "C:\a.b\file" it belongs to a folder, and
  // the extension is empty.
  const char* extension = dot && (!slash || dot > slash) ? dot : "";
  if (!std::strcmp(extension, ".wav") || !std::strcmp(extension, ".WAV")) {
    DropWavSource(dialog, path);
  } else if (!std::strcmp(extension, ".flf") || !std::strcmp(extension, ".FLF")) {
    DropFilterFile(dialog, path);
  } else {
    AskUser(dialog, "This is not a valid .wav or .flf file!", MB_OK | MB_ICONINFORMATION);
  }
}

void OnInitDialog(HWND dialog) {
  // Called before the copy, so that anything it changes in gConfig also reaches the working copy.
  EnsureActiveChannel();
  std::memcpy(&gEditConfig, &gConfig, sizeof gEditConfig);
  RememberFileNumbers();
  DragAcceptFiles(dialog, TRUE);
  gFilling = true;
  const char* const enlarge[] = {"1", "2", "3", "4"};
  // These three lists never change while the dialog is open, so they are filled once here; later
  // fills only select an entry in them.
  FillList(dialog, IDC_CF_ENLARGE, enlarge);
  FillList(dialog, IDC_CF_FFT_SIZE, FFT_SIZES);
  FillList(dialog, IDC_CF_OVERLAP, OVERLAPS);
  Send(dialog, IDC_CF_BASE_DIRECTORY, EM_LIMITTEXT, BASE_DIRECTORY_LIMIT);
  SetDlgItemTextA(dialog, IDC_CF_BASE_DIRECTORY, gEditConfig.BaseDirectory);
  const INT tabs[] = {89, 100, 136, 155, 180, 235, 261, 283};
  Send(dialog, IDC_CF_CHANNEL_LIST, LB_SETTABSTOPS, 8, reinterpret_cast<LPARAM>(tabs));
  Send(dialog, IDC_CF_CHANNEL_LIST, LB_RESETCONTENT);
  // Blank rows give the selection below something to stand on. FillConfigurationDialog takes its
  // channel from the selected row and then writes the real texts.
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    Send(dialog, IDC_CF_CHANNEL_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" "));
  Send(dialog, IDC_CF_CHANNEL_LIST, LB_SETCURSEL, Channel());
  gFilling = false;
  FillConfigurationDialog(dialog);
  DisableDeviceControlsWhileMonitoring(dialog);
  Select(dialog, IDC_CF_SLOT, SlotOfChannel(Channel()));
  const int slot = SlotOfChannel(Channel());
  // FillConfigurationDialog has already built the lists and resolved the channel's device, so the
  // slot taken here is the corrected one.
  gSelectedDeviceSlot = static_cast<uint8_t>(slot);
  FillDevicePage(dialog);
  Check(dialog, IDC_CF_UNIFORM, gDeviceUniform);
}

}  // namespace

INT_PTR CALLBACK ConfigurationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      // The low word is the control's id and the high word the notification code. The dialog ends
      // with 1 after OK and 0 after Cancel, which is what the modal call returns.
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DROPFILES:
      OnDropFiles(dialog, reinterpret_cast<HDROP>(wParam));
      return TRUE;
  }
  return FALSE;
}
