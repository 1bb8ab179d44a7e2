// A copy of everything the configuration defaults write: the record and the settings beside
// it, so that two results can be compared field by field.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/call_services.h"
#include "engine/control_output.h"
#include "engine/digital_io.h"
#include "settings/trigger_flags.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "playback/playback_services.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/settings_blocks.h"
#include "tests/presets/record_fields.h"

// Takes a snapshot of the global settings into one plain struct and names the members in which two
// snapshots differ. CaptureSettings copies the given record and the globals as they are at that
// moment, so it has to run before anything else changes them. ListSettingsDifferences compares the
// record through the field table and the other blocks as raw bytes. The int32_t globals in
// GetSingleSettings share the array Singles, and their position in that list decides the slot for
// capturing, comparing and SingleOf alike.
struct SingleSetting {
  const char* Name;
  int32_t* Value;
};

// The list holds addresses, not values, so it can be built once and still yield current values at
// each capture. It may grow to at most 64 entries, the length of SettingsState::Singles. A
// global's index here is its slot there: gDioDevice, the fourteenth entry, lands in Singles[13].
inline const std::vector<SingleSetting>& GetSingleSettings() {
  static const std::vector<SingleSetting> settings = {
      {"gAskAnotherInstance", &gAskAnotherInstance},
      {"gDeviceUniform", &gDeviceUniform},
      {"gMultichannelFile", &gMultichannelFile},
      {"gWavFolderSubfolders", &gWavFolderSubfolders},
      {"gSkipInvalidFiles", &gSkipInvalidFiles},
      {"gAutoStart", &gAutoStart},
      {"gSaveConfigOnStart", &gSaveConfigOnStart},
      {"gTouchPlay", &gTouchPlay},
      {"gAutoStartPlay", &gAutoStartPlay},
      {"gUsvMonitoring", &gUsvMonitoring},
      {"gUsvReportFlags", &gUsvReportFlags},
      {"gSplitTrigger", &gSplitTrigger},
      {"gBextEnabled", &gBextEnabled},
      {"gDioDevice", &gDioDevice},
      {"gStatusEnabled", &gStatusEnabled},
      {"gWlzTriggerAlt", &gWlzTriggerAlt},
      {"gNiDaqmxTriggerAlt", &gNiDaqmxTriggerAlt},
      {"gMultiChannelSoundcard", &gMultiChannelSoundcard},
      {"gSimulateSingle", &gSimulateSingle},
      {"gNoWaveFormatExtensible", &gNoWaveFormatExtensible},
      {"gWlzhPlayerFlags", &gWlzhPlayerFlags},
      {"gEnableSoundcards", &gEnableSoundcards},
      {"gEnableFileSizeCh", &gEnableFileSizeCh},
      {"gEnableDecimation", &gEnableDecimation},
      {"gWlzhIgnoreOverlappedError", &gWlzhIgnoreOverlappedError},
      {"gWlzPlayerMode", &gWlzPlayerMode},
      {"gAutoTransferAllChannels", &gAutoTransferAllChannels},
      {"gResetButtons", &gResetButtons},
      {"gWatchdogEnabled", &gWatchdogEnabled},
      {"gTrackFrequency", &gTrackFrequency},
      {"gGridEnabled", &gGridEnabled},
      {"gRmsEnabled", &gRmsEnabled},
      {"gLargeButtons", &gLargeButtons},
      {"gRingFlags", &gRingFlags},
      {"gRingBufferSize", &gRingBufferSize},
      {"gTrgCalMode", &gTrgCalMode},
      {"gTrgCalTakeMax", &gTrgCalTakeMax},
      {"gWatchdogRestart", &gWatchdogRestart},
      {"gLastRecordedChannel", &gLastRecordedChannel},
  };
  return settings;
}

