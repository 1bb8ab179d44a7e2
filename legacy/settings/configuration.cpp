/*
 * Defines the live configuration record, the copy the dialogs edit and the settings beside them.
 * There are no initialisers, so everything starts as zeros, and zero can be a real value (device
 * type 0 is SOUND_CARD): defaults or a loaded file must fill these before use.
 */
#include "legacy/settings/configuration.h"

Configuration gConfig;
Configuration gEditConfig;

MonitorSettings gMonitorSettings[CHANNEL_COUNT];
MonitorOptions gMonitorOptions;
TriggerLogicSettings gTriggerLogic;
ShutdownSettings gShutdown;
PlayModeSettings gPlayMode;
PlaylistSettings gPlaylistSettings;
FileNameSettings gFileNameSettings;
CtrlOutSettings gCtrlOutSettings;

int32_t gMultichannelFile;
int32_t gAutoStart;
int32_t gAutoStartPlay;
int64_t gIntervalTimerPeriod;
uint8_t gIntervalTimerUnit;
uint8_t gDioDevice;
uint8_t gMultichannelSoundcardChannels;
int32_t gSimulateSingle;
int32_t gNoWaveFormatExtensible;
uint8_t gWlzPlayerMode;
uint8_t gAutoTransferAllChannels;
int32_t gResetButtonsOnStop;
uint8_t gTrackFrequency;
int32_t gGridEnabled;
float gMaxFileMinutes;
int32_t gSaveCommentLabel;
int32_t gCommentTimeStamp;
int32_t gPaused;

char gConfigPath[PATH_SIZE];
char gMakerConfigFile[PATH_SIZE];
char gPlaybackLogPath[PATH_SIZE];

uint8_t gDialogChannel;
uint8_t gSelectedDeviceSlot;
