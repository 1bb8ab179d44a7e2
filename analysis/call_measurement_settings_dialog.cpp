/*
 * Runs the modal dialog that edits gCallSettings. Opening it fills the controls from the settings
 * and OK reads them back, with the table kFlagBoxes serving the check boxes in both directions.
 * While it is open, a timer and a few control notifications call UpdateCallMeasurementControls,
 * which enables and disables controls to match the ticks. Actions that change the settings beneath
 * the dialog, such as loading defaults or editing classes, refill it afterwards.
 */
#include "analysis/call_measurement_settings_dialog.h"

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/call_windows.h"
#include "common/help_pages.h"
#include "common/number_text.h"
#include "common/text.h"
#include "resources/resource.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

namespace {

constexpr UINT_PTR CONSISTENCY_TIMER = 1;
// Ticks that OnCommand does not handle, such as IDC_CM_CLASSIFICATION, take effect on the other
// controls within about this time.
constexpr UINT CONSISTENCY_PERIOD_MS = 200;
constexpr int TRACE_LIMIT = 10000;
// Matches the ten entries of kTimeBinItems, whose indexes run from 0 to 9.
constexpr int SLOPE_DISTANCE_LIMIT = 10;
constexpr int MIN_LIST_ENTRIES = 2;
// Range of the reject threshold in dB, applied both by the spin button and when the field is read.
constexpr float THRESHOLD_LOW = -80.0f;
constexpr float THRESHOLD_HIGH = -10.0f;
constexpr int NUMBER_TEXT_SIZE = 64;

// Ties one check box to one bit of Flags or Flags2.
struct FlagBox {
  int Control;
  uint32_t Bit;
  bool Second;  // a bit of Flags2
};

// ReadCallMeasurementControls builds both flag words from zero with this table, so a bit without a
// row here is cleared on reading; CLASS_NAME_SUFFIX is the exception, as it comes from a combo
// box. A new option needs its row here to be both shown and kept.
const FlagBox kFlagBoxes[] = {
    {IDC_CM_CLASSIFICATION, CallFlags::CLASSIFY, false},
    {IDC_CM_GROUPS, CallFlags::GROUPS, false},
    {IDC_CM_INTERVAL, CallFlags::INTERVAL, false},
    {IDC_CM_DURATION, CallFlags::DURATION, false},
    {IDC_CM_MIN_FREQ, CallFlags::MIN_FREQ, false},
    {IDC_CM_MAX_FREQ, CallFlags::MAX_FREQ, false},
    {IDC_CM_MEAN_FREQ, CallFlags::MEAN_FREQ, false},
    {IDC_CM_BANDWIDTH, CallFlags::BANDWIDTH, false},
    {IDC_CM_START_FREQ, CallFlags::START_FREQ, false},
    {IDC_CM_END_FREQ, CallFlags::END_FREQ, false},
    {IDC_CM_BEST_FREQ, CallFlags::BEST_FREQ, false},
    {IDC_CM_PEAK_AMPLITUDE, CallFlags::PEAK_AMPLITUDE, false},
    {IDC_CM_ENERGY, CallFlags::ENERGY, false},
    {IDC_CM_MIN_SLOPE, CallFlags::MIN_SLOPE, false},
    {IDC_CM_MAX_SLOPE, CallFlags::MAX_SLOPE, false},
    {IDC_CM_CURVATURE, CallFlags::CURVATURE, false},
    {IDC_CM_ADD_TIME_STAMP, CallFlags::TIMESTAMP, false},
    {IDC_CM_FILE_OFFSET, CallFlags::FILE_OFFSET, false},
    {IDC_CM_GPS_POSITION, CallFlags::GPS_POSITION, false},
    {IDC_CM_ADD_WAV_NAME, CallFlags::FILE_NAME, false},
    {IDC_CM_TRACE, CallFlags::TRACE, false},
    {IDC_CM_MEASUREMENTS_ON, CallFlags::MEASUREMENTS_ON, false},
    {IDC_CM_POSITIONS, CallFlags::POSITIONS, false},
    {IDC_CM_SHOW_TIME_MS, CallFlags::TIME_IN_MS, false},
    {IDC_CM_SHOW_FREQ_KHZ, CallFlags::FREQ_KHZ, false},
    {IDC_CM_LOG_EACH_WAV, CallFlags::LOG_PER_FILE, false},
    {IDC_CM_SAVE_LABELS, CallFlags::LABELS, false},
    {IDC_CM_MULTIPLE_CLASSES, CallFlags::MULTIPLE_CLASSES, false},
    {IDC_CM_PAUSE_OFF, CallFlags::ONLY_UNPAUSED, false},
    {IDC_CM_GATES_OPEN, CallFlags::ONLY_GATES_OPEN, false},
    {IDC_CM_APPEND_CLASS_NAMES, CallFlags::CLASS_NAMES_IN_FILE_NAME, false},
    {IDC_CM_SINGLE_CLASS, CallFlags::SINGLE_CLASS_NAME, false},
    {IDC_CM_LABEL_CALL_NUMBER, CallFlags2::LABEL_CALL_NUMBER, true},
    {IDC_CM_RESET_AT_ALARM, CallFlags2::RESET_AT_DAILY_ALARM, true},
    {IDC_CM_WAV_SAVED, CallFlags2::ONLY_WHILE_SAVING, true},
    {IDC_CM_REJECT_AMPLITUDE, CallFlags2::REJECT_QUIET, true},
    {IDC_CM_TIME_SIGNAL_LEVEL, CallFlags2::TIME_SIGNAL_LEVEL, true},
    {IDC_CM_LOG_EACH_DAY, CallFlags2::LOG_PER_DAY, true},
    {IDC_CM_COMPOSITE_CLASSES, CallFlags2::COMPOSITE_CLASSES, true},
    {IDC_CM_LOG_EACH_SESSION, CallFlags2::LOG_PER_SESSION, true},
    {IDC_CM_FULL_PATH, CallFlags2::FULL_PATH, true},
    {IDC_CM_TIME_STAMP_MS, CallFlags2::TIMESTAMP_FROM_SAMPLES, true},
    {IDC_CM_EUROPEAN_BATS, CallFlags2::RIREDEV_RULES, true},
};

// The index plus 1 is stored as SlopeCalcDistance, so the entries must stay consecutive from 1.
const char* const kTimeBinItems[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// Only suggestions: the field is read as text, so other lengths can be typed.
const char* const kTraceItems[] = {"10", "25", "50", "75", "100", "250", "500"};
// The index itself is stored as FileFormat, so a changed order would give saved settings another
// meaning.
const char* const kFileFormatItems[] = {"ASCII (.txt)", "HTML (.html)", "XML (.xml)"};
const char* const kListEntryItems[] = {"10", "100", "1000", "10000"};
// Index 1 sets CLASS_NAME_SUFFIX; index 0 or no selection leaves it clear.
const char* const kClassNamePlaceItems[] = {"prefix", "suffix"};

template <size_t N>
void FillCombo(HWND dialog, int control, const char* const (&items)[N]) {
  // The dialog is refilled while open, and without the reset each refill would add the items
  // again.
  SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  for (const char* item : items)
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

void Select(HWND dialog, int control, int item) {
  // An index outside the list, such as -1, leaves the combo box without a selection.
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

int SelectedItem(HWND dialog, int control) {
  LRESULT item = SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0);
  return item == CB_ERR ? -1 : static_cast<int>(item);
}

// The format must hold exactly one conversion for a double.
void SetNumber(HWND dialog, int control, const char* format, double value) {
  char text[NUMBER_TEXT_SIZE];
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemTextA(dialog, control, text);
}

void SetInteger(HWND dialog, int control, int value) {
  char text[NUMBER_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%i", value);
  SetDlgItemTextA(dialog, control, text);
}

// What the user typed, with a decimal comma taken as a point; false without a finite number.
bool ReadFloat(HWND dialog, int control, float* value) {
  char text[NUMBER_TEXT_SIZE] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  CommasToPoints(text);
  float read = 0.0f;
  // On failure the caller's value is untouched, which lets callers keep an old setting. Text after
  // the number is ignored, so "12 ms" reads as 12, while "inf" and "nan" are refused.
  if (std::sscanf(text, "%f", &read) != 1 || !std::isfinite(read)) return false;
  *value = read;
  return true;
}

// False for an empty field or one that does not start with a number; "12.7" reads as 12.
bool ReadInteger(HWND dialog, int control, int* value) {
  char text[NUMBER_TEXT_SIZE] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return std::sscanf(text, "%i", value) == 1;
}

float Clamp(float value, float low, float high) {
  return value < low ? low : value > high ? high : value;
}

// Runs at the opening and again after the settings change beneath the dialog; whatever was typed
// but not yet read into gCallSettings is replaced.
void FillCallMeasurementDialog(HWND dialog) {
  const CallSettings& s = gCallSettings;
  const uint32_t flags = static_cast<uint32_t>(s.Flags);
  const uint32_t flags2 = static_cast<uint32_t>(s.Flags2);
  for (const FlagBox& box : kFlagBoxes) {
    const bool on = ((box.Second ? flags2 : flags) & box.Bit) != 0;
    CheckDlgButton(dialog, box.Control, on ? BST_CHECKED : BST_UNCHECKED);
  }
  // Stored in seconds but shown in milliseconds: 0.005 appears as 5.000.
  // ReadCallMeasurementControls multiplies by 0.001 to go back.
  SetNumber(dialog, IDC_CM_MIN_DURATION, "%.3f", s.MinCallDuration * 1000.0);
  SetNumber(dialog, IDC_CM_GROUP_TIME, "%.3f", s.GroupTime);
  FillCombo(dialog, IDC_CM_TIME_BINS, kTimeBinItems);
  Select(dialog, IDC_CM_TIME_BINS, s.SlopeCalcDistance - 1);
  FillCombo(dialog, IDC_CM_TRACE_LENGTH, kTraceItems);
  // Set after FillCombo, because resetting a combo box also empties its edit field.
  SetInteger(dialog, IDC_CM_TRACE_LENGTH, s.TraceMaxEntries);
  FillCombo(dialog, IDC_CM_FILE_FORMAT, kFileFormatItems);
  Select(dialog, IDC_CM_FILE_FORMAT, s.FileFormat);
  FillCombo(dialog, IDC_CM_MAX_LIST_ENTRIES, kListEntryItems);
  SetInteger(dialog, IDC_CM_MAX_LIST_ENTRIES, s.MaxCallEntries);
  SetNumber(dialog, IDC_CM_AMPLITUDE_LIMIT, "%.0f", s.RejectThreshold);
  FillCombo(dialog, IDC_CM_SINGLE_CLASS_LIST, kClassNamePlaceItems);
  Select(dialog, IDC_CM_SINGLE_CLASS_LIST, (flags2 & CallFlags2::CLASS_NAME_SUFFIX) ? 1 : 0);
  ShowCallCounters(dialog);
  // Comes after the ticks and the trace length are set, since it reads both from the controls.
  UpdateCallMeasurementControls(dialog);
  // Setting a timer with the same window and id replaces the running one, so refills don't pile up
  // timers.
  SetTimer(dialog, CONSISTENCY_TIMER, CONSISTENCY_PERIOD_MS, nullptr);
}

// One dB per notification, up raising the threshold, kept to the range of the setting.
void StepThreshold(HWND dialog, int delta) {
  // The stored setting is the starting point when the field holds no readable number.
  float value = gCallSettings.RejectThreshold;
  ReadFloat(dialog, IDC_CM_AMPLITUDE_LIMIT, &value);
  // Only the sign of delta counts, not its size: from -50, a negative delta gives -49 and a
  // positive one -51. At -10 a further step up stays at -10.
  value = Clamp(value + (delta > 0 ? -1.0f : 1.0f), THRESHOLD_LOW, THRESHOLD_HIGH);
  char text[NUMBER_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%.1f", value);
  TrimBlanks(text);
  TrimTrailingZeros(text);
  SetDlgItemTextA(dialog, IDC_CM_AMPLITUDE_LIMIT, text);
}

// A chosen list item is not yet the combo's text while its notification runs.
void TakeSelectedText(HWND dialog, int control) {
  const int item = SelectedItem(dialog, control);
  if (item < 0) return;
  char text[NUMBER_TEXT_SIZE] = "";
  // CB_GETLBTEXT takes no buffer size, so the length is checked first; a text of 64 characters
  // would leave no room for the terminator.
  if (SendDlgItemMessageA(dialog, control, CB_GETLBTEXTLEN, item, 0) >= NUMBER_TEXT_SIZE) return;
  SendDlgItemMessageA(dialog, control, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
  // Puts the chosen item into the field now, so that the update that follows in OnCommand reads
  // the new length.
  SetDlgItemTextA(dialog, control, text);
}

void OnDefaults(HWND dialog, int variant) {
  SetCallSettingsDefaults(variant);
  // Set again after loading, so measuring is on whatever the chosen defaults hold.
  gCallSettings.Flags |= static_cast<int32_t>(CallFlags::MEASUREMENTS_ON);
  FillCallMeasurementDialog(dialog);
}

void OnDefineClasses(HWND dialog) {
  // Saves the edits made so far; the refill after the class dialog closes reads gCallSettings and
  // would otherwise discard them.
  ReadCallMeasurementControls(dialog);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_CALL_CLASSIFICATION), dialog,
                  CallClassificationDlgProc, 0);
  FillCallMeasurementDialog(dialog);
}

// Stops the timer before the dialog ends; the second KillTimer in WM_DESTROY then finds nothing to
// stop, which does no harm.
void EndCallMeasurementDialog(HWND dialog, INT_PTR result) {
  KillTimer(dialog, CONSISTENCY_TIMER);
  EndDialog(dialog, result);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (control) {
    case IDOK:
      // Must come before the dialog ends, while the controls can still be read.
      ReadCallMeasurementControls(dialog);
      EndCallMeasurementDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndCallMeasurementDialog(dialog, IDCANCEL);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "automated_call_parameter_measurements");
      return TRUE;
    case IDC_CM_DEFAULT:
      OnDefaults(dialog, CALL_DEFAULTS_PLAIN);
      return TRUE;
    case IDC_CM_BAT_DEFAULT:
      OnDefaults(dialog, CALL_DEFAULTS_BAT);
      return TRUE;
    case IDC_CM_DEFINE_CLASSES:
      OnDefineClasses(dialog);
      return TRUE;
    case IDC_CM_RESET_COUNTERS:
      ResetCallCounters();
      // The counter fields are not part of the timed update, so they are rewritten here after the
      // reset.
      ShowCallCounters(dialog);
      return TRUE;
    case IDC_CM_TRACE_LENGTH:
      // The order matters: the item's text has to be in the field before
      // UpdateCallMeasurementControls works out the duration from it.
      if (code == CBN_SELCHANGE) TakeSelectedText(dialog, control);
      if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return FALSE;
      UpdateCallMeasurementControls(dialog);
      return TRUE;
    // These boxes control other fields and refresh them at once, without waiting for the timer.
    case IDC_CM_ADD_WAV_NAME:
    case IDC_CM_MIN_SLOPE:
    case IDC_CM_MAX_SLOPE:
    case IDC_CM_TRACE:
    case IDC_CM_REJECT_AMPLITUDE:
      UpdateCallMeasurementControls(dialog);
      return TRUE;
  }
  return FALSE;
}

INT_PTR OnNotify(HWND dialog, const NMHDR* header) {
  // The header may be read as an NMUPDOWN only for UDN_DELTAPOS, so the code is checked before the
  // cast.
  if (header->idFrom != IDC_CM_AMPLITUDE_SPIN || header->code != UDN_DELTAPOS) return FALSE;
  StepThreshold(dialog, reinterpret_cast<const NMUPDOWN*>(header)->iDelta);
  // The spin's own position stays put.
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
  return TRUE;
}

// Appends in place, so text must already be terminated. A first value of 3 followed by 0 gives "3,
// 0"; when the buffer is full, the rest is cut off.
void AppendNumber(char* text, size_t size, int value, bool first) {
  const size_t used = std::strlen(text);
  std::snprintf(text + used, size - used, first ? "%i" : ", %i", value);
}

}  // namespace

// Each field lists one number per channel, in channel order.
void ShowCallCounters(HWND dialog) {
  char logFiles[128] = "", calls[128] = "", groups[128] = "";
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    const CallMeasurement& m = gCallMeasurements[channel];
    AppendNumber(logFiles, sizeof logFiles, m.LogFileNumber, channel == 0);
    AppendNumber(calls, sizeof calls, m.CallNumber, channel == 0);
    AppendNumber(groups, sizeof groups, m.GroupNumber, channel == 0);
  }
  SetDlgItemTextA(dialog, IDC_CM_LOG_FILE_NUMBERS, logFiles);
  SetDlgItemTextA(dialog, IDC_CM_CALL_NUMBERS, calls);
  SetDlgItemTextA(dialog, IDC_CM_GROUP_NUMBERS, groups);
}

// Takes over whatever is in the controls, for OK and before the class dialog. Most fields without
// a usable value leave their setting unchanged.
void ReadCallMeasurementControls(HWND dialog) {
  CallSettings& s = gCallSettings;
  uint32_t flags = 0, flags2 = 0;
  for (const FlagBox& box : kFlagBoxes) {
    // An unticked box adds nothing, and since both words start at 0 this is also how an option is
    // switched off.
    if (IsDlgButtonChecked(dialog, box.Control) != BST_CHECKED) continue;
    (box.Second ? flags2 : flags) |= box.Bit;
  }
  if (SelectedItem(dialog, IDC_CM_SINGLE_CLASS_LIST) == 1) flags2 |= CallFlags2::CLASS_NAME_SUFFIX;
  s.Flags = static_cast<int32_t>(flags);
  s.Flags2 = static_cast<int32_t>(flags2);

  float value = 0.0f;
  if (ReadFloat(dialog, IDC_CM_MIN_DURATION, &value)) s.MinCallDuration = value * 0.001f;
  if (ReadFloat(dialog, IDC_CM_GROUP_TIME, &value)) s.GroupTime = value;
  // The trace and slope buffers hold at most these many steps.
  const int bins = SelectedItem(dialog, IDC_CM_TIME_BINS);
  // Without a selection the index is -1 and the old distance stays; index 3, the entry "4", stores
  // 4.
  if (bins >= 0 && bins < SLOPE_DISTANCE_LIMIT) s.SlopeCalcDistance = bins + 1;
  int number = 0;
  // A length of 0 becomes 1 and 20000 becomes 10000; TraceLimit applies the limit of the buffers
  // separately when steps are stored.
  if (ReadInteger(dialog, IDC_CM_TRACE_LENGTH, &number))
    s.TraceMaxEntries = number < 1 ? 1 : number > TRACE_LIMIT ? TRACE_LIMIT : number;
  const int format = SelectedItem(dialog, IDC_CM_FILE_FORMAT);
  if (format >= 0) s.FileFormat = format;
  // Unlike the other number fields, unreadable text here does not keep the old setting but falls
  // back to the minimum of 2.
  if (!ReadInteger(dialog, IDC_CM_MAX_LIST_ENTRIES, &number)) number = MIN_LIST_ENTRIES;
  s.MaxCallEntries = number < MIN_LIST_ENTRIES ? MIN_LIST_ENTRIES : number;
  // A typed -5 is stored as -10, the upper end of the range.
  if (ReadFloat(dialog, IDC_CM_AMPLITUDE_LIMIT, &value))
    s.RejectThreshold = Clamp(value, THRESHOLD_LOW, THRESHOLD_HIGH);
}

INT_PTR CALLBACK CallMeasurementSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillCallMeasurementDialog(dialog);
      return TRUE;
    case WM_TIMER:
      // Other timers of the window are left to the default handling.
      if (wParam != CONSISTENCY_TIMER) return FALSE;
      UpdateCallMeasurementControls(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    case WM_NOTIFY:
      return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    case WM_DESTROY:
      // Also covers a dialog destroyed without passing through EndCallMeasurementDialog.
      KillTimer(dialog, CONSISTENCY_TIMER);
      return FALSE;
  }
  return FALSE;
}

// Returns only once the dialog is closed. The up-down class has to be registered before the dialog
// is created, because the template's spin button could not be made without it.
void EditCallMeasurementSettings(HWND owner) {
  // The spin button of the threshold.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CALL_MEASUREMENT_SETTINGS), owner,
                  CallMeasurementSettingsDlgProc, 0);
}
