// The rodent-call setup dialog (160) over gEditConfig and the wizard (162) over the live
// configuration; a cancelled wizard leaves the settings as they were before it opened.
#include <cstdio>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/usv_dialogs.h"
#include "analysis/usv_setup_texts.h"
#include "common/help_pages.h"
#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/program_names.h"
#include "common/ui_hooks.h"
#include "engine/monitoring_state.h"
#include "resources/resource.h"
#include "resources/usv_setup_ids.h"
#include "settings/config_paths.h"
#include "settings/configuration.h"
#include "settings/configuration_edit.h"
#include "settings/loose_settings.h"
#include "settings/settings_blocks.h"

// Both dialog procedures fill their controls at WM_INITDIALOG and pass WM_COMMAND to one handler,
// which ends the dialog with 1 for OK and 0 for Cancel. The wizard writes to gConfig as soon as it
// opens, so it first asks whether a running monitoring may be stopped and then takes a snapshot in
// gWizardUndo. The wizard's own fields reach the live settings through ApplyWizard. The setup
// dialog works on gEditConfig, which its opener must fill beforehand and copy back when the result
// is 1; gUsvMonitoring and gUsvReportFlags lie outside that record and are written directly.
DLGPROC gConfigDialogProc;

namespace {

constexpr int PAUSE_BUTTON = 3;
constexpr int32_t USV_SAMPLE_RATE = 250000;
constexpr uint8_t SPECTROGRAM_DISPLAY = 2;

// Pairs an edit control with its text in UsvSetupForm, so that filling and reading the dialog walk
// the same table and cannot mix up fields.
struct FormField {
  int Control;
  char (UsvSetupForm::*Text)[USV_TEXT_SIZE];
};

const FormField kFormFields[] = {
    {IDC_US_FREQ_LOW, &UsvSetupForm::FreqLow},   {IDC_US_FREQ_HIGH, &UsvSetupForm::FreqHigh},
    {IDC_US_MAX_CHANGE, &UsvSetupForm::MaxChange}, {IDC_US_MIN_DUR, &UsvSetupForm::MinDur},
    {IDC_US_HOLD_TIME, &UsvSetupForm::HoldTime}, {IDC_US_MIN_DUR_TOTAL, &UsvSetupForm::MinDurTotal},
};

// The report flags and the working copy as opened: "Default!" sets them at once, Cancel
// puts them back.
int32_t gReportFlagsAtOpen;
Configuration gEditAtOpen;

// Everything the wizard and the dialogs it opens may change, as it was before the wizard
// opened: Cancel puts it all back.
struct WizardUndo {
  Configuration Config;
  int32_t EnableFileSizeCh;
  int32_t UsvMonitoring;
  int32_t UsvReportFlags;
  UsvWizardSettings Wizard;
  FileNameSettings Naming;
  int64_t TimerPeriod;
  MaxFileSizeSettings MaxFileSize;
  int32_t Paused;
  bool Applied;  // the pause state was set (ApplyWizard ran)
};
WizardUndo gWizardUndo;

bool IsChecked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

void Check(HWND dialog, int control, bool on) {
  CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}

void Enable(HWND dialog, int control, bool on) {
  EnableWindow(GetDlgItem(dialog, control), on ? TRUE : FALSE);
}

void ReadText(HWND dialog, int control, char* text) {
  GetDlgItemTextA(dialog, control, text, USV_TEXT_SIZE);
}

// ---------------------------------------------------------------------------
// Dialog 160

void FillSetupDialog(HWND dialog) {
  // The fields show channel index 0 only, and OK later writes them to all channels.
  Configuration& c = gEditConfig;
  for (int channel = 1; channel < CHANNEL_COUNT; ++channel) {
    c.WtSlope[channel] = 0;
    c.WtLevel[channel] = 0;
  }
  Check(dialog, IDC_US_ENABLE, gUsvMonitoring != 0);
  // The box has the opposite sense of the stored value: checked means WtOutside is 0. OnSetupOk
  // inverts it in the same way.
  Check(dialog, IDC_US_LIMIT_PEAK_SEARCH, c.WtOutside[0] == 0);
  Check(dialog, IDC_US_MONOTONIC, c.WtMonotonic[0] != 0);
  UsvSetupForm form;
  FillUsvSetupForm(c, &form);
  for (const FormField& field : kFormFields)
    SetDlgItemTextA(dialog, field.Control, form.*field.Text);
  const uint32_t flags = static_cast<uint32_t>(gUsvReportFlags);
  // Box i stands for bit i, so the control IDs must be consecutive and in bit order. Flags of 0x5,
  // for example, check the first and the third box.
  for (int i = 0; i < IDC_US_REPORT_COUNT; ++i)
    Check(dialog, IDC_US_REPORT_FIRST + i, (flags & (1u << i)) != 0);
}

void OnSetupOk(HWND dialog) {
  Configuration& c = gEditConfig;
  gUsvMonitoring = IsChecked(dialog, IDC_US_ENABLE) ? 1 : 0;
  const int32_t outside = IsChecked(dialog, IDC_US_LIMIT_PEAK_SEARCH) ? 0 : 1;
  const int32_t monotonic = IsChecked(dialog, IDC_US_MONOTONIC) ? 1 : 0;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    c.WtOutside[channel] = outside;
    c.WtMonotonic[channel] = monotonic;
  }
  UsvSetupForm form;
  // The form starts from the record's own texts because its arrays are not initialised; the typed
  // texts then replace them. A field without a number changes nothing in ReadUsvSetupForm.
  FillUsvSetupForm(c, &form);
  for (const FormField& field : kFormFields) ReadText(dialog, field.Control, form.*field.Text);
  ReadUsvSetupForm(form, &c);
  int32_t flags = 0;
  for (int i = 0; i < IDC_US_REPORT_COUNT; ++i)
    if (IsChecked(dialog, IDC_US_REPORT_FIRST + i)) flags |= 1 << i;
  gUsvReportFlags = flags;
  // The result 1 tells the opener to copy gEditConfig to the live configuration; nothing here
  // touches gConfig.
  EndDialog(dialog, 1);
}