// Must stay plain data without owning members, because it is cleared with memset and compared with
// memcmp. A member added here also needs a line in CaptureSettings and a TOLVANE_COMPARE line, or
// its changes go unnoticed.
struct SettingsState {
  Configuration Record;
  FileNameSettings FileName;
  MonitorSettings Monitor;
  PlayModeSettings PlayMode;
  PlaylistSettings Playlist;
  CallSettings Call;
  GpsSettings Gps;
  WeatherSettings Weather;
  CtrlOutSettings CtrlOut;
  NiDaqmxSettings NiDaqmx;
  DailyAlarmSettings DailyAlarm;
  ShutdownSettings Shutdown;
  RunTimes Timers;
  TriggerLogicSettings TriggerLogic;
  MaxFileSizeSettings MaxFileSize;
  DiLabelSettings DiLabels;
  UsvWizardSettings UsvWizard;
  DxmlState Dxml;
  TimeIntervalRow TimePrograms[TIME_PROGRAM_ROWS][TIME_PROGRAM_COUNT];
  int32_t TimeProgramSpans[TIME_PROGRAM_COUNT][2];
  TimeTableLocation Location;
  int32_t ChannelButtons[CHANNEL_COUNT];
  // Longer than the list of single settings; the spare slots stay zero and are not compared.
  int32_t Singles[64];
  uint8_t DateFormat;
  uint8_t DialogChannel;
  uint8_t SelectedDeviceSlot;
  float TrgCalLevel;
  float TrgCalRef;
  int32_t TriggerKeyCodes[8];
  uint32_t ControlOutputState;
  uint32_t ControlOutputPrevious;
  char PlaybackLogPath[2048];
  char MakerPlaybackLogPath[2048];
  char CallStatisticsDate[CALL_STATISTICS_DATE_SIZE];
  int32_t StatisticsChanged[CHANNEL_COUNT];
  int32_t GpsPortResult;
  int32_t PlaylistIndividualActive;
  int32_t Paused;  // the paused state the preset starts with
};

// Overwrites all of *s. The paused state comes from the caller, as does the record; the rest is
// read from globals.
inline void CaptureSettings(const Configuration& record, int32_t paused, SettingsState* s) {
  // Clears the padding and the spare Singles slots first. Stale bytes there could otherwise make
  // memcmp report blocks as different although their values agree.
  std::memset(s, 0, sizeof *s);
  s->Record = record;
  s->FileName = gFileNameSettings;
  s->Monitor = gMonitorSettings;
  s->PlayMode = gPlayModeSettings;
  s->Playlist = gPlaylistSettings;
  s->Call = gCallSettings;
  s->Gps = gGpsSettings;
  s->Weather = gWeatherSettings;
  s->CtrlOut = gCtrlOutSettings;
  s->NiDaqmx = gNiDaqmxSettings;
  s->DailyAlarm = gDailyAlarm;
  s->Shutdown = gShutdown;
  s->Timers = gRunTimes;
  s->TriggerLogic = gTriggerLogicSettings;
  s->MaxFileSize = gMaxFileSize;
  s->DiLabels = gDiLabels;
  s->UsvWizard = gUsvWizard;
  s->Dxml = gDxml;
  // The memcpy sizes come from the arrays in the state, so each source global must be at least as
  // large as its copy here.
  std::memcpy(s->TimePrograms, gTimeIntervalTable, sizeof s->TimePrograms);
  std::memcpy(s->TimeProgramSpans, gTimeProgramSpans, sizeof s->TimeProgramSpans);
  s->Location = gTimeTableLocation;
  std::memcpy(s->ChannelButtons, gTriggerFlags, sizeof s->ChannelButtons);
  const auto& singles = GetSingleSettings();
  for (size_t i = 0; i < singles.size(); ++i) s->Singles[i] = *singles[i].Value;
  s->DateFormat = gDateFormat;
  s->DialogChannel = gDialogChannel;
  s->SelectedDeviceSlot = gSelectedDeviceSlot;
  s->TrgCalLevel = gTrgCalLevel;
  s->TrgCalRef = gTrgCalRef;
  std::memcpy(s->TriggerKeyCodes, gTriggerKeyCodes, sizeof s->TriggerKeyCodes);
  s->ControlOutputState = gControlOutputState;
  s->ControlOutputPrevious = gControlOutputPrevious;
  std::memcpy(s->PlaybackLogPath, gPlaybackLogPath, sizeof s->PlaybackLogPath);
  std::memcpy(s->MakerPlaybackLogPath, gMakerPlaybackLogPath, sizeof s->MakerPlaybackLogPath);
  std::memcpy(s->CallStatisticsDate, gCallStatisticsDate, sizeof s->CallStatisticsDate);
  // Of each channel's measurements only this one member is kept; differences in the others do not
  // show up in a comparison.
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    s->StatisticsChanged[c] = gCallMeasurements[c].StatisticsChanged;
  s->GpsPortResult = gGpsState.PortResult;
  s->PlaylistIndividualActive = gPlaylist.IndividualActive;
  s->Paused = paused;
}

