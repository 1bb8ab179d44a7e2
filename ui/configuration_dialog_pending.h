// Device page and trigger controls of the Configuration dialog that other work builds; trivial
// bodies in configuration_devices_pending.cpp and trigger_controls_pending.cpp until then.
#pragma once
#include <windows.h>

#include <cstddef>

void BuildDeviceLists(HWND dialog);
int GetDeviceEntryCount();
void FillRateAndFormatLists(HWND dialog);
void ReadInputDeviceControls(HWND dialog);
void FormatChannelDeviceText(int channel, char* text, size_t size);
int BuildDeviceChannelLists(int channel);
INT_PTR CALLBACK FilterChannelSelectionDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam);

void ShowTriggerSourceControls(HWND dialog, int source);
void ShowPerFileTriggerControls(HWND dialog, int channel);
void EnableTriggerCriteriaControls(HWND dialog, int channel);
void UpdateWhistleTrackingTexts(HWND dialog, int channel);
INT_PTR CALLBACK WindRainRejectionDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                          LPARAM lParam);
