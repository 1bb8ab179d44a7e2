// The input device list of the Configuration dialog, the rate and format lists of a device
// slot, the device texts of the channel rows, the channel grouping by device and the device
// notes of recordings. Platform-free: the sound-card and board queries come in as functions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "settings/configuration.h"

// Entries of the device list: its position is the device slot, so it ends before the
// playback slot.
constexpr int DEVICE_LIST_MAX = PLAYBACK_SLOT;
constexpr int DEVICE_TEXT_SIZE = 128;
constexpr int MAX_SOUND_CARDS = 10;
constexpr int MAX_BOARDS = 8;  // Dev0..Dev7
constexpr uint32_t DECIMATED_ENTRY_DATA = DECIMATED;

struct DeviceListEntry {
  char Text[DEVICE_TEXT_SIZE];
  uint32_t Data;  // bits 0-7 device type, bits 8-15 device number
};

struct DeviceList {
  DeviceListEntry Entries[DEVICE_LIST_MAX];
  int Size;   // entries in the list
  int Count;  // entry count of the numbering and the placeholders (no decimated sound cards)
};

inline uint8_t EntryDeviceType(uint32_t data) { return static_cast<uint8_t>(data & 0xFF); }
inline uint8_t EntryDeviceNumber(uint32_t data) { return static_cast<uint8_t>((data >> 8) & 0xFF); }

void ClearDeviceList(DeviceList* list);
// "<id + 1> <product> <major>.<minor>", data id x 256; then its decimated entry when asked.
void AddSoundCardEntry(DeviceList* list, int id, const char* productName, uint32_t driverVersion,
                       int decimation);
// "<n> <niName> Dev<k>", data 4 + k x 256; then its decimated entry when asked.
void AddBoardEntry(DeviceList* list, int k, const char* niName, int decimation);

// What the dialog asks of the machine while it builds the list.
struct DeviceListSources {
  int SoundCardCount;  // waveInGetNumDevs
  // Product name and driver version of waveIn device id; false when it cannot be asked.
  std::function<bool(int id, char* name, size_t size, uint32_t* version)> SoundCardCaps;
  // True when an analog input channel can be created on board "Dev"k.
  std::function<bool(int k)> BoardResponds;
};

// Algorithm of the whole list; returns the k of the last board found, 0 when none.
int BuildDeviceList(DeviceList* list, const DeviceListSources& sources, int soundCards,
                    int decimation, const char* niName);

// A placeholder slot (252..255) counted back from the entry count; -1 for any other slot.
int ResolvePlaceholderSlot(uint8_t slot, int count);
// The slot the dialog shows for a channel: placeholders resolved, a slot past the list 0.
uint8_t ResolveChannelSlot(uint8_t slot, const DeviceList& list);

// Channels the query of a sound-card slot asks for: 1 + the highest DeviceChannel of the
// channels on the slot that are active or used as a trigger source; 1 when none; at most 8.
int CountSlotChannelsOf(const Configuration& config, const int32_t* usedAsTriggerSource, int slot);

// Channel groups by device slot, in channel order.
struct DeviceGroup {
  uint8_t Slot;
  uint8_t Channels[CHANNEL_COUNT];
  int ChannelCount;
};
struct DeviceGroups {
  DeviceGroup Groups[CHANNEL_COUNT];
  int Count;
};
// Groups the taking part channels; 1 when channel is the first of a group.
int GroupChannelsByDevice(const Configuration& config, const int32_t* usedAsTriggerSource,
                          int channel, DeviceGroups* groups);

// The dialog's grouping of gEditConfig's channels (ui/configuration_devices.h builds it).
extern DeviceGroups gDeviceGroups;

// Device text of a channel row, shortened to "..." + its last 21 characters from 24 on.
// soundCardName: the product name of waveIn device DeviceNumber, null when sound cards are not
// listed or the device cannot be asked.
void FormatChannelDeviceTextOf(const Configuration& config, int channel, const char* soundCardName,
                               const char* niName, char* text, size_t size);

