// The configuration record of one recording set-up and its two instances.
#pragma once
#include <cstdint>

constexpr int CHANNEL_COUNT = 8;
constexpr int SLOT_COUNT = 11;        // slots 0..9 are inputs, slot 10 the playback output
constexpr int PLAYBACK_SLOT = 10;
constexpr int PATH_TEXT_SIZE = 2048;

// Placeholders written by the file and playback presets; resolved by the
// configuration dialog against the end of its device list, never used as an index.
constexpr uint8_t DEVICE_SLOT_LAST = 252;
constexpr uint8_t DEVICE_SLOT_SECOND_LAST = 253;
constexpr uint8_t DEVICE_SLOT_FOURTH_LAST = 254;
constexpr uint8_t DEVICE_SLOT_THIRD_LAST = 255;

inline bool IsDeviceSlotPlaceholder(uint8_t slot) { return slot >= DEVICE_SLOT_LAST; }

enum DeviceType : uint8_t {
  SOUND_CARD = 0,
  WAV_FILE_FOLDER = 2,
  NI_DAQMX = 4,
  WAV_FILE = 6,
  PLAYBACK = 7,
  DEVICE_NONE = 200,  // "NONE" clashes with a Windows macro
  DECIMATED = 201,
};

enum DateFormat : uint8_t {
  DATE_MM_DD_YY = 0,
  DATE_YYYYMMDD = 1,
  DATE_DD_MM_YY = 2,
  DATE_YYYY_MM_DD = 3,
  DATE_DD_MM_YYYY = 4,
  DATE_MM_DD_YYYY = 5,
};

// Trigger source codes of the configuration dialog's list.
enum TriggerSourceCode : uint8_t {
  TRIGGER_OWN_LEVEL = 0,
  TRIGGER_CHANNEL_FIRST = 1,  // 1..8
  TRIGGER_ANY_CHANNEL = 9,
  TRIGGER_ANY_KEY = 10,
  TRIGGER_KEY_FIRST = 11,     // 11..18
  TRIGGER_BUTTON1 = 19,
  TRIGGER_BUTTON2 = 20,
  TRIGGER_BUTTON3 = 21,
  TRIGGER_PLAY_BUTTON = 22,
  TRIGGER_CHANNEL_BUTTON = 23,
  TRIGGER_PERMANENT = 24,
  TRIGGER_PERMANENT_LIMITED = 25,
  TRIGGER_INTERVAL_TIMER = 26,
  TRIGGER_TIME_PROGRAM_FIRST = 27,  // 27..34
  TRIGGER_DIO_FIRST = 35,           // 35..42
  TRIGGER_RESERVED_FIRST = 43,      // 43..55
  TRIGGER_OWN_MARKER = 43,
  TRIGGER_MARKER_FIRST = 44,        // 44..51
  TRIGGER_CALL_CLASS = 56,
  TRIGGER_WAV_PLAYBACK = 57,
  TRIGGER_JOYSTICK_BUTTON_FIRST = 58,  // 58..61
  TRIGGER_JOYSTICK_NORTH = 62,
  TRIGGER_JOYSTICK_SOUTH = 63,
  TRIGGER_JOYSTICK_WEST = 64,
  TRIGGER_JOYSTICK_EAST = 65,
  TRIGGER_SOURCE_COUNT = 66,
};

