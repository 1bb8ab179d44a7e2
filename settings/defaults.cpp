// The built-in defaults of the configuration record and the settings blocks, and the presets
// on top of them. The steps run in a fixed order and later steps overwrite earlier ones, so a
// preset is the plain defaults plus the differences listed with each step.
#include "settings/presets.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "settings/block_defaults.h"
#include "settings/call_settings.h"
#include "settings/configuration.h"
#include "settings/device_list.h"
#include "settings/field_records.h"
#include "settings/file_naming.h"
#include "settings/playback_records.h"
#include "settings/settings_blocks.h"
#include "settings/trigger_flags.h"

namespace {

// N is taken from the array itself, so a plain pointer does not compile. A longer text is cut to N
// - 1 bytes, which leaves room for the terminator; bytes behind the terminator keep their old
// content.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
  const size_t length = strnlen(text, N - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

template <size_t N>
void JoinText(char (&field)[N], const char* first, const char* second) {
  std::snprintf(field, N, "%s%s", first, second);
}

bool IsOneOf(uint16_t preset, std::initializer_list<uint16_t> codes) {
  for (uint16_t code : codes)
    if (preset == code) return true;
  return false;
}

// The maker's high-speed recording hardware.
bool IsHighSpeedPreset(uint16_t preset) {
  return IsOneOf(preset,
                 {PRESET_BAT_HIGH_SPEED, PRESET_WEA_MONITORING, PRESET_BAT_HIGH_SPEED_FILTER});
}

void SetSingleSettings() {
  gSplitTrigger = 0;
  gAskAnotherInstance = 1;
  gDeviceUniform = 1;
  gGridEnabled = 1;
  gRmsEnabled = 0;
  gLargeButtons = 0;
  gBextEnabled = 1;
  gDateFormat = DATE_MM_DD_YY;
  gSaveConfigOnStart = 0;
}

// Must run before the channel loop and ApplyFilePresetExtras, which change some of these values.
// The offline analysis, for example, starts here with FftLength 256 and Overlap 1 and ends with
// 512 and 8.
void SetDisplayDefaults(Configuration* record) {
  record->FftLength = 256;
  record->Enlarge = 1;
  record->DecimationGainShift = 2;
  record->FloatFft = 0;
  record->SpectrumDisplay = 0;
  record->Overlap = 1;
  record->WindowType = 1;
  SetText(record->PaletteFile, "gray.pal");
  SetText(record->ContrastFile, "char1.grd");
  record->MeterMode = 0;
  record->DisplayColumns = 1;
  record->Display = 2;
}

// Written before ApplyChannelPreset for the same channel, so that a preset can replace a value:
// the bat high-speed presets lower the trigger level from 5 to 2.
void SetCommonChannelValues(Configuration* record, int c) {
  record->Active[c] = 0;
  record->DeviceSlot[c] = 0;
  record->DeviceChannel[c] = 0;
  record->FileNumber[c] = 0;
  record->TriggerLevel[c] = 5.0f;
  record->FullScaleSpl[c] = 0.0f;
  record->MinDuration[c] = 0.0f;
  record->MinSyllable[c] = 0.0f;
  record->WhistleTracking[c] = 0;
  record->WtBcf[c] = 0;
  record->WtOutside[c] = 0;
  record->HiLowRatioEnable[c] = 0;
  record->HiLowRatio[c] = 2.0f;
  record->HiLowRatioFc[c] = 15000.0f;
  record->TriggerFreqHigh[c] = 250000.0f;
  record->Rms[c] = 0;
}

// The trigger values a preset gives one channel; negative values (and kept flags) leave the
// field as it was.
struct ChannelPreset {
  float HoldTime;
  int TriggerSource;
  float TriggerFreqLow;
  float Pretrigger;
  bool KeepFreqRange;
};

// Zero cannot mark a kept field because it is a real setting, such as the hold time of the
// permanent trigger. ApplyChannelPreset tests for >= 0, so a negative number is skipped.
constexpr float KEEP = -1.0f;

// Presets without a case of their own, such as the two playback ones, get the default row.
ChannelPreset GetChannelPreset(uint16_t preset) {
  switch (preset) {
    case PRESET_BAT_MONITORING:
    case PRESET_BAT_CALL_FILTER:
    case PRESET_BAT_FILTER_ON_FOLDER:
    case PRESET_BAT_HIGH_SPEED:
    case PRESET_BAT_HIGH_SPEED_FILTER:
      return {0.8f, TRIGGER_OWN_LEVEL, 15000.0f, 0.1f, false};
    case PRESET_BIRD_SONG:
      return {1.0f, TRIGGER_OWN_LEVEL, 500.0f, 0.5f, false};
    case PRESET_RODENT_USVS:
      return {0.0f, TRIGGER_PERMANENT, 20000.0f, 0.0f, false};
    case PRESET_BASIC_RECORDING:
      return {0.0f, TRIGGER_PERMANENT, KEEP, 0.0f, true};
    case PRESET_WEA_MONITORING:
    case PRESET_WEA_OFFLINE_ANALYSIS:
      return {1.0f, TRIGGER_OWN_LEVEL, KEEP, 0.3f, false};
    case PRESET_RING_BUFFER:
      // Only the trigger source is given; hold time, low frequency and pre-trigger keep what the
      // record holds at this point, so the outcome depends on what was there before.
      return {KEEP, TRIGGER_BUTTON1, KEEP, KEEP, true};
    default:
      return {0.5f, TRIGGER_OWN_LEVEL, 0.0f, 0.5f, false};
  }
}

// Copies the table row first, then makes the changes that belong to a single preset. FloatFft,
// FftLength and Overlap exist once per record, so the channel loop writes the same value again for
// each channel.
void ApplyChannelPreset(Configuration* record, int c, uint16_t preset) {
  const ChannelPreset p = GetChannelPreset(preset);
  if (p.HoldTime >= 0.0f) record->HoldTime[c] = p.HoldTime;
  record->TriggerSource[c] = static_cast<uint8_t>(p.TriggerSource);
  if (p.TriggerFreqLow >= 0.0f) record->TriggerFreqLow[c] = p.TriggerFreqLow;
  if (p.Pretrigger >= 0.0f) record->Pretrigger[c] = p.Pretrigger;
  if (!p.KeepFreqRange) record->FreqRange[c] = 1;
  if (preset != PRESET_RING_BUFFER) record->Energy[c] = 0;

  switch (preset) {
    case PRESET_BAT_CALL_FILTER:
    case PRESET_BAT_FILTER_ON_FOLDER:
      SetBatCallFilterDefaults(record);
      break;
    case PRESET_BAT_HIGH_SPEED:
      record->TriggerLevel[c] = 2.0f;
      record->FloatFft = 1;
      break;
    case PRESET_BAT_HIGH_SPEED_FILTER:
      record->TriggerLevel[c] = 2.0f;
      record->FloatFft = 1;
      SetBatCallFilterDefaults(record);
      break;
    case PRESET_WEA_MONITORING:
      record->FloatFft = 1;
      ApplyBatCallTriggerPreset(record, BAT_PRESET_MONITORING);
      break;
    case PRESET_WEA_OFFLINE_ANALYSIS:
      record->FloatFft = 1;
      ApplyBatCallTriggerPreset(record, BAT_PRESET_OFFLINE);
      record->FftLength = 512;
      record->Overlap = 8;
      break;
    case PRESET_RING_BUFFER:
      // The ring file on disk goes on.
      gRingFlags |= 1;
      break;
  }
}

void SetChannelTail(Configuration* record, int c) {
  SetText(record->DiTimeCodeText[c], "00:00:00:00");
  record->Toggle[c] = 0;
  record->Invert[c] = 0;
  record->DiTimeCode[c] = 0;
  record->RejectWind[c] = 0;
  SetWindRainRejectionDefaults(record, c);
  record->Increment[c] = 1;
  record->Gain[c] = 1;
  record->EntropyEnable[c] = 0;
  record->EntropyLimit[c] = 0.35f;
}

// Writes the global monitor settings, not the record being filled, so the monitor is reset even
// when the caller fills a spare record.
void ResetMonitorEntry(MonitorEntry& m) {
  m.Mode = 0;
  m.OutputDevice = 0;
  m.OutputChannel = 0;
  m.DigitalGain = 0;
  m.Decimation = -1;
  m.HalfDivisionRatio = 5;
  m.Bandwidth = 5;
  m.CenterFrequency = 40000;
  m.Delay = 0.0f;
  m.SayOverload = 0;
  m.SayFrequency = 2;
  m.SayStartStop = 0;
  m.TimeConstant = 0.003f;
  m.TimeExpansion = 0;
}

// The order inside the loop matters: common values, then the preset on top, then the tail. Names
// count from 1, so index 0 becomes "channel1".
void SetChannelDefaults(Configuration* record, uint16_t preset) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    gTriggerFlags[c] = 0;
    std::snprintf(record->Name[c], sizeof record->Name[c], "channel%d", c + 1);
    SetCommonChannelValues(record, c);
    ApplyChannelPreset(record, c, preset);
    SetChannelTail(record, c);
    ResetMonitorEntry(gMonitorSettings.Channel[c]);
  }
  gMonitorSettings.BMonInterval = 0;
  gMonitorSettings.MonitorChannelFilter = -1;
  gMonitorSettings.MonInterval = 2.0f;
}

