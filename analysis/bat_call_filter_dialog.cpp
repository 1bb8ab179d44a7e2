/*
 * Runs the modal settings dialog of the bat call filter on a working copy of the configuration.
 * EditBatCallFilterSettings fills gEditConfig, opens the dialog and copies the result back when it
 * ends with IDOK. Inside, values travel between controls and gEditConfig through a
 * BatCallFilterForm, with tables pairing control IDs and form fields. The rate labels are computed
 * from gEditConfig and not from the edits, so handlers read the controls back before refreshing
 * them. The channel is kept in the dialog's DWLP_USER slot and has to be set before anything is
 * filled.
 */
#include "analysis/bat_call_filter_dialog.h"

#include <commctrl.h>

#include <cstdio>
#include <initializer_list>

#include "analysis/bat_call_filter.h"
#include "analysis/call_windows.h"
#include "common/help_pages.h"
#include "engine/monitoring.h"
#include "engine/monitoring_state.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "settings/config_paths.h"

int (*gBatCallFilterMessageBox)(HWND owner, const char* text, const char* caption,
                                UINT flags) = MessageBoxA;

namespace {

constexpr char MONITORING_QUESTION[] =
    "Changing these settings is not allowed while monitoring! Do you want to stop "
    "monitoring/recording in order to enter the modifications made?";
constexpr char QUESTION_CAPTION[] = "Quorvel TOLVANE";

// "Default!" also turns the display grid off, which lives outside the working copy; Cancel
// puts it back with the rest.
int32_t gGridAtOpen;

// Pairs a control with a form field through a member pointer, so ReadForm and ShowForm can loop
// over one table and cannot disagree about the mapping.
struct TextControl {
  int Control;
  char (BatCallFilterForm::*Text)[BAT_TEXT_SIZE];
};

// ReadForm starts from an uninitialized form, so each text field of BatCallFilterForm needs a row
// here; a field without one would be parsed from random bytes.
const TextControl kTextControls[] = {
    {IDC_BCF_MIN_CHANGE, &BatCallFilterForm::MinChange},
    {IDC_BCF_MAX_CHANGE, &BatCallFilterForm::MaxChange},
    {IDC_BCF_MIN_CHANGE2, &BatCallFilterForm::MinChange2},
    {IDC_BCF_MAX_CHANGE2, &BatCallFilterForm::MaxChange2},
    {IDC_BCF_MIN_DUR, &BatCallFilterForm::MinDur},
    {IDC_BCF_MIN_DUR2, &BatCallFilterForm::MinDur2},
    {IDC_BCF_MAX_DUR, &BatCallFilterForm::MaxDur},
    {IDC_BCF_MAX_DUR2, &BatCallFilterForm::MaxDur2},
    {IDC_BCF_FREQ_LOW, &BatCallFilterForm::FreqLow},
    {IDC_BCF_FREQ_HIGH, &BatCallFilterForm::FreqHigh},
    {IDC_BCF_RATIO, &BatCallFilterForm::Ratio},
    {IDC_BCF_RATIO_FC, &BatCallFilterForm::RatioFc},
    {IDC_BCF_LEVEL, &BatCallFilterForm::Level},
    {IDC_BCF_HOLD_TIME, &BatCallFilterForm::HoldTime},
    {IDC_BCF_ENTROPY, &BatCallFilterForm::Entropy},
};

struct CheckControl {
  int Control;
  int32_t BatCallFilterForm::*State;
};

// The same holds for the check boxes: a state without a row would never be set by ReadForm.
const CheckControl kCheckControls[] = {
    {IDC_BCF_ENABLE, &BatCallFilterForm::Enable},
    {IDC_BCF_MAX_DUR_ENABLE, &BatCallFilterForm::MaxDurEnable},
    {IDC_BCF_MONOTONIC, &BatCallFilterForm::Monotonic},
    {IDC_BCF_LIMIT_TO_RANGE, &BatCallFilterForm::LimitToRange},
    {IDC_BCF_RATIO_ENABLE, &BatCallFilterForm::RatioEnable},
    {IDC_BCF_LEVEL_ENABLE, &BatCallFilterForm::LevelEnable},
    {IDC_BCF_ENTROPY_ENABLE, &BatCallFilterForm::EntropyEnable},
};

// The spin button has no entry of its own; its ID is the edit's ID plus IDC_BCF_SPIN_OFFSET.
struct SpinControl {
  int Edit;
  BatSpinKind Kind;
};

const SpinControl kSpinControls[] = {
    {IDC_BCF_MIN_CHANGE, BAT_SPIN_SWEEP},   {IDC_BCF_MAX_CHANGE, BAT_SPIN_SWEEP},
    {IDC_BCF_MIN_CHANGE2, BAT_SPIN_SWEEP},  {IDC_BCF_MAX_CHANGE2, BAT_SPIN_SWEEP},
    {IDC_BCF_MIN_DUR, BAT_SPIN_DURATION},   {IDC_BCF_MIN_DUR2, BAT_SPIN_DURATION},
    {IDC_BCF_MAX_DUR, BAT_SPIN_DURATION},   {IDC_BCF_MAX_DUR2, BAT_SPIN_DURATION},
    {IDC_BCF_HOLD_TIME, BAT_SPIN_DURATION}, {IDC_BCF_RATIO, BAT_SPIN_DB},
    {IDC_BCF_LEVEL, BAT_SPIN_DB},           {IDC_BCF_ENTROPY, BAT_SPIN_PERCENT},
};

// Zero-based channel, as stored by OnInitDialog.
int DialogChannel(HWND dialog) { return static_cast<int>(GetWindowLongPtrA(dialog, DWLP_USER)); }

bool IsChecked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

void Enable(HWND dialog, int control, bool on) { EnableWindow(GetDlgItem(dialog, control), on); }

int SelectedItem(HWND dialog, int control) {
  LRESULT item = SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0);
  // Turns CB_ERR into the form's own "nothing selected" value, which the read-back skips.
  return item == CB_ERR ? -1 : static_cast<int>(item);
}

