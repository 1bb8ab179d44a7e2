/*
 * Edits the spectrogram fields of gEditConfig through a modal dialog. EditSpectrogramSettings
 * first has monitoring stopped, fills gEditConfig from the live configuration and copies it back
 * only when the dialog ends with OK. The threshold, the check boxes and the lists for FFT length,
 * overlap, window and files write their fields as soon as they change; enlarge, meter mode,
 * columns and peak hold are read only by StoreOnOk. Cancel therefore does not restore gEditConfig,
 * it merely skips the copy back.
 */
#include "ui/spectrogram_settings_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/help_pages.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "engine/fft_resolution_labels.h"
#include "settings/file_name_combo.h"
#include "common/folder_paths.h"
#include "ui/spectrogram_settings.h"
#include "ui/startup.h"

int (*gSpectrogramSettingsMessageBox)(HWND owner, const char* text, const char* caption,
                                      UINT flags) = MessageBoxA;

namespace {

constexpr char STOP_QUESTION[] =
    "Changing the configuration is not allowed while monitoring! Do you want to stop "
    "monitoring/recording in order to allow modifyinbg the spectrogram settings?";
constexpr char QUESTION_CAPTION[] = "Quorvel TOLVANE";
// Room for "100.0". The limit holds for typing, not for text set by the program.
constexpr int THRESHOLD_TEXT_LIMIT = 5;
constexpr int THRESHOLD_READ_SIZE = 10;  // at most 9 characters are read back
constexpr int WINDOW_NAME_COUNT = 8;

// Set while the dialog writes the threshold text itself, so that its own rounded text is not
// read back into the contrast.
bool gWritingThreshold;

LRESULT SendItem(HWND dialog, int control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, control, message, wParam, lParam);
}

void AddItemText(HWND dialog, int control, const char* text) {
  SendItem(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// An index outside the list leaves it without a selection.
void FillList(HWND dialog, int control, const char* const* texts, int count, int selected) {
  SendItem(dialog, control, CB_RESETCONTENT);
  for (int i = 0; i < count; ++i) AddItemText(dialog, control, texts[i]);
  SendItem(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(selected));
}

// Position 0 shows "1", so callers pass the stored number minus one and StoreOnOk adds it back. A
// stored 0 becomes -1, which selects nothing.
void FillNumberList(HWND dialog, int control, int count, int selected) {
  SendItem(dialog, control, CB_RESETCONTENT);
  for (int i = 1; i <= count; ++i) AddItemText(dialog, control, std::to_string(i).c_str());
  SendItem(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(selected));
}

void FillWindowList(HWND dialog) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  SendItem(dialog, IDC_SS_WINDOW, CB_RESETCONTENT);
  for (int i = 0; i < WINDOW_NAME_COUNT; ++i) {
    char name[64];
    // A missing string is replaced by its number rather than skipped, because the list position is
    // the WindowType value and a gap would shift all later entries.
    if (LoadStringA(instance, IDS_WINDOW_NAME_FIRST + i, name, sizeof name) <= 0)
      std::snprintf(name, sizeof name, "%d", i);
    AddItemText(dialog, IDC_SS_WINDOW, name);
  }
  SendItem(dialog, IDC_SS_WINDOW, CB_SETCURSEL, static_cast<WPARAM>(gEditConfig.WindowType));
}

// The files of the program folder; the stored name is selected by its text.
void FillFileList(HWND dialog, int control, const char* wildcard, const char* selected) {
  // The wildcard is appended directly, so the folder path has to end with its separator.
  const std::string pattern = std::string(gProgramFolderPath) + wildcard;
  FillComboWithFileNames(dialog, control, pattern.c_str(), nullptr);
  // The search covers the whole list and ignores case. If the stored file is not there, the result
  // is CB_ERR, which clears the selection; the stored name stays until another file is chosen.
  LRESULT index = SendItem(dialog, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(selected));
  SendItem(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(index));
}

// The sample rate of the device slot assigned to channel 0, or 0 when the slot number is beyond
// the slot table. It feeds the FFT resolution labels.
int32_t FirstChannelRate() {
  const int slot = gEditConfig.DeviceSlot[0];
  return slot < SLOT_COUNT ? gEditConfig.SampleRate[slot] : 0;
}

int SelectedIndex(HWND dialog, int control) {
  return static_cast<int>(SendItem(dialog, control, CB_GETCURSEL));
}

// The scroll bar runs opposite to the contrast, so that its top means 100: contrast 40 puts the
// thumb at 60. The position is a whole number, so 12.5 gives 87. Pass withText as false while the
// user is typing, otherwise the edit text would be rewritten under the caret.
void ShowContrast(HWND dialog, bool withText) {
  SetScrollRange(GetDlgItem(dialog, IDC_SS_THRESHOLD_SCROLL), SB_CTL, 0, 100, FALSE);
  SetScrollPos(GetDlgItem(dialog, IDC_SS_THRESHOLD_SCROLL), SB_CTL,
               static_cast<int>(CONTRAST_MAX - gEditConfig.DispSpectrogramContrast), TRUE);
  if (!withText) return;
  char text[32];
  FormatContrastText(gEditConfig.DispSpectrogramContrast, text, sizeof text);
  // Setting the text sends EN_CHANGE before the call returns, so the flag has to cover just this
  // one call.
  gWritingThreshold = true;
  SetDlgItemTextA(dialog, IDC_SS_THRESHOLD, text);
  gWritingThreshold = false;
}

// The peak hold time can be edited only while the spectrum display is checked.
void EnablePeakHold(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_SS_PEAK_HOLD),
               IsDlgButtonChecked(dialog, IDC_SS_SPECTRUM) == BST_CHECKED);
}