struct Configuration {
  // Per channel.
  int32_t Active[CHANNEL_COUNT];
  char Name[CHANNEL_COUNT][2049];
  uint8_t DeviceSlot[CHANNEL_COUNT];
  uint8_t RuntimeDevice[CHANNEL_COUNT];
  uint8_t DeviceType[CHANNEL_COUNT];
  uint8_t DeviceNumber[CHANNEL_COUNT];
  uint8_t DeviceChannel[CHANNEL_COUNT];
  int32_t FileNumber[CHANNEL_COUNT];
  float TriggerLevel[CHANNEL_COUNT];
  float TriggerFreqLow[CHANNEL_COUNT];
  float TriggerFreqHigh[CHANNEL_COUNT];
  float Pretrigger[CHANNEL_COUNT];
  float MinDuration[CHANNEL_COUNT];
  float MinSyllable[CHANNEL_COUNT];
  float HoldTime[CHANNEL_COUNT];
  float EntropyLimit[CHANNEL_COUNT];
  uint8_t TriggerSource[CHANNEL_COUNT];
  int32_t Toggle[CHANNEL_COUNT];
  int32_t Invert[CHANNEL_COUNT];
  int32_t WhistleTracking[CHANNEL_COUNT];
  int32_t WtMaxChange[CHANNEL_COUNT];
  int32_t WtMaxChange2[CHANNEL_COUNT];
  int32_t WtMinChange[CHANNEL_COUNT];
  int32_t WtMinChange2[CHANNEL_COUNT];
  int32_t WtSlope[CHANNEL_COUNT];
  int32_t WtLevel[CHANNEL_COUNT];
  int32_t WtBcf[CHANNEL_COUNT];
  int32_t WtOutside[CHANNEL_COUNT];
  int32_t WtMonotonic[CHANNEL_COUNT];
  int32_t HiLowRatioEnable[CHANNEL_COUNT];
  float HiLowRatio[CHANNEL_COUNT];
  float HiLowRatioFc[CHANNEL_COUNT];
  float WtMinDur[CHANNEL_COUNT];
  float WtMinDur2[CHANNEL_COUNT];
  int32_t WtMaxDurEnable[CHANNEL_COUNT];
  float WtMaxDur[CHANNEL_COUNT];
  float WtMaxDur2[CHANNEL_COUNT];
  float WtHoldTime[CHANNEL_COUNT];
  float WtMinDurTotal[CHANNEL_COUNT];
  int32_t RejectWind[CHANNEL_COUNT];
  float RwLevel[CHANNEL_COUNT];
  float RwEntropy[CHANNEL_COUNT];
  float RwDutyCycle[CHANNEL_COUNT];
  float RwTimeConstant[CHANNEL_COUNT];
  float RwHoldTime[CHANNEL_COUNT];
  int32_t DiTimeCode[CHANNEL_COUNT];
  char DiTimeCodeText[CHANNEL_COUNT][12];
  int32_t Energy[CHANNEL_COUNT];
  int32_t Rms[CHANNEL_COUNT];
  int32_t FreqRange[CHANNEL_COUNT];
  int32_t EntropyEnable[CHANNEL_COUNT];
  int32_t Increment[CHANNEL_COUNT];
  int16_t Gain[CHANNEL_COUNT];
  float FullScaleSpl[CHANNEL_COUNT];
  // Display ranges.
  float DispRangeWaveform;
  float DispRangeAmplitude;
  float DispRangeSpectrogram;
  float DispSpectrogramContrast;
  float PeakHoldTime;
  // Per device slot.
  int32_t SampleRate[SLOT_COUNT];
  int32_t ActualSampleRate[SLOT_COUNT];
  uint8_t SampleFormat[SLOT_COUNT];
  int32_t HighPass[SLOT_COUNT];
  int32_t FirTaps[SLOT_COUNT];
  float HighPassCutoff[SLOT_COUNT];
  int32_t CustomFilter[SLOT_COUNT];
  char CustomFilterFile[SLOT_COUNT][64];
  int32_t FirGain[SLOT_COUNT];
  int32_t FilterChannelMask[SLOT_COUNT];
  float BufferLength[SLOT_COUNT];
  float RuntimeBufferValue[SLOT_COUNT];
  int32_t BufferCount[SLOT_COUNT];
  int32_t Differential[SLOT_COUNT];
  uint16_t WlzhFlags[SLOT_COUNT];
  uint8_t SlotType[SLOT_COUNT];
  char WavSourcePath[SLOT_COUNT][PATH_TEXT_SIZE];
  uint8_t OutType[SLOT_COUNT];
  uint8_t OutDeviceNumber[SLOT_COUNT];
  uint8_t OutFormat[SLOT_COUNT];
  int32_t OutSampleRate[SLOT_COUNT];
  int32_t OutOversampleRate[SLOT_COUNT];
  int32_t OutOversampleTaps[SLOT_COUNT];
  // Display and FFT.
  int16_t FftLength;
  int16_t Enlarge;
  int16_t Overlap;
  int16_t WindowType;
  char PaletteFile[32];
  char ContrastFile[32];
  uint8_t DecimationGainShift;
  int32_t FloatFft;
  int32_t SpectrumDisplay;
  uint8_t Display;
  uint8_t MeterMode;
  uint8_t DisplayColumns;
  // Hand-over and folders.
  int32_t AutoTransfer;
  int32_t AutoTransferWait;
  char BaseDirectory[PATH_TEXT_SIZE];
  int32_t Notes;
};

// The file layout of other tools of the family depends on this size.
static_assert(sizeof(Configuration) == 44132, "Configuration must stay 44,132 bytes");

extern Configuration gConfig;      // live record
extern Configuration gEditConfig;  // working copy of the dialogs that edit the record
// Configuration dialog: the channel of the channel page and the slot of the device page.
extern uint8_t gDialogChannel;
extern uint8_t gSelectedDeviceSlot;

// Whole-record copies of the edit protocol.
void CopyConfigToEdit();
void CopyEditToConfig();