void FillList(HWND dialog, int control, const char* const* texts, int count, int selected) {
  // The list is filled again after "Default!", so old entries must go first or they would appear
  // twice.
  SendDlgItemMessageA(dialog, control, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
  // An item of -1 clears the selection.
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void FillWindowList(HWND dialog, int selected) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  SendDlgItemMessageA(dialog, IDC_BCF_WINDOW, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < BAT_WINDOW_COUNT; ++i) {
    char name[64];
    // The item index is stored as the window type, so a missing string still gets an entry, named
    // by its number; skipping it would shift the later items.
    if (LoadStringA(instance, IDS_WINDOW_NAME_FIRST + i, name, sizeof name) <= 0)
      std::snprintf(name, sizeof name, "%d", i);
    SendDlgItemMessageA(dialog, IDC_BCF_WINDOW, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendDlgItemMessageA(dialog, IDC_BCF_WINDOW, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void ReadForm(HWND dialog, BatCallFilterForm* form) {
  // Longer input is cut to BAT_TEXT_SIZE - 1 characters and terminated.
  for (const TextControl& t : kTextControls)
    GetDlgItemTextA(dialog, t.Control, form->*t.Text, BAT_TEXT_SIZE);
  for (const CheckControl& c : kCheckControls) form->*c.State = IsChecked(dialog, c.Control);
  form->FftItem = SelectedItem(dialog, IDC_BCF_FFT_SIZE);
  form->OverlapItem = SelectedItem(dialog, IDC_BCF_OVERLAP);
  form->WindowItem = SelectedItem(dialog, IDC_BCF_WINDOW);
}

void ShowForm(HWND dialog, const BatCallFilterForm& form) {
  for (const TextControl& t : kTextControls) SetDlgItemTextA(dialog, t.Control, form.*t.Text);
  for (const CheckControl& c : kCheckControls)
    CheckDlgButton(dialog, c.Control, form.*c.State ? BST_CHECKED : BST_UNCHECKED);
  FillList(dialog, IDC_BCF_FFT_SIZE, BAT_FFT_SIZE_TEXTS, BAT_FFT_SIZE_COUNT, form.FftItem);
  FillList(dialog, IDC_BCF_OVERLAP, BAT_OVERLAP_TEXTS, BAT_OVERLAP_COUNT, form.OverlapItem);
  FillWindowList(dialog, form.WindowItem);
}

// Reads every control back into the working copy of the dialog's channel.
void ReadBatCallFilterControls(HWND dialog) {
  BatCallFilterForm form;
  ReadForm(dialog, &form);
  // Changes the working copy before OK is pressed. Cancel still discards it, because gEditConfig
  // is copied back after IDOK alone.
  ReadBatCallFilterForm(form, &gEditConfig, DialogChannel(dialog));
}

void ShowBatCallFilterRates(HWND dialog) {
  BatCallFilterRates rates;
  // Shows what gEditConfig holds, so edits not yet read back have no effect on the labels.
  FormatBatCallFilterRates(gEditConfig, DialogChannel(dialog), &rates);
  SetDlgItemTextA(dialog, IDC_BCF_MIN_CHANGE_RATE, rates.MinChange);
  SetDlgItemTextA(dialog, IDC_BCF_MAX_CHANGE_RATE, rates.MaxChange);
  SetDlgItemTextA(dialog, IDC_BCF_MIN_CHANGE2_RATE, rates.MinChange2);
  SetDlgItemTextA(dialog, IDC_BCF_MAX_CHANGE2_RATE, rates.MaxChange2);
  SetDlgItemTextA(dialog, IDC_BCF_RESOLUTION, rates.Resolution);
}

void UpdateBatCallFilterControls(HWND dialog) {
  bool maxDur = IsChecked(dialog, IDC_BCF_MAX_DUR_ENABLE);
  for (int control : {IDC_BCF_MAX_DUR, IDC_BCF_MAX_DUR2}) {
    Enable(dialog, control, maxDur);
    // Relies on the resource IDs keeping each spin at a fixed distance from its edit.
    Enable(dialog, control + IDC_BCF_SPIN_OFFSET, maxDur);
  }
  bool ratio = IsChecked(dialog, IDC_BCF_RATIO_ENABLE);
  Enable(dialog, IDC_BCF_RATIO, ratio);
  Enable(dialog, IDC_BCF_RATIO + IDC_BCF_SPIN_OFFSET, ratio);
  Enable(dialog, IDC_BCF_RATIO_FC, ratio);
  bool level = IsChecked(dialog, IDC_BCF_LEVEL_ENABLE);
  Enable(dialog, IDC_BCF_LEVEL, level);
  Enable(dialog, IDC_BCF_LEVEL + IDC_BCF_SPIN_OFFSET, level);
  Enable(dialog, IDC_BCF_ENTROPY, IsChecked(dialog, IDC_BCF_ENTROPY_ENABLE));
}

void FillBatCallFilterDialog(HWND dialog) {
  BatCallFilterForm form;
  FillBatCallFilterForm(gEditConfig, DialogChannel(dialog), &form);
  ShowForm(dialog, form);
  ShowBatCallFilterRates(dialog);
  // Comes after ShowForm, because it takes the enabled states from the check boxes just set.
  UpdateBatCallFilterControls(dialog);
}

INT_PTR OnInitDialog(HWND dialog, LPARAM parameter) {
  // The parameter is 0 for all channels or a one-based channel number: 3 selects index 2. With 0,
  // channel 0 is shown and "apply to all" starts ticked; other values out of range also show
  // channel 0, but unticked.
  int channel = parameter > 0 && parameter <= CHANNEL_COUNT ? static_cast<int>(parameter) - 1 : 0;
  SetWindowLongPtrA(dialog, DWLP_USER, channel);
  // Saved before "Default!" can be pressed, so OnCancel has the state to restore.
  gGridAtOpen = gGridEnabled;
  CheckDlgButton(dialog, IDC_BCF_APPLY_ALL, parameter == 0 ? BST_CHECKED : BST_UNCHECKED);
  FillBatCallFilterDialog(dialog);
  return TRUE;
}

void OnOk(HWND dialog) {
  const int channel = DialogChannel(dialog);
  BatCallFilterForm form;
  ReadForm(dialog, &form);
  // The working copy takes the form before the monitoring question. Answering anything but yes
  // keeps the dialog open, and the live configuration is still untouched at that point.
  AcceptBatCallFilterForm(form, channel, IsChecked(dialog, IDC_BCF_APPLY_ALL));
  if (gMonitoring) {
    if (gBatCallFilterMessageBox(dialog, MONITORING_QUESTION, QUESTION_CAPTION,
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    // Called before EndDialog, so the request to stop precedes the copy into the live
    // configuration.
    StopMonitoring(GetParent(dialog), 0);
  }
  EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog) {
  gGridEnabled = gGridAtOpen;
  // Any result other than IDOK makes the caller drop the working copy.
  EndDialog(dialog, 0);
}

void OnDefault(HWND dialog) {
  SetBatCallFilterDefaults(&gEditConfig);
  // The "apply to all" box is not part of the form and keeps its state.
  FillBatCallFilterDialog(dialog);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (control) {
    case IDOK:
      OnOk(dialog);
      return TRUE;
    // The Esc key arrives here as well.
    case IDCANCEL:
      OnCancel(dialog);
      return TRUE;
    case IDHELP:
      OpenHelpTopic(dialog, "bat_call_trigger_filter");
      return TRUE;
    case IDC_BCF_DEFAULT:
      OnDefault(dialog);
      return TRUE;
    case IDC_BCF_MAX_DUR_ENABLE:
    case IDC_BCF_RATIO_ENABLE:
    case IDC_BCF_LEVEL_ENABLE:
    case IDC_BCF_ENTROPY_ENABLE:
      UpdateBatCallFilterControls(dialog);
      return TRUE;
    case IDC_BCF_FFT_SIZE:
    case IDC_BCF_OVERLAP:
      // Combo boxes also report focus changes and opening; those must not trigger a read-back.
      if (code != CBN_SELCHANGE) return FALSE;
      ReadBatCallFilterControls(dialog);
      ShowBatCallFilterRates(dialog);
      return TRUE;
  }
  return FALSE;
}

INT_PTR OnSpin(HWND dialog, const NMHDR* header) {
  // Sent before the spin changes its position, which is why the step can be applied to the text
  // instead.
  if (header->code != UDN_DELTAPOS) return FALSE;
  const int edit = static_cast<int>(header->idFrom) - IDC_BCF_SPIN_OFFSET;
  for (const SpinControl& spin : kSpinControls) {
    if (spin.Edit != edit) continue;
    const NMUPDOWN* updown = reinterpret_cast<const NMUPDOWN*>(header);
    char text[BAT_TEXT_SIZE];
    GetDlgItemTextA(dialog, edit, text, sizeof text);
    // Just the sign of iDelta counts, so an accelerated delta of 5 still moves by one unit. A
    // positive delta steps down, anything else steps up.
    StepBatCallFilterText(spin.Kind, text, sizeof text, updown->iDelta > 0 ? -1 : 1);
    SetDlgItemTextA(dialog, edit, text);
    // Sweep limits have rate labels beside them, so they are read back at once; the other kinds
    // wait in their edits for the next read-back.
    if (spin.Kind == BAT_SPIN_SWEEP) {
      ReadBatCallFilterControls(dialog);
      ShowBatCallFilterRates(dialog);
    }
    // The position of the spin itself stays put.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
    // TRUE tells the dialog manager to pass on the result stored in DWLP_MSGRESULT; a result of 1
    // there refuses the position change.
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK BatCallTriggerFilterDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog, lParam);
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    case WM_NOTIFY:
      return OnSpin(dialog, reinterpret_cast<const NMHDR*>(lParam));
  }
  return FALSE;
}

void EditBatCallFilterSettings(HWND owner) {
  // The spin buttons of the template.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
  // The template's spin class must be registered first, or creating the dialog would fail.
  InitCommonControlsEx(&controls);
  // Has to precede the dialog, whose initialization already reads gEditConfig.
  CopyConfigToEdit();
  // The parameter 0 opens the dialog for all channels. A failed creation returns -1 and, like
  // Cancel, leaves the configuration alone.
  if (DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_BAT_CALL_TRIGGER_FILTER), owner,
                      BatCallTriggerFilterDlgProc, 0) == IDOK)
    CopyEditToConfig();
}