// Runs at the start and again after "Default!". FillList, FillNumberList and FillWindowList empty
// their lists first, so a second run does not double the entries.
void FillSpectrogramSettings(HWND dialog) {
  SendItem(dialog, IDC_SS_THRESHOLD, EM_LIMITTEXT, THRESHOLD_TEXT_LIMIT);
  ShowContrast(dialog, true);
  FillList(dialog, IDC_SS_FFT_LENGTH, FFT_LENGTH_TEXTS, FFT_LENGTH_CHOICES,
           FindFftLengthIndex(gEditConfig.FftLength));
  FillWindowList(dialog);
  FillFileList(dialog, IDC_SS_PALETTE, "*.pal", gEditConfig.PaletteFile);
  FillFileList(dialog, IDC_SS_GRADATION, "*.grd", gEditConfig.ContrastFile);
  FillNumberList(dialog, IDC_SS_ENLARGE, ENLARGE_CHOICES, gEditConfig.Enlarge - 1);
  FillList(dialog, IDC_SS_OVERLAP, OVERLAP_TEXTS, OVERLAP_CHOICES,
           FindOverlapIndex(gEditConfig.Overlap));
  UpdateFftResolutionLabels(dialog, FirstChannelRate());
  CheckDlgButton(dialog, IDC_SS_FLOAT_FFT, gEditConfig.FloatFft ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SS_SPECTRUM,
                 gEditConfig.SpectrumDisplay ? BST_CHECKED : BST_UNCHECKED);

  // Filled without a selection because the stored time need not be one of the listed ones. The
  // text is set afterwards, since emptying the list and clearing its selection would wipe it.
  FillList(dialog, IDC_SS_PEAK_HOLD, PEAK_HOLD_TEXTS, PEAK_HOLD_CHOICES, -1);
  char text[32];
  FormatPeakHoldText(gEditConfig.PeakHoldTime, text, sizeof text);
  SetDlgItemTextA(dialog, IDC_SS_PEAK_HOLD, text);
  // Reads the spectrum check box, so it must follow the line that sets it.
  EnablePeakHold(dialog);

  FillList(dialog, IDC_SS_METER_MODE, METER_MODE_TEXTS, METER_MODE_CHOICES,
           gEditConfig.MeterMode);
  FillNumberList(dialog, IDC_SS_COLUMNS, COLUMN_CHOICES, gEditConfig.DisplayColumns - 1);
}

// The selected file name; a name longer than the field is cut to fit.
void StoreSelectedFileName(HWND dialog, int control, char (&field)[32]) {
  const int index = SelectedIndex(dialog, control);
  // Without a selection, or if the length query fails, the field keeps its old name.
  if (index < 0) return;
  const LRESULT length = SendItem(dialog, control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length < 0) return;
  // One more than the reported length, for the terminator that CB_GETLBTEXT writes.
  std::string name(static_cast<size_t>(length) + 1, '\0');
  SendItem(dialog, control, CB_GETLBTEXT, static_cast<WPARAM>(index),
           reinterpret_cast<LPARAM>(name.data()));
  StoreDisplayFileName(field, name.c_str());
}

void ReadThreshold(HWND dialog) {
  if (gWritingThreshold) return;
  char text[THRESHOLD_READ_SIZE] = "";
  GetDlgItemTextA(dialog, IDC_SS_THRESHOLD, text, sizeof text);
  // Only the scroll bar follows; the text stays as typed. Typing "150" stores 100 and moves the
  // thumb to 0, while an empty box keeps the former contrast.
  if (ParseContrastText(text, &gEditConfig.DispSpectrogramContrast)) ShowContrast(dialog, false);
}

// Up raises the contrast because the top of the bar is 100: a thumb at 25 gives 75. Steps past an
// end are clamped, so page up from 95 gives 100. Other scroll codes leave the value and just
// refresh the display.
void OnThresholdScroll(HWND dialog, int code, int thumb) {
  float contrast = gEditConfig.DispSpectrogramContrast;
  switch (code) {
    case SB_LINEUP: contrast += 1.0f; break;
    case SB_LINEDOWN: contrast -= 1.0f; break;
    case SB_PAGEUP: contrast += 10.0f; break;
    case SB_PAGEDOWN: contrast -= 10.0f; break;
    case SB_THUMBTRACK: contrast = CONTRAST_MAX - static_cast<float>(thumb); break;
    default: break;
  }
  gEditConfig.DispSpectrogramContrast = ClampContrast(contrast);
  ShowContrast(dialog, true);
}