INT_PTR OnSetupCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: OnSetupOk(dialog); return TRUE;
    case IDCANCEL:
      gUsvReportFlags = gReportFlagsAtOpen;
      gEditConfig = gEditAtOpen;
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_US_DEFAULT:
      // The defaults go into the working copy first, then the controls are filled from it. The two
      // labels come last because they are computed from the field texts.
      ApplyUsvTriggerDefaults(&gEditConfig);
      FillSetupDialog(dialog);
      ShowUsvFrequencyStep(dialog);
      ShowUsvTimeBins(dialog);
      return TRUE;
    case IDC_US_HELP: OpenHelpTopic(dialog, "usv_real-time_monitoring_setup"); return TRUE;
    case IDC_US_MAX_CHANGE:
      // Other notifications of the edit field, such as a focus change, leave the text as it was,
      // so the label needs no new calculation.
      if (code == EN_CHANGE) ShowUsvFrequencyStep(dialog);
      return TRUE;
    case IDC_US_MIN_DUR:
      if (code == EN_CHANGE) ShowUsvTimeBins(dialog);
      return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Dialog 162

void ShowWizardFileChoice(HWND dialog) {
  // The duration and channel fields are only greyed, not emptied: ApplyWizard still reads and
  // keeps both, but activates a single channel for a file.
  const bool fromFile = IsChecked(dialog, IDC_UW_FROM_FILE);
  Enable(dialog, IDC_UW_DURATION, !fromFile);
  Enable(dialog, IDC_UW_CHANNELS, !fromFile);
}

// The wizard's changes of the live configuration at opening, then its fields.
void FillWizard(HWND dialog) {
  gConfig.FftLength = 256;
  gConfig.Display = SPECTROGRAM_DISPLAY;
  // This is the rate of slot 0, the slot ApplyWizard gives to each channel it activates.
  gConfig.SampleRate[0] = USV_SAMPLE_RATE;
  // These assignments act on the live settings before anything is confirmed, so
  // KeepSettingsBeforeWizard must have run. "Default" comes through here again without a new
  // snapshot, and Cancel still returns to the state at opening.
  gEnableFileSizeCh = 0;
  char text[USV_TEXT_SIZE];
  FormatUsvDuration(text, sizeof text, gUsvWizard.duration);
  SetDlgItemTextA(dialog, IDC_UW_DURATION, text);
  std::snprintf(text, sizeof text, "%i", gUsvWizard.channels);
  SetDlgItemTextA(dialog, IDC_UW_CHANNELS, text);
  Check(dialog, IDC_UW_BATCH_MODE, gFileNameSettings.ratbatchmode != 0);
  Check(dialog, IDC_UW_FROM_FILE, gUsvWizard.file != 0);
  ShowWizardFileChoice(dialog);
}

