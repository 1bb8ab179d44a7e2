// The settings dialogs of tolvane_ines that later work builds. Until then pending.cpp holds
// stand-ins that do nothing, claim no success and lose nothing.
#pragma once
#include <windows.h>

// The Configuration dialog, the file naming options and the file-name prompt of a closed
// recording. The dialog's OK refuses a channel name that can't be a folder as it refuses two
// equal names: FindRefusedChannelName and ChannelNameRefusedText (legacy/settings/name_rules.h).
void ShowConfigurationDialog(HWND window);
void ShowFileNameOptionsDialog(HWND window);
void ShowFileNamePrompt(HWND window, int channel);

// The shut-down time.
void ShowShutdownTimeDialog(HWND window);