// Lists without a selection keep their fields.
void StoreOnOk(HWND dialog) {
  const int enlarge = SelectedIndex(dialog, IDC_SS_ENLARGE);
  if (enlarge >= 0) gEditConfig.Enlarge = static_cast<int16_t>(enlarge + 1);
  const int meter = SelectedIndex(dialog, IDC_SS_METER_MODE);
  if (meter >= 0) gEditConfig.MeterMode = static_cast<uint8_t>(meter);
  const int columns = SelectedIndex(dialog, IDC_SS_COLUMNS);
  if (columns >= 0) gEditConfig.DisplayColumns = static_cast<uint8_t>(columns + 1);
  char text[64] = "";
  GetDlgItemTextA(dialog, IDC_SS_PEAK_HOLD, text, sizeof text);
  // The time is stored even when its box is disabled; text that holds no number gives 1 second.
  gEditConfig.PeakHoldTime = ParsePeakHoldText(text);
}

// Stores a new choice at once. Length, overlap and window go on to refresh the resolution labels,
// while the two file choices return before that.
void OnListChoice(HWND dialog, int control) {
  const int index = SelectedIndex(dialog, control);
  if (index < 0) return;
  switch (control) {
    case IDC_SS_FFT_LENGTH:
      gEditConfig.FftLength = static_cast<int16_t>(FftLengthOfIndex(index));
      break;
    case IDC_SS_OVERLAP:
      gEditConfig.Overlap = static_cast<int16_t>(OverlapCodeOfIndex(index));
      break;
    case IDC_SS_WINDOW:
      gEditConfig.WindowType = static_cast<int16_t>(index);
      break;
    case IDC_SS_PALETTE:
      StoreSelectedFileName(dialog, control, gEditConfig.PaletteFile);
      return;
    case IDC_SS_GRADATION:
      StoreSelectedFileName(dialog, control, gEditConfig.ContrastFile);
      return;
  }
  UpdateFftResolutionLabels(dialog, FirstChannelRate());
}

INT_PTR OnSpectrogramSettingsCommand(HWND dialog, int control, int code) {
  switch (control) {
    case IDC_SS_FFT_LENGTH:
    case IDC_SS_OVERLAP:
    case IDC_SS_WINDOW:
    case IDC_SS_PALETTE:
    case IDC_SS_GRADATION:
      if (code == CBN_SELCHANGE) OnListChoice(dialog, control);
      return TRUE;
    case IDC_SS_THRESHOLD:
      ReadThreshold(dialog);
      return TRUE;
    case IDC_SS_FLOAT_FFT:
      gEditConfig.FloatFft = IsDlgButtonChecked(dialog, IDC_SS_FLOAT_FFT) == BST_CHECKED;
      return TRUE;
    case IDC_SS_SPECTRUM:
      gEditConfig.SpectrumDisplay = IsDlgButtonChecked(dialog, IDC_SS_SPECTRUM) == BST_CHECKED;
      EnablePeakHold(dialog);
      return TRUE;
    case IDC_SS_DEFAULT:
      // Changes gEditConfig only, so Cancel still discards the defaults.
      SetSpectrogramDefaults(&gEditConfig);
      FillSpectrogramSettings(dialog);
      return TRUE;
    case IDOK:  // Enter when the default button has lost its mark
    case IDC_SS_OK:
      StoreOnOk(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:  // Esc and the close box
    case IDC_SS_CANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_SS_HELP:
      OpenHelpTopic(dialog, "spectrogram_settings");
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK SpectrogramSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillSpectrogramSettings(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnSpectrogramSettingsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_VSCROLL:
      // The lParam names the scroll bar that sent the message; any other source is left unhandled.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_SS_THRESHOLD_SCROLL)) {
        // The thumb position is meaningful only with the thumb codes, and OnThresholdScroll uses
        // it only for SB_THUMBTRACK.
        OnThresholdScroll(dialog, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void EditSpectrogramSettings(HWND window) {
  if (gMonitoring) {
    if (gSpectrogramSettingsMessageBox(window, STOP_QUESTION, QUESTION_CAPTION,
                                       MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    // Reached only after Yes; any other answer returns before monitoring or the configuration is
    // touched.
    StopMonitoring(window, 0);
  }
  // Must precede the dialog, whose WM_INITDIALOG fills the controls from gEditConfig.
  CopyConfigToEdit();
  // -1 (the dialog could not be made) is not an OK.
  if (DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_SPECTROGRAM_SETTINGS), window,
                      SpectrogramSettingsDlgProc, gMonitoring) > 0)
    CopyEditToConfig();
}