// Must follow SetChannelDefaults, which clears every Active flag; the first channel is switched on
// again here.
void SetRecordDisplayRanges(Configuration* record, uint16_t preset) {
  record->Active[0] = 1;
  record->Notes = 0;
  record->DispRangeWaveform = 100.0f;
  record->DispRangeAmplitude = 100.0f;
  // Starting from 100, the amplitude range becomes 20 for bat monitoring and 5 for the high-speed
  // presets. The two groups do not overlap, so the order of the tests does not matter.
  if (preset == PRESET_BAT_MONITORING) record->DispRangeAmplitude = 20.0f;
  if (IsHighSpeedPreset(preset)) record->DispRangeAmplitude = 5.0f;
  record->DispRangeSpectrogram = 250.0f;
  record->DispSpectrogramContrast = 40.0f;
  record->PeakHoldTime = 1.0f;
  record->OutType[8] = SOUND_CARD;
}

// Presets fall into three groups: file playback returns early, ultrasound gets the 192000 rate
// with shorter buffers, and the rest get 22050. The buffer lengths of the playback group are
// provisional, as ApplyFilePresetExtras sets them again: 0.1 becomes 0.2 for the playback visual
// preset.
void ApplySlotPreset(Configuration* record, int s, uint16_t preset) {
  if (IsOneOf(preset, {PRESET_BAT_FILTER_ON_FOLDER, PRESET_BAT_CALL_PLAYBACK_VISUAL,
                       PRESET_WEA_OFFLINE_ANALYSIS})) {
    // These play files into the program: the slot keeps its rate and filters.
    record->BufferLength[s] = 0.1f;
    record->RuntimeBufferValue[s] = 0.3f;
    record->OutType[s] = PLAYBACK;
    return;
  }
  const bool ultrasound = IsOneOf(preset, {PRESET_BAT_MONITORING, PRESET_BAT_CALL_FILTER,
                                           PRESET_WEA_MONITORING, PRESET_RODENT_USVS});
  record->SampleRate[s] = ultrasound ? 192000 : 22050;
  record->BufferLength[s] = ultrasound ? 0.1f : 0.2f;
  record->HighPassCutoff[s] = ultrasound ? 15.0f : 0.5f;
  record->FirTaps[s] = ultrasound ? 64 : 128;
  record->CustomFilter[s] = 0;
  record->HighPass[s] = 0;
  record->RuntimeBufferValue[s] = ultrasound ? 0.3f : 0.6f;
  if (ultrasound && preset != PRESET_RODENT_USVS) gStatusEnabled = 1;
}