// Sample rates in Hz the sound cards are asked for, in order.
constexpr int SOUND_CARD_RATE_COUNT = 22;
extern const int32_t SOUND_CARD_RATES[SOUND_CARD_RATE_COUNT];
constexpr int BOARD_RATE_COUNT = 41;
extern const char* const BOARD_RATE_TEXTS[BOARD_RATE_COUNT];
constexpr int BOARD_FORMAT_COUNT = 6;
extern const char* const BOARD_FORMAT_TEXTS[BOARD_FORMAT_COUNT];

// The wave format of one query; plain PCM or the extensible record.
struct ProbeFormat {
  int32_t Rate;
  int Bits;
  int Channels;
  bool Extensible;
};
// True when the device accepts the format.
using FormatQuery = std::function<bool(const ProbeFormat& format)>;

// Rate and format lists of a sound-card slot after probing.
struct SoundCardProbe {
  int32_t Rates[SOUND_CARD_RATE_COUNT + 1];
  int RateCount;
  int SelectedRate;   // index in Rates of the slot's rate (added when it was missing)
  int Bits[3];        // accepted widths among 8, 16, 24
  int BitsCount;
  int SelectedBits;   // index in Bits of the slot's width, -1 when it is not offered
  uint8_t SampleFormat;
  int Channels;       // channel count of the format queries
};
// Rate passes (lowering the format and at last the channel count) and the format queries;
// sampleFormat is the slot's and comes back lowered as the passes did it.
void ProbeSoundCard(const FormatQuery& query, int channels, int plainFirst, int32_t sampleRate,
                    uint8_t sampleFormat, SoundCardProbe* probe);

// The 19 rates of a decimated device behind a device of sourceRate: sourceRate / 20 .. / 2.
constexpr int DECIMATED_RATE_COUNT = 19;
void ListDecimatedRates(int32_t sourceRate, int32_t* rates);
// Entry of the decimated rate list for the slot's rate.
int SelectDecimatedRate(const int32_t* rates, int32_t sampleRate);

// Decimal index of text in a list of texts, -1 when absent.
int FindText(const char* const* texts, int count, const char* text);

// Format code of a sound-card format text ("16 bit" -> 1); -1 for a text with no width.
int SoundCardFormatFromText(const char* text);

// Buffer lengths and counts of the device page.
constexpr int BUFFER_LENGTH_COUNT = 10;
extern const char* const BUFFER_LENGTH_TEXTS[BUFFER_LENGTH_COUNT];
constexpr int BUFFER_COUNT_COUNT = 7;
extern const char* const BUFFER_COUNT_TEXTS[BUFFER_COUNT_COUNT];
constexpr int FIR_TAP_COUNT = 6;
extern const char* const FIR_TAP_TEXTS[FIR_TAP_COUNT];
constexpr int FIR_GAIN_COUNT = 5;
extern const char* const FIR_GAIN_TEXTS[FIR_GAIN_COUNT];
constexpr int DECIMATION_GAIN_COUNT = 5;
extern const char* const DECIMATION_GAIN_TEXTS[DECIMATION_GAIN_COUNT];
// Entry of the buffer list for a length: its "%5.3f" text, else "0.020".
int SelectBufferLength(float seconds);

// Limits the device page applies to typed numbers so that nothing later divides by zero or
// indexes past a table.
constexpr int32_t MAX_TYPED_SAMPLE_RATE = 10000000;
constexpr int32_t MIN_BUFFER_COUNT = 2;
constexpr int32_t MAX_BUFFER_COUNT = 128;
constexpr int32_t MIN_FIR_TAPS = 16;
constexpr int32_t MAX_FIR_TAPS = 512;
constexpr float MIN_BUFFER_LENGTH = 0.001f;
// A typed number with "," or "." as decimal mark; false when the text holds none.
bool ReadTypedNumber(const char* text, double* value);

// Copies the slot's device settings to all eleven slots (the uniform setting); other slots
// keep their own "not slave" bit, custom filter file, filter gain and filter channels.
void CopyDeviceSettingsToAllSlots(Configuration* config, int slot);
