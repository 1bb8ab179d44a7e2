// Device page of the Configuration dialog that other work builds; trivial bodies in
// configuration_devices_pending.cpp until then.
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