// Keeps the channels, the gPaused flag and the drawn pause button in step; changing one of them
// alone would let the main window show a wrong state. Buttons are numbered from 1, the array from
// 0.
void SetChannelsPaused(int paused) {
  SetActiveChannelsPaused(paused);
  gPaused = paused;
  gMainButtons[PAUSE_BUTTON - 1].Down = paused;
  gUiHooks.DrawMainButton(gMainWindow, PAUSE_BUTTON);
}

// Must run before FillWizard, which overwrites part of what is saved here. A setting that the
// wizard newly changes needs a field in WizardUndo and a line both here and in
// RestoreSettingsBeforeWizard.
void KeepSettingsBeforeWizard() {
  WizardUndo& u = gWizardUndo;
  u.Config = gConfig;
  u.EnableFileSizeCh = gEnableFileSizeCh;
  u.UsvMonitoring = gUsvMonitoring;
  u.UsvReportFlags = gUsvReportFlags;
  u.Wizard = gUsvWizard;
  u.Naming = gFileNameSettings;
  u.TimerPeriod = gRunTimes.TimerPeriod;
  u.MaxFileSize = gMaxFileSize;
  u.Paused = gPaused;
  u.Applied = false;
}

void RestoreSettingsBeforeWizard() {
  const WizardUndo& u = gWizardUndo;
  gConfig = u.Config;
  gEnableFileSizeCh = u.EnableFileSizeCh;
  gUsvMonitoring = u.UsvMonitoring;
  gUsvReportFlags = u.UsvReportFlags;
  gUsvWizard = u.Wizard;
  gFileNameSettings = u.Naming;
  gRunTimes.TimerPeriod = u.TimerPeriod;
  gMaxFileSize = u.MaxFileSize;
  // Before ApplyWizard has run, the pause state is still the user's own, so a plain Cancel neither
  // touches the channels nor redraws the button.
  if (u.Applied) SetChannelsPaused(u.Paused);
}

// What "Start" and the device "Setup..." both do.
void ApplyWizard(HWND dialog) {
  Configuration& c = gConfig;
  gUsvMonitoring = 1;

  char text[USV_TEXT_SIZE];
  ReadText(dialog, IDC_UW_DURATION, text);
  gUsvWizard.duration = ReadUsvDuration(text);
  // The timer period follows from the duration just read, and the file size limit from that
  // period, so these lines depend on their order. With 10 minutes typed the period is 600 s, and a
  // limit of 10 minutes is raised to 11.
  gRunTimes.TimerPeriod = UsvTimerSeconds(gUsvWizard.duration);
  gMaxFileSize.minutes = UsvMaxFileMinutes(gRunTimes.TimerPeriod, gMaxFileSize.minutes);

  ReadText(dialog, IDC_UW_CHANNELS, text);
  gUsvWizard.channels = ReadUsvChannelCount(text);
  gUsvWizard.file = IsChecked(dialog, IDC_UW_FROM_FILE) ? 1 : 0;
  // A file feeds one channel whatever number of animals was typed; that number stays in gUsvWizard
  // for the next sound card trial.
  const int count = gUsvWizard.file ? 1 : gUsvWizard.channels;

  FileNameSettings& naming = gFileNameSettings;
  naming.ratbatchmode = IsChecked(dialog, IDC_UW_BATCH_MODE) ? 1 : 0;
  // Batch mode forces these three naming settings. Switching it off leaves them as they are, and
  // only Cancel brings back the earlier values.
  if (naming.ratbatchmode) {
    naming.subfolders = 1;
    naming.incsubfolderno = 1;
    naming.channelname = 0;
  }

  const uint8_t type = gUsvWizard.file ? WAV_FILE : SOUND_CARD;
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
    // With a count of 3, channel indexes 0 to 2 are set up below and 3 to 7 are merely made
    // inactive, keeping their other settings.
    if (channel >= count) {
      c.Active[channel] = 0;
      continue;
    }
    c.Active[channel] = 1;
    c.DeviceSlot[channel] = 0;
    c.DeviceType[channel] = type;
    // All active channels share slot 0 and differ in their device channel: index 0 reads input 0,
    // index 1 input 1 and so on.
    c.DeviceChannel[channel] = static_cast<uint8_t>(channel);
    c.HoldTime[channel] = 0.0f;
    c.WhistleTracking[channel] = 0;
    c.WtBcf[channel] = 0;
  }
  c.SlotType[0] = type;
  // The earlier source path is cleared, so a file has to be chosen before there is anything to
  // read.
  if (gUsvWizard.file) {
    c.WavSourcePath[0][0] = '\0';
    c.OutType[0] = PLAYBACK;
  }
  // A trial from a file runs as any start: paused channels would let the file go by unrecorded.
  SetChannelsPaused(0);
  // From here on Cancel also has to put back the pause state.
  gWizardUndo.Applied = true;
  for (uint8_t& source : c.TriggerSource) source = TRIGGER_PERMANENT_LIMITED;
}

