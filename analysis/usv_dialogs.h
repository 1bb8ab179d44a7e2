// Helpers of the rodent-call setup dialog (UsvMonitoringSetupDlgProc and
// UsvSetupWizardDlgProc are declared in call_windows.h).
#pragma once
#include <windows.h>

// The procedure the configuration dialog was last opened with by the wizard.
extern DLGPROC gConfigDialogProc;

// Label 1238 from the typed maximum frequency change and label 1239 from the typed minimum
// whistle duration, with gEditConfig's rate, FFT length and overlap.
void ShowUsvFrequencyStep(HWND dialog);
void ShowUsvTimeBins(HWND dialog);