void SetSlotDefaults(Configuration* record, uint16_t preset) {
  for (int s = 0; s < SLOT_COUNT; ++s) {
    SetText(record->CustomFilterFile[s], ".MEMS.flf");
    record->FirGain[s] = -1;
    record->FilterChannelMask[s] = 0xffff;
    ApplySlotPreset(record, s, preset);
    record->BufferCount[s] = 4;
    record->SlotType[s] = SOUND_CARD;
    record->SampleFormat[s] = 0;
    record->WavSourcePath[s][0] = '\0';
    // The two values differ only in bit 0x200. WEA monitoring starts with 0x146 and
    // ApplyPresetExtras adds 0x80, giving 0x1c6.
    record->WlzhFlags[s] = IsHighSpeedPreset(preset) ? 0x146 : 0x346;
    record->OutDeviceNumber[s] = 0;
    record->OutSampleRate[s] = -22050;
    record->OutFormat[s] = 2;
    record->OutOversampleRate[s] = 2000000;
    record->OutOversampleTaps[s] = 64;
  }
}

// Sets the common limit and the limits per channel alike. ApplyPresetExtras later shortens the
// common one and the first channel's to 1 minute for some presets, while the other channels stay
// at 30.
void SetMaxFileMinutes(float minutes) {
  gMaxFileSize.minutes = minutes;
  for (float& channel : gMaxFileSize.channelMinutes) channel = minutes;
}