void OnDetectionSetup(HWND dialog) {
  CopyConfigToEdit();
  // Set before the dialog opens, because FillSetupDialog takes the state of the enable box from
  // this flag.
  gUsvMonitoring = 1;
  // Any result other than 1, including a dialog that could not be created, leaves gConfig alone.
  if (DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_USV_MONITORING_SETUP), dialog,
                      UsvMonitoringSetupDlgProc, 0) == 1)
    CopyEditToConfig();
}

void OnDeviceSetup(HWND dialog) {
  // The fields are applied first so that the configuration dialog opens on the trial as typed. The
  // wizard stays open afterwards, and its Cancel also undoes what was changed there.
  ApplyWizard(dialog);
  gConfigDialogProc = gUiHooks.ConfigurationDlgProc;
  if (!gConfigDialogProc) return;
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CONFIGURATION), dialog, gConfigDialogProc, 0);
}

INT_PTR OnWizardCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK:
      ApplyWizard(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      RestoreSettingsBeforeWizard();
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_UW_DEFAULT:
      SetRatMiceBatchDefaults();
      FillWizard(dialog);
      return TRUE;
    case IDC_UW_HELP: OpenHelpTopic(dialog, "usv_monitoring_setup_wizard"); return TRUE;
    case IDC_UW_FROM_FILE:
      if (code == BN_CLICKED) ShowWizardFileChoice(dialog);
      return TRUE;
    case IDC_UW_DETECTION_SETUP: OnDetectionSetup(dialog); return TRUE;
    case IDC_UW_DEVICE_SETUP: OnDeviceSetup(dialog); return TRUE;
  }
  return FALSE;
}

}  // namespace

void ShowUsvFrequencyStep(HWND dialog) {
  char text[USV_TEXT_SIZE];
  ReadText(dialog, IDC_US_MAX_CHANGE, text);
  // The stored value is the fallback: ReadUsvInteger leaves bins alone when the field is empty or
  // holds no number, so the label keeps a meaningful figure while the user is typing.
  int64_t bins = gEditConfig.WtMaxChange[0];
  ReadUsvInteger(text, &bins);
  char label[128];
  FormatUsvFrequencyStep(label, sizeof label, UsvChannelOneRate(gEditConfig), bins,
                         gEditConfig.FftLength);
  SetDlgItemTextA(dialog, IDC_US_FREQUENCY_STEP, label);
}

void ShowUsvTimeBins(HWND dialog) {
  char text[USV_TEXT_SIZE];
  ReadText(dialog, IDC_US_MIN_DUR, text);
  // The record holds seconds and the field milliseconds; a stored 0.005 s counts as 5 ms when
  // nothing readable is typed.
  double ms = gEditConfig.WtMinDur[0] * 1000.0;
  double typed = 0.0;
  if (ReadFieldNumber(text, &typed)) ms = typed;
  char label[128];
  FormatUsvTimeBins(label, sizeof label, UsvChannelOneRate(gEditConfig), ms,
                    gEditConfig.FftLength, gEditConfig.Overlap);
  SetDlgItemTextA(dialog, IDC_US_TIME_BINS, label);
}

INT_PTR CALLBACK UsvMonitoringSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      gReportFlagsAtOpen = gUsvReportFlags;
      FillSetupDialog(dialog);
      gEditAtOpen = gEditConfig;
      ShowUsvFrequencyStep(dialog);
      ShowUsvTimeBins(dialog);
      return TRUE;
    case WM_COMMAND: return OnSetupCommand(dialog, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

INT_PTR CALLBACK UsvSetupWizardDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // The opening changes the FFT length and rates that a running monitoring was built on.
      HWND owner = GetParent(dialog) ? GetParent(dialog) : gMainWindow;
      // The question must come before the snapshot and FillWizard. On a refusal the dialog ends
      // with 0, as after Cancel, and no setting has changed.
      if (!gUiHooks.ConfirmStopForConfigurationChange(owner)) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      KeepSettingsBeforeWizard();
      FillWizard(dialog);
      return TRUE;
    }
    case WM_COMMAND: return OnWizardCommand(dialog, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}
