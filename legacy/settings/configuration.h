// The configuration record of tolvane_ines and the settings kept beside it; all of them are
// loaded and saved together with the configuration file.
#pragma once
#include <cstdint>

#include "legacy/common/text_utils.h"

constexpr int CHANNEL_COUNT = 8;
constexpr int SLOT_COUNT = 11;  // slots 0..9 are inputs, slot 10 the playback output
constexpr int PLAYBACK_SLOT = 10;
constexpr int CHANNEL_NAME_SIZE = 1025;
constexpr int PREFIX_SIZE = 64;

// Device type codes of a channel or slot.
enum InesDeviceType : uint8_t { SOUND_CARD = 0, INES_BOARD = 2, WAV_FILE = 6, NO_OUTPUT = 7 };

enum DisplayMode : uint8_t {
  DISPLAY_NONE = 0,
  DISPLAY_WAVEFORM = 1,
  DISPLAY_SPECTROGRAM = 2,
  DISPLAY_ENERGY = 3,
};

struct Configuration {
  int32_t Active[CHANNEL_COUNT];
  char Name[CHANNEL_COUNT][CHANNEL_NAME_SIZE];
  uint8_t DeviceSlot[CHANNEL_COUNT];
  uint8_t DeviceType[SLOT_COUNT];  // per channel 0..7; entry 10 marks the playback output
  uint8_t DeviceChannel[CHANNEL_COUNT];
  int32_t FileNumber[CHANNEL_COUNT];
  float TriggerLevel[CHANNEL_COUNT];     // percent of full scale
  float TriggerFreqLow[CHANNEL_COUNT];   // Hz
  float TriggerFreqHigh[CHANNEL_COUNT];  // Hz
  float Pretrigger[CHANNEL_COUNT];       // s
  float MinDuration[CHANNEL_COUNT];      // s
  float MinSyllable[CHANNEL_COUNT];      // s
  float HoldTime[CHANNEL_COUNT];         // s
  float EntropyLimit[CHANNEL_COUNT];     // fraction
  uint8_t TriggerSource[CHANNEL_COUNT];
  int32_t Toggle[CHANNEL_COUNT];
  int32_t Energy[CHANNEL_COUNT];
  int32_t FreqRange[CHANNEL_COUNT];
  int32_t EntropyEnable[CHANNEL_COUNT];
  int32_t Increment[CHANNEL_COUNT];
  int16_t Gain[CHANNEL_COUNT];
  float DispRangeWaveform;
  float DispRangeAmplitude;
  float DispRangeSpectrogram;  // kHz
  float DispSpectrogramContrast;
  int32_t SampleRate[SLOT_COUNT];
  int32_t ActualSampleRate[SLOT_COUNT];
  uint8_t SampleFormat[SLOT_COUNT];
  float BufferLength[SLOT_COUNT];  // s
  float BufferedTime[SLOT_COUNT];  // s
  int32_t BufferCount[SLOT_COUNT];
  int32_t Differential[SLOT_COUNT];
  uint8_t SlotType[SLOT_COUNT];
  uint8_t DeviceNumber[SLOT_COUNT];
  char WavSourcePath[SLOT_COUNT][PATH_SIZE];
  uint8_t OutType[SLOT_COUNT];
  uint8_t OutDeviceNumber[SLOT_COUNT];
  int32_t OutSampleRate[SLOT_COUNT];  // negative: the file's own rate
  uint8_t OutFormat[SLOT_COUNT];
  int16_t FftLength;
  int16_t Enlarge;
  uint8_t Display;
  int32_t AutoTransfer;  // channel + 1, 0 = none
  int32_t AutoTransferWait;
  char BaseDirectory[PATH_SIZE];  // always ends in a backslash
};

// gConfig is the live record; the dialogs that edit the record work on gEditConfig.
extern Configuration gConfig;
extern Configuration gEditConfig;

struct TriggerLogicSettings {
  uint8_t GateSource;  // trigger source code, 0 = no gate
  uint8_t GateInvert;
};

struct ShutdownSettings {
  int32_t Enable;
  int32_t Minute;
  int32_t Hour;
};