void SetFoldersAndTimers(Configuration* record, const DefaultsFolders& folders) {
  SetText(record->BaseDirectory, folders.DataFolder);
  JoinText(gPlaybackLogPath, folders.DataFolder, "playback.log");
  JoinText(gMakerPlaybackLogPath, folders.MakerFolder, "playback.log");
  gDailyAlarm.szLogFileRunProgramName[0] = '\0';
  record->AutoTransfer = 0;
  record->AutoTransferWait = 0;
  gRunTimes.IntervalStartTime = 0;
  gRunTimes.TimerPeriod = 3600;
  gRunTimes.TimerUnit = 0;
  SetMaxFileMinutes(30.0f);
}

// Has to run before ApplyPresetExtras, which sets gAutoStart to 120 for WEA monitoring; the zero
// written here would otherwise undo it.
void SetDeviceOptions() {
  gDialogChannel = 0;
  gSelectedDeviceSlot = 0;
  gMultiChannelSoundcard = 0;
  gSimulateSingle = 0;
  gWlzPlayerMode = 0;
  gAutoTransferAllChannels = 0;
  gTrackFrequency = 0;
  gEnableSoundcards = 0;
  gEnableDecimation = 0;
  gWlzhPlayerFlags = 16;
  gMonitorSettings.WlzhMonitorDecimation = 5;
  gAutoStart = 0;
  gAutoStartPlay = 0;
  gTouchPlay = 0;
  gMultichannelFile = 0;
  gWavFolderSubfolders = 1;
  gSkipInvalidFiles = 0;
  // The playlist gate's inversion (triggerandnotplay) keeps its value.
  gTriggerLogicSettings.triggerand = 0;
  gTriggerLogicSettings.triggerandnot = 0;
  gTriggerLogicSettings.triggerand2 = 0;
  gTriggerLogicSettings.triggerandnot2 = 0;
  gNoWaveFormatExtensible = 0;
}

// VolumeDb, Individual and AutoLaunch of the same structure are not set here but at the end of the
// run, by SetVolumeAndKeyDefaults.
void SetPlaybackDefaults() {
  PlaylistSettings& l = gPlaylistSettings;
  l.Loop = 0;
  l.Random = 0;
  l.Timetable = 0;
  l.TimetableMode = 0;
  l.TimeStringFormat = 0;
  l.StartBase = RELATIVE_TO_START;
  l.StopAfterEach = 0;
  l.Delay = 0;
  l.DelayRandom = 0;
  l.Gate = 0;
  l.Dt1 = 1.0f;
  l.Dt2 = 10.0f;
  l.PlaylistFile[0] = '\0';

  SetPlayModeDefaults();
}

// gTimeIntervalTable is indexed by row and then program, gTimeProgramSpans by program first. Each
// program gets one row in use; rows from 1 on start with 0 and hold -1 in the remaining places.
void SetTimeProgramDefaults() {
  for (int p = 0; p < TIME_PROGRAM_COUNT; ++p) {
    // Every day from 08:00 to 09:00.
    gTimeIntervalTable[0][p] = {1, -1, 8, 0, -1, 9, 0};
    for (int row = 1; row < TIME_PROGRAM_ROWS; ++row)
      gTimeIntervalTable[row][p] = {0, -1, -1, -1, -1, -1, -1};
    gTimeProgramSpans[p][0] = TIME_ABSOLUTE;
    gTimeProgramSpans[p][1] = TIME_ABSOLUTE;
  }
}

void SetDigitalIoAndScheduleDefaults() {
  SetText(gNiDaqmxSettings.DiLines, "Dev1/port0");
  // The control output reset below sets the DO lines once more.
  SetText(gNiDaqmxSettings.DoLines, "Dev1/port1");
  gNiDaqmxSettings.DiEnable = 0;
  gNiDaqmxSettings.DiPlaylist = 0;
  gTimeTableLocation.Longitude = 13.4f;
  gTimeTableLocation.Latitude = 52.6f;
  gShutdown.ShutDown_enable = 0;
  gShutdown.ShutDown_mode = ShutdownMode::SHUTDOWN;
  gShutdown.ShutDown_min = 0;
  gShutdown.ShutDown_hour = 6;
  gShutdown.WakeUp_min = 0;
  gShutdown.WakeUp_hour = 18;
  gShutdown.WakeUp_advanced = 0;
  gShutdown.WakeUp_timeprog = 0;
  gDailyAlarm.EmailSPL_lowsignalthreshold = -40.0f;
  gDailyAlarm.EmailSPL_nosignalthreshold = -60.0f;
  gDailyAlarm.ErrorReport_runprogram = 0;
  gWlzTriggerAlt = 0;
  gNiDaqmxTriggerAlt = 0;
}

