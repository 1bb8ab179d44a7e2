// Sets the globals the call analysis reads to one 250 kHz channel measuring and classifying
// calls, with the other channels named "ch1", "ch2", ... on device 0, and fills the class
// table of a Detected Calls window.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "analysis/call_measurement.h"
#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "analysis/detected_calls_window.h"
#include "common/number_text.h"
#include "engine/channel_state.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"

// Every channel on device 0, named "ch1", "ch2", ...; bit c of activeChannels makes channel c
// active.
inline void SetUpCallChannels(unsigned activeChannels) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    gConfig.Active[c] = (activeChannels >> c & 1) != 0;
    gConfig.DeviceType[c] = 0;
    gConfig.DeviceSlot[c] = 0;
    std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "ch%d", c + 1);
  }
}

// As SetUpCallChannels; the call analysis starts afresh on channel.
inline void SetUpCallAnalysis(int channel, unsigned activeChannels, char decimalSeparator) {
  SetUpCallChannels(activeChannels);
  gConfig.SampleRate[0] = gConfig.ActualSampleRate[0] = 250000;
  gConfig.FftLength = 256;
  gConfig.Overlap = 4;
  gDecimalSeparator = decimalSeparator;
  std::memset(&gCallSettings, 0, sizeof gCallSettings);
  using namespace CallFlags;
  gCallSettings.Flags = static_cast<int32_t>(MEASUREMENTS_ON | CLASSIFY | GROUPS | DURATION | MAX_FREQ);
  gCallSettings.GroupTime = 0.3f;
  gCallSettings.MaxCallEntries = 100;
  gCallSettings.SlopeCalcDistance = 1;
  gCallSettings.TraceMaxEntries = 100;
  gLogResetEnabled = 0;
  gChannelStates[channel].RecordingOpen = 0;
  gChannelStates[channel].FilePath[0] = 0;
  ResetCallCounters();
  CallReset(channel);
}

// Gives the window's class table a "class" column and one row per name, as a class file would.
inline HWND FillCallClassTable(HWND window, std::initializer_list<const char*> names) {
  HWND table = GetCallClassTable(window);
  if (!table) return nullptr;
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = const_cast<char*>("class");
  SendMessageA(table, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (const char* name : names) AppendListViewRow(table, name);
  return table;
}