// The saved part of a channel's acoustic monitor settings ([Monitor], channel appended).
struct MonitorSettings {
  uint8_t Mode;  // 0 off, 1 1:1, 2 broad-band, 3 envelope, 4 heterodyne, 5 frequency division
  uint8_t OutputDevice;
  uint8_t OutputChannel;  // 0 mono, 1 left, 2 right
  int32_t Decimation;     // -1 = automatic
  int32_t Bandwidth;      // kHz
  int32_t Centre;         // Hz
  float Delay;            // s
  int32_t SayOverload;
  uint8_t SayFrequency;
  int32_t SayStartStop;
  float TimeConstant;  // s
  int32_t DivisionHalf;
};

// The [Monitor] keys shared by all channels.
struct MonitorOptions {
  int32_t MonitorFilter;  // -1 = every monitored channel is audible, else only this channel
  int32_t IntervalEnable;
  float Interval;
};

struct PlayModeSettings {
  uint8_t PlayButton;  // 1: the Play button plays the last recorded file
  int32_t Echo;
  int32_t DisableTrigger;
  uint8_t ExtTrigger;  // 0 off, 1..8 DIO bits, 9..16 joystick
};

struct PlaylistSettings {
  int32_t Loop;
  int32_t Random;
  int32_t StopAfterEach;
  int32_t Delay;
  int32_t DelayRandom;
  float Dt1;  // s
  float Dt2;  // s
  char PlaylistFile[PATH_SIZE];
};

struct FileNameSettings {
  char Prefix[PREFIX_SIZE];
  int32_t DateTime;
  int32_t Track;
  int32_t PromptForFilename;
  int32_t PrefixOnly;
  int32_t Keep;
  int32_t Digits;
};

enum CtrlOutAction : int32_t {
  CTRL_OUT_NONE = 0,
  CTRL_OUT_RUN_EXE = 1,
  CTRL_OUT_DDE_POKE = 2,
  CTRL_OUT_DDE_EXECUTE = 3,
};

struct CtrlOutSettings {
  int32_t Action;
  int32_t Flags;
  char Start[PATH_SIZE];
  char End[PATH_SIZE];
};
// Flags bit: the outputs follow the trigger state instead of the opening and closing of files.
constexpr int32_t TRIGGER_STATE_FLAG = 2;
// Flags bits: the action's text gets the recording path, the channel index.
constexpr int32_t CTRL_OUT_APPEND_FILE_NAME = 4;
constexpr int32_t CTRL_OUT_APPEND_CHANNEL = 8;

extern MonitorSettings gMonitorSettings[CHANNEL_COUNT];
extern MonitorOptions gMonitorOptions;
extern TriggerLogicSettings gTriggerLogic;
extern ShutdownSettings gShutdown;
extern PlayModeSettings gPlayMode;
extern PlaylistSettings gPlaylistSettings;
extern FileNameSettings gFileNameSettings;
extern CtrlOutSettings gCtrlOutSettings;

extern int32_t gMultichannelFile;
extern int32_t gAutoStart;
extern int32_t gAutoStartPlay;
extern int64_t gIntervalTimerPeriod;  // s
extern uint8_t gIntervalTimerUnit;    // 0 s, 1 min, 2 h
extern uint8_t gDioDevice;
extern uint8_t gMultichannelSoundcardChannels;
extern int32_t gSimulateSingle;
extern int32_t gNoWaveFormatExtensible;
extern uint8_t gWlzPlayerMode;
extern uint8_t gAutoTransferAllChannels;
extern int32_t gResetButtonsOnStop;
extern uint8_t gTrackFrequency;
extern int32_t gGridEnabled;
extern float gMaxFileMinutes;
extern int32_t gSaveCommentLabel;
extern int32_t gCommentTimeStamp;
extern int32_t gPaused;  // [Record] Enable: no recording opens

// The configuration file, the maker-wide file and the playback log.
extern char gConfigPath[PATH_SIZE];
extern char gMakerConfigFile[PATH_SIZE];
extern char gPlaybackLogPath[PATH_SIZE];

// The file that playback plays is the WAV source of the playback slot.
inline char (&gPlayFilePath)[PATH_SIZE] = gConfig.WavSourcePath[PLAYBACK_SLOT];

// Dialog selections kept between openings of the Configuration dialog.
extern uint8_t gDialogChannel;
extern uint8_t gSelectedDeviceSlot;
