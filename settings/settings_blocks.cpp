/*
 * Holds the one store behind each setting, zero at program start because it is static storage. The
 * reference names are bound to a block's field or to another global, so a write through either
 * name shows through the other, and assigning a whole block changes what its reference reads.
 */
#include "settings/settings_blocks.h"

int32_t gAskAnotherInstance;
int32_t gDeviceUniform;
int32_t gMultichannelFile;
int32_t gWavFolderSubfolders;
int32_t gSkipInvalidFiles;
int32_t gAutoStart;
int32_t gSaveConfigOnStart;
int32_t gTouchPlay;
int32_t gAutoStartPlay;
int32_t gUsvMonitoring;
int32_t gUsvReportFlags;
int32_t gSplitTrigger;
int32_t gBextEnabled;
uint8_t gDateFormat;
int32_t gDioDevice;
int32_t gStatusEnabled;
int32_t gWlzTriggerAlt;
int32_t gNiDaqmxTriggerAlt;
int32_t gConfigured;

RunTimes gRunTimes;
TriggerLogicSettings gTriggerLogicSettings;
ShutdownSettings gShutdown;
DailyAlarmSettings gDailyAlarm;
int32_t& gLogResetEnabled = gDailyAlarm.LogFile_reset;

int32_t gMultiChannelSoundcard;
int32_t gSimulateSingle;
int32_t gNoWaveFormatExtensible;
int32_t gWlzhPlayerFlags;
int32_t gEnableSoundcards;
int32_t gEnableFileSizeCh;
int32_t gEnableDecimation;
int32_t gWlzhIgnoreOverlappedError;
int32_t gWlzPlayerMode;
int32_t gAutoTransferAllChannels;
int32_t gResetButtons;
int32_t gWatchdogEnabled;
int32_t gWatchdogRestart;
int32_t gTrackFrequency;
int32_t gGridEnabled;
int32_t gRmsEnabled;
int32_t gLargeButtons;

FileNameSettings gFileNameSettings;
int32_t gFirstRatId;
// A second name, not a copy: setting it to 20 makes gFirstRatId 20.
int32_t& gRatBatchBase = gFirstRatId;

// Zero is not neutral here: MonitorChannelFilter must be -1 for all channels to sound, so the
// block needs its defaults filled in.
MonitorSettings gMonitorSettings;
PlayModeSettings gPlayModeSettings;
PlaylistSettings gPlaylistSettings;

CallSettings gCallSettings;
int32_t& gCallSettingsFlags = gCallSettings.Flags;

GpsSettings gGpsSettings;
int32_t& gGpsSetupFlags = gGpsSettings.SetupFlags;

WeatherSettings gWeatherSettings;

CtrlOutSettings gCtrlOutSettings;
int32_t& gControlOutputFlags = gCtrlOutSettings.flags;
uint32_t gControlOutputState;
uint32_t gControlOutputPrevious;

NiDaqmxSettings gNiDaqmxSettings;

int32_t gRingFlags;
int32_t gRingBufferSize;
MaxFileSizeSettings gMaxFileSize;
float gTrgCalLevel;
// The initial 0 counts as no reference set.
float gTrgCalRef;
int32_t gTrgCalMode;
int32_t gTrgCalTakeMax;
int32_t gTriggerKeyCodes[8];