void SetDailyTestSignalTime() {
  gDailyAlarm.TestSignal_hour = 15;
  gDailyAlarm.TestSignal_min = 45;
}

// Runs after SetSlotDefaults, SetFoldersAndTimers, SetDeviceOptions and the alarm and control
// output resets, because it changes settings that they fill. Presets not named in a branch are
// left as they are.
void ApplyPresetExtras(Configuration* record, uint16_t preset) {
  if (preset == PRESET_WEA_MONITORING) {
    gMaxFileSize.minutes = 1.0f;
    gMaxFileSize.channelMinutes[0] = 1.0f;
    gAutoStart = 120;
    gDateFormat = DATE_DD_MM_YY;
    // The mask 0x7fcf clears bits 4, 5 and 15, then bit 5 is set, so bits 4 and 5 end as a fixed
    // pair whatever stood there: 0x0033 becomes 0x0003 and then 0x0023.
    gCtrlOutSettings.flags = (gCtrlOutSettings.flags & 0x7fcf) | 0x20;
    gDailyAlarm.TestSignal_button1 = 1;
    gDailyAlarm.TestSignal_refsignallevel = 1;
    gCtrlOutSettings.wlzhtrgmode = 9;
    for (uint16_t& flags : record->WlzhFlags) flags |= 0x80;
    gTrgCalTakeMax = 1;
    SetDailyTestSignalTime();
  } else if (IsOneOf(preset, {PRESET_BAT_MONITORING, PRESET_BAT_CALL_FILTER,
                              PRESET_BAT_HIGH_SPEED, PRESET_BAT_HIGH_SPEED_FILTER})) {
    SetDailyTestSignalTime();
    gMaxFileSize.channelMinutes[0] = 1.0f;
    gMaxFileSize.minutes = 1.0f;
  } else if (preset == PRESET_WEA_OFFLINE_ANALYSIS) {
    gDateFormat = DATE_DD_MM_YYYY;
    gMaxFileSize.channelMinutes[0] = 1.0f;
    gMaxFileSize.minutes = 1.0f;
  }
}

// The plain set is loaded for every preset, and the WEA presets load a second set over it. The
// offline analysis adds its two flags with OR after that load, so the other flags stay as loaded.
void SetCallDefaults(uint16_t preset) {
  SetCallSettingsDefaults(CALL_DEFAULTS_PLAIN);
  if (preset == PRESET_WEA_MONITORING) SetCallSettingsDefaults(CALL_DEFAULTS_RIREDEV);
  if (preset == PRESET_WEA_OFFLINE_ANALYSIS) {
    SetCallSettingsDefaults(CALL_DEFAULTS_RIREDEV);
    gCallSettings.Flags |= static_cast<int32_t>(CallFlags::CLASSIFY | CallFlags::MEASUREMENTS_ON);
  }
  FormatTodayIsoDate(gCallStatisticsDate);
  for (CallMeasurement& measurement : gCallMeasurements) measurement.StatisticsChanged = 0;
}

// All channels get one placeholder instead of a real slot, whose number depends on the devices
// listed. ResolvePlaceholderSlot turns it into an index: with 5 devices counted, the second last
// is slot 3.
void SetBuffersAndPlaceholder(Configuration* record, float bufferLength, int32_t bufferCount,
                              uint8_t placeholder) {
  for (int s = 0; s < SLOT_COUNT; ++s) {
    record->BufferLength[s] = bufferLength;
    record->BufferCount[s] = bufferCount;
  }
  for (uint8_t& slot : record->DeviceSlot) slot = placeholder;
}

