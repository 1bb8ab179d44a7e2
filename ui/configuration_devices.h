// The device lists and the "Input Device Settings" group of the Configuration dialog, the
// "Filter channel selection" dialog, and the NI-DAQmx terminal choice of a board.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <cstddef>

#include "settings/device_list.h"

// The dialog's grouping of gEditConfig's channels into gDeviceGroups (with gChannelStates'
// trigger-source marks); 1 when channel is the first of a group.
int BuildDeviceChannelLists(int channel);
// Channels the query of the sound-card slot asks for, on gEditConfig.
int CountSlotChannels(int slot);

// Empties and refills the device lists (1001, 1038), resolves the shown channel's placeholder
// slot, selects its device and device channel and writes diodevice.
void BuildDeviceLists(HWND dialog);
// Entry count of the last build (decimated sound-card entries not counted).
int GetDeviceEntryCount();
// The device list of the last build.
const DeviceList& GetDeviceList();

// Fills the device page for the slot selected in 1038 (gSelectedDeviceSlot).
void FillRateAndFormatLists(HWND dialog);
// Reads the device page into that slot of gEditConfig (all slots with bDeviceUniform).
void ReadInputDeviceControls(HWND dialog);

// A click on the high-pass (1061) or custom filter (1921) box: reads the page, switches the
// other filter off when this one came on, and fills the page again.
void SwitchInputFilter(HWND dialog, int control);

// Device text of gEditConfig's channel for the channel list rows.
void FormatChannelDeviceText(int channel, char* text, size_t size);

// The wave format of a sound-card query: the extensible record, or with Extensible false the
// same record as plain PCM.
void BuildProbeWaveFormat(const ProbeFormat& format, WAVEFORMATEXTENSIBLE* record);

// Dialog 1920; lParam is the Configuration dialog.
INT_PTR CALLBACK FilterChannelSelectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