// Names of the record fields and settings in which the two states differ. The blocks beside
// the record are compared byte by byte, so both states must come from the same start.
inline std::vector<std::string> ListSettingsDifferences(const SettingsState& a,
                                                        const SettingsState& b) {
  // Record differences come first, in the form "Name[i]"; the blocks and single settings follow
  // with their bare names.
  std::vector<std::string> differences = ListRecordDifferences(a.Record, b.Record);
  // Covers the full size of a member. For the log paths this means all 2048 bytes, so leftovers
  // behind the NUL count as a difference here, unlike in the record's texts.
  auto compare = [&](const char* name, const void* pa, const void* pb, size_t size) {
    if (std::memcmp(pa, pb, size) != 0) differences.push_back(name);
  };
// The member name doubles as the reported text, so renaming a member also changes what the list
// says.
#define TOLVANE_COMPARE(member) compare(#member, &a.member, &b.member, sizeof a.member)
  TOLVANE_COMPARE(FileName);
  TOLVANE_COMPARE(Monitor);
  TOLVANE_COMPARE(PlayMode);
  TOLVANE_COMPARE(Playlist);
  TOLVANE_COMPARE(Call);
  TOLVANE_COMPARE(Gps);
  TOLVANE_COMPARE(Weather);
  TOLVANE_COMPARE(CtrlOut);
  TOLVANE_COMPARE(NiDaqmx);
  TOLVANE_COMPARE(DailyAlarm);
  TOLVANE_COMPARE(Shutdown);
  TOLVANE_COMPARE(Timers);
  TOLVANE_COMPARE(TriggerLogic);
  TOLVANE_COMPARE(MaxFileSize);
  TOLVANE_COMPARE(DiLabels);
  TOLVANE_COMPARE(UsvWizard);
  TOLVANE_COMPARE(Dxml);
  TOLVANE_COMPARE(TimePrograms);
  TOLVANE_COMPARE(TimeProgramSpans);
  TOLVANE_COMPARE(Location);
  TOLVANE_COMPARE(ChannelButtons);
  TOLVANE_COMPARE(DateFormat);
  TOLVANE_COMPARE(DialogChannel);
  TOLVANE_COMPARE(SelectedDeviceSlot);
  TOLVANE_COMPARE(TrgCalLevel);
  TOLVANE_COMPARE(TrgCalRef);
  TOLVANE_COMPARE(TriggerKeyCodes);
  TOLVANE_COMPARE(ControlOutputState);
  TOLVANE_COMPARE(ControlOutputPrevious);
  TOLVANE_COMPARE(PlaybackLogPath);
  TOLVANE_COMPARE(MakerPlaybackLogPath);
  TOLVANE_COMPARE(CallStatisticsDate);
  TOLVANE_COMPARE(StatisticsChanged);
  TOLVANE_COMPARE(GpsPortResult);
  TOLVANE_COMPARE(PlaylistIndividualActive);
  TOLVANE_COMPARE(Paused);
#undef TOLVANE_COMPARE
  // Singles has no TOLVANE_COMPARE line, since that could only report the array as a whole; this
  // loop names the global behind each differing slot.
  const auto& singles = GetSingleSettings();
  for (size_t i = 0; i < singles.size(); ++i)
    if (a.Singles[i] != b.Singles[i]) differences.push_back(singles[i].Name);
  return differences;
}

// The copy of a single setting inside a state.
inline int32_t& SingleOf(SettingsState& s, int32_t& setting) {
  const auto& singles = GetSingleSettings();
  for (size_t i = 0; i < singles.size(); ++i)
    if (singles[i].Value == &setting) return s.Singles[i];
  // A reference cannot be null, so there is no value to return for an unknown setting; the program
  // stops here instead.
  std::abort();  // not one of GetSingleSettings()
}