// Must come after SetSlotDefaults, SetRecordDisplayRanges and ApplyFileNameDefaults, since it
// changes the same settings: the player preset, for example, moves the spectrogram range from 250
// to 125 and FftLength from 256 to 2048.
void ApplyFilePresetExtras(Configuration* record, uint16_t preset) {
  switch (preset) {
    case PRESET_WEA_MONITORING:
      gFileNameSettings.datetime = 1;
      break;
    case PRESET_BAT_FILTER_ON_FOLDER:
    case PRESET_WEA_OFFLINE_ANALYSIS:
      SetBuffersAndPlaceholder(record, 0.1f, 2, DEVICE_SLOT_THIRD_LAST);
      break;
    case PRESET_BAT_CALL_PLAYBACK_VISUAL:
      SetBuffersAndPlaceholder(record, 0.2f, 4, DEVICE_SLOT_SECOND_LAST);
      break;
    case PRESET_PLAYER_PLAYBACK:
      SetBuffersAndPlaceholder(record, 0.2f, 4, DEVICE_SLOT_LAST);
      record->DispRangeSpectrogram = 125.0f;
      record->FloatFft = 1;
      record->FftLength = 2048;
      break;
  }
}

void SetFieldDefaults() {
  SetGpsDefaults();
  gGpsState.PortResult = 0;
  SetWeatherDefaults();
  SetRatMiceBatchDefaults();
}

void SetVolumeAndKeyDefaults() {
  gResetButtons = 1;
  for (int32_t& volume : gPlaylistSettings.VolumeDb) volume = 0;
  gPlaylistSettings.Individual = 0;
  gPlaylistSettings.VolPosX = -1;
  gPlaylistSettings.VolPosY = -1;
  gPlaylistSettings.AutoLaunch = 0;
  gPlaylist.IndividualActive = 0;
  // Consecutive letters 'A' to 'H', key 7 giving 65 + 7 = 72. On Windows the virtual key codes of
  // letters equal these character values.
  for (int key = 0; key < 8; ++key) gTriggerKeyCodes[key] = 'A' + key;
}

}  // namespace

int32_t GetPresetPausedState(uint16_t preset) {
  // The offline analysis starts paused: files are checked for trigger events only.
  return preset == PRESET_WEA_OFFLINE_ANALYSIS ? 1 : 0;
}

// Only the record comes from the caller; many steps also overwrite global settings, so filling a
// spare record resets the running program's options as well. This function does not clear the
// record itself, and a preset that keeps fields relies on their earlier content. Steps cannot be
// moved freely: general resets come first and the preset's extras after them.
void FillConfigurationDefaults(Configuration* record, uint16_t preset,
                               const DefaultsFolders& folders) {
  SetSingleSettings();
  ResetDxmlSettings();
  ApplyUsvTriggerDefaults(record);
  SetDisplayDefaults(record);

  // Has to precede SetChannelDefaults: the ring buffer preset adds bit 0 to this value there, 2 |
  // 1 = 3, and setting 2 afterwards would lose it.
  gRingFlags = 2;
  gRingBufferSize = 1048576;
  gWatchdogEnabled = 0;
  gWatchdogRestart = 0;
  gEnableDecimation = 0;
  gEnableFileSizeCh = 0;

  SetChannelDefaults(record, preset);

  SetDiLabelDefaults();
  // Cleared before SetSlotDefaults, which sets it to 1 for bat monitoring, the bat call filter and
  // WEA monitoring.
  gStatusEnabled = 0;
  gUsvMonitoring = 0;
  gWlzhIgnoreOverlappedError = 0;

  SetRecordDisplayRanges(record, preset);
  SetSlotDefaults(record, preset);
  SetFoldersAndTimers(record, folders);
  SetDeviceOptions();
  SetPlaybackDefaults();
  SetTriggerCalibrationDefaults(1);
  SetTimeProgramDefaults();
  SetDigitalIoAndScheduleDefaults();

  SetDailyAlarmDefaults();
  ResetControlOutputSettings();
  ResetWavFolderBatch();

  ApplyPresetExtras(record, preset);
  gDioDevice = 1;
  SetCallDefaults(preset);
  ApplyFileNameDefaults();
  ApplyFilePresetExtras(record, preset);
  SetFieldDefaults();
  SetVolumeAndKeyDefaults();
  gLastRecordedChannel = -1;
}

// Works on the live gConfig rather than a record passed in. Only an Active value of exactly 1
// counts; if no channel has it, the first one is switched on.
void EnsureActiveChannel() {
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (gConfig.Active[c] == 1) return;
  gConfig.Active[0] = 1;
}
