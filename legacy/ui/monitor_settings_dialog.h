// "Monitor" (dialog 144): the acoustic monitor of one channel, its voice messages and the
// program-wide frequency measurement kind. The rate and buffer length it works from are those
// of the slot in the Configuration dialog's working copy. OK stores into gMonitorSettings and
// gTrackFrequency at once; Cancel changes nothing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

INT_PTR CALLBACK MonitorSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ShowMonitorSettingsDialog(HWND owner, int channel, int slot);

// The rate the monitor mode gives from a slot rate of rate Hz: the entry numbers of the
// decimation (-1 for "auto"), bandwidth (kHz) and division ratio lists. 0 for mode 0.
int32_t ComputeMonitorOutputRate(int mode, int32_t rate, int32_t decimation, int32_t bandwidth, int32_t division);
// The delay choices for a buffer length: twice the length, the larger of 0.1 .. 2.0, 5 and 10.
std::vector<std::string> BuildMonitorDelayList(float bufferLength);
